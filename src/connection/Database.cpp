/*
 * Gives the program one shared connection to each set of books, a SQLite file or a PostgreSQL
 * database, and separate read-only connections for other readers. open() looks the books up by key
 * and otherwise builds a Connection, which opens them, checks that they can be used and sets its
 * lock waits. Statements are written for the file and translated on their way to a server, and
 * driver errors leave as CDBException. Qt keeps connections by name for the whole process, so each
 * gets a numbered name, and every QSqlDatabase or query on it has to be gone before that name is
 * removed.
 */
#include "Database.h"

#include "BooksLocation.h"
#include "DBException.h"
#include "DatabaseInternal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace Database {

namespace {

// Weak pointers: the map finds a connection but does not keep it open. It closes when the last
// Handle goes, and the expired entry stays until open() replaces it.
QHash<QString, std::weak_ptr<Connection>> &connections()
{
    static QHash<QString, std::weak_ptr<Connection>> map;
    return map;
}

// Read connections are set up in worker threads too.
std::mutex &connectionsMutex()
{
    static std::mutex m;
    return m;
}

// Two paths to one file, such as a link and its target, must give the same key, or the file would
// get two connections. canonicalFilePath() is empty for a file that does not exist, hence the
// absolute path. A server URI is its own key, letter for letter.
QString keyOf(const QString &path)
{
    if (isServerPath(path))
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString uri(const QString &path, const char *mode)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String("?mode=") + QLatin1String(mode);
}
// Sends sql as it stands, without Connection::sql(), so it suits statements for the file only.
void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw CDBException(errorText(q.lastError()));
}

const QStringList &bookTables()
{
    static const QStringList tables{QStringLiteral("主体表"), QStringLiteral("暂存表"), QStringLiteral("支出表"),
                                    QStringLiteral("单价表"), QStringLiteral("项目表"), QStringLiteral("PASSWORD")};
    return tables;
}

} // namespace

// A reader of books that nobody has open, and that keep no log, is told they do not change
// while it reads: SQLite then makes no log and no index beside them, which would otherwise
// stay there with this account's ownership (a refused start must leave nothing behind).
// Books with a log, a journal or a connection of this process are read the ordinary way.
QString readUri(const QString &path)
{
    const QString key = keyOf(path);
    bool connected = false;
    {
        std::lock_guard lock(connectionsMutex());
        // An unknown key yields an empty weak_ptr, which counts as expired.
        connected = !connections().value(key).expired();
    }
    if (connected || QFileInfo::exists(key + QLatin1String("-wal")) || QFileInfo::exists(key + QLatin1String("-journal")))
        return uri(path, "ro");
    return uri(path, "ro") + QLatin1String("&immutable=1");
}

void appendConnectOptions(QSqlDatabase &db, const QString &options)
{
    // setConnectOptions() replaces the whole string, so what is there is read first and put in
    // front: "a=1" and "b=2" give "a=1;b=2".
    const QString given = db.connectOptions();
    db.setConnectOptions(given.isEmpty() ? options : given + QLatin1Char(';') + options);
}

QSqlDatabase addReadOnly(const QString &path, const QString &name)
{
    if (isServerPath(path)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        BooksLocation::parse(path, QString()).configure(db);
        // The server itself then refuses writes in this session's transactions, as
        // QSQLITE_OPEN_READONLY does for the file.
        appendConnectOptions(db, QStringLiteral("connect_timeout=5;options='-c default_transaction_read_only=on'"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    db.setDatabaseName(readUri(path));
    return db;
}

QString onReadOnly(const QString &path, const QString &prefix,
                   const std::function<QString(QSqlDatabase &db)> &work)
{
    static std::atomic<int> counter{0};
    // Adding a connection under a name in use would replace the other one, so each call takes the
    // next number, even across threads.
    const QString name = QStringLiteral("%1-%2").arg(prefix).arg(++counter);
    QString error;
    {
        // The block ends the life of db before removeDatabase() below, which must not find the
        // connection in use.
        QSqlDatabase db = addReadOnly(path, name);
        if (!db.open()) {
            error = errorText(db.lastError());
        } else {
            try {
                error = work(db);
            } catch (const CDBException &e) {
                // The exception stops here so that the rollback, the close and the removal still
                // follow.
                error = e.m_strError;
            }
            QSqlQuery(db).exec(QStringLiteral("rollback")); // it only read
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

QString sqlFor(const QSqlDatabase &db, const QString &text)
{
    return db.driverName() == QLatin1String("QPSQL") ? serverSql(text) : text;
}

bool hasTable(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The server's catalogue views are slow beside a till's statements: the name is looked up
    // directly.
    q.prepare(db.driverName() == QLatin1String("QPSQL")
                  ? QStringLiteral("select to_regclass(quote_ident(current_schema()) || '.' || quote_ident(?)) is not null")
                  : QStringLiteral("select count(*) > 0 from sqlite_master where type='table' and name=?"));
    q.bindValue(0, name);
    // Both statements give exactly one row, so a missing table reads as false and a result without
    // a row is an error. A failed prepare shows up here too.
    if (!q.exec() || !q.next())
        throw CDBException(errorText(q.lastError()));
    return q.value(0).toBool();
}

std::atomic<quint64> &committed()
{
    static std::atomic<quint64> count{0};
    return count;
}

QString changesChannel() { return QStringLiteral("tavo_books"); }

QString changesMark()
{
    // Drawn once, at the first call, and the same until the process ends. Hex digits contain no
    // colon, which changedOrders() relies on to find the end of the mark.
    static const QString mark = QString::number(QRandomGenerator::system()->generate64(), 16);
    return mark;
}

QString changesPayload(const QList<qint64> &orders)
{
    // A notice holds under 8000 bytes: a transaction of very many orders is read whole.
    if (orders.isEmpty() || orders.size() > 200)
        return changesMark();
    // At the limit, 200 numbers of up to 20 characters, 199 commas and 17 characters for mark and
    // colon make 4216 bytes.
    QStringList ids;
    for (qint64 id : orders)
        ids << QString::number(id);
    return changesMark() + QLatin1Char(':') + ids.join(QLatin1Char(','));
}

// From another process, "a1f:7,9" gives the orders 7 and 9, and "a1f" gives none with all set. For
// this process's own mark the list is empty and all stays false, so the caller must look at own
// before taking an empty list to mean anything.
QList<qint64> changedOrders(const QString &payload, bool &own, bool &all)
{
    const qsizetype colon = payload.indexOf(QLatin1Char(':'));
    own = (colon < 0 ? payload : payload.left(colon)) == changesMark();
    all = false;
    QList<qint64> orders;
    if (own)
        return orders;
    if (colon >= 0) {
        for (const QString &part : payload.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.toLongLong(&ok);
            if (ok)
                orders << id;
        }
    }
    // Parts that are not numbers were skipped; if no order is left, the whole is read again rather
    // than the notice being lost.
    all = orders.isEmpty();
    return orders;
}
Connection::Connection(QString path, JournalMode mode)
    : m_path(std::move(path))
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("tavo-books-%1").arg(++counter);
    if (isServerPath(m_path)) {
        m_server = true;
        try {
            openServer();
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the name is
            // removed here.
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
        return;
    }
    if (!QFileInfo::exists(m_path))
        throw CDBException(QStringLiteral("无法打开账本文件。\nunable to open database file: %1").arg(m_path));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // A file marked read-only is opened read-only, even for root, so writes report the
    // driver's error instead of changing it.
    const bool readOnly = !(QFile::permissions(m_path) & QFileDevice::WriteOwner);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    db.setDatabaseName(uri(m_path, readOnly ? "ro" : "rw"));
    try {
        if (!db.open())
            throw CDBException(errorText(db.lastError()));
        // Opening succeeds on any file; the first read tells whether it is a database.
        run(db, QStringLiteral("select count(*) from sqlite_master"));
        if (!readOnly) {
            // With Keep the journal mode is left alone, since switching it writes to the file. The
            // synchronous setting below belongs to the connection and is not stored in the file.
            if (mode == JournalMode::Wal)
                run(db, QStringLiteral("pragma journal_mode=wal"));
            run(db, QStringLiteral("pragma synchronous=full"));
        }
    } catch (...) {
        db.close();
        // Drops this reference to the connection, so that removeDatabase() finds it unused.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Connection::~Connection()
{
    {
        // The false keeps Qt from opening a closed connection just to close it again.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
    for (const QString &name : std::as_const(m_retired))
        QSqlDatabase::removeDatabase(name);
}

// Never opens by itself: a lost connection must show as closed to reconnectIfLost(), and opening
// it here would skip the session settings and checks of openServer().
QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

// Used for the first opening and for each reconnect, so everything that lives only in the session,
// such as lock_timeout, has to be set here.
void Connection::openServer()
{
    const BooksLocation location = BooksLocation::parse(m_path, QString());
    if (!location.isValid())
        throw serverFault(m_path, location.error, QString());
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid())
        throw serverFault(m_path, QStringLiteral("缺少 PostgreSQL 驱动"), QString());
    // The options from the books' line go in first; each timeout below is added only where that
    // line does not name it already.
    location.configure(db);
    // An unreachable server is said within seconds, not after the system's long wait.
    if (!db.connectOptions().contains(QLatin1String("connect_timeout")))
        appendConnectOptions(db, QStringLiteral("connect_timeout=5"));
    // A server gone under an open connection (its cable pulled) fails the statement within
    // seconds too, and the till goes offline, instead of the system's long wait.
    if (!db.connectOptions().contains(QLatin1String("tcp_user_timeout")))
        appendConnectOptions(db, QStringLiteral("tcp_user_timeout=5000;keepalives_idle=10;keepalives_interval=3;keepalives_count=3"));
    if (!db.open()) {
        const QString text = driverWords(db.lastError());
        const QString cause = serverCause(text);
        // When serverCause() finds no cause in the driver's words, the server counts as
        // unreachable and trying again may help. A cause it can name is reported as such, without
        // that kind.
        if (cause.isEmpty())
            throw serverFault(m_path, QStringLiteral("服务器无法连接"), text, CDBException::Kind::Unreachable);
        throw serverFault(m_path, cause, text);
    }
    QSqlQuery q(db);
    // Another till's row lock is waited for as briefly as the file's lock.
    if (!q.exec(QStringLiteral("set lock_timeout = '%1ms'").arg(kBusyTimeoutMs))) {
        const QString text = driverWords(q.lastError());
        db.close();
        throw serverFault(m_path, QStringLiteral("服务器无法连接"), text, CDBException::Kind::Unreachable);
    }
    for (const QString &table : bookTables()) {
        if (!hasTable(table)) {
            db.close();
            throw serverFault(m_path, QStringLiteral("数据库里没有本系统的账本（缺少表 %1），请先用 tavo-books init 建立").arg(table), QString());
        }
    }
    // The layout: the columns every action reads.
    if (!q.exec(QStringLiteral("select \"编号\",\"时间\",\"桌号\",\"合计\" from \"主体表\" where false"))) {
        const QString text = driverWords(q.lastError());
        db.close();
        throw serverFault(m_path, QStringLiteral("数据库里的表不是本系统的格式"), text);
    }
}

void Connection::reconnect()
{
    if (!m_server)
        return;
    {
        QSqlDatabase d = db();
        d.close();
    }
    // A connection of a new name: statements prepared on the old one let go of it there,
    // never inside the new connection's transactions. The old one goes with this object.
    static std::atomic<int> counter{0};
    // The old name is kept before m_name is overwritten, since the destructor needs it to remove
    // that connection.
    m_retired << m_name;
    m_name = QStringLiteral("tavo-books-again-%1").arg(++counter);
    // The open transaction ended with the old connection, so its depth and failure mark must not
    // carry over to the new one.
    m_depth = 0;
    m_abort = false;
    ++m_generation;
    try {
        openServer();
    } catch (...) {
        m_retired << m_name;
        throw;
    }
}

bool Connection::reconnectIfLost()
{
    // Inside a transaction nothing is made again: the earlier statements are gone with the
    // connection, and the rest would run without them.
    if (!m_server || m_depth > 0 || db().isOpen())
        return false;
    reconnect();
    return true;
}

void reconnectLost()
{
    for (const std::weak_ptr<Connection> &weak : std::as_const(connections())) {
        const Handle h = weak.lock();
        if (!h || !h->isServer() || h->m_depth > 0)
            continue;
        // isOpen() tells only what the client has noticed so far, so a small query asks the server
        // itself.
        if (h->db().isOpen() && QSqlQuery(h->db()).exec(QStringLiteral("select 1")))
            continue;
        // A failure is thrown at once, and the connections after this one are not looked at.
        h->reconnect();
    }
}

QString Connection::sql(const QString &text) const { return m_server ? serverSql(text) : text; }

QString Connection::rowKey(const QString &table) const
{
    if (!m_server)
        return QStringLiteral("rowid");
    static const QHash<QString, QString> keys{{QStringLiteral("主体表"), QStringLiteral("编号")},
                                              {QStringLiteral("暂存表"), QStringLiteral("编号")},
                                              {QStringLiteral("单价表"), QStringLiteral("编号")},
                                              {QStringLiteral("操作记录表"), QStringLiteral("编号")},
                                              {QStringLiteral("支出表"), QStringLiteral("名称A")},
                                              {QStringLiteral("项目表"), QStringLiteral("序号")}};
    // A table not in the list gets the quoted name "rowid", an ordinary column on the server.
    return QLatin1Char('"') + keys.value(table, QStringLiteral("rowid")) + QLatin1Char('"');
}

QString Connection::lockRows() const { return m_server ? QStringLiteral(" for update") : QString(); }

QString Connection::lockTables(const QStringList &tables) const
{
    if (!m_server || tables.isEmpty())
        return {};
    // Readers are not held up; another writer waits for the commit (or lock_timeout).
    QStringList quoted;
    // Each name is quoted and a quote inside it doubled, so a"b becomes "a""b". Exclusive mode
    // lets plain reads through, but a select with lockRows() waits as other writers do.
    for (const QString &t : tables)
        quoted << QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QStringLiteral("lock table %1 in exclusive mode").arg(quoted.join(QStringLiteral(", ")));
}

bool Connection::hasTable(const QString &name) const { return Database::hasTable(db(), name); }

void Connection::UseWal()
{
    if (m_server)
        return;
    QSqlDatabase d = db();
    // The same test as in the constructor, which opened such a file read-only; the switch would
    // fail on it.
    if (!(QFile::permissions(m_path) & QFileDevice::WriteOwner))
        return;
    run(d, QStringLiteral("pragma journal_mode=wal"));
}

bool Connection::Checkpoint()
{
    if (m_server)
        return true;
    QSqlQuery q(db());
    // busy, frames in the log, frames taken into the file
    if (!q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)")) || !q.next())
        return false;
    // The first column is 0 when nothing blocked the checkpoint. A file that keeps no log reports
    // 0 as well and counts as done.
    return q.value(0).toInt() == 0;
}

Handle open(const QString &path, JournalMode mode)
{
    const QString key = keyOf(path);
    {
        std::lock_guard lock(connectionsMutex());
        // A connection that is already open is shared as it is: mode counts only for the call that
        // makes it.
        if (Handle h = connections().value(key).lock())
            return h;
    }
    auto h = std::make_shared<Connection>(path, mode);
    std::lock_guard lock(connectionsMutex());
    connections().insert(key, h);
    return h;
}

QSqlQuery run(const Connection &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.db());
    // Has to be set before the statement runs. The caller can then only step forward through the
    // rows.
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(db.sql(sql)))
            throw CDBException(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(db.sql(sql)))
        throw CDBException(errorText(q.lastError()));
    // Values go to the placeholders by position, the first to number 0, so their order must follow
    // the statement's text.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw CDBException(errorText(q.lastError()));
    return q;
}

} // namespace Database
