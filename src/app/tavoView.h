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

private:
    void OnSelchangeTab();

    PageFactory m_factory;
    CTabSheet *m_TabSheet;
    std::array<QWidget *, kPages> m_pPages{};
    bool m_bAdmin = false;
    int m_nLastTab = 0;
};
