#pragma once

#include "Recordset.h"

// The 80 columns shared by 主体表 and 暂存表: an order, or one extra-dish group of an order.
class COrderSet : public CRecordset
{
public:
    qint32 m_nNumber = 0;       // 编号
    QDateTime m_time;           // 时间
    QString m_strTable;         // 桌号: the clerk (主体表) or the owner key (暂存表)
    double m_dDishPrice[32] = {}; // 扁肉单价 .. 卤鸡腿单价, column order
    qint32 m_nDishQty[32] = {};   // 扁肉数量 .. 卤鸡腿数量, column order
    double m_dOther[6] = {};      // 其它1 .. 其它6
    qint32 m_nOtherQty[6] = {};   // 其它1数量 .. 其它6数量
    double m_dTotal = 0.0;        // 合计

    // The price and quantity members of menu slot 1..38.
    double &Price(int slot);
    qint32 &Qty(int slot);
    double Price(int slot) const { return const_cast<COrderSet *>(this)->Price(slot); }
    qint32 Qty(int slot) const { return const_cast<COrderSet *>(this)->Qty(slot); }

    QString GetDefaultConnect() const override;

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};
