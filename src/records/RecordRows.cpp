/*
 * Serves the orders of a records query to the list, formatting a cell only when it is asked for.
 * Append takes the orders in chunks, Find and Replace put a corrected order in place, and the
 * totals row follows the last record once it is set. Records name their clerk by an index into
 * m_clerks, so that table only grows.
 */
#include "RecordRows.h"

#include "Catalogue.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString formatStamp(qint64 s)
{
    // Takes two decimal digits at a time from the right and drops what lies above the month:
    // 20240315123045 gives 3, 15, 12, 30, 45.
    return Catalogue::formatTime(int(s / 100000000 % 100), int(s / 1000000 % 100), int(s / 10000 % 100),
                                 int(s / 100 % 100), int(s % 100));
}

} // namespace

QString CRecordRows::Cell(int row, int column) const
{
    if (row < 0 || row >= Count())
        return {};
    // Count() includes this index only when totals are set, so m_totals holds a value here.
    if (row == int(m_records.size())) {
        const Totals &t = *m_totals;
        if (column == 0)
            return u"合计"_s;
        if (column < 3)
            return {};
        if (column < 3 + kQtyColumns)
            return QString::number(t.qty[size_t(column - 3)]);
        const double amount[3] = {t.other, t.discount, t.total};
        return column < 42 ? Catalogue::formatAmount(amount[column - 39]) : QString();
    }
    const Record &r = m_records[size_t(row)];
    if (column == 0)
        return QString::number(r.id);
    if (column == 1)
        return formatStamp(r.stamp);
    if (column == 2)
        return r.clerk < m_clerks.size() ? m_clerks[r.clerk] : QString();
    if (column < 3 + kQtyColumns)
        return Catalogue::formatQty(r.qty[size_t(column - 3)]);
    const double amount[3] = {r.other, r.discount, r.total};
    return column < 42 ? Catalogue::formatAmount(amount[column - 39]) : QString();
}

qint64 CRecordRows::Key(int row) const
{
    // The totals row has no order behind it and answers 0.
    return row >= 0 && row < int(m_records.size()) ? m_records[size_t(row)].id : 0;
}

void CRecordRows::Remove(int row)
{
    if (row >= 0 && row < int(m_records.size()))
        m_records.erase(m_records.begin() + row);
}

void CRecordRows::Append(Chunk &&chunk)
{
    m_clerks.insert(m_clerks.end(), chunk.newClerks.begin(), chunk.newClerks.end());
    m_records.insert(m_records.end(), chunk.records.begin(), chunk.records.end());
}

int CRecordRows::Find(qint64 id) const
{
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].id == id)
            return int(i);
    }
    return -1;
}

void CRecordRows::Replace(int row, const OrderRow &order)
{
    if (row < 0 || row >= int(m_records.size()))
        return;
    Record &r = m_records[size_t(row)];
    r.stamp = RecordQuery::Stamp(order.time);
    auto clerk = std::find(m_clerks.begin(), m_clerks.end(), order.table);
    // A new name goes at the end, since other records hold positions in this table.
    if (clerk == m_clerks.end())
        clerk = m_clerks.insert(m_clerks.end(), order.table);
    r.clerk = quint32(clerk - m_clerks.begin());
    for (int slot = 1; slot <= kQtyColumns; ++slot)
        r.qty[size_t(slot - 1)] = order.qty[slot];
    r.other = order.price[37];
    r.discount = order.price[38];
    r.total = order.total;
}
