#pragma once

#include "Database.h"
#include "DishNotes.h"
#include "Journal.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <QDate>

#include <functional>
#include <map>
#include <optional>

// The hand-over of a till's journal to the books on the server, entry by entry in order.
// Each entry is applied in one server transaction that also records the entry's name in
// 离线交接表 (with the server's numbers it gave); only after that commit does the journal mark
// it done. An entry whose name the server holds already (a hand-over killed between the two
// commits) is marked done without being applied again. An entry whose order changed on the
// server since the till last saw it is not forced: it is kept as a conflict for the owner.
namespace HandOver {

// The server's tables of the hand-over, made when missing (both engines).
void EnsureTables(const Database::Handle &server);

struct Result
{
    int applied = 0;
    int already = 0;   // found applied by an earlier hand-over
    int conflicts = 0; // new ones
    bool finished = false; // nothing is waiting any more
};

// Hands over what waits; a lost server throws CDBException (what was handed over stays so).
// stop, asked between entries, ends it early.
// Once nothing else waits, the kitchen slips the journal still holds unprinted go to the
// server's for this till to print, each once.
Result Run(COfflineJournal &journal, const Database::Handle &server, const std::function<bool()> &stop = {});

// The owner's word on a conflict: applied as the till did it, without comparing with what
// the books hold (the order's own rules still hold: false with why in *why when it cannot),
// or dropped. Both are written to the change record.
bool ApplyAnyway(COfflineJournal &journal, const Database::Handle &server, qint64 seq, QString *why);
void Drop(COfflineJournal &journal, const Database::Handle &server, qint64 seq);

// In the shop's words: what the till did ("完成点菜 6号 ..."), for the conflict list.
QString Describe(const COfflineJournal::Entry &entry);

// An order's dish notes as an action carries them, and back.
QJsonObject NotesJson(const OrderNotes &notes);
OrderNotes NotesFrom(const QJsonObject &json);

// What the kitchen of an order was sent, as an action carries it (null: never sent).
QJsonValue SentJson(const Database::Handle &db, qint64 order);

// The provisional number an order was opened offline under ("" none).
QString ProvisionalNumber(const Database::Handle &server, qint64 number);
// Those of the orders of today and later, by the server's number.
std::map<qint64, QString> ProvisionalNumbersSince(const Database::Handle &server, const QDate &first);

} // namespace HandOver

Q_DECLARE_METATYPE(HandOver::Result)
