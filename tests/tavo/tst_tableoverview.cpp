// "桌台一览" in the real main window at the screen sizes of the shops: every table within
// reach, buttons a finger finds, and the open-order list still there.

#include "ADDdlg.h"
#include "MainFrm.h"
#include "Pages.h"
#include "Profile.h"
#include "ReportList.h"
#include "TabSheet.h"
#include "TablePanel.h"
#include "TestEnv.h"
#include "tavo.h"
#include "tavoView.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs init() and cleanup() around each data row, so each screen size gets newly seeded
// books and a newly started program.
class tst_TableOverview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void atScreenSize_data();
    void atScreenSize();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CTavoApp> m_app;
};

void tst_TableOverview::init()
{
    m_env = std::make_unique<TestEnv>();
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    // The password is stored as a digest; atScreenSize() types the plain 123 of this account into
    // the login dialog.
    Profile::WriteProfileString(u"yyy"_s, u"小王"_s, TestEnv::md5(u"123"_s));
    // A lunchtime: five tables eating, two orders at 5号, one at a table not on the list.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // Counted up before its first use: 1号 gets 1 and 门口 gets 7, both as the quantity in 主体表 and in
    // PASSWORD. There 桌号 holds the clerk's account, while the table's name goes into USER. A 合计 of
    // 0 leaves the order open.
    int n = 0;
    for (const QString &table : {u"1号"_s, u"3号"_s, u"5号"_s, u"5号"_s, u"8号"_s, u"外卖"_s, u"门口"_s}) {
        m_env->exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 蒸饺数量, 蒸饺单价, 其它5数量, 其它6数量, 合计) "
                    "values ('%1', '小王', %2, 6.0, 1, 6.0, 1, 1, 0)"_s.arg(now).arg(++n));
        m_env->exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('%1', '%2', '')"_s.arg(table).arg(n));
    }
}

void tst_TableOverview::cleanup()
{
    // The program goes before the environment whose folder it was started on.
    m_app.reset();
    m_env.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_TableOverview::atScreenSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sideBySide"); // the panel and the list both in view
    QTest::newRow("1024x768") << QSize(1024, 768) << false;
    QTest::newRow("1366x768") << QSize(1366, 768) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void tst_TableOverview::atScreenSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, sideBySide);
    // Queued before InitInstance(), because the login dialog runs inside that call and blocks it
    // until answered.
    m_env->onModal([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(u"1014"_s)->setText(u"小王"_s);
        dlg->findChild<QLineEdit *>(u"1015"_s)->setText(u"123"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });
    m_app = std::make_unique<CTavoApp>(Pages::factory(), m_env->dir());
    QVERIFY(m_app->InitInstance());
    CMainFrame *frame = m_app->mainFrame();
    frame->showNormal();
    frame->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCoreApplication::processEvents();
    // Qt does not shrink a window below its minimum size, so a page too big for the screen shows
    // up here as a larger frame.
    QCOMPARE(frame->size(), size);

    auto *page = static_cast<CADDdlg *>(frame->view()->page(CTavoView::Ordering));
    CTablePanel *panel = page->TablePanel();
    CReportList *list = page->m_listOrders;
    QVERIFY(panel->isVisible());
    QCOMPARE(list->isVisible(), sideBySide);
    QCOMPARE(panel->ButtonCount(), 14);
    // One row per order of init(); the two at 5号 stay apart.
    QCOMPARE(list->GetItemCount(), 7);

    // Every table can be brought into view, none squeezed; at 1366 x 768 and up each is at
    // least 48 pixels high.
    auto *scroll = panel->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // Viewport height plus the furthest scroll position is the height of the whole content: 600
    // visible and a maximum of 150 reach 750. bottom() is the last pixel row inside a button, so
    // 749 still passes.
    const int reach = scroll->viewport()->height() + scroll->verticalScrollBar()->maximum();
    for (const CTablePanel::Table &t : panel->Tables()) {
        QPushButton *b = panel->Button(t.name);
        QVERIFY2(b->isVisible(), qPrintable(t.name));
        QVERIFY2(b->geometry().bottom() < reach, qPrintable(t.name));
        // Sideways no scrolling is allowed for: the right edge has to lie within the viewport
        // itself.
        QVERIFY2(b->geometry().right() < scroll->viewport()->width(), qPrintable(t.name));
        // section() with -1 takes the last line of the label, or the whole text if it has one
        // line; that line must fit the button's width.
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text().section(u'\n', -1)), qPrintable(t.name));
        if (size.width() >= 1366)
            QVERIFY2(b->height() >= 48, qPrintable(t.name));
    }
    if (size.width() >= 1366) {
        // A whole dining room in view without scrolling.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    // Pictures are saved on request, named by size, as in ordering-1366x768.png.
    if (const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR"); !dir.isEmpty()) {
        const QString name = u"ordering-%1x%2"_s.arg(size.width()).arg(size.height());
        frame->grab().save(QDir(dir).filePath(name + u".png"_s));
        if (!sideBySide) {
            page->findChild<QPushButton *>(u"showOrderList"_s)->click();
            frame->grab().save(QDir(dir).filePath(name + u"-list.png"_s));
        }
    }
    if (!sideBySide) {
        // The list is one key away.
        page->findChild<QPushButton *>(u"showOrderList"_s)->click();
        QVERIFY(list->isVisible());
        QVERIFY(!panel->isVisible());
    }
}

TAVO_TEST_MAIN(tst_TableOverview)
#include "tst_tableoverview.moc"
