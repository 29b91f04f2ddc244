// Kitchen slips through the real ordering page and real CUPS queues: two stations each get
// their own dishes, a modify only what changed, a delete "退单"; a stopped station keeps its
// slip waiting and prints it once when it is back; ESC/POS bytes on the raw queue; file and
// server books.
#include "OrderingFixture.h"

#include "BooksLocation.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "DataSource.h"
#include "EscPos.h"
#include "EscPosText.h"
#include "FileQueue.h"
#include "KitchenPrint.h"
#include "KitchenSlips.h"
#include "MoveDialogs.h"
#include "OrderKitchen.h"
#include "PdfText.h"
#include "PgServer.h"
#include "ReceiptQueues.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// The output files of the two station queues sit in the folder ReceiptQueues prints to. The tests
// empty them with ReceiptQueues::clear() before a step and read them after it, so the text found
// there comes from that step alone.
const QString kOut = ReceiptQueues::kOut;
const QString kNoodle = u"TAVO_KITCHEN_NOODLE"_s;
const QString kSoup = u"TAVO_KITCHEN_SOUP"_s;
const QString kNoodleFile = kOut + u"kitchen-noodle.pdf"_s;
const QString kSoupFile = kOut + u"kitchen-soup.pdf"_s;
// Slots of the noodle group (9-16) and the soup group (17-24), and one no station takes.
constexpr int kNoodleSlot = 9;
// Slots 17 to 24 go to group 3 in books(), as 9 to 16 go to group 2. Slot 1 lies in neither, so a
// dish there must reach no slip and raise no message.
constexpr int kSoupSlot = 17;
constexpr int kUnroutedSlot = 1;

// Builds a station that cooks for a single menu group: all is switched off, since the group list
// is meant to decide which dishes it gets.
KitchenPrint::Printer station(const QString &name, const QString &queue, int group)
{
    KitchenPrint::Printer p;
    p.name = name;
    p.queue = queue;
    p.paper = Printing::PaperChoice::Roll80;
    p.all = false;
    p.groups = {group};
    return p;
}

// Runs a CUPS command with the queue as its only argument and waits for it. A command that cannot
// be started or that crashes gives a negative code, so it counts as failed too.
bool cups(const QString &tool, const QString &queue)
{
    return QProcess::execute(tool, {queue}) == 0;
}

// The numbers of the queue's completed jobs: CUPS keeps only the latest few hundred of all
// queues, so jobs are told apart by number, not counted.
QList<int> completedJobs(const QString &queue)
{
    // Each line of lpstat begins with the job's name: for "TAVO_KITCHEN_SOUP-123 user ..." the
    // first field is cut at its last hyphen and gives 123. Taking the last part keeps this right
    // for a queue name that has hyphens itself.
    QList<int> numbers;
    const QString out = FileQueue::tool(u"lpstat"_s, {u"-W"_s, u"completed"_s, u"-o"_s, queue}).trimmed();
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        numbers << line.section(u' ', 0, 0).section(u'-', -1).toInt();
    return numbers;
}

// Counts the completed jobs whose number is above the highest one in before. With before {40, 41}
// and now {41, 43} the result is 1, even though job 40 has dropped off the list. An empty before
// gives the mark 0, so every listed job with a positive number counts.
int completedSince(const QString &queue, const QList<int> &before)
{
    const int last = before.isEmpty() ? 0 : *std::max_element(before.begin(), before.end());
    const QList<int> now = completedJobs(queue);
    return int(std::count_if(now.begin(), now.end(), [last](int n) { return n > last; }));
}

} // namespace

// Each test sets up its own fixture, directly or through books(), drives the page by clicks on
// control numbers, waits until the kitchen is idle and then compares the queue files and the table
// 厨房单表. The server is shared by the tests and stopped at the end; the fixture and the database
// last for one test or data row.
class tst_KitchenCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.stop(); }
    void cleanup();
    void stationsGetOnlyTheirDishesAndChanges_data();
    void stationsGetOnlyTheirDishesAndChanges();
    void stoppedStationKeepsItsSlipWaiting();
    void escPosSlip();
    void failuresAreSaidAtOnce_data();
    void failuresAreSaidAtOnce();
    void dayNumbersOfTwoTillsDiffer();
    void movesTellTheStationsConcerned_data();
    void movesTellTheStationsConcerned();

private:
    // Must run before f->page, enter(), modify() or scalarOf() is used, as it creates the fixture
    // and chooses where the books live.
    void books(const QString &backend);
    void waitIdle() const;
    // Types a note for slot through "备注".
    void noteSlot(int slot, const QString &note) const;
    QString printed(const QString &file) const;
    // Nothing went to the queue since it was cleared.
    bool untouched(const QString &queue, const QString &file) const;
    // Takes an order at table with the quantities of slots, waits for its slips.
    qint64 enter(const QString &table, std::initializer_list<std::pair<int, int>> quantities,
                 const QString &noodleNote = {});
    // qty is the new quantity of the slot, not the difference. With slot 0 the order is opened and
    // finished without a change.
    void modify(qint64 id, int slot, int qty) const;

    // Whether the test queues could be set up; tests that print through them check it first with
    // REQUIRE_RECEIPT_QUEUES.
    bool m_queues = false;
    std::unique_ptr<OrderingFixture> f;
    PgServer m_server;
    // Empty while the test works on file books. scalarOf() and cleanup() decide by it, so it must
    // be set exactly when a server database is in use.
    QString m_database;
};

// The result is kept instead of checked here, so that a machine without the queues does not stop
// dayNumbersOfTwoTillsDiffer(), which needs only the server. The empty literal after the macro
// joins it to give the path its _L1 suffix.
void tst_KitchenCups::initTestCase() { m_queues = ReceiptQueues::ensure(TAVO_SCRIPTS_DIR ""_L1); }

void tst_KitchenCups::cleanup()
{
    // Done after every test, because a failure between cupsdisable and cupsenable would otherwise
    // leave the soup queue stopped for the tests that follow.
    cups(u"cupsenable"_s, kSoup);
    // The fixture with its page goes before the database, so that the page is not left working on
    // books that are being dropped.
    f.reset();
    if (!m_database.isEmpty())
        m_server.dropDatabase(m_database);
    // Without this the next test on file books would send its queries to the server, and its
    // cleanup would drop the database a second time.
    m_database.clear();
}

// Prepares the books, the two stations and the page, in that order. The Qt Test macros in here
// return only from this function, not from the test that called it, which is why callers look at
// the test's state afterwards.
void tst_KitchenCups::books(const QString &backend)
{
    // Comes first because the data source below is registered in the directory of the fixture's
    // environment.
    f = std::make_unique<OrderingFixture>(u"小王"_s);
    if (backend != u"file"_s) {
        QString skip, failure;
        if (!m_server.start(&skip, &failure)) {
            // A reason in skip means the server cannot be used here and the row is skipped; any
            // other failed start fails the row.
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL(qPrintable(failure));
        }
        m_database = u"kitchen"_s;
        const BooksTool::Result made =
            BooksTool::init(BooksLocation::parse(m_server.createDatabase(m_database), QDir::currentPath()));
        QVERIFY2(made.ok, qPrintable(made.message));
        if (backend == u"older server books"_s) {
            // Books made before notes and slips: the stores make their tables.
            for (const QString &t : {u"点菜备注表"_s, u"口味备注表"_s, u"厨房单表"_s, u"厨房已送表"_s})
                QVERIFY(m_server.exec(m_database, u"drop table \"%1\""_s.arg(t)));
        }
        DataSource::registerUserDsn(u"rovaze"_s, m_server.url(m_database), f->env.dir());
    }
    // The stations are saved, and the data source registered, before build(), so that both are in
    // place when the page comes up.
    QVERIFY(KitchenPrint::save({station(u"面档"_s, kNoodle, 2), station(u"炖罐"_s, kSoup, 3)}));
    f->build();
    f->page->show();
}

// Reads one value from whichever books the test uses, so that each check is written once for both
// kinds. For the server the statement goes through Database::serverSql() first; file books take it
// as it is.
QVariant scalarOf(PgServer &server, const QString &db, OrderingFixture &f, const QString &sql)
{
    return db.isEmpty() ? f.env.scalar(sql) : server.scalar(db, Database::serverSql(sql));
}

// Slips may still be on their way when the click that caused them returns. The macro keeps the
// event loop running while it polls, for up to a minute, so the page can finish its work. Checks
// on slips and messages belong after this call.
void tst_KitchenCups::waitIdle() const
{
    COrderKitchen *k = f->page->Kitchen();
    QTRY_VERIFY_WITH_TIMEOUT(!k->Busy(), 60000);
}

void tst_KitchenCups::noteSlot(int slot, const QString &note) const
{
    // The click puts the focus into the slot's quantity field, so that the note button that
    // follows applies to this dish.
    QTest::mouseClick(f->qty(slot)->lineEdit(), Qt::LeftButton);
    // The handler has to be registered before the button is clicked, since a modal dialog holds up
    // the click until it is closed.
    f->env.onModal([note](QDialog *d) {
        d->findChild<QLineEdit *>(u"3506"_s)->setText(note);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(f->button(3501), Qt::LeftButton);
    // A handler still pending would mean that no dialog opened and the note was never typed.
    QCOMPARE(f->env.pendingModals(), 0);
}

// Joins the text of all pages, counted from 1, so that a check that something is absent covers the
// whole slip. A file without pages gives an empty string.
QString tst_KitchenCups::printed(const QString &file) const
{
    QString text;
    for (int page = 1; page <= PdfText::pages(file); ++page)
        text += PdfText::layout(file, page);
    return text;
}

// Means something only after the file was cleared and waitIdle() has returned; before that a slip
// could still be coming. Both signs are needed: a job may be queued with nothing written yet, or
// be finished and gone from the queue with its output in the file. A missing file has size 0 and
// counts as empty.
bool tst_KitchenCups::untouched(const QString &queue, const QString &file) const
{
    const QString jobs = ReceiptQueues::jobs(queue);
    // QVERIFY would report only false, so the jobs and the size are logged here.
    if (!jobs.isEmpty() || QFileInfo(file).size() != 0)
        qWarning("%s: jobs %s, %lld bytes", qPrintable(queue), qPrintable(jobs), QFileInfo(file).size());
    return jobs.isEmpty() && QFileInfo(file).size() == 0;
}

qint64 tst_KitchenCups::enter(const QString &table, std::initializer_list<std::pair<int, int>> quantities,
                              const QString &noodleNote)
{
    f->click(1711);
    f->combo(1543)->setEditText(table);
    for (const auto &[slot, qty] : quantities)
        f->setQty(slot, QString::number(qty));
    if (!noodleNote.isEmpty())
        noteSlot(kNoodleSlot, noodleNote);
    f->click(1030);
    waitIdle();
    // The order just entered has the highest number, provided nothing else adds orders in the
    // meantime.
    return scalarOf(m_server, m_database, *f, u"select max(编号) from 主体表"_s).toLongLong();
}

// Loads the order from the list, opens it for changes and finishes it, as a cashier would, then
// waits for the slips this causes.
void tst_KitchenCups::modify(qint64 id, int slot, int qty) const
{
    f->clickOrder(OrderingControls::orderList(f->page.get())->FindItemData(id));
    f->click(1800);
    if (slot > 0)
        f->setQty(slot, QString::number(qty));
    f->click(1472);
    waitIdle();
}

void tst_KitchenCups::movesTellTheStationsConcerned_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    // Eight rows: each of the four kinds on both sorts of books. "split here" is a split whose new
    // order stays at the same table.
    for (const char *b : {"file", "server"}) {
        for (const char *k : {"move", "join", "split", "split here"})
            QTest::addRow("%s: %s", b, k) << QString::fromLatin1(b) << QString::fromLatin1(k);
    }
}

// "换桌", "并单" and "分单" tell the stations that cook for the orders, in their own words,
// and send no dish again; what the kitchen holds follows the dishes, so that a later
// "完成修改" prints only what it changes.
void tst_KitchenCups::movesTellTheStationsConcerned()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, backend);
    QFETCH(QString, kind);
    books(backend);
    // A failed check in books() has only left books(); going on would use a page that may not
    // exist.
    if (QTest::currentTestFailed())
        return;
    const MenuNames &names = f->page->Names();
    const QString noodle = names.main[kNoodleSlot], soup = names.main[kSoupSlot];
    auto sql = [this](const QString &s) { return scalarOf(m_server, m_database, *f, s); };
    CReportList *list = OrderingControls::orderList(f->page.get());
    // The slip of the move, kept where TAVO_SHOT_DIR names a folder.
    const auto keep = [&kind](const QString &file) {
        if (const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR"); !dir.isEmpty()) {
            // QFile::copy() does not overwrite, so a slip kept from an earlier row or run has to
            // be removed first.
            QFile::remove(QDir(dir).filePath(u"kitchen-%1.pdf"_s.arg(kind)));
            QFile::copy(file, QDir(dir).filePath(u"kitchen-%1.pdf"_s.arg(kind)));
        }
    };

    if (kind == u"move"_s) {
        // The dish in slot 1 belongs to no station; the later checks show that it neither produces
        // a message nor wakes the soup station.
        const qint64 id = enter(u"5号"_s, {{kNoodleSlot, 2}, {kUnroutedSlot, 1}}, u"不要辣"_s);
        QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
        f->clickOrder(list->FindItemData(id));
        f->env.onModal([](QDialog *d) {
            d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"8号"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
        f->click(3601);
        waitIdle();
        QCOMPARE(f->env.takeMessages(), QStringList());
        QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
        const QString n = printed(kNoodleFile);
        keep(kNoodleFile);
        QVERIFY2(!PdfText::missingInOrder(n, {u"转台"_s, u"桌号：8号"_s, u"单号：%1"_s.arg(id), u"转台 5号 → 8号"_s, u"面档"_s}).size(),
                 qPrintable(n));
        // A dish line of a full slip carries "×" and its quantity, as in "×2", so its absence
        // shows that no dish was sent again.
        QVERIFY2(!n.contains(u"×"_s), qPrintable(n));
        QVERIFY(untouched(kSoup, kSoupFile));
        QCOMPARE(sql(u"select count(*) from 厨房单表 where 种类='转台'"_s).toInt(), 1);
        // An order taken before kitchen printing was set up: its kitchen hears nothing.
        const QString insert = u"insert into 主体表 (时间, 桌号, %1, %2, 合计) values ('2026-12-31 12:00:00', '小王', 1, 8, 0)"_s.arg(
            Catalogue::qtyColumn(kNoodleSlot), Catalogue::priceColumn(kNoodleSlot));
        // The row is written straight into the books, past the page, so no slip is ever queued for
        // it.
        if (m_database.isEmpty())
            f->env.exec(insert);
        else
            QVERIFY(m_server.exec(m_database, Database::serverSql(insert)));
        // The list does not know of a row added behind its back; without this FindItemData() below
        // would have nothing to find.
        f->page->RefreshOpenOrders();
        const qint64 old = sql(u"select max(编号) from 主体表"_s).toLongLong();
        QVERIFY(ReceiptQueues::clear(kNoodleFile));
        f->clickOrder(list->FindItemData(old));
        f->env.onModal([](QDialog *d) {
            d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"6号"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
        f->click(3601);
        waitIdle();
        QCOMPARE(f->env.takeMessages(), QStringList());
        QCOMPARE(sql(u"select count(*) from 厨房单表 where 单号=%1"_s.arg(old)).toInt(), 0);
        QVERIFY(untouched(kNoodle, kNoodleFile));
    } else if (kind == u"join"_s) {
        // One bowl on each order: after joining, order b holds two, which is what the kitchen is
        // then taken to have.
        const qint64 a = enter(u"5号"_s, {{kNoodleSlot, 1}}, u"不要辣"_s);
        const qint64 b = enter(u"8号"_s, {{kNoodleSlot, 1}, {kUnroutedSlot, 1}}, u"少盐"_s);
        QCOMPARE(f->env.takeMessages(), QStringList());
        QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
        f->clickOrder(list->FindItemData(a));
        f->env.onModal([b](QDialog *d) {
            auto *orders = d->findChild<CReportList *>(u"3621"_s);
            // Order a is loaded on the page and b is picked as the target. b is the one that
            // remains, so the slip carries b's table and number.
            orders->SelectRow(orders->FindItemData(b));
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
        f->click(3602);
        waitIdle();
        QCOMPARE(f->env.takeMessages(), QStringList());
        QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
        QString n = printed(kNoodleFile);
        keep(kNoodleFile);
        QVERIFY2(!PdfText::missingInOrder(n, {u"并单"_s, u"桌号：8号"_s, u"单号：%1"_s.arg(b),
                                              u"并单 5号(单号 %1)"_s.arg(a), u"→ 8号(单号 %1)"_s.arg(b)})
                      .size(),
                 qPrintable(n));
        QVERIFY2(!n.contains(u"×"_s) && !n.contains(noodle), qPrintable(n));
        QVERIFY(untouched(kSoup, kSoupFile));
        // One more bowl: only that bowl; the joined notes are what the kitchen was told.
        QVERIFY(ReceiptQueues::clear(kNoodleFile));
        // From two joined bowls to three: the slip must say "+1". If the kitchen's record had not
        // followed the join, it would show another number.
        modify(b, kNoodleSlot, 3);
        QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
        n = printed(kNoodleFile);
        QVERIFY2(!PdfText::missingInOrder(n, {u"厨房单（改单）"_s, u"加菜 "_s + noodle, u"+1"_s, u"(少盐，不要辣)"_s}).size(),
                 qPrintable(n));
        QVERIFY2(!n.contains(u"改备注"_s) && !n.contains(u"×"_s), qPrintable(n));
        QVERIFY(untouched(kSoup, kSoupFile));
    } else {
        const qint64 a = enter(u"5号"_s, {{kNoodleSlot, 2}, {kSoupSlot, 1}});
        QCOMPARE(f->env.takeMessages(), QStringList());
        QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
        f->clickOrder(list->FindItemData(a));
        // To 9号, or staying at 5号: then the slip names only the orders.
        const QString to = kind == u"split"_s ? u"9号"_s : u"5号"_s;
        f->env.onModal([to](QDialog *d) {
            auto *dialog = qobject_cast<CSplitdlg *>(d);
            auto *table = d->findChild<QTableWidget *>(u"3631"_s);
            // Row i of the table shows entry i of Lines(). The soup's row is found by its slot and
            // clicked in column 0; visualItemRect() gives viewport coordinates, so the click has
            // to go to the viewport.
            for (size_t i = 0; i < dialog->Lines().size(); ++i) {
                if (dialog->Lines()[i].group == 0 && dialog->Lines()[i].slot == kSoupSlot) {
                    const QRect cell = table->visualItemRect(table->item(int(i), 0));
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                }
            }
            d->findChild<QComboBox *>(u"3635"_s)->setEditText(to);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
        f->click(3603);
        waitIdle();
        QCOMPARE(f->env.takeMessages(), QStringList());
        const qint64 made = sql(u"select max(编号) from 主体表"_s).toLongLong();
        // The split has created an order of its own with a higher number; the slip is filed under
        // that one.
        QVERIFY(made > a);
        QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
        QString s = printed(kSoupFile);
        keep(kSoupFile);
        const QStringList words = to == u"9号"_s
                                      ? QStringList{u"分单 5号(单号 %1)"_s.arg(a), u"→ 9号(单号 %1)"_s.arg(made)}
                                      : QStringList{u"分单 单号 %1"_s.arg(a), u"→ 单号 %1"_s.arg(made)};
        QVERIFY2(!PdfText::missingInOrder(s, QStringList{u"分单"_s, u"桌号："_s + to, u"单号：%1"_s.arg(made)} + words
                                                 + QStringList{u"分出 "_s + soup, u"×1"_s})
                      .size(),
                 qPrintable(s));
        QVERIFY(untouched(kNoodle, kNoodleFile));
        // Neither order has anything new for the kitchen; a second soup at 9号 is one soup.
        const int slips = sql(u"select count(*) from 厨房单表"_s).toInt();
        QVERIFY(ReceiptQueues::clear(kSoupFile));
        // Both orders are finished without a change. An unchanged count of slips shows that what
        // the kitchen holds was divided along with the dishes; otherwise one order would report a
        // dish taken off or the other one added.
        modify(a, 0, 0);
        modify(made, 0, 0);
        QCOMPARE(sql(u"select count(*) from 厨房单表"_s).toInt(), slips);
        modify(made, kSoupSlot, 2);
        QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
        s = printed(kSoupFile);
        QVERIFY2(!PdfText::missingInOrder(s, {u"厨房单（改单）"_s, u"桌号："_s + to, u"加菜 "_s + soup, u"+1"_s}).size(), qPrintable(s));
        QVERIFY(untouched(kNoodle, kNoodleFile));
    }
    // 状态 is 0 while a slip waits and 1 once it is printed, so none may be left waiting.
    QCOMPARE(sql(u"select count(*) from 厨房单表 where 状态=0"_s).toInt(), 0);
    QCOMPARE(f->env.takeMessages(), QStringList());
}

void tst_KitchenCups::stationsGetOnlyTheirDishesAndChanges_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("server") << u"server"_s;
    QTest::newRow("older server books") << u"older server books"_s;
}

void tst_KitchenCups::stationsGetOnlyTheirDishesAndChanges()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, backend);
    books(backend);
    const MenuNames &names = f->page->Names();
    const QString noodle = names.main[kNoodleSlot], soup = names.main[kSoupSlot], other = names.main[kUnroutedSlot];
    QVERIFY(!noodle.isEmpty() && !soup.isEmpty() && !other.isEmpty());
    auto sql = [this](const QString &s) { return scalarOf(m_server, m_database, *f, s); };

    // 完成点菜: one slip on each station with its dishes and their notes only.
    QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
    f->click(1711);
    f->combo(1543)->setEditText(u"8号"_s);
    f->setQty(kNoodleSlot, u"2"_s);
    f->setQty(kSoupSlot, u"1"_s);
    f->setQty(kUnroutedSlot, u"1"_s);
    noteSlot(kNoodleSlot, u"不要辣"_s);
    f->click(1030);
    waitIdle();
    QCOMPARE(f->env.takeMessages(), QStringList());
    QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
    QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
    QString n = printed(kNoodleFile), s = printed(kSoupFile);
    QVERIFY2(!PdfText::missingInOrder(n, {u"厨房单"_s, u"桌号：8号"_s, u"营业员：小王"_s, noodle, u"×2"_s, u"(不要辣)"_s, u"面档"_s}).size(), qPrintable(n));
    QVERIFY2(!n.contains(soup) && !n.contains(other), qPrintable(n));
    QVERIFY2(!PdfText::missingInOrder(s, {u"厨房单"_s, u"桌号：8号"_s, soup, u"×1"_s, u"炖罐"_s}).size(), qPrintable(s));
    QVERIFY2(!s.contains(noodle) && !s.contains(u"不要辣"_s) && !s.contains(other), qPrintable(s));
    // Two slips, one for each station; the dish without a station has made none.
    QCOMPARE(sql(u"select count(*) from 厨房单表 where 状态=1"_s).toInt(), 2);
    const qint64 id = sql(u"select max(编号) from 主体表"_s).toLongLong();

    // 完成修改 with one more noodle: only the noodle station, only that bowl.
    QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
    CReportList *list = OrderingControls::orderList(f->page.get());
    f->clickOrder(list->FindItemData(id));
    f->click(1800);
    f->setQty(kNoodleSlot, u"3"_s);
    f->click(1472);
    waitIdle();
    QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
    n = printed(kNoodleFile);
    QVERIFY2(!PdfText::missingInOrder(n, {u"厨房单（改单）"_s, u"加菜 "_s + noodle, u"+1"_s}).size(), qPrintable(n));
    // A changed slip gives differences such as "+1"; "×" would mean a dish listed in full.
    QVERIFY2(!n.contains(u"×"_s), qPrintable(n));
    QVERIFY(untouched(kSoup, kSoupFile));

    // The soup taken off: only the soup station, "退菜".
    QVERIFY(ReceiptQueues::clear(kNoodleFile));
    f->clickOrder(list->FindItemData(id));
    f->click(1800);
    f->setQty(kSoupSlot, u"0"_s);
    f->click(1472);
    waitIdle();
    QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
    s = printed(kSoupFile);
    // The sign before the 1 is the typographic minus, not the hyphen of the keyboard; a search
    // with a hyphen would not match.
    QVERIFY2(!PdfText::missingInOrder(s, {u"退菜 "_s + soup, u"−1"_s}).size(), qPrintable(s));
    QVERIFY(untouched(kNoodle, kNoodleFile));

    // 删除点菜: "退单" of what the kitchen has, where it has it.
    QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
    f->clickOrder(list->FindItemData(id));
    // The answer is set before the click, because deleting asks for confirmation and would wait
    // for it.
    f->env.answerNext(QMessageBox::Yes);
    f->click(1473);
    waitIdle();
    QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
    n = printed(kNoodleFile);
    // Three bowls are taken back: the two of the first slip and the one added later. The soup had
    // already been taken off, so its station hears nothing.
    QVERIFY2(!PdfText::missingInOrder(n, {u"退单"_s, u"桌号：8号"_s, noodle, u"−3"_s}).size(), qPrintable(n));
    QVERIFY(untouched(kSoup, kSoupFile));
    // One slip per change, each printed once.
    QCOMPARE(sql(u"select count(*) from 厨房单表"_s).toInt(), 5);
    QCOMPARE(sql(u"select count(*) from 厨房单表 where 状态=1 and 补打=0"_s).toInt(), 5);
    const QStringList said = f->env.takeMessages();
    // The one message is the question answered above; no printing trouble was reported.
    QCOMPARE(said.size(), 1);
    QVERIFY(said.first().startsWith(u"确定删除8号的点菜"_s));
}

void tst_KitchenCups::stoppedStationKeepsItsSlipWaiting()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    books(u"file"_s);
    const QString soup = f->page->Names().main[kSoupSlot];
    // An order taken before slips were set up is not printed afterwards.
    f->env.exec(u"insert into 主体表 (时间, 桌号, 排骨数量, 排骨单价, 合计) values ('2026-12-31 12:00:00', '小王', 1, 8, 0)"_s);
    f->page->RefreshOpenOrders(); // as another till's order is listed
    QVERIFY(ReceiptQueues::clear(kNoodleFile) && ReceiptQueues::clear(kSoupFile));
    QVERIFY(cups(u"cupsdisable"_s, kSoup));
    // Taken while the queue is stopped, so the slip that is about to wait cannot be among these
    // jobs yet.
    const QList<int> before = completedJobs(kSoup);
    f->click(1711);
    f->combo(1543)->setEditText(u"2号"_s);
    f->setQty(kSoupSlot, u"1"_s);
    f->setQty(kNoodleSlot, u"1"_s);
    f->click(1030);
    waitIdle();
    // Said at once; the order stands; the noodle station prints.
    const QStringList said = f->env.takeMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(u"厨房单没有打出来：打印机“TAVO_KITCHEN_SOUP”：打印机已停止"_s), qPrintable(said.first()));
    // Two open orders: the one inserted above and the one just entered, which stands although its
    // soup slip did not print.
    QCOMPARE(f->count(u"select count(*) from 主体表 where 合计=0"_s), 2);
    QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
    auto *waiting = f->page->findChild<QLabel *>(u"3504"_s);
    QVERIFY(waiting->isVisible());
    QCOMPARE(waiting->text(), u"厨房单待打 1"_s);
    // The failed attempt already sets 补打, which is why the slip comes out marked when the queue is
    // back.
    QCOMPARE(f->count(u"select count(*) from 厨房单表 where 状态=0 and 补打=1 and 打印机='炖罐'"_s), 1);
    QVERIFY(untouched(kSoup, kSoupFile));
    // Asked again while it is still stopped: it waits, nothing more is said.
    QTest::mouseClick(f->button(3503), Qt::LeftButton);
    waitIdle();
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(waiting->text(), u"厨房单待打 1"_s);

    // Back: it prints by itself, once, marked "补打".
    QVERIFY(cups(u"cupsenable"_s, kSoup));
    QTRY_VERIFY_WITH_TIMEOUT(!waiting->isVisible(), 30000);
    QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
    const QString s = printed(kSoupFile);
    QVERIFY2(!PdfText::missingInOrder(s, {u"厨房单【补打】"_s, u"桌号：2号"_s, soup, u"×1"_s}).size(), qPrintable(s));
    QTest::qWait(4000); // past the next look at the queues
    waitIdle();
    // The file's text cannot settle whether the slip came out twice, so the jobs are counted,
    // after a pause long enough for a second attempt.
    QCOMPARE(completedSince(kSoup, before), 1);
    QCOMPARE(f->count(u"select count(*) from 厨房单表 where 状态=0"_s), 0);
    QCOMPARE(f->count(u"select count(*) from 厨房单表"_s), 2);
    QCOMPARE(f->env.takeMessages(), QStringList());

    // "重打厨房单" on a loaded order: its whole slip again, marked "补打".
    QVERIFY(ReceiptQueues::clear(kSoupFile) && ReceiptQueues::clear(kNoodleFile));
    CReportList *list = OrderingControls::orderList(f->page.get());
    // The lowest number is the order inserted at the start, the highest the one entered through
    // the page.
    const qint64 old = f->env.scalar(u"select min(编号) from 主体表"_s).toLongLong();
    const qint64 id = f->env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    f->clickOrder(list->FindItemData(id));
    QTest::mouseClick(f->button(3503), Qt::LeftButton);
    waitIdle();
    QVERIFY(ReceiptQueues::waitForJob(kSoup, kSoupFile));
    QVERIFY(ReceiptQueues::waitForJob(kNoodle, kNoodleFile));
    QVERIFY(printed(kNoodleFile).contains(u"【补打】"_s));
    // The order from before was never sent, and a modify of it sends nothing.
    QVERIFY(ReceiptQueues::clear(kSoupFile));
    QVERIFY(list->FindItemData(old) >= 0);
    f->clickOrder(list->FindItemData(old));
    f->click(1800);
    f->setQty(kSoupSlot, u"2"_s);
    f->click(1472);
    waitIdle();
    QCOMPARE(f->count(u"select count(*) from 厨房单表 where 单号=%1"_s.arg(old)), 0);
    QVERIFY(untouched(kSoup, kSoupFile));
}

void tst_KitchenCups::escPosSlip()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    RawPrinter raw;
    QString listening;
    // Listening starts before an order is taken, so that the bytes have somewhere to go.
    QVERIFY2(raw.listen(&listening), qPrintable(listening));
    f = std::make_unique<OrderingFixture>(u"小王"_s);
    KitchenPrint::Printer p;
    p.name = u"面档"_s;
    p.queue = u"TAVO_RAW"_s;
    p.paper = Printing::PaperChoice::Roll80;
    p.way = Printing::Way::EscPos;
    QVERIFY(KitchenPrint::save({p}));
    f->build();
    f->page->show();
    const QString noodle = f->page->Names().main[kNoodleSlot];
    f->click(1711);
    f->combo(1543)->setEditText(u"6号"_s);
    f->setQty(kNoodleSlot, u"2"_s);
    noteSlot(kNoodleSlot, u"加蛋"_s);
    f->click(1030);
    waitIdle();
    QCOMPARE(f->env.takeMessages(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(raw.ended(), 60000);
    const QByteArray &bytes = raw.bytes();
    // ESC @ resets the printer, so settings left by an earlier job do not affect this slip.
    QVERIFY(bytes.startsWith("\x1b@"));
    // Cut at the end, after the feed.
    QVERIFY(bytes.contains("\x1dV"));
    const EscPosText::Printed printed = EscPosText::read(bytes);
    const int table = int(printed.lines.indexOf(u"桌号：6号"_s));
    QVERIFY2(table >= 0, qPrintable(printed.lines.join(u'|')));
    // Name and quantity must stand on the same line, the name at its start and "×2" at its end. -1
    // stays if there is none, and the comparison with table then fails.
    int dish = -1;
    for (int i = 0; i < printed.lines.size(); ++i) {
        if (printed.lines.at(i).startsWith(noodle) && printed.lines.at(i).endsWith(u"×2"_s))
            dish = i;
    }
    QVERIFY2(dish > table, qPrintable(printed.lines.join(u'|')));
    QVERIFY(printed.lines.contains(u"  (加蛋)"_s));
    // The table and the dish in characters twice as high: GS ! 0x11 in force on their lines.
    auto largeAt = [&printed](int line) {
        bool large = false;
        for (int c = 0; c < printed.commands.size() && printed.linesBefore.at(c) <= line; ++c) {
            const QByteArray &cmd = printed.commands.at(c);
            if (cmd.startsWith("\x1d!"))
                large = cmd.size() > 2 && cmd.at(2) != 0;
        }
        return large;
    };
    QVERIFY(largeAt(table));
    QVERIFY(largeAt(dish));
    QVERIFY(!largeAt(table + 1)); // 单号 in normal type
}

// The second column is how the message must begin; only the start is compared, so the text may go
// on after it.
void tst_KitchenCups::failuresAreSaidAtOnce_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("said");
    QTest::newRow("refusing jobs") << u"TAVO_REJECTING"_s << u"厨房单没有打出来：打印机“TAVO_REJECTING”：打印机不接受打印任务"_s;
    QTest::newRow("no such queue") << u"TAVO_KITCHEN_GONE"_s << u"厨房单没有打出来：打印机“TAVO_KITCHEN_GONE”：CUPS 中没有这台打印机"_s;
}

// Whatever keeps a slip from its printer, the order stands, the cashier is told at once,
// and the slip waits.
void tst_KitchenCups::failuresAreSaidAtOnce()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, queue);
    QFETCH(QString, said);
    f = std::make_unique<OrderingFixture>(u"小王"_s);
    KitchenPrint::Printer p;
    p.name = u"面档"_s;
    // Only name and queue are set; the other settings keep their defaults.
    p.queue = queue;
    QVERIFY(KitchenPrint::save({p}));
    f->build();
    f->page->show();
    f->enterOrder(u"4号"_s, {{kNoodleSlot, 1}});
    waitIdle();
    const QStringList messages = f->env.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(said), qPrintable(messages.first()));
    QCOMPARE(f->count(u"select count(*) from 主体表 where 合计=0"_s), 1);
    // The slip stays in the books with 状态 0 and is already marked for 补打, as after a stopped
    // queue.
    QCOMPARE(f->count(u"select count(*) from 厨房单表 where 状态=0 and 补打=1"_s), 1);
    QCOMPARE(f->page->findChild<QLabel *>(u"3504"_s)->text(), u"厨房单待打 1"_s);
}

// Another till queues its slip of the day and has not committed yet: this till waits for it
// and takes the next number, instead of the same one.
void tst_KitchenCups::dayNumbersOfTwoTillsDiffer()
{
    books(u"server"_s);
    // A skip inside books() is no failure, but it leaves m_database empty; both cases have to end
    // the test here.
    if (QTest::currentTestFailed() || m_database.isEmpty())
        return;
    const Database::Handle db = Database::open(m_server.url(m_database));
    CKitchenSlips slips(db);
    KitchenSlip first;
    first.order = 1;
    first.time = QDateTime::currentDateTime();
    first.printer = u"面档"_s;
    // This slip takes day number 1, committed before the other till starts.
    slips.Queue(first); // makes the tables of older books too

    QProcess other;
    // With ON_ERROR_STOP psql ends with a nonzero code on an SQL error, which gives the check of
    // the exit code below its meaning.
    other.start(u"psql"_s, {u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, m_server.url(m_database)});
    QVERIFY(other.waitForStarted());
    // The insert takes number 2 on the same date and the transaction then stays open for 1.5
    // seconds, time enough for this till to ask for a number.
    other.write(u"begin;\n"
                "insert into \"厨房单表\" (\"单号\",\"日期\",\"日号\",\"打印机\",\"状态\") values (2,'%1',2,'面档',0);\n"
                "select pg_sleep(1.5);\ncommit;\n"_s.arg(first.time.date().toString(u"yyyy-MM-dd"_s)).toUtf8());
    // psql ends when its input ends; with the channel left open, waitForFinished() below would run
    // into its time limit.
    other.closeWriteChannel();
    // Until the other till's insert holds its lock.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.scalar(m_database, u"select count(*) from pg_locks where relation = "
                                                         "'\"厨房单表\"'::regclass and mode = 'RowExclusiveLock'"_s)
                                 .toInt() > 0,
                             5000);
    // A copy of the first slip, so it has the same date and is counted in the same day's numbers
    // even if midnight passes.
    KitchenSlip second = first;
    second.order = 3;
    const KitchenSlip queued = slips.Queue(second);
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    // Had Queue() not waited for the commit, it would have seen only number 1 and given 2, the
    // number the other till holds.
    QCOMPARE(queued.dayNumber, 3);
    QCOMPARE(m_server.scalar(m_database, u"select count(distinct \"日号\") from \"厨房单表\""_s).toInt(), 3);
}

// The .moc file is included after this because the class with Q_OBJECT is defined in a .cpp file.
TAVO_TEST_MAIN(tst_KitchenCups)
#include "tst_kitchen_cups.moc"
