#include "BooksLock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kMode = 0660;

QByteArray ownerLine()
{
    const uid_t uid = geteuid();
    QByteArray user = QByteArray::number(uid);
    if (const passwd *pw = getpwuid(uid))
        user = pw->pw_name;
    return "pid=" + QByteArray::number(qint64(getpid())) + "\nuser=" + user + '\n';
}

// The holder's words, when they name a live process; else empty.
QString describeHolder(int fd)
{
    char buf[256];
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return {};
    qint64 pid = 0;
    QByteArray user;
    for (const QByteArray &line : QByteArray(buf, int(n)).split('\n')) {
        if (line.startsWith("pid="))
            pid = line.mid(4).toLongLong();
        else if (line.startsWith("user="))
            user = line.mid(5);
    }
    if (pid <= 0 || user.isEmpty() || user.size() > 64 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return {};
    return QStringLiteral("用户 %1，进程 %2").arg(QString::fromLocal8Bit(user)).arg(pid);
}

} // namespace

BooksLock::BooksLock(QString lockPath)
    : m_path(std::move(lockPath))
{
}

BooksLock::~BooksLock() { unlock(); }

BooksLock::Status BooksLock::fail(int err)
{
    m_error = QString::fromLocal8Bit(std::strerror(err));
    switch (err) {
    case EACCES:
    case EPERM:
        return Status::NoPermission;
    case EROFS:
        return Status::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return Status::DiskFull;
    default:
        return Status::Failed;
    }
}

BooksLock::Status BooksLock::tryLock()
{
    if (m_fd >= 0)
        return Status::Taken;
    m_holder.clear();
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Never follow a link: whatever it points to is not ours to lock or to write.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kMode);
        if (fd < 0 && errno == EACCES) {
            // A file left by someone else with narrower rights still locks, read-only.
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                return fail(EACCES); // the folder may not be written
        }
        if (fd < 0) {
            const int err = errno;
            struct stat st;
            if ((err == ELOOP || err == ENXIO || err == EISDIR) && ::lstat(path.constData(), &st) == 0
                && !S_ISDIR(st.st_mode)) {
                // A link (dangling or not), a socket: replace it. unlink() does not follow.
                if (::unlink(path.constData()) != 0 && errno != ENOENT)
                    return fail(errno);
                continue;
            }
            return fail(err);
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A pipe or a device under the name: put a plain file in its place.
            ::close(fd);
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                return fail(errno);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK) {
                m_holder = describeHolder(fd);
                ::close(fd);
                return Status::Held;
            }
            ::close(fd);
            return fail(err);
        }
        // The holder before us may have removed the name between our open and our lock:
        // only the file that still bears the name counts.
        struct stat named;
        if (::lstat(path.constData(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        if (st.st_uid == geteuid()) {
            // The group's rights whatever the umask; in a setgid folder the group is the folder's.
            ::fchmod(fd, kMode);
        }
        // Who holds it, for the next one's message. The content only informs: it never
        // decides anything, so a failed write matters only when the disk is full.
        const QByteArray owner = ownerLine();
        int out = fd;
        if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
            // Locked read-only; now that its rights are the group's it may open for writing.
            out = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat again;
            if (out >= 0 && (::fstat(out, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)) {
                ::close(out);
                out = -1;
            }
        }
        if (out >= 0) {
            const bool written = ::ftruncate(out, 0) == 0
                && ::pwrite(out, owner.constData(), size_t(owner.size()), 0) == owner.size() && ::fsync(out) == 0;
            const int err = errno;
            if (!written)
                (void)!::ftruncate(out, 0); // no half-written holder
            if (out != fd)
                ::close(out);
            if (!written && (err == ENOSPC || err == EDQUOT)) {
                ::close(fd);
                return fail(err);
            }
        }
        m_fd = fd;
        return Status::Taken;
    }
    m_error = QStringLiteral("锁文件一再被替换");
    return Status::Failed;
}

void BooksLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody locks a file about to lose its name.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat named, ours;
    if (::lstat(path.constData(), &named) == 0 && ::fstat(m_fd, &ours) == 0 && named.st_dev == ours.st_dev
        && named.st_ino == ours.st_ino)
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}
