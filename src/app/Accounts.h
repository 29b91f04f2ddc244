#pragma once

#include "AccountBook.h"
#include "Database.h"

#include <QString>

#include <functional>

// Who may use the till: the accounts of the books (CAccountBook), the digests they hold
// (Digest), and the once-only move of the accounts an earlier version kept in each Linux
// account's profile.
namespace Accounts {

enum class Start { FirstRun, Login, Refused };

// At start-up, before anyone is admitted: says so when the profile cannot be written, moves
// the accounts of an earlier profile into the books (once; only for books that passed their
// check, which booksUsable waits for and says the failure of), and decides between the
// first run (books without an administrator) and the login. Refused: the reason was said.
Start prepare(const Database::Handle &books, const std::function<bool()> &booksUsable);

// The outcome of a typed account and password. upgrade, when set, replaces a digest of an
// earlier form or cost by the current one; it writes into the books.
struct Admission
{
    bool admitted = false;
    std::function<void()> upgrade;
};
// The login at start: a clerk (any letter case) or the administrator (exact name).
Admission admit(const Database::Handle &books, const QString &account, const QString &password);
// The administrator alone, as the settings page checks it. nameMatches tells a wrong name
// from a wrong password.
Admission admitAdministrator(const Database::Handle &books, const QString &name, const QString &password,
                             bool *nameMatches = nullptr);

// The message for a profile write that did not reach the file.
QString profileNotWrittenText();

} // namespace Accounts
