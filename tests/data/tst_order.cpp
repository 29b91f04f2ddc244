/*
 * Checks the arithmetic, state and printed text of COrder with table-driven Qt tests. Cases are
 * written as short texts: orderOf feeds them through the setters, while rowOf writes them into an
 * OrderRow, the form that FromBooks and CheckoutLines take. Qt runs a _data method before the test
 * of the same name, then calls that test once per row. QFETCH finds a column by name and type, so
 * both must agree between the two methods.
 */
#include "Order.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Slots of an order as "slot qty price" texts, so that each case reads as the form would.
using Lines = QStringList;

namespace {

// Slots not mentioned keep the state of a new order, so the amount lines still count once. A text
// needs three parts with single spaces between them, since the parts are indexed unchecked: "1 2
// 3" sets slot 1 to quantity 2 at 3.0.
COrder orderOf(const Lines &lines)
{
    COrder order;
    for (const QString &s : lines) {
        const QStringList p = s.split(u' ');
        order.SetQty(p[0].toInt(), p[1].toInt());
        order.SetPrice(p[0].toInt(), p[2].toDouble());
    }
    return order;
}

// Writes the arrays directly, without COrder in between, so signs stay as the books hold them: a
// deduction is given as "38 1 -1.5" here, but as a positive price in orderOf.
OrderRow rowOf(const Lines &lines)
{
    OrderRow row;
    for (const QString &s : lines) {
        const QStringList p = s.split(u' ');
        row.qty[p[0].toInt()] = p[1].toInt();
        row.price[p[0].toInt()] = p[2].toDouble();
    }
    return row;
}

// The prefix differs by group, so an expected text also proves which menu a name was taken from:
// slot 2 is 主2, 甲2 or 乙2.
MenuNames names()
{
    MenuNames n;
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        n.main.name[slot] = u"主%1"_s.arg(slot);
        n.first.name[slot] = u"甲%1"_s.arg(slot);
        n.second.name[slot] = u"乙%1"_s.arg(slot);
    }
    return n;
}

} // namespace

class tst_Order : public QObject
{
    Q_OBJECT

private slots:
    void kinds();
    void totals_data();
    void totals();
    void otherDishesAmount_data();
    void otherDishesAmount();
    void openOrSettled_data();
    void openOrSettled();
    void description_data();
    void description();
    void checkoutLines_data();
    void checkoutLines();
};

void tst_Order::kinds()
{
    for (int slot = 1; slot <= COrder::kLastDish; ++slot)
        QVERIFY(COrder::KindOf(slot) == COrder::Kind::Dish);
    // Plain numbers rather than the constants, so that a shifted slot layout fails here.
    QVERIFY(COrder::KindOf(37) == COrder::Kind::OtherDishes);
    QVERIFY(COrder::KindOf(38) == COrder::Kind::Deduction);
    // The first argument is the extra group. The first group has no amount line even at 38, while
    // the second has them from 36 on.
    QVERIFY(!COrder::IsAmountLine(1, 38));
    QVERIFY(!COrder::IsAmountLine(2, 35));
    QVERIFY(COrder::IsAmountLine(2, 36) && COrder::IsAmountLine(2, 38));
    // A new order: nothing ordered, the amount lines counting once.
    const COrder fresh;
    QCOMPARE(fresh.Qty(1), 0);
    QCOMPARE(fresh.Qty(37), 1);
    QCOMPARE(fresh.Qty(38), 1);
    QCOMPARE(fresh.Total(), 0.0);
}

// The gross leaves out slot 38, and the discount is taken from the gross, not the total. In
// "deduction", 2 * 3 + 1 * 10 gives 16, the total is 16 - 3.2 = 12.8, and two tenths off is still
// 16 * 0.2 = 3.2.
void tst_Order::totals_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("twoTenthsOff"); // the deduction of "打8折"

    QTest::newRow("nothing") << Lines{} << 0.0 << 0.0 << 0.0;
    QTest::newRow("dishes") << Lines{u"1 2 3"_s, u"2 1 10"_s} << 16.0 << 16.0 << 3.2;
    QTest::newRow("last dish slot") << Lines{u"36 3 1.5"_s} << 4.5 << 4.5 << 0.9;
    QTest::newRow("other dishes count") << Lines{u"1 1 3"_s, u"37 1 7.3"_s} << 10.3 << 10.3 << 2.06;
    QTest::newRow("other dishes by their quantity") << Lines{u"37 2 1.5"_s} << 3.0 << 3.0 << 0.6;
    QTest::newRow("other dishes alone") << Lines{u"37 1 0.1"_s} << 0.1 << 0.1 << 0.02;
    QTest::newRow("deduction") << Lines{u"1 2 3"_s, u"2 1 10"_s, u"38 1 3.2"_s} << 16.0 << 12.8 << 3.2;
    QTest::newRow("deduction not in the gross") << Lines{u"38 1 5"_s} << 0.0 << -5.0 << 0.0;
    QTest::newRow("deduction above the dishes") << Lines{u"1 1 3"_s, u"38 1 5"_s} << 3.0 << -2.0 << 0.6;
    QTest::newRow("deduction of quantity 0") << Lines{u"1 1 3"_s, u"38 0 5"_s} << 3.0 << 3.0 << 0.6;
    QTest::newRow("deduction equal to the dishes") << Lines{u"3 3 12.3"_s, u"38 1 36.9"_s} << 36.9 << 0.0 << 7.38;
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so without rounding a tiny remainder would
    // be left instead of zero.
    QTest::newRow("noise of tenths") << Lines{u"1 1 0.1"_s, u"2 1 0.2"_s, u"38 1 0.3"_s} << 0.3 << 0.0 << 0.06;
    // 0.125 is exact in binary and thus a true tie. It goes to 0.13, and its negative below to
    // -0.13: ties round away from zero.
    QTest::newRow("to the cent, up") << Lines{u"1 1 0.125"_s} << 0.125 << 0.13 << 0.025;
    QTest::newRow("to the cent, down") << Lines{u"1 3 0.333"_s} << 0.999 << 1.0 << 0.1998;
    QTest::newRow("negative to the cent") << Lines{u"38 1 0.125"_s} << 0.0 << -0.13 << 0.0;
    QTest::newRow("unnamed slots count") << Lines{u"33 1 2"_s, u"35 2 1"_s} << 4.0 << 4.0 << 0.8;
}

void tst_Order::totals()
{
    QFETCH(Lines, lines);
    QFETCH(double, gross);
    QFETCH(double, total);
    QFETCH(double, twoTenthsOff);
    const COrder order = orderOf(lines);
    // The gross is not rounded to the cent (0.999 stays 0.999), hence a tolerance here.
    QVERIFY(std::fabs(order.Gross() - gross) < 1e-9);
    QCOMPARE(order.Total(), total);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign needs its own check.
    QVERIFY2(!std::signbit(order.Total()) || order.Total() != 0.0, "a zero total is never -0");
    QVERIFY(std::fabs(order.DiscountDeduction(2) - twoTenthsOff) < 1e-9);
    QCOMPARE(order.DiscountDeduction(0), 0.0);
}

// The sum is charged to one decimal. 12.25 is an exact tie and must give 12.3, where rounding half
// to even would give 12.2.
void tst_Order::otherDishesAmount_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("charged");
    QTest::newRow("two decimals") << 7.33 << 7.3;
    QTest::newRow("up") << 7.36 << 7.4;
    QTest::newRow("binary tie") << 12.25 << 12.3;
    QTest::newRow("one decimal") << 4.5 << 4.5;
    QTest::newRow("whole") << 40.0 << 40.0;
    QTest::newRow("below a tenth") << 0.04 << 0.0;
    QTest::newRow("negative below a tenth") << -0.04 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("sum of noise") << 0.1 + 0.2 << 0.3;
    QTest::newRow("large") << 999999.96 << 1000000.0;
}

void tst_Order::otherDishesAmount()
{
    QFETCH(double, sum);
    QFETCH(double, charged);
    QCOMPARE(COrder::OtherDishesAmount(sum), charged);
    // Rounding -0.04 can yield -0.0, which the comparison above would let through.
    QVERIFY(!std::signbit(COrder::OtherDishesAmount(sum)) || charged < 0.0);
    // Set on an order it is what the order charges.
    COrder order;
    order.SetOtherDishes(sum);
    QCOMPARE(order.Price(COrder::kOtherDishes), charged);
    QCOMPARE(order.Total(), charged);
}

// The state follows from the number and the stored total: number 0 is neither open nor settled,
// otherwise a total of exactly 0 means open and any other, even a negative one, settled.
void tst_Order::openOrSettled_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("storedTotal");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("settled");
    QTest::newRow("open") << 7 << 0.0 << true << false;
    QTest::newRow("settled") << 7 << 16.0 << false << true;
    QTest::newRow("settled below zero") << 7 << -2.0 << false << true;
    QTest::newRow("settled at a cent") << 7 << 0.01 << false << true;
    QTest::newRow("not in the books") << 0 << 0.0 << false << false;
}

void tst_Order::openOrSettled()
{
    QFETCH(int, id);
    QFETCH(double, storedTotal);
    QFETCH(bool, open);
    QFETCH(bool, settled);
    // The expected 9.0 is 2 * 3 + 4.5 - 1.5, computed from the slots whatever total is stored.
    OrderRow row = rowOf({u"1 2 3"_s, u"37 1 4.5"_s, u"38 1 -1.5"_s});
    row.number = id;
    row.total = storedTotal;
    row.table = u"小王"_s;
    const COrder order = COrder::FromBooks(row);
    QCOMPARE(order.IsOpen(), open);
    QCOMPARE(order.IsSettled(), settled);
    QCOMPARE(order.Id(), qint64(id));
    QCOMPARE(order.Clerk(), u"小王"_s);
    // The books hold the deduction negative; the form positive.
    QCOMPARE(order.Price(38), 1.5);
    QCOMPARE(order.Total(), 9.0);
    // Turning the sign of a zero deduction would give -0.0, so a plain zero is required.
    row.price[38] = 0.0;
    QVERIFY(!std::signbit(COrder::FromBooks(row).Price(38)));
}

void tst_Order::description_data()
{
    QTest::addColumn<Lines>("order");
    QTest::addColumn<Lines>("first");  // empty: no first group row
    QTest::addColumn<Lines>("second"); // empty: no second group row
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << Lines{} << Lines{} << Lines{} << QString();
    QTest::newRow("dishes by quantity") << Lines{u"1 2 3"_s, u"9 1 5"_s, u"4 0 8"_s} << Lines{} << Lines{}
                                        << u"主1<2> 主9<1> "_s;
    QTest::newRow("amount lines never") << Lines{u"36 1 3"_s, u"37 1 7.3"_s, u"38 1 -2"_s} << Lines{} << Lines{}
                                        << u"主36<1> "_s;
    QTest::newRow("extra groups") << Lines{u"1 1 3"_s} << Lines{u"38 3 2"_s, u"2 0 1"_s}
                                  << Lines{u"2 1 6"_s, u"35 2 1"_s, u"36 1 12.5"_s, u"37 1 0.04"_s, u"38 1 7.33"_s}
                                  << u"主1<1> 甲38<3> 乙2<1> 乙35<2> 乙36<12.5元> 乙38<7.3元> "_s;
    QTest::newRow("amount lines by amount, not quantity") << Lines{} << Lines{u"1 0 0"_s} << Lines{u"36 0 2"_s, u"37 5 0"_s}
                                                           << u"乙36<2.0元> "_s;
}

void tst_Order::description()
{
    QFETCH(Lines, order);
    QFETCH(Lines, first);
    QFETCH(Lines, second);
    QFETCH(QString, text);
    ExtraPair extras;
    // An empty list leaves the group unset, which differs from a row with nothing ordered, such as
    // "1 0 0".
    if (!first.isEmpty())
        extras.first = rowOf(first);
    if (!second.isEmpty())
        extras.second = rowOf(second);
    OrderRow row = rowOf(order);
    row.number = 12;
    row.table = u"小王"_s;
    row.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
    const COrder o = COrder::FromBooks(row);
    QCOMPARE(o.Description(names(), extras), text);
    QCOMPARE(o.OpenListRow(u"3号"_s, names(), extras), (QStringList{u"3号"_s, u"26-03-04 05:06"_s, u"小王"_s, text, u"12"_s}));
}

// With extras, their own lines replace the order's slot 37, and the deduction still comes last.
// Amount lines have an empty quantity and are dropped at zero. For 3 at 2.25 the amount is 6.75,
// shown as 6.8; the shown price 2.3 would have given 6.9.
void tst_Order::checkoutLines_data()
{
    QTest::addColumn<Lines>("order");
    QTest::addColumn<bool>("withExtras");
    QTest::addColumn<QStringList>("lines"); // kind|price|qty|amount
    const Lines order{u"1 2 3"_s, u"5 1 2.5"_s, u"37 1 7.3"_s, u"38 1 -1.5"_s};
    QTest::newRow("settled with its extras") << order << true
                                             << QStringList{u"主1|3.0|2|6.0"_s, u"主5|2.5|1|2.5"_s, u"甲2|4.0|1|4.0"_s,
                                                            u"乙3|1.0|2|2.0"_s, u"乙37|7.3||7.3"_s, u"主38|-1.5||-1.5"_s};
    QTest::newRow("reprint: the extras' sum") << order << false
                                              << QStringList{u"主1|3.0|2|6.0"_s, u"主5|2.5|1|2.5"_s, u"主37|7.3||7.3"_s,
                                                             u"主38|-1.5||-1.5"_s};
    QTest::newRow("no deduction, no extras") << Lines{u"1 1 3"_s, u"37 1 0"_s, u"38 1 0"_s} << false
                                             << QStringList{u"主1|3.0|1|3.0"_s};
    // The amount is quantity times the price itself, not its one-decimal text.
    QTest::newRow("amount from the price, not its text") << Lines{u"1 3 2.25"_s, u"2 -1 4.0"_s} << false
                                                         << QStringList{u"主1|2.3|3|6.8"_s, u"主2|4.0|-1|-4.0"_s};
}

void tst_Order::checkoutLines()
{
    QFETCH(Lines, order);
    QFETCH(bool, withExtras);
    QFETCH(QStringList, lines);
    ExtraPair extras;
    if (withExtras) {
        extras.first = rowOf({u"2 1 4"_s});
        extras.second = rowOf({u"3 2 1"_s, u"37 1 7.3"_s});
    }
    // Joined into one text per line, so a single comparison covers order, count and content, and
    // an empty quantity shows as "||".
    QStringList shown;
    for (const COrder::Line &l : COrder::CheckoutLines(rowOf(order), extras, names()))
        shown << l.kind + u'|' + l.price + u'|' + l.qty + u'|' + l.amount;
    QCOMPARE(shown, lines);
}

// Runs without an application object. The moc file must be included because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_APPLESS_MAIN(tst_Order)
#include "tst_order.moc"
