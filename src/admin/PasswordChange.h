#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The form both password dialogs share: an account, the old password and the new one twice,
// with the form exchange of the four texts. The dialogs differ in what they check and store.
class CPasswordChange : public QDialog
{
    Q_OBJECT

protected:
    struct Form
    {
        const char16_t *name;  // the dialog's resource number
        const char16_t *title;
        const char16_t *accountLabel;
        int ids[4];            // account, old, new, again
        Qt::Alignment labelAlignment;
    };
    CPasswordChange(const Form &form, QWidget *parent);

    virtual void OnOK() = 0;
    void UpdateData(bool save);

    QLineEdit *m_editAccount;
    QLineEdit *m_editOld;
    QLineEdit *m_editNew;
    QLineEdit *m_editAgain;
    // The form as last read, for the account dialogs built on this one.
    QString m_strAccount;
    QString m_strOld;
    QString m_strNew;
    QString m_strAgain;
};
