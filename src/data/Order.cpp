/*
 * Holds the arithmetic and the wording of an order: its conversion from the books, its totals, and
 * the texts for the open list and the checkout. FromBooks turns the deduction positive for the
 * form, and Gross and Total rely on that sign, while CheckoutLines works on the stored row where
 * it is still negative. Names come from MenuNames, read from the recordset beforehand, and whether
 * a quantity or amount is listed depends on its display text.
 */
#include "Order.h"

#include "OrderActions.h"

#include "Catalogue.h"
#include "XMset.h"

namespace {

// A slot's quantity and amount are listed when their display text is not the zero text.
bool shownQty(qint32 qty) { return Catalogue::formatQty(qty) != QLatin1String("0"); }
// Comparing the text and not the number keeps out an amount too small to show.
bool shownAmount(double amount) { return Catalogue::formatAmount(amount) != QLatin1String("0.0"); }

// Negating a stored zero must not produce "-0.0" on screen.
double negated(double value) { return 0.0 - value; }

} // namespace

QString SlotNames::Named(int slot) const
{
    return Used(slot) ? name[slot] : QStringLiteral("第%1项").arg(slot);
}

// The row must be selected before the names are read, since Name answers for the record the
// recordset stands on.
SlotNames SlotNames::Read(CXMset &names, Row row)
{
    switch (row) {
    case Expenses:
        Catalogue::moveToExpenseNames(names);
        break;
    case Main:
        Catalogue::moveToMainNames(names);
        break;
    case FirstExtra:
        Catalogue::moveToFirstExtraNames(names);
        break;
    case SecondExtra:
        Catalogue::moveToSecondExtraNames(names);
        break;
    }
    SlotNames result;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        result.name[slot] = names.Name(slot);
    return result;
}

MenuNames MenuNames::Read(CXMset &names)
{
    MenuNames result;
    // Books of the earlier layout lack the extra rows: their names stay empty.
    if (names.GetRecordCount() >= 4)
        result.first = SlotNames::Read(names, SlotNames::FirstExtra);
    if (names.GetRecordCount() >= 1)
        result.second = SlotNames::Read(names, SlotNames::SecondExtra);
    // Read last because callers count on the recordset being left on the main row.
    result.main = SlotNames::Read(names, SlotNames::Main);
    return result;
}

MenuNames MenuNames::Read()
{
    CXMset names;
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    return Read(names);
}

COrder::Kind COrder::KindOf(int slot)
{
    if (slot == kOtherDishes)
        return Kind::OtherDishes;
    if (slot == kDeduction)
        return Kind::Deduction;
    return Kind::Dish;
}

// Slots 37 and 38 hold amounts in their price. A quantity of 1 lets the totals treat them as
// quantity times price like a dish; with 0 they would drop out.
COrder::COrder()
{
    m_form.qty[kOtherDishes] = 1;
    m_form.qty[kDeduction] = 1;
}

// The quantities of slots 37 and 38 are overwritten as well, so the 1 set by the constructor gives
// way to what the row holds.
COrder COrder::FromBooks(const OrderRow &row)
{
    COrder order;
    for (int slot = 1; slot <= kSlots; ++slot) {
        order.m_form.qty[slot] = row.qty[slot];
        // A deduction stored as -5 is held as 5; a stored 0 stays 0.
        order.m_form.price[slot] = KindOf(slot) == Kind::Deduction ? negated(row.price[slot]) : row.price[slot];
    }
    order.m_id = row.number;
    order.m_time = row.time;
    order.m_clerk = row.table;
    order.m_storedTotal = row.total;
    return order;
}

// Not rounded here: Total rounds once at the end, so the cents of single slots do not add up to an
// error.
double COrder::Gross() const
{
    double gross = 0.0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (KindOf(slot) != Kind::Deduction)
            gross += m_form.qty[slot] * m_form.price[slot];
    }
    return gross;
}

// The deduction is subtracted because the form holds it positive: a gross of 50 with a deduction
// of 5 comes to 45.
double COrder::Total() const
{
    // What shows as 0.0 is 0: sums of prices like 3 x 12.3 - 36.9 leave a trace of binary noise.
    return Catalogue::roundToCent(Gross() - m_form.qty[kDeduction] * m_form.price[kDeduction]);
}

// Two tenths off a gross of 80 gives 2 * 80 / 10 = 16. The result is positive, as the form holds a
// deduction.
double COrder::DiscountDeduction(int tenthsOff) const { return tenthsOff * Gross() / 10.0; }

double COrder::OtherDishesAmount(double sum)
{
    return 0.0 + Catalogue::formatAmount(sum).toDouble(); // never -0
}

// Slots 37 and 38 of the order itself are left out, as the loop ends at the last dish. A slot
// without a name still appears if it has a quantity, as "<2> ".
QString COrder::Description(const MenuNames &names, const ExtraPair &extras) const
{
    QString text;
    auto byQty = [&text](const QString &name, qint32 qty) {
        if (shownQty(qty))
            text += name + QLatin1Char('<') + Catalogue::formatQty(qty) + QStringLiteral("> ");
    };
    for (int slot = 1; slot <= kLastDish; ++slot)
        byQty(names.main[slot], m_form.qty[slot]);
    if (extras.first) {
        for (int slot = 1; slot <= kSlots; ++slot)
            byQty(names.first[slot], extras.first->qty[slot]);
    }
    if (extras.second) {
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!IsAmountLine(2, slot)) {
                byQty(names.second[slot], extras.second->qty[slot]);
                continue;
            }
            // The free-amount lines show their amount in yuan.
            const double amount = extras.second->price[slot];
            if (shownAmount(amount))
                text += names.second[slot] + QLatin1Char('<') + Catalogue::formatAmount(amount) + QStringLiteral("元> ");
        }
    }
    return text;
}

QStringList COrder::OpenListRow(const QString &table, const MenuNames &names, const ExtraPair &extras) const
{
    return {table, Catalogue::formatTime(m_time), m_clerk, Description(names, extras), OrderActions::numberText(m_id)};
}

// Amount lines leave the quantity empty and repeat the amount as price and sum. A dish line
// multiplies, so 3 at 12.5 comes to 37.5, rounded to the cent.
std::vector<COrder::Line> COrder::CheckoutLines(const OrderRow &order, const ExtraPair &extras, const MenuNames &names)
{
    std::vector<Line> lines;
    auto byQty = [&lines](const SlotNames &n, const OrderRow &row, int slot) {
        if (shownQty(row.qty[slot]))
            lines.push_back({n[slot], Catalogue::formatAmount(row.price[slot]), Catalogue::formatQty(row.qty[slot]),
                             Catalogue::formatAmount(Catalogue::roundToCent(row.qty[slot] * row.price[slot]))});
    };
    auto amount = [&lines](const QString &name, double value) {
        if (shownAmount(value))
            lines.push_back({name, Catalogue::formatAmount(value), QString(), Catalogue::formatAmount(value)});
    };
    for (int slot = 1; slot <= kLastDish; ++slot)
        byQty(names.main, order, slot);
    // Whether the first extra page is present decides between listing the extra dishes one by one
    // and the single sum from slot 37; doing both would count them twice.
    if (extras.first) {
        for (int slot = 1; slot <= kSlots; ++slot)
            byQty(names.first, *extras.first, slot);
        if (extras.second) {
            for (int slot = 1; slot <= kSlots; ++slot) {
                if (IsAmountLine(2, slot))
                    amount(names.second[slot], extras.second->price[slot]);
                else
                    byQty(names.second, *extras.second, slot);
            }
        }
    } else {
        // The extra dishes are no longer in the books: their sum stands for them.
        amount(names.main[kOtherDishes], order.price[kOtherDishes]);
    }
    // The deduction is stored negative and listed so.
    amount(names.main[kDeduction], order.price[kDeduction]);
    return lines;
}
