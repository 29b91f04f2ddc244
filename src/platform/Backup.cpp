/*
 * Makes, lists, thins out and restores copies of an SQLite database file. Both new copies and
 * restores follow one path: copy into a ".part" file, check it, then rename it, so a finished name
 * appears only on a file that passed. No state is kept in memory; file names carry the time and
 * kind of a copy, and a staged file beside the books marks a waiting restore. stageRestore only
 * prepares that file, and applyRestore later swaps it in while nothing else has the books open.
 */
#include "Backup.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Backup {

namespace {

// freshName writes this format and list parses it back; the digit groups in namePattern must
// change with it.
const QString kTimeFormat = u"yyyy-MM-dd-HHmmss"_s;
const QString kReplacedPrefix = u"replaced-"_s;
// Added after the books' own suffix, where namePattern expects the name to end, so list passes
// over unfinished copies.
const QString kPartSuffix = u".part"_s;

QString baseName(const QString &books) { return QFileInfo(realPath(books)).completeBaseName(); }
QString suffix(const QString &books)
{
    const QString s = QFileInfo(realPath(books)).suffix();
    return s.isEmpty() ? QString() : u"."_s + s;
}

// <base>-2025-01-31-120501[-n].<suffix>, or replaced-<base>-... for books a restore replaced.
QRegularExpression namePattern(const QString &books)
{
    // The names are escaped so that a dot in them matches only a dot. Group 1 is the prefix, group
    // 2 the time; list relies on these numbers.
    return QRegularExpression(u"^(%1)?%2-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(-\\d+)?%3$"_s.arg(
        QRegularExpression::escape(kReplacedPrefix), QRegularExpression::escape(baseName(books)),
        QRegularExpression::escape(suffix(books))));
}

// A name in the folder not taken yet, for a copy made at now.
QString freshName(const QString &books, const QString &prefix, const QDateTime &now)
{
    const QDir dir(folder(books));
    const QString stem = prefix + baseName(books) + u'-' + now.toString(kTimeFormat);
    QString name = stem + suffix(books);
    // The first copy of a second has no counter, the next gets -2, then -3. A name whose ".part"
    // exists counts as taken too.
    for (int n = 2; dir.exists(name) || dir.exists(name + kPartSuffix); ++n)
        name = stem + u'-' + QString::number(n) + suffix(books);
    return dir.filePath(name);
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString sqliteText(sqlite3 *db, int rc)
{
    // SQLite leaves the handle null when it could not even allocate one; then only the code is
    // left to describe. Otherwise the text belongs to the connection and must be fetched before
    // closing it.
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text);
}

bool removeWithJournals(const QString &file)
{
    bool ok = true;
    for (const QString &extra : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        // A missing file is no failure. The removal stands before "&& ok" so that it is still
        // tried after an earlier one failed.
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
    // Succeeds if the mode already fits or can be set. A folder owned by another user passes as
    // well, since only its owner may change the mode.
    return (own.st_mode & 07777) == wanted || ::chmod(path.constData(), wanted) == 0 || own.st_uid != ::geteuid();
}

// rename(2): replaces to in one step.
bool replaceFile(const QString &from, const QString &to)
{
    // A rename is a single step only within one file system, so callers keep both names in the
    // same folder.
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

// Copies, checks and names a copy of from in the folder of books; the path or an error.
Result checkedCopy(const QString &books, const QString &from, const QString &prefix, const QDateTime &now)
{
    // The books decide the folder and the name, from supplies the content. The folder must exist
    // before freshName looks for a free name in it.
    Result result;
    if (!QDir().mkpath(folder(books)) || !shareLikeParent(folder(books))) {
        result.error = u"无法建立备份目录 %1"_s.arg(QDir::toNativeSeparators(folder(books)));
        return result;
    }
    const QString target = freshName(books, prefix, now);
    const QString part = target + kPartSuffix;
    // A journal left beside the new file could be taken by SQLite as belonging to it.
    removeWithJournals(part);
    QString error = copyFile(from, part);
    if (error.isEmpty())
        error = check(part);
    if (error.isEmpty() && !replaceFile(part, target))
        error = u"备份文件无法改名"_s;
    if (!error.isEmpty()) {
        removeWithJournals(part);
        result.error = error;
        return result;
    }
    result.path = target;
    return result;
}

} // namespace

QString realPath(const QString &books)
{
    const QFileInfo info(books);
    // Empty for a missing file or a dangling link. Following links matters to applyRestore: its
    // rename must replace the real file and not the link.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString folder(const QString &books) { return QFileInfo(realPath(books)).absolutePath() + u"/backups"_s; }

// Lies beside the real books, so that the final rename stays within one folder.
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
        copy.replaced = !m.captured(1).isEmpty();
        // The pattern checks digits only: a name with month 13 matches but yields no valid time,
        // and is left out.
        if (copy.time.isValid())
            copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return copies;
}

// Walks from the newest copy back, so the first one met for a day or month is the one kept. With
// one copy a day for 20 days of a single month, the newest 14 stay and 6 go. Days without a copy
// do not count towards the 14. Replaced books are left out at the start and so are never returned.
std::vector<Copy> surplus(const std::vector<Copy> &copies)
{
    std::vector<Copy> sorted;
    for (const Copy &c : copies) {
        if (!c.replaced)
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
        // Numbers months without clashes across years: December of year 1 gives 24, January of
        // year 2 gives 25.
        const int month = day.year() * 12 + day.month();
        bool keep = false;
        if (!days.contains(day) && days.size() < kDaily) {
            days.insert(day);
            keep = true;
        }
        // Tested even if the day already keeps the copy, because one copy may fill both a daily
        // and a monthly place.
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
        // A copy that cannot be deleted is just not counted; it stays in the list and comes up
        // again at the next prune.
        if (QFile::remove(c.path))
            ++removed;
    }
    return removed;
}

QString check(const QString &file)
{
    QString driver;
    QString cause = Database::checkFile(file, &driver);
    // The integrity check runs only on a file that passed the first check, so the cause given is
    // the earliest one.
    if (cause.isEmpty())
        cause = Database::checkIntegrity(file, &driver);
    if (!cause.isEmpty() && !driver.isEmpty())
        cause += u"\n"_s + driver;
    return cause;
}

QString copyFile(const QString &from, const QString &to)
{
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    QString error;
    int rc = sqlite3_open_v2(native(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        error = sqliteText(source, rc);
    } else {
        sqlite3_busy_timeout(source, Database::kBusyTimeoutMs);
        rc = sqlite3_open_v2(native(to).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            error = sqliteText(target, rc);
        } else if (sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main")) {
            // All pages in one step: one read transaction, so one moment of the books.
            do {
                // The -1 asks for all remaining pages. Busy and locked are passing states, retried
                // after 50 ms; SQLITE_DONE or any other error ends the loop.
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_OK);
            // Must come before the connections are closed. Errors of the backup are reported on
            // the target connection, which is why the text is read from there.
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
    }
    // Reached on every path: SQLite may hand out a handle even when opening fails, and closing a
    // null one does nothing.
    sqlite3_close(target);
    sqlite3_close(source);
    return error;
}

qint64 countRows(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    // Encoding keeps a "?" or "#" in the path from being read as part of the URI.
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + u"?mode=ro"_s;
    if (sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // A table name cannot be bound as a parameter, so it goes into the text in brackets.
        const QByteArray sql = u"select count(*) from [%1]"_s.arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        // The statement must be finalized first, or sqlite3_close would refuse to close the
        // connection.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

Result make(const QString &books, const QDateTime &now)
{
    Result result = checkedCopy(books, realPath(books), QString(), now);
    if (result.error.isEmpty())
        prune(books);
    return result;
}

// Checks the chosen copy and then its duplicate, and leaves the books untouched. A restore staged
// earlier stays in place until the rename replaces it, so a failure here does not lose it.
QString stageRestore(const QString &books, const QString &copy)
{
    QString error = check(copy);
    if (!error.isEmpty())
        return error;
    const QString staged = stagedPath(books);
    const QString part = staged + kPartSuffix;
    removeWithJournals(part);
    error = copyFile(copy, part);
    if (error.isEmpty())
        error = check(part);
    if (error.isEmpty() && !replaceFile(part, staged))
        error = u"文件无法改名"_s;
    if (!error.isEmpty())
        removeWithJournals(part);
    return error;
}

bool restorePending(const QString &books) { return QFileInfo::exists(stagedPath(books)); }

// The order protects the old books: check the staged file, copy the books aside, fold in their
// log, and only then rename. Apart from a damaged staged file, which is deleted, each failure
// leaves the staged file in place, so the next start tries again.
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
    const Result kept = checkedCopy(books, real, kReplacedPrefix, now);
    if (!kept.error.isEmpty())
        return u"现有账本无法先备份，未恢复：\n"_s + kept.error;
    // Set as soon as the kept copy exists, so the caller learns its path even if a later step
    // fails.
    if (aside)
        *aside = kept.path;

    // The old books leave no write-ahead log behind that the new file could pick up.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(native(real).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Leaving WAL mode writes the log into the database file and needs sole use of it, so another
    // open connection makes this fail.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "pragma journal_mode=delete", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        error = sqliteText(db, rc);
    sqlite3_close(db);
    // The size of a missing file is 0, so this catches only a log that still has content, before
    // the lines below delete it.
    if (error.isEmpty() && QFileInfo(real + u"-wal"_s).size() > 0)
        error = u"账本的日志文件无法合并"_s;
    if (!error.isEmpty())
        return u"现有账本正被使用，未恢复：\n"_s + error;
    QFile::remove(real + u"-wal"_s);
    QFile::remove(real + u"-shm"_s);
    // The staged name disappears with the rename, so restorePending turns false once the restore
    // is done.
    if (!replaceFile(staged, real))
        return u"备份无法放到账本的位置，未恢复。"_s;
    return QString();
}

} // namespace Backup
