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

bool hasTable(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q = prepared(db, db.driverName() == u"QPSQL"_s
                                   ? u"select 1 from information_schema.tables where table_name=?"_s
                                   : u"select 1 from sqlite_master where type='table' and name=?"_s);
    q.addBindValue(name);
    exec(q);
    return q.next();
}

} // namespace

PaymentRange Read(const QSqlDatabase &db, const QDate &first, const QDate &last, const std::atomic_bool *stop)
{
    PaymentRange r;
    const QString cash = CPayments::Cash();
    const bool kept = hasTable(db, CPayments::TendersTable());
    if (hasTable(db, CPayments::WaysTable())) {
        QSqlQuery q = prepared(db, u"select [名称] from [%1] order by [次序],[编号]"_s.arg(CPayments::WaysTable()));
        exec(q);
        while (q.next())
            if (!r.ways.contains(q.value(0).toString()))
                r.ways << q.value(0).toString();
    } else {
        r.ways = CPayments::DefaultWays();
    }
    r.ways.removeAll(cash);
    r.ways.prepend(cash);

    // Each day: the tenders per way, and the orders without one (paid in cash).
    const QString dayOrders = u"select [编号] from [主体表] where [时间]>=? and [时间]<? and [合计]<>0"_s;
    QSqlQuery tenders = kept ? prepared(db, u"select [方式], total([金额]) from [%1] where [方式]<>? and [单号] in (%2) "
                                             "group by [方式]"_s.arg(CPayments::TendersTable(), dayOrders))
                             : QSqlQuery(db);
    QSqlQuery untendered = prepared(
        db, kept ? u"select total(m.[合计]) from [主体表] m where m.[时间]>=? and m.[时间]<? and m.[合计]<>0 and not exists "
                   "(select 1 from [%1] p where p.[单号]=m.[编号] and p.[方式]<>?)"_s.arg(CPayments::TendersTable())
                 : u"select total([合计]) from [主体表] where [时间]>=? and [时间]<? and [合计]<>0"_s);
    std::vector<double> totals(size_t(r.ways.size()), 0.0);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (stop && *stop) {
            r.stopped = true;
            return r;
        }
        const QString from = Catalogue::formatFilterDate(day);
        const QString to = Catalogue::formatFilterDate(day.addDays(1));
        std::vector<double> amounts(size_t(r.ways.size()), 0.0);
        if (kept) {
            tenders.bindValue(0, CPayments::PendingWay());
            tenders.bindValue(1, from);
            tenders.bindValue(2, to);
            exec(tenders);
            while (tenders.next()) {
                const QString way = tenders.value(0).toString();
                qsizetype i = r.ways.indexOf(way);
                if (i < 0) {
                    // A way no longer in the list: a column of its own from here on.
                    r.ways << way;
                    i = r.ways.size() - 1;
                    for (std::vector<double> &d : r.days)
                        d.push_back(0.0);
                    totals.push_back(0.0);
                    amounts.push_back(0.0);
                }
                amounts[size_t(i)] += tenders.value(1).toDouble();
            }
            tenders.finish();
        }
        untendered.bindValue(0, from);
        untendered.bindValue(1, to);
        if (kept)
            untendered.bindValue(2, CPayments::PendingWay());
        exec(untendered);
        if (untendered.next())
            amounts[0] += untendered.value(0).toDouble();
        untendered.finish();
        for (size_t i = 0; i < amounts.size(); ++i) {
            amounts[i] = Catalogue::roundToCent(amounts[i]);
            totals[i] += amounts[i];
        }
        r.days.push_back(std::move(amounts));
    }
    for (double &t : totals)
        t = Catalogue::roundToCent(t);
    r.totals = std::move(totals);
    return r;
}

PaymentRange ReadRange(const QString &path, const QDate &first, const QDate &last, const std::atomic_bool *stop)
{
    PaymentRange r;
    const QString error = Database::onReadOnly(path, u"tavo-payments"_s, [&](QSqlDatabase &db) {
        r = Read(db, first, last, stop);
        return QString();
    });
    if (!error.isEmpty())
        throw CDBException(error);
    return r;
}

} // namespace PaymentTotals
