/*
 * Drives the records page the way a user would, by pressing buttons, filling the query dialog and
 * clicking rows, then compares the lists, boxes, count and messages with what was put into the
 * database. A test first adds its orders, then builds the page, because today's list is read when
 * the page is made and later orders show up only after a refresh. Database, operator and page are
 * set up afresh for each test, while the PostgreSQL server is shared by the whole run. Queries go
 * through a modal dialog whose answer has to be queued before the button is pressed, and their
 * rows arrive from a thread, so the helper waits until the page reports completion. The last tests
 * repeat the query work with the books copied to the server, including an outage and an abandoned
 * query.
 */
#include "BooksTool.h"
#include "RecordsControls.h"
#include "TestFail.h"
#include "DataSource.h"
#include "FINDdlg.h"
#include "RecordQuery.h"
#include "JIBENdlg.h"
#include "MyEdit.h"
#include "Operator.h"
#include "PgServer.h"
#include "ReportList.h"
#include "TestEnv.h"
#include "Ui.h"

#include <QApplication>
#include <QDir>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QScrollBar>
#include <QHeaderView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One line of an order: the column word ("扁肉", "其它5"), quantity and price.
struct Line
{
    // Stem of the column names, not a column itself: addOrder appends the quantity and price
    // suffixes.
    QString word;
    int qty;
    // Unit price for a dish; for the words starting with 其它 it is stored as the amount in the
    // column of that bare name, and it may be negative, as for a discount in 其它6.
    double price;
};

// A fixed day in the past keeps these orders out of today's list and makes the expected dates
// constant. The day before it is 29 February, so ranges around it also cross a month end.
const QDate kDay(2024, 3, 1);

// Builds the text form in which times are stored: at(kDay, "08:05:00") gives "2024-03-01
// 08:05:00". With fixed-width fields, comparing such texts also compares the times.
QString at(const QDate &day, const char *time)
{
    return day.toString(u"yyyy-MM-dd"_s) + QLatin1Char(' ') + QLatin1String(time);
}

} // namespace

// Holds the state the tests share. Helpers act on m_page, so makePage must run before query,
// click, shown or control, and orders meant for today's list must be added before that.
class tst_Records : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void init();
    void cleanup();
    void queryReadsOnlyItsRange_data();
    void queryReadsOnlyItsRange();

    void columnsAndColours();
    void emptySlotNameHidesColumnAndBoxes();
    void todaysListShowsOrdersSinceMidnight();
    void queryFilters_data();
    void queryFilters();
    void queryDialogStartsWithAllClerksAndToday();
    void cancelledQueryKeepsTodaysList();
    void totalsRowAndCount();
    void clickLoadsDetail_data();
    void clickLoadsDetail();
    void clickOnOpenOrderRefused();
    void clickOnVanishedOrder();
    void clickOnTotalsRowIgnored();
    void deleteRemovesRowAndRecord_data();
    void deleteRemovesRowAndRecord();
    void modifyCallsTheView();
    void refreshAfterQueryNeedsTwoPresses();
    void totalsFirstAndFrozenWhileScrolling_data();
    void totalsFirstAndFrozenWhileScrolling();
    void queryOnServer_data();
    void queryOnServer();
    void queryAgainOnceTheServerIsBack();
    void queryStoppedOnServer();

private:
    // Returns the number the database gave the order. The total is stored as passed and is not
    // worked out from the lines, so a test can choose one that differs from them.
    int addOrder(const QString &time, const QString &clerk, double total, const QList<Line> &lines = {});
    // The pointer is only borrowed: m_page owns the page, which is gone after cleanup or the next
    // makePage.
    CJIBENdlg *makePage();
    void query(const QString &clerk, const QDate &from, const QDate &to);
    void click(CReportList *list, int row);
    QList<int> numbers(CReportList *list) const;
    template<class T>
    T *control(int id) const
    {
        // Controls are found by object name, which is the numeric id in decimal, and by type: an
        // id that exists with another widget class counts as missing. The failure is reported with
        // the id before a caller can use the null pointer.
        T *w = m_page->findChild<T *>(QString::number(id));
        if (!w)
            failTest(QString::asprintf("no control %d", id));
        return w;
    }

    // Every row of the list as shown, and the count box.
    QStringList shown(CReportList *list) const;

    // Lives as long as the test object, so the server tests share one server and each creates its
    // own database on it.
    PgServer m_server;
    // Declared before m_page because members are destroyed in reverse order: the page goes first,
    // while its environment still exists.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CJIBENdlg> m_page;
};

void tst_Records::init()
{
    // A new environment for each test keeps order numbers, queued answers and messages of one test
    // out of the next.
    m_env = std::make_unique<TestEnv>();
    // The name that the dialog's onlyMe button fills in, and therefore the clerk expected in the
    // dialog test.
    Operator::set(u"王"_s);
}

void tst_Records::cleanup()
{
    // The page has to go before the environment whose database it works on.
    m_page.reset();
    // An answer queued with onModal that no dialog used up means the expected dialog did not open,
    // so the test fails here even if its own checks passed.
    QCOMPARE(m_env->pendingModals(), 0);
    m_env.reset();
}

// Builds a single insert from parallel lists of columns and values, which must grow in step. The
// clerk goes into 桌号, the column the page shows under 营业员. A total of 0 makes an order that the
// page treats as still open.
int tst_Records::addOrder(const QString &time, const QString &clerk, double total, const QList<Line> &lines)
{
    QStringList columns{u"时间"_s, u"桌号"_s, u"合计"_s};
    // Quotes in the clerk's name are doubled for the SQL literal: O'Brien becomes 'O''Brien' and
    // is stored with a single quote again.
    QStringList values{u"'%1'"_s.arg(time), u"'%1'"_s.arg(QString(clerk).replace(u"'"_s, u"''"_s)),
                       QString::number(total)};
    for (const Line &l : lines) {
        // {扁肉, 3, 5.0} fills 扁肉数量 with 3 and 扁肉单价 with 5, while {其它5, 1, 2.5} fills 其它5数量 with 1
        // and 其它5 itself with 2.5. Columns not named keep the table's defaults.
        columns << l.word + u"数量"_s
                << (l.word.startsWith(u"其它"_s) ? l.word : l.word + u"单价"_s);
        values << QString::number(l.qty) << QString::number(l.price);
    }
    m_env->exec(u"insert into 主体表 (%1) values (%2)"_s.arg(columns.join(u','), values.join(u',')));
    // The order just inserted has the highest number as long as numbers grow with each insert,
    // which the tests also rely on when they expect lists in order of insertion.
    return m_env->scalar(u"select max(编号) from 主体表"_s).toInt();
}

CJIBENdlg *tst_Records::makePage()
{
    m_page = std::make_unique<CJIBENdlg>();
    // Shown and given a fixed size, since the visibility checks and the mouse clicks at cell
    // positions need a page that is on screen and laid out.
    m_page->resize(1340, 680);
    m_page->show();
    return m_page.get();
}

void tst_Records::query(const QString &clerk, const QDate &from, const QDate &to)
{
    // The answer is queued before the button is pressed, because the press opens the modal dialog
    // and the handler has to be waiting by then. Clerk and dates are captured by value; an empty
    // clerk means everyone's orders.
    m_env->onModal([=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(u"1546"_s)->setText(clerk);
        dialog->findChild<QDateEdit *>(u"1025"_s)->setDate(from);
        dialog->findChild<QDateEdit *>(u"1026"_s)->setDate(to);
        dialog->findChild<QPushButton *>(u"1"_s)->click();
        return dialog->result();
    });
    control<QPushButton>(1203)->click();
    QTRY_VERIFY(m_page->QueryComplete()); // its orders are read in a thread of their own
}

// Sends a real mouse click to the row's cell in column 0, so the page reacts through its own
// signal path. Scrolling comes first: a row outside the viewport has a rectangle the click would
// miss.
void tst_Records::click(CReportList *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Gives the order numbers from top to bottom and skips the totals row, so it cannot tell whether
// that row is there. Tests that care check GetItemCount as well.
QList<int> tst_Records::numbers(CReportList *list) const
{
    QList<int> out;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const QString text = list->GetItemText(r, 0);
        if (text != u"合计"_s)
            out << text.toInt();
    }
    return out;
}

void tst_Records::columnsAndColours()
{
    makePage();
    // The slot names in force are taken from the second row counted from the highest 序号, not from
    // the highest one; the headers below are compared with that row.
    const QString slot1 = m_env->scalar(u"select 项目1 from 项目表 order by 序号 desc limit 1 offset 1"_s).toString();
    const QString slot36 = m_env->scalar(u"select 项目36 from 项目表 order by 序号 desc limit 1 offset 1"_s).toString();
    QVERIFY(!slot1.isEmpty() && !slot36.isEmpty());

    for (CReportList *list : {RecordsControls::todayList(m_page), RecordsControls::queryList(m_page)}) {
        // Three leading columns, 36 dish slots and three money columns make 42. Slot n sits in
        // column 2 + n, so slot 1 is column 3 and slot 36 is column 38.
        QCOMPARE(list->GetColumnCount(), 42);
        const QStringList expected{u"编号"_s, u"日期"_s, u"营业员"_s, slot1};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(list->GetColumnHeader(c), expected.at(c));
        QCOMPARE(list->GetColumnHeader(38), slot36);
        QCOMPARE(list->GetColumnHeader(39), u"其它(元)"_s);
        QCOMPARE(list->GetColumnHeader(40), u"打折(元)"_s);
        QCOMPARE(list->GetColumnHeader(41), u"合计(元)"_s);
        QCOMPARE(list->GetColumnWidth(0), 60);
        QCOMPARE(list->GetColumnWidth(1), 110);
        for (int c = 2; c < 42; ++c)
            QCOMPARE(list->GetColumnWidth(c), 80);
        QCOMPARE(list->palette().color(QPalette::Base), QColor(182, 241, 213));
        QCOMPARE(list->palette().color(QPalette::Text), QColor(Qt::black));
    }
    // Before a query or a click, today's list is in front, and delete (1204) and modify (1779) are
    // disabled because no order is loaded.
    QVERIFY(RecordsControls::todayList(m_page)->isVisible());
    QVERIFY(!RecordsControls::queryList(m_page)->isVisible());
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());

    // Category names above the four groups, from the profile's defaults.
    const QStringList categories{u"分类1"_s, u"粉面类"_s, u"炖罐类"_s, u"分类4"_s};
    // The ids are not consecutive, 1771 is left out, so they are listed instead of counted up.
    const int ids[4] = {1770, 1772, 1773, 1774};
    for (int g = 0; g < 4; ++g)
        QCOMPARE(control<QLineEdit>(ids[g])->text(), categories.at(g));
    // Slots 37 and 38 carry no quantity box.
    for (int id : {1218, 1220}) {
        // isHidden asks for the box's own hidden flag, which differs from isVisible: the latter is
        // also false when merely a parent is hidden.
        QVERIFY(control<CMyEdit>(id)->isHidden());
        QVERIFY(!control<CMyEdit>(id)->isEnabled());
    }
    QCOMPARE(control<QLineEdit>(1340)->text(), slot1);
}

void tst_Records::emptySlotNameHidesColumnAndBoxes()
{
    // Empties two names in the same second-highest row the page takes its names from. It must
    // happen before makePage, as the page is built with the names it finds.
    m_env->exec(u"update 项目表 set 项目5 = '', 项目34 = '' "
                "where 序号 = (select 序号 from 项目表 order by 序号 desc limit 1 offset 1)"_s);
    makePage();

    for (CReportList *list : {RecordsControls::todayList(m_page), RecordsControls::queryList(m_page)}) {
        // An unnamed slot keeps its column at width 0, so the numbers of the columns after it do
        // not shift. The neighbouring slots 4 and 35 prove that just the unnamed ones are
        // affected.
        QCOMPARE(list->GetColumnWidth(2 + 5), 0);
        QCOMPARE(list->GetColumnWidth(2 + 34), 0);
        QCOMPARE(list->GetColumnWidth(2 + 4), 80);
        QCOMPARE(list->GetColumnWidth(2 + 35), 80);
    }
    // Slot 5: name 1344, price 1145, quantity 1146; slot 34: 1373, 1209, 1210.
    QCOMPARE(control<QLineEdit>(1344)->text(), QString());
    // Ids do not follow one formula through all slots: slot 5's price is 1137 + 2 * 4 = 1145, but
    // the same sum for slot 34 gives 1203, which is the query button. That is why they are written
    // out.
    for (int id : {1145, 1146, 1209, 1210})
        QVERIFY2(control<QLineEdit>(id)->isHidden(), qPrintable(QString::number(id)));
    // The boxes of the slots on either side, 4 and 6, 33 or 35, have to stay.
    for (int id : {1143, 1144, 1147, 1148, 1211, 1212})
        QVERIFY2(control<QLineEdit>(id)->isVisible(), qPrintable(QString::number(id)));
}

void tst_Records::todaysListShowsOrdersSinceMidnight()
{
    const QDate today = QDate::currentDate();
    // One second before midnight is yesterday and must be missing from the list, while an order at
    // exactly 00:00:00 belongs to today. The order with total 0 is listed too, although it cannot
    // be opened.
    addOrder(at(today.addDays(-1), "23:59:59"), u"王"_s, 10.0);
    const int a = addOrder(at(today, "00:00:00"), u"李"_s, 12.0, {{u"扁肉"_s, 2, 6.0}});
    const int b = addOrder(at(today, "00:00:01"), u"王"_s, 0.0);
    makePage();

    CReportList *list = RecordsControls::todayList(m_page);
    QCOMPARE(numbers(list), (QList<int>{a, b}));
    // The date column shows a two-digit year and drops the seconds, so both of today's orders read
    // 00:00.
    QCOMPARE(list->GetItemText(0, 1), today.toString(u"yy-MM-dd"_s) + u" 00:00"_s);
    QCOMPARE(list->GetItemText(0, 2), u"李"_s);
    QCOMPARE(list->GetItemText(0, 3), u"2"_s);
    QCOMPARE(list->GetItemText(0, 41), u"12.0"_s);
    QCOMPARE(list->GetItemText(1, 41), u"0.0"_s);
    // The count belongs to queries and stays empty until one has run.
    QCOMPARE(RecordsControls::countBox(m_page)->text(), QString());

    // A query of today lists the same orders, with the totals row.
    query(QString(), today, today);
    QCOMPARE(numbers(RecordsControls::queryList(m_page)), (QList<int>{a, b}));
    // Two orders plus the totals row, which today's list does not have.
    QCOMPARE(RecordsControls::queryList(m_page)->GetItemCount(), 3);
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"2条记录"_s);
    QVERIFY(m_env->takeMessages().isEmpty());
}

// The count text is appended last in every case, so an empty list still yields one entry. Cells
// are joined with a bar, so a differing cell shows up within its row in the failure output.
QStringList tst_Records::shown(CReportList *list) const
{
    QStringList out;
    for (int r = 0; r < list->GetItemCount(); ++r)
        out << list->GetRow(r).join(u'|');
    out << RecordsControls::countBox(m_page)->text();
    return out;
}

void tst_Records::queryFilters_data()
{
    QTest::addColumn<QString>("clerk");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("expected"); // indexes of the orders below

    // The end date counts as a whole day: from and to both on 1 March cover 00:00:00 up to, but
    // not including, midnight of 2 March. That takes in orders 1 to 3 and leaves out order 4,
    // which lies exactly on that midnight.
    QTest::newRow("one day, end exclusive") << QString() << kDay << kDay << QList<int>{1, 2, 3};
    QTest::newRow("three days") << QString() << kDay.addDays(-1) << kDay.addDays(1) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("clerk") << u"王"_s << kDay << kDay << QList<int>{1};
    QTest::newRow("clerk with a quote") << u"O'Brien"_s << kDay << kDay << QList<int>{2};
    QTest::newRow("quotes cannot widen") << u"' or '1'='1"_s << kDay << kDay << QList<int>{};
    QTest::newRow("unknown clerk") << u"张"_s << kDay << kDay << QList<int>{};
    // A reversed range is no error: it gives an empty list and a count of 0, without a message.
    QTest::newRow("end before start") << QString() << kDay.addDays(1) << kDay << QList<int>{};
}

void tst_Records::queryFilters()
{
    QFETCH(QString, clerk);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, expected);

    // The order of these entries is what the indexes in the data rows refer to. Entries of a
    // braced list are evaluated from left to right, so the order numbers rise with the index.
    const int ids[] = {
        addOrder(at(kDay.addDays(-1), "23:59:59"), u"王"_s, 1.0),
        addOrder(at(kDay, "00:00:00"), u"王"_s, 2.0),
        addOrder(at(kDay, "12:00:00"), u"O'Brien"_s, 3.0),
        addOrder(at(kDay, "23:59:59"), u"李"_s, 4.0),
        addOrder(at(kDay.addDays(1), "00:00:00"), u"王"_s, 5.0),
    };
    makePage();
    query(clerk, from, to);

    QList<int> want;
    for (int i : expected)
        want << ids[i];
    CReportList *list = RecordsControls::queryList(m_page);
    QVERIFY(list->isVisible());
    QVERIFY(!RecordsControls::todayList(m_page)->isVisible());
    QCOMPARE(numbers(list), want);
    // With nothing found the totals row is left out as well, so the list is truly empty; otherwise
    // it follows the last order, at row index want.size().
    if (want.isEmpty()) {
        QCOMPARE(list->GetItemCount(), 0);
        QCOMPARE(RecordsControls::countBox(m_page)->text(), u"0条记录"_s);
    } else {
        QCOMPARE(list->GetItemCount(), want.size() + 1);
        QCOMPARE(list->GetItemText(want.size(), 0), u"合计"_s);
        QCOMPARE(RecordsControls::countBox(m_page)->text(), u"%1条记录"_s.arg(want.size()));
    }
    // Finding orders does not load one, so delete and modify remain disabled until a row is
    // clicked.
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Records::queryDialogStartsWithAllClerksAndToday()
{
    const QDate today = QDate::currentDate();
    const int mine = addOrder(at(today, "00:00:01"), u"王"_s, 8.0);
    addOrder(at(today, "00:00:02"), u"李"_s, 9.0);
    makePage();

    QString title, clerk, ok, cancel;
    QDate from, to;
    // Checks made inside the handler cannot use the test macros, which return without a value, so
    // it stores what it sees for later comparison. Its early exits reject the dialog; the query
    // then does not list the expected order and the test fails below.
    m_env->onModal([&](QDialog *dialog) {
        title = dialog->windowTitle();
        // All clerks at start; one's own orders one click away.
        if (!dialog->findChild<QLineEdit *>(u"1546"_s)->text().isEmpty())
            return int(QDialog::Rejected);
        // Fills in the current operator, set in init. Of today's two orders the query must then
        // find just the one by that clerk.
        dialog->findChild<QPushButton *>(u"onlyMe"_s)->click();
        clerk = dialog->findChild<QLineEdit *>(u"1546"_s)->text();
        from = dialog->findChild<QDateEdit *>(u"1025"_s)->date();
        to = dialog->findChild<QDateEdit *>(u"1026"_s)->date();
        auto *okButton = dialog->findChild<QPushButton *>(u"1"_s);
        ok = okButton->text();
        cancel = dialog->findChild<QPushButton *>(u"2"_s)->text();
        if (!okButton->isDefault())
            return int(QDialog::Rejected);
        okButton->click();
        return dialog->result();
    });
    control<QPushButton>(1203)->click();
    QTRY_VERIFY(m_page->QueryComplete());

    QCOMPARE(title, u"查询窗口"_s);
    QCOMPARE(clerk, u"王"_s); // after "只查本人", one click from the empty box
    QCOMPARE(from, today);
    QCOMPARE(to, today);
    QCOMPARE(ok, u"查询"_s);
    QCOMPARE(cancel, u"取消"_s);
    QCOMPARE(numbers(RecordsControls::queryList(m_page)), QList<int>{mine});
}

void tst_Records::cancelledQueryKeepsTodaysList()
{
    const QDate today = QDate::currentDate();
    const int a = addOrder(at(today, "00:00:01"), u"王"_s, 8.0);
    makePage();

    m_env->onModal([](QDialog *dialog) {
        // Text is typed before cancelling to show that a cancelled entry has no effect: neither on
        // the list in front nor on the next dialog, which starts empty again.
        dialog->findChild<QLineEdit *>(u"1546"_s)->setText(u"李"_s);
        dialog->findChild<QPushButton *>(u"2"_s)->click();
        return dialog->result();
    });
    control<QPushButton>(1203)->click();

    QVERIFY(RecordsControls::todayList(m_page)->isVisible());
    QVERIFY(!RecordsControls::queryList(m_page)->isVisible());
    QCOMPARE(numbers(RecordsControls::todayList(m_page)), QList<int>{a});
    QCOMPARE(RecordsControls::countBox(m_page)->text(), QString());
    // The dialog was entered, so the page counts as querying until "刷新今日".
    QVERIFY(m_page->QueryMode());

    CFINDdlg dlg;
    QCOMPARE(dlg.Clerk(), QString()); // all clerks
    QCOMPARE(dlg.From().date(), today);
    QCOMPARE(dlg.To().date(), today);
}

void tst_Records::totalsRowAndCount()
{
    // The lines multiply out to 32.5, not 33.3, so the amount in column 41 can only come from the
    // stored total. 其它5 and 其它6 supply the columns for extras and discount by their amount, not by
    // their quantity.
    const int a = addOrder(at(kDay, "08:05:00"), u"王"_s, 33.3,
                           {{u"扁肉"_s, 3, 5.0}, {u"盒饭1"_s, 1, 10.0}, {u"其它1"_s, 2, 3.0},
                            {u"其它5"_s, 1, 2.5}, {u"其它6"_s, 1, -1.0}});
    addOrder(at(kDay, "09:00:00"), u"李"_s, 12.1, {{u"扁肉"_s, 1, 5.0}, {u"其它4"_s, 4, 1.5}});
    addOrder(at(kDay, "10:00:00"), u"王"_s, 20.0,
             {{u"牛肉面"_s, 2, 10.0}, {u"其它5"_s, 1, 1.2}, {u"其它6"_s, 1, -0.5}});
    makePage();
    query(QString(), kDay, kDay);

    CReportList *list = RecordsControls::queryList(m_page);
    QCOMPARE(list->GetItemCount(), 4);
    const QStringList first = list->GetRow(0);
    QCOMPARE(first.at(0), QString::number(a));
    QCOMPARE(first.at(1), u"24-03-01 08:05"_s);
    QCOMPARE(first.at(2), u"王"_s);
    QCOMPARE(first.at(2 + 1), u"3"_s);   // slot 1 扁肉
    QCOMPARE(first.at(2 + 25), u"1"_s);  // slot 25 盒饭1
    QCOMPARE(first.at(2 + 27), u"0"_s);  // slot 27 青菜1
    QCOMPARE(first.at(2 + 33), u"2"_s);  // slot 33 其它1
    QCOMPARE(first.at(39), u"2.5"_s);
    QCOMPARE(first.at(40), u"-1.0"_s);
    QCOMPARE(first.at(41), u"33.3"_s);

    // The totals row comes after three orders, hence index 3. 扁肉 gives 3 + 1 = 4, and a dish
    // nobody ordered shows 0 instead of an empty cell. Date and clerk have nothing to add up and
    // stay blank.
    const QStringList sums = list->GetRow(3);
    QCOMPARE(sums.at(0), u"合计"_s);
    QCOMPARE(sums.at(1), QString());
    QCOMPARE(sums.at(2), QString());
    QCOMPARE(sums.at(2 + 1), u"4"_s);
    QCOMPARE(sums.at(2 + 12), u"2"_s);  // slot 12 牛肉面
    QCOMPARE(sums.at(2 + 25), u"1"_s);
    QCOMPARE(sums.at(2 + 33), u"2"_s);
    QCOMPARE(sums.at(2 + 36), u"4"_s);  // slot 36 其它4
    QCOMPARE(sums.at(2 + 2), u"0"_s);
    // Extras 2.5 + 1.2 = 3.7, discount -1.0 - 0.5 = -1.5 and total 33.3 + 12.1 + 20.0 = 65.4,
    // shown with one decimal.
    QCOMPARE(sums.at(39), u"3.7"_s);
    QCOMPARE(sums.at(40), u"-1.5"_s);
    QCOMPARE(sums.at(41), u"65.4"_s);
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"3条记录"_s);
}

void tst_Records::clickLoadsDetail_data()
{
    QTest::addColumn<bool>("fromQuery");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("today's list") << false << QMessageBox::Yes;
    QTest::newRow("query list") << true << QMessageBox::Yes;
    QTest::newRow("today's list, kept") << false << QMessageBox::No;
    QTest::newRow("query list, kept") << true << QMessageBox::No;
}

void tst_Records::clickLoadsDetail()
{
    QFETCH(bool, fromQuery);
    const QDate today = QDate::currentDate();
    // A different order in row 0 makes sure that the detail comes from the clicked row and not
    // from the first one.
    addOrder(at(today, "00:00:01"), u"李"_s, 9.0, {{u"蒸饺"_s, 1, 9.0}});
    const int id = addOrder(at(today, "00:00:02"), u"王"_s, 39.5,
                            {{u"扁肉"_s, 3, 5.0}, {u"牛肉面"_s, 2, 12.5}, {u"其它5"_s, 1, 4.5},
                             {u"其它6"_s, 1, -2.0}});
    makePage();
    if (fromQuery)
        query(QString(), today, today);
    CReportList *list = fromQuery ? RecordsControls::queryList(m_page) : RecordsControls::todayList(m_page);

    click(list, 1);
    QVERIFY(m_env->takeMessages().isEmpty());
    // ListMode tells which list the loaded order came from, 2 for today's and 3 for the query's,
    // and the selected row is kept separately for the two lists.
    QCOMPARE(m_page->ListMode(), fromQuery ? 3 : 2);
    QCOMPARE(fromQuery ? m_page->SelectedQuery() : m_page->SelectedToday(), 1);
    QCOMPARE(int(m_page->LoadedId()), id);
    QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(RecordsControls::button(m_page, 1779)->isEnabled());

    // Slot 1: quantity 1138, price 1137; slot 2: 1140, 1139; slot 12: 1160, 1159;
    // slot 37 price 1217; slot 38 price 1219.
    const QList<std::pair<int, QString>> boxes{
        {1138, u"3"_s}, {1137, u"5.0"_s}, {1140, u"0"_s}, {1139, u"0.0"_s}, {1160, u"2"_s},
        {1159, u"12.5"_s}, {1217, u"4.5"_s}, {1219, u"-2.0"_s},
    };
    // A dish that is not in the order, here slot 2, must read 0 and 0.0, so nothing is left over
    // from an earlier order. The extras and the discount have price boxes that take their amounts
    // directly.
    for (const auto &[box, text] : boxes)
        QCOMPARE(control<QLineEdit>(box)->text(), text);
}

void tst_Records::clickOnOpenOrderRefused()
{
    const QDate today = QDate::currentDate();
    addOrder(at(today, "00:00:01"), u"王"_s, 9.0, {{u"扁肉"_s, 1, 9.0}});
    // The total of 0 marks the order as not yet settled. Its quantity of 5 differs from the first
    // order's 1, so the box checked at the end shows which of the two is displayed.
    addOrder(at(today, "00:00:02"), u"王"_s, 0.0, {{u"扁肉"_s, 5, 9.0}});
    makePage();

    // A settled order is loaded first, so that delete and modify are enabled and the refused click
    // has to disable them again.
    click(RecordsControls::todayList(m_page), 0);
    QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());
    click(RecordsControls::todayList(m_page), 1);
    QCOMPARE(m_env->takeMessages(), QStringList{u"该记录尚未结账或刷新，请先结账或刷新后才能编辑"_s});
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());
    QCOMPARE(control<QLineEdit>(1138)->text(), u"1"_s); // the detail of the open order is not shown
}

void tst_Records::clickOnVanishedOrder()
{
    const QDate today = QDate::currentDate();
    addOrder(at(today, "00:00:01"), u"王"_s, 9.0);
    const int gone = addOrder(at(today, "00:00:02"), u"王"_s, 7.0);
    makePage();

    click(RecordsControls::todayList(m_page), 0);
    QVERIFY(RecordsControls::button(m_page, 1779)->isEnabled());
    // Removed behind the page's back: the row is still in the list, so the click reads the record
    // anew and finds nothing.
    m_env->exec(u"delete from 主体表 where 编号 = %1"_s.arg(gone));
    click(RecordsControls::todayList(m_page), 1);
    QCOMPARE(m_env->takeMessages(), QStringList{u"该记录不存在！"_s});
    // The buttons were enabled by the first order and must not stay so, or they would act while
    // the selected row has no record.
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());
}

void tst_Records::clickOnTotalsRowIgnored()
{
    addOrder(at(kDay, "10:00:00"), u"王"_s, 9.0, {{u"扁肉"_s, 2, 4.5}});
    makePage();
    query(QString(), kDay, kDay);
    CReportList *list = RecordsControls::queryList(m_page);

    click(list, 0);
    QCOMPARE(m_page->SelectedQuery(), 0);
    // Row 1 is the totals row after a single order. Clicking it leaves the earlier selection, the
    // loaded detail and the enabled buttons as they were, unlike a click on a vanished order.
    click(list, 1);
    QVERIFY(m_env->takeMessages().isEmpty());
    QCOMPARE(m_page->SelectedQuery(), 0);
    QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());
    QCOMPARE(control<QLineEdit>(1138)->text(), u"2"_s);
}

void tst_Records::deleteRemovesRowAndRecord_data()
{
    // Both lists are tried with both answers, because deleting works on whichever list the order
    // was loaded from.
    QTest::addColumn<bool>("fromQuery");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("today's list") << false << QMessageBox::Yes;
    QTest::newRow("query list") << true << QMessageBox::Yes;
    QTest::newRow("today's list, kept") << false << QMessageBox::No;
    QTest::newRow("query list, kept") << true << QMessageBox::No;
}

void tst_Records::deleteRemovesRowAndRecord()
{
    QFETCH(bool, fromQuery);
    QFETCH(QMessageBox::StandardButton, answer);
    const QDate today = QDate::currentDate();
    const int a = addOrder(at(today, "00:00:01"), u"王"_s, 1.0);
    const int b = addOrder(at(today, "00:00:02"), u"王"_s, 2.0);
    const int c = addOrder(at(today, "00:00:03"), u"王"_s, 3.0);
    makePage();
    if (fromQuery)
        query(QString(), today, today);
    CReportList *list = fromQuery ? RecordsControls::queryList(m_page) : RecordsControls::todayList(m_page);

    click(list, 1);
    // The answer has to be in place before the press, as the question is asked while the click is
    // still being handled.
    m_env->answerNext(answer);
    control<QPushButton>(1204)->click();
    // Asked first, naming the order and its amount.
    const QStringList asked = m_env->takeMessages();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QString::number(b)) && asked.first().contains(u"2.0 元"_s), qPrintable(asked.first()));
    // Declining changes nothing: rows, records and the loaded order stay, and delete can be
    // pressed again.
    if (answer == QMessageBox::No) {
        QCOMPARE(numbers(list), (QList<int>{a, b, c}));
        QCOMPARE(m_env->scalar(u"select count(*) from 主体表"_s).toInt(), 3);
        QCOMPARE(int(m_page->LoadedId()), b);
        QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());
        return;
    }
    // The row disappears from the list without a new query, and the table count proves that no
    // other record went with it.
    QCOMPARE(numbers(list), (QList<int>{a, c}));
    QCOMPARE(m_env->scalar(u"select count(*) from 主体表 where 编号 = %1"_s.arg(b)).toInt(), 0);
    QCOMPARE(m_env->scalar(u"select count(*) from 主体表"_s).toInt(), 2);
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());
    // -1 stands for no selection; keeping the old index 1 would point at the order that moved up
    // into its place.
    QCOMPARE(fromQuery ? m_page->SelectedQuery() : m_page->SelectedToday(), -1);

    // The next click loads another order.
    click(list, 1);
    // With the middle row gone, a, b, c has become a, c, so row 1 is now c.
    QCOMPARE(int(m_page->LoadedId()), c);
    QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());
}

void tst_Records::modifyCallsTheView()
{
    const QDate today = QDate::currentDate();
    addOrder(at(today, "00:00:01"), u"王"_s, 1.0);
    const int b = addOrder(at(today, "00:00:02"), u"李"_s, 2.5, {{u"扁肉"_s, 1, 2.5}});
    makePage();

    QList<int> corrected;
    // The page leaves the correction to this callback. It notes the loaded number at the moment of
    // the call, so the list compared below shows both that the right order was still loaded and
    // that the call came once.
    m_page->SetCorrectOrder([&] { corrected << int(m_page->LoadedId()); });
    click(RecordsControls::todayList(m_page), 1);
    control<QPushButton>(1779)->click();
    QCOMPARE(corrected, QList<int>{b});
    QCOMPARE(m_page->ListMode(), 2);
    QCOMPARE(m_page->SelectedToday(), 1);
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Records::refreshAfterQueryNeedsTwoPresses()
{
    const QDate today = QDate::currentDate();
    const int a = addOrder(at(today, "00:00:01"), u"王"_s, 1.0);
    makePage();
    query(QString(), today, today);
    click(RecordsControls::queryList(m_page), 0);
    QVERIFY(RecordsControls::button(m_page, 1204)->isEnabled());

    // Added while the query list is in front, this order shows which press really reads the table
    // again.
    const int b = addOrder(at(today, "00:00:02"), u"王"_s, 2.0);
    auto *refresh = control<QPushButton>(1205);

    // The first press just leaves the query: it empties and hides that list, drops the selection
    // and brings today's list back without reading it, so b is still missing.
    refresh->click();
    QVERIFY(RecordsControls::todayList(m_page)->isVisible());
    QVERIFY(!RecordsControls::queryList(m_page)->isVisible());
    QCOMPARE(RecordsControls::queryList(m_page)->GetItemCount(), 0);
    QCOMPARE(numbers(RecordsControls::todayList(m_page)), QList<int>{a}); // as it was
    QVERIFY(!m_page->QueryMode());
    QCOMPARE(m_page->SelectedQuery(), -1);
    QVERIFY(!RecordsControls::button(m_page, 1204)->isEnabled());
    QVERIFY(!RecordsControls::button(m_page, 1779)->isEnabled());
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"1条记录"_s); // today's list leaves the count alone

    // With the query mode already off, the second press reads today's orders again and b appears.
    refresh->click();
    QCOMPARE(numbers(RecordsControls::todayList(m_page)), (QList<int>{a, b}));
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Records::queryReadsOnlyItsRange_data()
{
    QTest::addColumn<bool>("withClerk");
    QTest::addColumn<bool>("sums");
    QTest::newRow("rows") << false << false;
    QTest::newRow("rows of a clerk") << true << false;
    QTest::newRow("sums") << false << true;
    QTest::newRow("sums of a clerk") << true << true;
}

// Years of books: a query reads its range through the time index, never the whole table.
void tst_Records::queryReadsOnlyItsRange()
{
    QFETCH(bool, withClerk);
    QFETCH(bool, sums);
    QStringList plan;
    {
        // A connection of its own, under its own name, opened on the test's database file, so the
        // page's connection is not touched. The enclosing block ends the life of db and q before
        // the connection is removed, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"tst-records-plan"_s);
        db.setDatabaseName(m_env->dbPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(u"explain query plan "_s + RecordQuery::Statement(withClerk, sums)));
        // Placeholders are bound by position: start, end and then the clerk, which exists only in
        // the statement made with withClerk.
        q.bindValue(0, u"2026-01-01"_s);
        q.bindValue(1, u"2027-01-01"_s);
        if (withClerk)
            q.bindValue(2, u"王"_s);
        QVERIFY(q.exec());
        // SQLite puts the readable description of a plan step into the fourth column, index 3.
        while (q.next())
            plan << q.value(3).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"tst-records-plan"_s);
    QVERIFY2(plan.join(u' ').contains(u"USING INDEX 主体表_时间"_s), qPrintable(plan.join(u"; "_s)));
    // Using the index somewhere is not enough: a step that begins with SCAN on this table walks
    // through it from end to end, whereas a range lookup is reported as SEARCH.
    for (const QString &step : plan)
        QVERIFY2(!step.startsWith(u"SCAN 主体表"_s), qPrintable(plan.join(u"; "_s)));
}

void tst_Records::totalsFirstAndFrozenWhileScrolling_data()
{
    QTest::addColumn<bool>("queried");
    QTest::newRow("today") << false;
    QTest::newRow("query") << true;
}

// 合计, 其它 and 打折 stand right after 日期, in view without scrolling at 1024 x 768;
// scrolled sideways to the last dish, 编号 and 日期 stay in view; the columns keep their
// numbers, so the rows read as before, and a click on the part that stays loads the row.
void tst_Records::totalsFirstAndFrozenWhileScrolling()
{
    QFETCH(bool, queried);
    const QDate today = QDate::currentDate();
    const int id = addOrder(at(today, "00:00:01"), u"王"_s, 33.3, {{u"扁肉"_s, 3, 5.0}, {u"其它5"_s, 1, 2.5}});
    makePage();
    // A little smaller than a 1024 x 768 screen, leaving room for what surrounds the page.
    m_page->resize(1000, 600);
    if (queried)
        query(QString(), today, today);
    CReportList *list = queried ? RecordsControls::queryList(m_page) : RecordsControls::todayList(m_page);
    // Lets the resize and layout events run, since the positions read below are only valid
    // afterwards.
    QCoreApplication::processEvents();
    QHeaderView *header = list->horizontalHeader();
    // Index is the place on screen, value is the column number: place 2 holds column 41, the
    // total. Only the header order is changed, so GetItemText(0, 41) still reads the total.
    const QList<int> shownFirst{0, 1, 41, 39, 40, 2};
    for (int v = 0; v < shownFirst.size(); ++v)
        QCOMPARE(header->logicalIndex(v), shownFirst.at(v));
    QCOMPARE(list->GetItemText(0, 41), u"33.3"_s);
    QCOMPARE(list->GetItemText(0, 39), u"2.5"_s);
    QCOMPARE(list->GetItemText(0, 0), QString::number(id));
    // The right edge of each of these columns has to lie within the viewport while the list is not
    // scrolled.
    for (int c : {0, 1, 41, 39, 40})
        QVERIFY2(list->columnViewportPosition(c) + list->columnWidth(c) <= list->viewport()->width(), qPrintable(QString::number(c)));
    // At full widths the columns take 60 + 110 + 40 * 80 = 3370 pixels, so there must be something
    // to scroll; otherwise the checks that follow would prove nothing.
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);

    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(list->FirstScrolledColumnInView() != 41); // the totals scrolled away ...
    // The fixed part is a second table view inside the list, found by the list's object name with
    // a suffix.
    auto *frozen = list->findChild<QTableView *>(list->objectName() + u"-frozen"_s);
    QVERIFY(frozen && frozen->isVisible());
    // ... while number and date stay at the left edge, with their own texts.
    QCOMPARE(frozen->x(), list->frameWidth());
    // Exactly as wide as the two columns it shows, 60 + 110 = 170 at the standard widths, so it
    // does not cover the scrolled ones.
    QCOMPARE(frozen->width(), list->columnWidth(0) + list->columnWidth(1));
    // Columns 0 and 1 are shown and the others hidden, not removed, so column numbers mean the
    // same in both views.
    for (int c = 0; c < 42; ++c)
        QCOMPARE(frozen->isColumnHidden(c), c > 1);
    QCOMPARE(frozen->columnViewportPosition(0), 0);
    QCOMPARE(frozen->columnViewportPosition(1), list->columnWidth(0));
    QCOMPARE(frozen->model()->index(0, 0).data().toString(), QString::number(id));
    QCOMPARE(frozen->model()->index(0, 1).data().toString(), list->GetItemText(0, 1));

    // With TAVO_SHOTS set to a directory, a picture of the scrolled page is saved there; without
    // it this step does nothing.
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty())
        m_page->grab().save(QString::fromLocal8Bit(shots) + u"/records-scrolled.png"_s);
    const QRect cell = frozen->visualRect(frozen->model()->index(0, 1));
    // The click goes to the fixed view's own viewport, which lies over the list, and must load the
    // order just as a click on the list does.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_page->LoadedId(), id);
    QVERIFY(RecordsControls::button(m_page, 1779)->isEnabled());
}

void tst_Records::queryOnServer_data()
{
    QTest::addColumn<QString>("clerk");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("found");
    // The found column counts orders without the totals row. Of the six orders below, one lies
    // before kDay, four on it and one on the midnight after it.
    QTest::newRow("one day, end exclusive") << QString() << kDay << kDay << 4;
    QTest::newRow("three days") << QString() << kDay.addDays(-1) << kDay.addDays(1) << 6;
    QTest::newRow("clerk with a quote") << u"O'Brien"_s << kDay << kDay << 1;
    QTest::newRow("nothing") << u"张"_s << kDay << kDay << 0;
}

// Books on a server list the same orders, totals row and count as the same books in a file,
// read through the server's own connection (not as a file by that name).
void tst_Records::queryOnServer()
{
    QFETCH(QString, clerk);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, found);
    REQUIRE_PG(m_server);
    addOrder(at(kDay.addDays(-1), "23:59:59"), u"王"_s, 1.0, {{u"扁肉"_s, 1, 1.0}});
    addOrder(at(kDay, "00:00:00"), u"王"_s, 33.3,
             {{u"扁肉"_s, 3, 5.0}, {u"盒饭1"_s, 1, 10.0}, {u"其它1"_s, 2, 3.0}, {u"其它5"_s, 1, 2.5}, {u"其它6"_s, 1, -1.0}});
    addOrder(at(kDay, "12:00:00"), u"O'Brien"_s, 12.1, {{u"扁肉"_s, 1, 5.0}, {u"其它4"_s, 4, 1.5}});
    addOrder(at(kDay, "12:30:00"), u"李"_s, 20.0, {{u"牛肉面"_s, 2, 10.0}, {u"其它5"_s, 1, 1.2}, {u"其它6"_s, 1, -0.5}});
    // 0.1 and 0.2 have no exact binary form, so the sums show whether both databases end up with
    // the same rounded text.
    addOrder(at(kDay, "23:59:59"), u"王"_s, 0.3, {{u"其它5"_s, 1, 0.1}, {u"其它6"_s, 1, 0.2}});
    addOrder(at(kDay.addDays(1), "00:00:00"), u"李"_s, 5.0);

    makePage();
    query(clerk, from, to);
    // The result from the file is kept as text and serves as the expectation for the server, which
    // covers every cell, the totals and the count at once.
    const QStringList onFile = shown(RecordsControls::queryList(m_page));
    m_page.reset();
    // An empty result has just the count entry; four orders give 4 rows, the totals row and the
    // count, so 6.
    QCOMPARE(onFile.size(), found == 0 ? 1 : found + 2);
    QCOMPARE(onFile.last(), u"%1条记录"_s.arg(found));

    const QString url = m_server.createDatabase(u"records"_s);
    const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(m_env->dbPath(), QDir::currentPath()),
                                                     BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(copied.ok, qPrintable(copied.message));
    // Done while no page exists: the page made next finds the data source name pointing to the
    // server and opens the copied books there.
    DataSource::registerUserDsn(u"rovaze"_s, url, m_env->dir());
    makePage();
    query(clerk, from, to);
    QCOMPARE(shown(RecordsControls::queryList(m_page)), onFile);
    QVERIFY(m_env->takeMessages().isEmpty());
}

// The server is away when the query runs: said in the shop's words with "重试" and the
// driver's words behind the details; "重试" once it is back lists the orders, once each.
void tst_Records::queryAgainOnceTheServerIsBack()
{
    REQUIRE_PG(m_server);
    const int a = addOrder(at(kDay, "08:00:00"), u"王"_s, 10.0, {{u"扁肉"_s, 2, 5.0}});
    const int b = addOrder(at(kDay, "09:00:00"), u"李"_s, 6.0, {{u"扁肉"_s, 1, 6.0}});
    const QString url = m_server.createDatabase(u"records"_s);
    const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(m_env->dbPath(), QDir::currentPath()),
                                                     BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(copied.ok, qPrintable(copied.message));
    DataSource::registerUserDsn(u"rovaze"_s, url, m_env->dir());
    makePage();
    QString failure;
    // The server is paused after the page was built, so the page starts normally and the query is
    // the first to meet the outage.
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    QStringList texts, details;
    QList<QMessageBox::StandardButtons> offered;
    bool resumed = false;
    // Traced through: the query fails, the first Retry meets a server that is still paused, the
    // second message resumes it before answering Retry, and the third attempt succeeds. Hence two
    // messages are expected.
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons buttons) {
        texts << text;
        details << Ui::messageDetails();
        offered << buttons;
        if (texts.size() == 1)
            return QMessageBox::Retry; // still away: asked again
        resumed = m_server.resume(&failure);
        return QMessageBox::Retry;
    });
    query(QString(), kDay, kDay);
    QVERIFY2(resumed, qPrintable(failure));
    QCOMPARE(texts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(texts.at(i).contains(u"连接断开"_s) && texts.at(i).contains(u"重试"_s), qPrintable(texts.at(i)));
        // The driver's wording, recognised by the word "server", may appear in the details but not
        // in the message the user reads.
        QVERIFY2(!texts.at(i).contains(u"server"_s), qPrintable(texts.at(i)));
        QVERIFY2(details.at(i).contains(u"server"_s), qPrintable(details.at(i)));
        QCOMPARE(offered.at(i), QMessageBox::Retry | QMessageBox::Abort);
    }
    // Two failed attempts must leave no rows behind, so a and b appear once and the total is 10.0
    // + 6.0 = 16.0.
    QCOMPARE(numbers(RecordsControls::queryList(m_page)), (QList<int>{a, b}));
    QCOMPARE(RecordsControls::queryList(m_page)->GetItemText(2, 0), u"合计"_s);
    QCOMPARE(RecordsControls::queryList(m_page)->GetItemText(2, 41), u"16.0"_s);
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"2条记录"_s);
}

// A long query on the server left for "刷新今日" halfway: the page is back at once with
// nothing said, and the next query lists its orders whole on the same server.
void tst_Records::queryStoppedOnServer()
{
    REQUIRE_PG(m_server);
    const QString url = m_server.createDatabase(u"records"_s);
    const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(m_env->dbPath(), QDir::currentPath()),
                                                     BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(copied.ok, qPrintable(copied.message));
    // Creates 60000 orders a minute apart straight on the server, from 1 January 2024 to 11
    // February 15:59, enough for the query to be still at work when it is left. They are added
    // after the copy, so the file does not hold them.
    m_server.exec(u"records"_s, u"insert into \"主体表\" (\"时间\", \"桌号\", \"扁肉数量\", \"合计\") "
                                "select timestamp '2024-01-01' + n * interval '1 minute', '王', 1, 5 from generate_series(0, 59999) n"_s);
    DataSource::registerUserDsn(u"rovaze"_s, url, m_env->dir());
    makePage();
    // The dialog is answered here and not through query(), because that helper waits for
    // completion and the point is to press refresh before the rows are in.
    m_env->onModal([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(u"1546"_s)->clear();
        dialog->findChild<QDateEdit *>(u"1025"_s)->setDate(QDate(2024, 1, 1));
        dialog->findChild<QDateEdit *>(u"1026"_s)->setDate(QDate(2024, 3, 1));
        dialog->findChild<QPushButton *>(u"1"_s)->click();
        return dialog->result();
    });
    QTest::mouseClick(control<QPushButton>(1203), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(1205), Qt::LeftButton);
    // Checked once, without waiting: leaving the query must have ended it by the time the click
    // returns.
    QVERIFY(m_page->QueryComplete());
    query(QString(), QDate(2024, 2, 1), QDate(2024, 2, 1));
    // One order a minute makes 24 * 60 = 1440 for a full day, plus the totals row. Rows left from
    // the abandoned query would raise the number, and a disturbed connection would lower it or
    // bring up a message.
    QCOMPARE(RecordsControls::queryList(m_page)->GetItemCount(), 24 * 60 + 1);
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"1440条记录"_s);
    QVERIFY(m_env->takeMessages().isEmpty());
}

TAVO_TEST_MAIN(tst_Records)

#include "tst_records.moc"
