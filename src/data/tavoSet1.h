#pragma once

#include "Recordset.h"

// 支出表: one row per expense entry.
class CtavoSet1 : public CRecordset
{
public:
    qint32 m_nNumber = 0;          // 名称A
    QDateTime m_time;              // 名称B
    QString m_strNote;             // 名称C
    qint32 m_nCount[32] = {};      // 名称1 .. 名称32
    double m_dAmount[32] = {};     // 名称33 .. 名称64
    qint32 m_nOtherCount[6] = {};  // 其它1 .. 其它6
    double m_dOtherAmount[6] = {}; // 其它7 .. 其它12
    double m_dTotal = 0.0;         // 其它13

    // Count and amount of expense item 1..38.
    qint32 &Count(int item) { return item <= 32 ? m_nCount[item - 1] : m_nOtherCount[item - 33]; }
    double &Amount(int item) { return item <= 32 ? m_dAmount[item - 1] : m_dOtherAmount[item - 33]; }

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[支出表]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};
