#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "管理员密码更改" (dialog 146): the administrator's new password, given the account and the
// old one. Says what happened in its own message boxes.
class Cmmmodify : public QDialog
{
    Q_OBJECT

public:
    explicit Cmmmodify(QWidget *parent = nullptr);

    QString m_strAccount;
    QString m_strOld;
    QString m_strNew;
    QString m_strAgain;

private:
    void OnOK();
    void UpdateData(bool save);

    QLineEdit *m_editAccount; // 1535
    QLineEdit *m_editOld;     // 1536
    QLineEdit *m_editNew;     // 1537
    QLineEdit *m_editAgain;   // 1538
};
