#pragma once

#include "ProfileTexts.h"

// "更改店铺名称" (dialog 194, the caption of dialog 147): the shop's telephone number.
class Cmodidh : public CProfileTextsDlg
{
    Q_OBJECT

public:
    explicit Cmodidh(QWidget *parent = nullptr);
};
