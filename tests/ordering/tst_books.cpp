#include "OrderingFixture.h"
#include "RecordsControls.h"
#include "OrderingControls.h"
#include "TestFail.h"

#include "BooksLocation.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "Database.h"
#include "OrderBook.h"
#include "PgServer.h"
#include "DataSource.h"
#include "addcd2.h"

#include <QDateEdit>
#include <QTableWidget>
#include <QDir>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The rows of every table an action writes, as text, in key order.
QStringList dump(const QString &path)
{
    QStringList out;
    const QString name = u"tst-books-dump"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (!db.open())
            failTest(QString::asprintf("cannot open %s", qPrintable(path)));
        for (const QString &table : {u"主体表"_s, u"暂存表"_s, u"PASSWORD"_s, u"操作记录表"_s, u"sqlite_sequence"_s}) {
            QSqlQuery q(db);
            if (!q.exec(u"select * from [%1] order by 1, 2"_s.arg(table)))
                failTest(QString::asprintf("dump %s failed", qPrintable(table)));
            while (q.next()) {
                QStringList cells{table};
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join(u'|');
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Makes the Nth write statement (insert, update or delete) on the order tables fail, counted
// from the moment it is armed.
void installFaults(const TestEnv &env)
{
    env.exec(u"create table fault (n integer, at integer)"_s);
    env.exec(u"insert into fault values (0, 0)"_s);
    for (const QString &table : {u"主体表"_s, u"暂存表"_s, u"PASSWORD"_s, u"操作记录表"_s}) {
        for (const QString &op : {u"insert"_s, u"update"_s, u"delete"_s}) {
            env.exec(u"create trigger [fault %1 %2] before %2 on [%1] begin "
                     "update fault set n = n + 1; "
                     "select raise(abort, 'injected fault') where (select n from fault) = (select at from fault); "
                     "end"_s.arg(table, op));
        }
    }
}

// The same on a server: one trigger function counts the writes of every order table in the
// fault table and raises at the Nth, inside the action's transaction.
void installServerFaults(const PgServer &server, const QString &db)
{
    server.exec(db, u"create table fault (n integer, at integer)"_s);
    server.exec(db, u"insert into fault values (0, 0)"_s);
    server.exec(db, u"create function fault() returns trigger language plpgsql as $$ begin "
                    "update fault set n = n + 1; "
                    "if (select n = at from fault) then raise exception 'injected fault'; end if; "
                    "return coalesce(new, old); end $$"_s);
    for (const QString &table : {u"主体表"_s, u"暂存表"_s, u"PASSWORD"_s, u"操作记录表"_s})
        server.exec(db, u"create trigger fault before insert or update or delete on \"%1\" "
                        "for each row execute function fault()"_s.arg(table));
}

// The rows of every table an action writes on a server, as dump() gives them for the file.
// The identity sequences are left out: the server never gives back a number it handed out,
// even to a transaction rolled back.
QStringList serverDump(const PgServer &server, const QString &db)
{
    QStringList out;
    for (const QString &table : {u"主体表"_s, u"暂存表"_s, u"PASSWORD"_s, u"操作记录表"_s}) {
        for (const QVariantList &row : server.rows(db, u"select * from \"%1\" order by 1, 2"_s.arg(table))) {
            QStringList cells{table};
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
    }
    return out;
}

// A 主体表 row as the change record keeps it, read on a connection of the test's own (the
// file, or the server a URI names; a server's timestamp as the file writes its times).
QJsonObject orderRow(const QString &path, qint64 id)
{
    QJsonObject row;
    const QString name = u"tst-books-row"_s;
    {
        const bool server = Database::isServerPath(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(server ? u"QPSQL"_s : u"QSQLITE"_s, name);
        if (server)
            BooksLocation::parse(path, QDir::currentPath()).configure(db);
        else
            db.setDatabaseName(path);
        if (!db.open())
            failTest(QString::asprintf("cannot open %s", qPrintable(path)));
        QSqlQuery q(db);
        q.exec(u"select * from \"主体表\" where \"编号\"=%1"_s.arg(id));
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                row.insert(q.record().fieldName(i), v.metaType().id() == QMetaType::QDateTime
                                                        ? QJsonValue(v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
                                                        : QJsonValue::fromVariant(v));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

// What an order comes to: its total once settled, its slots while open.
double amountOf(const QJsonObject &row)
{
    if (row.value(u"合计"_s).toDouble() != 0.0)
        return row.value(u"合计"_s).toDouble();
    double sum = 0.0;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        sum += row.value(Catalogue::qtyColumn(slot)).toDouble() * row.value(Catalogue::priceColumn(slot)).toDouble();
    return sum;
}

} // namespace

class tst_Books;
using BooksStep = std::function<void(tst_Books *)>;
Q_DECLARE_METATYPE(BooksStep)

// The books are never half-written: every cashier action is all or nothing, orders are named
// by the number the insert gave them, and money is taken as the person sees it.
class tst_Books : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void init();
    void cleanup();

    void everyActionIsAllOrNothing_data();
    void everyActionIsAllOrNothing();
    void correctionsAndDeletionsAreRecorded_data();
    void correctionsAndDeletionsAreRecorded();
    void olderBooksGetTheRecordAtTheirFirstChange();
    void newOrderNumberComesFromTheInsert();
    void twoConnectionsGetTheirOwnNumbers();
    void openAndSettleGiveWhatTheBooksHold_data();
    void openAndSettleGiveWhatTheBooksHold();
    void correctionWritesTheLoadedOrder();
    void loadedPricesSettleExactly();
    void totalShownAsZeroIsZero();
    void amountsBeyondATillAreRefused_data();
    void amountsBeyondATillAreRefused();
    void busyBooksAreSaidOnce();

private:
    void pick(std::initializer_list<std::tuple<int, int, QString>> quantities);
    void settleLoaded() { f->click(1522); }
    // Enters an order at a table with one pick of extra dishes, and finishes it.
    void enterWithExtras(const QString &table)
    {
        f->click(1711);
        f->combo(1543)->setEditText(table);
        f->setQty(1, u"2"_s);
        pick({{1, 1, u"3"_s}, {2, 2, u"1"_s}});
        f->click(1030);
    }
    // A settled order of today, listed on the records page and loaded there by a click.
    void settledAndLoadedOnRecordsPage()
    {
        f->enterOrder(u"1号"_s, {{1, 1}, {2, 1}});
        f->clickOrder(0);
        settleLoaded();
        RecordsControls::button(f->records, 1205)->click();
        RecordsControls::todayList(f->records)->SelectRow(0);
        emit RecordsControls::todayList(f->records)->rowClicked();
    }
    // Two open orders with extra dishes, the first loaded.
    void twoOrdersFirstLoaded()
    {
        enterWithExtras(u"2号"_s);
        enterWithExtras(u"3号"_s);
        f->clickOrder(0);
    }
    // An open order loaded and changed on the form: another table, slot 2 raised.
    void modifyingAnOrder()
    {
        f->enterOrder(u"3号"_s, {{1, 1}});
        f->clickOrder(0);
        f->click(1800);
        f->combo(1543)->setEditText(u"5号"_s);
        f->setQty(2, u"4"_s);
    }
    // A settled order loaded from the records page for correction, slot 1 changed.
    void correctingASettledOrder()
    {
        wireCorrection();
        settledAndLoadedOnRecordsPage();
        RecordsControls::button(f->records, 1779)->click();
        f->setQty(1, u"3"_s);
    }
    void wireCorrection()
    {
        f->records->SetCorrectOrder([this] {
            f->page->LoadSettledOrder(f->records->LoadedId());
            f->page->ShowFinishCorrection();
        });
    }
    QStringList pageState() const;
    // A fixture on fresh books of the backend, the Nth write of the order tables failing
    // once armed; rows() reads them, arm() sets N. On a server each run gets a database of
    // its own, copied from one made once.
    void freshBooks(const QString &backend);
    QStringList rows() const { return m_database.isEmpty() ? dump(f->env.dbPath()) : serverDump(m_server, m_database); }
    void arm(int n) const;
    QString booksPath() const { return m_database.isEmpty() ? f->env.dbPath() : m_server.url(m_database); }
    // One value of a statement written for the file, on the books of this run.
    QVariant scalar(const QString &sql) const
    {
        return m_database.isEmpty() ? f->env.scalar(sql) : m_server.scalar(m_database, Database::serverSql(sql));
    }

    std::unique_ptr<OrderingFixture> f;
    PgServer m_server;
    QString m_database; // the server's books of this run; empty: the file
    bool m_template = false;
    int m_runs = 0;
};

void tst_Books::init()
{
    f = std::make_unique<OrderingFixture>();
    f->build();
}

void tst_Books::cleanup()
{
    f.reset();
    if (!m_database.isEmpty())
        m_server.dropDatabase(m_database);
    m_database.clear();
}

void tst_Books::freshBooks(const QString &backend)
{
    f.reset(); // its seams go before the next fixture sets its own
    if (!m_database.isEmpty())
        m_server.dropDatabase(m_database);
    m_database.clear();
    f = std::make_unique<OrderingFixture>();
    if (backend == u"file"_s) {
        installFaults(f->env);
        f->build();
        return;
    }
    const QString model = u"faultmodel"_s;
    if (!m_template) {
        const BooksTool::Result made = BooksTool::init(BooksLocation::parse(m_server.createDatabase(model), QDir::currentPath()));
        QVERIFY2(made.ok, qPrintable(made.message));
        // The fixture's known prices, as on the file.
        m_server.exec(model, u"update \"单价表\" set \"单价1\"=3.0, \"单价2\"=10.0, \"单价3\"=12.3 where \"编号\"="
                             "(select \"编号\" from \"单价表\" order by \"编号\" desc limit 1 offset 1)"_s);
        installServerFaults(m_server, model);
        m_template = true;
    }
    m_database = u"faults%1"_s.arg(++m_runs);
    m_server.exec(u"tavo"_s, u"create database \"%1\" template \"%2\""_s.arg(m_database, model));
    // The pages reach the books through the data source, as in the program.
    DataSource::registerUserDsn(u"rovaze"_s, m_server.url(m_database), f->env.dir());
    f->build();
}

void tst_Books::arm(int n) const
{
    const QString sql = u"update fault set n = 0, at = %1"_s.arg(n);
    if (m_database.isEmpty())
        f->env.exec(sql);
    else
        m_server.exec(m_database, sql);
}

void tst_Books::pick(std::initializer_list<std::tuple<int, int, QString>> quantities)
{
    const QList<std::tuple<int, int, QString>> q(quantities);
    f->env.onModal([q](QDialog *d) {
        auto *picker = qobject_cast<Caddcd2 *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        for (const auto &[group, slot, text] : q)
            OrderingControls::pickerSlot(picker, group, slot).qty->setEditText(text);
        picker->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    f->click(1553);
}

// What both pages show: the lists with their keys, the visible buttons, the form.
QStringList tst_Books::pageState() const
{
    QStringList state;
    for (CReportList *list : {OrderingControls::orderList(f->page), RecordsControls::todayList(f->records)}) {
        for (int r = 0; r < list->GetItemCount(); ++r)
            state << list->objectName() + u':' + list->GetRow(r).join(u'|') + u'#' + QString::number(list->GetItemData(r));
    }
    for (int id : {1711, 1030, 1021, 1800, 1472, 1473, 1471, 1522})
        state << u"button %1 %2"_s.arg(id).arg(f->button(id)->isVisibleTo(f->page.get()));
    for (int slot = 1; slot <= 38; ++slot)
        state << f->qty(slot)->currentText() + u'/' + f->price(slot)->text();
    state << f->combo(1543)->currentText() << f->edit(1544)->text() << QString::number(f->page->State().extraKey);
    state << u"records buttons %1 %2"_s.arg(RecordsControls::button(f->records, 1204)->isEnabled()).arg(RecordsControls::button(f->records, 1779)->isEnabled());
    return state;
}

void tst_Books::everyActionIsAllOrNothing_data()
{
    using Step = BooksStep;
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("act");
    for (const char *b : {"file", "server"}) {
        QTest::addRow("%s: 完成点菜 linking a pair", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->f->click(1711);
                   t->f->combo(1543)->setEditText(u"3号"_s);
                   t->f->setQty(2, u"1"_s);
                   t->pick({{1, 1, u"2"_s}});
               })
            << Step([](tst_Books *t) { t->f->click(1030); });
        QTest::addRow("%s: 完成修改", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->modifyingAnOrder(); })
            << Step([](tst_Books *t) { t->f->click(1472); });
        QTest::addRow("%s: 删除点菜 with its pair", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->enterWithExtras(u"2号"_s);
                   t->f->clickOrder(0);
               })
            << Step([](tst_Books *t) {
                   t->f->env.answerNext(QMessageBox::Yes);
                   t->f->click(1473);
               });
        QTest::addRow("%s: 结账打印 with its pair", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->enterWithExtras(u"2号"_s);
                   t->f->clickOrder(0);
               })
            << Step([](tst_Books *t) { t->settleLoaded(); });
        QTest::addRow("%s: 其它 again while entering", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->f->click(1711);
                   t->pick({{1, 1, u"1"_s}});
               })
            << Step([](tst_Books *t) { t->pick({{1, 2, u"2"_s}}); });
        QTest::addRow("%s: 其它 first pick while modifying", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->f->enterOrder(u"6号"_s, {{1, 1}});
                   t->f->clickOrder(0);
                   t->f->click(1800);
               })
            << Step([](tst_Books *t) { t->pick({{2, 3, u"2"_s}}); });
        QTest::addRow("%s: 其它 again while modifying", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->enterWithExtras(u"7号"_s);
                   t->f->clickOrder(0);
                   t->f->click(1800);
               })
            << Step([](tst_Books *t) { t->pick({{1, 1, u"5"_s}}); });
        QTest::addRow("%s: 完成修改>>", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->correctingASettledOrder(); })
            << Step([](tst_Books *t) { t->f->click(1021); });
        // The moves of an open order with extra dishes: 换桌, 并单 into another with extra
        // dishes, 分单 of a dish and an extra dish.
        QTest::addRow("%s: 换桌", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->twoOrdersFirstLoaded(); })
            << Step([](tst_Books *t) {
                   t->f->env.onModal([](QDialog *d) {
                       d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"9号"_s);
                       d->findChild<QPushButton *>(u"1"_s)->click();
                       return d->result();
                   });
                   t->f->click(3601);
               });
        QTest::addRow("%s: 并单", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->twoOrdersFirstLoaded(); })
            << Step([](tst_Books *t) {
                   t->f->env.onModal([](QDialog *d) {
                       auto *list = d->findChild<CReportList *>(u"3621"_s);
                       list->SelectRow(0);
                       d->findChild<QPushButton *>(u"1"_s)->click();
                       return d->result();
                   });
                   t->f->click(3602);
               });
        QTest::addRow("%s: 分单", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->twoOrdersFirstLoaded(); })
            << Step([](tst_Books *t) {
                   t->f->env.onModal([](QDialog *d) {
                       auto *lines = d->findChild<QTableWidget *>(u"3631"_s);
                       emit lines->cellClicked(0, 0);                  // one 扁肉
                       emit lines->cellClicked(lines->rowCount() - 1, 0); // and an extra dish
                       d->findChild<QPushButton *>(u"1"_s)->click();
                       return d->result();
                   });
                   t->f->click(3603);
               });
        QTest::addRow("%s: 删除记录", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->settledAndLoadedOnRecordsPage(); })
            << Step([](tst_Books *t) {
                   t->f->env.answerNext(QMessageBox::Yes);
                   RecordsControls::button(t->f->records, 1204)->click();
               });
    }
}

// Fails the 1st, 2nd, ... write of the action until it runs through: after every failure
// the file and both pages are as they were before the press, and the failure was said once.
void tst_Books::everyActionIsAllOrNothing()
{
    using Step = BooksStep;
    QFETCH(QString, backend);
    QFETCH(Step, arrange);
    QFETCH(Step, act);
    if (backend == u"server"_s)
        REQUIRE_PG(m_server);

    int failures = 0;
    for (int n = 1; n <= 20; ++n) {
        freshBooks(backend);
        if (QTest::currentTestFailed())
            return;
        arrange(this);
        QCOMPARE(f->env.takeMessages(), QStringList());
        const QStringList rowsBefore = rows();
        const QStringList pageBefore = pageState();

        arm(n);
        act(this);
        QStringList messages = f->env.takeMessages();
        // A delete asks first; the question is no failure.
        messages.removeIf([](const QString &m) { return m.startsWith(u"确定删除"_s); });
        if (messages.isEmpty()) {
            // Ran through: every write before this one was made to fail once.
            QVERIFY2(failures >= 1, "the action wrote nothing");
            QCOMPARE(failures, n - 1);
            QVERIFY(rows() != rowsBefore);
            return;
        }
        ++failures;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(u"injected fault"_s), qPrintable(messages.first()));
        QCOMPARE(rows(), rowsBefore);
        QCOMPARE(pageState(), pageBefore);
    }
    QFAIL("the action never ran through");
}

void tst_Books::correctionsAndDeletionsAreRecorded_data()
{
    using Step = BooksStep;
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("act");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("deleted");
    for (const char *b : {"file", "server"}) {
        QTest::addRow("%s: 完成修改", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->modifyingAnOrder(); })
            << Step([](tst_Books *t) { t->f->click(1472); }) << u"完成修改"_s << false;
        QTest::addRow("%s: 删除点菜", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) {
                   t->enterWithExtras(u"2号"_s);
                   t->f->clickOrder(0);
               })
            << Step([](tst_Books *t) {
                   t->f->env.answerNext(QMessageBox::Yes);
                   t->f->click(1473);
               })
            << u"删除点菜"_s << true;
        QTest::addRow("%s: 完成修改>>", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->correctingASettledOrder(); })
            << Step([](tst_Books *t) { t->f->click(1021); }) << u"完成修改>>"_s << false;
        QTest::addRow("%s: 删除记录", b) << QString::fromLatin1(b)
            << Step([](tst_Books *t) { t->settledAndLoadedOnRecordsPage(); })
            << Step([](tst_Books *t) {
                   t->f->env.answerNext(QMessageBox::Yes);
                   RecordsControls::button(t->f->records, 1204)->click();
               })
            << u"删除记录"_s << true;
    }
}

// One change row an action, in its transaction, naming who and the row before and after.
void tst_Books::correctionsAndDeletionsAreRecorded()
{
    QFETCH(QString, backend);
    QFETCH(BooksStep, arrange);
    QFETCH(BooksStep, act);
    QFETCH(QString, action);
    QFETCH(bool, deleted);
    if (backend == u"server"_s) {
        REQUIRE_PG(m_server);
        freshBooks(backend);
        if (QTest::currentTestFailed())
            return;
    }
    CChangeLog::SetActor([] { return u"小王"_s; });

    arrange(this);
    QCOMPARE(scalar(u"select count(*) from [操作记录表]"_s).toInt(), 0);
    const qint64 id = scalar(u"select max([编号]) from [主体表]"_s).toLongLong();
    const QJsonObject before = orderRow(booksPath(), id);
    act(this);
    // A deletion is asked first (and answered yes); nothing else is said.
    const QStringList said = f->env.takeMessages();
    QCOMPARE(said.size(), deleted ? 1 : 0);
    if (deleted)
        QVERIFY2(said.first().startsWith(u"确定删除"_s), qPrintable(said.first()));
    const QJsonObject after = orderRow(booksPath(), id);
    QCOMPARE(after.isEmpty(), deleted);
    QVERIFY(before != after);

    const std::vector<ChangeEntry> entries =
        CChangeLog(Database::open(booksPath())).List(QDate::currentDate(), QDate::currentDate().addDays(1));
    QCOMPARE(entries.size(), size_t(1));
    const ChangeEntry &e = entries.front();
    QCOMPARE(e.action, action);
    QCOMPARE(e.who, u"小王"_s);
    QCOMPARE(e.table, u"主体表"_s);
    QCOMPARE(e.row, id);
    QVERIFY(qAbs(e.time.secsTo(QDateTime::currentDateTime())) < 60);
    // An open order's record also names its table label.
    QJsonObject recorded = e.before;
    recorded.remove(u"桌位"_s);
    QCOMPARE(recorded, before);
    QCOMPARE(*e.amountBefore, amountOf(before));
    if (deleted) {
        QVERIFY(e.after.isEmpty());
        QVERIFY(!e.amountAfter);
    } else {
        recorded = e.after;
        recorded.remove(u"桌位"_s);
        QCOMPARE(recorded, after);
        QCOMPARE(*e.amountAfter, amountOf(after));
        QVERIFY(*e.amountAfter != *e.amountBefore);
    }
}

// Books made before the record existed take their first change and record it.
void tst_Books::olderBooksGetTheRecordAtTheirFirstChange()
{
    f.reset();
    f = std::make_unique<OrderingFixture>();
    f->env.exec(u"drop table [操作记录表]"_s);
    f->build();
    f->enterOrder(u"1号"_s, {{1, 1}});
    f->clickOrder(0);
    f->env.answerNext(QMessageBox::Yes);
    f->click(1473);
    QCOMPARE(f->env.takeMessages().size(), 1); // the question, answered yes
    QCOMPARE(f->count(u"select count(*) from [操作记录表] where [操作]='删除点菜'"_s), 1);
}

// The records page was built the day after (the clock set back since): its list of today
// no longer holds the new order, which still gets its own number.
void tst_Books::newOrderNumberComesFromTheInsert()
{
    f->env.exec(u"insert into 主体表 (编号, 时间, 桌号, 扁肉数量, 扁肉单价, 合计) values (500, '%1', '甲', 1, 3.0, 3.0)"_s
                    .arg(QDateTime::currentDateTime().addDays(1).toString(u"yyyy-MM-dd 09:00:00"_s)));
    f->build();
    f->records->SetToday([] { return QDate::currentDate().addDays(1); });
    f->records->RefreshToday();

    f->enterOrder(u"4号"_s, {{2, 2}});
    const int id = f->count(u"select 编号 from 主体表 where 蒸饺数量 = 2"_s);
    QCOMPARE(id, 501);
    QCOMPARE(f->env.scalar(u"select PASSWORD from PASSWORD where USER = '4号'"_s).toString(), u"501"_s);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemText(0, 4), u"501"_s);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemData(0), 501);

    // Settling it settles order 501, not the one listed last.
    f->clickOrder(0);
    settleLoaded();
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号 = 501"_s).toDouble(), 20.0);
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号 = 500"_s).toDouble(), 3.0);
    QCOMPARE(f->env.takeMessages(), QStringList());
}

// Two tills on one file: each new order, marker and pair is its own.
void tst_Books::twoConnectionsGetTheirOwnNumbers()
{
    COrderBook one(std::make_shared<Database::Connection>(f->env.dbPath()));
    COrderBook two(std::make_shared<Database::Connection>(f->env.dbPath()));
    PickedExtras picked;
    picked.qty[1][1] = 1;
    picked.price[1][1] = 4.0;
    const auto pickOne = one.PickExtras(0, std::nullopt, picked, QDateTime::currentDateTime());
    const auto pickTwo = two.PickExtras(0, std::nullopt, picked, QDateTime::currentDateTime());
    QVERIFY(pickOne && pickTwo);
    QVERIFY(pickOne->key != pickTwo->key);

    OrderForm form;
    form.qty[1] = 1;
    form.price[1] = 3.0;
    const OpenOrder a = one.Open(form, u"甲"_s, u"1号"_s, pickOne->key, QDateTime::currentDateTime());
    const OpenOrder b = two.Open(form, u"乙"_s, u"2号"_s, pickTwo->key, QDateTime::currentDateTime());
    QVERIFY(a.order.number != b.order.number);
    QCOMPARE(a.order.table, u"甲"_s);
    QCOMPARE(b.order.table, u"乙"_s);
    QCOMPARE(f->env.scalar(u"select USER from PASSWORD where PASSWORD = '%1'"_s.arg(a.order.number)).toString(), u"1号"_s);
    QCOMPARE(f->env.scalar(u"select USER from PASSWORD where PASSWORD = '%1'"_s.arg(b.order.number)).toString(), u"2号"_s);
    QCOMPARE(a.extras.first->number, pickOne->key);
    QCOMPARE(b.extras.first->number, pickTwo->key);
    QCOMPARE(f->env.scalar(u"select 桌号 from 暂存表 where 编号 = %1"_s.arg(pickTwo->key)).toString(),
             QString::number(b.order.number));
}

void tst_Books::openAndSettleGiveWhatTheBooksHold_data()
{
    QTest::addColumn<QString>("before"); // what another till did to the order first
    QTest::newRow("open") << QString();
    QTest::newRow("settled elsewhere") << u"update 主体表 set 合计 = 9, 桌号 = '丁' where 编号 = %1"_s;
    QTest::newRow("deleted elsewhere") << u"delete from 主体表 where 编号 = %1"_s;
    QTest::newRow("total never written") << u"update 主体表 set 合计 = null where 编号 = %1"_s;
}

void tst_Books::openAndSettleGiveWhatTheBooksHold()
{
    QFETCH(QString, before);
    COrderBook book(std::make_shared<Database::Connection>(f->env.dbPath()));
    const auto same = [](const OrderRow &a, const OrderRow &b) {
        QCOMPARE(a.number, b.number);
        QCOMPARE(a.time, b.time);
        QCOMPARE(a.table, b.table);
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            QCOMPARE(a.qty[slot], b.qty[slot]);
            QCOMPARE(a.price[slot], b.price[slot]);
        }
        QCOMPARE(a.total, b.total);
    };
    OrderForm form;
    form.qty[1] = 2;
    form.price[1] = 7.33;
    form.qty[38] = 1;
    form.price[38] = 0.5; // a deduction, stored negative
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 30, 15, 678));
    const OpenOrder opened = book.Open(form, u"甲"_s, u"1号"_s, 0, now);
    same(opened.order, *book.Find(opened.order.number));
    QCOMPARE(opened.order.time, QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15)));

    const qint64 id = opened.order.number;
    if (!before.isEmpty())
        f->env.exec(before.arg(id));
    const QStringList books = dump(f->env.dbPath());
    form.qty[1] = 3;
    const auto settled = book.Settle(id, form, u"乙"_s, 21.49);
    if (before.isEmpty() || before.contains(u"null"_s)) {
        QVERIFY(settled);
        same(settled->order, *book.Find(id));
        QCOMPARE(settled->order.total, 21.49);
        QCOMPARE(settled->order.table, u"乙"_s);
        // The marker's label goes to the receipt, the marker out of the books.
        QCOMPARE(settled->table, u"1号"_s);
        QCOMPARE(f->env.scalar(u"select count(*) from PASSWORD where PASSWORD = '%1'"_s.arg(id)).toInt(), 0);
    } else {
        // Nothing is written to an order that is no longer open.
        QVERIFY(!settled);
        QCOMPARE(dump(f->env.dbPath()), books);
    }
}

// Order A loaded for correction; B clicked, a query run, today refreshed: "完成修改>>" still
// writes A and only A, and shows it in the list that holds it.
void tst_Books::correctionWritesTheLoadedOrder()
{
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    f->env.exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 合计) values ('%1 08:00:00', '甲', 1, 3.0, 3.0)"_s.arg(today));
    f->env.exec(u"insert into 主体表 (时间, 桌号, 蒸饺数量, 蒸饺单价, 合计) values ('%1 08:05:00', '乙', 2, 10.0, 20.0)"_s.arg(today));
    f->build();
    wireCorrection();
    CReportList *list = RecordsControls::todayList(f->records);
    auto clickRecord = [list](int row) {
        list->SelectRow(row);
        emit list->rowClicked();
    };
    const QStringList orderB = list->GetRow(1);

    clickRecord(0);
    RecordsControls::button(f->records, 1779)->click();
    f->setQty(1, u"4"_s);
    clickRecord(1); // B is now the records page's loaded order
    f->env.onModal([](QDialog *d) { // 查找统计: today, any clerk
        d->findChild<QDateEdit *>(u"1025"_s)->setDate(QDate::currentDate());
        d->findChild<QDateEdit *>(u"1026"_s)->setDate(QDate::currentDate());
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    RecordsControls::button(f->records, 1203)->click();
    QTRY_VERIFY(f->records->QueryComplete());
    RecordsControls::button(f->records, 1205)->click();
    RecordsControls::button(f->records, 1205)->click();
    f->click(1021);

    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 桌号 = '甲'"_s).toDouble(), 12.0);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表 where 桌号 = '甲'"_s), 4);
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 桌号 = '乙'"_s).toDouble(), 20.0);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表 where 桌号 = '乙'"_s), 0);
    QCOMPARE(list->GetItemText(0, 41), u"12.0"_s);
    QCOMPARE(list->GetRow(1), orderB);

    // Deleted meanwhile: nothing is written, and the page does not stay stuck.
    clickRecord(1);
    RecordsControls::button(f->records, 1779)->click();
    f->env.exec(u"delete from 主体表 where 桌号 = '乙'"_s);
    f->setQty(2, u"9"_s);
    f->click(1021);
    QCOMPARE(f->env.takeMessages(), QStringList{u"该记录已不存在！"_s});
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    QVERIFY(!f->button(1021)->isVisibleTo(f->page.get()));
    QVERIFY(f->button(1711)->isVisibleTo(f->page.get()));
}

// A loaded order's prices are what the books hold, not their one-decimal text.
void tst_Books::loadedPricesSettleExactly()
{
    f->env.exec(u"update 单价表 set 单价1=2.25 where 编号=(select 编号 from 单价表 order by 编号 desc limit 1 offset 1)"_s);
    f->build();
    f->enterOrder(u"1号"_s, {{1, 10}});
    f->clickOrder(0);
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{u"总计金额：22.5 元"_s});
    settleLoaded();
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表"_s).toDouble(), 22.5);
    QCOMPARE(f->env.scalar(u"select 扁肉单价 from 主体表"_s).toDouble(), 2.25);
}

// 3 x 12.3 less a deduction of 36.9 shows 0.0, so it is 0: refused, nothing stored.
void tst_Books::totalShownAsZeroIsZero()
{
    f->click(1711);
    f->setQty(3, u"3"_s);
    f->price(38)->setText(u"36.9"_s);
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList{u"总金额为0，请重新输入！"_s});
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);

    // The same on an order loaded and settled.
    f->price(38)->setText(u"0"_s);
    f->click(1030);
    f->clickOrder(0);
    f->click(1800);
    f->price(38)->setText(u"36.9"_s);
    f->click(1472);
    QCOMPARE(f->env.takeMessages(), QStringList{u"请重新输入"_s});
    QCOMPARE(f->env.scalar(u"select 其它6 from 主体表"_s).toDouble(), 0.0);
}

void tst_Books::amountsBeyondATillAreRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1e308") << u"1e308"_s << false;
    QTest::newRow("over a million") << u"1000000.5"_s << false;
    QTest::newRow("under minus a million") << u"-1000001"_s << false;
    QTest::newRow("a million") << u"1000000"_s << true;
    QTest::newRow("ordinary") << u"2.5"_s << true;
}

// The deduction on the form and a free amount in the picker take what a till can mean.
void tst_Books::amountsBeyondATillAreRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QStringList refused{u"请键入一个数。"_s};

    f->click(1711);
    f->setQty(2, u"1"_s);
    f->price(38)->setText(typed);
    f->click(1471);
    const QStringList shown = f->env.takeMessages();
    QCOMPARE(shown == refused, !accepted);

    bool pickerStayedOpen = false;
    f->env.onModal([&](QDialog *d) {
        auto *picker = qobject_cast<Caddcd2 *>(d);
        OrderingControls::pickerSlot(picker, 2, 36).price->setText(typed);
        picker->findChild<QPushButton *>(u"1"_s)->click();
        pickerStayedOpen = d->result() != QDialog::Accepted;
        return int(QDialog::Rejected);
    });
    f->click(1553);
    QCOMPARE(pickerStayedOpen, !accepted);
    QCOMPARE(f->env.takeMessages() == refused, !accepted);
    QCOMPARE(f->count(u"select count(*) from 暂存表"_s), 0);
}

// Another program holds the write lock: after a short wait the cashier hears that the books
// are busy, once, and can press again when they are free.
void tst_Books::busyBooksAreSaidOnce()
{
    f->click(1711);
    f->combo(1543)->setEditText(u"2号"_s);
    f->setQty(1, u"1"_s);
    const QString name = u"tst-books-other-program"_s;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        other.setDatabaseName(f->env.dbPath());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(u"begin immediate"_s));
        f->click(1030);
        const QStringList messages = f->env.takeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(Database::busyText()), qPrintable(messages.first()));
        QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 0);
        QVERIFY(f->button(1030)->isVisibleTo(f->page.get())); // still entering
        QVERIFY(hold.exec(u"rollback"_s));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);
}

TAVO_TEST_MAIN(tst_Books)

#include "tst_books.moc"
