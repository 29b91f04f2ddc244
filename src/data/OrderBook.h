#pragma once

#include "Database.h"
#include "Order.h"
#include "OrderRow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class BooksEvents;
class COrderBook;

// Keeps more of an order than its rows (its notes, what its kitchen was sent) and writes it
// inside the order's own transaction, after the order's rows and before its change record
// reads them back.
class OrderCompanion
{
public:
    enum class Action { Opened, Modified, Corrected, Deleted };
    virtual ~OrderCompanion() = default;
    virtual void Within(Action action, const COrderBook &book, qint64 id) = 0;
};

// What the other-dishes picker hands back: quantities and prices by group 1..2 and slot 1..38.
struct PickedExtras
{
    qint32 qty[3][39] = {};
    double price[3][39] = {};

    // Both groups, every slot: quantity times price.
    double Sum() const;
};

// How the books keep orders: the 主体表 row, its table marker in PASSWORD while it is open,
// and its extra-dish pair in 暂存表. Each method that writes is one transaction: all of its
// rows or none. Orders are named by their 编号 as the insert gave it; a method whose order is
// gone (or no longer in the state it needs) writes nothing and says so by its result.
// Driver errors throw CDBException.
class COrderBook
{
public:
    // On the data source the recordsets use.
    COrderBook();
    // events: told of each change after its commit (none: nobody is).
    explicit COrderBook(Database::Handle connection, BooksEvents *events = nullptr);

    Database::Handle Connection() const { return m_db; }
    void SetEvents(BooksEvents *events) { m_events = events; }
    void SetCompanion(OrderCompanion *companion) { m_companion = companion; }
    // A till whose server is away keeps its actions in a journal of its own: each write then
    // also hands its action (a kind of OrderActions and what it did) to journal, inside its
    // transaction, so that the action and its entry are kept or lost together.
    using Journal = std::function<void(const QString &kind, const QJsonObject &action)>;
    void SetJournal(Journal journal) { m_journal = std::move(journal); }

    std::optional<OrderRow> Find(qint64 id) const;
    // The order and the key of its extra-dish pair (0: none), read together as the ordering
    // page loads an order; the key also when the order is gone.
    struct WithExtraKey
    {
        std::optional<OrderRow> order;
        qint64 extraKey = 0;
    };
    WithExtraKey FindWithExtraKey(qint64 id) const;
    bool IsOpen(qint64 id) const;
    ExtraPair ExtrasOf(qint64 id) const;
    // The pair whose first group row has this 编号 (the ordering page's extra-row key).
    ExtraPair PairAt(qint64 key) const;
    QString TableOf(qint64 id) const;
    std::vector<OpenOrder> OpenOrders() const;
    // The open orders with their table labels and without their extra dishes, in one read
    // by the open-order index: what the overview of the tables shows.
    std::vector<OpenOrder> OpenTables() const;
    // The same for the orders that where picks (a condition on the columns of 主体表, its
    // values bound in order), in the order of their 编号.
    std::vector<OpenOrder> LabelledOrders(const QString &where, const QVariantList &values) const;

    // "完成点菜": a new open order with its table marker; the pair picked while entering
    // (key, 0 for none) is linked to it.
    OpenOrder Open(const OrderForm &form, const QString &clerk, const QString &table, qint64 extraKey,
                   const QDateTime &now);
    // "完成修改" of an open order: its slots and clerk, and its table marker's label.
    std::optional<OpenOrder> Modify(qint64 id, const OrderForm &form, const QString &clerk, const QString &table);
    // "删除点菜": the open order, its table marker and its pair.
    bool Delete(qint64 id);

    struct Settled
    {
        OrderRow order;
        ExtraPair extras; // as they were; they are gone from the books
        OrderRow before;  // the open order as the books held it just before
        QString table;    // the table marker's label, gone with the marker
        bool hadMarker = false;
    };
    // "结账打印": the open order takes its slots, the settling operator and its total; its
    // table marker and its extra-dish pair go.
    std::optional<Settled> Settle(qint64 id, const OrderForm &form, const QString &cashier, double total);
    // "撤销结账": the order settled by settled goes back among the open orders as it was
    // before, with its table marker and its extra-dish pair under their old numbers. Empty,
    // with nothing written, when the order is no longer as that settle left it.
    std::optional<OpenOrder> UndoSettle(const Settled &settled);

    struct Pick
    {
        qint64 key = 0;                // the pair's first group row
        double sum = 0.0;
        std::optional<OrderRow> order; // the order whose other-dishes amount was written
        ExtraPair extras;
    };
    // "其它": stores the picked dishes as the pair of key (0: a new pair). With an order
    // (modifying), its other-dishes amount takes the sum at once. Empty when the pair of a
    // key or the order is gone.
    std::optional<Pick> PickExtras(qint64 key, std::optional<qint64> orderId, const PickedExtras &picked,
                                   const QDateTime &now);

    // "完成修改>>": a settled order takes the corrected slots and total.
    std::optional<OrderRow> Correct(qint64 id, const OrderForm &form, const QString &clerk, double total);
    // "删除记录": a settled order.
    bool DeleteSettled(qint64 id);

private:
    // The moves of open orders ("换桌", "并单", "分单") write through the same statements.
    friend class COrderMoves;

    std::optional<OrderRow> readOne(const QString &table, const QString &where, const QVariantList &values,
                                    bool lock = false) const;
    // The order, its row locked until the action's transaction ends: another till's action
    // on it waits, then finds it as this one left it.
    std::optional<OrderRow> FindLocked(qint64 id) const;
    // The 编号 of the order's first extra-dish group row, 0 without one.
    qint64 ExtraKeyOf(qint64 id) const;
    void writeSlots(const QString &table, qint64 id, const qint32 *qty, const double *price, double total,
                    const QString *owner, const QDateTime *time) const;
    qint64 insertRow(const QString &table, const QString &owner, const QDateTime &time, const qint32 *qty,
                     const double *price, double total) const;
    void exec(const QString &sql, const QVariantList &values) const;
    // An order in the books with its table label and its pair; it must exist.
    OpenOrder OpenOrderOf(qint64 id) const;
    // Its row for the change record, with the table label beside the columns.
    QJsonObject rowWithTable(const class CChangeLog &log, qint64 id, const QString &table) const;
    // The order's table marker: whether it has one, and its label.
    bool markerOf(qint64 id, QString &table) const;
    // Puts a row back under the number it had.
    void insertRowAt(const QString &table, const OrderRow &row) const;
    Database::Statement &prepared(const QString &sql) const;
    // The prepared statement run with values; a failure throws CDBException.
    Database::Statement &run(const QString &sql, const QVariantList &values) const;
    int execCount(const QString &sql, const QVariantList &values) const;

    void journal(const QString &kind, const QJsonObject &action) const
    {
        if (m_journal)
            m_journal(kind, action);
    }

    Database::Handle m_db;
    BooksEvents *m_events = nullptr;
    OrderCompanion *m_companion = nullptr;
    void within(OrderCompanion::Action action, qint64 id) const
    {
        if (m_companion)
            m_companion->Within(action, *this, id);
    }
    Journal m_journal;
    mutable std::map<QString, std::unique_ptr<Database::Statement>> m_statements;
    mutable int m_generation = 0; // the connection's, when the statements were prepared
};
