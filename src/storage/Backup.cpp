#include "Backup.h"

#include "BooksLocation.h"
#include "CleanClose.h"
#include "Database.h"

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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Backup {

namespace {

const QString kTimeFormat = u"yyyy-MM-dd-HHmmss"_s;
const QString kReplacedPrefix = u"replaced-"_s;
const QString kRescuePrefix = u"rescue-"_s;
const QString kPartSuffix = u".part"_s;
const QString kZstSuffix = u".zst"_s;
// Level 3: a sixth of the size in well under a second for years of books.
constexpr int kZstdLevel = 3;
// A skippable zstd frame (magic 0x184D2A50..5F) ahead of the data: decompressors pass it by.
constexpr quint32 kSkippableMagic = 0x184D2A5A;

QString baseName(const QString &books) { return QFileInfo(realPath(books)).completeBaseName(); }
QString suffix(const QString &books)
{
    const QString s = QFileInfo(realPath(books)).suffix();
    return s.isEmpty() ? QString() : u"."_s + s;
}

// <base>-2025-01-31-120501[-n].<suffix>[.zst], or replaced-<base>-... for books a restore
// replaced, rescue-<base>-... for what a running tavo saved of books that vanished.
QRegularExpression namePattern(const QString &books)
{
    return QRegularExpression(u"^(%1|%2)?%3-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(-\\d+)?%4(%5)?$"_s.arg(
        QRegularExpression::escape(kReplacedPrefix), QRegularExpression::escape(kRescuePrefix),
        QRegularExpression::escape(baseName(books)), QRegularExpression::escape(suffix(books)),
        QRegularExpression::escape(kZstSuffix)));
}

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

QByteArray native(const QString &path) { return QFile::encodeName(path); }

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

struct Owner
{
    bool known = false;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
};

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

// Whose the books' files are: the books' own group and mode; books that are gone, as this run
// saw them, else as their folder gives (its group, and the group's writing when it has it).
Owner sharingOf(const QString &books)
{
    const QString real = realPath(books);
    Owner o = ownerOf(real);
    if (o.known) {
        o.mode &= 0666;
        return o;
    }
    {
        std::lock_guard lock(rememberedMutex());
        const auto it = remembered().constFind(real);
        if (it != remembered().constEnd())
            return *it;
    }
    o = ownerOf(QFileInfo(real).absolutePath());
    if (o.known)
        o.mode = (o.mode & 0020) ? 0660 : 0600;
    return o;
}

// For what is saved of books that vanished: their group and mode as this run saw them, not
// those of whatever took their place.
Owner rescuedSharing(const QString &books)
{
    {
        std::lock_guard lock(rememberedMutex());
        const auto it = remembered().constFind(realPath(books));
        if (it != remembered().constEnd())
            return *it;
    }
    return sharingOf(books);
}

// A copy takes the books' group and mode whatever the umask: whoever of the group works the
// till next may list and restore it, and nobody outside may read it.
void shareCopy(const QString &books, const QString &copy, bool rescued = false)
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

// Why no copy can be written into the folder of copies (said with the folder), or empty.
QString folderProblem(const QString &books)
{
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

// Reads every byte of two files side by side: empty when they are equal.
QString compareWithDecompressed(const QString &compressed, const QString &plain);
QString copyFrom(sqlite3 *source, const QString &to);
sqlite3 *handleOf(const QSqlDatabase &db);

// Copies, checks, compresses and names a copy of from in the folder of books; the path or
// an error. The compressed file is decompressed again and compared with the checked copy
// before it takes its name: what is kept is proven to restore to a file that passed.
Result checkedCopy(const QString &books, const QString &from, const QString &prefix, const QDateTime &now,
                   sqlite3 *through = nullptr)
{
    Result result;
    if (!QDir().mkpath(folder(books))) {
        result.error = u"无法建立备份目录 %1"_s.arg(QDir::toNativeSeparators(folder(books)));
        return result;
    }
    result.error = folderProblem(books);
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

// Streams a zstd file through f(chunk) as it decompresses; empty on success.
template<class F>
QString decompressStream(const QString &from, F f)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return u"备份文件无法读取"_s;
    ZSTD_DCtx *dctx = ZSTD_createDCtx();
    std::vector<char> inBuf(ZSTD_DStreamInSize()), outBuf(ZSTD_DStreamOutSize());
    QString error;
    size_t last = 0;
    bool any = false;
    for (;;) {
        const qint64 got = in.read(inBuf.data(), qint64(inBuf.size()));
        if (got < 0) {
            error = u"备份文件无法读取"_s;
            break;
        }
        if (got == 0)
            break;
        any = true;
        ZSTD_inBuffer input{inBuf.data(), size_t(got), 0};
        while (input.pos < input.size) {
            ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
            last = ZSTD_decompressStream(dctx, &output, &input);
            if (ZSTD_isError(last)) {
                error = u"备份文件已损坏（%1）"_s.arg(QString::fromUtf8(ZSTD_getErrorName(last)));
                break;
            }
            if (output.pos && !f(outBuf.data(), output.pos)) {
                error = u"解压后的备份无法写入"_s;
                break;
            }
        }
        if (!error.isEmpty())
            break;
    }
    ZSTD_freeDCtx(dctx);
    if (error.isEmpty() && (!any || last != 0))
        error = u"备份文件不完整"_s;
    return error;
}

QString compareWithDecompressed(const QString &compressed, const QString &plain)
{
    QFile reference(plain);
    if (!reference.open(QIODevice::ReadOnly))
        return u"备份文件无法读取"_s;
    QByteArray expected;
    bool same = true;
    QString error = decompressStream(compressed, [&](const char *data, size_t size) {
        expected = reference.read(qint64(size));
        if (expected.size() != qint64(size) || memcmp(expected.constData(), data, size) != 0)
            same = false;
        return true;
    });
    if (error.isEmpty() && (!same || !reference.atEnd()))
        error = u"压缩后的备份与账本不一致"_s;
    return error;
}

} // namespace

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

namespace {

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

} // namespace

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

QString verify(const QString &file)
{
    if (!isCompressed(file))
        return {};
    return decompressStream(file, [](const char *, size_t) { return true; });
}

bool isCompressed(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    return startsWithSkippable(head) || head.startsWith(QByteArray("\x28\xb5\x2f\xfd", 4));
}

QString compressFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        return u"账本副本无法读取"_s;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"备份文件无法写入"_s;
    // The counts the backup list shows, so that it need not decompress every copy.
    QByteArray meta;
    for (const QString &table : {u"主体表"_s, u"支出表"_s})
        meta += (table + u'=' + QString::number(countRows(from, table)) + u'\n').toUtf8();
    QByteArray frame(8, '\0');
    for (int i = 0; i < 4; ++i) {
        frame[i] = char((kSkippableMagic >> (8 * i)) & 0xff);
        frame[4 + i] = char((quint32(meta.size()) >> (8 * i)) & 0xff);
    }
    if (out.write(frame + meta) != frame.size() + meta.size())
        return u"备份文件无法写入"_s;

    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kZstdLevel);
    // A damaged copy is told by its checksum, not restored as wrong pages.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setPledgedSrcSize(cctx, quint64(in.size()));
    std::vector<char> inBuf(ZSTD_CStreamInSize()), outBuf(ZSTD_CStreamOutSize());
    QString error;
    for (bool last = false; !last && error.isEmpty();) {
        const qint64 got = in.read(inBuf.data(), qint64(inBuf.size()));
        if (got < 0) {
            error = u"账本副本无法读取"_s;
            break;
        }
        last = got < qint64(inBuf.size());
        const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer input{inBuf.data(), size_t(got), 0};
        for (bool finished = false; !finished;) {
            ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
            const size_t remaining = ZSTD_compressStream2(cctx, &output, &input, mode);
            if (ZSTD_isError(remaining)) {
                error = QString::fromUtf8(ZSTD_getErrorName(remaining));
                break;
            }
            if (out.write(outBuf.data(), qint64(output.pos)) != qint64(output.pos)) {
                error = u"备份文件无法写入"_s;
                break;
            }
            finished = last ? remaining == 0 : input.pos == input.size;
        }
    }
    ZSTD_freeCCtx(cctx);
    if (error.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
        error = u"备份文件无法写入"_s;
    return error;
}

QString decompressFile(const QString &from, const QString &to)
{
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"无法建立解压文件"_s;
    QString error = decompressStream(from, [&](const char *data, size_t size) {
        return out.write(data, qint64(size)) == qint64(size);
    });
    if (error.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
        error = u"解压后的备份无法写入"_s;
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

Result rescue(const QString &books, const QSqlDatabase &db, const QDateTime &now)
{
    Result result;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *source = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    if (!source) {
        result.error = u"账本连接不可用"_s;
        return result;
    }
    if (!QDir().mkpath(folder(books))) {
        result.error = u"无法建立备份目录 %1"_s.arg(QDir::toNativeSeparators(folder(books)));
        return result;
    }
    result.error = folderProblem(books);
    if (!result.error.isEmpty())
        return result;
    const QString target = freshName(books, kRescuePrefix, now, QString());
    const QString part = target + kPartSuffix;
    removeWithJournals(part);
    // Through the connection that still holds the files open: what they hold is read from
    // there, not from names in the folder.
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(native(part).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc != SQLITE_OK) {
        error = sqliteText(copy, rc);
    } else if (sqlite3_backup *b = sqlite3_backup_init(copy, "main", source, "main")) {
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            error = sqliteText(copy, rc);
    } else {
        error = sqliteText(copy, SQLITE_ERROR);
    }
    if (error.isEmpty() && sqlite3_exec(copy, "pragma journal_mode=delete", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = sqliteText(copy, SQLITE_ERROR);
    sqlite3_close(copy);
    if (error.isEmpty())
        error = check(part);
    if (error.isEmpty()) {
        shareCopy(books, part, true);
        if (!replaceFile(part, target))
            error = u"备份文件无法改名"_s;
    }
    if (!error.isEmpty()) {
        removeWithJournals(part);
        result.error = error;
        return result;
    }
    result.path = target;
    QSaveFile note(rescueNote(books));
    if (note.open(QIODevice::WriteOnly)) {
        note.write(QFileInfo(target).fileName().toUtf8());
        if (note.commit())
            shareCopy(books, rescueNote(books), true); // whoever of the group starts next is asked
    }
    return result;
}

QString rescueOffered(const QString &books)
{
    QFile note(rescueNote(books));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    const QString name = QString::fromUtf8(note.readAll()).trimmed();
    // Only a name of the folder: the note never points elsewhere.
    if (name.isEmpty() || name.contains(u'/') || !name.startsWith(kRescuePrefix))
        return QString();
    const QString path = QDir(folder(books)).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

void forgetRescue(const QString &books) { QFile::remove(rescueNote(books)); }

QString stageRestore(const QString &books, const QString &copy)
{
    const QString staged = stagedPath(books);
    const QString part = staged + kPartSuffix;
    removeWithJournals(part);
    QString error;
    if (isCompressed(copy)) {
        error = decompressFile(copy, part);
    } else {
        error = check(copy);
        if (error.isEmpty())
            error = copyFile(copy, part);
    }
    if (error.isEmpty())
        error = check(part);
    // Whoever of the group starts next puts it in place. For books that are gone the copy
    // itself tells whose they were: it took their group and mode when it was made.
    if (error.isEmpty()) {
        if (QFileInfo::exists(realPath(books))) {
            shareCopy(books, part);
        } else {
            Owner o = ownerOf(copy);
            o.uid = ::geteuid();
            adopt(part, o, (o.mode & 0666) | 0400);
        }
    }
    if (error.isEmpty() && !replaceFile(part, staged))
        error = u"文件无法改名"_s;
    if (!error.isEmpty())
        removeWithJournals(part);
    return error;
}

void cancelRestore(const QString &books) { removeWithJournals(stagedPath(books)); }

bool restorePending(const QString &books) { return QFileInfo::exists(stagedPath(books)); }

QString applyRestore(const QString &books, const QDateTime &now, QString *aside)
{
    const QString staged = stagedPath(books);
    if (!QFileInfo::exists(staged))
        return QString();
    const QString real = realPath(books);
    QString error = check(staged);
    if (!error.isEmpty()) {
        // Never tried again: the owner chooses another copy.
        removeWithJournals(staged);
        return u"待恢复的备份已损坏，未恢复：\n"_s + error;
    }
    if (!QFileInfo::exists(real)) {
        // Books that are gone: their log, if any is left, belongs to them, not to the copy.
        QFile::remove(real + u"-wal"_s);
        QFile::remove(real + u"-shm"_s);
        // The staged copy took the books' group and mode when it was chosen.
        Owner own = ownerOf(staged);
        own.uid = ::geteuid();
        if (!replaceFile(staged, real))
            return u"备份无法放到账本的位置，未恢复。"_s;
        adopt(real, own, (own.mode & 0666) | 0600);
        return QString();
    }
    const Owner owner = ownerOf(real);
    const Result kept = checkedCopy(books, real, kReplacedPrefix, now);
    if (!kept.error.isEmpty())
        return u"现有账本无法先备份，未恢复：\n"_s + kept.error;
    if (aside)
        *aside = kept.path;

    // The old books leave no write-ahead log behind that the new file could pick up.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(native(real).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "pragma journal_mode=delete", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        error = sqliteText(db, rc);
    sqlite3_close(db);
    if (error.isEmpty() && QFileInfo(real + u"-wal"_s).size() > 0)
        error = u"账本的日志文件无法合并"_s;
    if (!error.isEmpty())
        return u"现有账本正被使用，未恢复：\n"_s + error;
    QFile::remove(real + u"-wal"_s);
    QFile::remove(real + u"-shm"_s);
    // Whoever restored, the books stay the shop's: owner, group and mode as before.
    if (!replaceFile(staged, real))
        return u"备份无法放到账本的位置，未恢复。"_s;
    adopt(real, owner, owner.mode);
    return QString();
}

void rememberSharing(const QString &books)
{
    const QString real = realPath(books);
    Owner o = ownerOf(real);
    if (!o.known)
        return;
    o.mode &= 0666;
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
