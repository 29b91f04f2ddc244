#pragma once

#include <QDialog>

class QLineEdit;

// Dialog 138: the first run sets the administrator's name and password. Empty texts are
// accepted.
class Cadmininit : public QDialog
{
    Q_OBJECT

public:
    explicit Cadmininit(QWidget *parent = nullptr);

    QString name() const { return m_strName; }
    QString password() const { return m_strPassword; }

    void accept() override;

private:
    QString m_strName;
    QString m_strPassword;
    QLineEdit *m_editName;
    QLineEdit *m_editPassword;
};
