#pragma once

#include "AccountBook.h"
#include "Database.h"
#include "Digest.h"

#include <QString>

// The accounts a shop's books hold once tavo has run: an administrator and a clerk. The
// benches log in as the clerk, so that a start meets the login, never the first run.
namespace BenchAccounts {

inline QString clerk() { return QStringLiteral("bench"); }
inline QString password() { return QStringLiteral("pw"); }

// Writes both accounts into the books at path, as the program keeps them. The digest is
// made once: each one takes a while, on purpose.
inline void add(const QString &path)
{
    static const QString digest = Digest::digest(password());
    const CAccountBook book(Database::open(path));
    book.AddAdministrator({QStringLiteral("店主"), digest});
    book.SetClerk(clerk(), digest);
}

} // namespace BenchAccounts
