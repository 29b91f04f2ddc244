/*
 * Binds one expense row to its 80 columns through a running counter, so the calls must stay in
 * column order.
 */
#include "tavoSet1.h"

#include "Catalogue.h"
#include "Columns.h"

QString CtavoSet1::GetDefaultConnect() const { return Catalogue::connectString(); }

void CtavoSet1::DoFieldExchange(CFieldExchange &fx)
{
    int c = 0;
    fx.Counter(Columns::expenseColumn(c++), m_nNumber);
    fx.DateTime(Columns::expenseColumn(c++), m_time);
    fx.Text(Columns::expenseColumn(c++), m_strNote);
    // Counts precede amounts here, unlike prices and quantities in the order tables: counts take
    // columns 3..34, amounts 35..66.
    for (qint32 &n : m_nCount)
        fx.Long(Columns::expenseColumn(c++), n);
    for (double &d : m_dAmount)
        fx.Double(Columns::expenseColumn(c++), d);
    for (qint32 &n : m_nOtherCount)
        fx.Long(Columns::expenseColumn(c++), n);
    for (double &d : m_dOtherAmount)
        fx.Double(Columns::expenseColumn(c++), d);
    fx.Double(Columns::expenseColumn(c++), m_dTotal);
}
