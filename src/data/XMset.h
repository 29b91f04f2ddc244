#pragma once

#include "Recordset.h"

// 项目表: one row per name list, read with "select * from 项目表 order by 序号".
class CXMset : public CRecordset
{
public:
    qint32 m_nSerial = 0;   // 序号
    QString m_strName[38];  // 项目1 .. 项目38

    QString &Name(int slot) { return m_strName[slot - 1]; }

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[项目表]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};
