/*
 * Binds the serial number and the 38 name columns, with 项目1 stored at array index 0.
 */
#include "XMset.h"

#include "Catalogue.h"

QString CXMset::GetDefaultConnect() const { return Catalogue::connectString(); }

void CXMset::DoFieldExchange(CFieldExchange &fx)
{
    fx.Counter(QStringLiteral("序号"), m_nSerial);
    for (int n = 1; n <= 38; ++n)
        fx.Text(QStringLiteral("项目%1").arg(n), m_strName[n - 1]);
}
