/*
 * Opens and checks the books, which are a SQLite file or a PostgreSQL database depending on the
 * form of the path, and runs queries and transactions on them. open() hands out a shared
 * Connection, which CTransaction uses to nest: counters kept on the connection let only the
 * outermost transaction begin, commit or roll back. SQL is written in SQLite's dialect and becomes
 * the server's through Connection::sql() or sqlFor(), while Statement takes its text as given and
 * must be handed translated SQL. The check functions return a cause to show, empty when they find
 * none; opening, run() and transactions throw CDBException instead.
 */
#include "Database.h"

#include "BooksLocation.h"
#include "DBException.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>
#include <mutex>

namespace Database {

namespace {

// The pointers are weak, so the map does not keep a connection open: it closes when its last
// Handle goes. An expired entry stays behind until open() puts a new connection under the same
// key.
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

// The key under which a connection is shared. A server address is compared as text, so two
// spellings of one database count as two; a file is followed through its links, so a link and its
// target count as one.
QString keyOf(const QString &path)
{
    if (isServerPath(path))
        return path;
    const QFileInfo info(path);
    // Qt answers with an empty string for a file that does not exist; the absolute path then
    // serves as the key.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString uri(const QString &path, const char *mode)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String("?mode=") + QLatin1String(mode);
}

// A reader of books that nobody has open, and that keep no log, is told they do not change
// while it reads: SQLite then makes no log and no index beside them, which would otherwise
// stay there with this account's ownership (a refused start must leave nothing behind).
// Books with a log, a journal or a connection of this process are read the ordinary way.
QString readUri(const QString &path)
{
    // SQLite keeps the log and the journal beside the real file, not beside a link to it, so the
    // resolved path is the one to look next to.
    const QString key = keyOf(path);
    bool connected = false;
    {
        std::lock_guard lock(connectionsMutex());
        // An unknown path yields a default weak pointer, which counts as expired, so no separate
        // test for a missing entry is needed.
        connected = !connections().value(key).expired();
    }
    if (connected || QFileInfo::exists(key + QLatin1String("-wal")) || QFileInfo::exists(key + QLatin1String("-journal")))
        return uri(path, "ro");
    // With immutable SQLite takes no locks and does not watch for changes, so a writer at work
    // during the read could yield wrong rows. That is why each sign of a writer tested above rules
    // it out.
    return uri(path, "ro") + QLatin1String("&immutable=1");
}

// For statements whose rows nobody wants. The query ends on return, so it holds nothing open on db
// when the caller goes on to close it.
void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw CDBException(errorText(q.lastError()));
}

// The server's error codes are SQLSTATEs of five characters; the file's are numbers.
bool isSqlState(const QString &code) { return code.size() == 5; }

// Whether waiting and repeating the same action can help, for the server's codes as well as the
// file's.
bool isBusy(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (isSqlState(code)) // lock_timeout, a serialization failure or a deadlock: try again
        return code == QLatin1String("55P03") || code == QLatin1String("40001") || code == QLatin1String("40P01");
    bool ok = false;
    const int n = code.toInt(&ok);
    // SQLite's extended codes keep the primary one in the low byte: 517, a busy snapshot, & 0xff
    // gives 5, which is SQLITE_BUSY.
    return ok && ((n & 0xff) == SQLITE_BUSY || (n & 0xff) == SQLITE_LOCKED);
}

// The tables a server database must have before openServer() accepts it. They are tried in this
// order, so the first absent one is the one named in the message.
const QStringList &bookTables()
{
    static const QStringList tables{QStringLiteral("主体表"), QStringLiteral("暂存表"), QStringLiteral("支出表"),
                                    QStringLiteral("单价表"), QStringLiteral("项目表"), QStringLiteral("PASSWORD")};
    return tables;
}

// Why the server did not let us in, for a person: the cause, from libpq's text.
QString serverCause(const QString &text)
{
    // The phrases are libpq's English ones. An empty result means none matched, and openServer()
    // then treats the server as unreachable, with advice to retry.
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("no password supplied"))
        || text.contains(QLatin1String("authentication failed")))
        return QStringLiteral("用户名或密码不对");
    if (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有这个用户");
    if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有这个数据库");
    if (text.contains(QLatin1String("permission denied")))
        return QStringLiteral("这个用户没有权限使用这个数据库");
    return {};
}

// What the cashier can do about a server that does not answer, from libpq's text.
QString unreachableAdvice(const QString &text)
{
    // "No such file or directory" speaks of the local socket, which is absent while a server on
    // the same machine is not running, so it gets the same advice as a refused connection.
    if (text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("No such file or directory")))
        return QStringLiteral("放账本的服务器电脑上的账本服务（PostgreSQL）没有在运行，服务器电脑可能正在开机。"
                              "请稍等一会儿再按“重试”；如果还是不行，请联系店主或维护人员在服务器电脑上启动它。");
    if (text.contains(QLatin1String("could not translate host name")))
        return QStringLiteral("找不到服务器电脑：请看一下网络是否连好，然后按“重试”。如果还是不行，请联系店主或维护人员"
                              "（账本位置里的服务器名字可能不对）。");
    // Whatever else comes here, a timeout for instance, gets the general advice about power and
    // network.
    return QStringLiteral("请看一下放账本的服务器电脑是否开着、网线或无线网络是否连好，然后按“重试”。"
                          "如果还是不行，请联系店主或维护人员。");
}

// Builds the exception but leaves the throw to the caller. The books are named in the words of
// describe() instead of the raw path, and driverText goes along separately. Advice is added just
// for Unreachable, because trying again does not cure a wrong password or an absent table.
CDBException serverFault(const QString &path, const QString &cause, const QString &driverText,
                         CDBException::Kind kind = CDBException::Kind::Other)
{
    const BooksLocation location = BooksLocation::parse(path, QString());
    QString text = QStringLiteral("无法使用账本：%1\n\n原因：%2。").arg(location.describe(), cause);
    if (kind == CDBException::Kind::Unreachable)
        text += QLatin1Char('\n') + unreachableAdvice(driverText);
    return CDBException(text, driverText.trimmed(), kind);
}

// The driver's words without what Qt's server driver adds: "(SQLSTATE)", empty when the
// connection is gone.
QString driverWords(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    // Takes nothing to five characters between the brackets, so both "... failed (28P01)" and "...
    // closed ()" lose their ending.
    static const QRegularExpression state(QStringLiteral("\\s*\\([0-9A-Z]{0,5}\\)\\s*$"));
    // When the code is one of SQLite's numbers the text stays whole, for brackets at its end would
    // then belong to the message.
    if (isSqlState(e.nativeErrorCode()) || e.nativeErrorCode().isEmpty())
        text.remove(state);
    return text.trimmed();
}

// An account without an entry, as on a disk brought from another machine, is shown by its number.
// The name is copied at once, because the next getpwuid() may overwrite the record.
QString userName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    if (const group *gr = ::getgrgid(gid))
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// A folder as a person reads it: with its closing slash.
QString folderText(const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

// Whether this process has gid among its groups.
bool inGroup(gid_t gid)
{
    // Asked separately, since the system need not list the effective group among those of
    // getgroups().
    if (::getegid() == gid)
        return true;
    // The first call, with size 0, just asks how many there are. A failure of -1 is clamped to 0
    // here and below, which leaves an empty range and the answer false.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(int(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) != groups.begin() + std::max(n, 0);
}

// What to do when the group of st would grant the rights needed (rwx as 4 2 1) and this
// account is not in it (yet): the administrator adds it, or it logs in again. Else empty.
QString groupAdvice(const struct stat &st, int needed)
{
    // The shift brings the group's three bits to the bottom: for mode 0640 and needed 4, 064 & 4
    // is 4, so joining the group would help. With 0600 the result is 0 and there is nothing to
    // advise.
    if (((st.st_mode >> 3) & mode_t(needed)) != mode_t(needed) || inGroup(st.st_gid))
        return {};
    const QString user = userName(::geteuid());
    const QString group = groupName(st.st_gid);
    bool listed = false;
    // A process keeps the groups it got at login, while the account database may already list a
    // new one. Comparing the two tells "log in again" from "have the administrator add you".
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        // When 64 places are too few the call fails and puts the number needed into count, so the
        // second call has room.
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
            groups.resize(size_t(count));
            ::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
        }
        // Cut to what was filled in: the unused places are zeros and would pass for membership of
        // group 0.
        groups.resize(size_t(std::max(count, 0)));
        listed = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    if (listed)
        return QStringLiteral("用户 %1 已在组 %2 里，重新登录后才生效：请退出登录，再登录后启动。").arg(user, group);
    return QStringLiteral("请管理员运行 adduser %1 %2，然后重新登录。").arg(user, group);
}

// The real place of the books behind links, as far as they can be followed, and the first
// folder on its way that this account may not enter, with what to do about it.
QString blockedFolderText(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // The limit ends a ring of links, which would otherwise be followed forever.
    for (int i = 0; i < 40; ++i) {
        struct stat st;
        // Stops at the first thing that is no link or cannot be looked at; behind a barred folder
        // the target reached so far is what the search below works on.
        if (::lstat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(target).constData(), link.data(), size_t(link.size()));
        if (n <= 0)
            break;
        // readlink() writes no closing zero, so only the n bytes it reports are used.
        const QString to = QFile::decodeName(link.left(int(n)));
        // A relative link counts from the folder it lies in: /home/a/books pointing to ../b/x.db
        // gives /home/a/../b/x.db, cleaned to /home/b/x.db.
        target = QFileInfo(to).isAbsolute() ? to : QFileInfo(target).absolutePath() + QLatin1Char('/') + to;
        target = QDir::cleanPath(target);
    }
    // From the root down: the first folder that may not be entered.
    const QStringList parts = QFileInfo(target).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    // For /srv/till/books.db this tries /srv, then /srv/till. If none refuses, the last folder
    // stays and is the one named. AT_EACCESS asks with the effective account, where plain access()
    // would use the real one.
    for (const QString &part : parts) {
        folder += QLatin1Char('/') + part;
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0)
            break;
    }
    // Books directly under the root have no folder parts, so the root itself is named.
    if (folder.isEmpty())
        folder = QFileInfo(target).absolutePath();
    QString text = QStringLiteral("没有权限读取账本所在的文件夹：%1").arg(folderText(folder));
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        // 5 is read and enter, 4 + 1.
        const QString advice = groupAdvice(st, 5);
        if (!advice.isEmpty())
            text += QLatin1Char('\n') + advice;
    }
    return text;
}

} // namespace

// The test that decides between server and file throughout: the scheme in upper or lower case
// means a server, and any other text is taken as a file path.
bool isServerPath(const QString &path)
{
    return path.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Turns SQLite's dialect into PostgreSQL's in one pass over the text: "select total([合计]) from t"
// becomes "select coalesce(sum("合计"),0) from t". Brackets become double quotes, and ifnull and
// total, which PostgreSQL does not have, become coalesce forms. Text without these comes out
// unchanged.
QString serverSql(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    // Positions in out where a total( call opened, to close it as coalesce(sum(x),0).
    QList<int> parens; // -1: a plain parenthesis, 1: a total(
    // Whether word stands directly before position i as a whole word. In "subtotal(" the letter
    // before "total" rules it out, and a blank before the parenthesis does so too.
    const auto wordBefore = [&](int i, QLatin1String word) {
        const int start = i - int(word.size());
        if (start < 0 || QStringView(text).mid(start, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        return start == 0 || !(text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == QLatin1Char('_'));
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // String literals are copied untouched, whatever brackets they hold. A doubled quote reads
        // as the end of one literal and the start of the next, so 'it''s' comes through whole; one
        // without an end is copied to the end of the text.
        if (c == QLatin1Char('\'')) {
            const int end = text.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? text.size() : end + 1;
            out += QStringView(text).mid(i, stop - i);
            // One short of the next character, because the loop adds 1.
            i = stop - 1;
        } else if (c == QLatin1Char('[')) {
            const int end = text.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) {
                out += c;
                continue;
            }
            out += QLatin1Char('"') + text.mid(i + 1, end - i - 1) + QLatin1Char('"');
            i = end;
        } else if (c == QLatin1Char('(')) {
            if (wordBefore(i, QLatin1String("total"))) {
                // The five letters of the name are already in out and are taken back before the
                // new form is written; for ifnull below it is six.
                out.chop(5);
                out += QLatin1String("coalesce(sum(");
                parens << 1;
            } else {
                if (wordBefore(i, QLatin1String("ifnull"))) {
                    out.chop(6);
                    out += QLatin1String("coalesce");
                }
                out += c;
                parens << -1;
            }
        } else if (c == QLatin1Char(')')) {
            // The stack tells which opening this one closes. In ifnull(total(a),0) it holds -1, 1:
            // the first closing takes 1 and writes "),0)", the second takes -1 and writes ")",
            // giving coalesce(coalesce(sum(a),0),0). A closing without an opening is copied as it
            // is.
            out += (!parens.isEmpty() && parens.takeLast() == 1) ? QLatin1String("),0)") : QLatin1String(")");
        } else {
            out += c;
        }
    }
    // Type names are changed just in statements that begin with these words, so a query that
    // mentions REAL keeps it.
    if (out.startsWith(QLatin1String("create table"), Qt::CaseInsensitive)) {
        out.replace(QRegularExpression(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("integer generated by default as identity primary key"));
        // SQLite's REAL has eight bytes and PostgreSQL's only four; double precision keeps all the
        // digits of an amount.
        out.replace(QRegularExpression(QStringLiteral("\\bREAL\\b")), QStringLiteral("double precision"));
    }
    return out;
}

// Qt's setConnectOptions() replaces the whole string, so what the location has set is read first
// and joined with a semicolon. Options take effect at open() and must be in place before it.
void appendConnectOptions(QSqlDatabase &db, const QString &options)
{
    const QString given = db.connectOptions();
    db.setConnectOptions(given.isEmpty() ? options : given + QLatin1Char(';') + options);
}

// Returns a connection that is configured but not yet open; opening it, and removing name
// afterwards, is up to the caller. For a file, the choice whether it can be read as unchanging is
// made here by readUri(), not at open(), so the two should lie close together.
QSqlDatabase addReadOnly(const QString &path, const QString &name)
{
    if (isServerPath(path)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        BooksLocation::parse(path, QString()).configure(db);
        // The server then starts each transaction of this session read-only, so a write is refused
        // unless a transaction asks for more.
        appendConnectOptions(db, QStringLiteral("connect_timeout=5;options='-c default_transaction_read_only=on'"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    db.setDatabaseName(readUri(path));
    return db;
}

// The counterpart of Connection::sql() for a bare QSqlDatabase such as addReadOnly() returns,
// where only the driver's name tells the dialect.
QString sqlFor(const QSqlDatabase &db, const QString &text)
{
    return db.driverName() == QLatin1String("QPSQL") ? serverSql(text) : text;
}

// Counts the outermost commits of this process, on files and servers alike. Comparing two readings
// tells whether anything was committed in between.
std::atomic<quint64> &committed()
{
    static std::atomic<quint64> count{0};
    return count;
}

// Goes without quotes into the notify statement of CTransaction::Commit(), so it must stay a plain
// SQL identifier.
QString changesChannel() { return QStringLiteral("tavo_books"); }

// Drawn once and kept while the process runs, so changedOrders() can recognise this process's own
// notices. Being hexadecimal it holds neither a colon nor a quote, and can stand before the colon
// and inside an SQL literal as it is.
QString changesMark()
{
    static const QString mark = QString::number(QRandomGenerator::system()->generate64(), 16);
    return mark;
}

QString changesPayload(const QList<qint64> &orders)
{
    // A notice holds under 8000 bytes: a transaction of very many orders is read whole.
    if (orders.isEmpty() || orders.size() > 200)
        return changesMark();
    // With the mark ab12 and the orders 7 and 9 the payload is "ab12:7,9"; the mark alone means
    // that everything may have changed. Even 200 of the longest numbers stay near 4200 characters,
    // well below the limit.
    QStringList ids;
    for (qint64 id : orders)
        ids << QString::number(id);
    return changesMark() + QLatin1Char(':') + ids.join(QLatin1Char(','));
}

// Reads what changesPayload() wrote. For a notice of this process own is true, all is false and
// the list is empty, so the receiver has nothing to reload.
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
    // Without a single readable number nobody can say what changed, so everything counts as
    // changed. "x:7,abc" still gives just order 7, and "x" or "x:" sets all.
    all = orders.isEmpty();
    return orders;
}

QString lostText()
{
    return QStringLiteral("与账本服务器的连接断开了，本次操作没有完成，屏幕上填的内容都还在。\n"
                          "请看一下放账本的服务器电脑是否开着、网络是否连好，然后按“重试”再做一次。"
                          "如果还是不行，请联系店主或维护人员。");
}

bool isConnectionLost(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    // The file's driver files its own failures (a read-only file, say) under this type too,
    // with SQLite's numeric codes: only the server's states mean a lost connection.
    if (e.type() == QSqlError::ConnectionError && isSqlState(code))
        return true;
    // Class 08 holds the connection errors; the 57P states are a server shutting down, crashed or
    // still starting.
    if (isSqlState(code) && (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
                             || code == QLatin1String("57P02") || code == QLatin1String("57P03")))
        return true;
    // When the line breaks there is often no answer from the server and hence no state, so libpq's
    // wording is the last sign left.
    const QString text = e.databaseText() + e.driverText();
    return text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("connection to server"));
}

QString busyText()
{
    return QStringLiteral("账本正被其他程序使用，请稍后再试。");
}

// The text for an exception: advice for the cashier first, the driver's words on the lines after
// it. The more telling causes are tried first, being busy, a lost connection and a full disk, and
// the rest get the general sentence of failureText().
QString errorText(const QSqlError &e)
{
    QString text = driverWords(e);
    if (text.isEmpty())
        text = QStringLiteral("数据库错误");
    if (isBusy(e))
        return busyText() + QLatin1Char('\n') + text;
    if (isConnectionLost(e)) // the driver's words go behind the Chinese, see CDBException
        return lostText() + QLatin1Char('\n') + text;
    bool ok = false;
    // A server state is kept away from the number test, as its digits could happen to match one of
    // SQLite's codes.
    const int code = isSqlState(e.nativeErrorCode()) ? 0 : e.nativeErrorCode().toInt(&ok);
    // During the run: the same action works once there is room again.
    if (ok && (code & 0xff) == SQLITE_FULL)
        return failureText(diskFullRunText() + QLatin1Char('\n') + text);
    return failureText(text);
}

QString failureText(const QString &driverText)
{
    return QStringLiteral("账本读写出错，本次操作未完成。") + QLatin1Char('\n') + driverText;
}

// Leaves the books open and proved readable, or throws. After a throw the destructor does not run,
// so each path here removes the name it registered itself. mode has no effect on a server.
Connection::Connection(QString path, JournalMode mode)
    : m_path(std::move(path))
{
    // Qt's list of connections is shared by the whole process, and adding a name twice would
    // replace the first connection; the counter keeps the names apart.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("tavo-books-%1").arg(++counter);
    if (isServerPath(m_path)) {
        m_server = true;
        try {
            openServer();
        } catch (...) {
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
        return;
    }
    // Tested before a name is registered, so there is nothing to take back on this throw.
    if (!QFileInfo::exists(m_path))
        throw CDBException(QStringLiteral("无法打开账本文件。\nunable to open database file: %1").arg(m_path));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // A file marked read-only is opened read-only, even for root, so writes report the
    // driver's error instead of changing it.
    const bool readOnly = !(QFile::permissions(m_path) & QFileDevice::WriteOwner);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    // Unlike Qt's usual way of opening, mode=rw does not create the file if it vanishes after the
    // test above.
    db.setDatabaseName(uri(m_path, readOnly ? "ro" : "rw"));
    try {
        if (!db.open())
            throw CDBException(errorText(db.lastError()));
        // Opening succeeds on any file; the first read tells whether it is a database.
        run(db, QStringLiteral("select count(*) from sqlite_master"));
        // Changing the journal mode writes to the file, so a read-only one is left as it is. Full
        // synchronous mode makes a commit wait for the disk, in write-ahead-log mode too; it
        // belongs to the connection, not the file, and is therefore set at each opening.
        if (!readOnly) {
            if (mode == JournalMode::Wal)
                run(db, QStringLiteral("pragma journal_mode=wal"));
            run(db, QStringLiteral("pragma synchronous=full"));
        }
    } catch (...) {
        // The order matters: Qt wants no copy of the connection in use when its name is removed,
        // so db is closed and emptied first.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

// The inner block ends the local copy of the connection before its name is removed. The names that
// reconnect() set aside are removed here as well.
Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            // A transaction still counted as open is undone explicitly before closing.
            if (m_depth > 0)
                QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
    for (const QString &name : std::as_const(m_retired))
        QSqlDatabase::removeDatabase(name);
}

// The false keeps Qt from opening a closed connection on its own, so a loss stays visible to
// reconnectIfLost(). Ask for it afresh each time: reconnect() changes m_name, and an older copy
// would still mean the retired connection.
QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

// Registers m_name, opens it and checks that the books are there in the expected form, or throws.
// The name stays registered after a throw, and the callers deal with it: the constructor removes
// it, reconnect() retires it.
void Connection::openServer()
{
    const BooksLocation location = BooksLocation::parse(m_path, QString());
    if (!location.isValid())
        throw serverFault(m_path, location.error, QString());
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid())
        throw serverFault(m_path, QStringLiteral("缺少 PostgreSQL 驱动"), QString());
    // The location comes first, so that a connect_timeout it sets wins over the five seconds added
    // below.
    location.configure(db);
    // An unreachable server is said within seconds, not after the system's long wait.
    if (!db.connectOptions().contains(QLatin1String("connect_timeout")))
        appendConnectOptions(db, QStringLiteral("connect_timeout=5"));
    if (!db.open()) {
        const QString text = driverWords(db.lastError());
        const QString cause = serverCause(text);
        // Only an unrecognised cause is taken for an unreachable server and gets the advice to
        // retry. A refused user or an unknown database needs other help.
        if (cause.isEmpty())
            throw serverFault(m_path, QStringLiteral("服务器无法连接"), text, CDBException::Kind::Unreachable);
        throw serverFault(m_path, cause, text);
    }
    // A wait that runs out ends in state 55P03, which isBusy() recognises, so the cashier sees the
    // same message as with a busy file.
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
        // The query fetches no rows because of "where false", yet the server still looks up each
        // column, so a table without one of them fails here and not in the middle of a sale.
        const QString text = driverWords(q.lastError());
        db.close();
        throw serverFault(m_path, QStringLiteral("数据库里的表不是本系统的格式"), text);
    }
}

// Replaces the server session by a new one and throws if that fails; a file is left alone.
// Whatever a transaction had done on the old session is lost, so callers do this only between
// transactions or when a begin has just failed.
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
    m_retired << m_name;
    m_name = QStringLiteral("tavo-books-again-%1").arg(++counter);
    // The open transaction ended with the old session, so its depth no longer counts.
    // CTransaction, when it calls this while starting, counts itself in again afterwards.
    m_depth = 0;
    m_abort = false;
    // Goes up with each replacement, so a holder of prepared statements can tell that they belong
    // to an earlier session.
    ++m_generation;
    try {
        openServer();
    } catch (...) {
        m_retired << m_name;
        throw;
    }
}

// True only when a new session was made. It asks the driver, not the server, so it costs no round
// trip but sees only a loss the driver has already noticed. Inside a transaction it does nothing:
// going on in a new session would keep the second half of an action without the first.
bool Connection::reconnectIfLost()
{
    if (!m_server || m_depth > 0 || db().isOpen())
        return false;
    reconnect();
    return true;
}

// Unlike reconnectIfLost() this asks the server with a small query, and so finds a line that broke
// while idle. The Handle keeps each connection alive during its turn. An exception from
// reconnect() ends the round, and the connections after it are not tried.
void reconnectLost()
{
    for (const std::weak_ptr<Connection> &weak : std::as_const(connections())) {
        const Handle h = weak.lock();
        if (!h || !h->isServer() || h->m_depth > 0)
            continue;
        if (h->db().isOpen() && QSqlQuery(h->db()).exec(QStringLiteral("select 1")))
            continue;
        h->reconnect();
    }
}

QString Connection::sql(const QString &text) const { return m_server ? serverSql(text) : text; }

// The column that identifies a row, for use in SQL on either kind of books. PostgreSQL has no
// rowid, so for 支出表 the result is "名称A" in double quotes there and plain rowid on a file.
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
    return QLatin1Char('"') + keys.value(table, QStringLiteral("rowid")) + QLatin1Char('"');
}

// Goes directly after a select, hence the leading blank. A file needs no such lock, since its
// transaction takes the write lock for the whole file at the start. The server holds the lock
// until the transaction ends, so this has a use only inside one.
QString Connection::lockRows() const { return m_server ? QStringLiteral(" for update") : QString(); }

// Returns the statement but does not run it. An empty text means there is nothing to lock and
// nothing to run.
QString Connection::lockTables(const QStringList &tables) const
{
    if (!m_server || tables.isEmpty())
        return {};
    // Readers are not held up; another writer waits for the commit (or lock_timeout).
    QStringList quoted;
    // A quote inside a name is doubled, so a"b becomes "a""b" and cannot end the name early.
    for (const QString &t : tables)
        quoted << QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QStringLiteral("lock table %1 in exclusive mode").arg(quoted.join(QStringLiteral(", ")));
}

// The name is compared exactly, whereas checkFile() ignores case. On the server only the current
// schema is searched, so a table of the same name elsewhere does not count.
bool Connection::hasTable(const QString &name) const
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(m_server ? QStringLiteral("select 1 from information_schema.tables where table_schema = current_schema() and table_name = ?")
                       : QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
    q.bindValue(0, name);
    if (!q.exec())
        throw CDBException(errorText(q.lastError()));
    return q.next();
}

// Switches an already open file, for a connection that was opened in another mode. Call it outside
// a transaction, as SQLite refuses the change within one. Servers and files marked read-only are
// left alone.
void Connection::UseWal()
{
    if (m_server)
        return;
    QSqlDatabase d = db();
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
    return q.value(0).toInt() == 0;
}

// Returns the connection already in use for these books, or makes one. mode counts only for a new
// connection: a shared one keeps the mode it has, which UseWal() can change later.
Handle open(const QString &path, JournalMode mode)
{
    const QString key = keyOf(path);
    {
        std::lock_guard lock(connectionsMutex());
        if (Handle h = connections().value(key).lock())
            return h;
    }
    // The lock is not held while connecting, because a server may take seconds to answer and other
    // threads need the map meanwhile.
    auto h = std::make_shared<Connection>(path, mode);
    std::lock_guard lock(connectionsMutex());
    // Also replaces an expired entry left under the same key.
    connections().insert(key, h);
    return h;
}

namespace {

// Runs f on a read-only connection of its own to path, in the calling thread; returns the
// cause it names, "文件无法打开" when the file does not open.
QString withReadOnly(const QString &path, QString *driverText,
                     const std::function<QString(QSqlDatabase &, QString *)> &f)
{
    // A fresh name for each call lets checks run in several threads at once, and keeps them apart
    // from the connections of open(). driverText may be null, which f has to allow for as well.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tavo-check-%1").arg(++counter);
    QString cause;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        db.setDatabaseName(readUri(path));
        if (!db.open()) {
            cause = QStringLiteral("文件无法打开");
            if (driverText)
                *driverText = db.lastError().text();
        } else {
            // Queries made inside f end with it, before the connection is closed and its name
            // removed.
            cause = f(db, driverText);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return cause;
}

} // namespace

// Returns an empty text when the file is this system's books. The tests go from existence through
// kind, rights and size to content, because each early one can name a cause that SQLite would
// report only as a file it cannot open.
QString checkFile(const QString &path, QString *driverText)
{
    // By the system's own answer: a folder that may not be entered hides a file that is
    // there, and that is not the same as a missing one.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        // Kept at once, since building the message may itself change errno.
        const int err = errno;
        // ENOTDIR means that something on the way is a file and not a folder, so nothing can exist
        // below it.
        if (err == ENOENT || err == ENOTDIR)
            return QStringLiteral("文件不存在");
        // stat() needs no rights on the file itself, so a refusal comes from a folder on the way,
        // and that folder is looked for.
        if (err == EACCES)
            return blockedFolderText(path);
        return QStringLiteral("文件无法读取：%1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("文件无法读取：这是一个文件夹，不是账本文件");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("文件无法读取：这不是一个普通文件");
    // Asked, not opened: closing a descriptor of the books would drop the locks this
    // process's connections hold on them.
    if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM) {
            // 4 is the right to read.
            const QString advice = groupAdvice(st, 4);
            return advice.isEmpty() ? QStringLiteral("没有权限读取文件") : QStringLiteral("没有权限读取文件\n") + advice;
        }
        return QStringLiteral("文件无法读取：%1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    // SQLite accepts a file of zero bytes as an empty database, which would then be reported less
    // clearly as lacking a table.
    if (st.st_size == 0)
        return QStringLiteral("文件是空的，不是本系统的账本");

    return withReadOnly(path, driverText, [&path](QSqlDatabase &db, QString *driver) -> QString {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
            if (driver)
                *driver = errorText(q.lastError());
            // Cut to the primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            if (code == SQLITE_CORRUPT)
                return QStringLiteral("数据库文件已损坏");
            // A reader of books in write-ahead-log mode needs their index beside them.
            if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
                // The folder is blamed only if it really is not writable; otherwise the general
                // answer below stands.
                const QString folder = checkFolderWritable(path);
                if (!folder.isEmpty())
                    return folder;
            }
            return QStringLiteral("文件不是有效的数据库");
        }
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        // The first absent table is named. Case is ignored, as SQLite ignores it in table names
        // too.
        for (const char16_t *t : {u"主体表", u"暂存表", u"支出表", u"单价表", u"项目表", u"PASSWORD"}) {
            if (!tables.contains(QString::fromUtf16(t), Qt::CaseInsensitive))
                return QStringLiteral("文件不是本系统的账本（缺少表 %1）").arg(QString::fromUtf16(t));
        }
        return QString();
    });
}

namespace {

// Reads errno, so it must come directly after the failed call, before anything else can change the
// value. The callers rely on its wording, see checkFolderWritable().
QString writeCause(const QString &what)
{
    const int err = errno;
    switch (err) {
    case EROFS:
        return QStringLiteral("账本所在的磁盘是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限写入") + what;
    default:
        return what + QStringLiteral("不能写入：") + QString::fromLocal8Bit(std::strerror(err));
    }
}

} // namespace

QString checkFolderWritable(const QString &path)
{
    // The folder of the real file: the programs may reach the books through a link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(canonical.isEmpty() ? path : canonical).absolutePath();
    // Writing covers creating the log and journal in the folder, and entering is needed to reach
    // anything in it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    QString text = writeCause(QStringLiteral("账本所在的文件夹"));
    // Recognises a refusal by the opening words of writeCause(), so the two texts must change
    // together. For a read-only disk no group advice is added, as no group would help.
    if (text.startsWith(QLatin1String("没有权限"))) {
        text += QStringLiteral("：") + folderText(folder);
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
            // 3 is write and enter, 2 + 1.
            const QString advice = groupAdvice(st, 3);
            if (!advice.isEmpty())
                text += QLatin1Char('\n') + advice;
        }
    }
    return text;
}

// Returns an empty text when nothing was found that would stop a write. It looks at the file, then
// its folder, then the log and index left beside it, since SQLite needs them all to change the
// books.
QString checkWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    auto cause = [](const QString &what) { return writeCause(what); };
    if (::access(name.constData(), W_OK) != 0)
        return cause(QStringLiteral("文件"));
    // A file marked read-only stays so even for root, who passes access().
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner)) {
        // writeCause() takes its cause from errno, and no call has failed here, so the refusal is
        // put there by hand.
        errno = EACCES;
        return cause(QStringLiteral("文件"));
    }
    // The log, its index and the lock lie beside the books.
    const QString folder = checkFolderWritable(path);
    if (!folder.isEmpty())
        return folder;
    // A log or index another account left with narrower rights stops every write.
    struct stat books;
    // The owner and mode of the books are the model for the advice below; without them there is
    // none to give.
    if (::stat(QFile::encodeName(real.absoluteFilePath()).constData(), &books) != 0)
        return {};
    for (const char *extra : {"-wal", "-shm"}) {
        const QString file = real.absoluteFilePath() + QLatin1String(extra);
        const QByteArray f = QFile::encodeName(file);
        struct stat st;
        // An absent log or index is no obstacle, since SQLite creates it when needed.
        if (::stat(f.constData(), &st) != 0 || ::faccessat(AT_FDCWD, f.constData(), W_OK, AT_EACCESS) == 0)
            continue;
        const QString group = groupName(books.st_gid);
        // The mask drops the bits for the file type: 0100660 & 0777 is 0660, shown as 660, the
        // form chmod takes.
        const QString mode = QString::number(books.st_mode & 0777, 8);
        // All six texts go into one arg() call, which fills the places in a single pass; in a
        // chain of calls a %2 inside a file name would be taken for a place.
        return QStringLiteral("没有权限写入账本的日志文件 %1（属于用户 %2、组 %3，权限 %4）。\n"
                              "请管理员运行 chgrp %5 %1 && chmod %6 %1，让它与账本相同。")
            .arg(file, userName(st.st_uid), groupName(st.st_gid), QString::number(st.st_mode & 0777, 8), group, mode);
    }
    return {};
}

// For a start that failed. diskFullRunText() describes the same state but ends with doing the
// action again, as the program is still running then.
QString diskFullText()
{
    return QStringLiteral("磁盘已满：账本所在的磁盘没有剩余空间。请腾出空间后再启动。");
}

QString diskFullRunText()
{
    return QStringLiteral("磁盘已满：账本所在的磁盘没有剩余空间。请腾出空间后再做一次。");
}

bool isDiskFull(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_FULL;
}

// Reads through the whole file, so it takes longer the larger the books are. An empty result means
// SQLite found the structure sound.
QString checkIntegrity(const QString &path, QString *driverText)
{
    return withReadOnly(path, driverText, [](QSqlDatabase &db, QString *driver) -> QString {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("pragma quick_check"))) {
            if (driver)
                *driver = errorText(check.lastError());
            return QStringLiteral("数据库文件已损坏");
        }
        QStringList problems;
        while (check.next())
            problems << check.value(0).toString();
        // A sound file gives exactly one row, "ok"; otherwise each row is a problem.
        if (problems == QStringList{QStringLiteral("ok")})
            return QString();
        // Five lines are enough to judge by, and a badly damaged file could give very many.
        if (driver)
            *driver = problems.mid(0, 5).join(QLatin1Char('\n'));
        return QStringLiteral("数据库文件已损坏");
    });
}

// Translates, runs and returns the query standing before its first row, so the caller begins with
// next(). It can be read forward only, once. Values fill the ? places from left to right and
// travel apart from the SQL, so they need no quoting.
QSqlQuery run(const Connection &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(db.sql(sql)))
            throw CDBException(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(db.sql(sql)))
        throw CDBException(errorText(q.lastError()));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw CDBException(errorText(q.lastError()));
    return q;
}

} // namespace Database

// Begins a transaction, or joins the one already open on this connection. m_depth counts the
// levels still open, m_scopes the objects that took part since the outermost began, and m_naming
// those among them that called Touches().
CTransaction::CTransaction(Database::Handle connection)
    : m_connection(std::move(connection))
{
    // The old value decides: 0 makes this the outermost, which goes on to begin; a higher one
    // means only counting.
    if (m_connection->m_depth++ > 0) {
        ++m_connection->m_scopes;
        return;
    }
    // Clears what the previous outermost transaction left on the shared connection.
    m_connection->m_abort = false;
    m_connection->m_touched.clear();
    m_connection->m_scopes = 1;
    m_connection->m_naming = 0;
    // Take the file's write lock at once: a busy file is reported before anything is done.
    // On the server each action locks the rows it decides on instead.
    const QString begin = m_connection->isServer() ? QStringLiteral("begin") : QStringLiteral("begin immediate");
    QSqlError error;
    {
        QSqlQuery q(m_connection->db());
        if (q.exec(begin))
            return;
        // Copied out, so that the query is gone before reconnect() puts another connection in its
        // place.
        error = q.lastError();
    }
    // Repeating is harmless at this point: only the begin has failed, and nothing of the action
    // has run yet.
    if (m_connection->isServer() && (Database::isConnectionLost(error) || !m_connection->db().isOpen())) {
        // The connection was lost since the last action: this one makes it again.
        try {
            m_connection->reconnect();
        } catch (...) {
            // A constructor that throws gets no destructor call, so the count has to be put right
            // here, as it is for the failed begin below.
            m_connection->m_depth = 0;
            throw;
        }
        // reconnect() has set the depth to 0, so this transaction counts itself in again.
        ++m_connection->m_depth;
        QSqlQuery q(m_connection->db());
        if (q.exec(begin))
            return;
        error = q.lastError();
    }
    --m_connection->m_depth;
    throw CDBException(Database::errorText(error));
}

// Leaving without Commit(), by an exception or an early return, undoes the work.
CTransaction::~CTransaction()
{
    if (m_done)
        return;
    if (--m_connection->m_depth > 0) {
        // An inner transaction cannot undo its part alone. It marks the whole, and the outermost
        // Commit() then throws instead of storing half an action.
        m_connection->m_abort = true;
        return;
    }
    QSqlQuery(m_connection->db()).exec(QStringLiteral("rollback"));
}

void CTransaction::Commit()
{
    if (m_done)
        return;
    // An inner commit only counts down; nothing is stored until the outermost one commits.
    if (m_connection->m_depth > 1) {
        --m_connection->m_depth;
        m_done = true;
        return;
    }
    if (m_connection->m_abort)
        throw CDBException(QStringLiteral("操作未完成，已撤销。")); // the destructor rolls back
    // The notice lists orders only if every object that took part named its own. With an outer and
    // an inner one m_scopes is 2: if just the inner calls Touches(12), m_naming is 1 and the
    // others are told to read everything; if both do, the payload ends in ":12".
    QSqlQuery q(m_connection->db());
    // Delivered to the other tills with the commit, and only if it commits.
    if (m_connection->isServer()
        && !q.exec(QStringLiteral("notify %1, '%2'")
                       .arg(Database::changesChannel(),
                            Database::changesPayload(m_connection->m_naming == m_connection->m_scopes
                                                         ? m_connection->m_touched
                                                         : QList<qint64>()))))
        throw CDBException(Database::errorText(q.lastError()));
    if (!q.exec(QStringLiteral("commit")))
        throw CDBException(Database::errorText(q.lastError())); // the destructor rolls back
    // Reached only after the commit succeeded. On a throw above m_done stays false, which is what
    // makes the destructor act.
    m_connection->m_depth = 0;
    m_done = true;
    // Raised last, so whoever sees the new count also finds the data committed.
    Database::committed().fetch_add(1);
}

// Names an order this transaction changes, so that other tills reload just that one. Each object
// is counted once however often it calls, and a repeated order is kept once: 7, 7, 9 gives 7, 9.
// Call it before Commit(), which sends the list.
void CTransaction::Touches(qint64 order)
{
    if (!m_naming) {
        m_naming = true;
        ++m_connection->m_naming;
    }
    if (!m_connection->m_touched.contains(order))
        m_connection->m_touched << order;
}

namespace Database {

// Holding the Handle keeps the connection alive as long as the statement; it is let go only after
// the destructor has finalized the statement.
Statement::Statement(Handle db, const QString &sql)
    : m_db(std::move(db))
{
    prepare(m_db->db(), m_db->isServer(), sql);
}

// No Handle is held here, so the caller must keep the connection open until the statement is gone.
Statement::Statement(const QSqlDatabase &db, const QString &sql)
{
    prepare(db, db.driverName() == QLatin1String("QPSQL"), sql);
}

// Picks one of two ways for the life of the statement: SQLite's own interface when the driver
// gives out its handle, else a QSqlQuery. The other methods test m_query to know which one
// applies.
void Statement::prepare(const QSqlDatabase &qdb, bool server, const QString &sql)
{
    const QVariant handle = server ? QVariant() : qdb.driver()->handle();
    // The variant holds the pointer to the database, not the database itself, hence the extra
    // indirection. The type name is compared first, since reading another driver's handle this way
    // would be wrong.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle) {
        QSqlQuery q(qdb);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw CDBException(errorText(q.lastError()));
        m_query.emplace(std::move(q));
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The flag tells SQLite that the statement will be kept and run many times. The rest of the
    // text is not asked for, so only the first statement in sql is compiled.
    const int rc = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Done here because the destructor does not run after a throw from the constructor.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail("Unable to execute statement", QSqlError::StatementError, rc);
        throw CDBException(errorText(m_error));
    }
}

Statement::~Statement()
{
    // Before the connection can close: SQLite keeps a file with statements open.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The message is that of the latest call on the database handle, so this must follow the failed
// call before another one replaces it. It returns false so that callers can fail and return in one
// line.
bool Statement::fail(const char *what, QSqlError::ErrorType type, int code)
{
    // As Qt's driver words it: its text, SQLite's message, the code.
    m_error = QSqlError(QString::fromLatin1(what), QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle))),
                        type, QString::number(code));
    m_pending = m_onRow = false;
    return false;
}

// Counts from 0. Values stay for the next exec(), so a loop needs to bind again only what changes.
// Binding just position 2 first makes three values, with 0 and 1 null.
void Statement::bindValue(int i, const QVariant &value)
{
    if (m_query) {
        m_query->bindValue(i, value);
        return;
    }
    if (i >= m_values.size())
        m_values.resize(i + 1);
    m_values[i] = value;
}

namespace {

// Whether Qt's driver binds the value as null: an invalid or null variant, or a null string,
// byte array or time.
bool bindsNull(const QVariant &v)
{
    // In Qt 6 a variant holding a null string is not null itself, so the types below are opened
    // and asked. An empty but non-null string is bound as text.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    default:
        return false;
    }
}

// SQLite wants the length in bytes: three UTF-16 units are 6. SQLITE_TRANSIENT makes it copy the
// text, which is often a temporary that ends before the statement runs.
int bindText(sqlite3_stmt *stmt, int at, const QString &text)
{
    return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

} // namespace

// Binds the stored values and takes the first step, so an insert has done its work on return and
// its errors show here. It can be called again and again with new values.
bool Statement::exec()
{
    if (m_query) {
        const bool ok = m_query->exec();
        m_error = m_query->lastError();
        return ok;
    }
    m_error = QSqlError();
    m_pending = m_onRow = false;
    m_changes = 0;
    // A statement that has been stepped must be reset before SQLite accepts new values for it.
    int rc = sqlite3_reset(m_stmt);
    if (rc != SQLITE_OK)
        return fail("Unable to reset statement", QSqlError::StatementError, rc);
    // Without this test SQLite would run with a place left null, or with its value from an earlier
    // run.
    if (m_values.size() != sqlite3_bind_parameter_count(m_stmt)) {
        m_error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    // Stops at the first value that cannot be bound, leaving its code in rc for the test below.
    // SQLite counts places from 1, hence i + 1.
    for (int i = 0; i < m_values.size() && rc == SQLITE_OK; ++i) {
        const QVariant &v = m_values.at(i);
        const int at = i + 1;
        if (bindsNull(v)) {
            rc = sqlite3_bind_null(m_stmt, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, at, v.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, at, v.toDouble());
            break;
        // Bound as 64 bits, since an unsigned value such as 4000000000 does not fit a signed
        // 32-bit one.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
            break;
        case QMetaType::QDateTime:
            rc = bindText(m_stmt, at, v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        // Five past nine is stored as "09:05:00.000"; with the leading zeros, comparing the texts
        // sorts by time.
        case QMetaType::QTime:
            rc = bindText(m_stmt, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        default:
            rc = bindText(m_stmt, at, v.toString());
            break;
        }
    }
    if (rc != SQLITE_OK)
        return fail("Unable to bind parameters", QSqlError::StatementError, rc);
    rc = sqlite3_step(m_stmt);
    // SQLite keeps this number per connection, so it is read at once, before another statement
    // changes it.
    m_changes = sqlite3_changes(m_handle);
    if (rc == SQLITE_ROW) {
        // The first row has already been fetched; next() hands it out without stepping, or it
        // would be skipped.
        m_pending = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return true;
    }
    // The reset runs before fail() does, returns the code of the failed step and leaves its
    // message on the handle. It also readies the statement for another try.
    return fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(m_stmt));
}

// With two rows, exec() fetches the first, the first call here hands it out, the second steps to
// the other, and the third finds the end. False can also mean a failed read; lastError() tells the
// two apart.
bool Statement::next()
{
    if (m_query)
        return m_query->next();
    if (m_pending) {
        m_pending = false;
        m_onRow = true;
        return true;
    }
    // Stepping a finished statement would start it from the beginning, so after the end the answer
    // stays false until exec() runs again.
    if (!m_onRow)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_onRow = false;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return false;
    }
    return fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(m_stmt));
}

QVariant Statement::value(int i) const
{
    if (m_query)
        return m_query->value(i);
    // Without a current row or for a column out of range the variant is invalid, which differs
    // from the null string given for a null column.
    if (!m_onRow || i < 0 || i >= sqlite3_column_count(m_stmt))
        return QVariant();
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i));
    default:
        // The length comes in bytes and is halved into characters: 6 bytes are 3. The text is
        // copied, because SQLite's pointer is good only until the next step or reset.
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, i)),
                                  sqlite3_column_bytes16(m_stmt, i) / qsizetype(sizeof(char16_t)));
    }
}

// Reads the number without a variant in between. A null column and the absence of a row both give
// 0, so use value() where the difference matters.
qint64 Statement::integer(int i) const
{
    if (m_query)
        return m_query->value(i).toLongLong();
    return m_onRow ? sqlite3_column_int64(m_stmt, i) : 0;
}

double Statement::real(int i) const
{
    if (m_query)
        return m_query->value(i).toDouble();
    return m_onRow ? sqlite3_column_double(m_stmt, i) : 0.0;
}

QString Statement::text(int i) const
{
    if (m_query)
        return m_query->value(i).toString();
    if (!m_onRow)
        return {};
    // The text is fetched before its length, since fetching may convert it to UTF-8 and the length
    // has to be that of the converted form. A null column gives a null string.
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, i));
}

int Statement::numRowsAffected() const { return m_query ? m_query->numRowsAffected() : m_changes; }

// The query's own: a row that fails to arrive (a connection lost) fails after exec().
QSqlError Statement::lastError() const { return m_query ? m_query->lastError() : m_error; }

// Ends a read before its last row. A select left standing on a row keeps its read of the file open
// and can hold up Checkpoint(). The bound values stay, so exec() can follow directly.
void Statement::finish()
{
    if (m_query) {
        m_query->finish();
        return;
    }
    sqlite3_reset(m_stmt);
    m_pending = m_onRow = false;
}

} // namespace Database
