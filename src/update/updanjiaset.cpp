/*
 * Binds the price table's columns to members by name; columns count from 1 and the array from 0,
 * so 单价38 is m_dPrice[37].
 */
#include "updanjiaset.h"

#include "updateSet.h"

namespace UpdateTool {

QString Cupdanjiaset::GetDefaultConnect() const { return QStringLiteral("ODBC;DSN=") + dataSourceName(); }

void Cupdanjiaset::DoFieldExchange(CFieldExchange &fx)
{
    fx.Counter(QStringLiteral("编号"), m_nNumber);
    for (int n = 1; n <= 38; ++n)
        fx.Double(QStringLiteral("单价%1").arg(n), m_dPrice[n - 1]);
}

} // namespace UpdateTool
