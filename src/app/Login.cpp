/*
 * Asks for an account and a password in a frameless dialog and hands back what was typed. The
 * constructor builds the form once; confirming copies both edits into members, which the caller
 * reads through account() and password(). Nothing is checked here, so empty texts are handed on
 * too.
 */
#include "Login.h"

#include "ScreenSize.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CLogin::CLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_editAccount(new QLineEdit)
    , m_editPassword(new QLineEdit)
{
    setObjectName(u"134"_s);
    // Never shown (no caption bar); it names the window to the desktop and to tools.
    setWindowTitle(u"欢迎登录柳塘巷餐饮管理系统"_s);

    // A bordered pop-up: the border is a frame filling the dialog.
    auto *border = new QFrame(this);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(1);

    m_editAccount->setObjectName(u"1014"_s);
    m_editPassword->setObjectName(u"1015"_s);
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editAccount->setText(m_strAccount);
    m_editPassword->setText(m_strPassword);

    auto *ok = new QPushButton(u"确定"_s);
    ok->setObjectName(u"1"_s);
    // Enter in either edit presses this button and so goes through accept() like a click.
    ok->setDefault(true);
    auto *leave = new QPushButton(u"离开"_s);
    leave->setObjectName(u"2"_s);
    connect(ok, &QPushButton::clicked, this, &CLogin::accept);
    connect(leave, &QPushButton::clicked, this, &CLogin::reject);

    auto *welcome = new QLabel(u"欢迎登录柳塘巷餐饮管理系统"_s);
    welcome->setAlignment(Qt::AlignCenter);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(u"账号："_s), 0, 0);
    fields->addWidget(m_editAccount, 0, 1);
    fields->addWidget(new QLabel(u"密码："_s), 1, 0);
    fields->addWidget(m_editPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(leave);
    buttons->addStretch();

    auto *inner = new QVBoxLayout(border);
    inner->setContentsMargins(30, 20, 30, 20);
    inner->setSpacing(14);
    inner->addWidget(welcome);
    // Since inner is installed on border, this makes border the parent of the edits and labels
    // created without one, so they are deleted with the dialog.
    inner->addLayout(fields);
    inner->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    ScreenSize::FitDialog(this);
}

// Copies the texts before the base class closes the dialog, so they are ready when it reports
// acceptance. reject() skips the copy and leaves the pair of the last acceptance.
void CLogin::accept()
{
    m_strAccount = m_editAccount->text();
    m_strPassword = m_editPassword->text();
    QDialog::accept();
}
