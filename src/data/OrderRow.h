#pragma once

#include <QDateTime>
#include <QString>

class COrderSet;

// A copy of one 主体表 or 暂存表 row, by menu slot, that outlives the cursor it came from.
struct OrderRow
{
    qint32 number = 0;
    QDateTime time;
    QString table;
    qint32 qty[39] = {};   // by slot 1..38; [0] unused
    double price[39] = {}; // by slot 1..38; [0] unused
    double total = 0.0;

    static OrderRow from(const COrderSet &set);
};
