#include "Backup.h"
#include "BookAccounts.h"
#include "Profile.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// The real program under a virtual X display, its dialogs answered by synthetic key
// presses: what a person at the shop would do, down to the process's exit code.
class tst_ExitCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cancelEndsWithCodeOne_data();
    void cancelEndsWithCodeOne();
    void firstRunOpensMainWindow();
    void signalEndsLikeClosingTheWindow_data();
    void signalEndsLikeClosingTheWindow();

private:
    // Steps: "wait <title>" (until a window of that exact title shows, then focus it),
    // "type <text>", "key <keys>".
    bool play(const QStringList &steps);
    bool xdotool(const QStringList &args);
    // In the test's folder (a copy of the program beside its own books) or the build's.
    void startTavo();

    QProcess m_xvfb;
    QString m_display;
    QString m_xdotool;
    TestEnv *m_env = nullptr;
    QProcess *m_tavo = nullptr;
};

namespace {

const QString kFirstRun = u"wait 初始化设置"_s;
const QString kLogin = u"wait 欢迎登录柳塘巷餐饮管理系统"_s;
const QString kMessage = u"wait tavo"_s;
// A guard against a hang, not a measure of speed.
constexpr int kGuardMs = 60000;

} // namespace

void tst_ExitCode::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    m_xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
    if (xvfb.isEmpty() || m_xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool (scripts/setup-debian.sh installs both)");
    QVERIFY(QFile::exists(TestEnv::buildFile(u"tavo"_s)));

    // Xvfb picks a free display and writes its number when it is ready.
    m_xvfb.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1366x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && m_xvfb.waitForReadyRead(kGuardMs))
        out += m_xvfb.readAllStandardOutput();
    QVERIFY2(out.contains('\n'), "Xvfb did not start");
    m_display = u":"_s + QString::fromLatin1(out.trimmed());
}

void tst_ExitCode::cleanupTestCase()
{
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(kGuardMs);
    }
}

void tst_ExitCode::init()
{
    m_env = new TestEnv;
    m_tavo = new QProcess;
    // The program beside the test's books: it keeps its accounts in them.
    QVERIFY(QFile::copy(TestEnv::buildFile(u"tavo"_s), m_env->dir() + u"/tavo"_s));
}

void tst_ExitCode::cleanup()
{
    if (m_tavo->state() != QProcess::NotRunning) {
        m_tavo->kill();
        m_tavo->waitForFinished(kGuardMs);
    }
    delete m_tavo;
    delete m_env;
}

bool tst_ExitCode::xdotool(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    p.setProcessEnvironment(env);
    p.start(m_xdotool, args);
    if (!p.waitForFinished(kGuardMs)) {
        p.kill();
        p.waitForFinished();
        qWarning("xdotool %s: no answer", qPrintable(args.join(u' ')));
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool tst_ExitCode::play(const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        bool ok = false;
        if (verb == u"wait"_s) {
            QProcess search;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"DISPLAY"_s, m_display);
            search.setProcessEnvironment(env);
            search.start(m_xdotool, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^"_s + arg + u"$"_s});
            ok = search.waitForFinished(kGuardMs) && search.exitCode() == 0;
            const QByteArray id = search.readAllStandardOutput().split('\n').value(0);
            if (!ok)
                search.kill();
            ok = ok && !id.isEmpty() && xdotool({u"windowfocus"_s, u"--sync"_s, QString::fromLatin1(id)});
        } else if (verb == u"type"_s) {
            ok = xdotool({u"type"_s, u"--delay"_s, u"20"_s, arg});
        } else if (verb == u"key"_s) {
            ok = xdotool(QStringList{u"key"_s, u"--delay"_s, u"50"_s} + arg.split(u' '));
        }
        if (!ok) {
            qWarning("step failed: %s", qPrintable(step));
            return false;
        }
    }
    return true;
}

void tst_ExitCode::startTavo()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_tavo->setProcessEnvironment(env);
    m_tavo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_tavo->start(m_env->dir() + u"/tavo"_s, {});
    QVERIFY(m_tavo->waitForStarted());
}

void tst_ExitCode::cancelEndsWithCodeOne_data()
{
    QTest::addColumn<bool>("administrator"); // the books have one
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("first run, Escape") << false << QStringList{kFirstRun, u"key Escape"_s};
    // Focus runs name, password, 确定, 取消.
    QTest::newRow("first run, 取消") << false << QStringList{kFirstRun, u"key Tab Tab Tab space"_s};
    QTest::newRow("login, Escape") << true << QStringList{kLogin, u"key Escape"_s};
    QTest::newRow("login, 离开") << true << QStringList{kLogin, u"key Tab Tab Tab space"_s};
    QTest::newRow("login, second attempt")
        << true << QStringList{kLogin, u"type nobody"_s, u"key Tab"_s, u"type secret"_s, u"key Return"_s,
                               kMessage, u"key Return"_s, kLogin, u"key Escape"_s};
}

void tst_ExitCode::cancelEndsWithCodeOne()
{
    QFETCH(bool, administrator);
    QFETCH(QStringList, steps);
    if (administrator)
        BookAccounts::setAdministrator(m_env->dbPath(), u"Boss"_s, u"pw"_s);
    startTavo();
    QVERIFY(play(steps));
    QVERIFY(m_tavo->waitForFinished(kGuardMs));
    QCOMPARE(m_tavo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tavo->exitCode(), 1);
    const auto admin = BookAccounts::administrator(m_env->dbPath());
    QCOMPARE(admin.has_value(), administrator);
    if (admin)
        QCOMPARE(admin->name, u"Boss"_s);
}

void tst_ExitCode::firstRunOpensMainWindow()
{
    startTavo();
    QVERIFY(play({kFirstRun, u"type Admin"_s, u"key Tab"_s, u"type pw"_s, u"key Return"_s, kMessage,
                  u"key Return"_s, u"wait 柳塘巷餐饮管理系统 - 无标题"_s}));
    QCOMPARE(m_tavo->state(), QProcess::Running);
    const auto admin = BookAccounts::administrator(m_env->dbPath());
    QVERIFY(admin);
    QCOMPARE(admin->name, u"Admin"_s);
    QVERIFY(BookAccounts::isCurrentDigestOf(admin->digest, u"pw"_s));
}

namespace {

QStringList backups(const QString &dir)
{
    return QDir(dir + u"/backups"_s).entryList({u"devov-*.uvu*"_s}, QDir::Files, QDir::Name);
}

qint64 scalar(const QString &path, const QString &sql)
{
    qint64 result = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"scalar"_s);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(sql, db);
            if (q.next())
                result = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(u"scalar"_s);
    return result;
}

// Orders of three 扁肉 at the delivered price, as the steps below enter them.
qint64 threeBianrou(const QString &path)
{
    return scalar(path, u"select count(*) from 主体表 where 扁肉数量 = 3 and 扁肉单价 = 6"_s);
}

QString quickCheck(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(u"pragma quick_check"_s, db);
            if (q.next())
                result = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return result;
}

} // namespace

// Logout, shutdown and Ctrl+C end tavo as closing its window does: exit code 0, the books
// whole, the lock gone, and a copy made at the exit once the books had passed their checks.
void tst_ExitCode::signalEndsLikeClosingTheWindow_data()
{
    QTest::addColumn<int>("signal");
    // main window, login, a message box of the start, an order being typed, a finished order
    QTest::addColumn<QString>("at");
    for (const auto &[sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}})
        QTest::newRow(QByteArray(name) + " at the main window") << sig << u"main window"_s;
    QTest::newRow("SIGTERM at the login") << int(SIGTERM) << u"login"_s;
    QTest::newRow("SIGTERM at the welcome message") << int(SIGTERM) << u"welcome"_s;
    QTest::newRow("SIGTERM during an order being typed") << int(SIGTERM) << u"open order"_s;
    QTest::newRow("SIGTERM after a finished order") << int(SIGTERM) << u"finished order"_s;
}

void tst_ExitCode::signalEndsLikeClosingTheWindow()
{
    QFETCH(int, signal);
    QFETCH(QString, at);
    const QString books = m_env->dir() + u"/devov.uvu"_s;
    const QString lock = books + u".lock"_s;
    if (at == u"login"_s) {
        BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    }
    startTavo();
    QStringList before;
    const bool ordering = at.endsWith(u" order"_s);
    if (at == u"main window"_s || ordering) {
        QVERIFY(play({kFirstRun, u"type Admin"_s, u"key Tab"_s, u"type pw"_s, u"key Return"_s, kMessage,
                      u"key Return"_s, u"wait 柳塘巷餐饮管理系统 - 无标题"_s}));
        // The copy of the start is there; the one of the exit must be another.
        QTRY_VERIFY_WITH_TIMEOUT(backups(m_env->dir()).size() == 1, kGuardMs);
        before = backups(m_env->dir());
        const QDateTime next = QDateTime::currentDateTime().addSecs(1);
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > next, kGuardMs);
    }
    QCOMPARE(threeBianrou(books), 0);
    // On the ordering page, focus runs 开始点菜; once started, from 桌号 to the first quantity,
    // through the 36 quantities, 其它, 折让 and the discount to 完成点菜, then 查看金额.
    const QString toFinish = u"key"_s + u" Tab"_s.repeated(39);
    if (at == u"open order"_s) {
        // The total's message shows only once the typed quantity has reached the form.
        QVERIFY(play({u"key Tab space"_s, u"key Tab"_s, u"type 3"_s, toFinish + u" Tab space"_s, kMessage, u"key Return"_s}));
    } else if (at == u"finished order"_s) {
        QVERIFY(play({u"key Tab space"_s, u"key Tab"_s, u"type 3"_s, toFinish + u" space"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(threeBianrou(books), 1, kGuardMs);
    } else if (at == u"login"_s) {
        QVERIFY(play({kLogin}));
    } else if (at == u"welcome"_s) {
        QVERIFY(play({kFirstRun, u"type Admin"_s, u"key Tab"_s, u"type pw"_s, u"key Return"_s, kMessage}));
    }
    QVERIFY(QFileInfo::exists(lock));
    QVERIFY(::kill(pid_t(m_tavo->processId()), signal) == 0);
    QVERIFY(m_tavo->waitForFinished(kGuardMs));
    QCOMPARE(m_tavo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tavo->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(lock));
    // The file alone holds the run's work: its log was taken into it at the close, and
    // nothing of it is left beside the books.
    QVERIFY(!QFileInfo::exists(books + u"-wal"_s));
    QVERIFY(!QFileInfo::exists(books + u"-shm"_s));
    const QString alone = m_env->dir() + u"/alone.uvu"_s;
    QVERIFY(QFile::copy(books, alone));
    QCOMPARE(threeBianrou(alone), at == u"finished order"_s ? 1 : 0);
    QCOMPARE(quickCheck(alone), u"ok"_s);
    QCOMPARE(quickCheck(books), u"ok"_s);
    // A form not yet stored is dropped; a finished order stays.
    QCOMPARE(threeBianrou(books), at == u"finished order"_s ? 1 : 0);
    if (at == u"login"_s) {
        // Nobody was admitted: nothing was checked, nothing copied.
        QCOMPARE(backups(m_env->dir()), QStringList());
    } else {
        const QStringList after = backups(m_env->dir());
        QVERIFY2(!after.isEmpty(), "no copy at the exit");
        QVERIFY2(!before.contains(after.last()), qPrintable(after.join(u' ')));
        QCOMPARE(Backup::check(m_env->dir() + u"/backups/"_s + after.last()), QString());
    }
}

TAVO_TEST_MAIN(tst_ExitCode)

#include "tst_exitcode.moc"
