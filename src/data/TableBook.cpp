/*
 * Maintains the ordered list of table names and falls back on the delivered ones while the books
 * have no list. Add and Rename share Name; it, Move and Remove each open a transaction, make the
 * list if missing, and commit only after their write, so a refusal keeps nothing, not even a list
 * just made. Name and Move decide on rows read by lockedTables inside that transaction, because a
 * copy read earlier could miss another till's change.
 */
#include "TableBook.h"

#include "DBException.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

QString cleaned(const QString &name) { return name.trimmed(); }

// name must already be cleaned; the stored names are cleaned here. except is the table being
// renamed, which may keep its own name, while Add passes 0 and so is checked against all rows.
bool taken(const std::vector<ShopTable> &tables, const QString &name, qint64 except)
{
    return std::any_of(tables.begin(), tables.end(),
                       [&](const ShopTable &t) { return t.number != except && cleaned(t.name) == name; });
}

} // namespace

const QString &CTableBook::TableName()
{
    static const QString name = u"桌台表"_s;
    return name;
}

const QStringList &CTableBook::DefaultNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int n = 1; n <= 12; ++n)
            list << u"%1号"_s.arg(n);
        list << u"外卖"_s;
        return list;
    }();
    return names;
}

CTableBook::CTableBook(Database::Handle connection)
    : m_db(std::move(connection))
{
}

std::vector<ShopTable> CTableBook::Tables() const
{
    std::vector<ShopTable> tables;
    // A missing table decides, not an empty one: once the list exists and its last row was
    // removed, the result is empty and the delivered names do not return.
    if (!m_db->hasTable(TableName())) {
        for (const QString &name : DefaultNames())
            tables.push_back({0, name, int(tables.size()) + 1});
        return tables;
    }
    return rows(QString());
}

std::vector<ShopTable> CTableBook::rows(const QString &lock) const
{
    std::vector<ShopTable> tables;
    QSqlQuery q = run(*m_db, u"select [编号],[桌名],[次序] from [%1] order by [次序],[编号]%2"_s.arg(TableName(), lock));
    while (q.next())
        tables.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()});
    return tables;
}

QStringList CTableBook::Names() const
{
    QStringList names;
    for (const ShopTable &t : Tables())
        names << t.name;
    return names;
}

void CTableBook::ensureTable() const
{
    // Books written before the list existed get it, as a new set of books has it.
    if (m_db->hasTable(TableName()))
        return;
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [桌名] TEXT, [次序] INTEGER)"_s.arg(TableName()));
    // 1号 gets place 1 and 外卖 place 13, the same places Tables() shows before the list exists.
    int place = 0;
    for (const QString &name : DefaultNames())
        run(*m_db, u"insert into [%1] ([桌名],[次序]) values (?,?)"_s.arg(TableName()), {name, ++place});
}

void CTableBook::Ensure() const
{
    CTransaction tx(m_db);
    ensureTable();
    tx.Commit();
}

std::vector<ShopTable> CTableBook::lockedTables() const { return rows(m_db->lockRows()); }

CTableBook::Outcome CTableBook::Add(const QString &typed, qint64 *number) const { return Name(0, typed, number); }

CTableBook::Outcome CTableBook::Rename(qint64 number, const QString &typed) const { return Name(number, typed, nullptr); }

// number 0 means add, so a rename needs the 编号 of a stored row; the delivered names that Tables()
// makes up carry 0 until Ensure has stored them.
CTableBook::Outcome CTableBook::Name(qint64 number, const QString &typed, qint64 *added) const
{
    const QString name = cleaned(typed);
    if (name.isEmpty())
        return Outcome::Empty;
    CTransaction tx(m_db);
    ensureTable();
    const std::vector<ShopTable> tables = lockedTables();
    if (number != 0 && std::none_of(tables.begin(), tables.end(), [&](const ShopTable &t) { return t.number == number; }))
        return Outcome::Gone;
    if (taken(tables, name, number))
        return Outcome::Taken;
    if (number != 0) {
        run(*m_db, u"update [%1] set [桌名]=? where [编号]=?"_s.arg(TableName()), {name, number});
        tx.Commit();
        return Outcome::Done;
    }
    // After the last, whatever gaps removals left in the places.
    const int last = tables.empty() ? 0 : tables.back().place;
    // With places 1, 2 and 5 the new row gets 6. The insert itself returns the 编号, so no second
    // query could pick up another till's row.
    QSqlQuery q = run(*m_db, u"insert into [%1] ([桌名],[次序]) values (?,?) returning [编号]"_s.arg(TableName()),
                      {name, last + 1});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (id <= 0)
        throw CDBException(u"新桌台没有编号。"_s);
    tx.Commit();
    if (added)
        *added = id;
    return Outcome::Done;
}

CTableBook::Outcome CTableBook::Move(qint64 number, int steps) const
{
    CTransaction tx(m_db);
    ensureTable();
    std::vector<ShopTable> tables = lockedTables();
    const auto it = std::find_if(tables.begin(), tables.end(), [&](const ShopTable &t) { return t.number == number; });
    if (it == tables.end())
        return Outcome::Gone;
    const int from = int(it - tables.begin());
    // The row found above guarantees a non-empty list, so the range is valid. Of 13 tables, the
    // one at index 11 moved by 3 aims at 14 and stops at 12.
    const int to = std::clamp(from + steps, 0, int(tables.size()) - 1);
    if (to == from)
        return Outcome::Done; // already at the end it was moved towards
    const ShopTable moved = tables[from];
    // to is an index in the finished order, so erasing first needs no correction: A B C D with A
    // moved by 2 becomes B C D, then B C A D.
    tables.erase(tables.begin() + from);
    tables.insert(tables.begin() + to, moved);
    // Places 1..n in the new order: no gap or tie left by earlier removals decides it.
    for (int i = 0; i < int(tables.size()); ++i)
        run(*m_db, u"update [%1] set [次序]=? where [编号]=?"_s.arg(TableName()), {i + 1, tables[i].number});
    tx.Commit();
    return Outcome::Done;
}

CTableBook::Outcome CTableBook::Remove(qint64 number) const
{
    CTransaction tx(m_db);
    ensureTable();
    const QSqlQuery q = run(*m_db, u"delete from [%1] where [编号]=?"_s.arg(TableName()), {number});
    // 编号 is the primary key, so one row or none goes; another till may have removed it first. The
    // places of the others keep the gap.
    if (q.numRowsAffected() != 1)
        return Outcome::Gone;
    tx.Commit();
    return Outcome::Done;
}
