#pragma once

#include "Recordset.h"

namespace UpdateTool {

// 单价表, in the column layout tavo reads it with: 编号, then 单价1 .. 单价38.
class Cupdanjiaset : public CRecordset
{
public:
    qint32 m_nNumber = 0;     // 编号
    double m_dPrice[38] = {}; // 单价1 .. 单价38

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[单价表]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};

} // namespace UpdateTool
