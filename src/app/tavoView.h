#pragma once

#include <QWidget>

#include <array>
#include <functional>

class CTabSheet;

// The form of the main window: the tab control with the six working pages, the
// administrator mode flag and the gate that keeps tabs 1, 3 and 4 closed without it.
class CTavoView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPages = 6;
    enum Tab { Ordering, Records, ExpenseEntry, ExpenseRecords, Statistics, Settings };

    // The pages live in rooms above this one, so the program's assembly makes them and
    // hands them their references to one another.
    struct PageFactory
    {
        // Makes the page of a tab (0 to 5) as a child of the view, which owns it.
        std::function<QWidget *(int tab, CTavoView *view)> create;
        // Runs once the pages are under their tabs: sets the references between pages.
        std::function<void(CTavoView *view)> link;
    };

    explicit CTavoView(const PageFactory &factory, QWidget *parent = nullptr);

    void OnInitialUpdate();

    CTabSheet *tabSheet() const { return m_TabSheet; }
    QWidget *page(int tab) const;

    bool adminMode() const { return m_bAdmin; }
    void setAdminMode(bool on) { m_bAdmin = on; }
    int lastSelectedTab() const { return m_nLastTab; }

    // "修改记录" on the business records page: the ordering page loads the selected settled
    // order and comes to the front in its correcting state.
    void ShowOrderCorrection();
    // "修改记录" on the expense records page: the expense entry page loads the selected
    // record and comes to the front ready to finish the modification.
    void ShowExpenseModification();

    // The page steps of the two operations above, filled by the assembly once the pages
    // that do the work exist; an empty step does nothing.
    struct Hooks
    {
        std::function<void()> loadSettledOrder;     // before the ordering page is selected
        std::function<void()> showFinishCorrection; // after it is selected
        std::function<void()> loadSelectedExpense;  // before the expense entry page is selected
        std::function<void()> enterExpenseModify;   // after it is selected
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

private:
    void OnSelchangeTab();

    PageFactory m_factory;
    Hooks m_hooks;
    CTabSheet *m_TabSheet;
    std::array<QWidget *, kPages> m_pPages{};
    bool m_bAdmin = false;
    int m_nLastTab = 0;
};
