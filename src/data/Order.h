#pragma once

#include "OrderRow.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class CXMset;

// The form of an order as the ordering page holds it, by slot 1..38 ([0] unused). Slot 37
// is the other-dishes amount, slot 38 the deduction, shown and held positive.
struct OrderForm
{
    qint32 qty[39] = {};
    double price[39] = {};
};

// The names of one list of 项目表 by slot 1..38 ([0] unused). A slot without a name is one
// the shop does not use: its controls are hidden, though what it holds still counts.
struct SlotNames
{
    enum Row { Expenses, Main, FirstExtra, SecondExtra };

    QString name[39];

    const QString &operator[](int slot) const { return name[slot]; }
    bool Used(int slot) const { return !name[slot].isEmpty(); }
    // The slot's name, or its place ("第5项") where the shop left it unnamed.
    QString Named(int slot) const;

    // Moves the recordset (open on Catalogue::namesStatement()) to the row and reads it.
    static SlotNames Read(CXMset &names, Row row);
};

// The names of the three menus, as descriptions and receipts name dishes.
struct MenuNames
{
    SlotNames main, first, second;

    // From the books; the recordset is left on the main row. Throws CDBException.
    static MenuNames Read(CXMset &names);
    static MenuNames Read();
};

// The order on the ordering form: its slots by kind, quantities and prices as the form holds
// them (the deduction positive), and what follows from them. Every total, description and
// open/settled decision about an order is made here.
class COrder
{
public:
    enum class Kind { Dish, OtherDishes, Deduction };
    static constexpr int kSlots = 38;
    static constexpr int kLastDish = 36;
    static constexpr int kOtherDishes = 37;
    static constexpr int kDeduction = 38;
    // The second extra group's last slots take a typed amount, not a price from the list.
    static constexpr int kFirstAmountLine = 36;

    static Kind KindOf(int slot);
    static bool IsAmountLine(int extraGroup, int slot) { return extraGroup == 2 && slot >= kFirstAmountLine; }

    // A new order: no dishes; the other-dishes amount and the deduction count once.
    COrder();
    // From the books, where the deduction is stored negative.
    static COrder FromBooks(const OrderRow &row);

    // What the form holds, in the books' slot layout with the deduction positive.
    const OrderForm &Form() const { return m_form; }
    OrderForm &Form() { return m_form; }
    void SetForm(const OrderForm &form) { m_form = form; }

    qint32 Qty(int slot) const { return m_form.qty[slot]; }
    double Price(int slot) const { return m_form.price[slot]; }
    void SetQty(int slot, qint32 qty) { m_form.qty[slot] = qty; }
    void SetPrice(int slot, double price) { m_form.price[slot] = price; }
    // Sets the other-dishes amount as it will be charged.
    void SetOtherDishes(double sum) { m_form.price[kOtherDishes] = OtherDishesAmount(sum); }

    // Dishes and the other-dishes amount, before the deduction.
    double Gross() const;
    // What the order comes to, to the cent: what is compared with 0, stored and charged.
    double Total() const;
    // The deduction of a discount of tenths off (0..9 of "打10..1折").
    double DiscountDeduction(int tenthsOff) const;

    // The other-dishes amount goes through its one-decimal text on the form and is charged
    // as shown; wherever it is written it is this.
    static double OtherDishesAmount(double sum);

    // Identity, time and clerk of an order from the books; a new order has id 0.
    qint64 Id() const { return m_id; }
    const QDateTime &Time() const { return m_time; }
    const QString &Clerk() const { return m_clerk; }
    // A settled order has its total stored; an open one not yet.
    bool IsSettled() const { return m_storedTotal != 0.0; }
    bool IsOpen() const { return m_id != 0 && !IsSettled(); }
    double StoredTotal() const { return m_storedTotal; }

    // The open-order list's description: the dishes by quantity, then the extra dishes.
    QString Description(const MenuNames &names, const ExtraPair &extras) const;
    // The list row of an open order: table marker, time, clerk, description, id.
    QStringList OpenListRow(const QString &table, const MenuNames &names, const ExtraPair &extras) const;

    // One line of a checkout: kind, price, quantity (empty for an amount), and what the line
    // comes to (quantity times price, to the cent; an amount line's amount).
    struct Line
    {
        QString kind, price, qty, amount;
        bool operator==(const Line &o) const
        {
            return kind == o.kind && price == o.price && qty == o.qty && amount == o.amount;
        }
    };
    // The lines of a settled order with the extra dishes it had; without them (a reprint,
    // where they are gone from the books) the other-dishes amount is listed as one line.
    // The totals line is not among them.
    static std::vector<Line> CheckoutLines(const OrderRow &order, const ExtraPair &extras, const MenuNames &names);

private:
    OrderForm m_form;
    qint64 m_id = 0;
    QDateTime m_time;
    QString m_clerk;
    double m_storedTotal = 0.0;
};
