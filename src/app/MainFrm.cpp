/*
 * Assembles the main window from a title read once from the document, a status bar, and the view
 * filling the rest, whose current tab decides whether the key hints show.
 */
#include "MainFrm.h"

#include "TabSheet.h"
#include "tavoDoc.h"

#include <QLabel>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

QLabel *pane(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

CMainFrame::CMainFrame(CTavoDoc *doc, const CTavoView::PageFactory &pages, QWidget *parent)
    : QMainWindow(parent)
    , m_pView(nullptr)
{
    setObjectName(u"128"_s);
    setWindowTitle(u"柳塘巷餐饮管理系统 - "_s + doc->title());

    auto *bar = new QStatusBar(this);
    bar->addWidget(pane(u"就绪"_s, u"message"_s, bar), 1);
    QLabel *keys = pane(u"快捷键：F2 开始点菜  F3 完成点菜/修改  F4 结账打印  F5 其它  F6 点菜记录表  F7 桌台/记录表  "
                        "F8 删除点菜  F9 开始修改  F10 查看金额  Esc 清空  Enter 载入"_s,
                        u"keys"_s, bar);
    bar->addWidget(keys);
    bar->addPermanentWidget(pane(u"大写"_s, u"caps"_s, bar));
    bar->addPermanentWidget(pane(u"数字"_s, u"num"_s, bar));
    bar->addPermanentWidget(pane(u"滚动"_s, u"scroll"_s, bar));
    setStatusBar(bar);

    m_pView = new CTavoView(pages, this);
    setCentralWidget(m_pView);
    m_pView->OnInitialUpdate();
    // The keys act on the ordering page only.
    const auto showKeys = [keys](int tab) { keys->setVisible(tab == CTavoView::Ordering); };
    // currentChanged also reports a tab switched by SelectPage, for which the sheet sends no
    // selectionChanged.
    connect(m_pView->tabSheet(), &QTabWidget::currentChanged, keys, showKeys);
    // The signal tells only of later changes, so the tab open after OnInitialUpdate is applied by
    // hand.
    showKeys(m_pView->tabSheet()->currentIndex());
}
