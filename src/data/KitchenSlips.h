#pragma once

#include "Database.h"
#include "Order.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

// One dish on a kitchen slip: where it sits on the order (1..36 main menu, 100 + slot the
// first extra page, 200 + slot the second), its name, how many the order now has, how many
// more (+) or fewer (-) than the kitchen was last sent, and its note.
struct KitchenLine
{
    int place = 0;
    QString name;
    qint32 qty = 0;
    qint32 change = 0;
    QString note;
    bool noteChanged = false;
};

// The menu group a place belongs to, as kitchen printers take them: 1..4 the four groups of
// eight, 5 the other lines (33..36), 6 and 7 the two extra-dish pages.
int KitchenGroupOf(int place);
constexpr int kKitchenGroups = 7;

// A kitchen printer as an order's slips are routed: its name and the groups it takes.
struct KitchenRoute
{
    QString name;
    bool all = true;
    QSet<int> groups;
    bool Takes(int place) const { return all || groups.contains(KitchenGroupOf(place)); }
};

// What a slip is: the dishes of a new order, what a change added or took off, the order
// withdrawn, a slip printed again, or an order moved to another table, joined into another
// or split (the move in words in a line at place 0).
enum class SlipKind { Order, Change, Withdrawn, Again, Moved, Joined, Split };

struct OrderNotes;

struct KitchenSlip
{
    qint64 number = 0;
    qint64 order = 0;
    QString date; // yyyy-MM-dd
    int dayNumber = 0;
    QDateTime time;
    QString till;
    QString printer;
    SlipKind kind = SlipKind::Order;
    QString table;
    QString clerk;
    QString orderNote;
    bool orderNoteChanged = false;
    std::vector<KitchenLine> lines;
    bool waiting = true;
    bool again = false; // "补打": printed after it first failed, or asked for again

    static QString KindWords(SlipKind kind);
};

// The kitchen's slips in the books: what each order's kitchen was last sent, and every slip
// made from the difference, waiting until its till printed it. A slip is made in the order's
// own transaction, so that a change makes its slip once whatever becomes of the printer.
// Tables are made when missing. Driver errors throw CDBException.
class CKitchenSlips
{
public:
    static const QString &TableName();     // 厨房单表
    static const QString &SentTableName(); // 厨房已送表

    explicit CKitchenSlips(Database::Handle connection);

    // The order as it now stands (its dishes with their notes, its note) against what its
    // kitchen was sent: a slip for each route that takes a changed dish, and what was sent
    // becomes the order. An order the kitchen was never sent (taken before slips were set
    // up) is only remembered, unless it is new. Without routes nothing is printed, and the
    // order is remembered as sent. Returns the slips made.
    struct Order
    {
        qint64 id = 0;
        QString table;
        QString clerk;
        QString note;
        std::vector<KitchenLine> lines; // qty > 0
    };
    std::vector<KitchenSlip> Record(const Order &now, bool isNew, const std::vector<KitchenRoute> &routes,
                                    const QString &till, const QDateTime &time) const;
    // "删除点菜": a "退单" of what was sent, for each route that took some of it.
    std::vector<KitchenSlip> Withdraw(const Order &order, const std::vector<KitchenRoute> &routes, const QString &till,
                                      const QDateTime &time) const;
    // What the order's kitchen was last sent (its note at place 0 when it has one); empty
    // when it was never sent.
    std::vector<KitchenLine> Sent(qint64 order, QString *note = nullptr, bool *known = nullptr) const;
    // For an action that moves dishes between orders: what the kitchen now holds of an
    // order, in the caller's transaction.
    void SetSent(qint64 order, const std::vector<KitchenLine> &lines, const QString &note) const;
    // The order is gone into another: its kitchen holds nothing of it any more.
    void Forget(qint64 order) const;
    // An order's dishes as its slips name them: the main menu's with their notes, the extra
    // pages', the typed amounts of the second page as one line each.
    static std::vector<KitchenLine> LinesOf(const OrderRow &row, const ExtraPair &extras, const OrderNotes &notes,
                                            const MenuNames &names);

    // A slip of given lines for an order (a move between tables, a whole slip again),
    // waiting for its till; its number of the day and its number come from the insert.
    KitchenSlip Queue(KitchenSlip slip) const;

    // The till's waiting slips, oldest first.
    std::vector<KitchenSlip> Waiting(const QString &till) const;
    int WaitingCount(const QString &till) const;
    void MarkPrinted(qint64 number) const;
    // A slip that could not be printed prints as "补打" when it does.
    void MarkFailed(qint64 number) const;
    std::vector<KitchenSlip> OfOrder(qint64 order) const;

private:
    void ensureTables() const;
    std::vector<KitchenSlip> route(const KitchenSlip &slip, const std::vector<KitchenLine> &changed,
                                   const std::vector<KitchenLine> &all, const std::vector<KitchenRoute> &routes) const;

    Database::Handle m_db;
};
