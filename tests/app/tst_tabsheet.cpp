#include "TestEnv.h"
#include "TabSheet.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class tst_TabSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void capacityIsSixteen();
    void showsPageZero();
    void selectPage_data();
    void selectPage();
    void clickSignalsSelectionChange();
    void backgroundIsTabColour();

private:
    void fill(int pages);
    QPoint tabCentre(int index) const { return m_sheet->tabBar()->tabRect(index).center(); }

    std::unique_ptr<CTabSheet> m_sheet;
    std::vector<QWidget *> m_pages;
};

void tst_TabSheet::init()
{
    m_sheet = std::make_unique<CTabSheet>();
    m_sheet->resize(900, 300);
    m_pages.clear();
}

void tst_TabSheet::cleanup()
{
    m_sheet.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_TabSheet::fill(int pages)
{
    for (int i = 0; i < pages; ++i) {
        m_pages.push_back(new QWidget(m_sheet.get()));
        QVERIFY(m_sheet->AddPage(u"页%1"_s.arg(i), m_pages.back(), 100 + i));
    }
    m_sheet->Show();
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
}

void tst_TabSheet::capacityIsSixteen()
{
    fill(16);
    auto *extra = new QWidget(m_sheet.get());
    QVERIFY(!m_sheet->AddPage(u"十七"_s, extra, 999));
    QCOMPARE(m_sheet->pageCount(), 16);
    QCOMPARE(m_sheet->count(), 16);
    QCOMPARE(m_sheet->pageId(15), 115);
    QCOMPARE(m_sheet->SelectPage(16), -1);
}

void tst_TabSheet::showsPageZero()
{
    fill(3);
    QCOMPARE(m_sheet->currentPage(), 0);
    QCOMPARE(m_sheet->tabBar()->currentIndex(), 0);
    QVERIFY(m_pages[0]->isVisible());
    QVERIFY(!m_pages[1]->isVisible());
    QVERIFY(!m_pages[2]->isVisible());
    QCOMPARE(m_sheet->tabText(2), u"页2"_s);
}

void tst_TabSheet::selectPage_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("shown");
    QTest::newRow("below range") << -1 << -1 << 1;
    QTest::newRow("one past the end") << 3 << -1 << 1;
    QTest::newRow("far past the end") << 16 << -1 << 1;
    QTest::newRow("the page shown") << 1 << 1 << 1;
    QTest::newRow("first") << 0 << 1 << 0;
    QTest::newRow("last") << 2 << 1 << 2;
}

// From page 1: a valid index shows its page and returns 1; any other returns -1 and
// changes nothing. Neither tells the view of a selection change.
void tst_TabSheet::selectPage()
{
    QFETCH(int, index);
    QFETCH(int, result);
    QFETCH(int, shown);
    fill(3);
    QCOMPARE(m_sheet->SelectPage(1), 0);
    QSignalSpy changes(m_sheet.get(), &CTabSheet::selectionChanged);

    QCOMPARE(m_sheet->SelectPage(index), result);
    QCOMPARE(m_sheet->currentPage(), shown);
    QCOMPARE(m_sheet->tabBar()->currentIndex(), shown);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_pages[i]->isVisible(), i == shown);
    QCOMPARE(changes.count(), 0);
}

void tst_TabSheet::clickSignalsSelectionChange()
{
    fill(3);
    QSignalSpy changes(m_sheet.get(), &CTabSheet::selectionChanged);
    QTest::mouseClick(m_sheet->tabBar(), Qt::LeftButton, {}, tabCentre(2));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_sheet->currentPage(), 2);
    QVERIFY(m_pages[2]->isVisible());
    QVERIFY(!m_pages[0]->isVisible());
    // The tab already shown: nothing happens.
    QTest::mouseClick(m_sheet->tabBar(), Qt::LeftButton, {}, tabCentre(2));
    QCOMPARE(changes.count(), 1);
}

// Beside the tabs the control shows its own background.
void tst_TabSheet::backgroundIsTabColour()
{
    fill(2);
    const QRect last = m_sheet->tabBar()->tabRect(1);
    QVERIFY(last.right() + 20 < m_sheet->width());
    const QImage image = m_sheet->grab().toImage();
    QCOMPARE(image.pixelColor(m_sheet->width() - 10, last.center().y()), QColor(140, 180, 220));
    QVERIFY(last.height() >= 30);
}

TAVO_TEST_MAIN(tst_TabSheet)

#include "tst_tabsheet.moc"
