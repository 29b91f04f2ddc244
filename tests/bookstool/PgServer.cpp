#include "PgServer.h"

#include "BooksLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Fails the running test (it does not end the program, so every server is still stopped).
void failTest(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

// Runs f on a connection of its own to url; a connection or statement that fails fails the
// test and leaves an empty result.
template<typename R>
R withDb(const QString &url, const std::function<R(QSqlDatabase &)> &f)
{
    static std::atomic<int> counter{0};
    const QString name = u"pg-test-%1"_s.arg(++counter);
    R result{};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        BooksLocation::parse(url, QDir::currentPath()).configure(db);
        if (db.open())
            result = f(db);
        else
            failTest(u"%1: %2"_s.arg(url, db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, bool *ok = nullptr)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool done = q.exec(sql);
    if (!done)
        failTest(u"%1: %2"_s.arg(sql, q.lastError().text()));
    if (ok)
        *ok = done;
    return q;
}

QString script() { return QStringLiteral(TAVO_START_POSTGRES); }

// A test that crashes or aborts runs no destructor: the servers still running are stopped
// from the signal handler (fork, exec and wait only), then the signal goes on as before.
constexpr int kMaxServers = 8;
constexpr int kPathSize = 1024;
char g_script[kPathSize];
char g_running[kMaxServers][kPathSize];
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT};
struct sigaction g_previous[std::size(kSignals)];

void stopRunning(int signal)
{
    for (auto &state : g_running) {
        if (!state[0])
            continue;
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/bash", "bash", g_script, "stop", state, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
        state[0] = 0;
    }
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] == signal)
            sigaction(signal, &g_previous[i], nullptr);
    }
    raise(signal);
}

void watch(const QString &state)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::strncpy(g_script, QFile::encodeName(script()).constData(), kPathSize - 1);
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction a = {};
            a.sa_handler = stopRunning;
            sigemptyset(&a.sa_mask);
            sigaction(kSignals[i], &a, &g_previous[i]);
        }
    }
    for (auto &slot : g_running) {
        if (!slot[0]) {
            std::strncpy(slot, QFile::encodeName(state).constData(), kPathSize - 1);
            return;
        }
    }
}

void unwatch(const QString &state)
{
    const QByteArray path = QFile::encodeName(state);
    for (auto &slot : g_running) {
        if (path == slot)
            slot[0] = 0;
    }
}

} // namespace

PgServer::~PgServer() { stop(); }

bool PgServer::start(QString *skip, QString *failure)
{
    if (!m_adminUrl.isEmpty())
        return true;
    m_state = std::make_unique<QTemporaryDir>();
    QProcess p;
    // A test that dies without stopping its server has it stopped by the next one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TAVO_PG_OWNER"_s, QString::number(QCoreApplication::applicationPid()));
    p.setProcessEnvironment(env);
    p.start(u"bash"_s, {script(), u"start"_s, m_state->path()});
    p.waitForFinished(120000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 77) {
        *skip = u"没有 PostgreSQL 服务器程序：%1"_s.arg(QString::fromUtf8(p.readAllStandardError()).trimmed());
        return false;
    }
    QFile url(m_state->filePath(u"url"_s));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !url.open(QIODevice::ReadOnly)) {
        *failure = u"PostgreSQL 服务器没有启动：%1"_s.arg(QString::fromUtf8(p.readAllStandardError()));
        // Whatever part of it did start goes now.
        stop();
        return false;
    }
    m_adminUrl = QString::fromUtf8(url.readAll()).trimmed();
    watch(m_state->path());
    return true;
}

void PgServer::stop()
{
    if (!m_state)
        return;
    QProcess::execute(u"bash"_s, {script(), u"stop"_s, m_state->path()});
    unwatch(m_state->path());
    m_state.reset();
    m_adminUrl.clear();
}

namespace {

bool runScript(const QString &command, const QString &state, QString *failure)
{
    QProcess p;
    p.start(u"bash"_s, {script(), command, state});
    p.waitForFinished(120000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (failure)
        *failure = u"start-postgres.sh %1: %2"_s.arg(command, QString::fromUtf8(p.readAllStandardError()));
    return false;
}

} // namespace

bool PgServer::pause(QString *failure) { return m_state && runScript(u"pause"_s, m_state->path(), failure); }

bool PgServer::resume(QString *failure) { return m_state && runScript(u"resume"_s, m_state->path(), failure); }

QString PgServer::url(const QString &database) const
{
    BooksLocation l = BooksLocation::parse(m_adminUrl, QDir::currentPath());
    l.database = database;
    return l.uri();
}

void PgServer::addFaultRows()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no database") << u"database"_s << u"服务器上没有这个数据库"_s;
    QTest::newRow("not let in") << u"role"_s << u"用户名或密码不对"_s;
    QTest::newRow("unreachable") << u"unreachable"_s << u"服务器无法连接"_s;
    QTest::newRow("no tables") << u"empty"_s << u"缺少表 主体表"_s;
    QTest::newRow("another layout") << u"layout"_s << u"不是本系统的格式"_s;
}

QString PgServer::faultyBooks(const QString &which, const QString &scratch)
{
    if (which == u"database"_s) {
        dropDatabase(u"nowhere"_s);
        return url(u"nowhere"_s);
    }
    if (which == u"role"_s)
        return u"postgresql://nobody_here@/tavo?host=%1"_s.arg(socketFolder());
    if (which == u"unreachable"_s)
        return u"postgresql:///tavo?host=%1"_s.arg(scratch + u"/no-server"_s);
    if (which == u"empty"_s)
        return createDatabase(u"emptybooks"_s);
    const QString books = createDatabase(u"otherlayout"_s);
    for (const char *t : {"主体表", "暂存表", "支出表", "单价表", "项目表", "PASSWORD"})
        exec(u"otherlayout"_s, u"create table \"%1\" (x integer)"_s.arg(QString::fromUtf8(t)));
    return books;
}

QString PgServer::socketFolder() const { return BooksLocation::parse(m_adminUrl, QDir::currentPath()).host; }

QString PgServer::createDatabase(const QString &name)
{
    dropDatabase(name);
    exec(u"tavo"_s, u"create database \"%1\""_s.arg(name));
    return url(name);
}

void PgServer::dropDatabase(const QString &name)
{
    exec(u"tavo"_s, u"drop database if exists \"%1\" with (force)"_s.arg(name));
}

QVariant PgServer::scalar(const QString &database, const QString &sql) const
{
    return withDb<QVariant>(url(database), [&](QSqlDatabase &db) {
        QSqlQuery q = run(db, sql);
        return q.next() ? q.value(0) : QVariant();
    });
}

bool PgServer::exec(const QString &database, const QString &sql) const
{
    return withDb<bool>(url(database), [&](QSqlDatabase &db) {
        bool ok = false;
        run(db, sql, &ok);
        return ok;
    });
}

QList<QVariantList> PgServer::rows(const QString &database, const QString &sql) const
{
    return withDb<QList<QVariantList>>(url(database), [&](QSqlDatabase &db) {
        QSqlQuery q = run(db, sql);
        QList<QVariantList> result;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            result << row;
        }
        return result;
    });
}
