/*
 * Creates the pages through a factory, shows them in a tab sheet and guards three tabs while
 * m_bAdmin is false. The constructor only makes the pages; OnInitialUpdate must follow to put them
 * into the sheet and start the guard.
 */
#include "tavoView.h"

#include "TabSheet.h"
#include "Ui.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TabInfo
{
    const char16_t *caption;
    int idd;
};

// The row number is the page index: row 2 gives page 2 its caption and the number 142, so
// reordering rows mislabels pages.
constexpr TabInfo kTabs[CTavoView::kPages] = {
    {u"点菜结账", 131}, {u"营业情况", 140}, {u"支出记账", 142},
    {u"支出情况", 141}, {u"统计报表", 136}, {u"系统设置", 196},
};

} // namespace

CTavoView::CTavoView(const PageFactory &factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(factory)
    , m_TabSheet(new CTabSheet(this))
{
    setObjectName(u"101"_s);
    m_TabSheet->setObjectName(u"1000"_s);
    for (int tab = 0; tab < kPages; ++tab) {
        m_pPages[tab] = m_factory.create ? m_factory.create(tab, this) : nullptr;
        // A plain widget fills the gap, since OnInitialUpdate uses each entry without a null
        // check.
        if (!m_pPages[tab])
            m_pPages[tab] = new QWidget(this);
    }
    Ui::applyDialogColours(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_TabSheet);
}

QWidget *CTavoView::page(int tab) const
{
    return tab >= 0 && tab < kPages ? m_pPages[tab] : nullptr;
}

void CTavoView::OnInitialUpdate()
{
    m_bAdmin = false;
    for (int tab = 0; tab < kPages; ++tab) {
        Ui::applyDialogColours(m_pPages[tab]);
        m_TabSheet->AddPage(QString::fromUtf16(kTabs[tab].caption), m_pPages[tab], kTabs[tab].idd);
    }
    m_TabSheet->Show();
    if (m_factory.link)
        m_factory.link(this);
    // Connected last, so selection changes during the set-up do not reach the guard.
    connect(m_TabSheet, &CTabSheet::selectionChanged, this, &CTavoView::OnSelchangeTab);
    m_nLastTab = 0;
}

void CTavoView::OnSelchangeTab()
{
    m_nLastTab = m_TabSheet->currentIndex();
    const bool gated = m_nLastTab == Records || m_nLastTab == ExpenseRecords || m_nLastTab == Statistics;
    if (gated && !m_bAdmin)
        m_TabSheet->SelectPage(Settings);
}

