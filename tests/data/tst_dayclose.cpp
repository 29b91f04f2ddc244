// The day's close read from the books, on a file and on a server: every figure of a
// hand-made day against values worked out by hand, the close stored and found again, and
// the change record's texts in the shop's words.

#include "BooksSchema.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "DailyTotals.h"
#include "DataSource.h"
#include "DayClose.h"
#include "DayFixture.h"
#include "Payment.h"
#include "PaymentTotals.h"
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each slot a name of its own, 菜 or 料 with the slot number, so that a report naming the
// wrong slot or the wrong list is seen at once. Slots count from 1; index 0 is not filled.
CDayClose::Names testNames()
{
    CDayClose::Names n;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        n.menu.name[slot] = u"菜%1"_s.arg(slot);
        n.expenseItems.name[slot] = u"料%1"_s.arg(slot);
    }
    n.menu.name[1] = u"鲜肉扁肉"_s;
    // Slot 5 is empty on the menu but named among the expense items, so a mix-up of the two lists
    // would show. changeWords() expects 第5项 in place of the empty name.
    n.menu.name[5] = QString(); // a slot the shop does not use
    n.expenseItems.name[1] = u"面粉"_s;
    n.expenseItems.name[5] = u"鸡鸭"_s;
    return n;
}

QString hm(const QDateTime &t) { return t.toString(u"HH:mm"_s); }

} // namespace

// Most tests run once per backend, on books that makeDay() creates and the DAY macro hands over.
// The figures they expect come from the day that DayFixture writes, or from orders entered in the
// test itself.
class tst_DayClose : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void headlineFigures_data();
    void headlineFigures();
    // Qt Test pairs a function with the one of the same name ending in _data, so each of these
    // short bodies makes its test run on the file and on the server.
    void wholeDay_data() { addBackends(); }
    void wholeDay();
    void oneClerk_data() { addBackends(); }
    void oneClerk();
    void agreesWithTheStatistics_data() { addBackends(); }
    void agreesWithTheStatistics();
    void closeStoredAndFoundAgain_data() { addBackends(); }
    void closeStoredAndFoundAgain();
    void tableMadeWhenMissing_data() { addBackends(); }
    void tableMadeWhenMissing();
    void paymentsOfTheDay_data() { addBackends(); }
    void paymentsOfTheDay();
    void olderBooksReadAsCash_data() { addBackends(); }
    void olderBooksReadAsCash();
    void waysKept_data() { addBackends(); }
    void waysKept();
    void emptyDay_data() { addBackends(); }
    void emptyDay();
    // Without rows: this one depends on SQLite's statement trace and query plans, so it runs on a
    // file only.
    void readsOnlyTheDayThroughIndexes();
    void reportSections();
    void changeWords_data();
    void changeWords();

private:
    void addBackends();
    // Books of the backend holding the hand-made day; empty when skipped or failed.
    QString makeDay(const QString &backend, const QString &name, DayFixture *day);

    // Shared by all server rows. makeDay() starts it when a row first needs it, so a run on files
    // alone does not.
    PgServer m_server;
    // Holds the book files; the directory goes, with what is in it, when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Why the server could not be used, set by makeDay() and read by DAY to choose between
    // skipping and failing.
    QString m_skip;
};

// For tests whose only parameter is the backend. headlineFigures_data() declares its own columns,
// since its rows also carry a clerk and the figures.
void tst_DayClose::addBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("server") << u"server"_s;
}

// Makes new books under the given name, writes the fixture's day into them and returns their
// location. An empty string means no books, either because the server is not to be had or because
// they could not be set up. Passing a null day leaves the books without orders.
QString tst_DayClose::makeDay(const QString &backend, const QString &name, DayFixture *day)
{
    QString books;
    if (backend == u"file"_s) {
        books = m_dir.filePath(name + u".uvu"_s);
        // The directory is shared by the whole run and two tests both use the name "ways", so a
        // file left by the earlier one has to go first.
        QFile::remove(books);
        QString error;
        if (!BooksSchema::writeDelivered(books, &error))
            qWarning("%s", qPrintable(error));
    } else {
        QString skip, failure;
        // A reason to skip and a failure both end up in m_skip. DAY tells them apart by the text:
        // only one beginning with 没有 skips the test, any other fails it.
        if (!m_server.start(&skip, &failure)) {
            m_skip = skip.isEmpty() ? failure : skip;
            return QString();
        }
        books = m_server.createDatabase(name);
        // A new database on the server is empty; init gives it the tables, as writeDelivered()
        // does for a file.
        const BooksTool::Result made = BooksTool::init(BooksLocation::parse(books, QDir::currentPath()));
        if (!made.ok) {
            qWarning("%s", qPrintable(made.message));
            return QString();
        }
    }
    // Registered anew for each test, so the name points to the books just made and not to those of
    // the test before.
    DataSource::registerUserDsn(u"rovaze"_s, books, m_dir.path());
    if (day)
        day->write(Database::open(books));
    return books;
}

// A macro because QSKIP and QFAIL work by returning from the function they stand in; in a helper
// they would leave only the helper. It also declares the books variable in the caller's scope,
// which is why it is not wrapped in a block.
#define DAY(var, backend, name, fixture)                                  \
    const QString var = makeDay(backend, name, fixture);                  \
    if (var.isEmpty()) {                                                  \
        if (m_skip.startsWith(u"没有"_s))                                  \
            QSKIP(qPrintable(m_skip));                                    \
        QFAIL("the books were not made");                                 \
    }

// The clerks' rows add up to the shop's: 53.0 and 37.0 make 90.0, which over four orders averages
// 22.5. The first time of the day is 小王's and the last is 小李's. A clerk without orders must give
// an average of zero, not a division by zero.
void tst_DayClose::headlineFigures_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("clerk");
    QTest::addColumn<int>("settled");
    QTest::addColumn<double>("turnover");
    QTest::addColumn<double>("average");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<double>("discounts");
    QTest::addColumn<double>("other");
    for (const QString &backend : {u"file"_s, u"server"_s}) {
        // The return type is spelled out because a lambda would otherwise return by value, and
        // QTestData cannot be copied; the reference is what the << chain fills.
        const auto row = [&backend](const char *name) -> QTestData & { return QTest::addRow("%s, %s", qPrintable(backend), name); };
        // A, B, C and D; E was deleted, F to H are open, the neighbouring days are out.
        row("the whole shop") << backend << QString() << 4 << 90.0 << 22.5 << u"09:05"_s << u"12:00"_s << 5.6 << 7.0;
        row("小王") << backend << u"小王"_s << 2 << 53.0 << 26.5 << u"09:05"_s << u"11:30"_s << 0.0 << 7.0;
        row("小李") << backend << u"小李"_s << 2 << 37.0 << 18.5 << u"10:10"_s << u"12:00"_s << 5.6 << 0.0;
        row("nobody's") << backend << u"小张"_s << 0 << 0.0 << 0.0 << u"<none>"_s << u"<none>"_s << 0.0 << 0.0;
    }
}

void tst_DayClose::headlineFigures()
{
    QFETCH(QString, backend);
    QFETCH(QString, clerk);
    QFETCH(int, settled);
    QFETCH(double, turnover);
    QFETCH(double, average);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(double, discounts);
    QFETCH(double, other);
    DayFixture day;
    DAY(books, backend, u"headline"_s, &day);
    const DayFigures f = CDayClose(Database::open(books)).Read(day.day, clerk, testNames());
    // Turns an invalid time into a word, so that a row can state that no first or last time is
    // expected.
    const auto time = [](const QDateTime &t) { return t.isValid() ? hm(t) : u"<none>"_s; };
    QCOMPARE(f.settledCount, settled);
    QCOMPARE(f.turnover, turnover);
    // On this day the cash expected is the whole turnover. paymentsOfTheDay() covers a day on
    // which other ways take a share.
    QCOMPARE(f.cashExpected, turnover);
    QCOMPARE(f.average, average);
    QCOMPARE(time(f.firstTime), first);
    QCOMPARE(time(f.lastTime), last);
    QCOMPARE(f.discounts, discounts);
    QCOMPARE(f.otherDishes, other);
}

// Goes through every list of the close for the whole shop, where the clerk passed to Read() is
// empty.
void tst_DayClose::wholeDay()
{
    QFETCH(QString, backend);
    DayFixture day;
    DAY(books, backend, u"wholeday"_s, &day);
    const CDayClose::Names names = testNames();
    const DayFigures f = CDayClose(Database::open(books)).Read(day.day, QString(), names);

    // One entry per clerk with settled orders, and 小李 comes first. Their turnovers, 37.0 and 53.0,
    // make up the 90.0 of the headline.
    QCOMPARE(f.clerks.size(), size_t(2));
    QCOMPARE(f.clerks[0].clerk, u"小李"_s);
    QCOMPARE(f.clerks[0].orders, 2);
    QCOMPARE(f.clerks[0].turnover, 37.0);
    QCOMPARE(f.clerks[1].clerk, u"小王"_s);
    QCOMPARE(f.clerks[1].orders, 2);
    QCOMPARE(f.clerks[1].turnover, 53.0);

    // F was deleted while open, so only G and H are left, and 15.3 + 8.0 gives the 23.3 checked
    // below.
    QCOMPARE(f.open.size(), size_t(2));
    QCOMPARE(f.open[0].number, day.g);
    QCOMPARE(f.open[0].table, u"7号"_s);
    QCOMPARE(f.open[0].clerk, u"小王"_s);
    QCOMPARE(f.open[0].amount, 15.3);
    QCOMPARE(hm(f.open[0].time), u"17:30"_s);
    QCOMPARE(f.open[1].number, day.h);
    QCOMPARE(f.open[1].table, u"8号"_s);
    QCOMPARE(f.open[1].amount, 8.0);
    QCOMPARE(f.openAmount, 23.3);

    QCOMPARE(f.openDeletions.size(), size_t(1));
    const DayFigures::Change &deleted = f.openDeletions[0];
    QCOMPARE(deleted.who, u"小李"_s);
    QCOMPARE(deleted.action, u"删除点菜"_s);
    QCOMPARE(deleted.target, u"6号（单号 %1）"_s.arg(day.f));
    // The amount is optional. The -1 stands in when it is missing, so that case fails the
    // comparison instead of reading an empty optional.
    QCOMPARE(deleted.before.value_or(-1), 3.0);
    // A deletion leaves nothing behind, so there is no amount after it.
    QVERIFY(!deleted.after);
    QCOMPARE(deleted.details, u"删除：桌号 6号，鲜肉扁肉×1"_s);
    QCOMPARE(deleted.time.date(), day.day);

    // Deleting a settled order takes away money already counted, and it is listed apart from the
    // deletion of an open one. 20.0 is what E came to before it went.
    QCOMPARE(f.settledDeletions.size(), size_t(1));
    QCOMPARE(f.settledDeletions[0].who, u"老板"_s);
    QCOMPARE(f.settledDeletions[0].target, u"单号 %1"_s.arg(day.e));
    QCOMPARE(f.settledDeletions[0].before.value_or(-1), 20.0);
    QCOMPARE(f.settledDeletions[0].details, u"删除：菜2×2"_s);

    // The words and amounts agree: five at 3.0 make 15.0, and six at 3.0 less the deduction of 1.0
    // make 17.0.
    QCOMPARE(f.corrections.size(), size_t(1));
    QCOMPARE(f.corrections[0].who, u"老板"_s);
    QCOMPARE(f.corrections[0].target, u"单号 %1"_s.arg(day.d));
    QCOMPARE(f.corrections[0].before.value_or(-1), 15.0);
    QCOMPARE(f.corrections[0].after.value_or(-1), 17.0);
    QCOMPARE(f.corrections[0].details, u"鲜肉扁肉数量: 5 → 6；折让: 0.0 → 1.0；合计: 15.0 → 17.0"_s);

    QCOMPARE(f.expenseChanges.size(), size_t(1));
    QCOMPARE(f.expenseChanges[0].action, u"支出修改"_s);
    QCOMPARE(f.expenseChanges[0].details, u"面粉金额: 8.0 → 9.5；合计: 8.0 → 9.5"_s);

    QCOMPARE(f.expenses.size(), size_t(2));
    QCOMPARE(f.expenses[0].name, u"面粉"_s);
    QCOMPARE(f.expenses[0].amount, 39.5);
    QCOMPARE(f.expenses[1].name, u"鸡鸭"_s);
    QCOMPARE(f.expenses[1].amount, 12.5);
    // 39.5 + 12.5 = 52.0, and the turnover of 90.0 less that leaves the profit of 38.0.
    QCOMPARE(f.expenseTotal, 52.0);
    QCOMPARE(f.profit, 38.0);
}

// With a clerk given, orders and the changes made to them are narrowed to that clerk, and the
// shop's expenses are left out.
void tst_DayClose::oneClerk()
{
    QFETCH(QString, backend);
    DayFixture day;
    DAY(books, backend, u"oneclerk"_s, &day);
    const CDayClose close(Database::open(books));
    const DayFigures wang = close.Read(day.day, u"小王"_s, testNames());
    QCOMPARE(wang.open.size(), size_t(1));
    QCOMPARE(wang.open[0].table, u"7号"_s);
    // The deletion of 小王's settled order by 老板 is on 小王's report; 小李's are not.
    QCOMPARE(wang.settledDeletions.size(), size_t(1));
    QCOMPARE(wang.openDeletions.size(), size_t(0));
    QCOMPARE(wang.corrections.size(), size_t(0));
    // Expenses are the shop's, not a clerk's.
    QVERIFY(wang.expenses.empty());
    QCOMPARE(wang.expenseTotal, 0.0);
    QVERIFY(wang.expenseChanges.empty());

    const DayFigures li = close.Read(day.day, u"小李"_s, testNames());
    QCOMPARE(li.open.size(), size_t(1));
    QCOMPARE(li.open[0].amount, 8.0);
    QCOMPARE(li.openDeletions.size(), size_t(1));
    // The correction of D was made by 老板 but counts here, because a change belongs to the clerk of
    // the order and not to the person who made it.
    QCOMPARE(li.corrections.size(), size_t(1));
    QCOMPARE(li.settledDeletions.size(), size_t(0));

    // A name with a quote is a name, not SQL.
    QCOMPARE(close.Read(day.day, u"小王' or '1'='1"_s, testNames()).settledCount, 0);
}

// The close and the daily statistics work out the same day by different classes and must agree. In
// the sums index 38 is the total, 37 the deduction, held as a negative number, and 36 the other
// dishes.
void tst_DayClose::agreesWithTheStatistics()
{
    QFETCH(QString, backend);
    DayFixture day;
    DAY(books, backend, u"agrees"_s, &day);
    const Database::Handle db = Database::open(books);
    const DayFigures f = CDayClose(db).Read(day.day, QString(), testNames());
    CDailyTotals totals(db);
    const DaySums turnover = totals.Turnover(day.day);
    const DaySums expenses = totals.Expenses(day.day);
    QCOMPARE(Catalogue::formatAmount(f.turnover), Catalogue::formatAmount(turnover[38]));
    // The statistics' sums are plain doubles that may carry a small binary remainder, so they are
    // rounded to the cent before an exact comparison.
    QCOMPARE(Catalogue::roundToCent(turnover[38]), f.turnover);
    QCOMPARE(Catalogue::roundToCent(0.0 - turnover[37]), f.discounts);
    QCOMPARE(Catalogue::roundToCent(turnover[36]), f.otherDishes);
    QCOMPARE(Catalogue::roundToCent(expenses[38]), f.expenseTotal);
    QCOMPARE(Catalogue::roundToCent(turnover[38] - expenses[38]), f.profit);
    // The neighbouring days are not in it.
    QCOMPARE(totals.Turnover(day.day.addDays(-1))[38], 50.0);
    QCOMPARE(totals.Turnover(day.day.addDays(1))[38], 40.0);
}

// Records two closes for one day, reads them back through a new CDayClose, and then checks that a
// close is undone together with the transaction around it.
void tst_DayClose::closeStoredAndFoundAgain()
{
    QFETCH(QString, backend);
    DayFixture day;
    DAY(books, backend, u"stored"_s, &day);
    const Database::Handle db = Database::open(books);
    CDayClose close(db);
    QVERIFY(close.Closes(day.day).empty());
    // A fixed time with odd seconds, so the comparison after reading back also shows that the
    // seconds were kept.
    const QDateTime when(day.day, QTime(21, 15, 7));
    // Record() is given only the cash counted; the expected amount, the orders and the expenses
    // come from the books. The difference is counted less expected: 88.5 - 90.0 = -1.5, negative
    // when cash is short.
    const DayCloseRow first = close.Record(day.day, QString(), 88.5, u"老板"_s, when, testNames());
    QVERIFY(first.number > 0);
    QCOMPARE(first.cashExpected, 90.0);
    QCOMPARE(first.cashCounted, 88.5);
    QCOMPARE(first.difference, -1.5);
    QCOMPARE(first.orders, 4);
    QCOMPARE(first.expenses, 52.0);

    // A close for one clerk stands beside the shop's on the same day and does not replace it.
    const DayCloseRow second = close.Record(day.day, u"小王"_s, 53.0, u"小王"_s, when.addSecs(60), testNames());
    QVERIFY(second.number > first.number);
    QCOMPARE(second.difference, 0.0);

    // Found again the next day, by another reader of the same books.
    const std::vector<DayCloseRow> found = CDayClose(Database::open(books)).Closes(day.day);
    QCOMPARE(found.size(), size_t(2));
    // The closes come back in the order they were recorded.
    QCOMPARE(found[0].number, first.number);
    QCOMPARE(found[0].day, day.day);
    // An empty clerk means the whole shop and must read back as empty.
    QCOMPARE(found[0].clerk, QString());
    QCOMPARE(found[0].who, u"老板"_s);
    QCOMPARE(found[0].time, when);
    QCOMPARE(found[0].turnover, 90.0);
    QCOMPARE(found[0].cashExpected, 90.0);
    QCOMPARE(found[0].cashCounted, 88.5);
    QCOMPARE(found[0].difference, -1.5);
    QCOMPARE(found[1].clerk, u"小王"_s);
    QCOMPARE(found[1].cashCounted, 53.0);
    QVERIFY(close.Closes(day.day.addDays(-1)).empty());

    // A close that fails part-way leaves nothing: the whole action is one transaction.
    {
        // Opened on the same handle that close works on, so what Record() writes belongs to this
        // transaction and is rolled back when outer leaves the scope.
        CTransaction outer(db);
        close.Record(day.day, QString(), 1.0, u"老板"_s, when, testNames());
        // outer is not committed
    }
    QCOMPARE(close.Closes(day.day).size(), size_t(2));
}

void tst_DayClose::tableMadeWhenMissing()
{
    QFETCH(QString, backend);
    // Books of an earlier version, without the table.
    DAY(books, backend, u"missing"_s, nullptr);
    // The table is dropped outside the Database class, each engine in its own way: SQLite accepts
    // a name in square brackets, the server wants double quotes.
    if (backend == u"file"_s) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
        db.setDatabaseName(books);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(u"drop table [日结表]"_s), qPrintable(q.lastError().text()));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"older"_s);
    } else {
        m_server.exec(u"missing"_s, u"drop table \"日结表\""_s);
    }
    DayFixture day;
    day.write(Database::open(books));
    CDayClose close(Database::open(books));
    // Neither opening the books nor writing a day of orders brings the table back.
    QVERIFY(!Database::open(books)->hasTable(CDayClose::TableName()));
    // Without the table there are simply no closes; asking must not fail.
    QVERIFY(close.Closes(day.day).empty());
    // The first close recorded makes the table and must then be found in it.
    const DayCloseRow made = close.Record(day.day, QString(), 90.25, u"老板"_s, QDateTime::currentDateTime(), testNames());
    QVERIFY(made.number > 0);
    const std::vector<DayCloseRow> found = close.Closes(day.day);
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].cashCounted, 90.25); // to the cent, not a single-precision float
    // The table as the program made it is the table tavo-books makes and checks, index and all.
    const BooksTool::Result checked = BooksTool::check(BooksLocation::parse(books, QDir::currentPath()));
    QVERIFY2(checked.ok, qPrintable(checked.message));
}

// A day on which nothing happened, also a leap day: all sums and the average must be zero, the
// times invalid and the lists empty.
void tst_DayClose::emptyDay()
{
    QFETCH(QString, backend);
    DAY(books, backend, u"empty"_s, nullptr);
    const DayFigures f = CDayClose(Database::open(books)).Read(QDate(2020, 2, 29), QString(), testNames());
    QCOMPARE(f.settledCount, 0);
    QCOMPARE(f.turnover, 0.0);
    QCOMPARE(f.average, 0.0);
    QVERIFY(!f.firstTime.isValid());
    QVERIFY(!f.lastTime.isValid());
    QVERIFY(f.open.empty() && f.clerks.empty() && f.expenses.empty() && f.corrections.empty());
    QCOMPARE(f.profit, 0.0);
}

namespace {

// Called by SQLite as each statement starts; context is the list given to sqlite3_trace_v2. The
// expanded text has the bound values in place of the placeholders, so it can be run again under
// "explain query plan" without binding anything. The text is allocated by SQLite, may be null, and
// has to be released with sqlite3_free.
int traced(unsigned, void *context, void *statement, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        static_cast<QStringList *>(context)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

// A hand-made day of mixed payments: the takings per way, the cash expected, what each
// clerk holds, the order whose checkout never closed, a correction's difference, and
// yesterday's open table in today's close.
//
//   order  clerk  total  paid
//   A      小王   16.0   现金 20, change 4
//   B      小李   20.0   微信 20
//   C      小王   37.0   现金 20 + 支付宝 17
//   D      小李   15.0   nothing recorded (未记收款): cash
//   E      小王   12.0   银行卡 12; corrected to 15.0 afterwards
//   Y      小李    6.0   opened yesterday, still open
//
// By hand: 现金 3 tenders 51.0 (16 + 20 + 15), 微信 20.0, 支付宝 17.0, 银行卡 12.0; cash
// received 40.0, change 4.0, cash expected 51.0; 小王 cash 36.0 other 29.0, 小李 cash 15.0
// other 20.0 unrecorded 15.0; E short by 3.0.
void tst_DayClose::paymentsOfTheDay()
{
    QFETCH(QString, backend);
    DAY(books, backend, u"ways"_s, nullptr);
    const Database::Handle db = Database::open(books);
    // The actor is kept for the whole process, not for this book, so it is set back to empty once
    // the orders are entered.
    CChangeLog::SetActor([] { return u"老板"_s; });
    COrderBook book(db);
    const CPayments payments(db);
    // The tenders are stamped with the current time, so the orders are placed on today's date as
    // well.
    const QDate today = QDate::currentDate();
    // Opens, settles and pays one order and returns its number. The order of steps matters: a
    // tender is refused while the order is still open, as waysKept() checks. An empty list of
    // tenders leaves the order as if its checkout had never closed, which is how D is made.
    const auto settle = [&](const QString &clerk, const QString &table, int hour, double price,
                            std::vector<Tender> tenders) {
        // One portion of slot 2 at the given price, so the total is simply that price.
        const OrderForm form = DayFixture::form({{2, {1, price}}});
        const qint64 id = book.Open(form, clerk, table, 0, QDateTime(today, QTime(hour, 0))).order.number;
        const auto settled = book.Settle(id, form, clerk, price);
        if (!settled)
            qWarning("not settled");
        if (!tenders.empty() && !payments.Record({id, table, tenders, clerk, QDateTime::currentDateTime()}))
            qWarning("tenders refused");
        return id;
    };
    // A tender gives the way, the amount due, the amount received and the change: 16.0 paid with
    // 20.0 gives back 4.0.
    settle(u"小王"_s, u"1号"_s, 9, 16.0, {{u"现金"_s, 16.0, 20.0, 4.0}});
    settle(u"小李"_s, u"2号"_s, 10, 20.0, {{u"微信"_s, 20.0, 20.0, 0.0}});
    settle(u"小王"_s, u"3号"_s, 11, 37.0, {{u"现金"_s, 20.0, 20.0, 0.0}, {u"支付宝"_s, 17.0, 17.0, 0.0}});
    const qint64 d = settle(u"小李"_s, u"4号"_s, 12, 15.0, {});
    const qint64 e = settle(u"小王"_s, u"5号"_s, 13, 12.0, {{u"银行卡"_s, 12.0, 12.0, 0.0}});
    // The order now comes to 15.0 while its tender stays at 12.0; this is where the difference of
    // 3.0 comes from.
    QVERIFY(book.Correct(e, DayFixture::form({{2, {1, 15.0}}}), u"小王"_s, 15.0));
    // Two at 3.0 make 6.0. The order was opened yesterday and never settled, so it may appear only
    // among the open ones.
    const qint64 y = book.Open(DayFixture::form({{1, {2, 3.0}}}), u"小李"_s, u"6号"_s, 0,
                               QDateTime(today.addDays(-1), QTime(21, 0))).order.number;
    CChangeLog::SetActor({});

    CDayClose close(db);
    const DayFigures f = close.Read(today, QString(), testNames());
    QStringList ways;
    for (const DayFigures::Way &w : f.ways)
        ways << u"%1 %2 %3"_s.arg(w.way).arg(w.tenders).arg(Catalogue::formatAmount(w.amount));
    // D has no tender but counts as the third under 现金, since an order with nothing recorded is
    // taken as cash.
    QCOMPARE(ways, (QStringList{u"现金 3 51.0"_s, u"微信 1 20.0"_s, u"支付宝 1 17.0"_s, u"银行卡 1 12.0"_s}));
    // 16 + 20 + 37 + 15 + 15 = 103, with E at its corrected total. The ways add up to 100, and the
    // missing 3.0 is what E is short by.
    QCOMPARE(f.turnover, 103.0);
    QCOMPARE(f.cashReceived, 40.0);
    QCOMPARE(f.changeGiven, 4.0);
    // 40.0 received less 4.0 change is 36.0, and the 15.0 of D taken as cash brings it to 51.0.
    QCOMPARE(f.cashExpected, 51.0);
    QCOMPARE(f.unrecorded.size(), size_t(1));
    QCOMPARE(f.unrecorded.front().number, d);
    QCOMPARE(f.unrecorded.front().table, u"4号"_s);
    QCOMPARE(f.unrecordedAmount, 15.0);
    QCOMPARE(f.differences.size(), size_t(1));
    QCOMPARE(f.differences.front().number, e);
    QCOMPARE(f.differences.front().Text(), u"修改后应收与已收差 3.0 元"_s);
    QStringList clerks;
    for (const DayFigures::ClerkMoney &c : f.clerkMoney)
        clerks << u"%1 %2 %3 %4"_s.arg(c.clerk, Catalogue::formatAmount(c.cash), Catalogue::formatAmount(c.other),
                                       Catalogue::formatAmount(c.unrecorded));
    // Sorted here so that the test does not depend on the order in which clerks are listed.
    clerks.sort();
    // The unrecorded 15.0 of 小李 is part of the cash figure, not an addition to it. 小王 holds 16 +
    // 20 in cash and 17 + 12 in other ways.
    QCOMPARE(clerks, (QStringList{u"小李 15.0 20.0 15.0"_s, u"小王 36.0 29.0 0.0"_s}));
    // Yesterday's table still open is money not yet in.
    QCOMPARE(f.open.size(), size_t(1));
    QCOMPARE(f.open.front().number, y);
    bool dated = false;
    // An open order from another day must show its date before the time, in the third column of
    // 未结账. The flag stays false if the section is absent, so that fails too.
    for (const ReportSection &s : CDayClose::Report(f, std::nullopt, std::nullopt))
        if (s.title == u"未结账"_s)
            dated = s.rows.front()[2].text == QDateTime(today.addDays(-1), QTime(21, 0)).toString(u"MM-dd HH:mm"_s);
    QVERIFY(dated);

    // One clerk's close: their own orders and money.
    const DayFigures wang = close.Read(today, u"小王"_s, testNames());
    QCOMPARE(wang.cashExpected, 36.0);
    QCOMPARE(wang.ways.front().amount, 36.0);
    // The unrecorded order and the open table both belong to 小李, so neither may appear on this
    // close.
    QVERIFY(wang.unrecorded.empty());
    QVERIFY(wang.open.empty());

    // The statistics' list per way over the day, read on a connection of its own.
    const PaymentRange range = PaymentTotals::ReadRange(books, today.addDays(-1), today);
    QCOMPARE(range.ways, (QStringList{u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行卡"_s}));
    QCOMPARE(range.days.size(), size_t(2));
    // Yesterday's only order is still open, so the day is listed with zeros rather than left out.
    QCOMPARE(range.days[0], (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    // The card stands at 12.0, what was actually paid, and not at the 15.0 the order was corrected
    // to.
    QCOMPARE(range.days[1], (std::vector<double>{51.0, 20.0, 17.0, 15.0 - 3.0}));
    QCOMPARE(range.totals, range.days[1]);

    // The close keeps the float in what was expected.
    const DayCloseRow row = close.Record(today, QString(), 150.0, u"老板"_s, QDateTime::currentDateTime(), testNames(), 100.0);
    // The last argument, 100.0, is the float: 51.0 + 100.0 = 151.0 expected, and 150.0 counted is
    // 1.0 short.
    QCOMPARE(row.cashExpected, 151.0);
    QCOMPARE(row.difference, -1.0);
}

// Books from before the ways of payment: every order paid in cash, nothing 未记收款; the
// first settle makes the tables, and the ways are the delivered ones.
void tst_DayClose::olderBooksReadAsCash()
{
    QFETCH(QString, backend);
    DayFixture day;
    DAY(books, backend, u"older"_s, &day);
    const Database::Handle db = Database::open(books);
    // The brackets serve both engines here because the statement goes through Database and not
    // straight to the engine as in tableMadeWhenMissing().
    Database::run(*db, u"drop table [收款表]"_s);
    Database::run(*db, u"drop table [收款方式表]"_s);
    QVERIFY(!db->hasTable(CPayments::TendersTable()));
    CDayClose close(db);
    DayFigures f = close.Read(day.day, QString(), testNames());
    // Without tender records the whole 90.0 is one line of cash, and no order is reported as
    // unrecorded, since nothing could have been recorded.
    QCOMPARE(f.ways.size(), size_t(1));
    QCOMPARE(f.ways.front().way, u"现金"_s);
    QCOMPARE(f.ways.front().amount, 90.0);
    QCOMPARE(f.cashExpected, 90.0);
    QVERIFY(f.unrecorded.empty());
    const PaymentRange range = PaymentTotals::ReadRange(books, day.day, day.day);
    // Ways without money are listed as well, so the totals have a zero for each of the other
    // three.
    QCOMPARE(range.ways, CPayments::DefaultWays());
    QCOMPARE(range.totals, (std::vector<double>{90.0, 0.0, 0.0, 0.0}));
    QVERIFY(!db->hasTable(CPayments::TendersTable())); // reading made nothing

    // A settle on such books makes the tables in its own transaction.
    COrderBook book(db);
    const OrderForm form = DayFixture::form({{2, {1, 10.0}}});
    const qint64 id = book.Open(form, u"小王"_s, u"9号"_s, 0, QDateTime(day.day, QTime(19, 0))).order.number;
    QVERIFY(book.Settle(id, form, u"小王"_s, 10.0));
    QVERIFY(db->hasTable(CPayments::TendersTable()));
    QCOMPARE(CPayments(db).ShownWays(), CPayments::DefaultWays());
    f = close.Read(day.day, QString(), testNames());
    // The new order of 10.0 joins the 90.0 as cash even though no tender exists for it yet.
    QCOMPARE(f.cashExpected, 100.0);
    // The table now exists, so a missing tender means something for the new order. The four
    // settled before it have none either, yet they must not turn into unrecorded ones.
    QCOMPARE(f.unrecorded.size(), size_t(1)); // its checkout has not closed yet
    QCOMPARE(f.unrecorded.front().table, u"9号"_s);
}

// The ways of payment as the administrator keeps them, on both engines: each change one
// transaction, cash first and fixed, a way used kept.
void tst_DayClose::waysKept()
{
    QFETCH(QString, backend);
    DAY(books, backend, u"ways"_s, nullptr);
    const Database::Handle db = Database::open(books);
    const CPayments p(db);
    using O = CPayments::Outcome;
    // Lists the ways in their order and marks a hidden one with a trailing "-", so one comparison
    // covers names, order and visibility.
    const auto names = [&p] {
        QStringList list;
        for (const PaymentWay &w : p.Ways())
            list << w.name + (w.hidden ? u"-"_s : QString());
        return list;
    };
    // Looks up a way's number by its present name and gives 0 when there is none.
    const auto number = [&p](const QString &name) {
        for (const PaymentWay &w : p.Ways())
            if (w.name == name)
                return w.number;
        return qint64(0);
    };
    qint64 added = 0;
    // The spaces around the name must be trimmed, as the list below shows.
    QCOMPARE(p.AddWay(u" 美团 "_s, &added), O::Done);
    QVERIFY(added > 0);
    // A name already in the list is refused, so two ways cannot share one.
    QCOMPARE(p.AddWay(u"微信"_s), O::Taken);
    QCOMPARE(p.RenameWay(number(u"银行卡"_s), u"刷卡"_s), O::Done);
    // Far more steps up than there are places: the move stops just below 现金, which keeps the first
    // place.
    QCOMPARE(p.MoveWay(added, -10), O::Done);
    QCOMPARE(names(), (QStringList{u"现金"_s, u"美团"_s, u"微信"_s, u"支付宝"_s, u"刷卡"_s}));
    QCOMPARE(p.MoveWay(number(u"现金"_s), 2), O::Cash);
    QCOMPARE(p.HideWay(number(u"现金"_s), true), O::Cash);
    QCOMPARE(p.HideWay(number(u"支付宝"_s), true), O::Done);
    QCOMPARE(p.ShownWays(), (QStringList{u"现金"_s, u"美团"_s, u"微信"_s, u"刷卡"_s}));

    // 美团 took an order's money: it stays; 刷卡 did not: it goes.
    COrderBook book(db);
    const OrderForm form = DayFixture::form({{2, {1, 10.0}}});
    const qint64 id = book.Open(form, u"小王"_s, u"1号"_s, 0, QDateTime::currentDateTime()).order.number;
    QVERIFY(book.Settle(id, form, u"小王"_s, 10.0));
    QVERIFY(p.Record({id, u"1号"_s, {{u"美团"_s, 10.0, 10.0, 0.0}}, u"小王"_s, QDateTime::currentDateTime()}));
    QCOMPARE(p.RemoveWay(added), O::Taken);
    QCOMPARE(p.RemoveWay(number(u"刷卡"_s)), O::Done);
    // The name is no longer in the list, so number() gives 0, and a number that belongs to no way
    // is answered with Gone.
    QCOMPARE(p.RemoveWay(number(u"刷卡"_s)), O::Gone);
    QCOMPARE(names(), (QStringList{u"现金"_s, u"美团"_s, u"微信"_s, u"支付宝-"_s}));
    // A tender recorded again replaces the one before; an open order takes none.
    QVERIFY(p.Record({id, u"1号"_s, {{u"现金"_s, 10.0, 20.0, 10.0}}, u"小王"_s, QDateTime::currentDateTime()}));
    QCOMPARE(p.Of(id)->tenders.size(), size_t(1));
    // Cash() is the 10.0 due, not the 20.0 handed over.
    QCOMPARE(p.Of(id)->Cash(), 10.0);
    const qint64 open = book.Open(form, u"小王"_s, u"2号"_s, 0, QDateTime::currentDateTime()).order.number;
    QVERIFY(!p.Record({open, u"2号"_s, {{u"现金"_s, 10.0, 10.0, 0.0}}, u"小王"_s, QDateTime::currentDateTime()}));
    // An order without tenders gives nothing, so callers have to test the result before using it.
    QVERIFY(!p.Of(open));
}

// Records each statement a close runs, then asks SQLite how it would carry out every select among
// them. A condition that stops an index from being used fails here, long before books grow large
// enough for it to be felt.
void tst_DayClose::readsOnlyTheDayThroughIndexes()
{
    DayFixture day;
    DAY(books, u"file"_s, u"plans"_s, &day);
    const Database::Handle db = Database::open(books);
    // handle() gives a QVariant that holds a sqlite3 pointer, so data() is the address of that
    // pointer and has to be dereferenced once.
    auto *handle = *static_cast<sqlite3 *const *>(db->db().driver()->handle().data());
    QVERIFY(handle);
    QStringList statements;
    // The trace belongs to a single connection. It sees these statements because CDayClose works
    // on the same db.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traced, &statements);
    CDayClose close(db);
    close.Read(day.day, QString(), testNames());
    close.Read(day.day, u"小王"_s, testNames());
    close.Record(day.day, QString(), 1.0, u"老板"_s, QDateTime::currentDateTime(), testNames());
    close.Closes(day.day);
    // Must be off before the plans are asked for: those statements would otherwise be traced too
    // and appended to the very list the loop below walks.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // Every read of the books' tables goes through an index; none walks a table.
    int reads = 0;
    QSqlQuery plan(db->db());
    for (const QString &sql : std::as_const(statements)) {
        // Writes have no plan of interest here, and lookups in sqlite_master concern the schema,
        // not the shop's data.
        if (!sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive) || sql.contains(u"sqlite_master"_s))
            continue;
        // The shop's few ways of payment are a list read whole, not a table filtered.
        if (sql.contains(u"from [收款方式表]"_s))
            continue;
        ++reads;
        QVERIFY2(plan.exec(u"explain query plan "_s + sql), qPrintable(sql));
        while (plan.next()) {
            // Column 3 is the text of the step. SCAN means walking a whole table or index, SEARCH
            // going straight to the matching rows.
            const QString step = plan.value(3).toString();
            QVERIFY2(!step.startsWith(u"SCAN"_s), qPrintable(step + u"\n"_s + sql));
        }
        plan.finish();
    }
    // Guards against an empty pass: if the trace caught nothing, the loop above would have had
    // nothing to fail on.
    QVERIFY2(reads >= 8, qPrintable(statements.join(u'\n')));
}

// Builds the report from figures filled in by hand, without any books, so only the layout and the
// wording are tested.
void tst_DayClose::reportSections()
{
    DayFigures f;
    f.day = QDate(2026, 3, 1);
    f.settledCount = 3;
    f.turnover = 61.3;
    f.cashExpected = 61.3;
    f.expenseTotal = 11.0;
    f.profit = 50.3;
    f.open.push_back({9, QDateTime(f.day, QTime(19, 5)), u"3号"_s, u"小王"_s, 12.5});
    f.openAmount = 12.5;
    DayCloseRow last;
    last.time = QDateTime(f.day, QTime(22, 1));
    last.who = u"老板"_s;
    last.cashCounted = 60.0;
    last.difference = -1.3;
    // The cash counted, 60.0, is given apart from the figures. Against the expected 61.3 the
    // report must work out -1.3 itself.
    const std::vector<ReportSection> report = CDayClose::Report(f, 60.0, last);
    // Returns a pointer into report, which stays unchanged for the rest of the test, or null when
    // there is no such section.
    const auto find = [&report](const QString &title) -> const ReportSection * {
        for (const ReportSection &s : report) {
            if (s.title == title)
                return &s;
        }
        return nullptr;
    };
    const ReportSection *cash = find(u"现金"_s);
    QVERIFY(cash);
    QCOMPARE(cash->rows[0][0].text, u"应有现金(元)"_s);
    QCOMPARE(cash->rows[0][1].text, u"61.3"_s);
    QCOMPARE(cash->rows[1][1].number, 60.0);
    QCOMPARE(cash->rows[2][1].text, u"-1.3"_s);
    // The row for the last close joins its time, in the lists' short format, and the person who
    // made it.
    QCOMPARE(cash->rows[3][1].text, u"26-03-01 22:01 老板"_s);
    const ReportSection *open = find(u"未结账"_s);
    QVERIFY(open);
    // One open order and a closing row with the sum, which here equals the single amount.
    QCOMPARE(open->rows.size(), size_t(2));
    QCOMPARE(open->rows[0][0].text, u"3号"_s);
    QCOMPARE(open->rows[0][4].kind, ReportCell::Kind::Amount);
    QCOMPARE(open->rows[1][4].text, u"12.5"_s);
    const ReportSection *spent = find(u"支出"_s);
    QVERIFY(spent);
    // The last row of the section is the profit, 61.3 - 11.0 = 50.3.
    QCOMPARE(spent->rows.back()[1].text, u"50.3"_s);
    // One clerk's report has no shop expenses or profit.
    f.clerk = u"小王"_s;
    for (const ReportSection &s : CDayClose::Report(f, std::nullopt, std::nullopt))
        QVERIFY(s.title != u"支出"_s);
    QCOMPARE(CDayClose::Title(f), u"日结报表 2026-03-01 营业员：小王"_s);
}

// Each row gives a table, a record before and after, and the words expected for the change. Dishes
// and items go by the shop's names from testNames(), never by their column.
void tst_DayClose::changeWords_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonObject>("before");
    QTest::addColumn<QJsonObject>("after");
    QTest::addColumn<QString>("words");

    const QString orders = u"主体表"_s;
    const QString spent = u"支出表"_s;
    QTest::newRow("a dish's quantity by its name") << orders << QJsonObject{{u"扁肉数量"_s, 5}}
                                                    << QJsonObject{{u"扁肉数量"_s, 6}} << u"鲜肉扁肉数量: 5 → 6"_s;
    // The deduction is stored as a negative number but read by people as an amount taken off.
    QTest::newRow("the deduction, shown positive") << orders << QJsonObject{{u"其它6"_s, 0}}
                                                    << QJsonObject{{u"其它6"_s, -7.3}} << u"折让: 0.0 → 7.3"_s;
    QTest::newRow("other dishes, one decimal") << orders << QJsonObject{{u"其它5"_s, 0}}
                                                << QJsonObject{{u"其它5"_s, 7.33}} << u"其它: 0.0 → 7.3"_s;
    // The digit in 盒饭1 is part of a column's name and not a slot number; the name shown has to
    // come from slot 25.
    QTest::newRow("slot 25 is 盒饭1's column") << orders << QJsonObject{{u"盒饭1数量"_s, 1}}
                                               << QJsonObject{{u"盒饭1数量"_s, 2}} << u"菜25数量: 1 → 2"_s;
    QTest::newRow("slot 27 is 青菜1's column") << orders << QJsonObject{{u"青菜1单价"_s, 4}}
                                               << QJsonObject{{u"青菜1单价"_s, 4.5}} << u"菜27单价: 4.0 → 4.5"_s;
    QTest::newRow("an other line's price") << orders << QJsonObject{{u"其它1"_s, 2}} << QJsonObject{{u"其它1"_s, 2.5}}
                                           << u"菜33单价: 2.0 → 2.5"_s;
    // The menu has no name for slot 5, so its place in the list stands in for one.
    QTest::newRow("an unnamed slot by its place") << orders << QJsonObject{{u"炸扁肉数量"_s, 0}}
                                                  << QJsonObject{{u"炸扁肉数量"_s, 1}} << u"第5项数量: 0 → 1"_s;
    // In this table the column 桌号 holds the clerk and 桌位 the table's label, so 桌号 must come out as
    // 营业员, and the next row's 桌位 as 桌号.
    QTest::newRow("the clerk column") << orders << QJsonObject{{u"桌号"_s, u"小王"_s}}
                                      << QJsonObject{{u"桌号"_s, u"小李"_s}} << u"营业员: 小王 → 小李"_s;
    QTest::newRow("the table label") << orders << QJsonObject{{u"桌位"_s, u"3号"_s}} << QJsonObject{{u"桌位"_s, u"5号"_s}}
                                     << u"桌号: 3号 → 5号"_s;
    QTest::newRow("the total") << orders << QJsonObject{{u"合计"_s, 16}} << QJsonObject{{u"合计"_s, 17.3}}
                               << u"合计: 16.0 → 17.3"_s;
    // QJsonObject sorts its keys, so the order of the words cannot come from the record. It
    // follows the slots, with the total last.
    QTest::newRow("in slot order, not the record's") << orders
                                                     << QJsonObject{{u"蒸饺数量"_s, 1}, {u"扁肉数量"_s, 1}, {u"合计"_s, 13}}
                                                     << QJsonObject{{u"蒸饺数量"_s, 2}, {u"扁肉数量"_s, 0}, {u"合计"_s, 20}}
                                                     << u"鲜肉扁肉数量: 1 → 0；菜2数量: 1 → 2；合计: 13.0 → 20.0"_s;
    QTest::newRow("unchanged values are left out")
        << orders << QJsonObject{{u"扁肉数量"_s, 1}, {u"其它5数量"_s, 1}}
        << QJsonObject{{u"扁肉数量"_s, 1}, {u"其它5数量"_s, 1}} << u"无变化"_s;
    // An empty record after the change means a deletion. What was held is then listed without
    // arrows, a quantity of zero is left out, and the deduction of -2 shows as 2.0.
    QTest::newRow("a deleted order lists what it held")
        << orders
        << QJsonObject{{u"桌位"_s, u"6号"_s}, {u"扁肉数量"_s, 1}, {u"蒸饺数量"_s, 0}, {u"其它5"_s, 7}, {u"其它6"_s, -2}}
        << QJsonObject{} << u"删除：桌号 6号，鲜肉扁肉×1，其它 7.0，折让 2.0"_s;
    // Among expenses 名称33 is the amount of item 1, 32 columns after its count, while 名称5 in the
    // next row is the count of item 5.
    QTest::newRow("an expense item's amount") << spent << QJsonObject{{u"名称33"_s, 8}} << QJsonObject{{u"名称33"_s, 9.5}}
                                              << u"面粉金额: 8.0 → 9.5"_s;
    QTest::newRow("an expense item's count") << spent << QJsonObject{{u"名称5"_s, 1}} << QJsonObject{{u"名称5"_s, 3}}
                                             << u"鸡鸭数量: 1 → 3"_s;
    // For item 33 the amount is in 其它7 and the count in 其它1, and the amount is named first.
    QTest::newRow("an expense's other items") << spent << QJsonObject{{u"其它7"_s, 1}, {u"其它1"_s, 1}}
                                              << QJsonObject{{u"其它7"_s, 2}, {u"其它1"_s, 2}}
                                              << u"料33金额: 1.0 → 2.0；料33数量: 1 → 2"_s;
    // The date is shown as it is stored, seconds included, and an empty note simply leaves nothing
    // before the arrow.
    QTest::newRow("an expense's date, note and total")
        << spent << QJsonObject{{u"名称B"_s, u"2026-03-01 08:00:00"_s}, {u"名称C"_s, u""_s}, {u"其它13"_s, 8}}
        << QJsonObject{{u"名称B"_s, u"2026-03-02 08:00:00"_s}, {u"名称C"_s, u"买菜"_s}, {u"其它13"_s, 9}}
        << u"日期: 2026-03-01 08:00:00 → 2026-03-02 08:00:00；备注:  → 买菜；合计: 8.0 → 9.0"_s;
    // 名称37 is the amount of item 5, 37 less 32. The total in 其它13 is not repeated among the items.
    QTest::newRow("a deleted expense lists its items")
        << spent << QJsonObject{{u"名称33"_s, 30}, {u"名称37"_s, 12.5}, {u"其它13"_s, 42.5}} << QJsonObject{}
        << u"删除：面粉 30.0，鸡鸭 12.5"_s;
}

// Compares the whole text first, then takes it apart to see that no column name slipped through.
void tst_DayClose::changeWords()
{
    QFETCH(QString, table);
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, after);
    QFETCH(QString, words);
    ChangeEntry e;
    e.table = table;
    e.before = before;
    e.after = after;
    const CDayClose::Names names = testNames();
    const QString text = e.Differences(names.menu, names.expenseItems);
    QCOMPARE(text, words);
    // Never a column's name where the shop has a word for it.
    for (const QString &part : text.split(u"；"_s)) {
        // The field is what stands before the first ": ". A deletion uses the full-width colon, so
        // there the part stays whole.
        const QString field = part.section(u": "_s, 0, 0);
        // 合计 is excepted because the column and the shop's word for it are the same.
        for (const QString &column : before.keys() + after.keys())
            QVERIFY2(field != column || column == u"合计"_s, qPrintable(text));
    }
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_DayClose)

#include "tst_dayclose.moc"
