#pragma once

#include "Database.h"

// The last copy of the books a till keeps in its journal, for the hours its server is away:
// the menu, prices, tables, accounts and shop details, and the open orders with their table
// markers and extra dishes, as the server holds them now. Taken at every start and after
// changes, only while nothing waits to be handed over (the journal's own rows then stand).
namespace KeptCopy {

// Copies from server into journal in one journal transaction; false when actions wait
// there (nothing is written then). Throws CDBException.
bool Take(const Database::Handle &server, const Database::Handle &journal);

} // namespace KeptCopy
