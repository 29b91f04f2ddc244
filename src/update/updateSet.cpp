/*
 * Names the data source that the tool's recordsets share and binds the name columns, shifted by
 * one: 项目1 is m_strName[0], 项目38 is m_strName[37].
 */
#include "updateSet.h"

namespace UpdateTool {

QString dataSourceName() { return QStringLiteral("rovaze"); }

QString CUpdateSet::GetDefaultConnect() const { return QStringLiteral("ODBC;DSN=") + dataSourceName(); }

void CUpdateSet::DoFieldExchange(CFieldExchange &fx)
{
    fx.Counter(QStringLiteral("序号"), m_nSerial);
    for (int n = 1; n <= 38; ++n)
        fx.Text(QStringLiteral("项目%1").arg(n), m_strName[n - 1]);
}

} // namespace UpdateTool
