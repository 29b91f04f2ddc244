#include "Backup.h"

#include "BooksLocation.h"
#include "CleanClose.h"
#include "Database.h"
#include "BackupInternal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>
#include <zstd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Backup {

QString baseName(const QString &books) { return QFileInfo(realPath(books)).completeBaseName(); }
QString suffix(const QString &books)
{
    const QString s = QFileInfo(realPath(books)).suffix();
    return s.isEmpty() ? QString() : u"."_s + s;
}

namespace {

// <base>-2025-01-31-120501[-n].<suffix>[.zst], or replaced-<base>-... for books a restore
// replaced, rescue-<base>-... for what a running tavo saved of books that vanished.
QRegularExpression namePattern(const QString &books)
{
    return QRegularExpression(u"^(%1|%2)?%3-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(-\\d+)?%4(%5)?$"_s.arg(
        QRegularExpression::escape(kReplacedPrefix), QRegularExpression::escape(kRescuePrefix),
        QRegularExpression::escape(baseName(books)), QRegularExpression::escape(suffix(books)),
        QRegularExpression::escape(kZstSuffix)));
}

} // namespace

// A name in the folder not taken yet (compressed or not), for a copy made at now.
QString freshName(const QString &books, const QString &prefix, const QDateTime &now, const QString &extra)
{
    const QDir dir(folder(books));
    const QString stem = prefix + baseName(books) + u'-' + now.toString(kTimeFormat);
    auto taken = [&](const QString &plain) {
        for (const QString &name : {plain, plain + kZstSuffix})
            if (dir.exists(name) || dir.exists(name + kPartSuffix))
                return true;
        return false;
    };
    QString name = stem + suffix(books);
    for (int n = 2; taken(name); ++n)
        name = stem + u'-' + QString::number(n) + suffix(books);
    return dir.filePath(name + extra);
}

QString rescueNote(const QString &books) { return realPath(books) + u".rescued"_s; }

QString sqliteText(sqlite3 *db, int rc)
{
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text);
}

bool removeWithJournals(const QString &file)
{
    bool ok = true;
    for (const QString &extra : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(file + extra))
            ok = QFile::remove(file + extra) && ok;
    }
    return ok;
}

namespace {

// Whoever of the books' group works the till next may add and prune copies too: the folder
// takes the mode (group write, set-group-id) of the folder of the books.
bool shareLikeParent(const QString &dir)
{
    struct stat parent, own;
    const QByteArray path = native(dir);
    if (::stat(native(QFileInfo(dir).absolutePath()).constData(), &parent) != 0 || ::stat(path.constData(), &own) != 0)
        return false;
    const mode_t wanted = parent.st_mode & 07777;
    return (own.st_mode & 07777) == wanted || ::chmod(path.constData(), wanted) == 0 || own.st_uid != ::geteuid();
}

} // namespace

Owner ownerOf(const QString &path)
{
    Owner o;
    struct stat st;
    if (::stat(native(path).constData(), &st) == 0) {
        o.known = true;
        o.uid = st.st_uid;
        o.gid = st.st_gid;
        o.mode = st.st_mode & 07777;
    }
    return o;
}

// The file takes the group (and, for root, the owner) and the mode given. A person may give
// a file of theirs to a group they belong to; other refusals leave it as it is.
void adopt(const QString &path, const Owner &o, mode_t mode)
{
    if (!o.known)
        return;
    const QByteArray p = native(path);
    if (::geteuid() == 0)
        [[maybe_unused]] int rc = ::chown(p.constData(), o.uid, o.gid);
    else
        [[maybe_unused]] int rc = ::chown(p.constData(), uid_t(-1), o.gid);
    ::chmod(p.constData(), mode);
}

namespace {

// The group and mode of the books as this run last saw them, for copies made once they are
// gone (a rescue).
QHash<QString, Owner> &remembered()
{
    static QHash<QString, Owner> owners;
    return owners;
}

std::mutex &rememberedMutex()
{
    static std::mutex m;
    return m;
}

// The group and mode of the books' file at real as it is now (known when it is there).
Owner ownSharing(const QString &real)
{
    Owner o = ownerOf(real);
    if (o.known)
        o.mode &= 0666;
    return o;
}

// The books' group and mode as this run last saw them.
std::optional<Owner> rememberedSharing(const QString &real)
{
    std::lock_guard lock(rememberedMutex());
    const auto it = remembered().constFind(real);
    if (it == remembered().constEnd())
        return std::nullopt;
    return *it;
}

// Whose the books' files are: the books' own group and mode; books that are gone, as this run
// saw them, else as their folder gives (its group, and the group's writing when it has it).
Owner sharingOf(const QString &books)
{
    const QString real = realPath(books);
    if (const Owner own = ownSharing(real); own.known)
        return own;
    if (const std::optional<Owner> seen = rememberedSharing(real))
        return *seen;
    Owner o = ownerOf(QFileInfo(real).absolutePath());
    if (o.known)
        o.mode = (o.mode & 0020) ? 0660 : 0600;
    return o;
}

// For what is saved of books that vanished: their group and mode as this run saw them, not
// those of whatever took their place.
Owner rescuedSharing(const QString &books)
{
    if (const std::optional<Owner> seen = rememberedSharing(realPath(books)))
        return *seen;
    return sharingOf(books);
}

} // namespace

// A copy takes the books' group and mode whatever the umask: whoever of the group works the
// till next may list and restore it, and nobody outside may read it.
void shareCopy(const QString &books, const QString &copy, bool rescued)
{
    Owner o = rescued ? rescuedSharing(books) : sharingOf(books);
    o.uid = ::geteuid();
    adopt(copy, o, o.mode | 0400);
}

// rename(2): replaces to in one step.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

bool startsWithSkippable(const QByteArray &head)
{
    if (head.size() < 8)
        return false;
    const quint32 magic = quint32(uchar(head[0])) | quint32(uchar(head[1])) << 8 | quint32(uchar(head[2])) << 16
        | quint32(uchar(head[3])) << 24;
    return (magic & 0xFFFFFFF0u) == 0x184D2A50u;
}

namespace {

// The counts stored ahead of a compressed copy ("主体表=n" a line).
QHash<QString, qint64> storedCounts(const QString &file)
{
    QHash<QString, qint64> counts;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return counts;
    const QByteArray head = f.read(8);
    if (!startsWithSkippable(head))
        return counts;
    const quint32 length = quint32(uchar(head[4])) | quint32(uchar(head[5])) << 8 | quint32(uchar(head[6])) << 16
        | quint32(uchar(head[7])) << 24;
    if (length > 4096)
        return counts;
    for (const QString &line : QString::fromUtf8(f.read(length)).split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = line.section(u'=', 1).toLongLong(&ok);
        if (ok)
            counts.insert(line.section(u'=', 0, 0), n);
    }
    return counts;
}

} // namespace

// Makes the folder of copies where it is missing: why no copy can be written into it (said
// with the folder), or empty.
QString readyFolder(const QString &books)
{
    if (!QDir().mkpath(folder(books)))
        return u"无法建立备份目录 %1"_s.arg(QDir::toNativeSeparators(folder(books)));
    const QString dir = QDir::toNativeSeparators(folder(books)) + u'/';
    if (::access(native(folder(books)).constData(), W_OK | X_OK) == 0)
        return {};
    switch (errno) {
    case EROFS:
        return u"备份目录 %1 不能写入：它所在的磁盘是只读的"_s.arg(dir);
    case EACCES:
    case EPERM:
        return u"备份目录 %1 不能写入：没有权限写入这个文件夹"_s.arg(dir);
    default:
        return u"备份目录 %1 不能写入：%2"_s.arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

QString copyFrom(sqlite3 *source, const QString &to);
sqlite3 *handleOf(const QSqlDatabase &db);

// Copies, checks, compresses and names a copy of from in the folder of books; the path or
// an error. The compressed file is decompressed again and compared with the checked copy
// before it takes its name: what is kept is proven to restore to a file that passed.
Result checkedCopy(const QString &books, const QString &from, const QString &prefix, const QDateTime &now,
                   sqlite3 *through)
{
    Result result;
    result.error = readyFolder(books);
    if (!result.error.isEmpty())
        return result;
    if (!shareLikeParent(folder(books))) {
        result.error = u"无法建立备份目录 %1"_s.arg(QDir::toNativeSeparators(folder(books)));
        return result;
    }
    const QString target = freshName(books, prefix, now, kZstSuffix);
    const QString part = target + kPartSuffix;
    const QString plain = target.chopped(kZstSuffix.size()) + kPartSuffix;
    removeWithJournals(part);
    removeWithJournals(plain);
    QString error = through ? copyFrom(through, plain) : copyFile(from, plain);
    if (error.isEmpty())
        error = check(plain);
    if (error.isEmpty())
        error = compressFile(plain, part);
    if (error.isEmpty())
        error = compareWithDecompressed(part, plain);
    if (error.isEmpty()) {
        shareCopy(books, part);
        if (!replaceFile(part, target))
            error = u"备份文件无法改名"_s;
    }
    removeWithJournals(plain);
    if (!error.isEmpty()) {
        removeWithJournals(part);
        result.error = error;
        return result;
    }
    result.path = target;
    return result;
}

QString realPath(const QString &books)
{
    QFileInfo info(books);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Books that are gone behind a link (the package's): where the link points.
    for (int hops = 0; hops < 8 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString folder(const QString &books) { return QFileInfo(realPath(books)).absolutePath() + u"/backups"_s; }

QString stagedPath(const QString &books) { return realPath(books) + u".restore"_s; }

std::vector<Copy> list(const QString &books)
{
    std::vector<Copy> copies;
    const QRegularExpression pattern = namePattern(books);
    const QDir dir(folder(books));
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch())
            continue;
        Copy copy;
        copy.path = info.absoluteFilePath();
        copy.time = QDateTime::fromString(m.captured(2), kTimeFormat);
        copy.size = info.size();
        copy.replaced = m.captured(1) == kReplacedPrefix;
        copy.rescue = m.captured(1) == kRescuePrefix;
        copy.compressed = !m.captured(4).isEmpty();
        if (copy.time.isValid())
            copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return copies;
}

std::vector<Copy> surplus(const std::vector<Copy> &copies)
{
    std::vector<Copy> sorted;
    for (const Copy &c : copies) {
        if (!c.replaced && !c.rescue)
            sorted.push_back(c);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Copy &a, const Copy &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    QSet<QDate> days;
    QSet<int> months;
    std::vector<Copy> out;
    for (const Copy &c : sorted) {
        const QDate day = c.time.date();
        const int month = day.year() * 12 + day.month();
        bool keep = false;
        if (!days.contains(day) && days.size() < kDaily) {
            days.insert(day);
            keep = true;
        }
        if (!months.contains(month) && months.size() < kMonthly) {
            months.insert(month);
            keep = true;
        }
        if (!keep)
            out.push_back(c);
    }
    return out;
}

int prune(const QString &books)
{
    int removed = 0;
    for (const Copy &c : surplus(list(books))) {
        if (QFile::remove(c.path))
            ++removed;
    }
    return removed;
}

QString check(const QString &file)
{
    if (isCompressed(file)) {
        // Beside the copy, so that a folder of its own holds its temporary files.
        QTemporaryFile plain(QFileInfo(file).absolutePath() + u"/check-XXXXXX"_s + kPartSuffix);
        if (!plain.open())
            return u"无法建立临时文件"_s;
        plain.close();
        QString error = decompressFile(file, plain.fileName());
        if (error.isEmpty())
            error = check(plain.fileName());
        return error;
    }
    QString driver;
    QString cause = Database::checkFile(file, &driver);
    if (cause.isEmpty())
        cause = Database::checkIntegrity(file, &driver);
    if (!cause.isEmpty() && !driver.isEmpty())
        cause += u"\n"_s + driver;
    return cause;
}

// The online backup of source into a new file to, kept without a log of its own.
QString copyFrom(sqlite3 *source, const QString &to)
{
    sqlite3 *target = nullptr;
    QString error;
    int rc = sqlite3_open_v2(native(to).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = sqliteText(target, rc);
    } else if (sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main")) {
        // All pages in one step: one read transaction, so one moment of the books.
        do {
            rc = sqlite3_backup_step(b, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_OK);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            error = sqliteText(target, rc);
    } else {
        error = sqliteText(target, SQLITE_ERROR);
    }
    // The copy is one file: a copy of books in WAL mode would otherwise want a log.
    if (error.isEmpty()) {
        char *message = nullptr;
        if (sqlite3_exec(target, "pragma journal_mode=delete", nullptr, nullptr, &message) != SQLITE_OK) {
            error = QString::fromUtf8(message ? message : "journal_mode");
            sqlite3_free(message);
        }
    }
    sqlite3_close(target);
    return error;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.constData())
                                                                           : nullptr;
}

QString copyFile(const QString &from, const QString &to)
{
    sqlite3 *source = nullptr;
    QString error;
    const int rc = sqlite3_open_v2(native(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        error = sqliteText(source, rc);
    } else {
        sqlite3_busy_timeout(source, Database::kBusyTimeoutMs);
        error = copyFrom(source, to);
    }
    sqlite3_close(source);
    return error;
}

qint64 countRows(const QString &file, const QString &table)
{
    if (isCompressed(file)) {
        const QHash<QString, qint64> counts = storedCounts(file);
        return counts.value(table, -1);
    }
    sqlite3 *db = nullptr;
    qint64 count = -1;
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + u"?mode=ro"_s;
    if (sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        // Books in use may be busy for a moment (a checkpoint): that is no answer of -1.
        sqlite3_busy_timeout(db, 3000);
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = u"select count(*) from [%1]"_s.arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

Result make(const QString &books, const QDateTime &now, const QSqlDatabase *through)
{
    removeStale(books);
    Result result = checkedCopy(books, realPath(books), QString(), now, through ? handleOf(*through) : nullptr);
    if (result.error.isEmpty()) {
        // Every page of the copy was read and found sound: so were the books it copied.
        CleanClose::checked(books, now);
        prune(books);
    }
    return result;
}

int removeStale(const QString &books)
{
    // Only this books' own half-made copies and check files: another program's files stay.
    const QString base = baseName(books);
    int removed = 0;
    const QDir dir(folder(books));
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        const bool ours = name.contains(base) || name.startsWith(u"check-"_s);
        const bool part = name.endsWith(kPartSuffix) || name.contains(kPartSuffix + u'-');
        if (ours && part && QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    const QString staged = stagedPath(books) + kPartSuffix;
    for (const QString &extra : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(staged + extra) && QFile::remove(staged + extra))
            ++removed;
    }
    return removed;
}

void rememberSharing(const QString &books)
{
    const QString real = realPath(books);
    const Owner o = ownSharing(real);
    if (!o.known)
        return;
    std::lock_guard lock(rememberedMutex());
    remembered().insert(real, o);
}

void shareLogsLikeBooks(const QString &books)
{
    const QString real = realPath(books);
    const Owner owner = ownerOf(real);
    for (const QString &extra : {u"-wal"_s, u"-shm"_s}) {
        const Owner own = ownerOf(real + extra);
        if (!own.known || (own.gid == owner.gid && own.mode == (owner.mode & 0666)))
            continue;
        Owner wanted = owner;
        wanted.uid = own.uid;
        adopt(real + extra, wanted, owner.mode & 0666);
    }
}

ServerCommands serverCommands(const QString &books)
{
    if (!Database::isServerPath(books))
        return {};
    const BooksLocation location = BooksLocation::parse(books, QString());
    return {location.describe(), location.dumpCommand(), location.restoreCommand()};
}

} // namespace Backup

