/*
 * Splits an error text into the person's line and the driver's details, and keeps both together
 * for what().
 */
#include "DBException.h"

#include "Database.h"

CDBException::CDBException(const QString &text)
    : m_strError(text)
{
    const QString lost = Database::lostText();
    // Only a text that begins with lostText() becomes Unreachable here.
    if (text.startsWith(lost)) {
        m_strError = lost;
        m_strDetails = text.mid(lost.size()).trimmed();
        m_kind = Kind::Unreachable;
    }
    m_utf8 = text.toUtf8();
}

CDBException::CDBException(const QString &text, const QString &details, Kind kind)
    : m_strError(text)
    , m_strDetails(details)
    , m_kind(kind)
    , m_utf8((details.isEmpty() ? text : text + QLatin1Char('\n') + details).toUtf8())
{
}
