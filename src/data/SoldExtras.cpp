/*
 * Stores one row per sold extra-dish slot of an order and deletes them again by order number. Keep
 * makes the table only when it has a first row to write, and Drop does nothing without the table.
 * Neither opens a transaction, so their writes stand or fall with the caller's.
 */
#include "SoldExtras.h"

#include "Catalogue.h"

using namespace Qt::StringLiterals;

const QString &CSoldExtras::TableName()
{
    static const QString name = u"售出加菜表"_s;
    return name;
}

CSoldExtras::CSoldExtras(Database::Handle connection)
    : m_db(std::move(connection))
{
}

void CSoldExtras::ensureTable() const
{
    if (m_db->hasTable(TableName()))
        return;
    Database::run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [单号] INTEGER, "
                         "[页] INTEGER, [位] INTEGER, [数量] INTEGER, [单价] REAL)"_s.arg(TableName()));
    Database::run(*m_db, u"create index if not exists [%1_单号] on [%1] ([单号])"_s.arg(TableName()));
}

// Only adds rows: a second Keep of the same order needs a Drop in between, or its slots are stored
// twice.
void CSoldExtras::Keep(qint64 order, const ExtraPair &pair) const
{
    const std::optional<OrderRow> *groups[] = {&pair.first, &pair.second};
    bool made = false;
    for (int page = 1; page <= 2; ++page) {
        const std::optional<OrderRow> &group = *groups[page - 1];
        // The page number comes from the position in the pair: with first empty and 2 of slot 5 in
        // second, the one row has page 2, slot 5.
        if (!group)
            continue;
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            if (group->qty[slot] == 0)
                continue;
            if (!made) {
                ensureTable();
                made = true;
            }
            Database::run(*m_db, u"insert into [%1] ([单号],[页],[位],[数量],[单价]) values (?,?,?,?,?)"_s.arg(TableName()),
                          {order, page, slot, group->qty[slot], group->price[slot]});
        }
    }
}

void CSoldExtras::Drop(qint64 order) const
{
    if (!m_db->hasTable(TableName()))
        return;
    Database::run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(TableName()), {order});
}
