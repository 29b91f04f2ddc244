/*
 * Binds the list's number and its 38 price columns, with 单价1 stored at array index 0.
 */
#include "danjiaset.h"

#include "Catalogue.h"

QString Cdanjiaset::GetDefaultConnect() const { return Catalogue::connectString(); }

void Cdanjiaset::DoFieldExchange(CFieldExchange &fx)
{
    fx.Counter(QStringLiteral("编号"), m_nNumber);
    for (int n = 1; n <= 38; ++n)
        fx.Double(QStringLiteral("单价%1").arg(n), m_dPrice[n - 1]);
}
