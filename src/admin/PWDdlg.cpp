#include "PWDdlg.h"

#include "AccountBook.h"
#include "Digest.h"
#include "OrderBook.h"
#include "Ui.h"

using namespace Qt::StringLiterals;

CPWDdlg::CPWDdlg(QWidget *parent)
    : CPasswordChange({u"133", u"营业员密码修改", u"营业员代号：", {1005, 1004, 1006, 1534}, Qt::AlignCenter}, parent)
{
    // A title bar without the system menu and its close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CPWDdlg::OnOK()
{
    UpdateData(true);
    if (m_strNew != m_strAgain) {
        Ui::messageBox(u"两次密码输入不一样"_s, QMessageBox::Ok, this);
        return;
    }
    // An account that does not exist is never a clerk here: this dialog creates none.
    const CAccountBook book(COrderBook().Connection());
    const std::optional<QString> stored = book.ClerkDigest(m_strAccount);
    if (stored && Digest::verify(*stored, m_strOld)) {
        book.SetClerk(m_strAccount, Digest::digest(m_strNew));
        Ui::messageBox(u"修改成功！"_s, QMessageBox::Ok, this);
        accept();
    } else {
        Ui::messageBox(u"密码不正确！"_s, QMessageBox::Ok, this);
        reject();
    }
}
