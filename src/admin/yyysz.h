#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "设置营业员" (dialog 144): a clerk's account and password. The settings page adds the
// clerk, or sets the password of an existing one, once the dialog returns Accepted.
class Cyyysz : public QDialog
{
    Q_OBJECT

public:
    explicit Cyyysz(QWidget *parent = nullptr);

    // The clerk's account and password as accepted.
    QString Account() const { return m_strAccount; }
    QString Password() const { return m_strPassword; }

    void accept() override;

private:
    QString m_strAccount;
    QString m_strPassword;
    QLineEdit *m_editAccount;  // 1530
    QLineEdit *m_editPassword; // 1531
};
