/*
 * Asks for the administrator's name and password on the first run. The constructor builds a dialog
 * of fixed size around two edits, and confirming copies their texts into members before closing.
 * Nothing is stored or checked here: the texts go on exactly as typed, even when empty.
 */
#include "admininit.h"

#include "ScreenSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Cadmininit::Cadmininit(QWidget *parent)
    : QDialog(parent)
    , m_editName(new QLineEdit(this))
    , m_editPassword(new QLineEdit(this))
{
    setObjectName(u"138"_s);
    setWindowTitle(u"初始化设置"_s);

    m_editName->setObjectName(u"1528"_s);
    m_editPassword->setObjectName(u"1529"_s);
    m_editPassword->setEchoMode(QLineEdit::Password);
    // The edits start from the members, and only accept() writes back to them.
    m_editName->setText(m_strName);
    m_editPassword->setText(m_strPassword);

    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"1"_s);
    // Makes Enter in either edit confirm, through the same accept() as a click.
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"2"_s);
    connect(ok, &QPushButton::clicked, this, &Cadmininit::accept);
    connect(cancel, &QPushButton::clicked, this, &Cadmininit::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(u"管理员："_s, this), 0, 0);
    fields->addWidget(m_editName, 0, 1);
    fields->addWidget(new QLabel(u"密码："_s, this), 1, 0);
    fields->addWidget(m_editPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(u"初次登录系统！请设置管理员名称和密码："_s, this));
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(u"请牢记以上设置，账号丢失将无法找回！"_s, this));
    // Holds the dialog at its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ScreenSize::FitDialog(this);
}

// Runs the copy first, so the members are current once the base class ends the dialog as accepted.
// Cancelling goes through reject() and leaves them as they were.
void Cadmininit::accept()
{
    m_strName = m_editName->text();
    m_strPassword = m_editPassword->text();
    QDialog::accept();
}
