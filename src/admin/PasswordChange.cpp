/*
 * Lays out the account and three password fields and moves their texts between widgets and
 * members. OK runs the derived dialog's OnOK inside Ui::guarded. OnOK must call UpdateData(true)
 * before it reads the m_str members, and has to close the dialog itself, since nothing here does.
 */
#include "PasswordChange.h"

#include "AdminParts.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CPasswordChange::CPasswordChange(const Form &form, QWidget *parent)
    : QDialog(parent)
    , m_editAccount(AdminParts::edit(form.ids[0], this))
    , m_editOld(AdminParts::passwordEdit(form.ids[1], this))
    , m_editNew(AdminParts::passwordEdit(form.ids[2], this))
    , m_editAgain(AdminParts::passwordEdit(form.ids[3], this))
{
    setObjectName(QString::fromUtf16(form.name));
    setWindowTitle(QString::fromUtf16(form.title));

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(10);
    const std::pair<const char16_t *, QLineEdit *> rows[] = {
        {form.accountLabel, m_editAccount},
        {u"旧密码：", m_editOld},
        {u"新密码：", m_editNew},
        {u"再次输入新密码：", m_editAgain},
    };
    int row = 0;
    for (const auto &[label, edit] : rows) {
        // The row advances in the second call, so a label and its edit share one.
        fields->addWidget(new QLabel(QString::fromUtf16(label), this), row, 0, form.labelAlignment);
        fields->addWidget(edit, row++, 1);
    }
    fields->setColumnMinimumWidth(0, 120);
    fields->setColumnMinimumWidth(1, 180);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(fields);
    QPushButton *ok = AdminParts::addOkCancel(this, layout, u"确定"_s);
    // OnOK is pure virtual here; it is reached on a click, when the derived dialog is fully built.
    connect(ok, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnOK(); }, this); });
    layout->setSizeConstraint(QLayout::SetFixedSize);
    UpdateData(false);
    ScreenSize::FitDialog(this);
}

// True reads the edits into the members, false writes them back. Texts are taken exactly as typed,
// so a blank at the end of a password counts.
void CPasswordChange::UpdateData(bool save)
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
