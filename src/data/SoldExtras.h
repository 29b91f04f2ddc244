#pragma once

#include "Database.h"
#include "OrderRow.h"

// The extra dishes of each settled order, slot by slot. The order's pair in 暂存表 goes at
// settlement, leaving only the sum in 其它5; what sold of the two extra-dish pages is kept
// here, in the settle's transaction, and goes with the order (deleted, or its settle undone).
// A table of its own, made when older books have none. Driver errors throw CDBException.
class CSoldExtras
{
public:
    static const QString &TableName();

    explicit CSoldExtras(Database::Handle connection);

    // The slots of the pair with a quantity, in the caller's transaction.
    void Keep(qint64 order, const ExtraPair &pair) const;
    // Whatever was kept of the order.
    void Drop(qint64 order) const;

private:
    void ensureTable() const;

    Database::Handle m_db;
};
