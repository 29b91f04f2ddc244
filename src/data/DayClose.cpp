/*
 * Gathers the figures of a day or a shift, stores a cash count against them and lays them out as
 * report sections. Read and ReadShift each turn their period into a filter, written once plain and
 * once with the alias m, and pass both to the private Read. That one sums the settled orders,
 * lists open orders and changes, lets ReadPayments split the money by way and by clerk, and adds
 * the expenses when no clerk is given. Record runs the same reading inside a transaction and
 * inserts the result with the counted cash. Report works only from the figures handed to it and
 * runs no query.
 */
#include "DayClose.h"

#include "Catalogue.h"
#include "DBException.h"
#include "DailyTotals.h"
#include "OrderActions.h"
#include "OrderBook.h"
#include "Payment.h"
#include "StoredTime.h"
#include "XMset.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

// Used both to write 日期 and to look it up by equality, so a change of format would hide the rows
// already stored.
const QString kDayFormat = u"yyyy-MM-dd"_s;

// The day's rows of 主体表, optionally of one clerk: the day and the day after, then the clerk.
QString dayFilter(const QString &clerk)
{
    // The clerk is compared with 桌号, the column this code reads as the clerk; the table's label
    // comes from 桌位 instead. The placeholders must keep the order in which dayValues fills them.
    return clerk.isEmpty() ? u"[时间]>=? and [时间]<?"_s : u"[时间]>=? and [时间]<? and [桌号]=?"_s;
}

QVariantList dayValues(const QDate &day, const QString &clerk)
{
    QVariantList values{Catalogue::formatFilterDate(day), Catalogue::formatFilterDate(day.addDays(1))};
    if (!clerk.isEmpty())
        values << clerk;
    return values;
}

// Applied after each addition as well as to results, so binary remainders such as 0.1 + 0.2 =
// 0.30000000000000004 do not build up over many orders.
double cent(double value) { return Catalogue::roundToCent(value); }

// Turns a change record into a report line. The target is an expense's 序号, or an order's number
// with its table label in front when the row before the change held one, as in "A3（单号 12）".
DayFigures::Change changeOf(const ChangeEntry &e, const CDayClose::Names &names)
{
    DayFigures::Change c;
    c.time = e.time;
    c.who = e.who;
    c.action = e.action;
    const QString label = e.before.value(u"桌位"_s).toString();
    if (e.table == u"支出表"_s) {
        c.target = u"序号 "_s + Catalogue::formatQty(qint32(e.row));
    } else {
        // An order handed over from a till's journal with its provisional number beside.
        const QString number = OrderActions::numberText(e.row);
        c.target = label.isEmpty() ? u"单号 "_s + number : u"%1（单号 %2）"_s.arg(label, number);
    }
    c.before = e.amountBefore;
    c.after = e.amountAfter;
    c.details = e.Differences(names.menu, names.expenseItems);
    return c;
}

// Reads by position, so the indexes must follow the order of kCloseColumns; a column added there
// in the middle shifts all those after it.
DayCloseRow closeRowFrom(const QSqlQuery &q)
{
    DayCloseRow r;
    r.number = q.value(0).toLongLong();
    r.day = QDate::fromString(q.value(1).toString(), kDayFormat);
    r.clerk = q.value(2).toString();
    r.time = StoredTime::read(q.value(3));
    r.who = q.value(4).toString();
    r.orders = q.value(5).toInt();
    r.turnover = q.value(6).toDouble();
    r.expenses = q.value(7).toDouble();
    r.cashExpected = q.value(8).toDouble();
    r.cashCounted = q.value(9).toDouble();
    r.difference = q.value(10).toDouble();
    return r;
}

const QString kCloseColumns =
    u"[编号],[日期],[营业员],[时间],[操作员],[单数],[营业额],[支出],[应有现金],[实点现金],[差额]"_s;

QString timeText(const QDateTime &t) { return t.isValid() ? t.toString(u"HH:mm"_s) : u"—"_s; }

// An order of another day says its day too.
QString timeOnDay(const QDateTime &t, const QDate &day)
{
    // On the report for 03-05, an order opened on 03-04 at 21:10 shows as "03-04 21:10", one of
    // the day itself as "21:10".
    if (t.isValid() && t.date() != day)
        return t.toString(u"MM-dd HH:mm"_s);
    return timeText(t);
}

// An order's number, its provisional one beside when it was handed over from a till's journal.
ReportCell orderCell(qint64 number)
{
    // The cell keeps the plain number as its value; only the text shown is replaced.
    ReportCell c = ReportCell::count(number);
    c.text = OrderActions::numberText(number);
    return c;
}

} // namespace

ReportCell ReportCell::amount(double value)
{
    // The text is formatted for reading while number keeps the value as passed in, so the cell
    // loses no precision to the display.
    ReportCell c(Catalogue::formatAmount(value));
    c.kind = Kind::Amount;
    c.number = value;
    return c;
}

ReportCell ReportCell::count(qint64 value)
{
    ReportCell c(QString::number(value));
    c.kind = Kind::Count;
    c.number = double(value);
    return c;
}

const QString &CDayClose::TableName()
{
    static const QString name = u"日结表"_s;
    return name;
}

CDayClose::CDayClose(Database::Handle connection)
    : m_db(std::move(connection))
{
}

// One recordset serves both sets of names, so the menu and the expense items come from the same
// read.
CDayClose::Names CDayClose::ReadNames()
{
    CXMset set;
    set.Open(CRecordset::snapshot, Catalogue::namesStatement());
    Names names;
    names.menu = SlotNames::Read(set, SlotNames::Main);
    names.expenseItems = SlotNames::Read(set, SlotNames::Expenses);
    return names;
}

void CDayClose::ensureTable() const
{
    // Books made before the close existed get the table at their first close.
    if (m_db->hasTable(TableName()))
        return;
    // "if not exists" covers another connection creating the table between the check above and
    // this statement.
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [日期] TEXT, "
               "[营业员] TEXT, [时间] TEXT, [操作员] TEXT, [单数] INTEGER, [营业额] REAL, [支出] REAL, "
               "[应有现金] REAL, [实点现金] REAL, [差额] REAL)"_s.arg(TableName()));
    // Closes looks rows up by 日期 alone, which this index serves.
    run(*m_db, u"create index if not exists [%1_日期] on [%1] ([日期])"_s.arg(TableName()));
}

DayFigures CDayClose::Read(const QDate &day, const QString &clerk, const Names &names) const
{
    // The same condition with the alias m, for the join in ReadPayments: both 主体表 and the tenders
    // table have a 时间 column, so the bare name would be ambiguous there.
    const QString qualified = clerk.isEmpty() ? u"m.[时间]>=? and m.[时间]<?"_s : u"m.[时间]>=? and m.[时间]<? and m.[桌号]=?"_s;
    return Read(day, dayFilter(clerk), qualified, dayValues(day, clerk), clerk, names);
}

// Bounds the orders by from inclusive and to exclusive, so a settlement at the very moment of a
// handover falls into the later shift only. The shift's day is the date of from, and changes and
// expenses are read for that whole day, not between the two times.
DayFigures CDayClose::ReadShift(const QDateTime &from, const QDateTime &to, const QString &clerk, const Names &names) const
{
    QVariantList values{StoredTime::format(from), StoredTime::format(to)};
    if (!clerk.isEmpty())
        values << clerk;
    const QString byClerk = clerk.isEmpty() ? QString() : u" and [桌号]=?"_s;
    // Without the tenders table there is no settling time to go by, so the order's own 时间 decides.
    if (!m_db->hasTable(CPayments::TendersTable()))
        return Read(from.date(), dayFilter(clerk), u"m.[时间]>=? and m.[时间]<?"_s + QString(byClerk).replace(u"[桌号]"_s, u"m.[桌号]"_s),
                    values, clerk, names);
    // The orders the clerk settled in the shift, whenever they were opened: a table left
    // open at the last 交班 is this shift's money. The settle and the checkout date the
    // order's rows of 收款表.
    const QString settled = u"[编号] in (select [单号] from [%1] where [时间]>=? and [时间]<?)"_s.arg(CPayments::TendersTable());
    // The prefix "m." reaches only the leading [编号]; the columns inside the subquery belong to the
    // tenders table and stay bare. Both spellings hold the same placeholders in the same order, so
    // one list of values serves both.
    return Read(from.date(), settled + byClerk, u"m."_s + settled + QString(byClerk).replace(u"[桌号]"_s, u"m.[桌号]"_s),
                values, clerk, names);
}

// filter and qualified must select the same orders and take the same values: the sums here use the
// first, while ReadPayments uses both and expects them to agree.
DayFigures CDayClose::Read(const QDate &day, const QString &filter, const QString &qualified, const QVariantList &values,
                           const QString &clerk, const Names &names) const
{
    DayFigures f;
    f.day = day;
    f.clerk = clerk;

    // The settled orders' sums, as the statistics page adds them (total() over no rows is 0).
    {
        // An order counts as settled when 合计 is neither 0 nor NULL. The same test returns in the
        // queries below, so that counts, clerks and payments cover the same orders.
        QSqlQuery q = run(*m_db,
                          u"select count(*), total([合计]), min([时间]), max([时间]), total([其它5数量]*[其它5]), "
                          "total([其它6数量]*[其它6]) from [主体表] where %1 and [合计]<>0"_s.arg(filter),
                          values);
        if (q.next()) {
            f.settledCount = q.value(0).toInt();
            f.turnover = cent(q.value(1).toDouble());
            f.firstTime = StoredTime::read(q.value(2));
            f.lastTime = StoredTime::read(q.value(3));
            f.otherDishes = cent(q.value(4).toDouble());
            // Discounts are stored negative and reported positive: -5.0 becomes 5.0. Subtracting
            // from 0.0 keeps a day without discounts at 0.0, where a plain minus sign would give
            // -0.0.
            f.discounts = cent(0.0 - q.value(5).toDouble());
        }
    }
    // With no settled orders the division would be 0/0, so the average is set to 0.
    f.average = f.settledCount ? cent(f.turnover / f.settledCount) : 0.0;

    {
        QSqlQuery q = run(*m_db,
                          u"select [桌号], count(*), total([合计]) from [主体表] where %1 and [合计]<>0 "
                          "group by [桌号] order by [桌号]"_s.arg(filter),
                          values);
        while (q.next())
            f.clerks.push_back({q.value(0).toString(), q.value(1).toInt(), cent(q.value(2).toDouble())});
    }

    // Open orders: every one still open, whatever day it was opened (a table left open
    // yesterday is money not yet in), each with its table marker, in one read by the
    // open-order index.
    const QString openFilter = clerk.isEmpty() ? u"([合计]=0 or [合计] is null)"_s
                                          : u"([合计]=0 or [合计] is null) and [桌号]=?"_s;
    // Neither the day nor the shift limits this list; the clerk is its only filter.
    const QVariantList openValues = clerk.isEmpty() ? QVariantList{} : QVariantList{clerk};
    for (const OpenOrder &order : COrderBook(m_db).LabelledOrders(openFilter, openValues)) {
        DayFigures::Open o;
        o.number = order.order.number;
        o.time = order.order.time;
        o.table = order.table;
        o.clerk = order.order.table;
        // An open order has no usable 合计, being 0 or NULL, so its amount is computed from the
        // order itself.
        o.amount = COrder::FromBooks(order.order).Total();
        f.openAmount = cent(f.openAmount + o.amount);
        f.open.push_back(std::move(o));
    }

    // What was deleted or corrected that day; for one clerk, what they did and what was done
    // to their orders.
    const std::vector<ChangeEntry> changes = CChangeLog(m_db).List(day, day.addDays(1));
    std::set<qint64> corrected;
    // The list comes newest first; walking it backwards puts the report's changes in the order
    // they happened.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const ChangeEntry &e = *it;
        // Collected before the clerk filter below, so an order is marked as corrected even when
        // the entry itself is not listed for this clerk.
        if (e.action == u"完成修改>>"_s && e.table == u"主体表"_s)
            corrected.insert(e.row);
        // For clerk A an entry stays if A made it or if the row belonged to A before the change. B
        // deleting A's order is kept; B deleting B's own is skipped.
        if (!clerk.isEmpty() && e.who != clerk && e.before.value(u"桌号"_s).toString() != clerk)
            continue;
        if (e.action == u"删除点菜"_s)
            f.openDeletions.push_back(changeOf(e, names));
        else if (e.action == u"删除记录"_s)
            f.settledDeletions.push_back(changeOf(e, names));
        else if (e.action == u"完成修改>>"_s)
            f.corrections.push_back(changeOf(e, names));
        else if (e.table == u"支出表"_s && clerk.isEmpty())
            f.expenseChanges.push_back(changeOf(e, names));
    }

    // Must come after the sums, the clerk list and the change loop: it uses settledCount, turnover
    // and clerks from f, and the finished set of corrected orders.
    ReadPayments(f, filter, qualified, values, corrected);

    // Expenses belong to the shop, not to a clerk.
    if (clerk.isEmpty()) {
        const DaySums sums = CDailyTotals(m_db).Expenses(day);
        for (int item = 1; item <= Catalogue::kSlots; ++item) {
            // Items are numbered from 1 but stored from 0, so item 1 is sums[0]; index kSlots
            // holds the total.
            const double amount = cent(sums[size_t(item - 1)]);
            if (amount != 0.0)
                f.expenses.push_back({item, names.expenseItems.Named(item), amount});
        }
        // This is the sum of the stored totals, not of the items listed above, so the two agree
        // only as far as the rows themselves do.
        f.expenseTotal = cent(sums[Catalogue::kSlots]);
        f.profit = cent(f.turnover - f.expenseTotal);
    }
    return f;
}

QString DayFigures::Difference::Text() const
{
    // Positive when less was received than due: total 50 and paid 45 give a difference of 5, while
    // paid 55 gives -5.
    return u"%1应收与已收差 %2 元"_s.arg(corrected ? u"修改后"_s : QString(), Catalogue::formatAmount(cent(total - paid)));
}

// Divides the settled orders' money into cash, other ways and unrecorded, per clerk and per way.
// An order without a real tender counts as paid in cash in full, so each settled order ends up
// somewhere. Rows of the pending way are markers, and their amounts are never added as money.
void CDayClose::ReadPayments(DayFigures &f, const QString &filter, const QString &orders, const QVariantList &values,
                             const std::set<qint64> &corrected) const
{
    const QString cash = CPayments::Cash();
    std::map<QString, DayFigures::ClerkMoney> clerks;
    // Seeding from f.clerks carries the order counts over; the map also fixes the output order by
    // clerk name.
    for (const DayFigures::Clerk &c : f.clerks)
        clerks[c.clerk] = {c.clerk, c.orders, 0.0, 0.0, 0.0};
    double untendered = 0.0;
    int untenderedCount = 0;
    double cashTenders = 0.0;
    std::vector<DayFigures::Way> ways;
    if (!m_db->hasTable(CPayments::TendersTable())) {
        // Books of before: every order paid in cash.
        untendered = f.turnover;
        untenderedCount = f.settledCount;
        for (auto &[name, c] : clerks) {
            for (const DayFigures::Clerk &o : f.clerks)
                if (o.clerk == name)
                    c.cash = o.turnover;
        }
    } else {
        const QString pending = CPayments::PendingWay();
        const QString tenders = CPayments::TendersTable();
        // Each settled order of the day with what its tenders add up to, in one read.
        QVariantList orderValues{pending, pending, pending, cash};
        orderValues << values;
        // The left join keeps orders without any tender row. Their 方式 is NULL, so each case falls
        // to else and the sums come out as 0.
        QSqlQuery q = run(*m_db,
                          u"select m.[编号], m.[时间], m.[桌号], m.[合计], "
                          "total(case when p.[方式]<>? then 1 else 0 end), total(case when p.[方式]=? then 1 else 0 end), "
                          "total(case when p.[方式]<>? then p.[金额] else 0 end), "
                          "total(case when p.[方式]=? then p.[金额] else 0 end), max(p.[桌位]) "
                          "from [主体表] m left join [%1] p on p.[单号]=m.[编号] where %2 and m.[合计]<>0 "
                          "group by m.[编号], m.[时间], m.[桌号], m.[合计] order by m.[编号]"_s.arg(tenders, orders),
                          orderValues);
        while (q.next()) {
            const qint64 number = q.value(0).toLongLong();
            const QString clerk = q.value(2).toString();
            const double total = cent(q.value(3).toDouble());
            const int tendered = q.value(4).toInt();
            const bool pendingRow = q.value(5).toInt() > 0;
            const double paid = cent(q.value(6).toDouble());
            const double cashPart = cent(q.value(7).toDouble());
            const QString table = q.value(8).toString();
            DayFigures::ClerkMoney &c = clerks[clerk];
            c.clerk = clerk;
            // True for an order with no tender rows and for one with only a pending row. Such an
            // order skips the difference check below, since there is no received amount to
            // compare.
            if (tendered == 0) {
                // No tender kept: paid exactly in cash, and said when the checkout left it so.
                untendered = cent(untendered + total);
                ++untenderedCount;
                c.cash = cent(c.cash + total);
                // The amount is reported as unrecorded in addition to being counted as cash. A
                // 38.0 order with just a pending row raises both figures by 38.0, so they must not
                // be added together.
                if (pendingRow) {
                    DayFigures::Open o;
                    o.number = number;
                    o.time = StoredTime::read(q.value(1));
                    o.table = table;
                    o.clerk = clerk;
                    o.amount = total;
                    f.unrecordedAmount = cent(f.unrecordedAmount + total);
                    c.unrecorded = cent(c.unrecorded + total);
                    f.unrecorded.push_back(std::move(o));
                }
                continue;
            }
            cashTenders = cent(cashTenders + cashPart);
            c.cash = cent(c.cash + cashPart);
            // What was paid but not in cash: an order of 50 paid with 20 in cash and 30 another
            // way adds 20 to cash and 30 to other.
            c.other = cent(c.other + paid - cashPart);
            // Differences below 0.05 are ignored: due 50.00 and paid 49.98 is not listed, paid
            // 49.90 is.
            if (std::abs(paid - total) >= 0.05)
                f.differences.push_back({number, table, clerk, total, paid, corrected.count(number) > 0});
        }
        q.finish();

        QVariantList wayValues{pending};
        wayValues << values;
        // The filter stands inside the subselect, where its bare column names resolve to 主体表, so
        // the form without the alias fits. The pending way is bound first because its placeholder
        // comes first.
        QSqlQuery w = run(*m_db,
                          u"select p.[方式], count(*), total(p.[金额]), total(p.[实收]), total(p.[找零]) from [%1] p "
                          "where p.[方式]<>? and p.[单号] in (select [编号] from [主体表] where %2 and [合计]<>0) "
                          "group by p.[方式]"_s.arg(tenders, filter),
                          wayValues);
        while (w.next()) {
            const QString way = w.value(0).toString();
            ways.push_back({way, w.value(1).toInt(), cent(w.value(2).toDouble())});
            // Only cash has its received and change sums taken over; for the other ways the amount
            // alone is kept.
            if (way == cash) {
                f.cashReceived = cent(w.value(3).toDouble());
                f.changeGiven = cent(w.value(4).toDouble());
            }
        }
    }

    // The shop's ways in its order, cash first and with the untendered orders; a way since
    // renamed or removed after them.
    DayFigures::Way cashWay{cash, untenderedCount, untendered};
    // Three cash tenders of 120 in all and two untendered orders of 45 in all make one line with 5
    // and 165. The count thus mixes tenders with orders.
    for (const DayFigures::Way &w : ways)
        if (w.way == cash)
            cashWay = {cash, w.tenders + untenderedCount, cent(w.amount + untendered)};
    // Added even when both figures are 0, so cash always leads the list.
    f.ways.push_back(cashWay);
    const std::vector<PaymentWay> known = CPayments(m_db).Ways();
    // The outer loop runs over the shop's list, which gives the result its order; a known way
    // without tenders gets no line.
    for (const PaymentWay &k : known)
        for (const DayFigures::Way &w : ways)
            if (w.way == k.name && w.way != cash)
                f.ways.push_back(w);
    // Picks up ways that appear in the tenders but not in the shop's list, so that the lines still
    // add up to all the money.
    for (const DayFigures::Way &w : ways) {
        const bool listed = std::any_of(known.begin(), known.end(), [&](const PaymentWay &k) { return k.name == w.way; });
        if (!listed && w.way != cash)
            f.ways.push_back(w);
    }
    // Built from tender amounts, not from 实收, so the change handed back is not counted as cash in
    // the drawer.
    f.cashExpected = cent(cashTenders + untendered);
    for (auto &[name, c] : clerks)
        f.clerkMoney.push_back(c);
}

// Creating the table, reading the figures and inserting the row share one transaction, and Commit
// is reached only when all three have succeeded. The sums are read anew here, not taken from a
// report shown earlier.
DayCloseRow CDayClose::Record(const QDate &day, const QString &clerk, double counted, const QString &who,
                              const QDateTime &now, const Names &names, double cashFloat)
{
    CTransaction tx(m_db);
    ensureTable();
    const DayFigures f = Read(day, clerk, names);
    DayCloseRow r;
    r.day = day;
    r.clerk = clerk;
    // Passing the time through its stored form gives the returned row the same time that Closes
    // will read back later.
    r.time = StoredTime::read(StoredTime::format(now));
    r.who = who;
    r.orders = f.settledCount;
    r.turnover = f.turnover;
    r.expenses = f.expenseTotal;
    // The float is part of what should be in the drawer. With 300 from orders, a float of 200 and
    // 495 counted, the expected cash is 500 and the difference -5, so a negative difference means
    // money is short.
    r.cashExpected = cent(f.cashExpected + cashFloat);
    r.cashCounted = cent(counted);
    r.difference = cent(r.cashCounted - r.cashExpected);
    QSqlQuery q = run(*m_db,
                      u"insert into [%1] ([日期],[营业员],[时间],[操作员],[单数],[营业额],[支出],[应有现金],[实点现金],[差额]) "
                      "values (?,?,?,?,?,?,?,?,?,?) returning [编号]"_s.arg(TableName()),
                      {day.toString(kDayFormat), clerk, StoredTime::format(now), who, r.orders, r.turnover,
                       r.expenses, r.cashExpected, r.cashCounted, r.difference});
    // The returning clause hands back the new row's number; without it the close is taken as not
    // recorded, and the exception leaves before Commit.
    if (!q.next())
        throw CDBException(u"日结没有记入账本。"_s);
    r.number = q.value(0).toLongLong();
    // SQLite refuses to commit while a writing statement is still open, so the insert has to be
    // finished first.
    q.finish();
    tx.Commit();
    return r;
}

std::vector<DayCloseRow> CDayClose::Closes(const QDate &day) const
{
    std::vector<DayCloseRow> rows;
    // A reader does not create the table; books without one simply have no closes.
    if (!m_db->hasTable(TableName()))
        return rows;
    // Returns the closes of single clerks as well as those of the whole shop, in the order they
    // were recorded.
    QSqlQuery q = run(*m_db, u"select %1 from [%2] where [日期]=? order by [编号]"_s.arg(kCloseColumns, TableName()),
                      {day.toString(kDayFormat)});
    while (q.next())
        rows.push_back(closeRowFrom(q));
    return rows;
}

QString CDayClose::Title(const DayFigures &f)
{
    QString title = u"日结报表 "_s + f.day.toString(kDayFormat);
    if (!f.clerk.isEmpty())
        title += u" 营业员："_s + f.clerk;
    return title;
}

// The order of the sections here is their order in the report. Unrecorded orders, differences,
// clerks' drawers and earlier closes appear only when there is something to show; the expense
// sections only without a clerk; the rest always, even when empty.
std::vector<ReportSection> CDayClose::Report(const DayFigures &f, std::optional<double> counted,
                                              const std::optional<DayCloseRow> &lastClose,
                                              const std::vector<DayCloseRow> &closes, double cashFloat)
{
    using C = ReportCell;
    std::vector<ReportSection> report;

    // The second member holds the column headings, left empty for sections made of label and value
    // pairs.
    ReportSection summary{u"营业"_s, {}, {}};
    summary.rows.push_back({C(u"已结账单数"_s), C::count(f.settledCount)});
    summary.rows.push_back({C(u"营业额(元)"_s), C::amount(f.turnover)});
    summary.rows.push_back({C(u"每单平均(元)"_s), C::amount(f.average)});
    summary.rows.push_back({C(u"第一单时间"_s), C(timeText(f.firstTime))});
    summary.rows.push_back({C(u"最后一单时间"_s), C(timeText(f.lastTime))});
    summary.rows.push_back({C(u"打折/折让(元)"_s), C::amount(f.discounts)});
    summary.rows.push_back({C(u"其它(元)"_s), C::amount(f.otherDishes)});
    report.push_back(std::move(summary));

    // Adds the float just as Record does, so the difference shown before closing matches the one
    // that will be stored for the same figures.
    const double expected = Catalogue::roundToCent(f.cashExpected + cashFloat);
    ReportSection cash{u"现金"_s, {}, {}};
    cash.rows.push_back({C(u"应有现金(元)"_s), C::amount(expected)});
    // Without a count there is nothing to compare, so both rows are left out instead of showing a
    // count of 0.
    if (counted) {
        cash.rows.push_back({C(u"实点现金(元)"_s), C::amount(*counted)});
        cash.rows.push_back({C(u"差额(元)"_s), C::amount(Catalogue::roundToCent(*counted - expected))});
    }
    // What the cash expected is made of, where there is more to it than the orders in full.
    if (f.cashReceived != 0.0 || f.changeGiven != 0.0) {
        cash.rows.push_back({C(u"现金实收(元)"_s), C::amount(f.cashReceived)});
        cash.rows.push_back({C(u"找零(元)"_s), C::amount(f.changeGiven)});
    }
    if (f.unrecordedAmount != 0.0)
        cash.rows.push_back({C(u"未记收款(元)"_s), C::amount(f.unrecordedAmount)});
    if (cashFloat != 0.0)
        cash.rows.push_back({C(u"备用金(元)"_s), C::amount(cashFloat)});
    // These values come from the stored row and stay as they were then, even if orders have
    // changed since.
    if (lastClose) {
        cash.rows.push_back({C(u"上次日结"_s), C(u"%1 %2"_s.arg(Catalogue::formatTime(lastClose->time), lastClose->who))});
        cash.rows.push_back({C(u"当时实点(元)"_s), C::amount(lastClose->cashCounted)});
        cash.rows.push_back({C(u"当时差额(元)"_s), C::amount(lastClose->difference)});
    }
    report.push_back(std::move(cash));

    ReportSection ways{u"收款方式"_s, {u"收款方式"_s, u"笔数"_s, u"金额(元)"_s}, {}};
    double waysTotal = 0.0;
    int waysCount = 0;
    for (const DayFigures::Way &w : f.ways) {
        ways.rows.push_back({C(w.way), C::count(w.tenders), C::amount(w.amount)});
        waysTotal += w.amount;
        waysCount += w.tenders;
    }
    // The sum is rounded once at the end, since the amounts added were already rounded one by one.
    ways.rows.push_back({C(u"合计"_s), C::count(waysCount), C::amount(Catalogue::roundToCent(waysTotal))});
    report.push_back(std::move(ways));

    if (f.clerk.isEmpty()) {
        ReportSection spent{u"支出"_s, {u"项目"_s, u"金额(元)"_s}, {}};
        for (const DayFigures::Expense &e : f.expenses)
            spent.rows.push_back({C(e.name), C::amount(e.amount)});
        spent.rows.push_back({C(u"支出合计"_s), C::amount(f.expenseTotal)});
        spent.rows.push_back({C(u"利润(营业额-支出)"_s), C::amount(f.profit)});
        report.push_back(std::move(spent));
    }

    ReportSection clerks{u"营业员"_s, {u"营业员"_s, u"单数"_s, u"营业额(元)"_s}, {}};
    for (const DayFigures::Clerk &c : f.clerks)
        clerks.rows.push_back({C(c.clerk), C::count(c.orders), C::amount(c.turnover)});
    report.push_back(std::move(clerks));

    // Each clerk's drawer, where some of it came otherwise than in cash.
    const bool notAllCash = std::any_of(f.clerkMoney.begin(), f.clerkMoney.end(), [](const DayFigures::ClerkMoney &c) {
        // The split is shown for all clerks as soon as one of them has other or unrecorded money;
        // with cash alone it would repeat the turnover.
        return c.other != 0.0 || c.unrecorded != 0.0;
    });
    if (notAllCash) {
        ReportSection money{u"营业员收款"_s, {u"营业员"_s, u"现金(元)"_s, u"其它(元)"_s, u"未记收款(元)"_s}, {}};
        for (const DayFigures::ClerkMoney &c : f.clerkMoney)
            money.rows.push_back({C(c.clerk), C::amount(c.cash), C::amount(c.other), C::amount(c.unrecorded)});
        report.push_back(std::move(money));
    }

    ReportSection open{u"未结账"_s, {u"桌号"_s, u"单号"_s, u"时间"_s, u"营业员"_s, u"金额(元)"_s}, {}};
    for (const DayFigures::Open &o : f.open) {
        open.rows.push_back({C(o.table.isEmpty() ? u"—"_s : o.table), orderCell(o.number), C(timeOnDay(o.time, f.day)),
                             C(o.clerk), C::amount(o.amount)});
    }
    // The number of orders stands in the 单号 column, and the two empty cells keep the sum under the
    // fifth heading, 金额.
    open.rows.push_back({C(u"合计"_s), C::count(qint64(f.open.size())), C(), C(), C::amount(f.openAmount)});
    report.push_back(std::move(open));

    if (!f.unrecorded.empty()) {
        ReportSection unrecorded{u"未记收款"_s, {u"桌号"_s, u"单号"_s, u"时间"_s, u"营业员"_s, u"金额(元)"_s}, {}};
        for (const DayFigures::Open &o : f.unrecorded) {
            unrecorded.rows.push_back({C(o.table.isEmpty() ? u"—"_s : o.table), orderCell(o.number), C(timeText(o.time)),
                                       C(o.clerk), C::amount(o.amount)});
        }
        unrecorded.rows.push_back({C(u"合计"_s), C::count(qint64(f.unrecorded.size())), C(), C(), C::amount(f.unrecordedAmount)});
        report.push_back(std::move(unrecorded));
    }

    if (!f.differences.empty()) {
        ReportSection diff{u"收款差额"_s, {u"单号"_s, u"桌号"_s, u"营业员"_s, u"应收(元)"_s, u"已收(元)"_s, u"说明"_s}, {}};
        for (const DayFigures::Difference &d : f.differences) {
            diff.rows.push_back({orderCell(d.number), C(d.table.isEmpty() ? u"—"_s : d.table), C(d.clerk),
                                 C::amount(d.total), C::amount(d.paid), C(d.Text())});
        }
        report.push_back(std::move(diff));
    }

    // One layout for all lists of changes. A missing amount shows as a dash, which keeps "no row
    // before" or "no row after" apart from an amount of 0.
    const auto changes = [&report](const QString &title, const std::vector<DayFigures::Change> &list) {
        ReportSection s{title, {u"时间"_s, u"操作员"_s, u"桌号/单号"_s, u"修改前(元)"_s, u"修改后(元)"_s, u"内容"_s}, {}};
        for (const DayFigures::Change &c : list) {
            s.rows.push_back({C(timeText(c.time)), C(c.who), C(c.target), c.before ? C::amount(*c.before) : C(u"—"_s),
                              c.after ? C::amount(*c.after) : C(u"—"_s), C(c.details)});
        }
        report.push_back(std::move(s));
    };
    changes(u"删除点菜（未结账单）"_s, f.openDeletions);
    changes(u"删除记录（已结账单）"_s, f.settledDeletions);
    changes(u"修改记录（已结账单）"_s, f.corrections);
    // Read fills this list only when no clerk is given, so a clerk's report leaves the section out
    // instead of showing it empty.
    if (f.clerk.isEmpty())
        changes(u"支出的修改与删除"_s, f.expenseChanges);

    if (!closes.empty()) {
        ReportSection done{u"本日日结记录"_s,
                           {u"时间"_s, u"操作员"_s, u"营业员"_s, u"应有现金(元)"_s, u"实点现金(元)"_s, u"差额(元)"_s},
                           {}};
        for (const DayCloseRow &r : closes) {
            // An empty clerk marks a close of the whole shop and is shown as 全部.
            done.rows.push_back({C(Catalogue::formatTime(r.time)), C(r.who), C(r.clerk.isEmpty() ? u"全部"_s : r.clerk),
                                 C::amount(r.cashExpected), C::amount(r.cashCounted), C::amount(r.difference)});
        }
        report.push_back(std::move(done));
    }
    return report;
}
