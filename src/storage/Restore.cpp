#include "Backup.h"

#include "BackupInternal.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Backup {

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

} // namespace Backup
