/*
 * Adds up what came in per way of payment for each day of a range, as a table of days by ways with
 * cash in column 0. Read settles the list of ways first, then fills the table by one of three
 * routes: no tenders table, a server, or a file. The routes meet in one last pass that rounds the
 * days and sums them into totals. A raised stop flag returns early with the days and totals still
 * empty. ReadRange does the same on a read-only connection of its own.
 */
#include "PaymentTotals.h"

#include "Catalogue.h"
#include "DBException.h"
#include "Database.h"
#include "Payment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace PaymentTotals {

namespace {

// Callers pass the file's dialect; sqlFor turns it into the connection's own here, so the text
// must not be converted beforehand.
QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(Database::sqlFor(db, sql)))
        throw CDBException(Database::errorText(q.lastError()));
    return q;
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw CDBException(Database::errorText(q.lastError()));
}

} // namespace

QString TenderStatement()
{
    return u"select [方式], total([金额]) from [%1] where [方式]<>? and [单号] in "
           "(select [编号] from [主体表] where [时间]>=? and [时间]<? and [合计]<>0) group by [方式]"_s
        .arg(CPayments::TendersTable());
}

QString UntenderedStatement()
{
    // "not exists" rather than a join: an order with several tenders can't be counted twice, and
    // one whose only tender is the placeholder way still counts here. The same tests on 时间 and 合计
    // as in TenderStatement keep the two halves over the same orders.
    return u"select total(m.[合计]) from [主体表] m where m.[时间]>=? and m.[时间]<? and m.[合计]<>0 and not exists "
           "(select 1 from [%1] p where p.[单号]=m.[编号] and p.[方式]<>?)"_s
        .arg(CPayments::TendersTable());
}

// On a server each statement costs a round trip: the range in one, grouped by day.
QString TenderByDayStatement()
{
    // The day comes out as text in the very form that dayOf in Read parses; change the two
    // together.
    return u"select to_char(m.[时间], 'YYYY-MM-DD'), p.[方式], total(p.[金额]) from [%1] p join [主体表] m "
           "on m.[编号]=p.[单号] where p.[方式]<>? and m.[时间]>=? and m.[时间]<? and m.[合计]<>0 group by 1, 2"_s
        .arg(CPayments::TendersTable());
}

QString UntenderedByDayStatement()
{
    QString sql = UntenderedStatement();
    // The 7 characters replaced are "select ", so UntenderedStatement must go on beginning with
    // exactly that word and one space. The order of its values stays as it was.
    sql.replace(0, 7, u"select to_char(m.[时间], 'YYYY-MM-DD'), "_s);
    return sql + u" group by 1"_s;
}

PaymentRange Read(const QSqlDatabase &db, const QDate &first, const QDate &last, const std::atomic_bool *stop)
{
    PaymentRange r;
    const QString cash = CPayments::Cash();
    const bool kept = Database::hasTable(db, CPayments::TendersTable());
    const bool server = db.driverName() == u"QPSQL"_s;
    if (Database::hasTable(db, CPayments::WaysTable())) {
        QSqlQuery q = prepared(db, u"select [名称] from [%1] order by [次序],[编号]"_s.arg(CPayments::WaysTable()));
        exec(q);
        // A name listed twice gets one column, at its first place in the shop's order.
        while (q.next())
            if (!r.ways.contains(q.value(0).toString()))
                r.ways << q.value(0).toString();
    } else {
        r.ways = CPayments::DefaultWays();
    }
    // Cash goes to the front wherever the list had it, or if it was missing. The code below adds
    // to column 0 directly and relies on this.
    r.ways.removeAll(cash);
    r.ways.prepend(cash);

    // Both ends count: the 1st to the 3rd gives 3 days. A range that ends before it starts gives
    // 0, and nothing is added.
    const size_t days = first <= last ? size_t(first.daysTo(last)) + 1 : 0;
    std::vector<std::vector<double>> amounts(days, std::vector<double>(size_t(r.ways.size()), 0.0));
    const auto add = [&](size_t day, const QString &way, double amount) {
        qsizetype i = r.ways.indexOf(way);
        if (i < 0) {
            // A way no longer in the list: a column of its own.
            r.ways << way;
            i = r.ways.size() - 1;
            // Every day gets the new column, so each row stays as long as r.ways and an index
            // means the same way in both.
            for (std::vector<double> &d : amounts)
                d.push_back(0.0);
        }
        amounts[day][size_t(i)] += amount;
    };
    // The day's index in the range: with the 1st as first day, the 3rd gives 2. A day outside the
    // range gives days, one past the last index, and the callers skip that row.
    const auto dayOf = [&](const QVariant &text) {
        const qint64 d = first.daysTo(QDate::fromString(text.toString(), u"yyyy-MM-dd"_s));
        return d >= 0 && d < qint64(days) ? size_t(d) : days;
    };

    if (!kept) {
        // Older books: everything in cash, a day's statement each.
        QSqlQuery q = prepared(db, u"select total([合计]) from [主体表] where [时间]>=? and [时间]<? and [合计]<>0"_s);
        for (size_t d = 0; d < days; ++d) {
            // Looked at before each day's statement. The amounts read so far stay behind in the
            // local table, so the caller gets the ways and the flag but no partial figures.
            if (stop && *stop) {
                r.stopped = true;
                return r;
            }
            const QDate day = first.addDays(qint64(d));
            q.bindValue(0, Catalogue::formatFilterDate(day));
            q.bindValue(1, Catalogue::formatFilterDate(day.addDays(1)));
            exec(q);
            if (q.next())
                amounts[d][0] += q.value(0).toDouble();
            // Ends this day's result so that the prepared statement can be bound and run again for
            // the next.
            q.finish();
        }
    } else if (server) {
        // The upper bound is exclusive, so the day after the last takes in the whole last day.
        const QString from = Catalogue::formatFilterDate(first), to = Catalogue::formatFilterDate(last.addDays(1));
        QSqlQuery tenders = prepared(db, TenderByDayStatement());
        tenders.addBindValue(CPayments::PendingWay());
        tenders.addBindValue(from);
        tenders.addBindValue(to);
        exec(tenders);
        while (tenders.next())
            if (const size_t d = dayOf(tenders.value(0)); d < days)
                add(d, tenders.value(1).toString(), tenders.value(2).toDouble());
        QSqlQuery untendered = prepared(db, UntenderedByDayStatement());
        // The placeholder way is bound last here but first for the tenders, following where each
        // statement has its question marks.
        untendered.addBindValue(from);
        untendered.addBindValue(to);
        untendered.addBindValue(CPayments::PendingWay());
        exec(untendered);
        while (untendered.next())
            if (const size_t d = dayOf(untendered.value(0)); d < days)
                amounts[d][0] += untendered.value(1).toDouble();
        // With one statement for the whole range there are no days to stop between, so the flag is
        // read once, after both.
        if (stop && *stop) {
            r.stopped = true;
            return r;
        }
    } else {
        // On the file a day at a time through the date index: the tenders per way, and the
        // orders without one (paid in cash).
        QSqlQuery tenders = prepared(db, TenderStatement());
        QSqlQuery untendered = prepared(db, UntenderedStatement());
        for (size_t d = 0; d < days; ++d) {
            if (stop && *stop) {
                r.stopped = true;
                return r;
            }
            const QDate day = first.addDays(qint64(d));
            const QString from = Catalogue::formatFilterDate(day);
            const QString to = Catalogue::formatFilterDate(day.addDays(1));
            tenders.bindValue(0, CPayments::PendingWay());
            tenders.bindValue(1, from);
            tenders.bindValue(2, to);
            exec(tenders);
            while (tenders.next())
                add(d, tenders.value(0).toString(), tenders.value(1).toDouble());
            tenders.finish();
            untendered.bindValue(0, from);
            untendered.bindValue(1, to);
            untendered.bindValue(2, CPayments::PendingWay());
            exec(untendered);
            if (untendered.next())
                amounts[d][0] += untendered.value(0).toDouble();
            untendered.finish();
        }
    }

    // Sized only now, since add may have appended ways while reading.
    std::vector<double> totals(size_t(r.ways.size()), 0.0);
    for (std::vector<double> &day : amounts) {
        for (size_t i = 0; i < day.size(); ++i) {
            // Days are rounded before they are summed, so the totals agree with the daily figures:
            // two days of 10.004 give 10.00 + 10.00 = 20.00, not 20.01.
            day[i] = Catalogue::roundToCent(day[i]);
            totals[i] += day[i];
        }
    }
    // Adding cents as doubles leaves tiny remainders; this second rounding removes them.
    for (double &t : totals)
        t = Catalogue::roundToCent(t);
    r.days = std::move(amounts);
    r.totals = std::move(totals);
    return r;
}

PaymentRange ReadRange(const QString &path, const QDate &first, const QDate &last, const std::atomic_bool *stop)
{
    PaymentRange r;
    // The empty string reports success to onReadOnly; any other text comes back as the error
    // thrown below, and r is then dropped.
    const QString error = Database::onReadOnly(path, u"tavo-payments"_s, [&](QSqlDatabase &db) {
        r = Read(db, first, last, stop);
        return QString();
    });
    if (!error.isEmpty())
        throw CDBException(error);
    return r;
}

} // namespace PaymentTotals
