#pragma once

#include "Recordset.h"

// PASSWORD: the table label of each open order (it holds no passwords).
class CPWDset : public CRecordset
{
public:
    QString m_strUser;     // USER: table label
    QString m_strPassword; // PASSWORD: the order's 编号 as text
    QString m_strID;       // ID: unused

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[PASSWORD]"); }

protected:
    void DoFieldExchange(CFieldExchange &fx) override;
};
