#pragma once

#include <QWidget>

#include <array>
#include <functional>

class BooksEvents;
class QLineEdit;
class QPushButton;

// Tab page 5, "系统设置" (dialog 196): the administrator logs in and out here, and while
// logged in it launches the administration dialogs.
class Cdenglu : public QWidget
{
    Q_OBJECT

public:
    // The ten of the administration dialogs, the safety net of the books, the shop's tables,
    // then the receipt printer.
    static constexpr int kAdminButtons = 18;

    explicit Cdenglu(QWidget *parent = nullptr);

    // What the main view does at a login, set by the program once the pages exist: the
    // program enters or leaves the administrator's mode; after a login the tab the person
    // last chose comes to the front.
    void SetLoginSteps(std::function<void(bool admin)> setAdminMode, std::function<void()> showLastTab)
    {
        m_fnSetAdminMode = std::move(setAdminMode);
        m_fnShowLastTab = std::move(showLastTab);
    }
    // Where the dialogs' changes to the books are told (set by the program).
    void SetEvents(BooksEvents *events) { m_events = events; }
    // "离线冲突": the list of a till that works offline (set by the program for books on a server).
    void SetOfflineConflicts(std::function<void()> show) { m_fnOfflineConflicts = std::move(show); }

private:
    std::function<void(bool admin)> m_fnSetAdminMode;
    std::function<void()> m_fnShowLastTab;
    std::function<void()> m_fnOfflineConflicts;

    struct AdminButton
    {
        int id;
        const char16_t *caption;
        void (Cdenglu::*launch)();
    };
    static const AdminButton kButtons[kAdminButtons];

    // The launchers of the administration buttons: each runs its dialog modally.
    void OnAdminPassword();
    void OnOfflineConflicts();
    void OnShopName();
    void OnShopPhone();
    void OnClerk();
    void OnClerkPassword();
    void OnMenuGroups();
    void OnExpenseGroups();
    void OnDishNames();
    void OnPrices();
    void OnExpenseItems();
    void OnBackups();
    void OnChanges();
    void OnTables();
    void OnPaymentWays();
    void OnReceiptPrinter();
    void OnQuickNotes();
    void OnKitchenPrinters();
    // A dialog of profile settings: written, and confirmed, once it returns Accepted.
    template<class Dialog>
    void RunProfileDialog();
    // A dialog of the shop's details: written to the books, and confirmed, once it returns
    // Accepted.
    template<class Dialog>
    void RunShopDialog();
    // A dialog on the rows of 项目表 and 单价表: it opens only when it could read them.
    template<class Dialog>
    void RunCatalogueDialog();

    void OnLogin();
    void OnLogout();
    void UpdateData(bool save);
    void setLoggedIn(bool in);

    BooksEvents *m_events = nullptr;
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
