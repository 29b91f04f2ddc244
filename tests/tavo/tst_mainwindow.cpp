/*
 * Drives the assembled application inside the test process and checks its main window through
 * simulated clicks and key presses. Each test starts with a new environment and an application
 * already logged in as a clerk. The tests move between pages with the tab helpers, find controls
 * by object name, and read the outcome from widgets, from the books or from the messages the
 * environment collected. A modal dialog blocks the click that opens it, so its answer has to be
 * queued with the environment before that click.
 */
#include "ADDdlg.h"
#include "RecordsControls.h"
#include "OrderingControls.h"
#include "MainFrm.h"
#include "Pages.h"
#include "Profile.h"
#include "TabSheet.h"
#include "TestEnv.h"
#include "denglu.h"
#include "tavo.h"
#include "tavoView.h"
#include "tongji.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QScrollArea>
#include <QToolButton>
#include "Ui.h"
#include "DlgPrint.h"
#include "JIBENdlg.h"
#include "ReportList.h"
#include <QCryptographicHash>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The assembled main window after a clerk's start-up: six pages and the administrator gate.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frame();
    void tabsAndPages();
    void gate_data();
    void gate();
    void loginLandsOnRefusedTab_data();
    void loginLandsOnRefusedTab();
    void pagesKeepTheirState();
    void correctionBringsTheOrderingPage();
    void chineseThroughout();
    void reprintFromRecords();
    void counterKeysFollowTheShownPage();
    void focusAlwaysShows();

private:
    // Looked up through m_app on each call, so these helpers work only between init and cleanup,
    // and nothing is carried over from one test to the next.
    CTavoView *view() const { return m_app->mainFrame()->view(); }
    CTabSheet *tabs() const { return view()->tabSheet(); }
    void clickTab(int tab);
    QWidget *settings(const QString &id) const;
    void adminLogin();

    // Declared before m_app so that member destruction, which runs in reverse, also ends the
    // application before the environment, the same order as in cleanup.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CTavoApp> m_app;
};

// Runs before each test function and again for each data row, so a login or a typed text in one
// row can't affect the next. The accounts are written before the application is created, because
// its start-up login is checked against them.
void tst_MainWindow::init()
{
    m_env = std::make_unique<TestEnv>();
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    Profile::WriteProfileString(u"yyy"_s, u"小王"_s, TestEnv::md5(u"123"_s));
    // Queued ahead of InitInstance, which does not return until the login is answered. The handler
    // fills in the clerk's name and password, presses button 1 and passes on the result that click
    // gave the dialog. It logs in 小王, not Admin, so the tests begin without administrator mode.
    m_env->onModal([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(u"1014"_s)->setText(u"小王"_s);
        dlg->findChild<QLineEdit *>(u"1015"_s)->setText(u"123"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });
    m_app = std::make_unique<CTavoApp>(Pages::factory(), m_env->dir());
    QVERIFY(m_app->InitInstance());
    // The tests check isVisible and grab pixels, which mean something only once the window is
    // really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainFrame()));
}

// The application goes first, while the environment it runs in still exists. A top-level widget
// that outlives both fails the test that left it behind.
void tst_MainWindow::cleanup()
{
    m_app.reset();
    m_env.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Clicks the middle of the tab as a user would, so the administrator gate applies. The tab asked
// for is therefore not always the page shown afterwards.
void tst_MainWindow::clickTab(int tab)
{
    QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(tab).center());
}

QWidget *tst_MainWindow::settings(const QString &id) const
{
    return view()->page(CTavoView::Settings)->findChild<QWidget *>(id);
}

// Needs the settings page in front and both fields empty, since the keys are added to whatever
// text is there. Callers get there by clicking a gated tab first. The password matches the digest
// that init stored, and a refused login would show up as a message.
void tst_MainWindow::adminLogin()
{
    QTest::keyClicks(settings(u"1532"_s), u"Admin"_s);
    QTest::keyClicks(settings(u"1533"_s), u"pw"_s);
    QTest::mouseClick(settings(u"1798"_s), Qt::LeftButton);
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_MainWindow::frame()
{
    CMainFrame *frame = m_app->mainFrame();
    QCOMPARE(frame->windowTitle(), u"柳塘巷餐饮管理系统 - 无标题"_s);
    QVERIFY(frame->windowState() & Qt::WindowMaximized);
    QVERIFY(!frame->menuWidget());
    QStringList panes;
    // The panes are found by object name and collected in this order, which the expected list of
    // texts below has to follow.
    for (const char *name : {"message", "caps", "num", "scroll"}) {
        auto *pane = frame->statusBar()->findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(pane && pane->isVisible());
        panes << pane->text();
    }
    QCOMPARE(panes, (QStringList{u"就绪"_s, u"大写"_s, u"数字"_s, u"滚动"_s}));
    // The counter's keys, in a line of their own, whole in the window.
    auto *keys = frame->statusBar()->findChild<QLabel *>(u"keys"_s);
    QVERIFY(keys && keys->isVisible());
    QVERIFY(keys->text().startsWith(u"快捷键"_s));
    for (const QString &k : {u"F2 开始点菜"_s, u"F3 完成点菜"_s, u"F4 结账打印"_s, u"F5 其它"_s, u"F6"_s, u"F8 删除点菜"_s,
                             u"F9 开始修改"_s, u"F10 查看金额"_s, u"Esc"_s})
        QVERIFY2(keys->text().contains(k), qPrintable(k));
    // A label narrower than its size hint would cut off the end of the text, even though text()
    // still returns all of it.
    QVERIFY(keys->width() >= keys->sizeHint().width());
    // Only the ordering page answers them: the line goes with it.
    tabs()->SelectPage(CTavoView::Records);
    QVERIFY(!keys->isVisible());
    tabs()->SelectPage(CTavoView::Ordering);
    QVERIFY(keys->isVisible());
}

void tst_MainWindow::tabsAndPages()
{
    QCOMPARE(tabs()->objectName(), u"1000"_s);
    QCOMPARE(tabs()->count(), 6);
    const QStringList captions = {u"点菜结账"_s, u"营业情况"_s, u"支出记账"_s, u"支出情况"_s, u"统计报表"_s, u"系统设置"_s};
    const QList<int> dialogs = {131, 140, 142, 141, 136, 196};
    // Captions, dialog numbers and pages share one index, so a page put under the wrong tab fails
    // here. Only page 0 may be visible after the start.
    for (int tab = 0; tab < 6; ++tab) {
        QCOMPARE(tabs()->tabText(tab), captions[tab]);
        QCOMPARE(tabs()->pageId(tab), dialogs[tab]);
        QCOMPARE(view()->page(tab)->objectName(), QString::number(dialogs[tab]));
        QCOMPARE(tabs()->scrollArea(tab)->widget(), view()->page(tab));
        QCOMPARE(view()->page(tab)->isVisible(), tab == 0);
        QCOMPARE(view()->page(tab)->palette().color(QPalette::Window), QColor(182, 241, 213));
    }
    QVERIFY(qobject_cast<Cdenglu *>(view()->page(CTavoView::Settings)));
    QVERIFY(qobject_cast<Ctongji *>(view()->page(CTavoView::Statistics)));
    QCOMPARE(tabs()->currentPage(), 0);
    QCOMPARE(view()->lastSelectedTab(), 0);
    QVERIFY(!view()->adminMode());
    // What the page shows: the dialog background.
    const QImage page = view()->page(0)->grab().toImage();
    // The palette checked above says only which colour is asked for; a pixel of the grabbed page
    // shows that it is really painted.
    QCOMPARE(page.pixelColor(5, 5), QColor(182, 241, 213));
    QCOMPARE(tabs()->palette().color(QPalette::Window), QColor(140, 180, 220));
}

void tst_MainWindow::gate_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("shown");
    QTest::newRow("点菜结账") << 0 << 0;
    QTest::newRow("营业情况") << 1 << 5;
    QTest::newRow("支出记账") << 2 << 2;
    QTest::newRow("支出情况") << 3 << 5;
    QTest::newRow("统计报表") << 4 << 5;
    QTest::newRow("系统设置") << 5 << 5;
}

// Without the administrator, tabs 1, 3 and 4 lead to the settings page; the tab clicked
// is remembered all the same. The clerk's start-up login opens nothing.
void tst_MainWindow::gate()
{
    QFETCH(int, tab);
    QFETCH(int, shown);
    // Makes the second click a real change. Page 0 is already in front after the start, so
    // clicking it at once would prove nothing. Tabs 2 and 5 are both open to a clerk, so the
    // starting point is itself never refused.
    clickTab(tab == 2 ? 5 : 2); // start from another tab than the one clicked
    clickTab(tab);
    QCOMPARE(view()->lastSelectedTab(), tab);
    QCOMPARE(tabs()->currentPage(), shown);
    // The tab bar has to follow the redirection too. For tab 1, lastSelectedTab is 1 while both
    // the page and the highlighted tab are 5.
    QCOMPARE(tabs()->tabBar()->currentIndex(), shown);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(view()->page(i)->isVisible(), i == shown);
}

void tst_MainWindow::loginLandsOnRefusedTab_data()
{
    // The second column names a different gated tab, to show that the login opens more than the
    // one that was refused.
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("other");
    QTest::newRow("营业情况") << 1 << 4;
    QTest::newRow("支出情况") << 3 << 1;
    QTest::newRow("统计报表") << 4 << 3;
}

// Follows one administrator session from start to end: a refused tab, the login that leads on to
// it, another gated tab, then the logout that closes the gate again. With 1 and 4, the pages shown
// are 5, 1, 4, 5, 5 and 2.
void tst_MainWindow::loginLandsOnRefusedTab()
{
    QFETCH(int, refused);
    QFETCH(int, other);
    clickTab(refused);
    QCOMPARE(tabs()->currentPage(), 5);
    adminLogin();
    QVERIFY(view()->adminMode());
    QCOMPARE(tabs()->currentPage(), refused);
    QVERIFY(view()->page(refused)->isVisible());

    // Open now, every gated tab.
    clickTab(other);
    QCOMPARE(tabs()->currentPage(), other);

    clickTab(5);
    // Leaving administrator mode keeps the settings page in front. The next click on the gated tab
    // must be refused again, while tab 2 still opens.
    QTest::mouseClick(settings(u"1797"_s), Qt::LeftButton);
    QVERIFY(!view()->adminMode());
    QCOMPARE(tabs()->currentPage(), 5);
    clickTab(refused);
    QCOMPARE(tabs()->currentPage(), 5);
    clickTab(2);
    QCOMPARE(tabs()->currentPage(), 2);
}

void tst_MainWindow::pagesKeepTheirState()
{
    clickTab(5);
    QWidget *page = view()->page(5);
    QTest::keyClicks(settings(u"1532"_s), u"typed"_s);
    clickTab(0);
    QVERIFY(!page->isVisible());
    clickTab(5);
    // The same pointer shows the page was only hidden, not built anew, and the text typed but
    // never submitted is still in it.
    QCOMPARE(view()->page(5), page);
    QCOMPARE(static_cast<QLineEdit *>(settings(u"1532"_s))->text(), u"typed"_s);
}

// "修改记录" on the records page brings the ordering page to the front with the order
// loaded, in its correcting state.
void tst_MainWindow::correctionBringsTheOrderingPage()
{
    // The order is dated now because it is looked for in today's list further down.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    m_env->exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 合计) values ('%1', '老王', 2, 6.0, 12.0)"_s.arg(now));
    const int id = m_env->scalar(u"select max(编号) from 主体表"_s).toInt();
    // A clerk's click on tab 1 ends on the settings page, and the login then brings up the records
    // page by itself.
    clickTab(1);
    adminLogin();
    auto *records = static_cast<CJIBENdlg *>(view()->page(CTavoView::Records));
    QVERIFY(records->isVisible());
    QTest::mouseClick(records->findChild<QPushButton *>(u"1205"_s), Qt::LeftButton);
    const int row = RecordsControls::todayList(records)->FindItemData(id);
    QVERIFY(row >= 0);
    RecordsControls::todayList(records)->SelectRow(row);
    // Selecting a row from code is not a click, so the signal a real click would send is emitted
    // by hand.
    emit RecordsControls::todayList(records)->rowClicked();
    QTest::mouseClick(records->findChild<QPushButton *>(u"1779"_s), Qt::LeftButton);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(tabs()->currentPage(), int(CTavoView::Ordering));
    auto *ordering = static_cast<CADDdlg *>(view()->page(CTavoView::Ordering));
    QVERIFY(ordering->isVisible());
    QVERIFY(ordering->findChild<QPushButton *>(u"1021"_s)->isVisible());
    QCOMPARE(OrderingControls::slotQty(ordering, 1)->currentText(), u"2"_s);
}

// The calendar of the date pickers and the standard buttons speak Chinese.
void tst_MainWindow::chineseThroughout()
{
    CTavoApp::UseChinese();
    // Created without a parent, so the unique_ptr is its only owner. The January date is what
    // makes the month button read 一月.
    std::unique_ptr<QDateEdit> picker(Ui::dateEdit(u"1"_s, QDate(2026, 1, 15), nullptr));
    QCalendarWidget *calendar = picker->calendarWidget();
    QVERIFY(calendar);
    // The name Qt itself gives this button inside QCalendarWidget.
    auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
    QVERIFY(month);
    QCOMPARE(month->text(), u"一月"_s);
    QCOMPARE(QLocale().monthName(12), u"十二月"_s);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), u"确定"_s);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
}

// "补打小票" on the records page shows the checkout of the selected settled order again,
// its extra dishes as their sum, ready to print.
void tst_MainWindow::reprintFromRecords()
{
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // The total agrees with the parts: 2 × 6.0 for the dish and 1 × 8.5 for the extra make 20.5.
    m_env->exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 其它5数量, 其它5, 合计) "
                "values ('%1', '老王', 2, 6.0, 1, 8.5, 20.5)"_s.arg(now));
    const int id = m_env->scalar(u"select max(编号) from 主体表"_s).toInt();
    clickTab(1);
    adminLogin();
    auto *records = static_cast<CJIBENdlg *>(view()->page(CTavoView::Records));
    QVERIFY(records->isVisible());
    QTest::mouseClick(records->findChild<QPushButton *>(u"1205"_s), Qt::LeftButton);
    auto *reprint = records->findChild<QPushButton *>(u"reprint"_s);
    QCOMPARE(reprint->text(), u"补打小票"_s);
    QVERIFY(!reprint->isEnabled()); // nothing loaded yet
    const int row = RecordsControls::todayList(records)->FindItemData(id);
    QVERIFY(row >= 0);
    RecordsControls::todayList(records)->SelectRow(row);
    emit RecordsControls::todayList(records)->rowClicked();
    QVERIFY(reprint->isEnabled());

    QList<QStringList> rows;
    QString due, clerk;
    // Runs while the click on the reprint button is still in progress, so the captured locals are
    // filled by the time that click returns. Any other kind of dialog is rejected, which leaves
    // rows empty and fails the count below.
    m_env->onModal([&](QDialog *dialog) {
        dialog->show();
        auto *checkout = qobject_cast<CDlgPrint *>(dialog);
        if (!checkout)
            return int(QDialog::Rejected);
        // Drops column 0 and keeps the next three, so in the checks below index 0 is the name, 1
        // the price and 2 the quantity.
        for (int r = 0; r < PageControls::control<CReportList>(checkout, "1002")->GetItemCount(); ++r)
            rows << PageControls::control<CReportList>(checkout, "1002")->GetRow(r).mid(1, 3);
        due = PageControls::control<QLineEdit>(checkout, 1526)->text();
        clerk = PageControls::control<QLineEdit>(checkout, 1276)->text();
        PageControls::control<QPushButton>(checkout, 1)->click();
        return dialog->result();
    });
    QTest::mouseClick(reprint, Qt::LeftButton);
    // A handler still waiting would mean that the button opened no dialog at all.
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).mid(1), (QStringList{u"6.0"_s, u"2"_s}));
    // The extras appear as one sum, 8.5, without a quantity.
    QCOMPARE(rows.at(1).mid(1), (QStringList{u"8.5"_s, QString()}));
    QCOMPARE(rows.at(2), (QStringList{u"总金额"_s, u"20.5元"_s, QString()}));
    QCOMPARE(due, u"20.5"_s);
    QCOMPARE(clerk, u"老王"_s);
    // Nothing in the books changed.
    QCOMPARE(m_env->scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(id)).toDouble(), 20.5);
}

// In the real window the counter's keys reach the ordering page while it is shown, and
// only then.
void tst_MainWindow::counterKeysFollowTheShownPage()
{
    CMainFrame *frame = m_app->mainFrame();
    QApplication::setActiveWindow(frame);
    QVERIFY(QTest::qWaitForWindowActive(frame));
    auto *ordering = static_cast<CADDdlg *>(view()->page(CTavoView::Ordering));
    // Sends the key to the widget that has the focus, or to the active window if none has, as a
    // real key press would go.
    auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), k);
    };
    clickTab(CTavoView::ExpenseEntry);
    key(Qt::Key_F2);
    // isHidden tells whether the button itself was hidden. isVisible would be false here in any
    // case, because its whole page is behind another tab.
    QVERIFY(OrderingControls::control<QPushButton>(ordering, 1030)->isHidden());
    clickTab(CTavoView::Ordering);
    key(Qt::Key_F2);
    QVERIFY(!OrderingControls::control<QPushButton>(ordering, 1030)->isHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(OrderingControls::control<QComboBox>(ordering, 1543)));
    key(Qt::Key_Escape); // nothing typed: cleared without a question
    QVERIFY(OrderingControls::control<QPushButton>(ordering, 1030)->isHidden());
    QVERIFY(m_env->takeMessages().isEmpty());
}

// Tab goes round every page from one control that shows it has the focus to the next:
// never into the scroll areas that hold a page or its tables.
void tst_MainWindow::focusAlwaysShows()
{
    CMainFrame *frame = m_app->mainFrame();
    QApplication::setActiveWindow(frame);
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Set directly instead of through a login, so that the loop can go through the gated pages as
    // well.
    view()->setAdminMode(true);
    for (int page = 0; page < CTavoView::kPages; ++page) {
        tabs()->SelectPage(page);
        QCoreApplication::processEvents();
        view()->page(page)->setFocus(Qt::TabFocusReason);
        if (page == CTavoView::Ordering)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_F2);
        // The first Tab moves from wherever the focus happens to be onto a control of the ring,
        // which then marks where the round begins and ends.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_Tab);
        QWidget *start = QApplication::focusWidget(); // one of the ring
        QVERIFY(start);
        int stops = 0;
        // Without this flag, a start inside a date box would look like a finished round after the
        // first Tab, since the focus is still on the same widget.
        bool left = false; // a date box takes Tab from section to section before it lets go
        for (QWidget *w = start; stops < 200; ++stops) {
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            QVERIFY(w);
            const QString name = u"page %1: %2 %3"_s.arg(page).arg(QString::fromLatin1(w->metaObject()->className()),
                                                            w->objectName());
            // A control scrolled out of sight still counts as visible, but its visible region is
            // empty. The page therefore has to scroll along with the focus.
            QVERIFY2(w->isVisible() && !w->visibleRegion().isEmpty(), qPrintable(name));
            QVERIFY2(!qobject_cast<QScrollArea *>(w), qPrintable(name));
            left = left || w != start;
            if (left && w == start)
                break;
        }
        // Reaching 200 means the focus never came back to the start, for example because one
        // control would not let go of Tab. In a ring of two controls the count ends at 1, as the
        // step that closes the round is not counted.
        QVERIFY2(stops > 0 && stops < 200, qPrintable(u"page %1: %2 stops"_s.arg(page).arg(stops)));
    }
}

TAVO_TEST_MAIN(tst_MainWindow)

#include "tst_mainwindow.moc"
