/*
 * Translates slot numbers into the column names of orders and expenses, places open recordsets on
 * the row of a wanted list, and formats amounts, counts and times for display. Slots 1 to 32 and
 * 33 to 38 follow different naming rules, and the number is used directly as an index, so callers
 * must stay within the range. Rows are found by position from either end, which ties the move
 * functions to the sort order of the two statements and to the row counts checkLayout hands on.
 */
#include "Catalogue.h"

#include "Columns.h"
#include "DBException.h"
#include "Money.h"
#include "ShopBook.h"
#include "StoredTime.h"
#include "XMset.h"
#include "danjiaset.h"

#include <cmath>
#include <cstdio>


namespace Catalogue {

QString connectString()
{
    // Names the source that start-up registers.
    return QStringLiteral("ODBC;DSN=rovaze");
}

// Slots 25 to 28 swap two pairs: slot 25 gives 26 and slot 27 gives 24. Elsewhere the index is
// slot - 1, so slot 29 gives 28. The result indexes Columns::kDishWords, hence only slots 1 to 32
// may come here.
int dishIndex(int slot)
{
    switch (slot) {
    case 25: return 26; // 盒饭1
    case 26: return 27; // 盒饭2
    case 27: return 24; // 青菜1
    case 28: return 25; // 青菜2
    default: return slot - 1;
    }
}

QString priceColumn(int slot)
{
    if (slot <= 32)
        return QString::fromUtf16(Columns::kDishWords[dishIndex(slot)]) + QStringLiteral("单价");
    // Slot 33 becomes 其它1 and slot 38 becomes 其它6; these price columns carry no suffix, unlike
    // their quantity columns.
    return QStringLiteral("其它%1").arg(slot - 32);
}

QString qtyColumn(int slot)
{
    if (slot <= 32)
        return QString::fromUtf16(Columns::kDishWords[dishIndex(slot)]) + QStringLiteral("数量");
    return QStringLiteral("其它%1数量").arg(slot - 32);
}

// Expense columns are numbered straight through, without the reordering of dishIndex: item 1 is
// 名称1, item 33 is 其它1.
QString countColumn(int item)
{
    return item <= 32 ? QStringLiteral("名称%1").arg(item) : QStringLiteral("其它%1").arg(item - 32);
}

QString amountColumn(int item)
{
    // Amounts follow the counts in both number series: item 1 is 名称33, item 33 is 其它7 and item 38
    // is 其它12.
    return item <= 32 ? QStringLiteral("名称%1").arg(item + 32) : QStringLiteral("其它%1").arg(item - 26);
}

// Eight slots to a group: slot 8 gives 7 / 8 + 1 = 1, slot 9 gives 8 / 8 + 1 = 2.
int groupOf(int slot) { return slot <= 32 ? (slot - 1) / 8 + 1 : 0; }

namespace {

// A caption of the books; without books to read (a tool, a page tried on its own) the
// default stands, as it does for a caption never set.
QString shopCaption(const QString &column, const QString &fallback)
{
    try {
        return CShopBook::OnDataSource().Text(column, fallback);
    } catch (const CDBException &) {
        return fallback;
    }
}

} // namespace

QString menuGroupDefault(int group)
{
    static const char16_t *const defaults[4] = {u"分类1", u"粉面类", u"炖罐类", u"分类4"};
    return QString::fromUtf16(defaults[group - 1]);
}

QString expenseGroupDefault(int group)
{
    static const char16_t *const defaults[4] = {u"小吃原料", u"分类2", u"分类3", u"分类4"};
    return QString::fromUtf16(defaults[group - 1]);
}

QString menuGroupCaption(int group) { return shopCaption(CShopBook::MenuGroupColumn(group), menuGroupDefault(group)); }

QString expenseGroupCaption(int group)
{
    return shopCaption(CShopBook::ExpenseGroupColumn(group), expenseGroupDefault(group));
}

QString namesStatement() { return QStringLiteral("select * from 项目表 order by 序号"); }
QString pricesStatement() { return QStringLiteral("select * from 单价表 order by 编号"); }

void moveToExpenseNames(CXMset &names) { names.MoveFirst(); }

void moveToFirstExtraNames(CXMset &names)
{
    names.MoveFirst();
    names.MoveNext();
}

// Counted from the end, so rows inserted between the second and the second from last leave both
// ends' lists where they are.
void moveToMainNames(CXMset &names)
{
    names.MoveLast();
    names.MovePrev();
}

void moveToSecondExtraNames(CXMset &names) { names.MoveLast(); }

void moveToFirstExtraPrices(Cdanjiaset &prices) { prices.MoveFirst(); }

void moveToMainPrices(Cdanjiaset &prices)
{
    prices.MoveLast();
    prices.MovePrev();
}

void moveToSecondExtraPrices(Cdanjiaset &prices) { prices.MoveLast(); }

void moveToNames(CXMset &names, Menu menu)
{
    switch (menu) {
    case MainMenu:
        moveToMainNames(names);
        break;
    case FirstExtraMenu:
        moveToFirstExtraNames(names);
        break;
    case SecondExtraMenu:
        moveToSecondExtraNames(names);
        break;
    }
}

void moveToPrices(Cdanjiaset &prices, Menu menu)
{
    switch (menu) {
    case MainMenu:
        moveToMainPrices(prices);
        break;
    case FirstExtraMenu:
        moveToFirstExtraPrices(prices);
        break;
    case SecondExtraMenu:
        moveToSecondExtraPrices(prices);
        break;
    }
}

// Sums of doubles carry tiny errors: 0.1 + 0.2 comes back as the same double as 0.3. Something
// like -0.001 rounds to -0, which compares equal to 0 and is replaced by plain 0, so no sign
// reaches the text.
double roundToCent(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // never -0
}

QString checkLayout()
{
    CXMset names;
    names.Open(CRecordset::snapshot, namesStatement());
    Cdanjiaset prices;
    prices.Open(CRecordset::snapshot, pricesStatement());
    return layoutProblem(names.GetRecordCount(), prices.GetRecordCount());
}

// Most slots of most orders are empty: their zeros share one string.
QString formatAmount(double value)
{
    static const QString zero = QStringLiteral("0.0");
    // -0.0 also equals 0.0, so the sign bit is tested and a negative zero is left to
    // Money::format.
    if (value == 0.0 && !std::signbit(value))
        return zero;
    return Money::format(value);
}

QString formatQty(qint32 value)
{
    static const QString zero = QStringLiteral("0");
    return value == 0 ? zero : QString::number(value);
}

QString formatTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QDate d = time.date();
    const QTime t = time.time();
    return formatTime(d.year(), d.month(), d.day(), t.hour(), t.minute());
}

QString formatTime(int year, int month, int day, int hour, int minute)
{
    // By hand: a year's list formats tens of thousands of these.
    char buf[32];
    // The remainder of a negative year is negative in C++; adding 100 before the second % keeps it
    // within 0 to 99. 2024 gives 24.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d %02d:%02d", (year % 100 + 100) % 100, month, day, hour, minute);
    return QString::fromLatin1(buf);
}

QString formatFilterDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString storedTime(const QDateTime &time) { return StoredTime::format(time); }

QDateTime parseStoredTime(const QString &text) { return StoredTime::parse(text); }

} // namespace Catalogue
