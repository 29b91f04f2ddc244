/*
 * Computes the sums behind the sales lists: dishes, weekdays and hours, and clerks. Each public
 * read builds its statement, passes it to the shared read() with the range, and sorts the rows
 * into its result through a lambda that takes columns by position. A statement and the lambda that
 * reads it therefore have to change together. The tables for extra dishes and changes may be
 * missing, and their figures then stay at zero.
 */
#include "SalesTotals.h"

#include "Catalogue.h"
#include "ChangeLog.h"
#include "DBException.h"
#include "SoldExtras.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QString bracket(const QString &name) { return u'[' + name + u']'; }

// Carries the first two question marks; a clerk condition has to follow it, since read() binds the
// clerk third.
const QString kRange = u"[时间]>=? and [时间]<? and [合计]<>0"_s;

bool isServer(const QSqlDatabase &db) { return db.driverName() == u"QPSQL"_s; }


// The statement run with the range (and a clerk) bound; its rows through each().
template<class Each>
void read(const QSqlDatabase &db, const QString &sql, const QDate &first, const QDate &last, const QString &clerk,
          Each each)
{
    Database::Statement q(db, Database::sqlFor(db, sql));
    q.bindValue(0, Catalogue::formatFilterDate(first));
    // The last day is included by bounding at the start of the next one.
    q.bindValue(1, Catalogue::formatFilterDate(last.addDays(1)));
    if (!clerk.isEmpty())
        q.bindValue(2, clerk);
    if (!q.exec())
        throw CDBException(Database::errorText(q.lastError()));
    while (q.next())
        each(q);
    // A failure midway also ends the loop, and without this test a partial sum would pass for a
    // whole one.
    if (q.lastError().isValid())
        throw CDBException(Database::errorText(q.lastError()));
    q.finish();
}

} // namespace

QString CSalesTotals::DishStatement(bool oneClerk)
{
    QStringList sums;
    // Two columns per slot, quantity and then takings: slot 1 at 0 and 1, slot 38 at 74 and 75.
    // The turnover and the order count follow at 76 and 77.
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        const QString qty = bracket(Catalogue::qtyColumn(slot));
        sums << u"total(%1)"_s.arg(qty) << u"total(%1*%2)"_s.arg(qty, bracket(Catalogue::priceColumn(slot)));
    }
    sums << u"total([合计])"_s << u"count(*)"_s;
    return u"select %1 from [主体表] where %2%3"_s.arg(sums.join(u", "_s), kRange,
                                                      oneClerk ? u" and [桌号]=?"_s : QString());
}

QString CSalesTotals::ExtraStatement(bool oneClerk)
{
    // The kept dishes of the orders the turnover counts, found through the orders' date index.
    return u"select s.[页], s.[位], total(s.[数量]), total(s.[数量]*s.[单价]) from [主体表] o join [%1] s "
           "on s.[单号]=o.[编号] where o.[时间]>=? and o.[时间]<? and o.[合计]<>0%2 group by s.[页], s.[位]"_s
        .arg(CSoldExtras::TableName(), oneClerk ? u" and o.[桌号]=?"_s : QString());
}

QString CSalesTotals::HourStatement(bool server)
{
    // The weekday (0 Sunday .. 6 Saturday) and the hour, on both engines.
    const QString weekday = server ? u"cast(extract(dow from [时间]) as integer)"_s
                                   : u"cast(strftime('%w', [时间]) as integer)"_s;
    // In "2024-03-05 18:07" the characters from the 12th, counted from 1, are "18".
    const QString hour = server ? u"cast(extract(hour from [时间]) as integer)"_s : u"cast(substr([时间], 12, 2) as integer)"_s;
    return u"select %1, %2, count(*), total([合计]) from [主体表] where %3 group by 1, 2"_s.arg(weekday, hour, kRange);
}

QString CSalesTotals::ClerkStatement()
{
    return u"select [桌号], count(*), total([合计]) from [主体表] where %1 group by [桌号]"_s.arg(kRange);
}

QString CSalesTotals::ChangeStatement()
{
    // The range applies to when the change was made, not to the date of the order it concerns.
    return u"select [操作员], [操作], count(*) from [%1] where [时间]>=? and [时间]<? "
           "and [操作] in ('完成修改>>', '删除点菜', '删除记录') group by [操作员], [操作]"_s
        .arg(CChangeLog::TableName());
}

CSalesTotals::CSalesTotals(const QSqlDatabase &db)
    : m_db(db)
    , m_server(isServer(db))
{
}

DishSales CSalesTotals::Dishes(const QDate &first, const QDate &last, const QString &clerk) const
{
    // The main menu and the counts come from one row, the extra pages from a second statement. The
    // turnover is the sum of 合计, so the extra dishes are not added to it again.
    DishSales d;
    read(m_db, DishStatement(!clerk.isEmpty()), first, last, clerk, [&d](Database::Statement &q) {
        auto &main = d.bySlot[DishSales::Main];
        // Slots count from 1, so index 0 of each menu stays unused.
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            main[size_t(slot)].qty = q.real(2 * (slot - 1));
            main[size_t(slot)].amount = q.real(2 * (slot - 1) + 1);
        }
        d.turnover = q.real(2 * Catalogue::kSlots);
        d.orders = q.integer(2 * Catalogue::kSlots + 1);
    });
    // Books of an earlier version may not keep extra dishes, nor changes, yet.
    if (Database::hasTable(m_db, CSoldExtras::TableName())) {
        read(m_db, ExtraStatement(!clerk.isEmpty()), first, last, clerk, [&d](Database::Statement &q) {
            const qint64 page = q.integer(0);
            const qint64 slot = q.integer(1);
            // Page and slot are stored values used as array indexes, so a row outside the arrays
            // is skipped. Pages 1 and 2 match FirstExtra and SecondExtra.
            if (page < 1 || page > 2 || slot < 1 || slot > Catalogue::kSlots)
                return;
            SlotSales &s = d.bySlot[size_t(page)][size_t(slot)];
            // Plain assignment is enough, because the grouping yields one row per page and slot.
            s.qty = q.real(2);
            s.amount = q.real(3);
        });
    }
    return d;
}

HourSales CSalesTotals::Hours(const QDate &first, const QDate &last) const
{
    HourSales h;
    read(m_db, HourStatement(m_server), first, last, {}, [&h](Database::Statement &q) {
        const qint64 sundayFirst = q.integer(0);
        const qint64 hour = q.integer(1);
        if (sundayFirst < 0 || sundayFirst > 6 || hour < 0 || hour > 23)
            return;
        // Both engines call Sunday 0; here it becomes 7, and Monday to Saturday keep 1 to 6. Row 0
        // of the tables stays empty.
        const size_t weekday = sundayFirst == 0 ? 7 : size_t(sundayFirst);
        h.orders[weekday][size_t(hour)] += q.integer(2);
        h.takings[weekday][size_t(hour)] += q.real(3);
    });
    return h;
}

std::vector<ClerkSales> CSalesTotals::Clerks(const QDate &first, const QDate &last) const
{
    // Keyed by name so that the orders and the change record meet in one entry. A clerk found only
    // in the change record still appears, with no orders and no takings.
    std::map<QString, ClerkSales> byName;
    read(m_db, ClerkStatement(), first, last, {}, [&byName](Database::Statement &q) {
        ClerkSales &c = byName[q.text(0)];
        c.orders += q.integer(1);
        c.takings += q.real(2);
    });
    if (Database::hasTable(m_db, CChangeLog::TableName())) {
        read(m_db, ChangeStatement(), first, last, {}, [&byName](Database::Statement &q) {
            // The statement lets three operations through: the correction is told apart by its
            // text, and the other two both add to deletions, hence the +=.
            ClerkSales &c = byName[q.text(0)];
            (q.text(1) == u"完成修改>>"_s ? c.corrections : c.deletions) += q.integer(2);
        });
    }
    std::vector<ClerkSales> clerks;
    clerks.reserve(byName.size());
    for (auto &[name, c] : byName) {
        c.clerk = name;
        clerks.push_back(std::move(c));
    }
    // The map hands the clerks over by name, and a stable sort keeps that order among equal
    // takings.
    std::stable_sort(clerks.begin(), clerks.end(),
                     [](const ClerkSales &a, const ClerkSales &b) { return a.takings > b.takings; });
    return clerks;
}

SalesSums CSalesTotals::All(const QDate &first, const QDate &last) const
{
    SalesSums s;
    // No clerk is passed, so the dishes cover everyone's orders, as the other two lists do.
    s.dishes = Dishes(first, last);
    s.hours = Hours(first, last);
    s.clerks = Clerks(first, last);
    return s;
}
