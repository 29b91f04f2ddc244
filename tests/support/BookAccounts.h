#pragma once

// For tests that link the application: accounts put into, and read out of, the books of a
// test as the program keeps them.

#include "AccountBook.h"
#include "Database.h"
#include "Digest.h"

#include <QString>

#include <optional>

namespace BookAccounts {

inline void setAdministrator(const QString &db, const QString &name, const QString &password)
{
    CAccountBook(Database::open(db)).AddAdministrator({name, Digest::digest(password)});
}

inline void setClerk(const QString &db, const QString &account, const QString &password)
{
    CAccountBook(Database::open(db)).SetClerk(account, Digest::digest(password));
}

inline std::optional<CAccountBook::Account> administrator(const QString &db)
{
    return CAccountBook(Database::open(db)).Administrator();
}

inline std::optional<QString> clerk(const QString &db, const QString &account)
{
    return CAccountBook(Database::open(db)).ClerkDigest(account);
}

// True when the stored digest is of password, in the current form.
inline bool isCurrentDigestOf(const std::optional<QString> &stored, const QString &password)
{
    return stored && stored->startsWith(QStringLiteral("$argon2id$")) && Digest::verify(*stored, password);
}

} // namespace BookAccounts
