#pragma once

#include "BooksLocation.h"

#include <QString>
#include <QStringList>

#include <functional>

// The work of the program tavo-books: make the books' tables on an empty database, copy a
// shop's books from a file to a server or back, and check a database's tables.
namespace BooksTool {

struct Result
{
    bool ok = false;
    QString message; // Chinese, for the person at the terminal
};

// Told one line per table as the copy goes on.
using Progress = std::function<void(const QString &line)>;

// The tables, indexes and delivered rows of 项目表 and 单价表 on an empty database (a server,
// or a file that does not exist yet). Refuses a database that already holds any of the
// tables; writes nothing then.
Result init(const BooksLocation &target, const Progress &progress = {});

// Every table of from into to, in one transaction on the target: keys, times and amounts
// as they are, and the next numbers after them. Refuses a target that holds any row (on a
// server whose tables are all missing it makes them) or a file that exists already; writes
// nothing then.
Result copy(const BooksLocation &from, const BooksLocation &to, const Progress &progress = {});

// The journal a till keeps for the books at server (its URI) while the server is away: an
// SQLite file beside this account's profile.
QString tillJournalPath(const QString &server);

// What is wrong with the books' tables, columns, keys, indexes and row layout; ok when nothing.
// For a server it also says what this account's till has waiting to hand over, if anything.
Result check(const BooksLocation &books);

// The command line: init URL | copy FROM TO | check URL. Returns the exit code (0 done,
// 2 refused or failed); what it says goes to out and err.
int run(const QStringList &arguments, const std::function<void(const QString &)> &out,
        const std::function<void(const QString &)> &err);

} // namespace BooksTool
