/*
 * Replaces the administrator's password once the repeated new one agrees and the account and old
 * password are admitted; the account book receives a digest.
 */
#include "mmmodify.h"

#include "AccountBook.h"
#include "Accounts.h"
#include "Digest.h"
#include "OrderBook.h"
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
    // One connection serves both the check and the write.
    const Database::Handle books = COrderBook().Connection();
    bool nameMatches = false;
    const Accounts::Admission admission = Accounts::admitAdministrator(books, m_strAccount, m_strOld, &nameMatches);
    if (!nameMatches) {
        Ui::messageBox(u"管理员账号不正确！"_s, QMessageBox::Ok, this);
        return;
    }
    if (admission.admitted) {
        CAccountBook(books).SetAdministratorDigest(Digest::digest(m_strNew));
        Ui::messageBox(u"修改成功！"_s, QMessageBox::Ok, this);
        accept();
    } else {
        // A wrong old password closes the dialog, whereas a mismatch or a wrong account leaves it
        // open for correction.
        Ui::messageBox(u"密码不正确！"_s, QMessageBox::Ok, this);
        reject();
    }
}
