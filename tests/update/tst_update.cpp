/*
 * Drives the upgrade program through its real window and checks what a press of the start button
 * says and what it leaves in the books. A test sets up a TestEnv, restart() starts a CUpdateApp on
 * its folder, press() clicks and returns the messages, and rows(), count() and fileDigest() read
 * the books back independently of the program. Books with 4 rows in 项目表 and 3 in 单价表 are current,
 * 3 and 2 are the earlier layout, and counts outside these are refused. The last test does the
 * same on a PostgreSQL server, with two upgrades overlapping.
 */
#include "BooksLocation.h"
#include "OrderingControls.h"
#include "TestFail.h"
#include "BooksTool.h"
#include "MainFrm.h"
#include "PgServer.h"
#include "TestEnv.h"
#include "Ui.h"
#include "addcd2.h"
#include "update.h"
#include "updateView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QIcon>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using UpdateTool::CUpdateApp;

namespace {

// The tests compare these texts in full, so a change of wording in the program has to be made here
// as well.
const QString kNotDue = u"您的数据库不需要升级！"_s;
const QString kNamesDone = u"项目表升级完成！"_s;
const QString kPricesDone = u"单价表升级完成！"_s;

// The second extra-dish group's names as the books' layout gives them.
const QStringList kSecondExtraNames = {
    u"品种七一"_s, u"品种七二"_s, u"品种七三"_s, u"品种七四"_s, u"品种七五"_s, u"品种七六"_s, u"品种七七"_s,
    u"品种七八"_s, u"品种七九"_s, u"品种八十"_s, u"品种八一"_s, u"品种八二"_s, u"品种八三"_s, u"品种八四"_s,
    u"品种八五"_s, u"品种八六"_s, u"品种八七"_s, u"品种八八"_s, u"品种八九"_s, u"品种九十"_s, u"品种九一"_s,
    u"品种九二"_s, u"品种九三"_s, u"品种九四"_s, u"品种九五"_s, u"品种九六"_s, u"品种九七"_s, u"品种九八"_s,
    u"品种九九"_s, u"品种一百"_s, u"品种百一"_s, u"品种百二"_s, u"品种百三"_s, u"品种百四"_s, u"品种百五"_s,
    u"品种百六"_s, u"品种百七"_s, u"品种百八"_s,
};

// A path that cannot be opened gives an empty array, as the folder in unusableFileNamesItsCause()
// does. An empty file gives the digest of no data, which is not an empty array.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
}

} // namespace

// The environment and the program are made anew for a test and dropped by cleanup(); m_server
// outlives the single tests and goes in cleanupTestCase().
class tst_Update : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void cleanup();

    void windowCarriesTheProgramIcon();
    void earlierLayoutGetsBothRowsAtOnePress();
    void pressByRowCounts_data();
    void pressByRowCounts();
    void failedAppendLeavesNeitherRow();
    void readOnlyFileIsLeftAlone();
    void missingFileIsNeverCreated();
    void unusableFileNamesItsCause_data();
    void unusableFileNamesItsCause();
    void windowMenuAndAboutBox();
    void messageBoxIsTitledUpdate();
    void exitClosesTheWindow();
    void pickerShowsTheAppendedGroup();
    void upgradesAtOnceOnAServerAppendOnce();

private:
    // The default fixture is already up to date: a press on it says kNotDue, which
    // messageBoxIsTitledUpdate() relies on.
    void start(const QString &fixture = u"devov-delivered.uvu"_s);
    void restart();
    QStringList press();
    QPushButton *startButton() const;
    // Every row of a table, in key order, as text: for "nothing was written".
    QStringList rows(const QString &table) const;
    // The table name is joined into the statement unquoted, so it has to be a plain identifier.
    int count(const QString &table) const { return m_env->scalar(u"select count(*) from "_s + table).toInt(); }
    void setRowCounts(int names, int prices) const;

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CUpdateApp> m_app;
    PgServer m_server;
};

// The program is dropped before the environment it runs on. QTRY_VERIFY processes events while it
// waits, which gives windows that are deleted later the time to go.
void tst_Update::cleanup()
{
    m_app.reset();
    m_env.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// For tests that take a fixture as it is. Those that must alter the file before the program sees
// it create m_env themselves and then call restart().
void tst_Update::start(const QString &fixture)
{
    m_env = std::make_unique<TestEnv>(fixture);
    restart();
}

// A new run of the program on the same file.
void tst_Update::restart()
{
    // Without this line the assignment below would construct the new program while the old one was
    // still alive.
    m_app.reset();
    m_app = std::make_unique<CUpdateApp>(m_env->dir());
    QVERIFY(m_app->InitInstance());
}

// The window shows the program's icon and belongs to the menu entry "升级程序"
// (tavo-update.desktop); message boxes keep the title update.
void tst_Update::windowCarriesTheProgramIcon()
{
    start(u"old-layout.uvu"_s);
    const QIcon icon = m_app->mainFrame()->windowIcon();
    QVERIFY(!icon.isNull());
    // QIcon hands out a smaller pixmap rather than enlarge a bitmap, so an equal size at 256 shows
    // that the icon really has an image that large.
    for (const int size : {16, 48, 256})
        QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
    QCOMPARE(QGuiApplication::desktopFileName(), u"tavo-update"_s);
    QCOMPARE(QCoreApplication::applicationName(), u"update"_s);
}

// Looked up afresh at each call, because restart() replaces the window and a kept pointer would
// dangle. The result is null if no button has this name; press() checks for that.
QPushButton *tst_Update::startButton() const
{
    return m_app->mainFrame()->findChild<QPushButton *>(u"1000"_s);
}

QStringList tst_Update::press()
{
    // Drops what was said before, such as a complaint at the start, so that the result holds the
    // messages of this press alone. A test that wants the earlier ones must take them first.
    m_env->takeMessages();
    QPushButton *b = startButton();
    if (!b || !b->isVisible() || !b->isEnabled()) {
        // QFAIL ends in a bare return, which does not fit a function with a result; hence the
        // direct call and the empty list.
        QTest::qFail("button 1000 cannot be pressed", __FILE__, __LINE__);
        return {};
    }
    // The click is handled before mouseClick() returns, so the messages are complete when they are
    // taken.
    QTest::mouseClick(b, Qt::LeftButton);
    return m_env->takeMessages();
}

QStringList tst_Update::rows(const QString &table) const
{
    QStringList out;
    {
        // A connection of its own on the file, apart from the program's. The inner block ends the
        // life of db and the query before removeDatabase(), which would otherwise find the
        // connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"dump"_s);
        db.setDatabaseName(m_env->dbPath());
        db.open();
        QSqlQuery q(db);
        // The first column is the key in the tables that get a row appended, so the newest row
        // comes last and callers can use last().
        if (!q.exec(u"select * from %1 order by 1"_s.arg(table)))
            failTest(QString::asprintf("cannot read %s", qPrintable(table)));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            // The key is cell 0 after a split at the bar, and column n is cell n. A value
            // containing a bar would shift the cells behind it.
            out << cells.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(u"dump"_s);
    return out;
}

// Brings both tables to the wanted number of rows from whatever they hold. Rows go from the
// highest key down, so the oldest survive; added rows fill a single column. From 4 and 3 rows, a
// call with 5 and 3 adds one row to 项目表 and leaves 单价表 alone.
void tst_Update::setRowCounts(int names, int prices) const
{
    const struct
    {
        QString table, key, column;
        int rows;
    } wanted[] = {{u"项目表"_s, u"序号"_s, u"项目1"_s, names}, {u"单价表"_s, u"编号"_s, u"单价1"_s, prices}};
    for (const auto &t : wanted) {
        while (count(t.table) > t.rows)
            m_env->exec(u"delete from %1 where %2 = (select max(%2) from %1)"_s.arg(t.table, t.key));
        while (count(t.table) < t.rows)
            m_env->exec(u"insert into %1 (%2) values (1)"_s.arg(t.table, t.column));
    }
}

void tst_Update::earlierLayoutGetsBothRowsAtOnePress()
{
    start(u"old-layout.uvu"_s);
    const QStringList namesBefore = rows(u"项目表"_s);
    const QStringList pricesBefore = rows(u"单价表"_s);
    // The tables an upgrade has no business with are recorded too and compared after the press.
    const QStringList ordersBefore = rows(u"主体表"_s) + rows(u"PASSWORD"_s) + rows(u"支出表"_s);
    QCOMPARE(namesBefore.size(), 3);
    QCOMPARE(pricesBefore.size(), 2);

    // The order counts: names are reported before prices.
    QCOMPARE(press(), (QStringList{kNamesDone, kPricesDone}));
    QVERIFY(!startButton()->isEnabled());

    // The earlier rows stay as they were; one row is appended to each table.
    const QStringList namesAfter = rows(u"项目表"_s);
    const QStringList pricesAfter = rows(u"单价表"_s);
    QCOMPARE(namesAfter.mid(0, 3), namesBefore);
    QCOMPARE(pricesAfter.mid(0, 2), pricesBefore);
    QCOMPARE(namesAfter.size(), 4);
    QCOMPARE(pricesAfter.size(), 3);
    QCOMPARE(rows(u"主体表"_s) + rows(u"PASSWORD"_s) + rows(u"支出表"_s), ordersBefore);

    const QStringList appendedNames = namesAfter.last().split(u'|');
    // Keys are compared as numbers, since as text 10 would come before 9.
    QVERIFY(appendedNames.first().toInt() > namesBefore.last().split(u'|').first().toInt());
    // Without the key the row must equal the list in length too, so a missing or extra column
    // fails as well.
    QCOMPARE(appendedNames.mid(1), kSecondExtraNames);
    const QStringList appendedPrices = pricesAfter.last().split(u'|');
    QVERIFY(appendedPrices.first().toInt() > pricesBefore.last().split(u'|').first().toInt());
    // Cell 0 is the key, so the slot number is the index. Slots 1 to 35 cost 2.0; the free-amount
    // slots 36 to 38 start at 0.
    for (int slot = 1; slot <= 38; ++slot)
        QCOMPARE(appendedPrices.at(slot).toDouble(), slot <= 35 ? 2.0 : 0.0);

    // The next run finds nothing to do.
    restart();
    QVERIFY(startButton()->isEnabled());
    QCOMPARE(press(), QStringList{kNotDue});
    QCOMPARE(count(u"项目表"_s), 4);
    QCOMPARE(count(u"单价表"_s), 3);
}

void tst_Update::pressByRowCounts_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("prices");
    QTest::addColumn<QStringList>("said");   // the messages, or the beginning of the one refusal
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<int>("namesAfter");
    QTest::addColumn<int>("pricesAfter");

    QTest::newRow("current layout") << 4 << 3 << QStringList{kNotDue} << true << 4 << 3;
    // The button stays enabled after an append to 项目表 alone; in the next row, where 单价表 gets its
    // row, it is disabled.
    QTest::newRow("only names earlier") << 3 << 3 << QStringList{kNamesDone} << true << 4 << 3;
    QTest::newRow("only prices earlier") << 4 << 2 << QStringList{kPricesDone} << false << 4 << 3;
    // A table below the earlier layout's count, 3 names or 2 prices, is refused as lacking rows,
    // even if the other table has enough.
    QTest::newRow("too few names") << 2 << 2 << QStringList{u"数据库缺行：项目表有 2 行，单价表有 2 行"_s} << true << 2 << 2;
    QTest::newRow("too few prices") << 3 << 1 << QStringList{u"数据库缺行：项目表有 3 行，单价表有 1 行"_s} << true << 3 << 1;
    QTest::newRow("empty tables") << 0 << 0 << QStringList{u"数据库缺行：项目表有 0 行，单价表有 0 行"_s} << true << 0 << 0;
    // Too many rows give a different refusal. In the last case the names alone would be due, yet
    // the surplus price row stops the whole upgrade and the names stay at 3.
    QTest::newRow("a name row too many") << 5 << 3 << QStringList{u"数据库的版式不对：项目表有 5 行，单价表有 3 行"_s} << true << 5 << 3;
    QTest::newRow("earlier names, a price row too many")
        << 3 << 4 << QStringList{u"数据库的版式不对：项目表有 3 行，单价表有 4 行"_s} << true << 3 << 4;
}

void tst_Update::pressByRowCounts()
{
    QFETCH(int, names);
    QFETCH(int, prices);
    QFETCH(QStringList, said);
    QFETCH(bool, enabledAfter);
    QFETCH(int, namesAfter);
    QFETCH(int, pricesAfter);

    m_env = std::make_unique<TestEnv>();
    // The counts are set before restart(), so the program meets them from its start.
    setRowCounts(names, prices);
    // True for current books and for refusals alike: 4 and 3 stay 4 and 3, 2 and 2 stay 2 and 2.
    // With 3 and 3 the names become 4, so the contents are expected to differ.
    const bool nothingDue = namesAfter == names && pricesAfter == prices;
    // sqlite_sequence keeps the highest key given out. A row inserted and deleted again would
    // leave the tables equal but this counter moved.
    const QStringList before = rows(u"项目表"_s) + rows(u"单价表"_s) + rows(u"sqlite_sequence"_s);
    restart();

    const QStringList messages = press();
    QCOMPARE(messages.size(), said.size());
    // Only the beginning is compared, as a refusal may go on after the counts. The sizes were
    // compared first, so at(i) stays in range.
    for (int i = 0; i < said.size(); ++i)
        QVERIFY2(messages.at(i).startsWith(said.at(i)), qPrintable(messages.at(i)));
    QCOMPARE(startButton()->isEnabled(), enabledAfter);
    QCOMPARE(count(u"项目表"_s), namesAfter);
    QCOMPARE(count(u"单价表"_s), pricesAfter);
    if (nothingDue)
        QCOMPARE(rows(u"项目表"_s) + rows(u"单价表"_s) + rows(u"sqlite_sequence"_s), before);

    // Decided afresh at every press: what was done is not done twice.
    if (enabledAfter) {
        const QStringList again = press();
        QCOMPARE(again.size(), 1);
        // Both sides are truth values: books at 4 and 3 must now say kNotDue, and books that were
        // refused, such as 2 and 2, must say something else.
        QCOMPARE(again.first() == kNotDue, namesAfter == 4 && pricesAfter == 3);
        QCOMPARE(count(u"项目表"_s), namesAfter);
        QCOMPARE(count(u"单价表"_s), pricesAfter);
    }
}

void tst_Update::failedAppendLeavesNeitherRow()
{
    start(u"old-layout.uvu"_s);
    // The second append fails after the first has gone through.
    m_env->exec(u"create trigger full_disk before insert on 单价表 begin select raise(abort, '磁盘已满'); end"_s);
    const QStringList messages = press();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"升级没有完成，数据库没有改动："_s), qPrintable(messages.first()));
    // The database's own reason has to reach the person at the screen.
    QVERIFY(messages.first().contains(u"磁盘已满"_s));
    // raise(abort) undoes just the failing statement and leaves the transaction open. The names
    // row inserted before it disappears only if the program rolls back.
    QCOMPARE(count(u"项目表"_s), 3);
    QCOMPARE(count(u"单价表"_s), 2);
    QVERIFY(startButton()->isEnabled());

    // Once the cause is gone, the same run appends both.
    m_env->exec(u"drop trigger full_disk"_s);
    // No restart() in between: the enabled button is enough to try again.
    QCOMPARE(press(), (QStringList{kNamesDone, kPricesDone}));
    QCOMPARE(count(u"项目表"_s), 4);
    QCOMPARE(count(u"单价表"_s), 3);
}

void tst_Update::readOnlyFileIsLeftAlone()
{
    m_env = std::make_unique<TestEnv>(u"old-layout.uvu"_s);
    // Set before the program starts, so that it never has the file writable.
    QFile::setPermissions(m_env->dbPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray before = fileDigest(m_env->dbPath());
    restart();
    // Being read-only is no reason to complain at the start; it matters once a press finds
    // something to append.
    QCOMPARE(m_env->takeMessages(), QStringList());

    const QStringList messages = press();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"数据库文件是只读的，无法升级"_s), qPrintable(messages.first()));
    QVERIFY(messages.first().contains(m_env->dbPath()));
    QVERIFY(startButton()->isEnabled());
    // The program is closed before the comparison, so a write as late as its shutdown would be
    // noticed too.
    m_app.reset();
    QCOMPARE(fileDigest(m_env->dbPath()), before);

    // A read-only file that needs nothing is simply up to date.
    m_env.reset(); // its seams go with it, before the next one sets its own
    m_env = std::make_unique<TestEnv>();
    QFile::setPermissions(m_env->dbPath(), QFileDevice::ReadOwner);
    restart();
    // The refusal must not come before the row counts are looked at, or these current books would
    // get it as well.
    QCOMPARE(press(), QStringList{kNotDue});
}

void tst_Update::missingFileIsNeverCreated()
{
    m_env = std::make_unique<TestEnv>();
    // Removed before the program starts; the environment still supplies the folder and the path
    // named in the message.
    QVERIFY(QFile::remove(m_env->dbPath()));
    restart();
    // Said at the start, and again at the press; the window still opens.
    const QString missing = u"找不到数据库文件：\n%1\n升级程序要放在数据库 devov.uvu 所在的文件夹里。"_s.arg(m_env->dbPath());
    QCOMPARE(m_env->takeMessages(), QStringList{missing});
    QVERIFY(m_app->mainFrame()->isVisible());
    QCOMPARE(press(), QStringList{missing});
    // SQLite by default creates a missing file when it opens one, so a mere attempt to connect
    // could leave an empty database here.
    QVERIFY(!QFile::exists(m_env->dbPath()));
}

// Books that are there but cannot serve are named by their cause, with their path, and
// never with the advice meant for a missing file. (Rights of another account: see
// tst_startupfaults, which runs update's checks as one.)
void tst_Update::unusableFileNamesItsCause_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // SQLite takes a file of zero bytes for a new, empty database, so opening it reports no error
    // and the cause has to be found another way.
    QTest::newRow("empty") << u"empty"_s << u"文件是空的"_s;
    QTest::newRow("random bytes") << u"random"_s << u"文件不是有效的数据库"_s;
    QTest::newRow("a folder") << u"folder"_s << u"这是一个文件夹"_s;
    QTest::newRow("another database") << u"foreign"_s << u"不是本系统的账本"_s;
}

void tst_Update::unusableFileNamesItsCause()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    m_env = std::make_unique<TestEnv>();
    const QString db = m_env->dbPath();
    QVERIFY(QFile::remove(db));
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(db));
    } else if (kind == u"foreign"_s) {
        m_env->exec(u"create table something (a integer)"_s);
    } else {
        // Serves two kinds: opening for writing and closing leaves the empty file, and random adds
        // 4096 equal bytes, which lack the header of an SQLite database. The file is closed at the
        // end of the block, before its digest is taken.
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == u"random"_s)
            f.write(QByteArray(4096, '\x5a'));
    }
    const QByteArray before = fileDigest(db);
    restart();
    const QStringList messages = m_env->takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(Ui::messageIcon(), QMessageBox::Warning); // a refusal
    QVERIFY2(messages.first().contains(db), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(cause), qPrintable(messages.first()));
    QVERIFY2(!messages.first().contains(u"升级程序要放在"_s), qPrintable(messages.first()));
    // The press repeats the refusal of the start word for word.
    const QStringList atPress = press();
    QCOMPARE(atPress, messages);
    QCOMPARE(Ui::messageIcon(), QMessageBox::Warning);
    QCOMPARE(fileDigest(db), before);
}

void tst_Update::windowMenuAndAboutBox()
{
    start();
    UpdateTool::CMainFrame *frame = m_app->mainFrame();
    QCOMPARE(frame->windowTitle(), u"升级程序 - 柳塘巷餐饮管理系统"_s);
    QVERIFY(frame->isVisible());
    QVERIFY(!frame->isMaximized());
    QCOMPARE(m_env->takeMessages(), QStringList());

    // The form: two buttons and nothing else, whole inside the window.
    QCOMPARE(frame->view()->findChildren<QWidget *>().size(), 2);
    const QList<std::pair<QString, QString>> buttons{{u"1000"_s, u"开始升级"_s}, {u"1002"_s, u"退出"_s}};
    for (const auto &[id, text] : buttons) {
        auto *b = frame->findChild<QPushButton *>(id);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        QVERIFY(b->isVisible());
        // The button's position is relative to its parent; mapTo() turns it into the frame's
        // coordinates, so the whole button can be tested against the window.
        const QRect r(b->mapTo(frame, QPoint(0, 0)), b->size());
        QVERIFY(frame->rect().contains(r));
        // Narrower than its size hint, a button would cut off its text.
        QVERIFY(b->width() >= b->sizeHint().width());
    }
    QCOMPARE(frame->statusBar()->currentMessage(), u"就绪"_s);

    QStringList menu;
    for (QAction *a : frame->menuBar()->actions())
        menu << a->text();
    QCOMPARE(menu, QStringList{u"关于"_s});

    QString title;
    QString line;
    // Queued before the menu entry is triggered, because the about box blocks until it is closed.
    // The texts are copied out while the dialog still exists.
    m_env->onModal([&](QDialog *d) {
        title = d->windowTitle();
        line = d->findChild<QLabel *>(u"version"_s)->text();
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    frame->menuBar()->actions().first()->trigger();
    // Nothing left in the queue means that the box really opened and was answered.
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(title, u"关于 update"_s);
    QCOMPARE(line, u"update 1.0 版"_s);
}

void tst_Update::messageBoxIsTitledUpdate()
{
    start();
    // The real message box this time, answered as a person would.
    Ui::setMessageHandler({});
    QString title;
    QString text;
    // Set up before the click, which does not return while the box is open; the timer fires inside
    // the box's own event loop. If no message box is active, both texts stay empty and the
    // comparisons below fail.
    QTimer::singleShot(0, m_app->mainFrame(), [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // press() would not do here: it collects messages through the handler that was just taken out.
    startButton()->click();
    QCOMPARE(title, u"update"_s);
    QCOMPARE(text, kNotDue);
}

void tst_Update::exitClosesTheWindow()
{
    start();
    QVERIFY(m_app->mainFrame()->isVisible());
    m_app->mainFrame()->findChild<QPushButton *>(u"1002"_s)->click();
    // The window is closed but not deleted, so it can still be asked.
    QVERIFY(!m_app->mainFrame()->isVisible());
}

void tst_Update::pickerShowsTheAppendedGroup()
{
    start(u"old-layout.uvu"_s);
    struct Seen
    {
        QStringList names, prices, hidden; // prices as the boxes show them
    };
    // Each look builds a new picker, so its fields are filled from the rows as they are at that
    // moment.
    auto look = [] {
        Caddcd2 picker;
        picker.OnInitDialog();
        Seen seen;
        for (int slot = 1; slot <= 38; ++slot) {
            const auto &s = OrderingControls::pickerSlot(picker, 2, slot);
            // A slot is labelled either by a button or by a plain name; the one that is set
            // decides where the text comes from.
            seen.names << (s.button ? s.button->text() : s.name->text());
            seen.prices << s.price->text();
            // The free-amount lines 36 to 38 show a name and a typed amount, no quantity.
            const QWidget *label = s.button ? static_cast<QWidget *>(s.button) : s.name;
            // isHidden() rather than isVisible(): the picker is never shown, so isVisible() would
            // be false for all its controls, while isHidden() tells which were hidden on purpose.
            if (label->isHidden() || s.price->isHidden() || (slot <= 35 && s.qty->isHidden()))
                seen.hidden << QString::number(slot);
        }
        return seen;
    };

    // Before the upgrade the last rows are the main menu's: the wrong dishes at the wrong prices.
    const Seen before = look();
    // Index 36 is slot 37, as the lists start at 0.
    QCOMPARE(before.names.at(36), u"其它"_s);

    QCOMPARE(press(), (QStringList{kNamesDone, kPricesDone}));
    const Seen after = look();
    QCOMPARE(after.names, kSecondExtraNames);
    for (int slot = 1; slot <= 38; ++slot)
        QCOMPARE(after.prices.at(slot - 1).toDouble(), slot <= 35 ? 2.0 : 0.0);
    QCOMPARE(after.hidden, QStringList());
}

// Two upgrades on one server at the same moment: the second counts only once the first has
// committed, so the rows are appended once. The first is held between its append and its
// commit on a connection of the test's; the second is a process of its own.
void tst_Update::upgradesAtOnceOnAServerAppendOnce()
{
    REQUIRE_PG(m_server);
    const QString db = u"upgrade"_s;
    const QString url = m_server.createDatabase(db);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    // The earlier layout: three names rows, two price rows.
    m_server.exec(db, u"delete from \"项目表\" where \"序号\" = (select max(\"序号\") from \"项目表\")"_s);
    m_server.exec(db, u"delete from \"单价表\" where \"编号\" = (select max(\"编号\") from \"单价表\")"_s);
    const auto counts = [&] {
        return std::pair(m_server.scalar(db, u"select count(*) from \"项目表\""_s).toInt(),
                         m_server.scalar(db, u"select count(*) from \"单价表\""_s).toInt());
    };
    QCOMPARE(counts(), std::pair(3, 2));

    {
        QSqlDatabase first = QSqlDatabase::addDatabase(u"QPSQL"_s, u"first-upgrade"_s);
        BooksLocation::parse(url, QDir::currentPath()).configure(first);
        QVERIFY2(first.open(), qPrintable(first.lastError().text()));
        QSqlQuery q(first);
        // Opens the transaction that stays open until the second process has been seen waiting.
        // Its inserts hold locks on both tables, and other connections cannot see the new rows
        // before the commit.
        QVERIFY(q.exec(u"begin"_s));
        QVERIFY2(q.exec(u"insert into \"项目表\" (\"项目1\") values ('品种七一')"_s), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(u"insert into \"单价表\" (\"单价1\") values (2.0)"_s), qPrintable(q.lastError().text()));

        QProcess second;
        second.start(QCoreApplication::applicationDirPath() + u"/tavo_updatechild"_s, {url});
        QVERIFY(second.waitForStarted());
        // Until the second either waits for the first's lock or has ended without waiting.
        const QString waiting = u"select count(*) from pg_stat_activity where datname = current_database() "
                                "and wait_event_type = 'Lock'"_s;
        QElapsedTimer guard; // against a hang, not a measure of speed
        guard.start();
        // Ends when the second process has finished, when a lock wait shows on the server, or
        // after 20 seconds. waitForFinished(20) spaces the queries and also keeps state() current,
        // as no event loop runs here.
        while (second.state() != QProcess::NotRunning && m_server.scalar(db, waiting).toInt() == 0
               && guard.elapsed() < 20000)
            second.waitForFinished(20);
        // Committed no sooner, or the second could start its count on finished rows and the two
        // upgrades would not overlap at all.
        QVERIFY(q.exec(u"commit"_s));
        // The state is asked first because waitForFinished() returns false for a process that has
        // already ended.
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        // The second found the rows there and had nothing to do.
        QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), u"appended 0 0"_s);
        first.close();
    }
    QSqlDatabase::removeDatabase(u"first-upgrade"_s);
    // One row more in each table than the 3 and 2 before. Had the second counted before the commit
    // and appended as well, this would be 5 and 4.
    QCOMPARE(counts(), std::pair(4, 3));
}

TAVO_TEST_MAIN(tst_Update)

#include "tst_update.moc"
