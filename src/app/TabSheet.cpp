#include "TabSheet.h"

#include "ScreenSize.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabBar>

namespace {

const QColor kTabBackground(140, 180, 220);

// Tabs padded 58 pixels left and right and 30 pixels high, as the shop is used to; as high
// as a finger needs where the screen is one a finger works.
int tabHeight() { return qMax(30, ScreenSize::TouchHeight(ScreenSize::Current())); }

class TabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        const QSize hint = QTabBar::tabSizeHint(index);
        const int text = fontMetrics().horizontalAdvance(tabText(index));
        return {qMax(hint.width(), text + 2 * 58), qMax(hint.height(), tabHeight())};
    }
    // On a narrow screen the padding gives way before the tabs leave the window.
    QSize minimumTabSizeHint(int index) const override
    {
        const int text = fontMetrics().horizontalAdvance(tabText(index));
        return {text + 2 * 12, qMax(QTabBar::minimumTabSizeHint(index).height(), tabHeight())};
    }
};

} // namespace

CTabSheet::CTabSheet(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new TabBar(this));
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setElideMode(Qt::ElideNone);
    QPalette p = palette();
    p.setColor(QPalette::Window, kTabBackground);
    setPalette(p);
    setAutoFillBackground(true);
    // Captions in the normal text colour, not the dialog text colour of the view.
    QPalette captions = tabBar()->palette();
    captions.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    captions.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
    tabBar()->setPalette(captions);

    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_bSelecting || index < 0)
            return;
        m_nCurrentPage = index;
        emit selectionChanged();
    });
}

bool CTabSheet::AddPage(const QString &title, QWidget *page, int idd)
{
    if (m_nNumOfPages == kMaxPages)
        return false;
    m_Title[m_nNumOfPages] = title;
    m_pPages[m_nNumOfPages] = page;
    m_IDD[m_nNumOfPages] = idd;
    ++m_nNumOfPages;
    return true;
}

void CTabSheet::Show()
{
    m_bSelecting = true;
    for (int i = 0; i < m_nNumOfPages; ++i) {
        // A page larger than the window scrolls, so every control stays within reach on
        // a small screen; a larger screen lets the page grow.
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("scroll%1").arg(m_IDD[i]));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Not a stop of Tab of its own: it would hold the focus where nothing shows it.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(m_pPages[i]);
        addTab(scroll, m_Title[i]);
    }
    m_nCurrentPage = 0;
    setCurrentIndex(0);
    m_bSelecting = false;
}

int CTabSheet::SelectPage(int index)
{
    if (index < 0 || index >= m_nNumOfPages)
        return -1;
    const int previous = m_nCurrentPage;
    m_bSelecting = true;
    m_nCurrentPage = index;
    setCurrentIndex(index);
    m_bSelecting = false;
    return previous;
}

QScrollArea *CTabSheet::scrollArea(int index) const
{
    return index >= 0 && index < count() ? qobject_cast<QScrollArea *>(widget(index)) : nullptr;
}

QWidget *CTabSheet::page(int index) const
{
    return index >= 0 && index < m_nNumOfPages ? m_pPages[index] : nullptr;
}

int CTabSheet::pageId(int index) const
{
    return index >= 0 && index < m_nNumOfPages ? m_IDD[index] : 0;
}
