/*
 * Reads the orders of a date range from SQLite and keeps them as compact records, which become
 * cell texts when a cell is asked for. Read opens its own connection and hands over the rows in
 * chunks, then the totals; Append joins the chunks to the rows held here. A clerk's name is stored
 * once and records point to it by index, so the chunks of one read must be appended in order,
 * starting from an empty object. Orders take rows 0 to size - 1, and the totals row follows them.
 */
#include "RecordRows.h"

#include "Catalogue.h"

#include <sqlite3.h>

#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Takes the digits apart in pairs: 2503071405 gives 25, 3, 7, 14 and 5. Such a value exceeds 32
// bits, hence qint64.
QString formatStamp(qint64 s)
{
    return Catalogue::formatTime(int(s / 100000000 % 100), int(s / 1000000 % 100), int(s / 10000 % 100),
                                 int(s / 100 % 100), int(s % 100));
}

qint64 stampOf(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    const QDate d = time.date();
    const QTime t = time.time();
    // 7 March 2025, 14:05 becomes 2503071405; century and seconds are dropped. The LL makes the
    // whole product 64 bits wide.
    return ((((d.year() % 100) * 100LL + d.month()) * 100 + d.day()) * 100 + t.hour()) * 100 + t.minute();
}

// "yyyy-MM-dd HH:mm[:ss]" as stored, to yyMMddHHmm.
qint64 stampOf(const unsigned char *t, int n)
{
    // Reads len digits from position at, stopping at the end of the text. A character that is no
    // digit counts as 0 in its place.
    auto num = [t, n](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len && i < n; ++i)
            v = v * 10 + (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : 0);
        return v;
    };
    if (!t || n < 10)
        return 0;
    const qint64 yy = num(2, 2), mo = num(5, 2), dd = num(8, 2);
    // A text of 10 to 15 bytes counts as a date alone: "2025-03-07" gives 2503070000.
    const qint64 hh = n >= 16 ? num(11, 2) : 0, mi = n >= 16 ? num(14, 2) : 0;
    return (((yy * 100 + mo) * 100 + dd) * 100 + hh) * 100 + mi;
}

} // namespace

// The column order is a contract with Read, which fetches by position: quantities start at index 3
// for rows and at index 1 for sums, with the three amounts after them.
QString CRecordRows::Statement(bool withClerk, bool sums)
{
    QStringList columns;
    if (sums)
        columns << u"count(*)"_s;
    else
        columns << u"[编号]"_s << u"[时间]"_s << u"[桌号]"_s;
    for (int slot = 1; slot <= CRecordRows::kQtyColumns; ++slot) {
        const QString c = u"["_s + Catalogue::qtyColumn(slot) + u"]"_s;
        columns << (sums ? u"sum("_s + c + u")"_s : c);
    }
    // SQLite's total() gives 0.0 where sum() gives NULL for no rows. The quantities use sum(),
    // which stays an integer.
    for (int slot : {37, 38})
        columns << (sums ? u"total([%1])"_s : u"[%1]"_s).arg(Catalogue::priceColumn(slot));
    columns << (sums ? u"total([合计])"_s : u"[合计]"_s);
    // Rows and sums share this condition, so the totals cover the same range and clerk. The end of
    // the range is exclusive.
    QString sql = u"select %1 from [主体表] where [时间]>=?1 and [时间]<?2"_s.arg(columns.join(u','));
    if (withClerk)
        sql += u" and [桌号]=?3"_s;
    // "+编号": the range is read through the time index and sorted, never the whole table
    // walked in key order.
    if (!sums)
        sql += u" order by +[编号]"_s;
    return sql;
}

QString CRecordRows::Cell(int row, int column) const
{
    if (row < 0 || row >= Count())
        return {};
    // One past the last record is the totals row. Its date and clerk cells stay empty.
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
        return Catalogue::formatQty(r.id);
    if (column == 1)
        return formatStamp(r.stamp);
    if (column == 2)
        return r.clerk < m_clerks.size() ? m_clerks[r.clerk] : QString();
    // Columns 3 to 38 are slots 1 to 36, at indexes 0 to 35; columns 39 to 41 are the amounts.
    if (column < 3 + kQtyColumns)
        return Catalogue::formatQty(r.qty[size_t(column - 3)]);
    const double amount[3] = {r.other, r.discount, r.total};
    return column < 42 ? Catalogue::formatAmount(amount[column - 39]) : QString();
}

// 0 stands for no order: the totals row gives it, and so does a row out of range.
qint64 CRecordRows::Key(int row) const
{
    return row >= 0 && row < int(m_records.size()) ? m_records[size_t(row)].id : 0;
}

void CRecordRows::Remove(int row)
{
    if (row >= 0 && row < int(m_records.size()))
        m_records.erase(m_records.begin() + row);
}

void CRecordRows::Append(Chunk &&chunk)
{
    // Indexes count on over the whole read: if the first chunk brought three names, the first new
    // name in the second has index 3.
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
    r.stamp = stampOf(order.time);
    auto clerk = std::find(m_clerks.begin(), m_clerks.end(), order.table);
    // A new name goes to the end, so the indexes in other records stay valid. insert returns a
    // fresh iterator, as the old one may not survive the growth.
    if (clerk == m_clerks.end())
        clerk = m_clerks.insert(m_clerks.end(), order.table);
    r.clerk = quint32(clerk - m_clerks.begin());
    for (int slot = 1; slot <= kQtyColumns; ++slot)
        r.qty[size_t(slot - 1)] = order.qty[slot];
    r.other = order.price[37];
    r.discount = order.price[38];
    r.total = order.total;
}

// Returns an empty string on success and after a cancel, otherwise SQLite's message. The callbacks
// run in the calling thread.
QString CRecordRows::Read(const QString &path, const QDate &from, const QDate &to, const QString &clerk,
                          const std::atomic<bool> &cancel, const std::function<void(Chunk &&)> &chunk,
                          const std::function<void(const Totals &)> &totals)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owns the handle before the result is tested, since a failed open usually leaves one to
    // close. Declared ahead of the statements, it is closed after they are finalized.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_busy_timeout(raw, 3000);
    // These byte arrays are bound as SQLITE_STATIC, without a copy, so they must outlive both
    // statements.
    const QByteArray fromText = Catalogue::formatFilterDate(from).toLatin1();
    const QByteArray toText = Catalogue::formatFilterDate(to).toLatin1();
    const QByteArray clerkText = clerk.toUtf8();

    auto prepare = [&](bool sums) -> std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = Statement(!clerk.isEmpty(), sums).toUtf8();
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr);
        if (stmt) {
            sqlite3_bind_text(stmt, 1, fromText.constData(), int(fromText.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, toText.constData(), int(toText.size()), SQLITE_STATIC);
            if (!clerk.isEmpty())
                sqlite3_bind_text(stmt, 3, clerkText.constData(), int(clerkText.size()), SQLITE_STATIC);
        }
        return {stmt, sqlite3_finalize};
    };

    const auto rows = prepare(false);
    if (!rows)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    constexpr size_t kChunk = 2048;
    Chunk next;
    next.records.reserve(kChunk);
    // Kept for the whole read and not per chunk, so a clerk is sent once.
    QHash<QString, quint32> clerks;
    int rc;
    while (!cancel && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt *s = rows.get();
        Record r;
        r.id = sqlite3_column_int(s, 0);
        r.stamp = stampOf(sqlite3_column_text(s, 1), sqlite3_column_bytes(s, 1));
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)),
                                                sqlite3_column_bytes(s, 2));
        auto known = clerks.constFind(name);
        if (known == clerks.constEnd()) {
            // The size before the insertion is the new index: 0, 1, 2 and so on.
            known = clerks.insert(name, quint32(clerks.size()));
            next.newClerks.push_back(name);
        }
        r.clerk = *known;
        for (int i = 0; i < kQtyColumns; ++i)
            r.qty[size_t(i)] = sqlite3_column_int(s, 3 + i);
        r.other = sqlite3_column_double(s, 3 + kQtyColumns);
        r.discount = sqlite3_column_double(s, 4 + kQtyColumns);
        r.total = sqlite3_column_double(s, 5 + kQtyColumns);
        next.records.push_back(r);
        if (next.records.size() == kChunk) {
            chunk(std::move(next));
            // A moved-from chunk has no promised content; a fresh one starts without old records
            // or names.
            next = Chunk();
            next.records.reserve(kChunk);
        }
    }
    // Tested before rc, which has no value if the cancel came before the first step.
    if (cancel)
        return {};
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    // The remainder: 5000 orders arrive as 2048, 2048 and 904.
    if (!next.records.empty())
        chunk(std::move(next));

    const auto sums = prepare(true);
    if (!sums || sqlite3_step(sums.get()) != SQLITE_ROW)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    Totals t;
    // An aggregate without grouping gives one row even for an empty range; count is then 0 and the
    // NULL sums read as 0.
    t.count = sqlite3_column_int64(sums.get(), 0);
    for (int i = 0; i < kQtyColumns; ++i)
        t.qty[size_t(i)] = sqlite3_column_int64(sums.get(), 1 + i);
    t.other = sqlite3_column_double(sums.get(), 1 + kQtyColumns);
    t.discount = sqlite3_column_double(sums.get(), 2 + kQtyColumns);
    t.total = sqlite3_column_double(sums.get(), 3 + kQtyColumns);
    totals(t);
    return {};
}
