#include "PWDdlg.h"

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

CPWDdlg::CPWDdlg(QWidget *parent)
    : QDialog(parent)
    , m_editAccount(AdminParts::edit(1005, this))
    , m_editOld(AdminParts::passwordEdit(1004, this))
    , m_editNew(AdminParts::passwordEdit(1006, this))
    , m_editAgain(AdminParts::passwordEdit(1534, this))
{
    setObjectName(u"133"_s);
    setWindowTitle(u"营业员密码修改"_s);
    // A title bar without the system menu and its close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(10);
    const std::pair<const char16_t *, QLineEdit *> rows[] = {
        {u"营业员代号：", m_editAccount},
        {u"旧密码：", m_editOld},
        {u"新密码：", m_editNew},
        {u"再次输入新密码：", m_editAgain},
    };
    int row = 0;
    for (const auto &[label, edit] : rows) {
        fields->addWidget(new QLabel(QString::fromUtf16(label), this), row, 0, Qt::AlignCenter);
        fields->addWidget(edit, row++, 1);
    }
    fields->setColumnMinimumWidth(0, 120);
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

void CPWDdlg::UpdateData(bool save)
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

void CPWDdlg::OnOK()
{
    UpdateData(true);
    if (m_strNew != m_strAgain) {
        Ui::messageBox(u"两次密码输入不一样"_s, QMessageBox::Ok, this);
        return;
    }
    // An account that does not exist reads "noinit", which no digest equals.
    if (Digest::verify(Profile::GetProfileString(u"yyy"_s, m_strAccount, u"noinit"_s), m_strOld)) {
        Profile::WriteProfileString(u"yyy"_s, m_strAccount, Digest::digest(m_strNew));
        Ui::messageBox(u"修改成功！"_s, QMessageBox::Ok, this);
        accept();
    } else {
        Ui::messageBox(u"密码不正确！"_s, QMessageBox::Ok, this);
        reject();
    }
}
