#pragma once

#include "OrderSet.h"

// 主体表: orders, open ([合计] = 0) or settled.
class CTavoSet : public COrderSet
{
public:
    QString GetDefaultSQL() const override { return QStringLiteral("[主体表]"); }
};
