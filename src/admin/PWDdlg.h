#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "营业员密码修改" (dialog 133): a clerk's new password, given the old one. Never creates a
// clerk. Says what happened in its own message boxes.
class CPWDdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPWDdlg(QWidget *parent = nullptr);

    QString m_strAccount;
    QString m_strOld;
    QString m_strNew;
    QString m_strAgain;

private:
    void OnOK();
    void UpdateData(bool save);

    QLineEdit *m_editAccount; // 1005
    QLineEdit *m_editOld;     // 1004
    QLineEdit *m_editNew;     // 1006
    QLineEdit *m_editAgain;   // 1534
};
