#pragma once

#include <QString>

// Column names of the order tables (主体表, 暂存表) and the expense table (支出表).
namespace Columns {

// The 32 dish words in the tables' column order.
extern const char16_t *const kDishWords[32];

// 主体表/暂存表 column names in column order, 80 of them.
QString orderColumn(int index);        // 0-based column index
QString expenseColumn(int index);      // 支出表, 0-based

} // namespace Columns
