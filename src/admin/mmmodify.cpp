#include "mmmodify.h"

#include "Digest.h"
#include "Profile.h"
#include "Ui.h"

using namespace Qt::StringLiterals;

Cmmmodify::Cmmmodify(QWidget *parent)
    : CPasswordChange({u"146", u"管理员密码更改", u"管理员账号：", {1535, 1536, 1537, 1538}, Qt::AlignRight}, parent)
{
}

void Cmmmodify::OnOK()
{
    UpdateData(true);
    // The repetition is checked before anything is said about the account.
    if (m_strNew != m_strAgain) {
        Ui::messageBox(u"两次密码输入不一样"_s, QMessageBox::Ok, this);
        return;
    }
    if (Profile::GetProfileString(u"xxx"_s, u"name"_s, u"noinit"_s) != m_strAccount) {
        Ui::messageBox(u"管理员账号不正确！"_s, QMessageBox::Ok, this);
        return;
    }
    if (Digest::verify(Profile::GetProfileString(u"xxx"_s, u"mima"_s, u"noinit"_s), m_strOld)) {
        Profile::WriteProfileString(u"xxx"_s, u"mima"_s, Digest::digest(m_strNew));
        Ui::messageBox(u"修改成功！"_s, QMessageBox::Ok, this);
        accept();
    } else {
        Ui::messageBox(u"密码不正确！"_s, QMessageBox::Ok, this);
        reject();
    }
}
