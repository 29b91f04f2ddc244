/*
 * Binds the three text members to their columns by name and takes the connection string from the
 * catalogue.
 */
#include "PWDset.h"

#include "Catalogue.h"

QString CPWDset::GetDefaultConnect() const { return Catalogue::connectString(); }

void CPWDset::DoFieldExchange(CFieldExchange &fx)
{
    fx.Text(QStringLiteral("USER"), m_strUser);
    fx.Text(QStringLiteral("PASSWORD"), m_strPassword);
    fx.Text(QStringLiteral("ID"), m_strID);
}
