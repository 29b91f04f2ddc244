#pragma once

#include "ProfileTexts.h"

// "更改店铺名称" (dialog 147): the shop name, the heading of the receipt.
class Cmodidpm : public CProfileTextsDlg
{
    Q_OBJECT

public:
    explicit Cmodidpm(QWidget *parent = nullptr);
};
