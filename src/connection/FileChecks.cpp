#include "Database.h"

#include "DatabaseInternal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace Database {

namespace {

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
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(int(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) != groups.begin() + std::max(n, 0);
}

// What to do when the group of st would grant the rights needed (rwx as 4 2 1) and this
// account is not in it (yet): the administrator adds it, or it logs in again. Else empty.
QString groupAdvice(const struct stat &st, int needed)
{
    if (((st.st_mode >> 3) & mode_t(needed)) != mode_t(needed) || inGroup(st.st_gid))
        return {};
    const QString user = userName(::geteuid());
    const QString group = groupName(st.st_gid);
    bool listed = false;
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
            groups.resize(size_t(count));
            ::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
        }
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
    for (int i = 0; i < 40; ++i) {
        struct stat st;
        if (::lstat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(target).constData(), link.data(), size_t(link.size()));
        if (n <= 0)
            break;
        const QString to = QFile::decodeName(link.left(int(n)));
        target = QFileInfo(to).isAbsolute() ? to : QFileInfo(target).absolutePath() + QLatin1Char('/') + to;
        target = QDir::cleanPath(target);
    }
    // From the root down: the first folder that may not be entered.
    const QStringList parts = QFileInfo(target).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (const QString &part : parts) {
        folder += QLatin1Char('/') + part;
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0)
            break;
    }
    if (folder.isEmpty())
        folder = QFileInfo(target).absolutePath();
    QString text = QStringLiteral("没有权限读取账本所在的文件夹：%1").arg(folderText(folder));
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        const QString advice = groupAdvice(st, 5);
        if (!advice.isEmpty())
            text += QLatin1Char('\n') + advice;
    }
    return text;
}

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
        db.setDatabaseName(readUri(path));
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
            const QString advice = groupAdvice(st, 4);
            return advice.isEmpty() ? QStringLiteral("没有权限读取文件") : QStringLiteral("没有权限读取文件\n") + advice;
        }
        return QStringLiteral("文件无法读取：%1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    if (st.st_size == 0)
        return QStringLiteral("文件是空的，不是本系统的账本");

    return withReadOnly(path, driverText, [&path](QSqlDatabase &db, QString *driver) -> QString {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
            if (driver)
                *driver = errorText(q.lastError());
            const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
            if (code == SQLITE_CORRUPT)
                return QStringLiteral("数据库文件已损坏");
            // A reader of books in write-ahead-log mode needs their index beside them.
            if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
                const QString folder = checkFolderWritable(path);
                if (!folder.isEmpty())
                    return folder;
            }
            return QStringLiteral("文件不是有效的数据库");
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

namespace {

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
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    QString text = writeCause(QStringLiteral("账本所在的文件夹"));
    if (text.startsWith(QLatin1String("没有权限"))) {
        text += QStringLiteral("：") + folderText(folder);
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
            const QString advice = groupAdvice(st, 3);
            if (!advice.isEmpty())
                text += QLatin1Char('\n') + advice;
        }
    }
    return text;
}

QString checkWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    auto cause = [](const QString &what) { return writeCause(what); };
    if (::access(name.constData(), W_OK) != 0)
        return cause(QStringLiteral("文件"));
    // A file marked read-only stays so even for root, who passes access().
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner)) {
        errno = EACCES;
        return cause(QStringLiteral("文件"));
    }
    // The log, its index and the lock lie beside the books.
    const QString folder = checkFolderWritable(path);
    if (!folder.isEmpty())
        return folder;
    // A log or index another account left with narrower rights stops every write.
    struct stat books;
    if (::stat(QFile::encodeName(real.absoluteFilePath()).constData(), &books) != 0)
        return {};
    for (const char *extra : {"-wal", "-shm"}) {
        const QString file = real.absoluteFilePath() + QLatin1String(extra);
        const QByteArray f = QFile::encodeName(file);
        struct stat st;
        if (::stat(f.constData(), &st) != 0 || ::faccessat(AT_FDCWD, f.constData(), W_OK, AT_EACCESS) == 0)
            continue;
        const QString group = groupName(books.st_gid);
        const QString mode = QString::number(books.st_mode & 0777, 8);
        return QStringLiteral("没有权限写入账本的日志文件 %1（属于用户 %2、组 %3，权限 %4）。\n"
                              "请管理员运行 chgrp %5 %1 && chmod %6 %1，让它与账本相同。")
            .arg(file, userName(st.st_uid), groupName(st.st_gid), QString::number(st.st_mode & 0777, 8), group, mode);
    }
    return {};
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
