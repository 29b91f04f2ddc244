/*
 * Drives the statistics page Ctongji through its own controls and compares its tables, chart and
 * exported workbooks with sums worked out from a small set of orders and expenses. init sets up a
 * TestEnv with its database, addBooks writes the fixture into it, makePage shows the page, and run
 * or press click a button and wait for the page's thread. The fixture lists kOrders and kExpenses
 * feed both the database and expectedTables, so a change to them moves both sides at once;
 * handCheckedFigures and a few other tests hold literal numbers that must then be changed by hand.
 * A save dialog has to be answered with answerSave before the button is pressed, and the page has
 * to go before the environment.
 */
#include "Catalogue.h"
#include "TestFail.h"
#include "DailyTotals.h"
#include "FileSizeLimit.h"
#include "ReadBack.h"
#include "ReportList.h"
#include "TestEnv.h"
#include "tongji.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One line of an order: the column word ("扁肉" for 扁肉数量 × 扁肉单价, "其它6" for
// 其它6数量 × 其它6), the menu slot it is, quantity and price.
struct Line
{
    QString word;
    // Counted from 1 to 38; arrays of sums use slot - 1 as index. The slot can't be derived from
    // the word, so word and slot have to be kept matching by hand in the fixture.
    int slot;
    int qty;
    // Price of one piece. A line adds qty × price to its slot, so a discount is a quantity of 1
    // with a negative price.
    double price;
};

struct Order
{
    // Text of the form yyyy-MM-dd hh:mm:ss. expectedFor finds the orders of a day by comparing the
    // start of this text, so the date part needs its leading zeros.
    QString time;
    double total; // 0: still open
    QList<Line> lines;
};

// One amount of an expense: its column, the expense item it is, the amount.
struct Item
{
    QString column;
    // Counted from 1 to 38 like a slot. In the fixture items 1 to 32 stand in the columns 名称33 to
    // 名称64 and items 33 to 38 in 其它7 to 其它12: 名称39 is item 7, as 39 - 32 = 7, and 其它12 is item 38.
    int item;
    double amount;
};

struct Expense
{
    QString time;
    // Stored on its own, not computed from the items. An entry with 0 here is skipped together
    // with its items.
    double total; // 其它13
    QList<Item> items;
};

// The usual range of the tests is kDay1 to kDay3. The fixture has entries one second before it
// starts and at midnight right after it ends, so a range that is off by one at either end changes
// the sums.
const QDate kDay1(2024, 3, 1);
const QDate kDay2(2024, 3, 2); // nothing happens on this day
const QDate kDay3(2024, 3, 3);

// Three days of books: settled orders, an open one, a discount, an extra-dish pair, a
// slot without a name, and orders and expenses just outside the days.
const QList<Order> kOrders = {
    {u"2024-02-29 23:59:59"_s, 5.0, {{u"扁肉"_s, 1, 1, 5.0}}},
    {u"2024-03-01 00:00:00"_s, 16.5, {{u"扁肉"_s, 1, 2, 6.0}, {u"青菜1"_s, 27, 1, 4.5}}},
    // Slot 5 has no name; a discount of 3.0 is stored negative in slot 38.
    {u"2024-03-01 12:30:00"_s, 7.5, {{u"炸扁肉"_s, 5, 3, 2.5}, {u"其它1"_s, 33, 2, 1.5}, {u"其它6"_s, 38, 1, -3.0}}},
    // Open: counts for nothing.
    {u"2024-03-01 18:00:00"_s, 0.0, {{u"扁肉"_s, 1, 10, 6.0}}},
    // Extra dishes: their sum in slot 37; the pair's own rows are added below.
    {u"2024-03-01 23:59:59"_s, 27.0, {{u"其它5"_s, 37, 1, 12.0}, {u"盒饭1"_s, 25, 1, 15.0}}},
    {u"2024-03-03 09:00:00"_s, 0.3, {{u"蒸饺"_s, 2, 3, 0.1}}},
    {u"2024-03-04 00:00:00"_s, 8.0, {{u"扁肉"_s, 1, 1, 8.0}}},
};

// The entry at 23:59:59 on the third day still counts and the one at 00:00:00 on the fourth does
// not. Day 1 comes to 25.5 + 4.0 = 29.5 and day 3 to 50.0 + 2.0 = 52.0.
const QList<Expense> kExpenses = {
    {u"2024-02-29 23:59:59"_s, 100.0, {{u"名称33"_s, 1, 100.0}}},
    {u"2024-03-01 08:00:00"_s, 25.5, {{u"名称33"_s, 1, 20.0}, {u"其它7"_s, 33, 5.5}}},
    // Item 7 has no name.
    {u"2024-03-01 20:00:00"_s, 4.0, {{u"名称39"_s, 7, 3.0}, {u"其它12"_s, 38, 1.0}}},
    // A total of 0 counts for nothing, whatever its items hold.
    {u"2024-03-01 21:00:00"_s, 0.0, {{u"名称34"_s, 2, 30.0}, {u"名称35"_s, 3, -30.0}}},
    {u"2024-03-03 10:00:00"_s, 50.0, {{u"名称33"_s, 1, 50.0}}},
    {u"2024-03-03 23:59:59"_s, 2.0, {{u"名称64"_s, 32, 2.0}}},
    {u"2024-03-04 00:00:00"_s, 100.0, {{u"名称33"_s, 1, 100.0}}},
};

// The day-by-day sums worked out here from the fixture, slot by slot.
struct Expected
{
    // Index 0 to 37 holds slots 1 to 38 and index 38 the day's total. The braces start all sums at
    // zero, which the += in expectedFor and expectedTables relies on.
    std::array<double, 39> turnover{};
    std::array<double, 39> expenses{};
};

// Works out one day straight from the fixture lists, without the database, so it is independent of
// the statements under test. The total is added from the stored totals and not from the lines. For
// 2024-03-01 slot 1 gets 2 × 6.0 = 12.0, since the open order's 10 × 6.0 is skipped, and index 38
// gets 16.5 + 7.5 + 27.0 = 51.0.
Expected expectedFor(const QDate &day)
{
    Expected e;
    const QString d = day.toString(u"yyyy-MM-dd"_s);
    for (const Order &o : kOrders) {
        // Both conditions drop the order as a whole: one of another day, or one still open.
        // Comparing with exactly 0.0 works because the fixture writes that very value.
        if (!o.time.startsWith(d) || o.total == 0.0)
            continue;
        for (const Line &l : o.lines)
            e.turnover[size_t(l.slot - 1)] += l.qty * l.price;
        e.turnover[38] += o.total;
    }
    for (const Expense &x : kExpenses) {
        if (!x.time.startsWith(d) || x.total == 0.0)
            continue;
        for (const Item &i : x.items)
            e.expenses[size_t(i.item - 1)] += i.amount;
        e.expenses[38] += x.total;
    }
    return e;
}

// The sheets of the further lists, after the three tables' (tst_salesstats reads them).
const QStringList kListSheets{u"菜品销售统计"_s, u"时段统计"_s, u"星期时段统计"_s, u"营业员统计"_s};

QString f1(double v) { return QString::asprintf("%.1f", v); }

// Lays a row out as the page's two wide tables do: number, date, total, then the 38 slots. The
// total comes first although it is last in the array, so slot n lands in column n + 2; slot 5, for
// instance, in column 7.
QStringList slotRow(const QString &number, const QString &date, const std::array<double, 39> &sums)
{
    QStringList row{number, date, f1(sums[38])};
    for (int i = 0; i < 38; ++i)
        row << f1(sums[size_t(i)]);
    return row;
}

// The three tables as they should read for the days from first to last.
struct Tables
{
    QList<QStringList> turnover, expenses, profit;
};

// Makes one row for each day, days without entries included, and a closing 合计 row with an empty
// date. The totals add up the unrounded sums and are formatted once at the end, so rounding of
// single days can't pile up in them. With last before first the loop doesn't run and just the 合计
// rows come out.
Tables expectedTables(const QDate &first, const QDate &last)
{
    Tables t;
    Expected total;
    double profit = 0.0;
    int n = 1;
    for (QDate d = first; d <= last; d = d.addDays(1), ++n) {
        const Expected e = expectedFor(d);
        for (size_t i = 0; i < 39; ++i) {
            total.turnover[i] += e.turnover[i];
            total.expenses[i] += e.expenses[i];
        }
        // Day by day this gives 51.0 - 29.5 = 21.5, then 0.0, then 0.3 - 52.0 = -51.7, together
        // -30.2 for the three days.
        profit += e.turnover[38] - e.expenses[38];
        const QString date = d.toString(u"yyyy-MM-dd"_s);
        t.turnover << slotRow(QString::number(n), date, e.turnover);
        t.expenses << slotRow(QString::number(n), date, e.expenses);
        t.profit << QStringList{QString::number(n), date, f1(e.turnover[38]), f1(e.expenses[38]),
                                f1(e.turnover[38] - e.expenses[38])};
    }
    t.turnover << slotRow(u"合计"_s, QString(), total.turnover);
    t.expenses << slotRow(u"合计"_s, QString(), total.expenses);
    t.profit << QStringList{u"合计"_s, QString(), f1(total.turnover[38]), f1(total.expenses[38]), f1(profit)};
    return t;
}

QList<QStringList> rowsOf(const CReportList *list)
{
    QList<QStringList> rows;
    for (int r = 0; r < list->GetItemCount(); ++r)
        rows << list->GetRow(r);
    return rows;
}

QStringList headersOf(const CReportList *list)
{
    QStringList h;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        h << list->GetColumnHeader(c);
    return h;
}

// A list as its worksheet should read: columns without a header left out.
QList<QStringList> asSheet(const CReportList *list)
{
    QList<QStringList> rows{headersOf(list)};
    rows << rowsOf(list);
    // Taken separately from rows, because the loop below shortens the header row too. The test for
    // an empty header needs the full list, or the column numbers would shift after the first row.
    const QStringList headers = headersOf(list);
    for (QStringList &row : rows) {
        QStringList kept;
        for (int c = 0; c < headers.size(); ++c) {
            if (!headers.at(c).isEmpty())
                kept << row.value(c);
        }
        row = ReadBack::trimmed(kept);
    }
    return rows;
}

// Gives an empty array when the file can't be opened, so a comparison with the expected text fails
// for a vanished file just as it does for a changed one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_Tongji : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row and not just around each function, so no
    // row sees the database or the page of another.
    void init();
    void cleanup();

    void columnsAndStartState();
    void startReadsOnlyTheNames();
    void daySums_data();
    void daySums();
    void handCheckedFigures();
    void refusedRunKeepsTheTables_data();
    void refusedRunKeepsTheTables();
    void views_data();
    void views();
    void statementsReadOneDayThroughTheIndex_data();
    void statementsReadOneDayThroughTheIndex();
    void exportWorkbook_data();
    void exportWorkbook();
    void exportTwiceReplacesTheFile();
    void paymentsList_data();
    void paymentsList();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
    void cancelledExportWritesNothing();
    void windowKeepsWorkingDuringARun_data();
    void windowKeepsWorkingDuringARun();
    void closingDuringARunStopsIt();

private:
    void addBooks();
    Ctongji *makePage();
    void run(const QDate &first, const QDate &last);
    // Clicks the button and, when the page went to work in its thread, waits until it is done.
    void press(int id);
    // Answers the next file-save dialog with path and filter; the request is kept.
    void answerSave(const QString &path, const QString &filter);
    // The page's controls carry their number as object name. The search also asks for the type T,
    // so a number that belongs to a control of another type is reported as missing. The page has
    // to exist already, so makePage comes first.
    template<class T>
    T *control(int id) const
    {
        T *w = m_page->findChild<T *>(QString::number(id));
        if (!w)
            failTest(QString::asprintf("no control %d", id));
        return w;
    }

    // Declared before m_page, so that it is destroyed after it: members go in reverse order, and
    // the page uses the environment's database while it lives.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Ctongji> m_page;
    // What the page last asked for in a save dialog, filled by the handler from answerSave;
    // exportWorkbook checks its caption, proposed name and filters.
    Ui::SaveFileRequest m_request;
};

// The names are blanked before a page exists, because the page takes its column headers from these
// rows when it is made. Blanking one name in each row, at different places, shows whether the two
// tables mix up their name rows.
void tst_Tongji::init()
{
    m_env = std::make_unique<TestEnv>();
    // Slot 5 of the main name row and item 7 of the expense name row have no name.
    m_env->exec(u"update 项目表 set 项目5 = '' "
                "where 序号 = (select 序号 from 项目表 order by 序号 desc limit 1 offset 1)"_s);
    m_env->exec(u"update 项目表 set 项目7 = '' where 序号 = (select min(序号) from 项目表)"_s);
}

// Destroys the page first, while its database still exists. After that no expected dialog may be
// left over: an answer queued by answerSave that the page didn't ask for makes the test fail here.
void tst_Tongji::cleanup()
{
    m_page.reset();
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(m_env->pendingSaveFiles(), 0);
    m_env.reset();
}

// Writes the fixture into the database with column names put together from the fixture's words.
// Not called by init, since columnsAndStartState works on books without these orders; other tests
// call it before they start a run.
void tst_Tongji::addBooks()
{
    for (const Order &o : kOrders) {
        QStringList columns{u"时间"_s, u"桌号"_s, u"合计"_s};
        QStringList values{u"'%1'"_s.arg(o.time), u"'王'"_s, QString::number(o.total)};
        for (const Line &l : o.lines) {
            // Ordinary dishes keep their price in the word plus 单价, while the 其它 columns hold the
            // price under the bare word: 扁肉 gives 扁肉数量 and 扁肉单价, 其它6 gives 其它6数量 and 其它6.
            columns << l.word + u"数量"_s << (l.word.startsWith(u"其它"_s) ? l.word : l.word + u"单价"_s);
            values << QString::number(l.qty) << QString::number(l.price);
        }
        m_env->exec(u"insert into 主体表 (%1) values (%2)"_s.arg(columns.join(u','), values.join(u',')));
    }
    // The extra-dish pair of the order with 其它5: its rows are no turnover of their own.
    const int order = m_env->scalar(u"select 编号 from 主体表 where 其它5 = 12"_s).toInt();
    m_env->exec(u"insert into 暂存表 (时间, 桌号, 扁肉数量, 扁肉单价, 合计) values ('2024-03-01 23:50:00', '%1', 5, 6, 12)"_s
                    .arg(order));
    // The number of the row just inserted. The second row of the pair refers to it with a z in
    // front, while the first row refers to the order by its plain number, so the inserts have to
    // run in this order.
    const int first = m_env->scalar(u"select max(编号) from 暂存表"_s).toInt();
    m_env->exec(u"insert into 暂存表 (时间, 桌号, 蒸饺数量, 蒸饺单价, 合计) values ('2024-03-01 23:50:00', 'z%1', 2, 3, 12)"_s
                    .arg(first));

    for (const Expense &x : kExpenses) {
        // 名称B takes the time, 名称C a note and 其它13 the total. Each entry also gets a 9 in 名称1,
        // which the expected sums leave out, so a statement that added this column to an item
        // would be noticed.
        QStringList columns{u"名称B"_s, u"名称C"_s, u"其它13"_s, u"名称1"_s};
        QStringList values{u"'%1'"_s.arg(x.time), u"'备注'"_s, QString::number(x.total), u"9"_s};
        for (const Item &i : x.items) {
            columns << i.column;
            values << QString::number(i.amount);
        }
        m_env->exec(u"insert into 支出表 (%1) values (%2)"_s.arg(columns.join(u','), values.join(u',')));
    }
}

// The returned pointer is borrowed; m_page owns the page. Showing it matters, as the tests ask
// isVisible, which is false for children of a window that isn't shown.
Ctongji *tst_Tongji::makePage()
{
    m_page = std::make_unique<Ctongji>();
    m_page->resize(1340, 680);
    m_page->show();
    return m_page.get();
}

// Sets the first day, then the last, then presses 开始统计. It checks neither the order of the dates
// nor the result, so it also serves for runs that the page refuses.
void tst_Tongji::run(const QDate &first, const QDate &last)
{
    control<QDateEdit>(1523)->setDate(first);
    control<QDateEdit>(1524)->setDate(last);
    press(1479);
}

void tst_Tongji::press(int id)
{
    // Has to exist before the click, or a signal sent during the click would be missed and the
    // wait below would run into its limit.
    QSignalSpy done(m_page.get(), &Ctongji::finished);
    QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton);
    // Waits just when work is really going on. A run refused for its dates or a cancelled save
    // leaves the page idle after the click, and then no signal is waited for.
    if (done.isEmpty() && m_page->IsBusy())
        QVERIFY(done.wait(120000));
    QVERIFY(!m_page->IsBusy());
}

void tst_Tongji::answerSave(const QString &path, const QString &filter)
{
    // The handler runs later, when the page opens the dialog, so path and filter are captured by
    // value. An empty path plays the user who cancels.
    m_env->onSaveFile([this, path, filter](const Ui::SaveFileRequest &request, QString *selectedFilter) {
        m_request = request;
        *selectedFilter = filter;
        return path;
    });
}

void tst_Tongji::columnsAndStartState()
{
    makePage();
    // Reads the 38 names of one row of 项目表, with the row picked by the sort order passed in. The
    // clauses are those of init: the row with the second highest 序号 for the main names, the one
    // with the lowest for the expense names.
    const auto names = [this](const QString &row) {
        QStringList out;
        for (int slot = 1; slot <= 38; ++slot)
            out << m_env->scalar(u"select 项目%1 from 项目表 order by 序号 %2"_s.arg(slot).arg(row)).toString();
        return out;
    };
    const QStringList mainNames = names(u"desc limit 1 offset 1"_s);
    const QStringList expenseNames = names(u"limit 1"_s);
    // If both rows held the same names, a page that swapped them would still pass the header
    // checks below.
    QVERIFY(mainNames != expenseNames);

    CReportList *turnover = control<CReportList>(1474);
    CReportList *expenses = control<CReportList>(1475);
    CReportList *profit = control<CReportList>(1481);
    QCOMPARE(headersOf(turnover), QStringList({u"序号"_s, u"日期"_s, u"营业额"_s}) + mainNames);
    QCOMPARE(headersOf(expenses), QStringList({u"序号"_s, u"日期"_s, u"支出金额"_s}) + expenseNames);
    QCOMPARE(headersOf(profit), (QStringList{u"序号"_s, u"日期"_s, u"营业额"_s, u"支出金额"_s, u"收益"_s}));
    for (CReportList *list : {turnover, expenses, profit}) {
        QCOMPARE(list->GetColumnWidth(0), 60);
        QCOMPARE(list->GetColumnWidth(1), 110);
        for (int c = 2; c < list->GetColumnCount(); ++c) {
            // The condition reads as (c < 3 or profit) first: the amount column and all further
            // profit columns are 100 wide. In the other two tables a column without a header gets
            // width 0 and a named one 80.
            const int width = c < 3 || list == profit ? 100 : list->GetColumnHeader(c).isEmpty() ? 0 : 80;
            QCOMPARE(list->GetColumnWidth(c), width);
        }
        QCOMPARE(list->GetItemCount(), 0);
    }
    // The unnamed slot and item keep their places, hidden.
    QCOMPARE(turnover->GetColumnWidth(3 + 4), 0);
    // Slot or item n is in column 3 + (n - 1). Item 7 is therefore column 9, and slot 6 in the
    // next line is column 8, which shows that the hidden slot 5 doesn't take its neighbour along.
    QCOMPARE(expenses->GetColumnWidth(3 + 6), 0);
    QCOMPARE(turnover->GetColumnWidth(3 + 5), 80);

    QVERIFY(turnover->isVisible());
    QVERIFY(!expenses->isVisible());
    QVERIFY(!profit->isVisible());
    QVERIFY(!control<QChartView>(1483)->isVisible());
    QCOMPARE(control<QLineEdit>(1476)->text(), QString());
    QVERIFY(control<QLineEdit>(1476)->isReadOnly());
    QVERIFY(control<QPushButton>(1479)->isEnabled());
    // The four view buttons and 保存统计表 have nothing to show or save before the first run.
    for (int id : {1477, 1478, 1480, 1482, 1525})
        QVERIFY2(!control<QPushButton>(id)->isEnabled(), qPrintable(QString::number(id)));
    QCOMPARE(control<QPushButton>(1479)->text(), u"开始统计"_s);
    QCOMPARE(control<QPushButton>(1525)->text(), u"保存统计表"_s);
    QCOMPARE(control<QDateEdit>(1523)->date(), QDate::currentDate());
    QCOMPARE(control<QDateEdit>(1524)->date(), QDate::currentDate());
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Tongji::startReadsOnlyTheNames()
{
    addBooks();
    // With the orders and expenses out of reach the page still starts without a word:
    // it reads nothing of them until asked.
    m_env->exec(u"alter table 主体表 rename to 主体表_away"_s);
    m_env->exec(u"alter table 支出表 rename to 支出表_away"_s);
    makePage();
    QCOMPARE(m_env->takeMessages(), QStringList());
    // The same page goes on after the tables are back, so this also shows that it starts a run
    // correctly without being made anew.
    m_env->exec(u"alter table 主体表_away rename to 主体表"_s);
    m_env->exec(u"alter table 支出表_away rename to 支出表"_s);

    run(kDay1, kDay3);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(rowsOf(control<CReportList>(1474)), expectedTables(kDay1, kDay3).turnover);
}

void tst_Tongji::daySums_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("the three days") << kDay1 << kDay3;
    QTest::newRow("one day") << kDay1 << kDay1;
    QTest::newRow("one day without anything") << kDay2 << kDay2;
    // Nine days, among them 29 February, which take in the orders and expenses that lie just
    // outside the usual three days. They must now appear on their own days.
    QTest::newRow("days around the books") << QDate(2024, 2, 27) << QDate(2024, 3, 6);
    QTest::newRow("across a year's end") << QDate(2023, 12, 30) << QDate(2024, 1, 2);
}

void tst_Tongji::daySums()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    addBooks();
    makePage();
    run(first, last);
    QCOMPARE(m_env->takeMessages(), QStringList());

    const Tables expected = expectedTables(first, last);
    // Checks the expectation itself: daysTo leaves out one end, so three days give 2, plus the
    // missing day and the 合计 row makes 4 rows.
    QCOMPARE(expected.turnover.size(), first.daysTo(last) + 2);
    QCOMPARE(rowsOf(control<CReportList>(1474)), expected.turnover);
    QCOMPARE(rowsOf(control<CReportList>(1475)), expected.expenses);
    QCOMPARE(rowsOf(control<CReportList>(1481)), expected.profit);
}

// Holds literal figures worked out by hand. The other comparisons go through expectedFor, and a
// mistake made alike there and in the page would pass them; here it would not.
void tst_Tongji::handCheckedFigures()
{
    addBooks();
    makePage();
    run(kDay1, kDay3);
    CReportList *turnover = control<CReportList>(1474);
    CReportList *expenses = control<CReportList>(1475);
    CReportList *profit = control<CReportList>(1481);

    // Day 1: 16.5 + 7.5 + 27.0; the open order's 60.0 and the extra-dish rows count for
    // nothing; the discount shows as -3.0 in slot 38; the unnamed slot 5 is still summed.
    QCOMPARE(turnover->GetRow(0).mid(0, 3), (QStringList{u"1"_s, u"2024-03-01"_s, u"51.0"_s}));
    // 2 × 6.0 from the first order of the day. With the open order it would read 72.0, and with
    // the extra-dish row of 5 × 6 it would read 42.0.
    QCOMPARE(turnover->GetItemText(0, 3 + 0), u"12.0"_s);  // slot 1
    QCOMPARE(turnover->GetItemText(0, 3 + 1), u"0.0"_s);   // slot 2
    QCOMPARE(turnover->GetItemText(0, 3 + 4), u"7.5"_s);   // slot 5, unnamed
    QCOMPARE(turnover->GetItemText(0, 3 + 24), u"15.0"_s); // slot 25, 盒饭1
    QCOMPARE(turnover->GetItemText(0, 3 + 26), u"4.5"_s);  // slot 27, 青菜1
    QCOMPARE(turnover->GetItemText(0, 3 + 36), u"12.0"_s); // slot 37, the extra dishes
    QCOMPARE(turnover->GetItemText(0, 3 + 37), u"-3.0"_s); // slot 38, the discount
    // Day 2 has a row of zeros; day 3 sums 3 × 0.1.
    QCOMPARE(turnover->GetRow(1), QStringList({u"2"_s, u"2024-03-02"_s}) + QStringList(39, u"0.0"_s));
    QCOMPARE(turnover->GetItemText(2, 2), u"0.3"_s);
    // 51.0 + 0.0 + 0.3. The 5.0 of the evening before and the 8.0 of the following midnight stay
    // out.
    QCOMPARE(turnover->GetRow(3).mid(0, 3), (QStringList{u"合计"_s, QString(), u"51.3"_s}));

    QCOMPARE(expenses->GetRow(0).mid(0, 3), (QStringList{u"1"_s, u"2024-03-01"_s, u"29.5"_s}));
    // Item 2 has 30.0 in the entry whose total is 0, so a sum that looked at the items alone would
    // show 30.0 here.
    QCOMPARE(expenses->GetItemText(0, 3 + 1), u"0.0"_s); // the entry with total 0
    QCOMPARE(expenses->GetItemText(0, 3 + 6), u"3.0"_s); // item 7, unnamed
    QCOMPARE(expenses->GetItemText(0, 3 + 32), u"5.5"_s);
    QCOMPARE(expenses->GetItemText(0, 3 + 37), u"1.0"_s);
    QCOMPARE(expenses->GetRow(3).mid(0, 3), (QStringList{u"合计"_s, QString(), u"81.5"_s}));

    // A day with mostly expenses shows a loss.
    QCOMPARE(profit->GetRow(0), (QStringList{u"1"_s, u"2024-03-01"_s, u"51.0"_s, u"29.5"_s, u"21.5"_s}));
    QCOMPARE(profit->GetRow(1), (QStringList{u"2"_s, u"2024-03-02"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s}));
    QCOMPARE(profit->GetRow(2), (QStringList{u"3"_s, u"2024-03-03"_s, u"0.3"_s, u"52.0"_s, u"-51.7"_s}));
    QCOMPARE(profit->GetRow(3), (QStringList{u"合计"_s, QString(), u"51.3"_s, u"81.5"_s, u"-30.2"_s}));
}

void tst_Tongji::refusedRunKeepsTheTables_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("last day before the first") << u"dates"_s << u"输入有误！"_s;
    QTest::newRow("the books fail") << u"books"_s << u"no such table"_s;
}

// A run that can't be done must leave everything as the last good run made it: rows, table in
// front and buttons. The second run asks for another range than the first, so tables that had been
// refilled would differ from the saved expectation.
void tst_Tongji::refusedRunKeepsTheTables()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    addBooks();
    makePage();
    run(kDay1, kDay3);
    QVERIFY(m_env->takeMessages().isEmpty());
    // Brings the profit table to the front, which isn't the one a successful run shows. That way a
    // refused run that switched back to the turnover table would be noticed.
    QTest::mouseClick(control<QPushButton>(1480), Qt::LeftButton);
    const Tables before = expectedTables(kDay1, kDay3);

    if (cause == u"dates"_s) {
        run(kDay2, kDay1);
    } else {
        // Removes the expenses only, so the orders can still be read. The turnover table must stay
        // as it was even though its own part of the books is intact.
        m_env->exec(u"drop table 支出表"_s);
        run(kDay1, kDay2);
    }
    const QStringList said = m_env->takeMessages();
    // Exactly one message: the user hears of the failure, but not once for each day or each table.
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.constFirst().contains(message), qPrintable(said.constFirst()));
    QCOMPARE(rowsOf(control<CReportList>(1474)), before.turnover);
    QCOMPARE(rowsOf(control<CReportList>(1475)), before.expenses);
    QCOMPARE(rowsOf(control<CReportList>(1481)), before.profit);
    // The profit table stays in front, its button disabled.
    QVERIFY(control<CReportList>(1481)->isVisible());
    QVERIFY(!control<QPushButton>(1480)->isEnabled());
    QVERIFY(control<QPushButton>(1525)->isEnabled());
}

void tst_Tongji::views_data()
{
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("shown"); // list or chart in front; its button is the one disabled

    QTest::newRow("after 开始统计") << QList<int>{} << u"营业额统计表："_s << 1474;
    QTest::newRow("支出统计表") << QList<int>{1478} << u"支出统计表："_s << 1475;
    QTest::newRow("利润统计表") << QList<int>{1480} << u"利润统计表："_s << 1481;
    QTest::newRow("利润图表") << QList<int>{1482} << u"利润图表："_s << 1483;
    // Goes through two other views before returning, which shows that the first button becomes
    // usable again once its table is no longer in front.
    QTest::newRow("back to 营业额统计表") << QList<int>{1482, 1478, 1477} << u"营业额统计表："_s << 1474;
}

void tst_Tongji::views()
{
    QFETCH(QList<int>, presses);
    QFETCH(QString, caption);
    QFETCH(int, shown);
    addBooks();
    makePage();
    run(kDay1, kDay3);
    for (int id : presses)
        QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton);

    QCOMPARE(control<QLineEdit>(1476)->text(), caption);
    // Pairs each list or chart with the button that brings it to the front. The loop then asks for
    // one visible place and one disabled button, and both must belong to shown.
    const std::map<int, int> buttonOf = {{1474, 1477}, {1475, 1478}, {1481, 1480}, {1483, 1482}};
    for (const auto &[place, button] : buttonOf) {
        QCOMPARE(m_page->findChild<QWidget *>(QString::number(place))->isVisible(), place == shown);
        QCOMPARE(control<QPushButton>(button)->isEnabled(), place != shown);
    }
    QVERIFY(control<QPushButton>(1525)->isEnabled());
    // The tables stay as computed.
    QCOMPARE(rowsOf(control<CReportList>(1474)), expectedTables(kDay1, kDay3).turnover);

    if (shown != 1483)
        return;
    // The chart: the day's turnover, expenses and profit, with the totals in its title.
    QChart *chart = control<QChartView>(1483)->chart();
    QVERIFY(chart->title().contains(u"营业额合计 51.3"_s));
    QVERIFY(chart->title().contains(u"支出合计 81.5"_s));
    QVERIFY(chart->title().contains(u"收益合计 -30.2"_s));
    const QList<QAbstractSeries *> series = chart->series();
    QCOMPARE(series.size(), 3);
    const QList<double> values[3] = {{51.0, 0.0, 0.3}, {29.5, 0.0, 52.0}, {21.5, 0.0, -51.7}};
    const QStringList names{u"营业额"_s, u"支出金额"_s, u"收益"_s};
    for (int s = 0; s < 3; ++s) {
        auto *line = qobject_cast<QLineSeries *>(series[s]);
        QVERIFY(line);
        QCOMPARE(line->name(), names[s]);
        QCOMPARE(line->count(), 3);
        for (int d = 0; d < 3; ++d) {
            // QCOMPARE allows doubles a tiny relative difference, so 0.3 - 52.0 need not equal
            // -51.7 to the last bit.
            QCOMPARE(line->at(d).y(), values[s][d]);
            // The x value is in milliseconds since the epoch. Turned back into local time it must
            // fall on the right calendar day; the time of day is left open.
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(line->at(d).x())).date(), kDay1.addDays(d));
        }
    }
}

void tst_Tongji::statementsReadOneDayThroughTheIndex_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("index");
    QTest::newRow("turnover") << CDailyTotals::TurnoverStatement() << u"主体表_时间"_s;
    QTest::newRow("expenses") << CDailyTotals::ExpenseStatement() << u"支出表_名称B"_s;
}

// Asks SQLite how it would run the page's two statements. A run repeats them for each day, so a
// statement that read the whole table would make long ranges very slow while giving the same sums.
void tst_Tongji::statementsReadOneDayThroughTheIndex()
{
    QFETCH(QString, statement);
    QFETCH(QString, index);
    addBooks();
    QStringList plan;
    {
        // A connection of its own to the same file. The inner block ends the lives of db and q
        // before removeDatabase is called, since Qt warns and leaves queries unusable when a
        // connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"plan"_s);
        db.setDatabaseName(m_env->dbPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.prepare(u"explain query plan "_s + statement), qPrintable(q.lastError().text()));
        // Two values are bound in this order, the day and the day after it.
        q.addBindValue(u"2024-03-01"_s);
        q.addBindValue(u"2024-03-02"_s);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        while (q.next())
            plan << q.value(3).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"plan"_s);
    // One step means one table access without an extra sort or subquery. SEARCH in the next check
    // stands for a lookup by key, where a full pass would begin with SCAN.
    QCOMPARE(plan.size(), 1);
    QVERIFY2(plan.constFirst().startsWith(u"SEARCH"_s), qPrintable(plan.constFirst()));
    QVERIFY2(plan.constFirst().contains(u"USING INDEX "_s + index), qPrintable(plan.constFirst()));
}

void tst_Tongji::exportWorkbook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("format");

    const QString xls = u"Excel文件(*.xls)"_s;
    const QString xlsx = u"Excel 2007 工作簿(*.xlsx)"_s;
    const QString all = u"所有文件 (*.*)"_s;
    QTest::newRow(".xls") << u"统计报表.xls"_s << xls << u"xls"_s;
    QTest::newRow(".xlsx") << u"统计报表.xlsx"_s << xlsx << u"xlsx"_s;
    QTest::newRow("the name's suffix decides") << u"统计报表.xlsx"_s << xls << u"xlsx"_s;
    // The file keeps the name with .dat; the filter decides only what is written into it. With the
    // filter for all files there is nothing to go by, and xls is used.
    QTest::newRow("another suffix: the filter decides") << u"报表.dat"_s << xlsx << u"xlsx"_s;
    QTest::newRow("another suffix, all files") << u"报表.dat"_s << all << u"xls"_s;
}

// Exports the three days and reads the file back with a library that has nothing to do with the
// program. The checks go from the dialog and the message over the sheet names to the shown text,
// and then to the kinds, formats and values of the cells.
void tst_Tongji::exportWorkbook()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, format);
    addBooks();
    makePage();
    run(kDay1, kDay3);
    const QString path = QDir(m_env->dir()).filePath(name);
    answerSave(path, filter);
    press(1525);

    QCOMPARE(m_request.caption, u"导出"_s);
    QCOMPARE(m_request.fileName, u"统计报表[%1].xls"_s.arg(QDate::currentDate().toString(u"yyyyMMdd"_s)));
    QCOMPARE(m_request.filters,
             (QStringList{u"Excel文件(*.xls)"_s, u"Excel 2007 工作簿(*.xlsx)"_s, u"所有文件 (*.*)"_s}));
    QCOMPARE(m_request.selectedFilter, u"Excel文件(*.xls)"_s);
    QCOMPARE(m_request.defaultSuffix, u"xls"_s);
    QVERIFY(m_request.confirmOverwrite);
    // One message names the file and its sheets: the three tables, 收款方式统计表, then the
    // further lists'.
    QCOMPARE(m_env->takeMessages(),
             QStringList{u"导出营业额统计表、支出统计表、利润统计表、收款方式统计表、%1,保存于:%2!"_s.arg(
                 kListSheets.join(u"、"_s), QDir::toNativeSeparators(path))});

    QCOMPARE(ReadBack::formatOf(path), format);
    ReadBack::Book book;
    // Each format needs its own reader: xlrd for xls and openpyxl for xlsx. The choice follows the
    // expected format and not the file name, which may end in .dat.
    const QString error = ReadBack::read(path, format == u"xls"_s ? ReadBack::Reader::Xlrd : ReadBack::Reader::Openpyxl, &book);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheets.size(), 4 + kListSheets.size());
    QCOMPARE(book.sheets[0].name, u"营业额统计表"_s);
    QCOMPARE(book.sheets[1].name, u"支出统计表"_s);
    QCOMPARE(book.sheets[2].name, u"利润统计表"_s);
    QCOMPARE(book.sheets[3].name, u"收款方式统计表"_s);
    // Each sheet shows what its list shows.
    QCOMPARE(book.sheets[0].shown(), asSheet(control<CReportList>(1474)));
    QCOMPARE(book.sheets[1].shown(), asSheet(control<CReportList>(1475)));
    QCOMPARE(book.sheets[2].shown(), asSheet(control<CReportList>(1481)));
    QCOMPARE(book.sheets[3].shown(), asSheet(control<CReportList>(3471)));
    // Numbers are number cells: 序号 a whole number, every amount with one decimal; dates,
    // names and 合计 are text; the day rows of each amount column add up to its 合计.
    for (int s = 0; s < 4; ++s) {
        const QList<QList<ReadBack::Cell>> &cells = book.sheets[s].cells;
        // Width of the header row; each following row must have as many cells, so the inner loops
        // can index by column.
        const int columns = int(cells[0].size());
        for (const ReadBack::Cell &c : cells[0])
            QCOMPARE(c.kind, ReadBack::Cell::Kind::Text);
        // One running sum for each column. Columns 0 and 1 stay at zero, as they hold the number
        // and the date. The totals row is the last, so the sums are complete when it is compared.
        std::vector<double> sums(size_t(columns), 0.0);
        for (int r = 1; r < cells.size(); ++r) {
            const bool totals = r == cells.size() - 1;
            QCOMPARE(cells[r].size(), columns);
            QCOMPARE(cells[r][0].kind, totals ? ReadBack::Cell::Kind::Text : ReadBack::Cell::Kind::Number);
            if (totals)
                QCOMPARE(cells[r][0].text, u"合计"_s);
            else
                QCOMPARE(cells[r][0].format, u"0"_s);
            QCOMPARE(cells[r][1].kind, totals ? ReadBack::Cell::Kind::Empty : ReadBack::Cell::Kind::Text);
            for (int c = 2; c < columns; ++c) {
                QCOMPARE(cells[r][c].kind, ReadBack::Cell::Kind::Number);
                QCOMPARE(cells[r][c].format, u"0.0"_s);
                if (!totals)
                    sums[size_t(c)] += cells[r][c].number;
                else
                    QCOMPARE(QString::number(sums[size_t(c)], 'f', 2), QString::number(cells[r][c].number, 'f', 2));
            }
        }
    }
    QCOMPARE(book.sheets[0].cells[1][2].number, 51.0);
    QCOMPARE(book.sheets[2].cells[3][4].number, -51.7);
    QCOMPARE(book.sheets[2].cells.last()[4].number, -30.2);
    // Unnamed slots and items are left out: one column fewer for each.
    for (int s = 0; s < 2; ++s) {
        const QStringList headers = headersOf(control<CReportList>(s == 0 ? 1474 : 1475));
        QCOMPARE(book.sheets[s].rows[0].size(), headers.size() - headers.count(QString()));
        // Makes sure that there is an empty header at all; without one the size check before it
        // would hold even if nothing were left out.
        QVERIFY(headers.count(QString()) >= 1);
    }
    QCOMPARE(book.sheets[2].rows[0],
             (QStringList{u"序号"_s, u"日期"_s, u"营业额"_s, u"支出金额"_s, u"收益"_s}));
    QCOMPARE(book.sheets[2].shown().last(), (QStringList{u"合计"_s, QString(), u"51.3"_s, u"81.5"_s, u"-30.2"_s}));
    // Slot 5's column is gone; slot 6 follows slot 4.
    QCOMPARE(book.sheets[0].shown()[1].mid(3, 5),
             (QStringList{u"12.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s}));
    // In the sheet columns 3 to 6 are slots 1 to 4 and column 7 is slot 6. In the list slot 6 is
    // still in column 8, because the hidden column of slot 5 keeps its place there.
    QCOMPARE(book.sheets[0].rows[0].value(7), control<CReportList>(1474)->GetColumnHeader(8));
}

void tst_Tongji::paymentsList_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".xls") << u"统计报表.xls"_s;
    QTest::newRow(".xlsx") << u"统计报表.xlsx"_s;
}

// "收款方式统计表": per day each way's takings and the day's total, the 合计 row; orders
// without a recorded tender (never closed, or of books before tenders) in cash; the sheet
// as the list, number cells adding up.
void tst_Tongji::paymentsList()
{
    QFETCH(QString, name);
    addBooks();
    const auto order = [this](const char *time) {
        return m_env->scalar(u"select 编号 from 主体表 where 时间='%1'"_s.arg(QString::fromLatin1(time))).toInt();
    };
    // Records a payment for an order. All of them carry the same time on 2024-03-01, even the one
    // for the order of 4 March, so the list has to go by the order's day: going by the payment's
    // time would put 8.0 under 银行卡 on day 1.
    const auto tender = [this](int id, const QString &way, double amount, double received, double change) {
        m_env->exec(u"insert into 收款表 (单号, 桌位, 方式, 金额, 实收, 找零, 操作员, 时间) values (%1, '1号', '%2', %3, %4, %5, '王', "
                    "'2024-03-01 13:00:00')"_s.arg(id).arg(way).arg(amount).arg(received).arg(change));
    };
    tender(order("2024-03-01 00:00:00"), u"微信"_s, 16.5, 16.5, 0.0);
    // Pays one order of 7.5 in two ways. The cash part counts with its amount of 5.0, not with the
    // 10.0 received, as 5.0 was given back.
    tender(order("2024-03-01 12:30:00"), u"现金"_s, 5.0, 10.0, 5.0);
    tender(order("2024-03-01 12:30:00"), u"支付宝"_s, 2.5, 2.5, 0.0);
    tender(order("2024-03-01 23:59:59"), u"-"_s, 0.0, 0.0, 0.0); // its checkout never closed
    tender(order("2024-03-04 00:00:00"), u"银行卡"_s, 8.0, 8.0, 0.0); // the day after
    makePage();
    run(kDay1, kDay3);
    // press is used and not a plain click, so the test waits if the page goes to work for this
    // list.
    press(3470);
    auto *list = control<CReportList>(3471);
    QVERIFY(list->isVisible());
    QCOMPARE(control<QLineEdit>(1476)->text(), u"收款方式统计表："_s);
    // Cash on day 1 is 5.0 from the split order plus 27.0 from the order whose only record has the
    // way "-", together 32.0. Day 3 has no payment record, so its 0.3 counts as cash as well. 32.0
    // + 16.5 + 2.5 gives the day's 51.0.
    const QList<QStringList> expected{
        {u"序号"_s, u"日期"_s, u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行卡"_s, u"合计"_s},
        {u"1"_s, u"2024-03-01"_s, u"32.0"_s, u"16.5"_s, u"2.5"_s, u"0.0"_s, u"51.0"_s},
        {u"2"_s, u"2024-03-02"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s},
        {u"3"_s, u"2024-03-03"_s, u"0.3"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.3"_s},
        {u"合计"_s, QString(), u"32.3"_s, u"16.5"_s, u"2.5"_s, u"0.0"_s, u"51.3"_s}};
    QCOMPARE(asSheet(list), expected);
    // The days' totals are the turnover list's.
    for (int r = 0; r < 4; ++r)
        QCOMPARE(list->GetItemText(r, 6), control<CReportList>(1474)->GetItemText(r, 2));

    const QString path = QDir(m_env->dir()).filePath(name);
    answerSave(path, name.endsWith(u"x"_s) ? u"Excel 2007 工作簿(*.xlsx)"_s : u"Excel文件(*.xls)"_s);
    press(1525);
    QCOMPARE(m_env->takeMessages().size(), 1);
    for (ReadBack::Reader reader : {ReadBack::Reader::Xlrd, ReadBack::Reader::Openpyxl}) {
        // Lets through just the reader that fits the file: xlrd when the name ends in .xls,
        // openpyxl otherwise. A name ending in .xlsx doesn't end in .xls, so the two cases can't
        // overlap.
        if ((reader == ReadBack::Reader::Xlrd) != name.endsWith(u".xls"_s))
            continue;
        ReadBack::Book book;
        const QString error = ReadBack::read(path, reader, &book);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.sheets.size(), 4 + kListSheets.size());
        QCOMPARE(book.sheets[3].name, u"收款方式统计表"_s);
        QCOMPARE(book.sheets[3].shown(), expected);
        const QList<QList<ReadBack::Cell>> &cells = book.sheets[3].cells;
        // Columns 2 to 5 are the four ways and column 6 their total; rows 1 to 3 are the days and
        // row 4 is 合计. The sheet is thus added up downwards here and across in the loop after it.
        for (int c = 2; c < 7; ++c) {
            double sum = 0.0;
            for (int r = 1; r < 4; ++r) {
                QCOMPARE(cells[r][c].kind, ReadBack::Cell::Kind::Number);
                sum += cells[r][c].number;
            }
            QCOMPARE(QString::number(sum, 'f', 2), QString::number(cells[4][c].number, 'f', 2));
        }
        // Each day's 合计 adds its ways.
        for (int r = 1; r < 5; ++r) {
            double ways = 0.0;
            for (int c = 2; c < 6; ++c)
                ways += cells[r][c].number;
            QCOMPARE(QString::number(ways, 'f', 2), QString::number(cells[r][6].number, 'f', 2));
        }
    }
}

void tst_Tongji::exportTwiceReplacesTheFile()
{
    addBooks();
    makePage();
    const QString path = QDir(m_env->dir()).filePath(u"统计报表.xls"_s);
    // Taken before the first export, hidden files included, so that a temporary file left by
    // either export shows up as a difference at the end.
    const QStringList before = QDir(m_env->dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    run(kDay1, kDay3);
    answerSave(path, u"Excel文件(*.xls)"_s);
    press(1525);
    QCOMPARE(m_env->takeMessages().size(), 1);

    // The second run covers one day, so its sheet has fewer rows than the first. Rows left over
    // from the older workbook would show in the comparison below.
    run(kDay3, kDay3);
    answerSave(path, u"Excel文件(*.xls)"_s);
    press(1525);
    QCOMPARE(m_env->takeMessages().size(), 1);

    ReadBack::Book book;
    const QString error = ReadBack::read(path, ReadBack::Reader::Xlrd, &book);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheets.size(), 4 + kListSheets.size());
    QCOMPARE(book.sheets[2].shown(), (QList<QStringList>{{u"序号"_s, u"日期"_s, u"营业额"_s, u"支出金额"_s, u"收益"_s},
                                                       {u"1"_s, u"2024-03-03"_s, u"0.3"_s, u"52.0"_s, u"-51.7"_s},
                                                       {u"合计"_s, QString(), u"0.3"_s, u"52.0"_s, u"-51.7"_s}}));
    // Nothing else is left in the folder.
    QStringList after = QDir(m_env->dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    after.removeAll(u"统计报表.xls"_s);
    QCOMPARE(after, before);
}

void tst_Tongji::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder stands at the path") << u"folder"_s << u"覆盖文件时出错！"_s;
    QTest::newRow("the disk takes no more bytes") << u"full"_s << u"写入文件时出错："_s;
    QTest::newRow("the folder is missing") << u"missing"_s << u"文件夹不存在："_s;
}

// Whatever goes wrong, the user's existing workbook must keep its contents, one message must tell
// the cause, and the folder must look as before, without temporary files or newly made folders.
void tst_Tongji::failedExportKeepsTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    addBooks();
    makePage();
    run(kDay1, kDay3);

    const QDir dir(m_env->dir());
    const QString old = dir.filePath(u"统计报表.xls"_s);
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("last month's workbook");
    }
    QString path = old;
    // The path is a folder with a file inside, so it isn't empty; the check at the end finds out
    // whether that file survived the attempt.
    if (failure == u"folder"_s) {
        path = dir.filePath(u"报表"_s);
        QVERIFY(dir.mkdir(u"报表"_s));
        QFile inside(path + u"/inside.txt"_s);
        QVERIFY(inside.open(QIODevice::WriteOnly));
    } else if (failure == u"missing"_s) {
        path = dir.filePath(u"没有这个文件夹/统计报表.xls"_s);
    }
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    answerSave(path, u"Excel文件(*.xls)"_s);
    {
        // Held by a pointer because just one of the three cases needs it. The block ends the limit
        // right after the export, before the checks read messages and files.
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == u"full"_s)
            limit = std::make_unique<FileSizeLimit>(4096);
        press(1525);
    }
    const QStringList said = m_env->takeMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.constFirst().startsWith(message), qPrintable(said.constFirst()));
    QCOMPARE(contents(old), QByteArray("last month's workbook"));
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (failure == u"folder"_s)
        QVERIFY(QFile::exists(path + u"/inside.txt"_s));
}

void tst_Tongji::cancelledExportWritesNothing()
{
    addBooks();
    makePage();
    run(kDay1, kDay1);
    const QDir dir(m_env->dir());
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The empty path stands for a cancelled dialog. The page doesn't become busy then, and press
    // returns without waiting for a signal.
    answerSave(QString(), u"Excel文件(*.xls)"_s);
    press(1525);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_Tongji::windowKeepsWorkingDuringARun_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("开始统计") << 1479;
    QTest::newRow("保存统计表") << 1525;
}

// Shows that the work is done away from the window's thread, once for the run and once for the
// export. For the export the tables are first filled by a run, and only the click that follows is
// watched.
void tst_Tongji::windowKeepsWorkingDuringARun()
{
    QFETCH(int, button);
    addBooks();
    makePage();
    // Decades of days: far more work than one turn of the event loop.
    const QDate first(2000, 1, 1);
    const QDate last(2024, 12, 31);
    if (button == 1525) {
        run(first, last);
        QCOMPARE(m_env->takeMessages(), QStringList());
        answerSave(QDir(m_env->dir()).filePath(u"长.xls"_s), u"Excel文件(*.xls)"_s);
    } else {
        control<QDateEdit>(1523)->setDate(first);
        control<QDateEdit>(1524)->setDate(last);
    }

    // A timer ticks while the page works: the window keeps handling its events, shows the
    // busy cursor, and takes no second press.
    int busyTicks = 0;
    QStringList seen;
    // With an interval of 0 it fires whenever the event loop has nothing else to do, so it counts
    // only while events are handled. It looks at the page just while the page is busy; ticks
    // before and after are ignored.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!m_page->IsBusy())
            return;
        ++busyTicks;
        if (m_page->cursor().shape() != Qt::BusyCursor)
            seen << u"no busy cursor"_s;
        for (int id : {1479, 1525}) {
            if (control<QPushButton>(id)->isEnabled())
                seen << u"%1 enabled"_s.arg(id);
        }
    });
    ticker.start(0);
    QSignalSpy done(m_page.get(), &Ctongji::finished);
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
    // The click has already returned while the work is still going on. If the page did it all
    // inside the click, it would be idle again here.
    QVERIFY(m_page->IsBusy());
    QVERIFY(done.wait(300000));
    ticker.stop();
    // Without a single tick the list of findings would be empty for the wrong reason, so this has
    // to hold before seen means anything.
    QVERIFY(busyTicks > 0);
    seen.removeDuplicates();
    QCOMPARE(seen, QStringList());
    QCOMPARE(m_page->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(control<QPushButton>(1479)->isEnabled());
    QVERIFY(control<QPushButton>(1525)->isEnabled());

    if (button == 1525) {
        // What the sheets hold is read back by the export tests above; here: it was written.
        QCOMPARE(m_env->takeMessages().size(), 1);
        QCOMPARE(ReadBack::formatOf(QDir(m_env->dir()).filePath(u"长.xls"_s)), u"xls"_s);
        return;
    }
    QCOMPARE(m_env->takeMessages(), QStringList());
    // The same sums as read day by day on the program's own connection, in this thread.
    CDailyTotals totals(m_page->Books());
    const RangeSums direct = totals.Range(first, last);
    CReportList *turnover = control<CReportList>(1474);
    CReportList *profit = control<CReportList>(1481);
    // From 2000-01-01 to 2024-12-31 there are 9132 days, and the 合计 row comes on top.
    QCOMPARE(turnover->GetItemCount(), int(direct.turnover.size()) + 1);
    for (size_t d = 0; d < direct.turnover.size(); ++d) {
        const int r = int(d);
        // Index 38 is the day's total, as in Expected. The sums from Range are unrounded, so they
        // are rounded to the cent and formatted before they can be compared with the list's text.
        QCOMPARE(turnover->GetItemText(r, 2), Catalogue::formatAmount(Catalogue::roundToCent(direct.turnover[d][38])));
        QCOMPARE(profit->GetItemText(r, 3), Catalogue::formatAmount(Catalogue::roundToCent(direct.expenses[d][38])));
    }
    const Tables expected = expectedTables(first, last);
    QCOMPARE(rowsOf(turnover).last(), expected.turnover.last());
    QCOMPARE(rowsOf(control<CReportList>(1475)).last(), expected.expenses.last());
    QCOMPARE(rowsOf(profit), expected.profit);
}

// The range of 200 years, 73049 days, is there to keep the page busy until it is closed. A plain
// click starts it, since press would wait for the end.
void tst_Tongji::closingDuringARunStopsIt()
{
    addBooks();
    makePage();
    control<QDateEdit>(1523)->setDate(QDate(1900, 1, 1));
    control<QDateEdit>(1524)->setDate(QDate(2099, 12, 31));
    QTest::mouseClick(control<QPushButton>(1479), Qt::LeftButton);
    QVERIFY(m_page->IsBusy());
    // Closing the page stops the run and waits for its thread; nothing is said after.
    m_page.reset();
    // Delivers events still waiting for this thread, so that a message sent late by the stopped
    // run would be caught by the next check.
    QCoreApplication::processEvents();
    QCOMPARE(m_env->takeMessages(), QStringList());
    // Qt keeps database connections by name for the whole process. One with this prefix that
    // outlived the page would still be registered when later tests run.
    for (const QString &name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(u"tavo-sums"_s), qPrintable(name));
}

// The .moc file is included after this because the Q_OBJECT class is declared in a .cpp file; its
// generated code needs the full class definition above it.
TAVO_TEST_MAIN(tst_Tongji)
#include "tst_tongji.moc"
