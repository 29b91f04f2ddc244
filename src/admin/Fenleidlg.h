#pragma once

#include "ProfileTexts.h"

// "菜单分类设置" (dialog 150): the captions of the four menu groups.
class CFenleidlg : public CProfileTextsDlg
{
    Q_OBJECT

public:
    static constexpr int kMaxBytes = 12;
    explicit CFenleidlg(QWidget *parent = nullptr);
};
