#include "DayClose.h"

#include "Catalogue.h"
#include "DBException.h"
#include "DailyTotals.h"
#include "OrderBook.h"
#include "StoredTime.h"
#include "XMset.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

const QString kDayFormat = u"yyyy-MM-dd"_s;

// The day's rows of 主体表, optionally of one clerk: the day and the day after, then the clerk.
QString dayFilter(const QString &clerk)
{
    return clerk.isEmpty() ? u"[时间]>=? and [时间]<?"_s : u"[时间]>=? and [时间]<? and [桌号]=?"_s;
}

QVariantList dayValues(const QDate &day, const QString &clerk)
{
    QVariantList values{Catalogue::formatFilterDate(day), Catalogue::formatFilterDate(day.addDays(1))};
    if (!clerk.isEmpty())
        values << clerk;
    return values;
}

double cent(double value) { return Catalogue::roundToCent(value); }

DayFigures::Change changeOf(const ChangeEntry &e, const CDayClose::Names &names)
{
    DayFigures::Change c;
    c.time = e.time;
    c.who = e.who;
    c.action = e.action;
    const QString number = Catalogue::formatQty(qint32(e.row));
    const QString label = e.before.value(u"桌位"_s).toString();
    if (e.table == u"支出表"_s)
        c.target = u"序号 "_s + number;
    else
        c.target = label.isEmpty() ? u"单号 "_s + number : u"%1（单号 %2）"_s.arg(label, number);
    c.before = e.amountBefore;
    c.after = e.amountAfter;
    c.details = e.Differences(names.menu, names.expenseItems);
    return c;
}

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

} // namespace

ReportCell ReportCell::amount(double value)
{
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
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [日期] TEXT, "
               "[营业员] TEXT, [时间] TEXT, [操作员] TEXT, [单数] INTEGER, [营业额] REAL, [支出] REAL, "
               "[应有现金] REAL, [实点现金] REAL, [差额] REAL)"_s.arg(TableName()));
    run(*m_db, u"create index if not exists [%1_日期] on [%1] ([日期])"_s.arg(TableName()));
}

DayFigures CDayClose::Read(const QDate &day, const QString &clerk, const Names &names) const
{
    DayFigures f;
    f.day = day;
    f.clerk = clerk;
    const QString filter = dayFilter(clerk);
    const QVariantList values = dayValues(day, clerk);

    // The settled orders' sums, as the statistics page adds them (total() over no rows is 0).
    {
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
            f.discounts = cent(0.0 - q.value(5).toDouble());
        }
    }
    f.average = f.settledCount ? cent(f.turnover / f.settledCount) : 0.0;
    f.cashExpected = f.turnover;

    {
        QSqlQuery q = run(*m_db,
                          u"select [桌号], count(*), total([合计]) from [主体表] where %1 and [合计]<>0 "
                          "group by [桌号] order by [桌号]"_s.arg(filter),
                          values);
        while (q.next())
            f.clerks.push_back({q.value(0).toString(), q.value(1).toInt(), cent(q.value(2).toDouble())});
    }

    // Open orders: the day's few, each with its table marker, in one read.
    for (const OpenOrder &order : COrderBook(m_db).LabelledOrders(filter + u" and ifnull([合计],0)=0"_s, values)) {
        DayFigures::Open o;
        o.number = order.order.number;
        o.time = order.order.time;
        o.table = order.table;
        o.clerk = order.order.table;
        o.amount = COrder::FromBooks(order.order).Total();
        f.openAmount = cent(f.openAmount + o.amount);
        f.open.push_back(std::move(o));
    }

    // What was deleted or corrected that day; for one clerk, what they did and what was done
    // to their orders.
    const std::vector<ChangeEntry> changes = CChangeLog(m_db).List(day, day.addDays(1));
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const ChangeEntry &e = *it;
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

    // Expenses belong to the shop, not to a clerk.
    if (clerk.isEmpty()) {
        const DaySums sums = CDailyTotals(m_db).Expenses(day);
        for (int item = 1; item <= Catalogue::kSlots; ++item) {
            const double amount = cent(sums[size_t(item - 1)]);
            if (amount != 0.0)
                f.expenses.push_back({item, names.expenseItems.Named(item), amount});
        }
        f.expenseTotal = cent(sums[Catalogue::kSlots]);
        f.profit = cent(f.turnover - f.expenseTotal);
    }
    return f;
}

DayCloseRow CDayClose::Record(const QDate &day, const QString &clerk, double counted, const QString &who,
                              const QDateTime &now, const Names &names)
{
    CTransaction tx(m_db);
    ensureTable();
    const DayFigures f = Read(day, clerk, names);
    DayCloseRow r;
    r.day = day;
    r.clerk = clerk;
    r.time = StoredTime::read(StoredTime::format(now));
    r.who = who;
    r.orders = f.settledCount;
    r.turnover = f.turnover;
    r.expenses = f.expenseTotal;
    r.cashExpected = f.cashExpected;
    r.cashCounted = cent(counted);
    r.difference = cent(r.cashCounted - r.cashExpected);
    QSqlQuery q = run(*m_db,
                      u"insert into [%1] ([日期],[营业员],[时间],[操作员],[单数],[营业额],[支出],[应有现金],[实点现金],[差额]) "
                      "values (?,?,?,?,?,?,?,?,?,?) returning [编号]"_s.arg(TableName()),
                      {day.toString(kDayFormat), clerk, StoredTime::format(now), who, r.orders, r.turnover,
                       r.expenses, r.cashExpected, r.cashCounted, r.difference});
    if (!q.next())
        throw CDBException(u"日结没有记入账本。"_s);
    r.number = q.value(0).toLongLong();
    q.finish();
    tx.Commit();
    return r;
}

std::vector<DayCloseRow> CDayClose::Closes(const QDate &day) const
{
    std::vector<DayCloseRow> rows;
    if (!m_db->hasTable(TableName()))
        return rows;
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

std::vector<ReportSection> CDayClose::Report(const DayFigures &f, std::optional<double> counted,
                                              const std::optional<DayCloseRow> &lastClose,
                                              const std::vector<DayCloseRow> &closes)
{
    using C = ReportCell;
    std::vector<ReportSection> report;

    ReportSection summary{u"营业"_s, {}, {}};
    summary.rows.push_back({C(u"已结账单数"_s), C::count(f.settledCount)});
    summary.rows.push_back({C(u"营业额(元)"_s), C::amount(f.turnover)});
    summary.rows.push_back({C(u"每单平均(元)"_s), C::amount(f.average)});
    summary.rows.push_back({C(u"第一单时间"_s), C(timeText(f.firstTime))});
    summary.rows.push_back({C(u"最后一单时间"_s), C(timeText(f.lastTime))});
    summary.rows.push_back({C(u"打折/折让(元)"_s), C::amount(f.discounts)});
    summary.rows.push_back({C(u"其它(元)"_s), C::amount(f.otherDishes)});
    report.push_back(std::move(summary));

    ReportSection cash{u"现金"_s, {}, {}};
    cash.rows.push_back({C(u"应有现金(元)"_s), C::amount(f.cashExpected)});
    if (counted) {
        cash.rows.push_back({C(u"实点现金(元)"_s), C::amount(*counted)});
        cash.rows.push_back({C(u"差额(元)"_s), C::amount(Catalogue::roundToCent(*counted - f.cashExpected))});
    }
    if (lastClose) {
        cash.rows.push_back({C(u"上次日结"_s), C(u"%1 %2"_s.arg(Catalogue::formatTime(lastClose->time), lastClose->who))});
        cash.rows.push_back({C(u"当时实点(元)"_s), C::amount(lastClose->cashCounted)});
        cash.rows.push_back({C(u"当时差额(元)"_s), C::amount(lastClose->difference)});
    }
    report.push_back(std::move(cash));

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

    ReportSection open{u"未结账"_s, {u"桌号"_s, u"单号"_s, u"时间"_s, u"营业员"_s, u"金额(元)"_s}, {}};
    for (const DayFigures::Open &o : f.open) {
        open.rows.push_back({C(o.table.isEmpty() ? u"—"_s : o.table), C::count(o.number), C(timeText(o.time)),
                             C(o.clerk), C::amount(o.amount)});
    }
    open.rows.push_back({C(u"合计"_s), C::count(qint64(f.open.size())), C(), C(), C::amount(f.openAmount)});
    report.push_back(std::move(open));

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
    if (f.clerk.isEmpty())
        changes(u"支出的修改与删除"_s, f.expenseChanges);

    if (!closes.empty()) {
        ReportSection done{u"本日日结记录"_s,
                           {u"时间"_s, u"操作员"_s, u"营业员"_s, u"应有现金(元)"_s, u"实点现金(元)"_s, u"差额(元)"_s},
                           {}};
        for (const DayCloseRow &r : closes) {
            done.rows.push_back({C(Catalogue::formatTime(r.time)), C(r.who), C(r.clerk.isEmpty() ? u"全部"_s : r.clerk),
                                 C::amount(r.cashExpected), C::amount(r.cashCounted), C::amount(r.difference)});
        }
        report.push_back(std::move(done));
    }
    return report;
}
