#pragma once

#include "RowLayout.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class CXMset;
class Cdanjiaset;

// The menu catalogue: every list of dishes or expense items in 38 numbered slots, the rows
// of 项目表 and 单价表 that hold each list, the group captions and the display formats.
namespace Catalogue {

constexpr int kSlots = 38;

// Connect string of every recordset: the data source registered at start-up.
QString connectString();

// Index 0..31 of the dish word (column order) stored in menu slot 1..32. Slots 25 to 28
// are 盒饭1, 盒饭2, 青菜1, 青菜2, while the columns list the greens first.
int dishIndex(int slot);

// 主体表/暂存表 price and quantity column of menu slot 1..38.
QString priceColumn(int slot);
QString qtyColumn(int slot);

// 支出表 count and amount column of expense item 1..38.
QString countColumn(int item);
QString amountColumn(int item);

// Group 1..4 of a slot (slots 1..32), 0 for the other lines 33..38.
int groupOf(int slot);

// Captions of the four menu groups and the four expense groups, from the shop's details in
// the books, and what they are while the shop has not set them.
QString menuGroupCaption(int group);
QString expenseGroupCaption(int group);
QString menuGroupDefault(int group);
QString expenseGroupDefault(int group);

// The statements that read the two tables in row order.
QString namesStatement();   // "select * from 项目表 order by 序号"
QString pricesStatement();  // "select * from 单价表 order by 编号"

// Name rows of 项目表, reached by position. The recordset must be open on namesStatement().
void moveToExpenseNames(CXMset &names);      // first row
void moveToFirstExtraNames(CXMset &names);   // second row
void moveToMainNames(CXMset &names);         // second from last
void moveToSecondExtraNames(CXMset &names);  // last
// The three menus, and the name or price row that holds each.
enum Menu { MainMenu, FirstExtraMenu, SecondExtraMenu };
void moveToNames(CXMset &names, Menu menu);
void moveToPrices(Cdanjiaset &prices, Menu menu);
// Price rows of 单价表. The recordset must be open on pricesStatement().
void moveToFirstExtraPrices(Cdanjiaset &prices); // first row
void moveToMainPrices(Cdanjiaset &prices);       // second from last
void moveToSecondExtraPrices(Cdanjiaset &prices); // last

// A sum of money rounded to the cent: what is compared with 0, stored or shown.
double roundToCent(double value);

// Row layout of 项目表 and 单价表 (RowLayout.h says why it matters).
constexpr int kNameRows = RowLayout::kNameRows;
constexpr int kPriceRows = RowLayout::kPriceRows;
constexpr int kEarlierNameRows = RowLayout::kEarlierNameRows;
constexpr int kEarlierPriceRows = RowLayout::kEarlierPriceRows;

// Empty when the two tables have the current layout; otherwise the message to show before
// refusing the file: the earlier layout (or half of it) asks for update first, any other
// count is a file that neither program can serve.
QString layoutProblem(int nameRows, int priceRows);
// The same for the file at booksPath, counted over a read-only connection of its own:
// nothing is written, not even the journal mode. A file that cannot be read is a problem too.
QString layoutProblem(const QString &booksPath);
// The same for the books the recordsets use, through them. Throws CDBException.
QString checkLayout();

// Display formats: "%.1lf", "%d", "%y-%m-%d %H:%M"; day filters use "%Y-%m-%d".
QString formatAmount(double value);
QString formatQty(qint32 value);
QString formatTime(const QDateTime &time);
QString formatTime(int year, int month, int day, int hour, int minute);
QString formatFilterDate(const QDate &date);

// Date-times as the books keep them (StoredTime): "yyyy-MM-dd HH:mm:ss". Earlier files may
// lack the seconds; parseStoredTime reads both, and gives an invalid time for anything else.
QString storedTime(const QDateTime &time);
QDateTime parseStoredTime(const QString &text);

} // namespace Catalogue
