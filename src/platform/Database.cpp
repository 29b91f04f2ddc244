#include "Database.h"

#include "DBException.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>

namespace Database {

namespace {

QHash<QString, std::weak_ptr<Connection>> &connections()
{
    static QHash<QString, std::weak_ptr<Connection>> map;
    return map;
}

QString keyOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString uri(const QString &path, const char *mode)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String("?mode=") + QLatin1String(mode);
}

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw CDBException(errorText(q.lastError()));
}

bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace

QString busyText()
{
    return QStringLiteral("账本正被其他程序使用，请稍后再试。");
}

QString errorText(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    if (text.isEmpty())
        text = QStringLiteral("数据库错误");
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (ok && isBusy(code))
        return busyText() + QLatin1Char('\n') + text;
    if (ok && (code & 0xff) == SQLITE_FULL)
        return failureText(diskFullText() + QLatin1Char('\n') + text);
    return failureText(text);
}

QString failureText(const QString &driverText)
{
    return QStringLiteral("账本读写出错，本次操作未完成。") + QLatin1Char('\n') + driverText;
}

Connection::Connection(QString path, JournalMode mode)
    : m_path(std::move(path))
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("tavo-books-%1").arg(++counter);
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
            if (mode == JournalMode::Wal)
                run(db, QStringLiteral("pragma journal_mode=wal"));
            run(db, QStringLiteral("pragma synchronous=full"));
        }
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

void Connection::UseWal()
{
    QSqlDatabase d = db();
    if (!(QFile::permissions(m_path) & QFileDevice::WriteOwner))
        return;
    run(d, QStringLiteral("pragma journal_mode=wal"));
}

Handle open(const QString &path, JournalMode mode)
{
    const QString key = keyOf(path);
    if (Handle h = connections().value(key).lock())
        return h;
    auto h = std::make_shared<Connection>(path, mode);
    connections().insert(key, h);
    return h;
}

namespace {

// Runs f on a read-only connection of its own to path, in the calling thread; returns the
// cause it names, "文件无法打开" when the file does not open.
QString withReadOnly(const QString &path, QString *driverText,
                     const std::function<QString(QSqlDatabase &, QString *)> &f)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tavo-check-%1").arg(++counter);
    QString cause;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        db.setDatabaseName(uri(path, "ro"));
        if (!db.open()) {
            cause = QStringLiteral("文件无法打开");
            if (driverText)
                *driverText = db.lastError().text();
        } else {
            cause = f(db, driverText);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return cause;
}

} // namespace

QString checkFile(const QString &path, QString *driverText)
{
    // By the system's own answer: a folder that may not be entered hides a file that is
    // there, and that is not the same as a missing one.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return QStringLiteral("文件不存在");
        if (err == EACCES)
            return QStringLiteral("没有权限读取账本所在的文件夹");
        return QStringLiteral("文件无法读取：%1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("文件无法读取：这是一个文件夹，不是账本文件");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("文件无法读取：这不是一个普通文件");
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return QStringLiteral("没有权限读取文件");
        return QStringLiteral("文件无法读取：%1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    ::close(fd);
    if (st.st_size == 0)
        return QStringLiteral("文件是空的，不是本系统的账本");

    return withReadOnly(path, driverText, [](QSqlDatabase &db, QString *driver) -> QString {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
            if (driver)
                *driver = errorText(q.lastError());
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            return code == SQLITE_CORRUPT ? QStringLiteral("数据库文件已损坏") : QStringLiteral("文件不是有效的数据库");
        }
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        for (const char16_t *t : {u"主体表", u"暂存表", u"支出表", u"单价表", u"项目表", u"PASSWORD"}) {
            if (!tables.contains(QString::fromUtf16(t), Qt::CaseInsensitive))
                return QStringLiteral("文件不是本系统的账本（缺少表 %1）").arg(QString::fromUtf16(t));
        }
        return QString();
    });
}

QString checkWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The folder of the real file: the programs may reach the books through a link.
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    const QByteArray folder = QFile::encodeName(real.absolutePath());
    auto cause = [](const QString &what) {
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
    };
    if (::access(name.constData(), W_OK) != 0)
        return cause(QStringLiteral("文件"));
    // A file marked read-only stays so even for root, who passes access().
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner)) {
        errno = EACCES;
        return cause(QStringLiteral("文件"));
    }
    // The log, its index and the lock lie beside the books.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return cause(QStringLiteral("账本所在的文件夹"));
    return {};
}

QString diskFullText()
{
    return QStringLiteral("磁盘已满：账本所在的磁盘没有剩余空间。请腾出空间后再启动。");
}

bool isDiskFull(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_FULL;
}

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
        if (problems == QStringList{QStringLiteral("ok")})
            return QString();
        if (driver)
            *driver = problems.mid(0, 5).join(QLatin1Char('\n'));
        return QStringLiteral("数据库文件已损坏");
    });
}

} // namespace Database

CTransaction::CTransaction(Database::Handle connection)
    : m_connection(std::move(connection))
{
    if (m_connection->m_depth++ > 0)
        return;
    m_connection->m_abort = false;
    QSqlDatabase db = m_connection->db();
    QSqlQuery q(db);
    // Take the write lock at once: a busy file is reported before anything is done.
    if (!q.exec(QStringLiteral("begin immediate"))) {
        --m_connection->m_depth;
        throw CDBException(Database::errorText(q.lastError()));
    }
}

CTransaction::~CTransaction()
{
    if (m_done)
        return;
    if (--m_connection->m_depth > 0) {
        m_connection->m_abort = true;
        return;
    }
    QSqlQuery(m_connection->db()).exec(QStringLiteral("rollback"));
}

void CTransaction::Commit()
{
    if (m_done)
        return;
    if (m_connection->m_depth > 1) {
        --m_connection->m_depth;
        m_done = true;
        return;
    }
    if (m_connection->m_abort)
        throw CDBException(QStringLiteral("操作未完成，已撤销。")); // the destructor rolls back
    QSqlQuery q(m_connection->db());
    if (!q.exec(QStringLiteral("commit")))
        throw CDBException(Database::errorText(q.lastError())); // the destructor rolls back
    m_connection->m_depth = 0;
    m_done = true;
}
