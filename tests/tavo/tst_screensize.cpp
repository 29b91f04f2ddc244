#include <QLabel>
#include "ADDdlg.h"
#include "OrderingControls.h"
#include "Login.h"
#include "MainFrm.h"
#include "Operator.h"
#include "Pages.h"
#include "KeyPresses.h"
#include "Profile.h"
#include "ScreenSize.h"
#include "TabSheet.h"
#include "TablePanel.h"
#include "ReportList.h"
#include "TestEnv.h"
#include "tavo.h"
#include "tavoView.h"
#include "OrderBook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QSize kSmallScreen(1024, 768);

// Why a widget cannot be seen in window, or empty when it can: it lies within each of its
// parents, or within a scroll area's content that the scroll bars can bring into view,
// and it has the room its text needs.
QString unreachable(QWidget *w, QWidget *window)
{
    const QString name = w->objectName() + u" \""_s
        + (qobject_cast<QAbstractButton *>(w) ? static_cast<QAbstractButton *>(w)->text() : QString()) + u"\""_s;
    // A button needs the room of its text and frame; the style's wish for a wider button,
    // so that short captions look alike, may give way.
    auto *button = qobject_cast<QAbstractButton *>(w);
    const int needed = button && !button->text().isEmpty()
        ? qMin(w->sizeHint().width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
        : w->minimumSizeHint().width();
    if (w->width() < needed || w->height() < w->minimumSizeHint().height())
        return name + u" squeezed (%1 < %2)"_s.arg(w->width()).arg(needed);
    QRect rect = w->rect();
    for (QWidget *child = w; child != window; child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        if (!parent)
            return name + u" outside the window"_s;
        rect.translate(child->pos());
        if (auto *scroll = qobject_cast<QScrollArea *>(parent->parentWidget()); scroll && parent == scroll->viewport()) {
            // Content the scroll bars reach: every part of it can be brought into the viewport.
            const QRect content = child->geometry();
            const int reachW = parent->width() + scroll->horizontalScrollBar()->maximum();
            const int reachH = parent->height() + scroll->verticalScrollBar()->maximum();
            if (content.width() > reachW || content.height() > reachH)
                return name + u" beyond the scroll range"_s;
            rect = parent->rect();
            continue;
        }
        if (!parent->rect().contains(rect))
            return name + u" clipped by "_s + QString::fromLatin1(parent->metaObject()->className()) + u' ' + parent->objectName();
    }
    return {};
}

QStringList unreachableButtons(QWidget *window)
{
    QStringList faults;
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (!b->isVisibleTo(window))
            continue;
        const QString why = unreachable(b, window);
        if (!why.isEmpty())
            faults << why;
    }
    return faults;
}

} // namespace

// At 1024 x 768 every page of the main window keeps every button in view or within reach of
// a scroll bar (the dialogs: tst_dialogsizes).
class tst_ScreenSize : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void tableOverview_data();
    void tableOverview();
    void orderingWithNotes_data();
    void orderingWithNotes();
    void frequentJobInTheWindow_data();
    void frequentJobInTheWindow();

private:
    CTavoView *view() const { return m_app->mainFrame()->view(); }
    // The program started by the clerk 小王, its window at size.
    void start(QSize size);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CTavoApp> m_app;
};

void tst_ScreenSize::init()
{
    m_env = std::make_unique<TestEnv>();
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    Profile::WriteProfileString(u"yyy"_s, u"小王"_s, TestEnv::md5(u"123"_s));
}

void tst_ScreenSize::cleanup()
{
    m_app.reset();
    m_env.reset();
    ScreenSize::Pretend({});
    ScreenSize::Apply(kSmallScreen);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ScreenSize::start(QSize size)
{
    m_env->onModal([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(u"1014"_s)->setText(u"小王"_s);
        dlg->findChild<QLineEdit *>(u"1015"_s)->setText(u"123"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });
    m_app = std::make_unique<CTavoApp>(Pages::factory(), m_env->dir());
    ScreenSize::Pretend(size);
    QVERIFY(m_app->InitInstance());
    CMainFrame *frame = m_app->mainFrame();
    frame->showNormal();
    frame->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    // The window goes down to the screen's size: nothing holds it wider or taller.
    QCOMPARE(frame->size(), size);
}

void tst_ScreenSize::pages_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QSize>("size");
    const QStringList captions = {u"点菜结账"_s, u"营业情况"_s, u"支出记账"_s, u"支出情况"_s, u"统计报表"_s, u"系统设置"_s};
    for (QSize size : {kSmallScreen, QSize(1366, 768), QSize(1920, 1080)}) {
        for (int tab = 0; tab < CTavoView::kPages; ++tab)
            QTest::addRow("%s %dx%d", qPrintable(captions[tab]), size.width(), size.height()) << tab << size;
    }
}

void tst_ScreenSize::pages()
{
    QFETCH(int, tab);
    QFETCH(QSize, size);
    start(size);
    if (QTest::currentTestFailed())
        return;
    CMainFrame *frame = m_app->mainFrame();

    view()->setAdminMode(true);
    view()->tabSheet()->SelectPage(tab);
    QWidget *page = view()->page(tab);
    QVERIFY(page->isVisible());
    // Let the layouts and the scroll bars catch up with the page just shown.
    QCoreApplication::processEvents();
    // The tab bar shows every caption in full.
    for (int t = 0; t < CTavoView::kPages; ++t)
        QVERIFY(frame->rect().contains(view()->tabSheet()->tabBar()->tabRect(t).translated(
            view()->tabSheet()->tabBar()->mapTo(frame, QPoint()))));
    const QStringList faults = unreachableButtons(frame);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));

    // Text grows with the screen; from 1366 x 768 up the ordering page's buttons take a finger.
    const int font = QFontInfo(page->font()).pixelSize();
    QVERIFY2(font >= (size.width() >= 1920 ? 15 : 12) && font <= (size.width() <= 1366 ? 13 : 16),
             qPrintable(u"text %1 px"_s.arg(font)));
    if (tab == CTavoView::Ordering) {
        // The boxes a finger uses on the ordering page stay whole in view too.
        QStringList faults;
        for (QComboBox *box : page->findChildren<QComboBox *>()) {
            if (!box->isVisibleTo(frame))
                continue;
            if (const QString why = unreachable(box, frame); !why.isEmpty())
                faults << why;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }
    if (tab == CTavoView::Ordering && size.width() >= 1366) {
        // Buttons, the quantity boxes, 桌号, the discount box and the page tabs.
        QStringList small;
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            if (b->isVisibleTo(frame) && b->height() < 40)
                small << u"%1 \"%2\" %3 px"_s.arg(b->objectName(), b->text()).arg(b->height());
        }
        int boxes = 0;
        for (QComboBox *box : page->findChildren<QComboBox *>()) {
            if (!box->isVisibleTo(frame))
                continue;
            ++boxes;
            if (box->height() < 40)
                small << u"box %1 %2 px"_s.arg(box->objectName()).arg(box->height());
        }
        QCOMPARE(boxes, 36 + 2); // the quantities, 桌号 and the discount
        QTabBar *bar = view()->tabSheet()->tabBar();
        for (int t = 0; t < bar->count(); ++t) {
            if (bar->tabRect(t).height() < 40)
                small << u"tab %1 %2 px"_s.arg(bar->tabText(t)).arg(bar->tabRect(t).height());
        }
        QVERIFY2(small.isEmpty(), qPrintable(small.join(u"; "_s)));
    }
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty())
        frame->grab().save(u"%1/page%2-%3x%4.png"_s.arg(QString::fromLocal8Bit(shots)).arg(tab).arg(size.width()).arg(size.height()));
}

// "桌台一览" at the shops' screen sizes: every table within reach, buttons a finger finds
// from 1366 x 768 up, and the open-order list still there.
void tst_ScreenSize::tableOverview_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sideBySide"); // the panel and the list both in view
    QTest::newRow("1024x768") << QSize(1024, 768) << false;
    QTest::newRow("1366x768") << QSize(1366, 768) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

void tst_ScreenSize::tableOverview()
{
    QFETCH(QSize, size);
    QFETCH(bool, sideBySide);
    // A lunchtime: five tables eating, two orders at 5号, one at a table not on the list.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    int n = 0;
    for (const QString &table : {u"1号"_s, u"3号"_s, u"5号"_s, u"5号"_s, u"8号"_s, u"外卖"_s, u"门口"_s}) {
        m_env->exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 蒸饺数量, 蒸饺单价, 其它5数量, 其它6数量, 合计) "
                    "values ('%1', '小王', %2, 6.0, 1, 6.0, 1, 1, 0)"_s.arg(now).arg(++n));
        m_env->exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('%1', '%2', '')"_s.arg(table).arg(n));
    }
    start(size);
    if (QTest::currentTestFailed())
        return;
    CMainFrame *frame = m_app->mainFrame();
    QCoreApplication::processEvents();

    auto *page = static_cast<CADDdlg *>(frame->view()->page(CTavoView::Ordering));
    CTablePanel *panel = page->TablePanel();
    CReportList *list = OrderingControls::orderList(page);
    QVERIFY(panel->isVisible());
    QCOMPARE(list->isVisible(), sideBySide);
    QCOMPARE(panel->ButtonCount(), 14);
    QCOMPARE(list->GetItemCount(), 7);

    // Every table can be brought into view, none squeezed; at 1366 x 768 and up each is at
    // least 48 pixels high.
    auto *scroll = panel->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const int reach = scroll->viewport()->height() + scroll->verticalScrollBar()->maximum();
    for (const CTablePanel::Table &t : panel->Tables()) {
        QPushButton *b = panel->Button(t.name);
        QVERIFY2(b->isVisible(), qPrintable(t.name));
        QVERIFY2(b->geometry().bottom() < reach, qPrintable(t.name));
        QVERIFY2(b->geometry().right() < scroll->viewport()->width(), qPrintable(t.name));
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text().section(u'\n', -1)), qPrintable(t.name));
        if (size.width() >= 1366)
            QVERIFY2(b->height() >= 48, qPrintable(t.name));
    }

    if (const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR"); !dir.isEmpty()) {
        const QString name = u"ordering-%1x%2"_s.arg(size.width()).arg(size.height());
        frame->grab().save(QDir(dir).filePath(name + u".png"_s));
        if (!sideBySide) {
            page->findChild<QPushButton *>(u"showOrderList"_s)->click();
            frame->grab().save(QDir(dir).filePath(name + u"-list.png"_s));
        }
    }
    if (size.width() >= 1366) {
        // A whole dining room in view without scrolling.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }
    if (!sideBySide) {
        // The list is one key away.
        page->findChild<QPushButton *>(u"showOrderList"_s)->click();
        QVERIFY(list->isVisible());
        QVERIFY(!panel->isVisible());
    }
}

void tst_ScreenSize::orderingWithNotes_data()
{
    QTest::addColumn<QSize>("size");
    for (QSize size : {kSmallScreen, QSize(1920, 1080)})
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

// An order with notes on its dishes and on itself: the notes stand beside their slots and
// every control stays within reach.
void tst_ScreenSize::orderingWithNotes()
{
    QFETCH(QSize, size);
    start(size);
    if (QTest::currentTestFailed())
        return;
    CMainFrame *frame = m_app->mainFrame();
    view()->tabSheet()->SelectPage(CTavoView::Ordering);
    QWidget *page = view()->page(CTavoView::Ordering);
    QTest::mouseClick(page->findChild<QPushButton *>(u"1711"_s), Qt::LeftButton);
    const auto note = [this, page](int slot, const QString &text, int button) {
        if (slot > 0)
            QTest::mouseClick(page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(slot)))->lineEdit(), Qt::LeftButton);
        m_env->onModal([text](QDialog *d) {
            d->findChild<QLineEdit *>(u"3506"_s)->setText(text);
            QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(page->findChild<QPushButton *>(QString::number(button)), Qt::LeftButton);
    };
    for (int slot : {1, 10, 17, 28})
        page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(slot)))->setEditText(u"2"_s);
    note(1, u"不要辣，加蛋"_s, 3501);
    note(10, u"少辣"_s, 3501);
    note(17, u"不要葱，不要香菜"_s, 3501);
    note(0, u"打包，快点"_s, 3502);
    QCOMPARE(m_env->pendingModals(), 0);
    QCoreApplication::processEvents();
    QStringList faults = unreachableButtons(frame);
    for (int slot : {1, 10, 17}) {
        auto *label = page->findChild<QLabel *>(QString::number(3509 + slot));
        if (!label->isVisible())
            faults << u"note of slot %1 hidden"_s.arg(slot);
        else if (const QString why = unreachable(label, frame); !why.isEmpty())
            faults << why;
    }
    if (const QString why = unreachable(page->findChild<QLabel *>(u"3505"_s), frame); !why.isEmpty())
        faults << why;
    for (QComboBox *box : page->findChildren<QComboBox *>()) {
        if (box->isVisibleTo(frame))
            if (const QString why = unreachable(box, frame); !why.isEmpty())
                faults << why;
    }
    if (const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR"); !dir.isEmpty())
        frame->grab().save(QDir(dir).filePath(u"ordering-notes-%1x%2.png"_s.arg(size.width()).arg(size.height())));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

void tst_ScreenSize::frequentJobInTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << kSmallScreen;
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Through the real window, the keyboard alone: table 5, three dishes, settle, a 100 note.
void tst_ScreenSize::frequentJobInTheWindow()
{
    QFETCH(QSize, size);
    start(size);
    if (QTest::currentTestFailed())
        return;
    CMainFrame *frame = m_app->mainFrame();
    QApplication::setActiveWindow(frame);
    QVERIFY(QTest::qWaitForWindowActive(frame));
    auto *page = static_cast<CADDdlg *>(view()->page(CTavoView::Ordering));
    const double due = page->MainPrice(1) + page->MainPrice(2) + page->MainPrice(3);

    KeyPresses key;
    QString change;
    m_env->onModal([&](QDialog *dialog) {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            return int(QDialog::Rejected);
        key.type(u"100"_s, u"实收"_s);
        key(Qt::Key_Return, u"找零"_s);
        change = dialog->findChild<QLineEdit *>(u"1279"_s)->text();
        key(Qt::Key_Escape, u"关闭"_s);
        return dialog->result();
    });
    takeAndSettle(key, u"5"_s, 3);

    const QString counted = u"%1 key presses at %2 x %3"_s.arg(key.count).arg(size.width()).arg(size.height());
    qInfo("%s", qPrintable(counted));
    QVERIFY2(key.count <= 20, qPrintable(counted));
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(m_env->scalar(u"select 合计 from 主体表"_s).toDouble(), due);
    QCOMPARE(m_env->scalar(u"select 扁肉数量 + 蒸饺数量 + 水饺数量 from 主体表"_s).toInt(), 3);
    QCOMPARE(m_env->scalar(u"select count(*) from PASSWORD"_s).toInt(), 0);
    QCOMPARE(change, QString::number(100.0 - due, 'f', 1));
    QVERIFY(m_env->takeMessages().isEmpty());
}

TAVO_TEST_MAIN(tst_ScreenSize)

#include "tst_screensize.moc"
