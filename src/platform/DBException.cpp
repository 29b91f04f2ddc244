/*
 * Keeps the text as UTF-8 too, for what() to return.
 */
#include "DBException.h"

CDBException::CDBException(const QString &text)
    : m_strError(text)
    , m_utf8(text.toUtf8())
{
}
