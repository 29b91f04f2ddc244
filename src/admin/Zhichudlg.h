#pragma once

#include "ProfileTexts.h"

// "支出分类设置" (dialog 195): the captions of the four expense groups.
class CZhichudlg : public CProfileTextsDlg
{
    Q_OBJECT

public:
    static constexpr int kMaxBytes = 12;
    explicit CZhichudlg(QWidget *parent = nullptr);
};
