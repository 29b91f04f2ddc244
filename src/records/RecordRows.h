#pragma once

#include "OrderRow.h"
#include "ReportList.h"

#include <QDate>
#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The orders of a records query in their stored types, with the totals row once the query
// is complete: a year of orders takes about 200 bytes each, formatted only when painted.
class CRecordRows : public ReportRows
{
public:
    static constexpr int kQtyColumns = 36;

    struct Record
    {
        qint32 id = 0;
        qint64 stamp = 0; // yyMMddHHmm as a number, for the "%y-%m-%d %H:%M" text
        quint32 clerk = 0; // index into the clerks
        std::array<qint32, kQtyColumns> qty{};
        double other = 0.0, discount = 0.0, total = 0.0;
    };
    struct Totals
    {
        qint64 count = 0;
        std::array<qint64, kQtyColumns> qty{};
        double other = 0.0, discount = 0.0, total = 0.0;
    };
    // What the reader hands over at a time: rows, and the clerks first named in them.
    struct Chunk
    {
        std::vector<Record> records;
        std::vector<QString> newClerks;
    };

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

    // Reads the orders of [from, to) (and of one clerk, unless empty) from the file at path
    // on a read-only connection of its own, in 编号 order, handing them over in chunks, then
    // their totals from the database's own sums. Stops early when cancel is set. Returns the
    // driver's text of an error, empty on success. Runs in any thread.
    static QString Read(const QString &path, const QDate &from, const QDate &to, const QString &clerk,
                        const std::atomic<bool> &cancel, const std::function<void(Chunk &&)> &chunk,
                        const std::function<void(const Totals &)> &totals);

    // The statements Read runs: the rows, or their sums (parameters ?1 from, ?2 to, ?3 clerk).
    static QString Statement(bool withClerk, bool sums);

private:
    std::deque<Record> m_records; // grows by chunks without moving what it holds
    std::vector<QString> m_clerks;
    std::optional<Totals> m_totals;
};
