#pragma once

#include <QDateTime>
#include <QString>

class QSqlDatabase;

#include <vector>

// Copies of the books in a folder "backups" beside the real file (a link to the books is
// followed). A copy is made by SQLite's online backup from a connection of its own, so it
// holds whole transactions only; the copy is checked, compressed with zstd, and the
// compressed file is decompressed again and compared with the checked one; it takes its
// own name only then, so a failed copy never stands in for a good one. Copies made before
// compression (plain SQLite files) are listed, counted and restored as well.
// Nothing here shows anything: callers say what went wrong.
namespace Backup {

// Books on a server are the server's to back up: where they are and the commands that dump
// and restore them. Empty for books in a file.
struct ServerCommands
{
    QString where;
    QString dump;
    QString restore;
    bool isEmpty() const { return dump.isEmpty(); }
};
ServerCommands serverCommands(const QString &books);

// The file the books really are, links followed (the path itself when it does not exist).
QString realPath(const QString &books);
QString folder(const QString &books);
// Where a copy chosen for restoring waits for the next start.
QString stagedPath(const QString &books);

struct Copy
{
    QString path;
    QDateTime time;
    qint64 size = 0;
    // A copy of books that a restore replaced: never pruned.
    bool replaced = false;
    // What a running tavo saved of books that vanished under it: never pruned.
    bool rescue = false;
    // Written with zstd (".zst"); else a plain SQLite file.
    bool compressed = false;
};

// The finished copies of the books, newest first.
std::vector<Copy> list(const QString &books);

struct Result
{
    QString path;  // the new copy, empty when it failed
    QString error; // why it failed
};
// A checked copy of the books named by now; older copies are pruned only after it passed.
// Half-made copies a killed tavo left behind go first. Through the program's own open
// connection when one is given (the exit copy): a connection of the copy's own would leave
// a log and its index beside the books once the program's connection has closed.
Result make(const QString &books, const QDateTime &now, const QSqlDatabase *through = nullptr);

// Everything the connection db holds of the books, written through that connection (the
// files may be gone from the folder while it still holds them open) as a checked copy
// named "rescue-...". The rescue is recorded so that rescueOffered() names it at the
// next start.
Result rescue(const QString &books, const QSqlDatabase &db, const QDateTime &now);
// The rescue copy waiting to be offered, or empty.
QString rescueOffered(const QString &books);
// The offer has been answered (either way): it is not made again.
void forgetRescue(const QString &books);

// Removes the temporary files of copies that never finished (a killed backup). Returns
// how many went.
int removeStale(const QString &books);

// Daily and monthly copies kept: the newest copy of each of the last 14 days that have one,
// and of each of the last 12 months.
constexpr int kDaily = 14;
constexpr int kMonthly = 12;
// Of copies (any order), those that the keeping rule lets go.
std::vector<Copy> surplus(const std::vector<Copy> &copies);
// Deletes the surplus copies of the books; returns how many went.
int prune(const QString &books);

// Why the file cannot serve as the books (not a database of the books, or damaged), or
// empty when it can. Reads every page; a compressed copy is decompressed to a temporary
// file for it.
QString check(const QString &file);

// zstd: from into to (the counts of orders and expenses ride along in a frame that
// decompressors skip), and back. Empty on success, else why not.
QString compressFile(const QString &from, const QString &to);
QString decompressFile(const QString &from, const QString &to);
bool isCompressed(const QString &file);
// Reads a compressed copy through to its end against its checksum: empty when it is whole,
// else why not. A plain copy answers empty (its pages are checked when it is restored).
QString verify(const QString &file);

// Copies from into a new file to with the online backup; the copy keeps no write-ahead
// log of its own. Empty on success, else the driver's text.
QString copyFile(const QString &from, const QString &to);

// Rows of a table in a file, -1 when it cannot be read. A compressed copy answers from
// the counts stored with it for 主体表 and 支出表.
qint64 countRows(const QString &file, const QString &table);

// Puts a checked duplicate of copy (decompressed) where the next start finds it. Empty on
// success.
QString stageRestore(const QString &books, const QString &copy);
bool restorePending(const QString &books);
// Drops a staged copy that will not be restored after all.
void cancelRestore(const QString &books);
// At start, before anything opens the books: when a restore waits, the books are copied
// aside (a "replaced" copy, checked) and the staged copy takes their place. Empty when
// nothing waited or it was done (*aside names the kept books); else why the books stay
// as they were. The restored file takes the owner (as far as allowed), group and mode of
// the file it replaces; books that are gone are simply put back.
QString applyRestore(const QString &books, const QDateTime &now, QString *aside = nullptr);

// The books' log and shared-memory files take the group and mode of the books, so that
// every member of the books' group can go on writing them.
void shareLogsLikeBooks(const QString &books);
// Keeps the books' group and mode as they are now: copies made after the books were removed
// (a rescue, its restore) take them all the same.
void rememberSharing(const QString &books);

} // namespace Backup
