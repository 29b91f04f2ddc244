#pragma once

#include "Database.h"

#include <QDateTime>

// Extra-dish pairs picked for an entry that was never finished ("其它" without "完成点菜")
// belong to no order: their first group row has an empty 桌号. Those older than `before`
// go, with their second group rows, in one transaction. Returns how many pairs went.
// Throws CDBException.
int RemoveAbandonedExtras(const Database::Handle &books, const QDateTime &before);
