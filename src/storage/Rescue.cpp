/*
 * Saves the books out of a connection that is still open and leaves a note so that a later start
 * can offer the copy. The copy grows under a part name and gets its final name only after it
 * passes the check. The note holds just the file name, which is looked up in the books' folder
 * when read.
 */
#include "Backup.h"

#include "BackupInternal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Backup {

Result rescue(const QString &books, const QSqlDatabase &db, const QDateTime &now)
{
    Result result;
    sqlite3 *source = handleOf(db);
    if (!source) {
        result.error = u"账本连接不可用"_s;
        return result;
    }
    result.error = readyFolder(books);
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
        // -1 copies all pages in one step; any result but SQLITE_DONE, a busy database included,
        // fails the rescue.
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            error = sqliteText(copy, rc);
    } else {
        error = sqliteText(copy, SQLITE_ERROR);
    }
    // The copied header can carry the write-ahead mode of the source. Leaving that mode keeps the
    // copy in a single file, which the rename below moves whole.
    if (error.isEmpty() && sqlite3_exec(copy, "pragma journal_mode=delete", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = sqliteText(copy, SQLITE_ERROR);
    // Needed even when the open failed, since SQLite may still have handed out a handle.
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
    // The copy already stands here, so a note that cannot be written does not turn the result into
    // an error; the copy is then just not offered.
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
    // A copy removed since then is not offered, though its note remains.
    return QFileInfo::exists(path) ? path : QString();
}

// Removes only the note; the rescued copy stays in the folder.
void forgetRescue(const QString &books) { QFile::remove(rescueNote(books)); }

} // namespace Backup
