/*
 * Closes a clerk's shift: works out the span since the clerk's last handover of the day, has
 * CDayClose total it, compares the expected cash with the counted cash and stores the result. Read
 * gives the figures without storing them; Record repeats the same calculation inside a transaction
 * and adds the row and a journal entry. Start reads the rows Record wrote, so each stored shift
 * moves the beginning of the clerk's next one. Title, Report and DaySection only turn figures and
 * rows into text and report sections.
 */
#include "PaymentShift.h"

#include "Catalogue.h"
#include "DBException.h"
#include "OrderActions.h"
#include "Payment.h"
#include "StoredTime.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

// Days are stored as text and looked up by equality, so writing, querying and parsing have to
// share this one format.
const QString kDayFormat = u"yyyy-MM-dd"_s;

double cent(double value) { return Catalogue::roundToCent(value); }

// Order times are kept to the second: a shift takes the whole second it ends in, and the
// next one starts after it.
QDateTime endOf(const QDateTime &now) { return StoredTime::read(StoredTime::format(now)).addSecs(1); }

} // namespace

const QString &CShifts::TableName()
{
    static const QString name = u"交班表"_s;
    return name;
}

CShifts::CShifts(Database::Handle connection)
    : m_db(std::move(connection))
{
}

// Called by Record alone; the reading methods do without the table.
void CShifts::ensureTable() const
{
    if (m_db->hasTable(TableName()))
        return;
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [日期] TEXT, [营业员] TEXT, "
               "[开始] TEXT, [时间] TEXT, [单数] INTEGER, [营业额] REAL, [其它收款] REAL, [应有现金] REAL, "
               "[实点现金] REAL, [差额] REAL)"_s.arg(TableName()));
    run(*m_db, u"create index if not exists [%1_日期] on [%1] ([日期])"_s.arg(TableName()));
}

// A handover at 14:30:05 makes the clerk's next shift start at 14:30:06. Rows of other clerks or
// other dates do not count, so a clerk's first shift of a day starts at midnight.
QDateTime CShifts::Start(const QString &clerk, const QDateTime &now) const
{
    const QDateTime dayStart(now.date(), QTime(0, 0));
    if (!m_db->hasTable(TableName()))
        return dayStart;
    QSqlQuery q = run(*m_db, u"select max([时间]) from [%1] where [日期]=? and [营业员]=?"_s.arg(TableName()),
                      {now.date().toString(kDayFormat), clerk});
    // max() over no rows still yields one row, holding null, so next() alone does not show that
    // there was a shift; the validity test decides.
    const QDateTime last = q.next() ? StoredTime::read(q.value(0)) : QDateTime();
    return last.isValid() ? last.addSecs(1) : dayStart;
}

// Figures for a shift still running. They cover the same span Record would store for the same now,
// but nothing is locked or written.
DayFigures CShifts::Read(const QString &clerk, const QDateTime &now, const CDayClose::Names &names) const
{
    return CDayClose(m_db).ReadShift(Start(clerk, now), endOf(now), clerk, names);
}

// counted is the cash found in the drawer, cashFloat the cash in it besides the takings.
ShiftRow CShifts::Record(const QString &clerk, double counted, double cashFloat, const QDateTime &now,
                         const CDayClose::Names &names) const
{
    CTransaction tx(m_db);
    ensureTable();
    ShiftRow r;
    r.day = now.date();
    r.clerk = clerk;
    // Has to be read before the insert below, or this shift's own row would count as the last
    // handover.
    r.from = Start(clerk, now);
    // Passing the time through its stored form drops fractions of a second, so the row returned
    // matches what OfDay reads later.
    r.time = StoredTime::read(StoredTime::format(now));
    const DayFigures f = CDayClose(m_db).ReadShift(r.from, endOf(now), clerk, names);
    r.orders = f.settledCount;
    r.turnover = f.turnover;
    // Adds up the ways other than cash, which cannot be counted in the drawer.
    for (const DayFigures::Way &w : f.ways)
        if (w.way != CPayments::Cash())
            r.other = cent(r.other + w.amount);
    // The float has no column of its own; it is contained in the expected cash. Takings of 820.50
    // and a float of 200 give 1020.50, and a count of 1018 gives a difference of -2.50: negative
    // is short, positive is over.
    r.cashExpected = cent(f.cashExpected + cashFloat);
    r.cashCounted = cent(counted);
    r.difference = cent(r.cashCounted - r.cashExpected);
    QSqlQuery q = run(*m_db,
                      u"insert into [%1] ([日期],[营业员],[开始],[时间],[单数],[营业额],[其它收款],[应有现金],[实点现金],[差额]) "
                      "values (?,?,?,?,?,?,?,?,?,?) returning [编号]"_s.arg(TableName()),
                      {r.day.toString(kDayFormat), clerk, StoredTime::format(r.from), StoredTime::format(now), r.orders,
                       r.turnover, r.other, r.cashExpected, r.cashCounted, r.difference});
    // No returned number means the row was not stored. The throw comes before the journal entry
    // and the commit.
    if (!q.next())
        throw CDBException(u"交班没有记入账本。"_s);
    r.number = q.value(0).toLongLong();
    q.finish();
    OrderActions::journal(*m_db, OrderActions::kShift, {{u"clerk"_s, clerk}, {u"time"_s, StoredTime::format(now)}});
    tx.Commit();
    return r;
}

// The day's shifts of all clerks in the order they were recorded; an empty list when the table
// does not exist yet.
std::vector<ShiftRow> CShifts::OfDay(const QDate &day) const
{
    std::vector<ShiftRow> rows;
    if (!m_db->hasTable(TableName()))
        return rows;
    QSqlQuery q = run(*m_db,
                      u"select [编号],[日期],[营业员],[开始],[时间],[单数],[营业额],[其它收款],[应有现金],[实点现金],[差额] "
                      "from [%1] where [日期]=? order by [编号]"_s.arg(TableName()),
                      {day.toString(kDayFormat)});
    while (q.next()) {
        // The values are read by position, so this sequence must follow the column list of the
        // select.
        ShiftRow r;
        r.number = q.value(0).toLongLong();
        r.day = QDate::fromString(q.value(1).toString(), kDayFormat);
        r.clerk = q.value(2).toString();
        r.from = StoredTime::read(q.value(3));
        r.time = StoredTime::read(q.value(4));
        r.orders = q.value(5).toInt();
        r.turnover = q.value(6).toDouble();
        r.other = q.value(7).toDouble();
        r.cashExpected = q.value(8).toDouble();
        r.cashCounted = q.value(9).toDouble();
        r.difference = q.value(10).toDouble();
        rows.push_back(r);
    }
    return rows;
}

QString CShifts::Title(const QString &clerk, const QDateTime &from, const QDateTime &to)
{
    // The end shows only its time, as Start keeps a shift within one date. All three texts go into
    // one arg() call, so a "%2" inside a clerk's name is not replaced.
    return u"交班 %1 %2 至 %3"_s.arg(clerk, from.toString(u"yyyy-MM-dd HH:mm"_s), to.toString(u"HH:mm"_s));
}

// Puts a section naming the clerk and the span before the sections of the day close. counted is
// handed on as it is, so it may be empty when the cash has not been counted.
std::vector<ReportSection> CShifts::Report(const DayFigures &f, const QDateTime &from, const QDateTime &to,
                                           std::optional<double> counted, double cashFloat)
{
    using C = ReportCell;
    std::vector<ReportSection> report;
    ReportSection head{u"交班"_s, {}, {}};
    head.rows.push_back({C(u"营业员"_s), C(f.clerk)});
    head.rows.push_back({C(u"开始"_s), C(from.toString(u"MM-dd HH:mm"_s))});
    head.rows.push_back({C(u"交班时间"_s), C(to.toString(u"MM-dd HH:mm"_s))});
    report.push_back(std::move(head));
    // The sections belong to the temporary list, which lives until the loop ends, so they can be
    // moved out instead of copied.
    for (ReportSection &s : CDayClose::Report(f, counted, std::nullopt, {}, cashFloat))
        report.push_back(std::move(s));
    return report;
}

// One line per shift, its cells in the order of the six headings. Without shifts the section still
// has its title and headings.
ReportSection CShifts::DaySection(const std::vector<ShiftRow> &shifts)
{
    using C = ReportCell;
    ReportSection s{u"本日交班记录"_s, {u"时间"_s, u"营业员"_s, u"单数"_s, u"应有现金(元)"_s, u"实点现金(元)"_s, u"差额(元)"_s}, {}};
    for (const ShiftRow &r : shifts) {
        s.rows.push_back({C(u"%1-%2"_s.arg(r.from.toString(u"HH:mm"_s), r.time.toString(u"HH:mm"_s))), C(r.clerk),
                          C::count(r.orders), C::amount(r.cashExpected), C::amount(r.cashCounted), C::amount(r.difference)});
    }
    return s;
}
