#pragma once

#include "Database.h"

#include <QString>

#include <optional>
#include <vector>

// The administrator and the clerks of the shop, kept in the books (table 账户表, made when
// missing) so that every Linux account and every till meets the same ones. A row holds an
// account as typed, its key and its password digest; the administrator's row is marked.
// Clerks are found without regard to letter case (ab and AB are one clerk); the
// administrator's name is compared exactly. Only digests are stored: this class neither
// makes nor checks them. Each write is one transaction; driver errors throw CDBException.
class CAccountBook
{
public:
    struct Account
    {
        QString name;
        QString digest;
    };

    static const QString &TableName();
    // The key a clerk is found by.
    static QString ClerkKey(const QString &account);

    explicit CAccountBook(Database::Handle connection);

    // Reads only: books without the table have no accounts.
    std::optional<Account> Administrator() const;
    bool HasAdministrator() const { return Administrator().has_value(); }
    // The digest of the clerk typed as account, in any letter case.
    std::optional<QString> ClerkDigest(const QString &account) const;
    int ClerkCount() const;

    // The first administrator of the books; false, with nothing written, when the books
    // have one already.
    bool AddAdministrator(const Account &admin) const;
    // The administrator's new digest.
    void SetAdministratorDigest(const QString &digest) const;
    // Adds the clerk, or gives an existing one (in any letter case) the digest.
    void SetClerk(const QString &account, const QString &digest) const;

    // Accounts of an earlier home, taken in one transaction: the administrator when the
    // books have none, each clerk the books do not know yet. Returns whether the
    // administrator was taken (false too when there was none to take).
    bool Import(const std::optional<Account> &admin, const std::vector<Account> &clerks) const;

private:
    bool hasTable() const;
    void ensureTable() const;
    void insert(const Account &account, bool administrator) const;

    Database::Handle m_db;
};
