#pragma once

#include "OrderSet.h"

// 暂存表: the extra-dish groups of orders, up to two rows per order.
class Ctempset : public COrderSet
{
public:
    QString GetDefaultSQL() const override { return QStringLiteral("[暂存表]"); }
};
