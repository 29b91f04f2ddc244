#pragma once

#include <QByteArray>
#include <QString>

// The data sources this process knows by name, and their registration with the
// ODBC installer so that ODBC tools reach the same books.
namespace DataSource {

// The installer's attribute list for the template
// "DSN=%s? DESCRIPTION=TOC support source? DBQ=%s? FIL=MicrosoftAccess? DEFAULTDIR=%s?? "
// with every "?" turned into NUL. Values are not quoted.
QByteArray attributeList(const QString &dsn, const QString &dbPath, const QString &dir);

// Registers `dsn` for the current user with the attribute list above and remembers it for
// this process (books on a server: remembered only). The result is deliberately not reported: a failure surfaces when a
// recordset opens.
void registerUserDsn(const QString &dsn, const QString &dbPath, const QString &dir);

// Points the data source at other books for this process only (nothing is registered): a
// till working offline reads its kept copy through it.
void useInThisProcess(const QString &dsn, const QString &dbPath);

// Database file of a data source: this process's registrations first, then the
// user's ODBC configuration. Empty when nothing is known under that name.
QString databasePath(const QString &dsn);

} // namespace DataSource
