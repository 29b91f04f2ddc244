#include "CleanClose.h"

#include "Backup.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <mutex>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CleanClose {

namespace {

// The start-up backup writes its check from a thread of its own.
std::mutex &recordMutex()
{
    static std::mutex m;
    return m;
}

using Record = QHash<QString, QString>;

Record read(const QString &books)
{
    Record r;
    QFile f(recordPath(books));
    if (!f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            r.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return r;
}

void write(const QString &books, const Record &r)
{
    const QString path = recordPath(books);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const QString &key : {u"state"_s, u"stamp"_s, u"checked"_s})
        f.write((key + u'=' + r.value(key) + u'\n').toUtf8());
    if (!f.commit())
        return;
    // The next member of the books' group to start reads and writes it too.
    struct stat st;
    const QByteArray real = QFile::encodeName(Backup::realPath(books));
    if (::stat(real.constData(), &st) == 0) {
        const QByteArray p = QFile::encodeName(path);
        [[maybe_unused]] const int rc = ::chown(p.constData(), uid_t(-1), st.st_gid);
        ::chmod(p.constData(), st.st_mode & 0666);
    }
}

// The first bytes of the books, read through SQLite's own handle of the file. A descriptor of
// our own would drop, as it closes, every lock this process's connections hold on the file
// (POSIX locks belong to the process): another program's connection would then take itself
// for the last one and delete the log under the running till.
bool readHeader(const QString &path, unsigned char (&header)[100])
{
    sqlite3 *db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file *file = nullptr;
        ok = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
            && file->pMethods->xRead(file, header, int(sizeof header), 0) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

// The file as it is: size, modification time, device and inode, the change counter of its
// header, and whether a write-ahead log holds anything (a run that closed leaves none).
QString stamp(const QString &books)
{
    const QString real = Backup::realPath(books);
    struct stat st;
    if (::stat(QFile::encodeName(real).constData(), &st) != 0)
        return QString();
    quint32 counter = 0;
    unsigned char header[100];
    if (readHeader(real, header))
        counter = quint32(header[24]) << 24 | quint32(header[25]) << 16 | quint32(header[26]) << 8 | quint32(header[27]);
    struct stat wal;
    const bool log = ::stat(QFile::encodeName(real + u"-wal"_s).constData(), &wal) == 0 && wal.st_size > 0;
    return u"%1:%2:%3.%4:%5:%6:%7"_s.arg(qint64(st.st_size))
        .arg(counter)
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(log ? 1 : 0);
}

} // namespace

QString recordPath(const QString &books) { return Backup::realPath(books) + u".state"_s; }

Need fullCheckNeeded(const QString &books, const QDateTime &now)
{
    std::lock_guard lock(recordMutex());
    const Record r = read(books);
    if (r.isEmpty())
        return Need::NoRecord;
    if (r.value(u"state"_s) != u"closed"_s)
        return Need::NotClosed;
    if (r.value(u"stamp"_s) != stamp(books))
        return Need::Changed;
    const QDateTime last = QDateTime::fromString(r.value(u"checked"_s), Qt::ISODate);
    // A clock set back makes the check look fresh: count it as old too.
    if (!last.isValid() || last > now || last.secsTo(now) >= 24 * 3600)
        return Need::Stale;
    return Need::None;
}

void opened(const QString &books)
{
    std::lock_guard lock(recordMutex());
    Record r = read(books);
    r.insert(u"state"_s, u"open"_s);
    r.remove(u"stamp"_s);
    write(books, r);
}

void checked(const QString &books, const QDateTime &when)
{
    std::lock_guard lock(recordMutex());
    Record r = read(books);
    if (!r.contains(u"state"_s))
        r.insert(u"state"_s, u"open"_s);
    r.insert(u"checked"_s, when.toString(Qt::ISODate));
    write(books, r);
}

void closed(const QString &books)
{
    std::lock_guard lock(recordMutex());
    Record r = read(books);
    r.insert(u"state"_s, u"closed"_s);
    r.insert(u"stamp"_s, stamp(books));
    write(books, r);
}

} // namespace CleanClose
