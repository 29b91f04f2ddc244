/*
 * Builds two days of restaurant books from a fixed table of orders and checks that the statistics
 * page and the day-close dialog report them correctly. Before each test the orders are written
 * through COrderBook into a fresh TestEnv, and expectedFor() adds up the same table on its own, so
 * the program's figures are compared with an independent sum. A test then makes the page, runs it
 * over a date range, and clicks one list's button before reading that list. Other tests read
 * exported workbooks back, repeat the run on a PostgreSQL copy, and follow extra dishes through
 * settling, undoing and deletion.
 */
#include "BooksLocation.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "DataSource.h"
#include "DayClosedlg.h"
#include "OrderBook.h"
#include "PgServer.h"
#include "ReadBack.h"
#include "ReportList.h"
#include "SalesStats.h"
#include "TestEnv.h"
#include "TestFail.h"
#include "tongji.h"

#include <QAbstractItemView>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <map>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The days of the hand-made books: the change record dates its rows when they are written,
// so the second day is today.
const QDate kDay2 = QDate::currentDate();
// Constants at namespace scope in one file are initialised from top to bottom, so this must stay
// below kDay2.
const QDate kDay1 = kDay2.addDays(-1);

// One line of an order: menu page (0 main, 1 and 2 the extra-dish pages), slot, quantity, price.
struct Line
{
    // The page decides where a line is written: page 0 goes into the order form itself, pages 1
    // and 2 go through PickExtras and reach the form only as one amount in slot 37. Slots count
    // from 1 on each page.
    int page;
    int slot;
    int qty;
    double price;
};

// Settled and Corrected orders are sales. The other three must add nothing to takings, quantities
// or order counts, though the two deleted ones and the corrected one each leave an entry in the
// change record.
enum class Fate { Settled, Corrected, DeletedSettled, DeletedOpen, Open };

// One order of the books as it ends up: its clerk, when, its lines (after a correction),
// the other-dishes amount typed without extra dishes, the deduction, what became of it and
// who did that.
struct Sale
{
    // Used as an offset by dayOf(), so 1 gives kDay1, 2 gives kDay2 and 0 the day before kDay1.
    int day; // 1 or 2, 0 for the day before the range
    QTime time;
    QString clerk;
    QList<Line> lines;
    double typedOther = 0.0;
    // Kept positive here, as it is typed; totalOf() subtracts it and expectedFor() turns it into
    // the negative figure the dish list shows.
    double deduction = 0.0;
    Fate fate = Fate::Settled;
    QString actor = {};                // who corrected or deleted it
    // Holds page 0 lines only, because the extra dishes are picked once from the final lines and a
    // correction in this fixture leaves them alone.
    QList<Line> beforeCorrection = {}; // the main lines as first settled
};

// Several tests rest on exact properties of this table. The first day has six counted orders worth
// 26.0 + 48.5 + 20.0 + 13.0 + 23.0 + 6.0 = 136.5, the second has three worth 26.0 + 50.0 + 11.0 =
// 87.0, together 223.5. The last entry lies before the range and must not show up in the lists.
// Changing a line can upset the best-ten count, the expected ranks and the number of changes, not
// just the sums.
const QList<Sale> kSales = {
    {1, QTime(8, 15), u"小王"_s, {{0, 1, 2, 6.0}, {0, 9, 1, 8.0}, {0, 3, 1, 3.0}, {0, 4, 1, 2.0}, {0, 5, 1, 1.0}}},
    {1, QTime(12, 20), u"小李"_s, {{0, 1, 1, 6.0}, {0, 25, 2, 15.0}, {1, 1, 2, 5.0}, {1, 3, 1, 4.5}}, 0.0, 2.0},
    {1, QTime(12, 40), u"小张"_s, {{0, 9, 3, 8.0}}, 0.0, 4.0},
    {1, QTime(13, 0), u"小李"_s, {{0, 1, 1, 6.0}}, 7.0},
    {1, QTime(18, 5), u"小王"_s, {{0, 2, 5, 1.5}, {2, 2, 1, 12.0}, {2, 36, 1, 3.5}}, 0.0, 0.0, Fate::Corrected, u"小李"_s,
     {{0, 2, 4, 1.5}}},
    {1, QTime(22, 10), u"小张"_s, {{0, 1, 1, 6.0}}},
    {2, QTime(7, 30), u"小李"_s, {{0, 1, 3, 6.0}, {0, 9, 1, 8.0}}, 0.0, 0.0, Fate::Corrected, u"小王"_s, {{0, 1, 3, 6.0}}},
    {2, QTime(12, 10), u"小张"_s, {{0, 25, 3, 15.0}, {1, 1, 1, 5.0}}},
    {2, QTime(12, 50), u"小王"_s, {{0, 9, 2, 8.0}}, 0.0, 0.0, Fate::DeletedSettled, u"小张"_s},
    {2, QTime(19, 30), u"小张"_s, {{0, 33, 2, 2.5}, {0, 1, 1, 6.0}}},
    {2, QTime(20, 0), u"小李"_s, {{0, 1, 9, 6.0}}, 0.0, 0.0, Fate::DeletedOpen, u"小李"_s},
    {2, QTime(21, 30), u"小王"_s, {{0, 1, 5, 6.0}}, 0.0, 0.0, Fate::Open},
    {0, QTime(10, 0), u"小王"_s, {{0, 1, 1, 6.0}}},
};

bool counts(const Sale &s) { return s.fate == Fate::Settled || s.fate == Fate::Corrected; }

QDate dayOf(const Sale &s) { return kDay1.addDays(s.day - 1); }

// Both ends of the range are inclusive, so passing the same date twice selects exactly that day.
bool inRange(const Sale &s, const QDate &first, const QDate &last)
{
    return counts(s) && dayOf(s) >= first && dayOf(s) <= last;
}

double extrasOf(const QList<Line> &lines)
{
    double sum = 0.0;
    for (const Line &l : lines)
        sum += l.page ? l.qty * l.price : 0.0;
    return sum;
}

// What the customer pays for the final lines. The second order gives 6.0 + 30.0 + 10.0 + 4.5 =
// 50.5, less its deduction of 2.0, so 48.5.
double totalOf(const Sale &s)
{
    double sum = 0.0;
    for (const Line &l : s.lines)
        sum += l.qty * l.price;
    return sum + s.typedOther - s.deduction;
}

// Turns the page 0 lines into an order form. Lines of the extra-dish pages are skipped, so the
// caller must already have added their sum to other, or the form falls short of the order's total.
OrderForm formOf(const QList<Line> &lines, double other, double deduction)
{
    OrderForm f;
    for (const Line &l : lines) {
        if (l.page == 0) {
            f.qty[l.slot] = l.qty;
            f.price[l.slot] = l.price;
        }
    }
    // Slots 37 and 38 are not dishes: they carry the other-dishes amount and the deduction as a
    // quantity of 1 with the amount as price. That is why the dish checks stop at slot 36 on the
    // main page.
    f.qty[37] = 1;
    f.price[37] = other;
    f.qty[38] = 1;
    f.price[38] = deduction; // typed positive, stored negative
    return f;
}

// Writes the books through the books' own actions: extra dishes picked, orders finished and
// settled, corrected and deleted, each change recorded under the clerk who made it.
void writeBooks(const Database::Handle &books)
{
    QString actor;
    // The callback reads actor each time it is called, so assigning the variable before an action
    // is enough to change the clerk it is recorded under.
    CChangeLog::SetActor([&actor] { return actor; });
    COrderBook book(books);
    int table = 0;
    for (const Sale &s : kSales) {
        actor = s.clerk;
        const QDateTime when(dayOf(s), s.time);
        qint64 key = 0;
        const double extras = extrasOf(s.lines);
        // Extras must be picked before the order is opened, because Open() takes the key of the
        // pick. An order without extras keeps key 0.
        if (extras != 0.0) {
            PickedExtras picked;
            for (const Line &l : s.lines) {
                if (l.page) {
                    picked.qty[l.page][l.slot] = l.qty;
                    picked.price[l.page][l.slot] = l.price;
                }
            }
            key = book.PickExtras(0, std::nullopt, picked, when)->key;
        }
        // The form has one amount for everything outside the main menu, so picked extras and a
        // typed amount are added together here. In the fixture no order has both.
        const double other = extras + s.typedOther;
        // A corrected order is first settled with its earlier lines, so that Correct() below has a
        // real difference to write.
        const QList<Line> &first = s.fate == Fate::Corrected ? s.beforeCorrection : s.lines;
        const OrderForm form = formOf(first, other, s.deduction);
        const qint64 id = book.Open(form, s.clerk, u"%1号"_s.arg(++table), key, when).order.number;
        // An open order stops here and is never settled, which leaves it in the books without
        // being a sale.
        if (s.fate == Fate::Open)
            continue;
        if (s.fate == Fate::DeletedOpen) {
            actor = s.actor;
            QVERIFY(book.Delete(id));
            continue;
        }
        // The amount for the first settle starts from other, which already contains the extras, so
        // the loop adds only page 0 lines. The corrected order of the first day gives 15.5 + 4 ×
        // 1.5 = 21.5 here and 23.0 after its correction.
        double firstTotal = other - s.deduction;
        for (const Line &l : first)
            firstTotal += l.page ? 0.0 : l.qty * l.price;
        QVERIFY(book.Settle(id, form, s.clerk, firstTotal));
        // Settling was done by the order's own clerk; from here the change belongs to whoever
        // corrected or deleted it. The actor is empty for a plainly settled order, which gets no
        // further action.
        actor = s.actor;
        if (s.fate == Fate::Corrected)
            QVERIFY(book.Correct(id, formOf(s.lines, other, s.deduction), s.clerk, totalOf(s)));
        else if (s.fate == Fate::DeletedSettled)
            QVERIFY(book.DeleteSettled(id));
    }
    // The callback holds a reference to the local actor, so it is replaced before that variable
    // goes out of scope.
    CChangeLog::SetActor({});
}

// Adding 0.0 turns a negative zero into a plain one, so a zero amount prints as "0.0" and not
// "-0.0".
QString f1(double v) { return QString::asprintf("%.1f", v + 0.0); }
// A range without takings gives "0.0" instead of a division by zero. A deduction keeps its sign:
// -6.0 of 136.5 is "-4.4".
QString pct(double part, double whole) { return f1(whole != 0.0 ? part / whole * 100.0 : 0.0); }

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

// The 38 names of a row of 项目表, read apart from the program: 0 the main menu, 1 and 2
// the extra-dish pages.
QStringList namesOf(const TestEnv &env, int page)
{
    // The three rows are found by position in 序号 order: the main menu is the last but one, the
    // first extra page the second, the second extra page the last.
    const QString row = page == 0 ? u"desc limit 1 offset 1"_s : page == 1 ? u"limit 1 offset 1"_s : u"desc limit 1"_s;
    QStringList names;
    // The result is indexed from 0 while slots start at 1, so callers read slot n at n - 1. An
    // empty name marks a slot without a dish, and the tests skip it.
    for (int slot = 1; slot <= 38; ++slot)
        names << env.scalar(u"select 项目%1 from 项目表 order by 序号 %2"_s.arg(slot).arg(row)).toString();
    return names;
}

// What each list should read, worked out here from the fixture.
struct DishFigure
{
    double qty = 0.0, amount = 0.0;
};

// Only keys that occur in the counted orders are present. The tests read a missing dish, hour or
// clerk as zero, which is what the lists must show for it.
struct Expected
{
    std::map<std::pair<int, int>, DishFigure> dishes; // (page, slot)
    // typedOther holds only amounts typed without picked extras, since picked ones are counted as
    // dishes. deductions is zero or negative. Dish amounts, typedOther and deductions therefore
    // add up to turnover.
    double turnover = 0.0, typedOther = 0.0, deductions = 0.0;
    int orders = 0;
    std::map<int, std::pair<int, double>> hours;           // hour: orders, takings
    std::map<std::pair<int, int>, double> weekHours;       // (weekday, hour): takings
    std::map<QString, std::pair<int, double>> clerks;      // orders, takings
    std::map<QString, std::pair<int, int>> clerkChanges;   // corrections, deletions
};

Expected expectedFor(const QDate &first, const QDate &last)
{
    Expected e;
    for (const Sale &s : kSales) {
        // The change record is of today, the second day.
        if (!s.actor.isEmpty() && kDay2 >= first && kDay2 <= last) {
            // Changes are counted before the inRange() test, because a deleted order is no sale
            // yet its deletion still belongs to a clerk. The order's own day does not matter
            // either: the first day's corrected order counts its change on the second day.
            auto &c = e.clerkChanges[s.actor];
            (s.fate == Fate::Corrected ? c.first : c.second) += 1;
        }
        if (!inRange(s, first, last))
            continue;
        for (const Line &l : s.lines) {
            DishFigure &d = e.dishes[{l.page, l.slot}];
            d.qty += l.qty;
            d.amount += l.qty * l.price;
        }
        const double total = totalOf(s);
        e.turnover += total;
        e.typedOther += s.typedOther;
        // Subtracting keeps the sum negative, in the form the list shows it.
        e.deductions -= s.deduction;
        ++e.orders;
        e.hours[s.time.hour()].first += 1;
        e.hours[s.time.hour()].second += total;
        // Keyed by Qt's weekday numbers, 1 for Monday to 7 for Sunday, so the table row is the key
        // less 1.
        e.weekHours[{dayOf(s).dayOfWeek(), s.time.hour()}] += total;
        e.clerks[s.clerk].first += 1;
        e.clerks[s.clerk].second += total;
    }
    return e;
}

// Names the group a dish is listed under. Slots 1 to 32 form four groups of eight, so slot 9 gives
// (9 - 1) / 8 + 1 = 2 and slot 25 gives 4; slots 33 to 36 fall under 其它.
QString captionOf(int page, int slot)
{
    if (page == 1)
        return u"其它菜单一"_s;
    if (page == 2)
        return u"其它菜单二"_s;
    return slot <= 32 ? Catalogue::menuGroupCaption((slot - 1) / 8 + 1) : u"其它"_s;
}

// The end hour is not wrapped, so hour 23 reads "23:00-24:00".
QString hourText(int h) { return QString::asprintf("%02d:00-%02d:00", h, h + 1); }

} // namespace

// QtTest calls init() and cleanup() around each test function and each of its data rows, so the
// tests share no books. Within a test the order is makePage(), run(), then a list's button,
// because those buttons are disabled until a run has finished.
class tst_SalesStats : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase() { m_server.stop(); }

    void listsChosenByTheirButtons();
    void dishFigures_data();
    void dishFigures();
    void dishOrderSwitched();
    void hourFigures_data();
    void hourFigures();
    void clerkFigures_data();
    void clerkFigures();
    void sheetsReadBack_data();
    void sheetsReadBack();
    void sameListsOnServer();
    void dayCloseBestTen();
    void keptExtrasFollowTheOrder();
    void screenshots();

private:
    void makePage();
    void run(const QDate &first, const QDate &last);
    void click(int id);
    void choose(QComboBox *combo, int index);
    // Finds a control by its number, which the page uses as the object name. The type is part of
    // the search, so a control of another class counts as missing and is reported through
    // failTest().
    template<class T>
    T *control(int id) const
    {
        T *w = m_page->findChild<T *>(QString::number(id));
        if (!w)
            failTest(QString::asprintf("no control %d", id));
        return w;
    }

    std::unique_ptr<TestEnv> m_env;
    // Declared after m_env, so it is also destroyed before it, in the order cleanup() follows by
    // hand.
    std::unique_ptr<Ctongji> m_page;
    // One server serves the whole class; it is stopped in cleanupTestCase() and not after each
    // test.
    PgServer m_server;
};

void tst_SalesStats::init()
{
    m_env = std::make_unique<TestEnv>();
    writeBooks(COrderBook().Connection());
}

void tst_SalesStats::cleanup()
{
    // The page goes first, while the environment with its books still exists. The two checks after
    // it catch answers a test prepared for dialogs that did not appear.
    m_page.reset();
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(m_env->pendingSaveFiles(), 0);
    // sameListsOnServer() points this data source name at the server, so it is set back to the
    // file before the environment is dropped.
    DataSource::registerUserDsn(u"rovaze"_s, m_env->dbPath(), m_env->dir());
    m_env.reset();
}

void tst_SalesStats::makePage()
{
    // Dropping the old page first matters when a test makes a second one: plain assignment would
    // build the new page while the old one was still alive.
    m_page.reset();
    m_page = std::make_unique<Ctongji>();
    m_page->resize(1340, 680);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

// Runs the statistics over an inclusive range and returns when they are finished, so callers can
// read the lists straight away. A run that puts up a message fails here.
void tst_SalesStats::run(const QDate &first, const QDate &last)
{
    control<QDateEdit>(1523)->setDate(first);
    control<QDateEdit>(1524)->setDate(last);
    // The spy must exist before the click, as the run may finish within it. In that case the
    // signal is already recorded, and waiting for another would time out.
    QSignalSpy done(m_page.get(), &Ctongji::finished);
    click(1479);
    if (done.isEmpty())
        QVERIFY(done.wait(60000));
    QVERIFY(!m_page->IsBusy());
    QCOMPARE(m_env->takeMessages(), QStringList());
}

void tst_SalesStats::click(int id)
{
    QPushButton *b = control<QPushButton>(id);
    // A mouse click on a disabled button does nothing, so without this check a test would go on
    // and read the wrong list.
    QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens the box's list with a click and clicks the item, as a person chooses.
void tst_SalesStats::choose(QComboBox *combo, int index)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // The list takes no click while it could still be the one that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // The item's rectangle is in viewport coordinates, so the click must go to the viewport and
    // not to the view itself.
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentIndex(), index);
}

// Each list stands in the tables' place by its button; the buttons stay off until a run.
void tst_SalesStats::listsChosenByTheirButtons()
{
    makePage();
    // Pairs of a button and the widget it brings up.
    const std::pair<int, int> lists[] = {{3701, 3700}, {3702, 3704}, {3703, 3705}};
    for (const auto &[button, widget] : lists)
        QVERIFY(!control<QPushButton>(button)->isEnabled());
    run(kDay1, kDay2);
    const QStringList titles{u"菜品销售统计"_s, u"时段统计"_s, u"营业员统计"_s};
    for (size_t i = 0; i < std::size(lists); ++i) {
        click(lists[i].first);
        QCOMPARE(control<QLineEdit>(1476)->text(), titles.at(int(i)) + u"："_s);
        // For each button pressed, all three pairs are checked: only its own widget is visible,
        // and only its own button is disabled.
        for (const auto &[button, widget] : lists) {
            QCOMPARE(control<QWidget>(widget)->isVisible(), widget == lists[i].second);
            QCOMPARE(control<QPushButton>(button)->isEnabled(), button != lists[i].first);
        }
        QVERIFY(!control<CReportList>(1474)->isVisible());
        QVERIFY(control<QPushButton>(1477)->isEnabled());
    }
    // Back to a table: every list goes.
    click(1478);
    QVERIFY(control<CReportList>(1475)->isVisible());
    for (const auto &[button, widget] : lists) {
        QVERIFY(!control<QWidget>(widget)->isVisible());
        QVERIFY(control<QPushButton>(button)->isEnabled());
    }
}

void tst_SalesStats::dishFigures_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The ranges differ in kind: the first day has an order at 22:10, a typed amount and
    // deductions, while the second has none of these but carries all the recorded changes.
    QTest::newRow("both days") << kDay1 << kDay2;
    QTest::newRow("the first day") << kDay1 << kDay1;
    QTest::newRow("the second day") << kDay2 << kDay2;
}

// Every dish's quantity, takings and share, each group's subtotal, the other dishes, the
// deductions and 合计 are the fixture's own sums; the ranks follow the takings.
void tst_SalesStats::dishFigures()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const Expected e = expectedFor(first, last);
    makePage();
    run(first, last);
    click(3701);
    CReportList *list = control<CReportList>(3711);
    QCOMPARE(headersOf(list), (QStringList{u"名次"_s, u"分类"_s, u"菜品"_s, u"数量"_s, u"金额"_s, u"占比(%)"_s}));
    const QList<QStringList> rows = rowsOf(list);
    QVERIFY(rows.size() > 10);
    const QString turnover = f1(e.turnover);
    // The total quantity adds up dish lines only, since typed amounts and deductions have no
    // quantity. The second day gives 4 + 4 + 3 = 11 dishes for 87.0.
    QCOMPARE(rows.last(), (QStringList{u"合计"_s, QString(), QString(), [&] {
                                          double q = 0.0;
                                          for (const auto &[k, d] : e.dishes)
                                              q += d.qty;
                                          return QString::number(q);
                                      }(),
                                      turnover, e.turnover != 0.0 ? u"100.0"_s : u"0.0"_s}));
    QCOMPARE(control<QLabel>(3713)->text(), u"%1单，营业额合计 %2 元"_s.arg(e.orders).arg(turnover));

    // Each named dish of the three pages once, under its group, with its figures.
    std::map<std::pair<QString, QString>, QStringList> byName;
    for (const QStringList &r : rows) {
        if (!r.value(0).isEmpty() && r.value(0) != u"合计"_s) {
            // Group and dish name together must be unique among the ranked rows. A dish listed
            // twice would otherwise overwrite its first row and go unnoticed.
            QVERIFY2(!byName.count({r[1], r[2]}), qPrintable(r.join(u' ')));
            byName[{r[1], r[2]}] = r;
        }
    }
    // The lines of no dish: the subtotals, then the other dishes, the deductions and 合计.
    const auto dishRow = [](const QStringList &r) { return r[2] != u"小计"_s && !r[1].isEmpty(); };
    int dishRows = 0;
    for (const QStringList &r : rows)
        dishRows += dishRow(r) ? 1 : 0;
    int named = 0;
    for (int page = 0; page <= 2; ++page) {
        const QStringList names = namesOf(*m_env, page);
        for (int slot = 1; slot <= (page == 0 ? 36 : 38); ++slot) {
            const auto found = e.dishes.find({page, slot});
            // A dish without sales must still be listed, with quantity "0" and takings "0.0", so a
            // missing entry becomes a zero figure and is not skipped.
            const DishFigure d = found == e.dishes.end() ? DishFigure{} : found->second;
            if (names.at(slot - 1).isEmpty())
                continue;
            ++named;
            const QString caption = captionOf(page, slot);
            QStringList row;
            for (const QStringList &r : rows) {
                if (r[1] == caption && r[2] == names.at(slot - 1))
                    row = r;
            }
            QVERIFY2(!row.isEmpty(), qPrintable(caption + u' ' + names.at(slot - 1)));
            QCOMPARE(row.mid(3), (QStringList{QString::number(d.qty), f1(d.amount), pct(d.amount, e.turnover)}));
            // Sold dishes are ranked, the others not.
            QCOMPARE(row[0].isEmpty(), d.qty == 0.0);
        }
    }
    // Every named dish was found above; equal counts now show that the list has no further dish
    // rows.
    QCOMPARE(dishRows, named);

    // Ranks 1..n over the sold dishes, takings never rising with the rank.
    std::map<int, double> ranked;
    for (const QStringList &r : rows) {
        if (!r[0].isEmpty() && r[0] != u"合计"_s)
            ranked[r[0].toInt()] = r[4].toDouble();
    }
    int sold = 0;
    for (const auto &[k, d] : e.dishes)
        sold += (k.first != 0 || k.second <= 36) && d.qty != 0.0 ? 1 : 0;
    // The map is keyed by rank, so a repeated rank would make it smaller. The right size together
    // with a first rank of 1 and a last rank equal to the size leaves no room for gaps or repeats.
    // For both days together 12 dishes were sold.
    QCOMPARE(int(ranked.size()), sold);
    QCOMPARE(ranked.begin()->first, 1);
    QCOMPARE(ranked.rbegin()->first, sold);
    for (auto it = std::next(ranked.begin()); it != ranked.end(); ++it)
        QVERIFY(std::prev(it)->second >= it->second);

    // Each group's subtotal, and the group's rows in takings order above it.
    std::map<QString, DishFigure> groups;
    for (const auto &[k, d] : e.dishes) {
        if (k.first == 0 && k.second > 36)
            continue;
        groups[captionOf(k.first, k.second)].qty += d.qty;
        groups[captionOf(k.first, k.second)].amount += d.amount;
    }
    std::set<QString> subtotals;
    // Starts above any possible amount and is put back after each subtotal, because takings fall
    // only within a group and the next group may begin higher.
    double previous = 1e300;
    for (const QStringList &r : rows) {
        if (r[2] == u"小计"_s) {
            // A group without sales is created here with zeros, which is what its subtotal row
            // must show.
            const DishFigure g = groups[r[1]];
            QCOMPARE(r, (QStringList{QString(), r[1], u"小计"_s, QString::number(g.qty), f1(g.amount), pct(g.amount, e.turnover)}));
            subtotals.insert(r[1]);
            previous = 1e300;
        } else if (dishRow(r)) {
            QVERIFY2(r[4].toDouble() <= previous, qPrintable(r.join(u' ')));
            previous = r[4].toDouble();
        }
    }
    // Four main menu groups, 其它 and the two extra-dish pages make seven, and each has a subtotal
    // even when nothing in it was sold.
    QCOMPARE(subtotals.size(), size_t(7));

    // The other-dishes amount not kept dish by dish (typed without extra dishes), the deductions.
    const QStringList other{QString(), QString(), u"其它菜（未分项）"_s, QString(), f1(e.typedOther), pct(e.typedOther, e.turnover)};
    const QStringList deductions{QString(), QString(), u"折让"_s, QString(), f1(e.deductions), pct(e.deductions, e.turnover)};
    QVERIFY2(rows.contains(other), qPrintable(other.join(u' ')));
    QVERIFY2(rows.contains(deductions), qPrintable(deductions.join(u' ')));
    // The position is fixed as well as the content: other dishes, deductions and 合计 close the list
    // in this order.
    QCOMPARE(rows.at(rows.size() - 3), other);
    QCOMPARE(rows.at(rows.size() - 2), deductions);

    // The bar chart shows the best ten (or all that sold).
    QChart *chart = control<QChartView>(3712)->chart();
    QVERIFY(chart);
    QCOMPARE(chart->series().size(), 1);
}

// "按数量排序" ranks by quantity; "按菜单顺序" lists each group in the menu's order.
void tst_SalesStats::dishOrderSwitched()
{
    makePage();
    run(kDay1, kDay2);
    click(3701);
    QComboBox *order = control<QComboBox>(3710);
    QCOMPARE(order->count(), 3);
    QCOMPARE(order->currentText(), u"按金额排序"_s);
    CReportList *list = control<CReportList>(3711);
    const QList<QStringList> byTakings = rowsOf(list);

    choose(order, 1);
    const QList<QStringList> byQuantity = rowsOf(list);
    QCOMPARE(byQuantity.size(), byTakings.size());
    std::map<int, double> ranked;
    for (const QStringList &r : byQuantity) {
        // Column 3 is the quantity; dishFigures() reads column 4, the takings, for the same check.
        if (!r[0].isEmpty() && r[0] != u"合计"_s)
            ranked[r[0].toInt()] = r[3].toDouble();
    }
    for (auto it = std::next(ranked.begin()); it != ranked.end(); ++it)
        QVERIFY(std::prev(it)->second >= it->second);
    // Slot 1 sold most by count, slot 25 most by takings on these books.
    const QStringList names = namesOf(*m_env, 0);
    const auto rankOf = [&](const QList<QStringList> &rows, const QString &name) {
        for (const QStringList &r : rows) {
            if (r[2] == name)
                return r[0];
        }
        return QString();
    };
    // Over both days slot 1 sold 9 for 54.0 and slot 25 sold 5 for 75.0, so the two orders put
    // different dishes first.
    QCOMPARE(rankOf(byQuantity, names.at(0)), u"1"_s);
    QCOMPARE(rankOf(byTakings, names.at(24)), u"1"_s);
    // Slots 2, 9 and 25 all sold 5. Slot 25 comes second because it took the most of the three,
    // 75.0 against 40.0 and 7.5, so this also checks how equal quantities are ordered.
    QCOMPARE(rankOf(byQuantity, names.at(24)), u"2"_s);
    // Sorting must leave the 合计 row as it was and at the end.
    QCOMPARE(byQuantity.last(), byTakings.last());

    choose(order, 2);
    const QList<QStringList> byMenu = rowsOf(list);
    // The first group's rows follow the slots.
    QStringList firstGroup;
    for (const QStringList &r : byMenu) {
        if (r[2] == u"小计"_s)
            break;
        firstGroup << r[2];
    }
    QStringList expected;
    for (int slot = 1; slot <= 8; ++slot) {
        if (!names.at(slot - 1).isEmpty())
            expected << names.at(slot - 1);
    }
    QCOMPARE(firstGroup, expected);
    // Ranks stay by takings in the menu's order.
    QCOMPARE(rankOf(byMenu, names.at(24)), u"1"_s);
}

void tst_SalesStats::hourFigures_data() { dishFigures_data(); }

// Orders, takings, 客单价 and share per hour (7 to 21 and the late hour with an order), and
// the weekday × hour table, from the fixture.
void tst_SalesStats::hourFigures()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const Expected e = expectedFor(first, last);
    makePage();
    run(first, last);
    click(3702);
    // The columns depend on the range: the order at 22:10 adds a sixteenth hour when the first day
    // is included, while the second day alone has the fifteen hours from 7 to 21.
    QList<int> hours;
    for (int h = 0; h < 24; ++h) {
        if ((h >= 7 && h <= 21) || e.hours.count(h))
            hours << h;
    }
    QList<QStringList> expected;
    for (int h : hours) {
        const auto found = e.hours.find(h);
        const int n = found == e.hours.end() ? 0 : found->second.first;
        const double t = found == e.hours.end() ? 0.0 : found->second.second;
        // Over both days the hour from 12 has four orders worth 81.5 + 50.0 = 131.5, which gives
        // an average of 32.9 and a share of 58.8. An hour without orders shows an average of
        // "0.0".
        expected << QStringList{hourText(h), QString::number(n), f1(t), f1(n ? t / n : 0.0), pct(t, e.turnover)};
    }
    expected << QStringList{u"合计"_s, QString::number(e.orders), f1(e.turnover), f1(e.orders ? e.turnover / e.orders : 0.0),
                            e.turnover != 0.0 ? u"100.0"_s : u"0.0"_s};
    QCOMPARE(rowsOf(control<CReportList>(3721)), expected);

    QTableWidget *week = control<QTableWidget>(3722);
    QCOMPARE(week->rowCount(), 8);
    // Three columns follow the hours: the day's takings, its orders and the average per order.
    QCOMPARE(week->columnCount(), int(hours.size()) + 3);
    for (int c = 0; c < hours.size(); ++c)
        QCOMPARE(week->horizontalHeaderItem(c)->text(), u"%1时"_s.arg(hours.at(c)));
    QCOMPARE(week->horizontalHeaderItem(int(hours.size()) + 2)->text(), u"客单价"_s);
    // Found over single cells of weekday and hour, not over hours summed across days. With both
    // days it is the first day's 12 o'clock cell at 81.5.
    double busiest = 0.0;
    for (const auto &[k, t] : e.weekHours)
        busiest = std::max(busiest, t);
    for (int w = 1; w <= 7; ++w) {
        QCOMPARE(week->verticalHeaderItem(w - 1)->text(),
                 (QStringList{u"星期一"_s, u"星期二"_s, u"星期三"_s, u"星期四"_s, u"星期五"_s, u"星期六"_s, u"星期日"_s}).at(w - 1));
        double dayTakings = 0.0;
        int dayOrders = 0;
        for (int c = 0; c < hours.size(); ++c) {
            const auto found = e.weekHours.find({w, hours.at(c)});
            const double t = found == e.weekHours.end() ? 0.0 : found->second;
            QCOMPARE(week->item(w - 1, c)->text(), f1(t));
            // The busiest hour of the week is shaded deepest; an hour without takings not at all.
            const QColor shade = week->item(w - 1, c)->background().color();
            if (t == 0.0)
                QCOMPARE(week->item(w - 1, c)->background().style(), Qt::NoBrush);
            else if (t == busiest)
                QVERIFY(shade.hsvSaturationF() > 0.85);
            dayTakings += t;
        }
        // weekHours holds takings but no order counts, so the weekday's orders are counted from
        // the fixture itself.
        for (const Sale &s : kSales)
            dayOrders += inRange(s, first, last) && dayOf(s).dayOfWeek() == w ? 1 : 0;
        QCOMPARE(week->item(w - 1, int(hours.size()))->text(), f1(dayTakings));
        QCOMPARE(week->item(w - 1, int(hours.size()) + 1)->text(), QString::number(dayOrders));
        QCOMPARE(week->item(w - 1, int(hours.size()) + 2)->text(), f1(dayOrders ? dayTakings / dayOrders : 0.0));
    }
    QCOMPARE(week->verticalHeaderItem(7)->text(), u"合计"_s);
    QCOMPARE(week->item(7, int(hours.size()))->text(), f1(e.turnover));

    QChart *chart = control<QChartView>(3723)->chart();
    QVERIFY(chart);
    QCOMPARE(chart->series().size(), 2);
}

void tst_SalesStats::clerkFigures_data() { dishFigures_data(); }

// Per clerk: orders, takings, 客单价, share, and the corrections and deletions each made.
void tst_SalesStats::clerkFigures()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const Expected e = expectedFor(first, last);
    makePage();
    run(first, last);
    click(3703);
    CReportList *list = control<CReportList>(3731);
    QCOMPARE(headersOf(list), (QStringList{u"营业员"_s, u"单数"_s, u"营业额"_s, u"客单价"_s, u"占比(%)"_s, u"修改单数"_s, u"删除单数"_s}));
    std::set<QString> names;
    for (const auto &[n, v] : e.clerks)
        names.insert(n);
    // A clerk can have changes without sales in the range and must still be listed. On the second
    // day alone 小王 has no counted order but one correction, so the row shows zeros and then 1 and
    // 0.
    for (const auto &[n, v] : e.clerkChanges)
        names.insert(n);
    QList<QStringList> expected;
    int corrections = 0, deletions = 0;
    for (const QString &n : names) {
        const auto sales = e.clerks.count(n) ? e.clerks.at(n) : std::pair<int, double>{0, 0.0};
        const auto changes = e.clerkChanges.count(n) ? e.clerkChanges.at(n) : std::pair<int, int>{0, 0};
        corrections += changes.first;
        deletions += changes.second;
        // Over both days 小李 has three orders worth 48.5 + 13.0 + 26.0 = 87.5, an average of 29.2
        // and a share of 39.1, with one correction and one deletion.
        expected << QStringList{n, QString::number(sales.first), f1(sales.second), f1(sales.first ? sales.second / sales.first : 0.0),
                                pct(sales.second, e.turnover), QString::number(changes.first), QString::number(changes.second)};
    }
    // Highest takings first.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QStringList &a, const QStringList &b) { return a[2].toDouble() > b[2].toDouble(); });
    expected << QStringList{u"合计"_s, QString::number(e.orders), f1(e.turnover), f1(e.orders ? e.turnover / e.orders : 0.0),
                            e.turnover != 0.0 ? u"100.0"_s : u"0.0"_s, QString::number(corrections), QString::number(deletions)};
    QCOMPARE(rowsOf(list), expected);
    // The fixture has two corrections and two deletions, all recorded today. This guards against a
    // fixture or a sum that has lost some and would still match itself.
    if (first <= kDay2 && last >= kDay2)
        QCOMPARE(corrections + deletions, 4);
}

void tst_SalesStats::sheetsReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::newRow(".xls") << u"统计报表.xls"_s << u"Excel文件(*.xls)"_s;
    QTest::newRow(".xlsx") << u"统计报表.xlsx"_s << u"Excel 2007 工作簿(*.xlsx)"_s;
}

// The lists' sheets follow the three tables', read back as the lists show them, their
// figures number cells that add up to their 合计 rows.
void tst_SalesStats::sheetsReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    makePage();
    run(kDay1, kDay2);
    const QString path = QDir(m_env->dir()).filePath(name);
    // The answer to the save dialog has to be in place before the export is clicked. It returns
    // the path and sets the chosen filter, so the name and the file type agree.
    m_env->onSaveFile([path, filter](const Ui::SaveFileRequest &, QString *selected) {
        *selected = filter;
        return path;
    });
    QSignalSpy done(m_page.get(), &Ctongji::finished);
    click(1525);
    QVERIFY(done.wait(60000));
    QCOMPARE(m_env->takeMessages().size(), 1);

    ReadBack::Book book;
    // Each format is read by a different Python library, chosen by the last letter of the name:
    // "x" for .xlsx, otherwise the .xls reader.
    const QString error = ReadBack::read(path, name.endsWith(u"x"_s) ? ReadBack::Reader::Openpyxl : ReadBack::Reader::Xlrd, &book);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList names;
    for (const ReadBack::Sheet &s : book.sheets)
        names << s.name;
    QCOMPARE(names, (QStringList{u"营业额统计表"_s, u"支出统计表"_s, u"利润统计表"_s, u"收款方式统计表"_s, u"菜品销售统计"_s,
                                 u"时段统计"_s, u"星期时段统计"_s, u"营业员统计"_s}));
    // The existing sheets as before: the turnover table's 合计.
    QCOMPARE(book.sheets[0].shown().last().value(2), f1(expectedFor(kDay1, kDay2).turnover));

    // Puts the column headers in front of the rows, since a sheet's first row is its header.
    const auto asShown = [](const CReportList *list) {
        QList<QStringList> rows{headersOf(list)};
        for (QStringList r : rowsOf(list))
            rows << ReadBack::trimmed(r);
        return rows;
    };
    QCOMPARE(book.sheets[4].shown(), asShown(control<CReportList>(3711)));
    QCOMPARE(book.sheets[5].shown(), asShown(control<CReportList>(3721)));
    QCOMPARE(book.sheets[7].shown(), asShown(control<CReportList>(3731)));
    QTableWidget *week = control<QTableWidget>(3722);
    QCOMPARE(book.sheets[6].rows[0].value(0), u"星期"_s);
    for (int r = 0; r < week->rowCount(); ++r) {
        QStringList row{week->verticalHeaderItem(r)->text()};
        for (int c = 0; c < week->columnCount(); ++c)
            row << week->item(r, c)->text();
        // Row 0 of the sheet holds the hours, so table row r is sheet row r + 1.
        QCOMPARE(book.sheets[6].shown().value(r + 1), row);
    }

    // Number cells: the dish sheet's group subtotals, other dishes, deductions add up to 合计.
    const Expected e = expectedFor(kDay1, kDay2);
    const QList<QList<ReadBack::Cell>> &dishes = book.sheets[4].cells;
    double sum = 0.0;
    // Leaves out the header and the 合计 row; adding the latter would double the sum.
    for (int r = 1; r + 1 < dishes.size(); ++r) {
        // Only subtotals and the rows without a group are added, because the dish rows are already
        // contained in their subtotals. On these books that is 222.5 of dishes + 7.0 other - 6.0
        // deductions = 223.5.
        const bool line = dishes[r].value(2).text == u"小计"_s || dishes[r].value(1).kind == ReadBack::Cell::Kind::Empty;
        QCOMPARE(dishes[r].value(4).kind, ReadBack::Cell::Kind::Number);
        QCOMPARE(dishes[r].value(4).format, u"0.0"_s);
        if (line)
            sum += dishes[r][4].number;
    }
    QCOMPARE(f1(sum), f1(e.turnover));
    QCOMPARE(f1(dishes.last()[4].number), f1(e.turnover));
    // The first row below the header belongs to a dish that was sold, so its rank must be a number
    // and not text.
    QCOMPARE(dishes[1][0].kind, ReadBack::Cell::Kind::Number);
    QCOMPARE(dishes[1][0].format, u"0"_s);
    // The hours and the clerks add up to their 合计 rows, orders and takings.
    for (int s : {5, 7}) {
        const QList<QList<ReadBack::Cell>> &cells = book.sheets[s].cells;
        double orders = 0.0, takings = 0.0;
        for (int r = 1; r + 1 < cells.size(); ++r) {
            QCOMPARE(cells[r][1].kind, ReadBack::Cell::Kind::Number);
            QCOMPARE(cells[r][1].format, u"0"_s);
            orders += cells[r][1].number;
            takings += cells[r][2].number;
        }
        QCOMPARE(orders, double(e.orders));
        QCOMPARE(cells.last()[1].number, double(e.orders));
        QCOMPARE(f1(takings), f1(e.turnover));
        QCOMPARE(f1(cells.last()[2].number), f1(e.turnover));
    }
}

// The same books on a server give the same lists, read through the server's own connection.
void tst_SalesStats::sameListsOnServer()
{
    REQUIRE_PG(m_server);
    // Tenders of three settled orders: one by WeChat, one cash and Alipay, one whose
    // checkout never closed (cash).
    QList<qint64> settled;
    for (int r = 0; r < 3; ++r)
        settled << m_env->scalar(u"select 编号 from 主体表 where 合计<>0 order by 编号 limit 1 offset %1"_s.arg(r)).toLongLong();
    // Hides the fixture's totalOf() within this test: this one reads the total stored in the
    // books, because the orders are picked by number and not from kSales.
    const auto totalOf = [this](qint64 id) { return m_env->scalar(u"select 合计 from 主体表 where 编号=%1"_s.arg(id)).toDouble(); };
    const auto tender = [this](qint64 id, const QString &way, double amount) {
        m_env->exec(u"insert into 收款表 (单号, 桌位, 方式, 金额, 实收, 找零, 操作员, 时间) values (%1, '1号', '%2', %3, %3, 0, '王', "
                    "'2024-03-01 13:00:00')"_s.arg(id).arg(way).arg(amount));
    };
    tender(settled[0], u"微信"_s, totalOf(settled[0]));
    // The second order is split, 1.0 in cash and the rest by Alipay, so its tenders still add up
    // to the order's total.
    tender(settled[1], u"现金"_s, 1.0);
    tender(settled[1], u"支付宝"_s, totalOf(settled[1]) - 1.0);
    tender(settled[2], u"-"_s, 0.0);
    makePage();
    run(kDay1, kDay2);
    click(3470);
    const QStringList payTotals = rowsOf(control<CReportList>(3471)).last();
    QCOMPARE(payTotals.value(3), f1(totalOf(settled[0])));
    QCOMPARE(payTotals.value(4), f1(totalOf(settled[1]) - 1.0));
    // The ways of payment together must equal the turnover table's total, although most orders
    // here have no tender row of their own.
    QCOMPARE(payTotals.last(), rowsOf(control<CReportList>(1474)).last().value(2));
    // Collects the text of all lists and tables in a fixed order, so that the file run and the
    // server run can be compared in one step.
    const auto everything = [this] {
        QList<QStringList> all;
        for (int id : {1474, 1475, 1481, 3471, 3711, 3721, 3731})
            all << rowsOf(control<CReportList>(id));
        QTableWidget *week = control<QTableWidget>(3722);
        for (int r = 0; r < week->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < week->columnCount(); ++c)
                row << week->item(r, c)->text();
            all << row;
        }
        return all;
    };
    const QList<QStringList> onFile = everything();
    m_page.reset();

    const QString url = m_server.createDatabase(u"sales"_s);
    const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(m_env->dbPath(), QDir::currentPath()),
                                                     BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(copied.ok, qPrintable(copied.message));
    // Checks on the server itself that the sold extras came over, before the page is asked for
    // figures that depend on them.
    QVERIFY(m_server.scalar(u"sales"_s, u"select count(*) from \"售出加菜表\""_s).toInt() > 0);
    // The second page is made only after the name points at the copied books, so that it reads the
    // server.
    DataSource::registerUserDsn(u"rovaze"_s, url, m_env->dir());
    makePage();
    run(kDay1, kDay2);
    QVERIFY(control<CReportList>(3711)->GetItemCount() > 10);
    QCOMPARE(everything(), onFile);
}

// The day close lists the day's ten best dishes by takings, of the whole shop or one clerk.
void tst_SalesStats::dayCloseBestTen()
{
    const auto best = [](const QString &clerk) {
        std::map<std::pair<int, int>, DishFigure> dishes;
        for (const Sale &s : kSales) {
            if (!inRange(s, kDay1, kDay1) || (!clerk.isEmpty() && s.clerk != clerk))
                continue;
            for (const Line &l : s.lines) {
                dishes[{l.page, l.slot}].qty += l.qty;
                dishes[{l.page, l.slot}].amount += l.qty * l.price;
            }
        }
        std::vector<std::pair<std::pair<int, int>, DishFigure>> sorted(dishes.begin(), dishes.end());
        // Takings decide, then quantity, and the stable sort leaves full ties in page and slot
        // order. On the first day slots 1 and 25 both took 30.0, and slot 1 goes ahead with 5 sold
        // against 2.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.second.amount != b.second.amount ? a.second.amount > b.second.amount : a.second.qty > b.second.qty;
        });
        return sorted;
    };
    const std::vector<QStringList> names{namesOf(*m_env, 0), namesOf(*m_env, 1), namesOf(*m_env, 2)};
    // An empty clerk stands for the whole shop. That reading is taken after setting the date
    // alone, while a clerk's name is typed and then read with the button.
    for (const QString &clerk : {QString(), u"小李"_s}) {
        CDayClosedlg dialog(COrderBook().Connection(), true);
        dialog.show();
        dialog.findChild<QDateEdit *>(u"day"_s)->setDate(kDay1);
        if (!clerk.isEmpty()) {
            QComboBox *clerks = dialog.findChild<QComboBox *>(u"clerk"_s);
            clerks->setEditText(clerk);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"read"_s), Qt::LeftButton);
        }
        QTableWidget *details = dialog.findChild<QTableWidget *>(u"details"_s);
        // The best-ten block is found by its title because the rows above it vary. Below the title
        // comes a header row, so the first dish is at title + 2.
        int title = -1;
        for (int r = 0; r < details->rowCount(); ++r) {
            if (details->item(r, 0) && details->item(r, 0)->text() == u"本日十佳菜品"_s)
                title = r;
        }
        QVERIFY2(title >= 0, qPrintable(clerk));
        QCOMPARE(details->item(title + 1, 1)->text(), u"菜品"_s);
        const auto expected = best(clerk);
        const int shown = int(std::min<size_t>(expected.size(), 10));
        // Makes sure both cases are really tested: the first day sold 11 dishes, so the shop's
        // list is cut at ten, while 小李 sold four and gets a shorter list.
        QVERIFY(clerk.isEmpty() ? shown == 10 && expected.size() > 10 : shown < 10);
        for (int i = 0; i < shown; ++i) {
            const auto &[key, d] = expected[size_t(i)];
            const int r = title + 2 + i;
            QCOMPARE(details->item(r, 0)->text(), QString::number(i + 1));
            QCOMPARE(details->item(r, 1)->text(), names[size_t(key.first)].at(key.second - 1));
            QCOMPARE(details->item(r, 2)->text(), QString::number(d.qty));
            QCOMPARE(details->item(r, 3)->text(), f1(d.amount));
        }
        // The next row is no dish of this list.
        const QTableWidgetItem *after = details->item(title + 2 + shown, 0);
        // Text that is not a number converts to 0, so any other content may follow, but not a row
        // with a further rank.
        QVERIFY(!after || after->text().toInt() == 0);
        // Pictures are written only when the variable names a folder, and only for the whole shop,
        // so a normal run leaves no files.
        if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty() && clerk.isEmpty()) {
            for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
                dialog.resize(size.boundedTo(dialog.maximumSize()));
                QApplication::processEvents();
                dialog.grab().save(QString::fromLocal8Bit(shots) + u"/dayclose-%1x%2.png"_s.arg(size.width()).arg(size.height()));
            }
        }
    }
}

// The extra dishes are kept with the settle, go with "撤销结账" (the pair is back) and with
// the order's deletion; an open order's pair is no sale.
void tst_SalesStats::keptExtrasFollowTheOrder()
{
    COrderBook book;
    // Gives the number of kept lines and their value as one text. No lines read "0:0", because
    // ifnull() supplies a whole number; the two lines below read 2 × 3.5 + 9.0 as "2:16.0".
    const auto kept = [this](qint64 id) {
        return m_env->scalar(u"select count(*) || ':' || ifnull(sum(数量 * 单价), 0) from 售出加菜表 where 单号 = %1"_s.arg(id))
            .toString();
    };
    PickedExtras picked;
    picked.qty[1][4] = 2;
    picked.price[1][4] = 3.5;
    picked.qty[2][7] = 1;
    picked.price[2][7] = 9.0;
    const qint64 key = book.PickExtras(0, std::nullopt, picked, QDateTime(kDay2, QTime(9, 0)))->key;
    // The form carries the extras as 16.0 in the other-dishes slot, so with one dish at 6.0 the
    // order settles at 22.0.
    const OrderForm form = formOf({{0, 1, 1, 6.0}}, 16.0, 0.0);
    const qint64 id = book.Open(form, u"小王"_s, u"9号"_s, key, QDateTime(kDay2, QTime(9, 1))).order.number;
    QCOMPARE(kept(id), u"0:0"_s);
    const auto settled = book.Settle(id, form, u"小王"_s, 22.0);
    QVERIFY(settled);
    QCOMPARE(kept(id), u"2:16.0"_s);
    // Settling moves the pair: the lines are kept under the order's number and the pending pick
    // under key is gone. The undo below must reverse both halves.
    QCOMPARE(m_env->scalar(u"select count(*) from 暂存表 where 编号 = %1"_s.arg(key)).toInt(), 0);
    QVERIFY(book.UndoSettle(*settled));
    QCOMPARE(kept(id), u"0:0"_s);
    QCOMPARE(m_env->scalar(u"select count(*) from 暂存表 where 编号 = %1"_s.arg(key)).toInt(), 1);
    // Settling again after the undo must work from the restored pick and give the same kept lines,
    // not a second set on top of the first.
    QVERIFY(book.Settle(id, form, u"小王"_s, 22.0));
    QCOMPARE(kept(id), u"2:16.0"_s);
    QVERIFY(book.DeleteSettled(id));
    QCOMPARE(kept(id), u"0:0"_s);
}

// The page with each list at the two screen sizes, for the eye (TAVO_SHOTS names a folder).
void tst_SalesStats::screenshots()
{
    makePage();
    run(kDay1, kDay2);
    const QByteArray shots = qgetenv("TAVO_SHOTS");
    // The layout check runs at both sizes whether or not a folder is named; only the saving of
    // pictures depends on it.
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        m_page->resize(size);
        for (int id : {3701, 3702, 3703}) {
            QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton);
            QApplication::processEvents();
            // Nothing of the page's controls lies outside it.
            for (QWidget *w : m_page->findChildren<QWidget *>()) {
                // Hidden controls may have any position, and popups are windows of their own, so
                // both are left out.
                if (!w->isVisible() || w->window() != m_page.get())
                    continue;
                // A widget's position is relative to its parent, so its corner is mapped to the
                // page before the rectangles are compared.
                const QRect r(w->mapTo(m_page.get(), QPoint(0, 0)), w->size());
                QVERIFY2(m_page->rect().contains(r), qPrintable(w->objectName() + u" of "_s + QString::number(id)));
            }
            if (!shots.isEmpty())
                m_page->grab().save(QString::fromLocal8Bit(shots) + u"/tongji-%1-%2x%3.png"_s.arg(id).arg(size.width()).arg(size.height()));
        }
    }
}

TAVO_TEST_MAIN(tst_SalesStats)
#include "tst_salesstats.moc"
