/*
 * Copies the cursor's current row into a plain value, using the slot accessors to turn column
 * order into menu order.
 */
#include "OrderRow.h"

#include "OrderSet.h"

OrderRow OrderRow::from(const COrderSet &set)
{
    OrderRow row;
    row.number = set.m_nNumber;
    row.time = set.m_time;
    row.table = set.m_strTable;
    for (int slot = 1; slot <= 38; ++slot) {
        row.qty[slot] = set.Qty(slot);
        row.price[slot] = set.Price(slot);
    }
    row.total = set.m_dTotal;
    return row;
}
