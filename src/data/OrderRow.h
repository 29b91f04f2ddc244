#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class COrderSet;

// A copy of one 主体表 or 暂存表 row, by menu slot, that outlives the cursor it came from.
struct OrderRow
{
    qint64 number = 0; // 编号
    QDateTime time;
    QString table;
    qint32 qty[39] = {};   // by slot 1..38; [0] unused
    double price[39] = {}; // by slot 1..38; [0] unused
    double total = 0.0;

    static OrderRow from(const COrderSet &set);
};

// The extra-dish pair of an order in 暂存表: the first group row names the order in 桌号,
// the second names the first as "z" + its 编号.
struct ExtraPair
{
    std::optional<OrderRow> first;
    std::optional<OrderRow> second;
};

// An order with what the open-order list shows of it.
struct OpenOrder
{
    OrderRow order;
    QString table; // the table marker's label, empty without one
    ExtraPair extras;
};
