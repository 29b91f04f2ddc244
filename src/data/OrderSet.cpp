/*
 * Binds the order members to the table's 80 columns and lets callers reach a dish by menu slot
 * instead of column position.
 */
#include "OrderSet.h"

#include "Catalogue.h"
#include "Columns.h"

double &COrderSet::Price(int slot)
{
    // Slots 1..32 are mapped to column order by the catalogue; 33..38 are stored in order, so slot
    // 35 is index 2.
    if (slot <= 32)
        return m_dDishPrice[Catalogue::dishIndex(slot)];
    return m_dOther[slot - 33];
}

qint32 &COrderSet::Qty(int slot)
{
    if (slot <= 32)
        return m_nDishQty[Catalogue::dishIndex(slot)];
    return m_nOtherQty[slot - 33];
}

QString COrderSet::GetDefaultConnect() const { return Catalogue::connectString(); }

void COrderSet::DoFieldExchange(CFieldExchange &fx)
{
    // One counter walks the columns, so these calls must keep the column order: prices 3..34,
    // quantities 35..66, total 79.
    int c = 0;
    fx.Counter(Columns::orderColumn(c++), m_nNumber);
    fx.DateTime(Columns::orderColumn(c++), m_time);
    fx.Text(Columns::orderColumn(c++), m_strTable);
    for (double &d : m_dDishPrice)
        fx.Double(Columns::orderColumn(c++), d);
    for (qint32 &n : m_nDishQty)
        fx.Long(Columns::orderColumn(c++), n);
    for (double &d : m_dOther)
        fx.Double(Columns::orderColumn(c++), d);
    for (qint32 &n : m_nOtherQty)
        fx.Long(Columns::orderColumn(c++), n);
    fx.Double(Columns::orderColumn(c++), m_dTotal);
}
