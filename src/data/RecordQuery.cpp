/*
 * Streams the orders of a date range to the caller in chunks, then their sums. Read opens the
 * connection, and readOn runs both statements inside one transaction so that rows and sums agree.
 * Statement builds both texts with the quantities and amounts in the same order, and readOn picks
 * them out by position, so the two must change together. The totals callback comes last, and not
 * at all after a cancel or an error.
 */
#include "RecordQuery.h"

#include "Catalogue.h"
#include "DBException.h"
#include "Database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace RecordQuery {

namespace {

qint64 stampOf(const QDateTime &time) { return Stamp(time); }

// "yyyy-MM-dd HH:mm[:ss]" as the file stores it, to yyMMddHHmm.
qint64 stampOf(QStringView t)
{
    // Reads digits at fixed places without allocating. A character that is no digit counts as 0,
    // and reading ends with the text.
    const auto num = [t](qsizetype at, qsizetype len) {
        int v = 0;
        for (qsizetype i = at; i < at + len && i < t.size(); ++i) {
            const char16_t c = t.at(i).unicode();
            v = v * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : 0);
        }
        return v;
    };
    // Too short for a date: 0, as Stamp gives for an invalid time.
    if (t.size() < 10)
        return 0;
    const qint64 yy = num(2, 2), mo = num(5, 2), dd = num(8, 2);
    // A date without a time counts as midnight.
    const qint64 hh = t.size() >= 16 ? num(11, 2) : 0, mi = t.size() >= 16 ? num(14, 2) : 0;
    // "2024-03-05 18:07" gives 24, 3, 5, 18 and 7, and so 2403051807.
    return (((yy * 100 + mo) * 100 + dd) * 100 + hh) * 100 + mi;
}

// The server gives a timestamp, the file its text.
qint64 stampOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return stampOf(v.toDateTime());
    // Looks at the string inside the variant instead of copying it, as this runs for each row.
    if (v.typeId() == QMetaType::QString)
        return stampOf(QStringView(*static_cast<const QString *>(v.constData())));
    return stampOf(QStringView(v.toString()));
}

// The third value exists only when Statement was built with a clerk; both go by whether clerk is
// empty.
void bind(Database::Statement &s, const QString &from, const QString &to, const QString &clerk)
{
    s.bindValue(0, from);
    s.bindValue(1, to);
    if (!clerk.isEmpty())
        s.bindValue(2, clerk);
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw CDBException(Database::errorText(q.lastError()));
}

QString readOn(QSqlDatabase &db, const QDate &from, const QDate &to, const QString &clerk, const std::atomic<bool> &cancel,
               const std::function<void(Chunk &&)> &chunk, const std::function<void(const Totals &)> &totals)
{
    // At the server's default isolation each statement sees its own moment, and the sums could
    // then include an order the rows had missed.
    const bool server = db.driverName() == u"QPSQL"_s;
    // The rows and their sums from the same moment of the books, whatever other tills write.
    exec(db, server ? u"begin isolation level repeatable read read only"_s : u"begin"_s);
    const QString fromText = Catalogue::formatFilterDate(from);
    const QString toText = Catalogue::formatFilterDate(to);
    {
        // Prepared and stepped forward only: on the file SQLite's own statement, without
        // the column descriptions Qt's driver builds, on the server one row at a time.
        Database::Statement rows(db, Database::sqlFor(db, Statement(!clerk.isEmpty(), false)));
        bind(rows, fromText, toText, clerk);
        if (!rows.exec())
            return Database::errorText(rows.lastError());
        constexpr size_t kChunk = 2048;
        Chunk next;
        next.records.reserve(kChunk);
        // Numbers the clerks in order of first appearance over the whole read, not per chunk:
        // names A, B, A give 0, 1, 0. The receiver must append each chunk's newClerks to one list,
        // in order, for the indexes to hold.
        QHash<QString, quint32> clerks;
        while (!cancel && rows.next()) {
            Record r;
            r.id = rows.integer(0);
            r.stamp = server ? stampOf(rows.value(1)) : stampOf(QStringView(rows.text(1)));
            const QString name = rows.text(2);
            auto known = clerks.constFind(name);
            if (known == clerks.constEnd()) {
                known = clerks.insert(name, quint32(clerks.size()));
                next.newClerks.push_back(name);
            }
            r.clerk = *known;
            // Columns 0 to 2 are id, time and clerk, 3 to 38 the 36 quantities, and 39 to 41 the
            // three amounts.
            for (int i = 0; i < kQtyColumns; ++i)
                r.qty[size_t(i)] = qint32(rows.integer(3 + i));
            r.other = rows.real(3 + kQtyColumns);
            r.discount = rows.real(4 + kQtyColumns);
            r.total = rows.real(5 + kQtyColumns);
            next.records.push_back(r);
            if (next.records.size() == kChunk) {
                chunk(std::move(next));
                // A moved-from chunk has no promised content, so a fresh one is started.
                next = Chunk();
                next.records.reserve(kChunk);
            }
        }
        // Rows not yet handed over are dropped. The empty text is the same as on success, so the
        // caller has to look at its own cancel flag.
        if (cancel) {
            // The server would otherwise send the rest of the range before letting go.
            if (server)
                db.driver()->cancelQuery();
            return {};
        }
        // next() returns false at the end and on a failure alike; only the error tells them apart.
        if (rows.lastError().isValid())
            return Database::errorText(rows.lastError());
        if (!next.records.empty())
            chunk(std::move(next));
    }
    Database::Statement sums(db, Database::sqlFor(db, Statement(!clerk.isEmpty(), true)));
    bind(sums, fromText, toText, clerk);
    if (!sums.exec() || !sums.next())
        return Database::errorText(sums.lastError());
    Totals t;
    // The count takes the place of the three leading columns, so everything after it sits two
    // places lower than in the rows.
    t.count = sums.integer(0);
    for (int i = 0; i < kQtyColumns; ++i)
        t.qty[size_t(i)] = sums.integer(1 + i);
    t.other = sums.real(1 + kQtyColumns);
    t.discount = sums.real(2 + kQtyColumns);
    t.total = sums.real(3 + kQtyColumns);
    sums.finish();
    totals(t);
    return {};
}

} // namespace

QString Statement(bool withClerk, bool sums)
{
    QStringList columns;
    if (sums)
        columns << u"count(*)"_s;
    else
        columns << u"[编号]"_s << u"[时间]"_s << u"[桌号]"_s;
    for (int slot = 1; slot <= kQtyColumns; ++slot) {
        const QString c = u"["_s + Catalogue::qtyColumn(slot) + u"]"_s;
        columns << (sums ? u"sum("_s + c + u")"_s : c);
    }
    // Slots 37 and 38 give other and discount from their price columns. total() yields a
    // floating-point sum, while sum() keeps the quantities whole.
    for (int slot : {37, 38})
        columns << (sums ? u"total([%1])"_s : u"[%1]"_s).arg(Catalogue::priceColumn(slot));
    columns << (sums ? u"total([合计])"_s : u"[合计]"_s);
    QString sql = u"select %1 from [主体表] where [时间]>=? and [时间]<?"_s.arg(columns.join(u','));
    if (withClerk)
        sql += u" and [桌号]=?"_s;
    // "+编号": the file reads the range through the time index and sorts it, never walking
    // the whole table in key order.
    if (!sums)
        sql += u" order by +[编号]"_s;
    return sql;
}

qint64 Stamp(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    const QDate d = time.date();
    const QTime t = time.time();
    // The LL makes the sum 64-bit: 2403051807 is already beyond a 32-bit int.
    return ((((d.year() % 100) * 100LL + d.month()) * 100 + d.day()) * 100 + t.hour()) * 100 + t.minute();
}

QString Read(const QString &path, const QDate &from, const QDate &to, const QString &clerk, const std::atomic<bool> &cancel,
             const std::function<void(Chunk &&)> &chunk, const std::function<void(const Totals &)> &totals)
{
    return Database::onReadOnly(path, u"tavo-records"_s, [&](QSqlDatabase &db) {
        return readOn(db, from, to, clerk, cancel, chunk, totals);
    });
}

} // namespace RecordQuery
