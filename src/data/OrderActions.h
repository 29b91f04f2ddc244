#pragma once

#include "Order.h"
#include "OrderRow.h"

#include "Database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

struct PickedExtras;

// A cashier's action on the orders as plain data: a kind ("open", "settle", ...) and a payload
// that says everything needed to do it again elsewhere, in JSON. A till that keeps its own
// journal while the server is away writes them; the hand-over reads them back. New kinds add
// a name here and their fields; the readers skip nothing they do not know (see src/offline).
namespace OrderActions {

QJsonObject form(const OrderForm &form);
OrderForm formFrom(const QJsonObject &json);

QJsonObject row(const OrderRow &row);
OrderRow rowFrom(const QJsonObject &json);
QJsonValue optionalRow(const std::optional<OrderRow> &row);
std::optional<OrderRow> optionalRowFrom(const QJsonValue &json);

QJsonObject picked(const PickedExtras &picked);
PickedExtras pickedFrom(const QJsonObject &json);

// Orders and extra-dish rows a till numbers itself while its server is away start here, far
// above any number a server gives; the server gives them its own at the hand-over.
constexpr qint64 kLocalBase = 1000000000000LL;
inline bool isLocal(qint64 number) { return number >= kLocalBase; }
// The till whose provisional numbers this program shows (set once its journal is open).
void setLocalTill(const QString &till);
// An order's number as the shop sees it: "离线单 L3-12" for one numbered offline, and an
// order handed over from a till's journal with its provisional number beside its own
// ("17（离线单 L3-12）").
QString numberText(qint64 number);
// The provisional numbers of handed-over orders this program shows (server number ->
// "L3-12"), as last read from the books.
void setProvisionalNumbers(std::map<qint64, QString> numbers);

// The kinds the order book writes.
inline const QString kOpen = QStringLiteral("open");
inline const QString kModify = QStringLiteral("modify");
inline const QString kDelete = QStringLiteral("delete");
inline const QString kSettle = QStringLiteral("settle");
inline const QString kUndo = QStringLiteral("undo");
inline const QString kExtras = QStringLiteral("extras");
inline const QString kCorrect = QStringLiteral("correct");
inline const QString kDeleteSettled = QStringLiteral("deleteSettled");
// Kinds written beside the order book: the checkout's tenders, a shift handed over, a move
// of an open order (换桌, 并单, 分单), a new expense ("记入数据").
inline const QString kTenders = QStringLiteral("tenders");
inline const QString kShift = QStringLiteral("shift");
inline const QString kMove = QStringLiteral("move");
inline const QString kExpense = QStringLiteral("expense");

// Writes outside the order book hand their action here, inside their transaction, with the
// connection they write on: a till keeping a journal on that connection takes the entry
// (or throws, refusing the action); on any other connection nothing happens.
using Hook = std::function<void(const Database::Connection &db, const QString &kind, const QJsonObject &action)>;
void setJournalHook(Hook hook);
void journal(const Database::Connection &db, const QString &kind, const QJsonObject &action);

} // namespace OrderActions
