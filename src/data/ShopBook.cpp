/*
 * Keeps the receipt details and group captions as nullable columns of one database row, where null
 * means not set. Set and Import first call ensureRow, which makes the table and row and takes the
 * lock, and Set reads its own update back through Values before it commits. To move an account's
 * details, FromProfile collects them, Import fills the columns still null, and ForgetProfile
 * clears the profile; clearing first would lose whatever the books do not hold yet.
 */
#include "ShopBook.h"

#include "DBException.h"
#include "OrderBook.h"
#include "Profile.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

const QString kSettings = u"xxx"_s;

// Where an earlier version kept each detail in the person's profile.
const std::map<QString, QString> &profileKeys()
{
    static const std::map<QString, QString> keys = [] {
        std::map<QString, QString> m{{u"dpname"_s, CShopBook::NameColumn()},
                                     {u"dpdh"_s, CShopBook::PhoneColumn()},
                                     {u"dpwelcome"_s, CShopBook::WelcomeColumn()},
                                     {u"dpweb"_s, CShopBook::WebColumn()}};
        // Groups map number to number: for g = 2, fenlei2 goes to 菜单分类2 and zhichu2 to 支出分类2.
        for (int g = 1; g <= 4; ++g) {
            m[u"fenlei%1"_s.arg(g)] = CShopBook::MenuGroupColumn(g);
            m[u"zhichu%1"_s.arg(g)] = CShopBook::ExpenseGroupColumn(g);
        }
        return m;
    }();
    return keys;
}

} // namespace

const QString &CShopBook::TableName()
{
    static const QString name = u"店铺表"_s;
    return name;
}

const QStringList &CShopBook::Details()
{
    static const QStringList columns = [] {
        // Values reads its result by position in this list, so index 5 is 菜单分类2 both in the select
        // and in the map it fills.
        QStringList list{NameColumn(), PhoneColumn(), WelcomeColumn(), WebColumn()};
        for (int g = 1; g <= 4; ++g)
            list << MenuGroupColumn(g);
        for (int g = 1; g <= 4; ++g)
            list << ExpenseGroupColumn(g);
        return list;
    }();
    return columns;
}

CShopBook::CShopBook(Database::Handle connection)
    : m_db(std::move(connection))
{
}

CShopBook CShopBook::OnDataSource() { return CShopBook(COrderBook().Connection()); }

std::map<QString, QString> CShopBook::Values() const
{
    std::map<QString, QString> values;
    if (!m_db->hasTable(TableName()))
        return values;
    QStringList columns;
    for (const QString &c : Details())
        columns << u"[%1]"_s.arg(c);
    QSqlQuery q = run(*m_db, u"select %1 from [%2] order by [编号] limit 1"_s.arg(columns.join(u','), TableName()));
    if (!q.next())
        return values;
    for (int i = 0; i < Details().size(); ++i) {
        // Null: never set, the reader's default stands. An empty text is a choice.
        if (!q.isNull(i))
            values[Details().at(i)] = q.value(i).toString();
    }
    return values;
}

QString CShopBook::Text(const QString &column, const QString &fallback) const
{
    const std::map<QString, QString> values = Values();
    const auto it = values.find(column);
    return it == values.end() ? fallback : it->second;
}

void CShopBook::ensureRow() const
{
    // Books written before the details moved here get the table at their first write.
    QStringList columns;
    for (const QString &c : Details())
        columns << u"[%1] TEXT"_s.arg(c);
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, %2)"_s.arg(
                   TableName(), columns.join(u", "_s)));
    // Two tills making the one row at once would make two.
    const QString lock = m_db->lockTables({TableName()});
    if (!lock.isEmpty())
        run(*m_db, lock);
    QSqlQuery q = run(*m_db, u"select count(*) from [%1]"_s.arg(TableName()));
    const bool none = !q.next() || q.value(0).toLongLong() == 0;
    // Ends the select before the insert runs on the same connection.
    q.finish();
    // A null name makes a row that Values reports as empty, so making it sets no detail.
    if (none)
        run(*m_db, u"insert into [%1] ([%2]) values (null)"_s.arg(TableName(), NameColumn()));
}

bool CShopBook::Set(const std::map<QString, QString> &values) const
{
    if (values.empty())
        return true;
    CTransaction tx(m_db);
    ensureRow();
    QStringList assignments;
    QVariantList bound;
    for (const auto &[column, text] : values) {
        // Column names cannot be bound and are pasted into the statement, so only names from
        // Details() get that far. The throw leaves before Commit.
        if (!Details().contains(column))
            throw CDBException(u"店铺表没有 %1 一栏。"_s.arg(column));
        assignments << u"[%1]=?"_s.arg(column);
        // Never null: a detail set to nothing stays set, to nothing.
        bound << (text.isNull() ? u""_s : text);
    }
    run(*m_db, u"update [%1] set %2"_s.arg(TableName(), assignments.join(u',')), bound);
    // Said done only when the books hold it.
    const std::map<QString, QString> stored = Values();
    // A null text was stored as empty, and QString compares the two as equal, so it passes this
    // check.
    for (const auto &[column, text] : values) {
        const auto it = stored.find(column);
        if (it == stored.end() || it->second != text)
            return false;
    }
    tx.Commit();
    return true;
}

int CShopBook::Import(const std::map<QString, QString> &values) const
{
    CTransaction tx(m_db);
    ensureRow();
    // Read after ensureRow so that, where the connection has a table lock, no other till can set a
    // detail between this look and the write.
    const std::map<QString, QString> held = Values();
    std::map<QString, QString> taken;
    for (const auto &[column, text] : values) {
        // Columns outside Details() are passed over here, where Set would throw. With 店名 held,
        // even as empty text, and 店名 and 电话 offered, only 电话 is taken and the result is 1.
        if (Details().contains(column) && held.find(column) == held.end())
            taken[column] = text;
    }
    if (!taken.empty() && !Set(taken))
        throw CDBException(u"店铺资料没有写进账本。"_s);
    tx.Commit();
    return int(taken.size());
}

std::map<QString, QString> CShopBook::FromProfile()
{
    std::map<QString, QString> values;
    const QStringList present = Profile::Keys(kSettings);
    for (const auto &[key, column] : profileKeys()) {
        // An absent key gets no entry, which keeps it apart from one stored empty: Import would
        // take an empty text as a choice.
        if (present.contains(key, Qt::CaseInsensitive))
            values[column] = Profile::GetProfileString(kSettings, key, QString());
    }
    return values;
}

bool CShopBook::ForgetProfile()
{
    QList<std::pair<QString, QString>> entries;
    for (const auto &entry : profileKeys())
        entries.append({kSettings, entry.first});
    return Profile::Remove(entries);
}
