#pragma once

#include "Recordset.h"

namespace UpdateTool {

// 项目表, in the column layout tavo reads it with: 序号, then 项目1 .. 项目38.
class CUpdateSet : public CRecordset
{
public:
    qint32 m_nSerial = 0;  // 序号
    QString m_strName[38]; // 项目1 .. 项目38

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[项目表]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};

// The data source both programs register at start; the recordsets reach the books through it.
QString dataSourceName();

} // namespace UpdateTool
