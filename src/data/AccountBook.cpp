/*
 * Stores the administrator and the clerks in one table, told apart by the 管理员 mark and found by
 * key. The readers check for the table first and answer "none" without it, so reading never
 * creates anything. The writers open a transaction, make sure of the table inside it, and commit
 * last.
 */
#include "AccountBook.h"

#include "DBException.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

} // namespace

const QString &CAccountBook::TableName()
{
    static const QString name = u"账户表"_s;
    return name;
}

QString CAccountBook::ClerkKey(const QString &account) { return account.toCaseFolded(); }

CAccountBook::CAccountBook(Database::Handle connection)
    : m_db(std::move(connection))
{
}

bool CAccountBook::hasTable() const { return m_db->hasTable(TableName()); }

// The primary key spans mark and key, so a clerk may bear the administrator's name, but two clerks
// whose names fold alike cannot both be stored.
void CAccountBook::ensureTable() const
{
    // [账号] as typed, [键] what it is found by: the clerk's name case-folded, the
    // administrator's as typed. [管理员] 1 marks the one administrator.
    run(*m_db, u"create table if not exists [%1] ([账号] TEXT NOT NULL, [键] TEXT NOT NULL, "
                    "[口令] TEXT NOT NULL, [管理员] INTEGER NOT NULL, primary key ([管理员], [键]))"_s.arg(TableName()));
}

std::optional<CAccountBook::Account> CAccountBook::Administrator() const
{
    if (!hasTable())
        return std::nullopt;
    QSqlQuery q = run(*m_db, u"select [账号],[口令] from [%1] where [管理员]=1"_s.arg(TableName()));
    if (!q.next())
        return std::nullopt;
    return Account{q.value(0).toString(), q.value(1).toString()};
}

std::optional<QString> CAccountBook::ClerkDigest(const QString &account) const
{
    if (!hasTable())
        return std::nullopt;
    QSqlQuery q = run(*m_db, u"select [口令] from [%1] where [管理员]=0 and [键]=?"_s.arg(TableName()),
                      {ClerkKey(account)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

int CAccountBook::ClerkCount() const
{
    if (!hasTable())
        return 0;
    QSqlQuery q = run(*m_db, u"select count(*) from [%1] where [管理员]=0"_s.arg(TableName()));
    return q.next() ? q.value(0).toInt() : 0;
}

// A clerk typed as AB is stored with 账号 AB and 键 ab; an administrator's key is the name unchanged.
void CAccountBook::insert(const Account &account, bool administrator) const
{
    run(*m_db, u"insert into [%1] ([账号],[键],[口令],[管理员]) values (?,?,?,?)"_s.arg(TableName()),
        {account.name, administrator ? account.name : ClerkKey(account.name), account.digest, administrator ? 1 : 0});
}

bool CAccountBook::AddAdministrator(const Account &admin) const
{
    CTransaction tx(m_db);
    ensureTable();
    // Checked inside the transaction that would insert; this return skips Commit.
    if (Administrator())
        return false;
    insert(admin, true);
    tx.Commit();
    return true;
}

// Only updates: with no administrator row, nothing changes and none is added.
void CAccountBook::SetAdministratorDigest(const QString &digest) const
{
    CTransaction tx(m_db);
    ensureTable();
    run(*m_db, u"update [%1] set [口令]=? where [管理员]=1"_s.arg(TableName()), {digest});
    tx.Commit();
}

void CAccountBook::SetClerk(const QString &account, const QString &digest) const
{
    CTransaction tx(m_db);
    ensureTable();
    QSqlQuery q = run(*m_db, u"update [%1] set [口令]=? where [管理员]=0 and [键]=?"_s.arg(TableName()),
                      {digest, ClerkKey(account)});
    // No row updated means the clerk is new. An existing one keeps the spelling it was first
    // stored with.
    if (q.numRowsAffected() == 0)
        insert({account, digest}, false);
    tx.Commit();
}

bool CAccountBook::Import(const std::optional<Account> &admin, const std::vector<Account> &clerks) const
{
    CTransaction tx(m_db);
    ensureTable();
    // Settled before the insert, since Administrator() would find the new row afterwards.
    const bool takeAdmin = admin && !Administrator();
    if (takeAdmin)
        insert(*admin, true);
    for (const Account &clerk : clerks) {
        // Looked up one by one, so repeats within the list count too: of ab and then AB, only ab
        // is added.
        if (!ClerkDigest(clerk.name))
            insert(clerk, false);
    }
    tx.Commit();
    return takeAdmin;
}
