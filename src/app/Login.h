#pragma once

#include <QDialog>

class QLineEdit;

// Dialog 134: account and password at start-up. One object serves every attempt of a
// start-up, so a refused attempt leaves the typed texts in place.
class CLogin : public QDialog
{
    Q_OBJECT

public:
    explicit CLogin(QWidget *parent = nullptr);

    QString account() const { return m_strAccount; }
    QString password() const { return m_strPassword; }

    void accept() override;

private:
    QString m_strAccount;
    QString m_strPassword;
    QLineEdit *m_editAccount;
    QLineEdit *m_editPassword;
};
