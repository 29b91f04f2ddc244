#pragma once

// For tests that link the application: accounts put into, and read out of, the books of a
// test as the program keeps them. The file keeps its journal mode: a test of a file that
// must not be written before its check sees it as delivered.

#include "AccountBook.h"
#include "Database.h"
#include "Digest.h"

#include <QString>

#include <optional>

namespace BookAccounts {

inline void setAdministrator(const QString &db, const QString &name, const QString &password)
{
    CAccountBook(Database::open(db, Database::JournalMode::Keep)).AddAdministrator({name, Digest::digest(password)});
}

inline void setClerk(const QString &db, const QString &account, const QString &password)
{
    CAccountBook(Database::open(db, Database::JournalMode::Keep)).SetClerk(account, Digest::digest(password));
}

inline std::optional<CAccountBook::Account> administrator(const QString &db)
{
    return CAccountBook(Database::open(db, Database::JournalMode::Keep)).Administrator();
}

inline std::optional<QString> clerk(const QString &db, const QString &account)
{
    return CAccountBook(Database::open(db, Database::JournalMode::Keep)).ClerkDigest(account);
}

// True when the stored digest is of password, in the current form.
inline bool isCurrentDigestOf(const std::optional<QString> &stored, const QString &password)
{
    return stored && stored->startsWith(QStringLiteral("$argon2id$")) && Digest::verify(*stored, password);
}

} // namespace BookAccounts
