#include "Backup.h"
#include "Database.h"
#include "OrderBook.h"
#include "MainFrm.h"
#include "Profile.h"
#include "TestEnv.h"
#include "tavo.h"

#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A guard against a hang, not a measure of speed.
constexpr int kGuardMs = 60000;

// The numbers of the open orders in a file, read on a connection of the test's own.
QList<qint64> openOrders(const QString &file)
{
    QList<qint64> ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(u"select [编号] from [主体表] where [合计] = 0 order by [编号]"_s);
            while (q.next())
                ids << q.value(0).toLongLong();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(u"reader"_s);
    return ids;
}

} // namespace

// The books or their log removed while a till runs: the till notices, says so once, saves
// everything it acknowledged through its open connection, and the next start restores it.
class tst_Rescue : public QObject
{
    Q_OBJECT

private slots:
    void vanishedBooksAreRescued_data();
    void vanishedBooksAreRescued();
    void killedTillMeansEveryPageIsRead();
    void anotherProgramLeavesTheLogAlone();
    void cleanCloseLeavesTheFileWhole_data();
    void cleanCloseLeavesTheFileWhole();
};

void tst_Rescue::vanishedBooksAreRescued_data()
{
    QTest::addColumn<QString>("removed"); // appended to the books' name
    QTest::newRow("log removed") << u"-wal"_s;
    QTest::newRow("books removed") << QString();
}

void tst_Rescue::vanishedBooksAreRescued()
{
    QFETCH(QString, removed);
    const QString child = TestEnv::buildFile(u"tavo_rescuechild"_s);
    QVERIFY(QFile::exists(child));
    TestEnv env;
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    const QString books = env.dbPath();
    const QList<qint64> openBefore = openOrders(books);
    // The package's rights: the books 0660 in their group (nogroup as root) in a setgid folder;
    // the till runs with an umask that would keep every file to its owner.
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(::chown(QFile::encodeName(env.dir()).constData(), 0, 65534) == 0);
        QVERIFY(::chown(QFile::encodeName(books).constData(), 0, 65534) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(env.dir()).constData(), 02770) == 0);
    QVERIFY(::chmod(QFile::encodeName(books).constData(), 0660) == 0);
    const gid_t group = QFileInfo(books).groupId();
    auto sharedLikeBooks = [group](const QString &file) {
        struct stat st;
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & 07777) == 0660 && st.st_gid == group;
    };

    QProcess till;
    till.start(u"sh"_s, {u"-c"_s, u"umask 077; exec \"$0\" \"$@\""_s, child, env.dir()});
    QVERIFY(till.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && till.waitForReadyRead(kGuardMs))
        out += till.readAllStandardOutput();
    QVERIFY2(out.contains("ready\n"), out.constData());
    QList<qint64> acknowledged;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("open "))
            acknowledged << line.mid(5).toLongLong();
    }
    QCOMPARE(acknowledged.size(), 3);
    QVERIFY(QFileInfo(books + u"-wal"_s).size() > 0); // the orders are in the log

    QVERIFY(QFile::remove(books + removed));
    QVERIFY(till.waitForFinished(kGuardMs));
    out += till.readAllStandardOutput();
    QCOMPARE(till.exitStatus(), QProcess::NormalExit);
    QCOMPARE(till.exitCode(), 2);

    // Told once, with where the rescue went.
    QStringList said;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("said "))
            said << QString::fromUtf8(line.mid(5));
    }
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(u"账本文件已被删除或替换"_s), qPrintable(said.first()));
    const QString rescued = Backup::rescueOffered(books);
    QVERIFY(!rescued.isEmpty());
    QVERIFY2(said.first().contains(QFileInfo(rescued).fileName()), qPrintable(said.first()));
    QVERIFY(QFileInfo(rescued).fileName().startsWith(u"rescue-devov-"_s));
    QCOMPARE(Backup::check(rescued), QString());
    QVERIFY2(sharedLikeBooks(rescued), qPrintable(QString::number(QFileInfo(rescued).permissions(), 16)));
    QCOMPARE(openOrders(rescued), openBefore + acknowledged);
    // A rescue is never pruned, and the list shows it.
    const std::vector<Backup::Copy> copies = Backup::list(books);
    QVERIFY(std::any_of(copies.begin(), copies.end(), [&](const Backup::Copy &c) { return c.rescue && c.path == rescued; }));
    QVERIFY(Backup::surplus(copies).empty() || std::none_of(Backup::surplus(copies).begin(), Backup::surplus(copies).end(),
                                                            [](const Backup::Copy &c) { return c.rescue; }));

    // The next start asks, and yes puts the rescued books in place.
    env.answerNext(QMessageBox::Yes);
    env.onModal([](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"Admin"_s);
        edits.value(1)->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });
    {
        CTavoView::PageFactory pages;
        pages.create = [](int, CTavoView *view) { return new QWidget(view); };
        pages.link = [](CTavoView *) {};
        const mode_t umask = ::umask(077); // whoever restores, with whatever umask
        CTavoApp next(pages, env.dir());
        QVERIFY2(next.InitInstance(), qPrintable(env.messages().join(u'\n')));
        QTRY_VERIFY(!next.checking());
        QTRY_VERIFY(!next.backingUp());
        QVERIFY(next.mainFrame()->centralWidget()->isEnabled());
        // The restored books, their log and index while they are open, and the record.
        for (const QString &file : {books, books + u"-wal"_s, books + u"-shm"_s})
            QVERIFY2(sharedLikeBooks(file), qPrintable(file));
        ::umask(umask);
    }
    QVERIFY(sharedLikeBooks(books));
    QVERIFY(sharedLikeBooks(books + u".state"_s));
    for (const Backup::Copy &c : Backup::list(books))
        QVERIFY2(sharedLikeBooks(c.path), qPrintable(c.path));
    const QStringList atStart = env.takeMessages();
    QCOMPARE(atStart.size(), 2);
    QVERIFY2(atStart.at(0).contains(u"现在用它恢复账本吗"_s), qPrintable(atStart.at(0)));
    QVERIFY2(atStart.at(1).startsWith(u"已用选定的备份恢复账本"_s), qPrintable(atStart.at(1)));
    QCOMPARE(openOrders(books), openBefore + acknowledged);
    // Asked once: the start after does not ask again.
    QCOMPARE(Backup::rescueOffered(books), QString());
}

// A till killed with SIGKILL never records its close: the next start reads every page, and
// finds the acknowledged orders.
void tst_Rescue::killedTillMeansEveryPageIsRead()
{
    TestEnv env;
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    const QList<qint64> openBefore = openOrders(env.dbPath());
    auto login = [](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"Admin"_s);
        edits.value(1)->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    };
    CTavoView::PageFactory pages;
    pages.create = [](int, CTavoView *view) { return new QWidget(view); };
    pages.link = [](CTavoView *) {};
    // A run that closes cleanly first: alone, the next start would trust it.
    {
        CTavoApp first(pages, env.dir());
        env.onModal(login);
        QVERIFY(first.InitInstance());
        QTRY_VERIFY(!first.checking());
    }

    QProcess till;
    till.start(TestEnv::buildFile(u"tavo_rescuechild"_s), {env.dir()});
    QVERIFY(till.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && till.waitForReadyRead(kGuardMs))
        out += till.readAllStandardOutput();
    QVERIFY2(out.contains("ready\n"), out.constData());
    till.kill();
    QVERIFY(till.waitForFinished(kGuardMs));
    QList<qint64> acknowledged;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("open "))
            acknowledged << line.mid(5).toLongLong();
    }
    QCOMPARE(acknowledged.size(), 3);

    {
        CTavoApp next(pages, env.dir());
        env.onModal(login);
        QVERIFY2(next.InitInstance(), qPrintable(env.messages().join(u'\n')));
        QVERIFY(next.fullCheck());
        QTRY_VERIFY(!next.checking());
        QVERIFY(next.mainFrame()->centralWidget()->isEnabled());
    }
    QCOMPARE(env.takeMessages(), QStringList());
    QCOMPARE(openOrders(env.dbPath()), openBefore + acknowledged);
}

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Another program that opens the books and closes them while a till runs (the till before
// it ending just as this one started, a look with sqlite3) is not the last one on them: the
// till's log stays where it is, nothing is taken for vanished, and no rescue is offered.
void tst_Rescue::anotherProgramLeavesTheLogAlone()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 program (scripts/setup-debian.sh installs it)");
    TestEnv env;
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    const QString books = env.dbPath();
    const QList<qint64> openBefore = openOrders(books);
    // A run that closes cleanly first, as at the shop: the next start compares the books
    // with the record of that close.
    {
        CTavoView::PageFactory pages;
        pages.create = [](int, CTavoView *view) { return new QWidget(view); };
        pages.link = [](CTavoView *) {};
        CTavoApp first(pages, env.dir());
        env.onModal([](QDialog *dlg) {
            const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
            edits.value(0)->setText(u"Admin"_s);
            edits.value(1)->setText(u"pw"_s);
            dlg->findChild<QPushButton *>(u"1"_s)->click();
            return dlg->result();
        });
        QVERIFY(first.InitInstance());
        QTRY_VERIFY(!first.checking());
        QTRY_VERIFY(!first.backingUp());
    }
    QCOMPARE(env.takeMessages(), QStringList());

    QProcess till;
    till.start(TestEnv::buildFile(u"tavo_rescuechild"_s), {env.dir()});
    QVERIFY(till.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && till.waitForReadyRead(kGuardMs))
        out += till.readAllStandardOutput();
    QVERIFY2(out.contains("ready\n"), out.constData());
    const ino_t log = inodeOf(books + u"-wal"_s);
    QVERIFY(log != 0);

    // A connection of another program that reads and ends.
    QProcess other;
    other.start(sqlite, {books, u"select count(*) from 主体表;"_s});
    QVERIFY(other.waitForFinished(kGuardMs));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(inodeOf(books + u"-wal"_s), log);
    // The till looks every second: give it three looks.
    QVERIFY(!till.waitForFinished(3500));
    out += till.readAllStandardOutput();
    QVERIFY2(!out.contains("said"), out.constData());

    QVERIFY(::kill(pid_t(till.processId()), SIGTERM) == 0);
    QVERIFY(till.waitForFinished(kGuardMs));
    QCOMPARE(till.exitCode(), 0);
    QCOMPARE(Backup::rescueOffered(books), QString());
    QCOMPARE(openOrders(books).size(), openBefore.size() + 3);
}

// A till that ends cleanly (its window closed, or SIGTERM at a logout) leaves the whole day in
// the file itself: a copy of devov.uvu alone, without its -wal, holds every order, even when
// another program had the books open as it closed.
void tst_Rescue::cleanCloseLeavesTheFileWhole_data()
{
    QTest::addColumn<bool>("signal"); // else the window is closed
    QTest::newRow("window closed") << false;
    QTest::newRow("SIGTERM") << true;
}

void tst_Rescue::cleanCloseLeavesTheFileWhole()
{
    QFETCH(bool, signal);
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 program (scripts/setup-debian.sh installs it)");
    TestEnv env;
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    const QString books = env.dbPath();
    const int openBefore = int(openOrders(books).size());

    // Another program that has read the books and keeps them open while the till ends.
    QProcess reader;
    auto startReader = [&] {
        reader.start(sqlite, {books});
        QVERIFY(reader.waitForStarted());
        reader.write("select 'read', count(*) from 主体表;\n");
        QByteArray said;
        while (!said.contains("read") && reader.waitForReadyRead(kGuardMs))
            said += reader.readAllStandardOutput();
        QVERIFY(said.contains("read"));
    };

    if (signal) {
        QProcess till;
        till.start(TestEnv::buildFile(u"tavo_rescuechild"_s), {env.dir()});
        QVERIFY(till.waitForStarted());
        QByteArray out;
        while (!out.contains("ready\n") && till.waitForReadyRead(kGuardMs))
            out += till.readAllStandardOutput();
        QVERIFY2(out.contains("ready\n"), out.constData());
        startReader();
        QVERIFY(::kill(pid_t(till.processId()), SIGTERM) == 0);
        QVERIFY(till.waitForFinished(kGuardMs));
        QCOMPARE(till.exitCode(), 0);
    } else {
        CTavoView::PageFactory pages;
        pages.create = [](int, CTavoView *view) { return new QWidget(view); };
        pages.link = [](CTavoView *) {};
        auto app = std::make_unique<CTavoApp>(pages, env.dir());
        env.onModal([](QDialog *dlg) {
            const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
            edits.value(0)->setText(u"Admin"_s);
            edits.value(1)->setText(u"pw"_s);
            dlg->findChild<QPushButton *>(u"1"_s)->click();
            return dlg->result();
        });
        QVERIFY(app->InitInstance());
        QTRY_VERIFY(!app->checking());
        QTRY_VERIFY(!app->backingUp());
        {
            COrderBook book(Database::open(CTavoApp::databasePath(env.dir())));
            for (int i = 1; i <= 3; ++i) {
                OrderForm form;
                form.qty[1] = i;
                form.price[1] = 3.0;
                book.Open(form, u"Admin"_s, u"%1号"_s.arg(i), 0, QDateTime::currentDateTime());
            }
        }
        QVERIFY(QFileInfo(books + u"-wal"_s).size() > 0); // the orders are in the log
        startReader();
        QVERIFY(app->mainFrame()->close());
        app.reset(); // what the end of the event loop leads to
        QCOMPARE(env.takeMessages(), QStringList());
    }

    const QString alone = env.dir() + u"/alone.uvu"_s;
    QVERIFY(QFile::copy(books, alone));
    QCOMPARE(openOrders(alone).size(), openBefore + 3);
    reader.closeWriteChannel();
    QVERIFY(reader.waitForFinished(kGuardMs));
    // With every program gone, nothing of the run lies beside the books but its records.
    QVERIFY(!QFileInfo::exists(books + u"-wal"_s) || QFileInfo(books + u"-wal"_s).size() == 0);
}

TAVO_TEST_MAIN(tst_Rescue)

#include "tst_rescue.moc"
