#pragma once

#include <QWidget>

#include <array>

class CTavoView;
class QLineEdit;
class QPushButton;

// Tab page 5, "系统设置" (dialog 196): the administrator logs in and out here, and while
// logged in it launches the administration dialogs.
class Cdenglu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAdminButtons = 10;

    explicit Cdenglu(QWidget *parent = nullptr);

    // Set by the view once its pages exist.
    void setMainView(CTavoView *view) { m_pMainView = view; }

private:
    void OnLogin();
    void OnLogout();
    void UpdateData(bool save);
    void setLoggedIn(bool in);

    CTavoView *m_pMainView = nullptr;
    QString m_strName;
    QString m_strPassword;
    QString m_strCaption;

    QLineEdit *m_editName;
    QLineEdit *m_editCaption;
    QLineEdit *m_editPassword;
    QPushButton *m_btnLogin;
    QPushButton *m_btnLogout;
    std::array<QPushButton *, kAdminButtons> m_adminButtons{};
};
