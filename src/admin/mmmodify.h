#pragma once

#include "PasswordChange.h"

// "管理员密码更改" (dialog 146): the administrator's new password, given the account and the
// old one. Says what happened in its own message boxes.
class Cmmmodify : public CPasswordChange
{
    Q_OBJECT

public:
    explicit Cmmmodify(QWidget *parent = nullptr);

private:
    void OnOK() override;
};
