#pragma once

#include "Database.h"

#include <QString>

// A till that starts while its server is gone: its journal's last copy of the menu, prices,
// tables, accounts and open orders stands in for the books until the server is back.
namespace OfflineStart {

// When the journal for books at server holds a copy: the time it was taken ("" none).
QString CopyTaken(const QString &server);
// What the start-up adds to its message when a start offline is offered.
QString OfferText(const QString &copyTaken);
// Starts offline: the journal's connection, for the start-up's login. Throws CDBException.
Database::Handle Begin(const QString &server);
// The books of a start offline; empty when the start was online.
QString Server();

} // namespace OfflineStart
