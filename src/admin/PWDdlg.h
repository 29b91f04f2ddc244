#pragma once

#include "PasswordChange.h"

// "营业员密码修改" (dialog 133): a clerk's new password, given the old one. Never creates a
// clerk. Says what happened in its own message boxes.
class CPWDdlg : public CPasswordChange
{
    Q_OBJECT

public:
    explicit CPWDdlg(QWidget *parent = nullptr);

private:
    void OnOK() override;
};
