#include "mmmodify.h"

#include "AdminParts.h"
#include "Digest.h"
#include "Profile.h"
#include "Ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Cmmmodify::Cmmmodify(QWidget *parent)
    : QDialog(parent)
    , m_editAccount(AdminParts::edit(1535, this))
    , m_editOld(AdminParts::passwordEdit(1536, this))
    , m_editNew(AdminParts::passwordEdit(1537, this))
    , m_editAgain(AdminParts::passwordEdit(1538, this))
{
    setObjectName(u"146"_s);
    setWindowTitle(u"管理员密码更改"_s);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(10);
    const std::pair<const char16_t *, QLineEdit *> rows[] = {
        {u"管理员账号：", m_editAccount},
        {u"旧密码：", m_editOld},
        {u"新密码：", m_editNew},
        {u"再次输入新密码：", m_editAgain},
    };
    int row = 0;
    for (const auto &[label, edit] : rows) {
        fields->addWidget(new QLabel(QString::fromUtf16(label), this), row, 0, Qt::AlignRight);
        fields->addWidget(edit, row++, 1);
    }
    fields->setColumnMinimumWidth(1, 180);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(fields);
    QPushButton *ok = AdminParts::addOkCancel(this, layout, u"确定"_s);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateData(false);
}

void Cmmmodify::UpdateData(bool save)
{
    if (save) {
        m_strAccount = m_editAccount->text();
        m_strOld = m_editOld->text();
        m_strNew = m_editNew->text();
        m_strAgain = m_editAgain->text();
    } else {
        m_editAccount->setText(m_strAccount);
        m_editOld->setText(m_strOld);
        m_editNew->setText(m_strNew);
        m_editAgain->setText(m_strAgain);
    }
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
