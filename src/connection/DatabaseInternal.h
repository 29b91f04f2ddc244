#pragma once

#include "DBException.h"

#include <QString>

class QSqlError;

// What the connection, its error texts and the file checks share inside tavo_platform.
namespace Database {

// The URI a reader opens a books file by (see Database.cpp).
QString readUri(const QString &path);

// Why the server did not let us in, for a person: the cause, from libpq's text.
QString serverCause(const QString &text);
// The fault of books on a server that cannot be used, naming them and the cause.
CDBException serverFault(const QString &path, const QString &cause, const QString &driverText,
                         CDBException::Kind kind = CDBException::Kind::Other);
// The driver's words without what Qt's server driver adds: "(SQLSTATE)".
QString driverWords(const QSqlError &e);

} // namespace Database
