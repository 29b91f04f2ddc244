#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// Copies of the books in a folder "backups" beside the real file (a link to the books is
// followed). A copy is made by SQLite's online backup from a connection of its own, so it
// holds whole transactions only; it is written under a temporary name and takes its own
// name only once its check passed, so a failed copy never stands in for a good one.
// Nothing here shows anything: callers say what went wrong.
namespace Backup {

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
};

// The finished copies of the books, newest first.
std::vector<Copy> list(const QString &books);

struct Result
{
    QString path;  // the new copy, empty when it failed
    QString error; // why it failed
};
// A checked copy of the books named by now; older copies are pruned only after it passed.
Result make(const QString &books, const QDateTime &now);

// Daily and monthly copies kept: the newest copy of each of the last 14 days that have one,
// and of each of the last 12 months.
constexpr int kDaily = 14;
constexpr int kMonthly = 12;
// Of copies (any order), those that the keeping rule lets go.
std::vector<Copy> surplus(const std::vector<Copy> &copies);
// Deletes the surplus copies of the books; returns how many went.
int prune(const QString &books);

// Why the file cannot serve as the books (not a database of the books, or damaged), or
// empty when it can. Reads every page.
QString check(const QString &file);

// Copies from into a new file to with the online backup; the copy keeps no write-ahead
// log of its own. Empty on success, else the driver's text.
QString copyFile(const QString &from, const QString &to);

// Rows of a table in a file, -1 when it cannot be read.
qint64 countRows(const QString &file, const QString &table);

// Puts a checked duplicate of copy where the next start finds it. Empty on success.
QString stageRestore(const QString &books, const QString &copy);
bool restorePending(const QString &books);
// At start, before anything opens the books: when a restore waits, the books are copied
// aside (a "replaced" copy, checked) and the staged copy takes their place. Empty when
// nothing waited or it was done (*aside names the kept books); else why the books stay
// as they were.
QString applyRestore(const QString &books, const QDateTime &now, QString *aside = nullptr);

} // namespace Backup
