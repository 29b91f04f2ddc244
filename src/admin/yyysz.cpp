/*
 * Asks for a clerk's account and password and hands both to the caller, storing nothing itself.
 * The edits hold the text while the dialog is open, and accept copies it into the members behind
 * Account() and Password(). The caller reads those after the modal run and does the checking and
 * saving.
 */
#include "yyysz.h"

#include "AdminParts.h"
#include "ScreenSize.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Cyyysz::Cyyysz(QWidget *parent)
    : QDialog(parent)
    , m_editAccount(AdminParts::edit(1530, this))
    , m_editPassword(AdminParts::passwordEdit(1531, this))
{
    setObjectName(u"144"_s);
    setWindowTitle(u"设置营业员"_s);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(u"营业员代号："_s, this), 0, 0, Qt::AlignRight);
    fields->addWidget(m_editAccount, 0, 1);
    fields->addWidget(new QLabel(u"密码："_s, this), 1, 0, Qt::AlignRight);
    fields->addWidget(m_editPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(u"添加营业员（或修改密码）："_s, this));
    layout->addLayout(fields);
    layout->addWidget(new QLabel(u"输入新代号则添加一个营业员，"_s, this));
    layout->addWidget(new QLabel(u"输入已存在的代号则修改其密码"_s, this));
    QPushButton *ok = AdminParts::addOkCancel(this, layout, u"确定"_s);
    connect(ok, &QPushButton::clicked, this, &Cyyysz::accept);
    // The dialog keeps its layout's preferred size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_editAccount->setText(m_strAccount);
    m_editPassword->setText(m_strPassword);
    ScreenSize::FitDialog(this);
}

// The copies are taken before QDialog::accept ends the modal run; a cancelled dialog leaves both
// strings empty.
void Cyyysz::accept()
{
    m_strAccount = m_editAccount->text();
    m_strPassword = m_editPassword->text();
    QDialog::accept();
}
