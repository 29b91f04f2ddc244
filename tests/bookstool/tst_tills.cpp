// The data layer on both engines: the same cashier actions on a file and on a server, and
// two tills as two processes on one set of books.

#include "AccountBook.h"
#include "BooksSchema.h"
#include "BooksTool.h"
#include "ChangeLog.h"
#include "DBException.h"
#include "DailyTotals.h"
#include "DataSource.h"
#include "ExpenseBook.h"
#include "Database.h"
#include "OrderBook.h"
#include "PgServer.h"
#include "TableBook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Only slots 1 and 2 are filled; the rest keep what a default OrderForm holds. The form carries no
// total, so callers pass it to Settle themselves: formOf(3, 6.5) goes with 19.5.
OrderForm formOf(int qty1, double price1, int qty2 = 0, double price2 = 0.0)
{
    OrderForm f;
    f.qty[1] = qty1;
    f.price[1] = price1;
    f.qty[2] = qty2;
    f.price[2] = price2;
    return f;
}

// The child is looked for beside the test executable, so both must be built into the same
// directory. The path needs a running application object, which the main macro at the end
// provides.
QString childProgram() { return QCoreApplication::applicationDirPath() + u"/tavo_tillchild"_s; }

} // namespace

// Qt Test runs the private slots in the order declared, and runs each one named with _data first
// to fill the rows of its partner. The tests share one server and one temporary directory but name
// their books differently, so no test depends on rows another has written.
class tst_Tills : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    // Qt Test calls this by its name before the first test, wherever it is declared.
    void initTestCase();
    void cashierActions_data();
    void cashierActions();
    void extrasAndTotals_data();
    void extrasAndTotals();
    void undoSettle_data();
    void undoSettle();
    void expenses_data();
    void expenses();
    void accounts_data();
    void accounts();
    void tables_data();
    void tables();
    void twoTillsOpenAndSettle_data();
    void twoTillsOpenAndSettle();
    void settleRacesDelete_data();
    void settleRacesDelete();
    void serverFaults_data();
    void serverFaults();
    void connectionLost();
    void dialect_data();
    void dialect();
    void statementsAsTheDriver_data();
    void statementsAsTheDriver();

private:
    void addBackends();
    // New books of the backend: their name for Database::open. Empty when the test skipped
    // or failed (the caller returns).
    QString makeBooks(const QString &backend, const QString &name);

    // One server serves the whole run. makeBooks calls start() before each server database it
    // makes, so a start on a running server has to succeed as well.
    PgServer m_server;
    // Holds the book files, the go files of the child processes and the home directory set in
    // initTestCase. QTemporaryDir removes it all when the test object is destroyed.
    QTemporaryDir m_dir;
    // Why the server did not start, set by makeBooks and read by BOOKS to choose between a skip
    // and a failure.
    QString m_skip;
};

// The shared table of the tests that run on both engines: each runs once with "file" and once with
// "server". makeBooks compares the value with "file" and takes anything else for the server.
void tst_Tills::addBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("server") << u"server"_s;
}

// The returned name is a file path or a server address, and Database::open takes either. Tests
// call this through BOOKS, which has to be a macro because QSKIP and QFAIL return from the
// function they are written in.
QString tst_Tills::makeBooks(const QString &backend, const QString &name)
{
    if (backend == u"file"_s) {
        const QString path = m_dir.filePath(name + u".uvu"_s);
        // Data rows of one test reuse the name, so the file of the row before must go for the new
        // books to start from the delivered state.
        QFile::remove(path);
        QString error;
        if (!BooksSchema::writeDelivered(path, &error))
            qWarning("%s", qPrintable(error));
        return QFile::exists(path) ? path : QString();
    }
    QString skip, failure;
    if (!m_server.start(&skip, &failure)) {
        // A skip reason wins over a failure. BOOKS tells them apart by the first characters of
        // this text, so a change to the wording of the server's skip message must keep that
        // beginning, or a missing server turns into a failed test.
        m_skip = skip.isEmpty() ? failure : skip;
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return QString();
    }
    // Names come back here too: statementsAsTheDriver asks for "statements" once per data row,
    // four times on the server.
    const QString url = m_server.createDatabase(name);
    // The new database gets its tables from the same init that the tool offers. If that fails,
    // m_skip is not set here and the empty name leads BOOKS to its failure branch.
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
    if (!made.ok) {
        qWarning("%s", qPrintable(made.message));
        return QString();
    }
    return url;
}

// Reached from a test body: a server that is not installed skips, any other failure fails.
#define BOOKS(var, backend, name)                                         \
    const QString var = makeBooks(backend, name);                         \
    if (var.isEmpty()) {                                                  \
        if (m_skip.startsWith(u"没有"_s))                                  \
            QSKIP(qPrintable(m_skip));                                    \
        QFAIL("the books were not made");                                 \
    }

void tst_Tills::cashierActions_data() { addBackends(); }

// Takes order a through its whole life (opened, modified, settled, corrected, deleted) and keeps b
// open as the counterexample. Each action is also tried in a state where it must refuse, which it
// reports by an empty or false result and not by an exception.
void tst_Tills::cashierActions()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"actions"_s);
    // The change record asks this function who is acting. The clerk named in the single calls does
    // not count there: the entries checked below carry this name.
    CChangeLog::SetActor([] { return u"甲"_s; });
    COrderBook book(Database::open(path));
    const QDateTime now = QDateTime::fromString(u"2026-03-04 12:30:15"_s, u"yyyy-MM-dd HH:mm:ss"_s);

    // The 0 before the time means that no extras pair belongs to the order; extrasAndTotals passes
    // a real key in its place.
    const OpenOrder a = book.Open(formOf(2, 6.5), u"甲"_s, u"3号桌"_s, 0, now);
    const OpenOrder b = book.Open(formOf(1, 10.0), u"甲"_s, u"外卖"_s, 0, now);
    QVERIFY(a.order.number > 0);
    QVERIFY(b.order.number > a.order.number);
    QCOMPARE(book.TableOf(a.order.number), u"3号桌"_s);
    const auto found = book.Find(a.order.number);
    QVERIFY(found);
    QCOMPARE(found->time, now);
    QCOMPARE(found->qty[1], 2);
    QCOMPARE(found->price[1], 6.5);
    QCOMPARE(book.OpenOrders().size(), size_t(2));

    const auto modified = book.Modify(a.order.number, formOf(3, 6.5), u"甲"_s, u"5号桌"_s);
    QVERIFY(modified);
    QCOMPARE(modified->table, u"5号桌"_s);
    QCOMPARE(modified->order.qty[1], 3);

    const auto settled = book.Settle(a.order.number, formOf(3, 6.5), u"乙"_s, 19.5);
    QVERIFY(settled);
    QCOMPARE(settled->order.total, 19.5);
    // Settling keeps the time the order was opened at, and with it the day the order is counted
    // on.
    QCOMPARE(settled->order.time, now);
    // The table marker is gone; its label stays with what is handed to the receipt.
    QCOMPARE(settled->table, u"5号桌"_s);
    QCOMPARE(book.TableOf(a.order.number), QString());
    // What another till has settled or deleted is not acted on again.
    QVERIFY(!book.Settle(a.order.number, formOf(3, 6.5), u"乙"_s, 19.5));
    QVERIFY(!book.Modify(a.order.number, formOf(1, 1.0), u"甲"_s, u"x"_s));
    QVERIFY(!book.Delete(a.order.number));
    // The three refused calls left the settled row alone: the total is still 3 x 6.5 = 19.5.
    QCOMPARE(book.Find(a.order.number)->total, 19.5);

    // Correct works on settled orders only and takes the new total from the caller, here 2 x 6.5 =
    // 13.0. Modify is its counterpart for open orders.
    const auto corrected = book.Correct(a.order.number, formOf(2, 6.5), u"甲"_s, 13.0);
    QVERIFY(corrected);
    QCOMPARE(corrected->total, 13.0);
    QVERIFY(!book.Correct(b.order.number, formOf(2, 6.5), u"甲"_s, 13.0)); // still open

    // Delete takes open orders and DeleteSettled settled ones. A second call on the same number
    // finds nothing and returns false.
    QVERIFY(book.Delete(b.order.number));
    QVERIFY(!book.Find(b.order.number));
    QVERIFY(!book.Delete(b.order.number));
    QVERIFY(book.DeleteSettled(a.order.number));
    QVERIFY(!book.DeleteSettled(a.order.number));
    QVERIFY(book.OpenOrders().empty());

    // Each change is in the change record, newest first, with its amounts.
    const auto log = CChangeLog(book.Connection()).List(QDate(2000, 1, 1), QDate::currentDate().addDays(1));
    QStringList actions;
    for (const ChangeEntry &e : log)
        actions << e.action;
    // Four entries, read backwards in time: a deleted after settling, b deleted while open, a
    // corrected, a modified. Opening and settling write no entry, and neither do the refused
    // calls.
    QCOMPARE(actions, (QStringList{u"删除记录"_s, u"删除点菜"_s, u"完成修改>>"_s, u"完成修改"_s}));
    QCOMPARE(log.at(0).who, u"甲"_s);
    QCOMPARE(log.at(0).amountBefore.value_or(-1), 13.0);
    // A deletion has an amount before and none after, so the optional is empty and not 0.
    QVERIFY(!log.at(0).amountAfter);
    QCOMPARE(log.at(2).amountBefore.value_or(-1), 19.5);
    QCOMPARE(log.at(2).amountAfter.value_or(-1), 13.0);
    QCOMPARE(log.at(3).before.value(u"桌位"_s).toString(), u"3号桌"_s);
    QCOMPARE(log.at(3).after.value(u"桌位"_s).toString(), u"5号桌"_s);
    QCOMPARE(log.at(3).before.value(u"时间"_s).toString(), u"2026-03-04 12:30:15"_s);
    QVERIFY(log.at(3).time.isValid());
    // The actor is static and would outlive this test, so it is cleared for the tests that follow.
    CChangeLog::SetActor({});
}

void tst_Tills::extrasAndTotals_data() { addBackends(); }

void tst_Tills::extrasAndTotals()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"extras"_s);
    COrderBook book(Database::open(path));
    const QDate day(2026, 5, 6);
    const QDateTime noon(day, QTime(12, 0));

    // The first index is the row of the pair, 1 or 2, and the second the dish slot. The sum is 2 x
    // 3.0 + 1 x 4.0 = 10.0.
    PickedExtras picked;
    picked.qty[1][4] = 2;
    picked.price[1][4] = 3.0;
    picked.qty[2][1] = 1;
    picked.price[2][1] = 4.0;
    // Key 0 with no previous pick makes a new pair. The returned key is what ties the pair to the
    // order in Open.
    const auto pick = book.PickExtras(0, std::nullopt, picked, noon);
    QVERIFY(pick);
    QVERIFY(pick->key > 0);
    QCOMPARE(pick->sum, 10.0);
    OrderForm form = formOf(1, 8.0);
    // The order carries its extras as one item in slot 37 at the price of their sum, so the bill
    // is 8.0 + 10.0 = 18.0.
    form.qty[37] = 1;
    form.price[37] = pick->sum;
    const OpenOrder o = book.Open(form, u"甲"_s, u"1号桌"_s, pick->key, noon);
    QVERIFY(o.extras.first && o.extras.second);
    QCOMPARE(o.extras.first->number, pick->key);
    QCOMPARE(book.ExtrasOf(o.order.number).second->number, o.extras.second->number);
    // The ordering page's load: the order and its pair's key in one read.
    const OpenOrder plain = book.Open(formOf(2, 3.0), u"甲"_s, u"3号桌"_s, 0, noon);
    // One expected result of the load: whether the order exists and which pair key comes with it.
    struct Load
    {
        qint64 id;
        bool found;
        qint64 key;
    };
    // An order with a pair, one without, and a number far above those given out. The last two both
    // yield key 0, so only the order itself tells a missing order from one without extras.
    for (const Load &c : {Load{o.order.number, true, pick->key}, Load{plain.order.number, true, 0},
                          Load{plain.order.number + 1000, false, 0}}) {
        const COrderBook::WithExtraKey loaded = book.FindWithExtraKey(c.id);
        QCOMPARE(bool(loaded.order), c.found);
        QCOMPARE(loaded.extraKey, c.key);
        if (c.found) {
            QCOMPARE(loaded.order->number, qint32(c.id));
            const std::optional<OrderRow> found = book.Find(c.id);
            // Slots count from 1 to 38 here, while the day sums further down count from 0.
            for (int slot = 1; slot <= 38; ++slot) {
                QCOMPARE(loaded.order->qty[slot], found->qty[slot]);
                QCOMPARE(loaded.order->price[slot], found->price[slot]);
            }
            QCOMPARE(loaded.order->time, found->time);
            QCOMPARE(loaded.order->total, 0.0);
            // In the order row this field holds the clerk who opened it. The table's label lives
            // in the separate marker row and is read with TableOf.
            QCOMPARE(loaded.order->table, u"甲"_s);
        }
    }
    QVERIFY(book.Delete(plain.order.number));

    const auto settled = book.Settle(o.order.number, form, u"乙"_s, 18.0);
    QVERIFY(settled);
    // The pair is handed back with the settled order although its rows are removed from the books
    // by the same call; the receipt and a later undo can only get it from here.
    QVERIFY(settled->extras.first);
    QVERIFY(!book.PairAt(pick->key).first); // the pair went with the settle
    book.Open(formOf(5, 1.0), u"甲"_s, u"2号桌"_s, 0, noon); // open: counts for nothing

    CDailyTotals totals(book.Connection());
    // Slot n of an order is summed at index n - 1, so slot 1 gives sums[0] = 8.0 and slot 37 gives
    // sums[36] = 10.0. Index 38 is the day's total of 18.0.
    const DaySums sums = totals.Turnover(day);
    QCOMPARE(sums[0], 8.0);
    QCOMPARE(sums[36], 10.0);
    QCOMPARE(sums[38], 18.0);
    QCOMPARE(totals.Turnover(day.addDays(1))[38], 0.0);
    // Both ends of the range count: 5 to 7 May gives three days, and index 1 is the 6th. This read
    // takes the name of the books and not an open connection.
    const RangeSums range = CDailyTotals::ReadRange(path, day.addDays(-1), day.addDays(1));
    QCOMPARE(range.turnover.size(), size_t(3));
    QCOMPARE(range.turnoverTotal[38], 18.0);
    QCOMPARE(range.turnover.at(1)[0], 8.0);
}

namespace {

// Every column of the rows an order keeps, as the books hold them: the order, its pair, its
// table marker (without the server's own row key).
QStringList booksOf(const Database::Handle &db, qint64 id, qint64 firstGroup)
{
    // The second row of a pair is found through its 桌号, which is "z" followed by the number of the
    // first: key 12 looks for row 12 and for "z12". The marker keeps the order number as text in
    // its PASSWORD column, hence the conversion.
    const QList<std::pair<QString, QVariantList>> reads{
        {u"select * from [主体表] where [编号]=?"_s, {id}},
        {u"select * from [暂存表] where [编号]=? or [桌号]=? order by [编号]"_s,
         {firstGroup, QString(u"z"_s + QString::number(firstGroup))}},
        {u"select [USER],[PASSWORD],[ID] from [PASSWORD] where [PASSWORD]=?"_s, {QString::number(id)}},
    };
    QStringList rows;
    for (const auto &[sql, values] : reads) {
        QSqlQuery q(db->db());
        q.prepare(db->sql(sql));
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        // A failed read returns the error text in place of rows, so the comparison in the test
        // shows the reason.
        if (!q.exec())
            return {q.lastError().text()};
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) {
                // 17 significant digits tell any two different doubles apart, so a value that
                // comes back changed in its last bit does not pass as equal.
                const QVariant v = q.value(c);
                // Exactly: a double by its bits, a time by its text.
                cells << (v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                          : v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)
                                                                     : v.toString());
            }
            rows << cells.join(u'|');
        }
    }
    return rows;
}

} // namespace

void tst_Tills::undoSettle_data() { addBackends(); }

// "撤销结账" puts an order with extra dishes and a deduction back exactly as it was before
// the settle, in one step with its change row, and refuses (writing nothing) once another
// action has changed the settled order.
void tst_Tills::undoSettle()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"undo"_s);
    CChangeLog::SetActor([] { return u"乙"_s; });
    COrderBook book(Database::open(path));
    // Plays the other till inside this process; twoTillsOpenAndSettle uses real processes.
    COrderBook otherTill(Database::open(path));
    const QDateTime noon(QDate(2026, 5, 6), QTime(12, 0, 7));

    PickedExtras picked;
    picked.qty[1][4] = 2;
    picked.price[1][4] = 3.3;
    picked.qty[2][36] = 1;
    picked.price[2][36] = 7.33;
    const auto pick = book.PickExtras(0, std::nullopt, picked, noon);
    QVERIFY(pick);
    // The amounts make up the 43.2 settled below: 3 x 6.5 + 12.3 + 13.9 - 2.5. Prices such as 12.3
    // have no exact binary form, which makes the exact comparison of the rows worth something.
    OrderForm form = formOf(3, 6.5, 1, 12.3);
    form.qty[37] = 1;
    form.price[37] = 13.9;
    form.qty[38] = 1;
    form.price[38] = 2.5; // the deduction, stored negated
    const OpenOrder o = book.Open(form, u"甲"_s, u"5号"_s, pick->key, noon);
    const qint64 id = o.order.number;
    // The state the undo has to restore. It includes the row numbers of the pair, so a pair
    // written again under new numbers would fail the comparison.
    const QStringList open = booksOf(book.Connection(), id, pick->key);
    QCOMPARE(open.size(), 4); // order, two group rows, marker

    // Settled by someone else than the clerk, then undone: byte for byte as it was.
    auto settled = book.Settle(id, form, u"乙"_s, 43.2);
    QVERIFY(settled);
    // Settling leaves just the order row; both pair rows and the marker are deleted.
    QCOMPARE(booksOf(book.Connection(), id, pick->key).size(), 1);
    // The undo is given the whole result of the settle and not only a number, since the pair and
    // the label are no longer in the books and have to be written back from it.
    const auto undone = book.UndoSettle(*settled);
    QVERIFY(undone);
    QCOMPARE(booksOf(book.Connection(), id, pick->key), open);
    QCOMPARE(undone->table, u"5号"_s);
    // The clerk who opened the order is back in the row, not 乙 who settled it.
    QCOMPARE(undone->order.table, u"甲"_s);
    QCOMPARE(undone->order.total, 0.0);
    QVERIFY(undone->extras.first && undone->extras.second);
    QCOMPARE(undone->extras.first->number, qint32(pick->key));
    QVERIFY(book.IsOpen(id));
    const std::vector<ChangeEntry> log = CChangeLog(book.Connection()).List(noon.date().addDays(-1), QDate::currentDate().addDays(1));
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(log.front().action, u"撤销结账"_s);
    QCOMPARE(log.front().who, u"乙"_s);
    QCOMPARE(log.front().row, id);
    QCOMPARE(log.front().amountBefore, std::optional<double>(43.2));
    // A second undo of the same settle finds the order open: nothing is written.
    QVERIFY(!book.UndoSettle(*settled));
    QCOMPARE(booksOf(book.Connection(), id, pick->key), open);

    // Each action another till may take on a settled order meanwhile wins.
    struct Meanwhile
    {
        const char *name;
        // Runs between the settle and the undo and gets the settled order to work on.
        std::function<void(const COrderBook::Settled &)> act;
    };
    // A QVERIFY inside these lambdas returns from the lambda only. The failure is still recorded,
    // but the loop goes on to its own checks.
    const QList<Meanwhile> actions{
        {"corrected", [&](const COrderBook::Settled &s) {
             QVERIFY(otherTill.Correct(s.order.number, formOf(4, 6.5), u"丙"_s, 26.0));
         }},
        {"deleted", [&](const COrderBook::Settled &s) { QVERIFY(otherTill.DeleteSettled(s.order.number)); }},
        {"undone there first", [&](const COrderBook::Settled &s) { QVERIFY(otherTill.UndoSettle(s)); }},
    };
    for (const Meanwhile &m : actions) {
        // Each action gets a fresh order, since the one before has been corrected, deleted or
        // opened again.
        const OpenOrder next = book.Open(form, u"甲"_s, u"7号"_s, 0, noon);
        const auto s = book.Settle(next.order.number, form, u"乙"_s, 43.2);
        QVERIFY2(s, m.name);
        m.act(*s);
        // Taken after the other till's action: one row with the new total, no row at all, or the
        // open order with its marker. The refused undo must leave exactly this, so a deleted order
        // must not come back.
        const QStringList after = booksOf(book.Connection(), next.order.number, 0);
        QVERIFY2(!book.UndoSettle(*s), m.name);
        QCOMPARE(booksOf(book.Connection(), next.order.number, 0), after);
    }
    // The two undos that went through wrote one change row each; the refused ones none.
    int undos = 0;
    // The range runs from before the order's day to tomorrow. The two undos counted are the first
    // one of this test and the one otherTill made in the last case.
    for (const ChangeEntry &e : CChangeLog(book.Connection()).List(noon.date().addDays(-1), QDate::currentDate().addDays(1)))
        undos += e.action == u"撤销结账"_s;
    QCOMPARE(undos, 2);
}

void tst_Tills::tables_data() { addBackends(); }

void tst_Tills::tables()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"tables"_s);
    const Database::Handle db = Database::open(path);
    const CTableBook tables(db);
    QCOMPARE(tables.Names(), CTableBook::DefaultNames());
    QCOMPARE(tables.Names().size(), 13);

    qint64 door = 0;
    // The name is trimmed before it is stored and compared, so the plain name is Taken on the next
    // line and a name of blanks counts as Empty.
    QCOMPARE(tables.Add(u" 门口 "_s, &door), CTableBook::Outcome::Done);
    QVERIFY(door > 0);
    QCOMPARE(tables.Add(u"门口"_s), CTableBook::Outcome::Taken);
    QCOMPARE(tables.Add(u"  "_s), CTableBook::Outcome::Empty);
    // A snapshot: its numbers go on naming the same tables while the calls below rename, move and
    // remove them in the books.
    const std::vector<ShopTable> listed = tables.Tables();
    QCOMPARE(listed.back().number, door);
    QCOMPARE(listed.back().name, u"门口"_s);
    const qint64 first = listed.front().number;
    QCOMPARE(tables.Rename(first, u"一号"_s), CTableBook::Outcome::Done);
    QCOMPARE(tables.Rename(first, u"外卖"_s), CTableBook::Outcome::Taken);
    // A move beyond the end stops there, so -100 puts the new table first. Then 一号 goes from
    // second place two down to fourth, and removing the table now in second place leaves 门口, 3号,
    // 一号, 4号. The count is 13 + 1 - 1 = 13.
    QCOMPARE(tables.Move(door, -100), CTableBook::Outcome::Done);
    QCOMPARE(tables.Move(first, 2), CTableBook::Outcome::Done);
    QCOMPARE(tables.Remove(listed.at(1).number), CTableBook::Outcome::Done);
    // A table that another till has removed answers Gone to each of the three changes, which
    // differs from Taken and Empty.
    QCOMPARE(tables.Remove(listed.at(1).number), CTableBook::Outcome::Gone);
    QCOMPARE(tables.Rename(listed.at(1).number, u"二号"_s), CTableBook::Outcome::Gone);
    QCOMPARE(tables.Move(listed.at(1).number, 1), CTableBook::Outcome::Gone);
    QCOMPARE(tables.Names().mid(0, 4), (QStringList{u"门口"_s, u"3号"_s, u"一号"_s, u"4号"_s}));
    QCOMPARE(tables.Names().size(), 13);
    // Added after removals, a table still goes to the end.
    QCOMPARE(tables.Remove(tables.Tables().at(2).number), CTableBook::Outcome::Done);
    // Removes index 2 a second time: first 一号 went, now 4号, which moved up into its place. With
    // the table added next the count is 13 - 2 + 1 = 12.
    QCOMPARE(tables.Remove(tables.Tables().at(2).number), CTableBook::Outcome::Done);
    QCOMPARE(tables.Add(u"末桌"_s), CTableBook::Outcome::Done);
    QCOMPARE(tables.Names().size(), 12);
    QCOMPARE(tables.Names().last(), u"末桌"_s);

    // The overview's read: open orders with their labels (the last marker), settled ones not.
    COrderBook book(db);
    const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0));
    const OpenOrder a = book.Open(formOf(2, 6.5), u"甲"_s, u"门口"_s, 0, noon);
    const OpenOrder b = book.Open(formOf(1, 10.0), u"甲"_s, u"3号"_s, 0, noon.addSecs(60));
    const OpenOrder c = book.Open(formOf(1, 4.0), u"甲"_s, u"4号"_s, 0, noon);
    // Modify gives b a new label, and the read below must show that one and not the label it was
    // opened with.
    QVERIFY(book.Modify(b.order.number, formOf(3, 10.0), u"甲"_s, u"一号"_s));
    QVERIFY(book.Settle(c.order.number, formOf(1, 4.0), u"乙"_s, 4.0));
    const std::vector<OpenOrder> open = book.OpenTables();
    QCOMPARE(open.size(), size_t(2));
    QCOMPARE(open.at(0).order.number, a.order.number);
    QCOMPARE(open.at(0).table, u"门口"_s);
    QCOMPARE(open.at(0).order.time, noon);
    QCOMPARE(open.at(1).table, u"一号"_s);
    QCOMPARE(open.at(1).order.qty[1], 3);
    QVERIFY(!open.at(1).extras.first);

    // Books from before the list: the delivered names, nothing written until a change.
    Database::run(*db, u"drop table [桌台表]"_s);
    // The same CTableBook object answers after its table is gone, so the presence of the table
    // cannot be remembered from earlier calls.
    QCOMPARE(tables.Names(), CTableBook::DefaultNames());
    QVERIFY(!db->hasTable(CTableBook::TableName()));
    // 门口 is free again because the earlier entry went with the dropped table. The first change has
    // to write the delivered names along with the new one, or the list would shrink to a single
    // table.
    QCOMPARE(tables.Add(u"门口"_s), CTableBook::Outcome::Done);
    QCOMPARE(tables.Names(), CTableBook::DefaultNames() + QStringList{u"门口"_s});
    if (backend == u"server"_s) {
        // Made by the program, the table is as tavo-books makes it.
        const BooksTool::Result check = BooksTool::check(BooksLocation::parse(path, QDir::currentPath()));
        QVERIFY2(check.ok, qPrintable(check.message));
    }
}

// The variable is set before any child process starts, so the tills started later inherit this
// home too.
void tst_Tills::initTestCase()
{
    // The data source a recordset follows is registered in a throw-away home.
    qputenv("HOME", QFile::encodeName(m_dir.path()));
}

void tst_Tills::expenses_data() { addBackends(); }

void tst_Tills::expenses()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"expenses"_s);
    // CtavoSet1 is given no path and finds its books through this registration, so it must come
    // before the recordset is opened. Each data row registers the name again for its own books.
    DataSource::registerUserDsn(u"rovaze"_s, path, m_dir.path());
    CtavoSet1 set;
    CExpenseBook book(set);
    book.OpenRange(QDate(2026, 7, 1), QDate(2026, 8, 1), 100);
    QVERIFY(set.IsEOF());
    ExpenseForm form;
    form.time = QDateTime(QDate(2026, 7, 8), QTime(9, 15, 30));
    form.note = u"买菜"_s;
    // The total adds up the amounts as they stand and does not multiply by the count: 12.5 + 3.0 =
    // 15.5.
    form.count[1] = 2;
    form.amount[1] = 12.5;
    form.amount[5] = 3.0;
    const qint64 first = book.Add(form);
    form.time = form.time.addDays(1);
    const qint64 second = book.Add(form);
    QVERIFY(first > 0);
    QVERIFY(second > first);
    const auto found = book.Find(first);
    QVERIFY(found);
    QCOMPARE(found->time, QDateTime(QDate(2026, 7, 8), QTime(9, 15, 30)));
    QCOMPARE(found->note, u"买菜"_s);
    QCOMPARE(found->amount[1], 12.5);
    QCOMPARE(found->total, 15.5);

    form.amount[5] = 4.0;
    // The form still carries 9 July from the second entry, so this changes the day of the first
    // entry as well as its total, now 12.5 + 4.0 = 16.5.
    const auto modified = book.Modify(first, form);
    QVERIFY(modified);
    QCOMPARE(book.Find(first)->total, 16.5);
    book.OpenRange(QDate(2026, 7, 9), QDate(2026, 7, 10), 100);
    QVERIFY(!set.IsEOF());
    // Both entries now have the same time, and the lower number comes first.
    QCOMPARE(CExpenseBook::RowOf(set).number, first); // moved to that day, before the second
    QVERIFY(book.Delete(second));
    QVERIFY(!book.Delete(second));
    QVERIFY(!book.Modify(second, form));
    CDailyTotals totals(Database::open(path));
    QCOMPARE(totals.Expenses(QDate(2026, 7, 9))[38], 16.5); // the modified one moved to that day
}

void tst_Tills::accounts_data() { addBackends(); }

void tst_Tills::accounts()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"accounts"_s);
    const CAccountBook accounts(Database::open(path));
    QVERIFY(!accounts.HasAdministrator());
    QVERIFY(accounts.AddAdministrator({u"Boss"_s, u"digest-a"_s}));
    // There is one administrator: a second is refused and the first stays as it was.
    QVERIFY(!accounts.AddAdministrator({u"Other"_s, u"digest-b"_s}));
    QCOMPARE(accounts.Administrator()->name, u"Boss"_s);
    accounts.SetClerk(u"Xiao"_s, u"d1"_s);
    // Clerk names are compared without regard to case. The second call replaces the digest of the
    // first and adds no second clerk.
    accounts.SetClerk(u"XIAO"_s, u"d2"_s);
    QCOMPARE(accounts.ClerkCount(), 1);
    QCOMPARE(accounts.ClerkDigest(u"xiao"_s).value_or(QString()), u"d2"_s);
}

void tst_Tills::twoTillsOpenAndSettle_data() { addBackends(); }

void tst_Tills::twoTillsOpenAndSettle()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"twotills"_s);
    COrderBook here(Database::open(path));
    // The backend is part of the name so that the file of one data row does not release the tills
    // of the next.
    const QString go = m_dir.filePath(u"go-open-"_s + backend);
    QFile::remove(go);

    // Two tills open orders at the same moment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TAVO_TILL_GO"_s, go);
    QProcess tills[2];
    for (QProcess &p : tills) {
        p.setProcessEnvironment(env);
        p.start(childProgram(), {path, u"open"_s, u"20"_s});
    }
    // Both tills must have reported before the file appears. Released one by one, the first could
    // be through before the second has connected, and nothing would run side by side.
    for (QProcess &p : tills)
        QVERIFY(p.waitForReadyRead(60000)); // "ready"
    // The mere existence of the file is the signal. It stays empty, and the temporary QFile closes
    // it at once.
    QFile(go).open(QIODevice::WriteOnly);
    QSet<qint64> numbers;
    QList<qint64> first;
    for (int t = 0; t < 2; ++t) {
        QVERIFY(tills[t].waitForFinished(120000));
        QCOMPARE(tills[t].exitCode(), 0);
        for (const QByteArray &line : tills[t].readAllStandardOutput().split('\n')) {
            // Each opened order is printed as "opened " and its number; 7 is the length of that
            // word with its blank.
            if (line.startsWith("opened ")) {
                numbers << line.mid(7).toLongLong();
                if (t == 0)
                    first << line.mid(7).toLongLong();
            }
        }
    }
    QCOMPARE(numbers.size(), 40); // distinct numbers, none lost
    QCOMPARE(here.OpenOrders().size(), size_t(40));

    // The other till settles what the first opened.
    QProcess settle;
    // This child is started without TAVO_TILL_GO, as there is no other to wait for.
    settle.start(childProgram(), {path, u"settle"_s, QString::number(first.at(3))});
    QVERIFY(settle.waitForFinished(60000));
    QVERIFY(settle.readAllStandardOutput().contains("settled"));
    QCOMPARE(here.Find(first.at(3))->total, 13.0);
    QVERIFY(!here.Settle(first.at(3), formOf(1, 1.0), u"甲"_s, 1.0));
    QCOMPARE(here.OpenOrders().size(), size_t(39));
}

void tst_Tills::settleRacesDelete_data() { addBackends(); }

void tst_Tills::settleRacesDelete()
{
    QFETCH(QString, backend);
    BOOKS(path, backend, u"race"_s);
    COrderBook here(Database::open(path));
    const QDateTime now = QDateTime::currentDateTime();
    // Six orders give six separate races, as a single one could happen to run one after the other.
    QList<qint64> orders;
    for (int i = 0; i < 6; ++i)
        orders << here.Open(formOf(1, 2.0), u"甲"_s, u"外卖"_s, 0, now).order.number;

    for (qint64 id : orders) {
        // One go file for each order; a file shared by all rounds would already exist in the
        // second and let its first child run ahead.
        const QString go = m_dir.filePath(u"go-race-%1-%2"_s.arg(backend).arg(id));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TAVO_TILL_GO"_s, go);
        QProcess settle, remove;
        settle.setProcessEnvironment(env);
        remove.setProcessEnvironment(env);
        settle.start(childProgram(), {path, u"settle"_s, QString::number(id)});
        remove.start(childProgram(), {path, u"delete"_s, QString::number(id)});
        QVERIFY(settle.waitForReadyRead(60000));
        QVERIFY(remove.waitForReadyRead(60000));
        QFile(go).open(QIODevice::WriteOnly);
        QVERIFY(settle.waitForFinished(60000));
        QVERIFY(remove.waitForFinished(60000));
        const QByteArray settled = settle.readAllStandardOutput();
        const QByteArray removed = remove.readAllStandardOutput();
        const bool didSettle = settled.contains("settled ");
        const bool didDelete = removed.contains("deleted ");
        // On booleans != means exactly one: two winners fail here as well as none. The output of
        // both children is shown if it does.
        QVERIFY2(didSettle != didDelete, (settled + removed).constData());
        QVERIFY2(settled.contains("gone ") == didDelete, settled.constData());
        QVERIFY2(removed.contains("gone ") == didSettle, removed.constData());
        // The books must agree with what the children said: the order is there only if the settle
        // won, and then with the settling child's total. The marker is gone either way.
        const auto order = here.Find(id);
        QCOMPARE(bool(order), didSettle);
        if (order)
            QCOMPARE(order->total, 13.0);
        QCOMPARE(here.TableOf(id), QString());
    }
}

void tst_Tills::serverFaults_data() { PgServer::addFaultRows(); }

void tst_Tills::serverFaults()
{
    QFETCH(QString, which);
    QFETCH(QString, cause);
    REQUIRE_PG(m_server);
    const QString url = m_server.faultyBooks(which, m_dir.path());
    // The count of databases is compared after the failed open, so an open that quietly created
    // the missing one would be noticed.
    const QString before = m_server.scalar(u"tavo"_s, u"select count(*) from pg_database"_s).toString();
    QString message;
    // An open that does not throw leaves the message empty, which the check for the cause then
    // reports.
    try {
        Database::open(url);
    } catch (const CDBException &e) {
        message = e.m_strError;
    }
    QVERIFY2(message.contains(cause), qPrintable(message));
    // It names the server and database, never a password.
    QVERIFY2(message.contains(BooksLocation::parse(url, QString()).describe()), qPrintable(message));
    QCOMPARE(m_server.scalar(u"tavo"_s, u"select count(*) from pg_database"_s).toString(), before);
    // Here there is a database with a table of the expected name, so it is also checked that the
    // failed open put no row in it.
    if (which == u"layout"_s)
        QCOMPARE(m_server.scalar(u"otherlayout"_s, u"select count(*) from \"主体表\""_s).toInt(), 0);
}

void tst_Tills::connectionLost()
{
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"server"_s, u"lost"_s);
    QVERIFY(!url.isEmpty());
    // A switch the test throws to cut the till's connection in the middle of a settle.
    m_server.exec(u"lost"_s, u"create table cut (armed boolean); insert into cut values (false)"_s);
    // While armed is false the function returns the old row and the delete goes ahead; a null from
    // a before-delete trigger would make PostgreSQL skip the row. Once armed, it ends the very
    // session that is running the delete.
    m_server.exec(u"lost"_s, u"create function cut_here() returns trigger language plpgsql as $$ begin "
                             "if (select armed from cut) then perform pg_terminate_backend(pg_backend_pid()); end if; "
                             "return old; end $$"_s);
    // Settling deletes the order's marker from this table, so the trigger fires within the settle
    // and not before or after it.
    m_server.exec(u"lost"_s, u"create trigger cut_password before delete on \"PASSWORD\" for each row execute function cut_here()"_s);
    // Reads the total through the test server and not through the book, whose connection is the
    // one being cut.
    const auto total = [&](qint64 id) {
        return m_server.scalar(u"lost"_s, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(id)).toDouble();
    };

    COrderBook book(Database::open(url));
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 first = book.Open(formOf(1, 1.0), u"甲"_s, u"1"_s, 0, now).order.number;
    m_server.exec(u"lost"_s, u"update cut set armed = true"_s);
    QString message, details;
    bool unreachable = false;
    try {
        book.Settle(first, formOf(1, 1.0), u"甲"_s, 1.0);
    } catch (const CDBException &e) {
        message = e.m_strError;
        details = e.m_strDetails;
        unreachable = e.unreachable();
    }
    // The shop's words for the cashier, the driver's own (without Qt's empty "()") apart.
    QCOMPARE(message, Database::lostText());
    QVERIFY(unreachable);
    // Which text arrives depends on whether the server's last message was still read or only the
    // closed connection was seen.
    QVERIFY2(details.contains(u"terminating connection"_s) || details.contains(u"server closed the connection"_s),
             qPrintable(details));
    // Rejects a trailing code in brackets of up to five characters, the empty "()" included.
    QVERIFY2(!QRegularExpression(u"\\([0-9A-Z]{0,5}\\)$"_s).match(details).hasMatch(), qPrintable(details));
    // The connection broke before the commit, so the server has rolled the settle back as a whole,
    // and repeating it below cannot count it twice.
    QCOMPARE(total(first), 0.0); // nothing of the settle was written
    m_server.exec(u"lost"_s, u"update cut set armed = false"_s);
    // The next action connects again and is done.
    QVERIFY(book.Settle(first, formOf(1, 1.0), u"甲"_s, 1.0));
    QCOMPARE(total(first), 1.0);

    // Lost while the till was idle (a server restart): the next action makes it again.
    m_server.exec(u"tavo"_s, u"select pg_terminate_backend(pid) from pg_stat_activity where datname = 'lost'"_s);
    // No exception is expected here: the dead connection has to be noticed and replaced within
    // this one call, without the cashier having to repeat the action.
    const qint64 second = book.Open(formOf(1, 1.0), u"甲"_s, u"2"_s, 0, now).order.number;
    QVERIFY(second > first);
    QVERIFY(book.Settle(second, formOf(2, 1.0), u"甲"_s, 2.0));
    QCOMPARE(total(second), 2.0);
}

// Pairs of a statement in the file engine's dialect and the text the server must be given. The
// translation works on text alone, so these rows need no server.
void tst_Tills::dialect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("server");
    QTest::newRow("names") << u"select [编号],[USER] from [PASSWORD]"_s << u"select \"编号\",\"USER\" from \"PASSWORD\""_s;
    // Neither brackets nor function names may be touched inside quotes, or stored text would
    // change its meaning.
    QTest::newRow("literal kept") << u"select '[a]' from [t] where x='ifnull(1)'"_s << u"select '[a]' from \"t\" where x='ifnull(1)'"_s;
    QTest::newRow("ifnull") << u"where ifnull([合计],0)=0"_s << u"where coalesce(\"合计\",0)=0"_s;
    // The closing bracket has to be matched by depth, as in Total((1)+[c]), and the name without
    // regard to case; subtotal only ends in the same letters and stays. SQLite's total gives 0 for
    // no rows where sum gives null, hence the coalesce.
    QTest::newRow("total nested") << u"select total([a]*[b]), Total((1)+[c]), subtotal(x)"_s
                                   << u"select coalesce(sum(\"a\"*\"b\"),0), coalesce(sum((1)+\"c\"),0), subtotal(x)"_s;
    // "By default" still accepts a number given in the insert, which the duplicate-key check in
    // statementsAsTheDriver relies on. REAL becomes double precision because PostgreSQL's own real
    // has only four bytes.
    QTest::newRow("key") << u"create table [t] ([k] INTEGER PRIMARY KEY AUTOINCREMENT, [v] REAL, [w] TEXT)"_s
                         << u"create table \"t\" (\"k\" integer generated by default as identity primary key, \"v\" double precision, \"w\" TEXT)"_s;
}

void tst_Tills::dialect()
{
    QFETCH(QString, file);
    QFETCH(QString, server);
    QCOMPARE(Database::serverSql(file), server);
}

void tst_Tills::statementsAsTheDriver_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariantList>("values"); // 时间, 桌号, 扁肉数量, 扁肉单价
    const QVariantList plain{u"2026-03-04 12:00:00"_s, u"3号桌"_s, 2, 6.5};
    // Two ways to say null: a string that is null and a variant that holds nothing.
    const QVariantList nulls{QString(), QString(), QVariant(), QVariant()};
    const QVariantList empty{u"2026-03-04 12:00:00"_s, u""_s, qint64(0), 0.0};
    // 0.1 + 0.2 is 0.30000000000000004, so a value bound or read with fewer digits would not
    // compare equal.
    const QVariantList other{u"2026-03-04 12:00:00"_s, u"z12"_s, true, 0.1 + 0.2};
    // 2147483647 is the top of a signed 32-bit integer, passed here in a 64-bit variant.
    const QVariantList large{u"2026-03-04 12:00:00"_s, u"外卖"_s, qint64(2147483647), -1e300};
    for (const QString &backend : {u"file"_s, u"server"_s}) {
        QTest::newRow(qPrintable(backend + u": text and numbers"_s)) << backend << plain;
        QTest::newRow(qPrintable(backend + u": null string and invalid bind null"_s)) << backend << nulls;
        QTest::newRow(qPrintable(backend + u": empty string and zeros"_s)) << backend << empty;
        // The server takes no truth for a whole number.
        if (backend == u"file"_s)
            QTest::newRow(qPrintable(backend + u": a truth and a real with a fraction"_s)) << backend << other;
        QTest::newRow(qPrintable(backend + u": the largest whole number and a large real"_s)) << backend << large;
    }
}

// A prepared statement of the data layer binds and reads values as Qt's driver does on the
// same connection, counts the rows it changed as the driver does, and fails with the
// driver's words and code.
void tst_Tills::statementsAsTheDriver()
{
    QFETCH(QString, backend);
    QFETCH(QVariantList, values);
    BOOKS(path, backend, u"statements"_s);
    const Database::Handle db = Database::open(path);

    // The constructor prepares the statement and throws if that fails; exec() reports its failures
    // by returning false. The insert returns the new key as a row, so it is read like a select.
    Database::Statement insert(db, db->sql(u"insert into [暂存表] ([时间],[桌号],[扁肉数量],[扁肉单价]) values (?,?,?,?) returning [编号]"_s));
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, values.at(i));
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    QVERIFY(insert.next());
    const qint64 id = insert.value(0).toLongLong();
    QVERIFY(id > 0);
    QVERIFY(!insert.next());
    insert.finish();

    const QString select = db->sql(u"select [编号],[时间],[桌号],[扁肉数量],[扁肉单价] from [暂存表] where [编号]=?"_s);
    Database::Statement read(db, select);
    read.bindValue(0, id);
    QVERIFY(read.exec());
    QVERIFY(read.next());
    QSqlQuery driver(db->db());
    QVERIFY(driver.prepare(select));
    driver.addBindValue(id);
    QVERIFY(driver.exec());
    QVERIFY(driver.next());
    for (int c = 0; c < 5; ++c) {
        const QVariant mine = read.value(c), theirs = driver.value(c);
        // Type and null state are compared apart from the value, because Qt treats a null string
        // and an empty one as equal.
        QVERIFY2(mine.metaType() == theirs.metaType() && mine.isNull() == theirs.isNull() && mine == theirs,
                 qPrintable(u"column %1: %2 (%3) against the driver's %4 (%5)"_s.arg(c)
                                .arg(mine.toString(), QString::fromLatin1(mine.typeName()), theirs.toString(),
                                     QString::fromLatin1(theirs.typeName()))));
    }
    // A null string is stored as null, an empty one as empty.
    QCOMPARE(driver.value(2).isNull(), values.at(1).toString().isNull());
    QVERIFY(!read.next());
    read.finish();
    driver.finish();
    QCOMPARE(read.lastError().isValid(), false);

    // The same count of changed rows.
    const QString touch = db->sql(u"update [暂存表] set [合计]=? where [编号]<=?"_s);
    // Both updates match the same rows, since they change only 合计 and select by number, so their
    // counts can be compared.
    Database::Statement update(db, touch);
    update.bindValue(0, 1.5);
    update.bindValue(1, id);
    QVERIFY(update.exec());
    // The count is taken while the statement still holds its result, before finish().
    const int changed = update.numRowsAffected();
    update.finish();
    QSqlQuery again(db->db());
    QVERIFY(again.prepare(touch));
    again.addBindValue(2.5);
    again.addBindValue(id);
    QVERIFY(again.exec());
    QCOMPARE(changed, again.numRowsAffected());
    // Equal counts alone would also pass if both sides reported 0 or -1.
    QVERIFY(changed >= 1);

    // A key taken twice: refused in the driver's words.
    const QString twice = db->sql(u"insert into [暂存表] ([编号],[桌号]) values (?,?)"_s);
    Database::Statement clash(db, twice);
    clash.bindValue(0, id);
    clash.bindValue(1, u"x"_s);
    QVERIFY(!clash.exec());
    // The error is copied before finish(), and the driver's own attempt runs only after that on
    // the same connection.
    const QSqlError mine = clash.lastError();
    clash.finish();
    QSqlQuery theirs(db->db());
    QVERIFY(theirs.prepare(twice));
    theirs.addBindValue(id);
    theirs.addBindValue(u"x"_s);
    QVERIFY(!theirs.exec());
    QCOMPARE(mine.databaseText(), theirs.lastError().databaseText());
    QCOMPARE(mine.nativeErrorCode(), theirs.lastError().nativeErrorCode());
    QCOMPARE(Database::errorText(mine), Database::errorText(theirs.lastError()));
    QVERIFY(!mine.databaseText().isEmpty());

    // A value left unbound: refused as the driver refuses it, in the same fields.
    const QString pair = db->sql(u"select [编号] from [暂存表] where [编号]=? and [桌号]=?"_s);
    // Only the first of two placeholders gets a value. The missing one must make exec() fail and
    // not pass as null, which would quietly find no rows.
    Database::Statement half(db, pair);
    half.bindValue(0, id);
    const bool ran = half.exec();
    const QSqlError halfError = half.lastError();
    half.finish();
    QSqlQuery driverHalf(db->db());
    QVERIFY(driverHalf.prepare(pair));
    driverHalf.bindValue(0, id);
    QCOMPARE(ran, driverHalf.exec());
    QVERIFY(!ran);
    QCOMPARE(halfError.driverText(), driverHalf.lastError().driverText());
    QCOMPARE(halfError.type(), driverHalf.lastError().type());
    QCOMPARE(halfError.nativeErrorCode(), driverHalf.lastError().nativeErrorCode());
    // The server's words name each prepared statement.
    if (backend == u"file"_s)
        QCOMPARE(halfError.databaseText(), driverHalf.lastError().databaseText());
    driverHalf.finish();

    // A statement that does not prepare throws the driver's text.
    bool thrown = false;
    // Preparing happens in the constructor, so the object itself is created inside the try. The
    // text must name the unknown column, which shows that the engine's own message came through.
    try {
        Database::Statement broken(db, db->sql(u"select [没有这一列] from [暂存表]"_s));
    } catch (const CDBException &e) {
        thrown = e.m_strError.contains(u"没有这一列"_s);
    }
    QVERIFY(thrown);
}

// A main without a GUI: it creates a QCoreApplication, which is enough for the database drivers
// and child processes, and the test runs without a display.
QTEST_GUILESS_MAIN(tst_Tills)
#include "tst_tills.moc"
