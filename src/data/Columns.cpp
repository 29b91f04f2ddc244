/*
 * Turns a 0-based column index into the column's name, by ranges of the fixed column order; the
 * caller keeps the index within the table.
 */
#include "Columns.h"

namespace Columns {

const char16_t *const kDishWords[32] = {
    u"扁肉", u"蒸饺", u"水饺", u"炸饺", u"炸扁肉", u"芋饺", u"烧麦", u"金包银",
    u"拌面", u"清汤面", u"猪肉面", u"牛肉面", u"扁肉面", u"清汤粉", u"猪肉粉", u"牛肉粉",
    u"排骨", u"鸡肉", u"鸭肉", u"猪肚", u"猪脑", u"猪心", u"牛肉", u"鸽子",
    u"青菜1", u"青菜2", u"盒饭1", u"盒饭2", u"茶叶蛋", u"卤鸡爪", u"卤鸡翅", u"卤鸡腿",
};

// Prices fill 3 to 34 and quantities 35 to 66 in the same dish order, so 27 gives 青菜1单价 and 59
// gives 青菜1数量.
QString orderColumn(int index)
{
    if (index == 0)
        return QStringLiteral("编号");
    if (index == 1)
        return QStringLiteral("时间");
    if (index == 2)
        return QStringLiteral("桌号");
    if (index < 35)
        return QString::fromUtf16(kDishWords[index - 3]) + QStringLiteral("单价");
    if (index < 67)
        return QString::fromUtf16(kDishWords[index - 35]) + QStringLiteral("数量");
    if (index < 73)
        return QStringLiteral("其它%1").arg(index - 66);
    if (index < 79)
        return QStringLiteral("其它%1数量").arg(index - 72);
    return QStringLiteral("合计");
}

// 名称1 to 名称64 sit at 3 to 66 and 其它1 at 67, so 79 gives 其它13.
QString expenseColumn(int index)
{
    if (index == 0)
        return QStringLiteral("名称A");
    if (index == 1)
        return QStringLiteral("名称B");
    if (index == 2)
        return QStringLiteral("名称C");
    if (index < 67)
        return QStringLiteral("名称%1").arg(index - 2);
    return QStringLiteral("其它%1").arg(index - 66);
}

} // namespace Columns
