#pragma once

#include "DishNotes.h"
#include "KitchenSlips.h"
#include "Order.h"
#include "OrderBook.h"
#include "OrderRow.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

struct ChangeEntry;

// An open order as the ordering page loaded it. A move writes only while the books still
// hold it so: its row, its table label and its extra-dish key unchanged.
struct LoadedOrder
{
    qint64 id = 0;
    OrderRow row;         // the 主体表 row as loaded
    QString table;        // its table marker's label as loaded
    qint64 extraKey = 0;  // its pair's first group row, 0: none
};

// What "分单" takes off an order: quantities by slot of the main form (1..36) and of each
// extra-dish group (group 1..2, slot 1..38). An amount line of the second group moves
// whole: 1 takes its amount.
struct SplitPick
{
    qint32 qty[39] = {};
    qint32 extra[3][39] = {};
    bool Empty() const;
};

// What came of a move: done, with the orders as the books now hold them, or refused with
// nothing written.
struct MoveOutcome
{
    enum class Refusal {
        None,
        Gone,          // the loaded order is no longer open (settled or deleted elsewhere)
        Changed,       // it was changed elsewhere since it was loaded
        TargetGone,    // the order to join is no longer open
        SameOrder,     // an order joined into itself
        SameTable,     // moved to the table it stands at
        NoTable,       // moved to no table
        PriceDiffers,  // a dish at two prices in the orders joined
        NothingPicked, // a split that takes nothing
        NothingLeft,   // a split that takes everything
        ZeroTotal,     // an order that would come to 0
    };
    Refusal refusal = Refusal::None;
    QString dish;           // the dish at two prices
    double prices[2] = {};  // its price in the loaded order and in the other
    // Moved: the order. Joined: the order joined into. Split: the original, then the new one.
    std::vector<OpenOrder> stored;
    std::vector<OrderNotes> notes; // the notes of stored, in its order
    qint64 gone = 0;               // the order joined into another

    bool Done() const { return refusal == Refusal::None; }
    // What the cashier is told of a refusal.
    QString Message() const;
};

// "换桌", "并单" and "分单" of an open order: each one transaction over 主体表, PASSWORD,
// 暂存表, the order's notes, what its kitchen was sent, the kitchen's slips of the move and
// the change record, told to the events of the book after the commit. Driver errors throw
// CDBException.
class COrderMoves
{
public:
    explicit COrderMoves(COrderBook &book);

    // The order takes another table; number, time, clerk, dishes and extra dishes stay.
    MoveOutcome MoveTable(const LoadedOrder &loaded, const QString &table);
    // The loaded order's dishes, extra dishes and deduction go into the open order into,
    // which keeps its number, time, clerk and table; the loaded order is gone. A dish at
    // two prices refuses the join (names name it).
    MoveOutcome Join(const LoadedOrder &loaded, qint64 into, const MenuNames &names);
    // What pick takes goes to a new open order at table, with a number of its own and the
    // original's time and clerk; the deduction stays with the original. extras: the pair as
    // the cashier saw it when picking.
    MoveOutcome Split(const LoadedOrder &loaded, const ExtraPair &extras, const SplitPick &pick, const QString &table);

    // Whether the loaded order is still as it was loaded (read without a lock), before the
    // cashier picks what to split off it.
    MoveOutcome::Refusal Check(const LoadedOrder &loaded) const;

    // The till's kitchen printers and its name: a move the kitchen knows of queues its slip
    // for each of them that took dishes of the orders moved (none: no slip).
    void SetKitchen(std::vector<KitchenRoute> routes, const QString &till);

    // Two notes of one slot in one: the parts of both, "，" between them, cut to what a note
    // may hold.
    static QString JoinedNote(const QString &into, const QString &from);

    // A move's change in the shop's words ("换桌 5号 → 8号"), none for any other action.
    static std::optional<QString> Words(const ChangeEntry &entry, const SlotNames &menu);

private:
    // The loaded order locked as it stands, or why it is not to be moved.
    MoveOutcome::Refusal lockLoaded(const LoadedOrder &loaded, OrderRow &now, bool lock = true) const;

    // Queues a slip of kind, the move in words, for each route that takes one of lines (with
    // those lines when listLines).
    void tellKitchen(SlipKind kind, qint64 order, const QString &table, const QString &clerk, const QString &words,
                     const std::vector<KitchenLine> &lines, bool listLines) const;

    COrderBook &m_book;
    std::vector<KitchenRoute> m_routes;
    QString m_till;
};
