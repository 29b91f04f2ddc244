#pragma once

#include "Recordset.h"

// 单价表: one row per price list, read with "select * from 单价表 order by 编号".
class Cdanjiaset : public CRecordset
{
public:
    qint32 m_nNumber = 0;     // 编号
    double m_dPrice[38] = {}; // 单价1 .. 单价38

    double &Price(int slot) { return m_dPrice[slot - 1]; }

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[单价表]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};
