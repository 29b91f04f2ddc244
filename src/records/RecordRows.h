#pragma once

#include "OrderRow.h"
#include "RecordQuery.h"
#include "ReportList.h"

#include <QDate>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// The orders of a records query in their stored types, with the totals row once the query
// is complete: a year of orders takes about 200 bytes each, formatted only when painted.
class CRecordRows : public ReportRows
{
public:
    static constexpr int kQtyColumns = RecordQuery::kQtyColumns;
    using Record = RecordQuery::Record;
    using Totals = RecordQuery::Totals;
    using Chunk = RecordQuery::Chunk;

    int Count() const override { return int(m_records.size()) + (m_totals ? 1 : 0); }
    QString Cell(int row, int column) const override;
    qint64 Key(int row) const override;
    void Remove(int row) override;

    void Append(Chunk &&chunk);
    void SetTotals(const Totals &totals) { m_totals = totals; }
    bool HasTotals() const { return m_totals.has_value(); }
    // Index of a record by its order number, -1 when none; Replace shows an order anew.
    int Find(qint64 id) const;
    void Replace(int row, const OrderRow &order);

private:
    std::deque<Record> m_records; // grows by chunks without moving what it holds
    std::vector<QString> m_clerks;
    std::optional<Totals> m_totals;
};
