/*
 * Logs in and out on the settings page of a real CTavoView with typed keys and mouse clicks, and
 * checks what the page shows, which messages come up and what becomes of the stored digest. init()
 * builds an environment and then a view whose settings tab holds a Cdenglu; cleanup() takes them
 * down in the opposite order. The tests work through shared helpers: login() fills in and submits
 * the two edits, control() finds widgets by object name, and verifyLoggedOut() checks the
 * logged-out picture. A test that expects admission stores the account before it calls login().
 */
#include "BookAccounts.h"
#include "TestFail.h"
#include "Digest.h"
#include "Profile.h"
#include "TabSheet.h"
#include "TestEnv.h"
#include "denglu.h"
#include "tavoView.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Object names of the buttons that appear with administrator mode. The order is shared with
// kAdminCaptions, index by index ("1801" at 1 is 店铺名称), and is also the order in which the layout
// test expects them, left to right and top to bottom, so a new button goes into both lists at the
// same place.
const QStringList kAdminIds = {u"1522"_s, u"1801"_s, u"1711"_s, u"1802"_s, u"1803"_s,
                               u"1804"_s, u"1805"_s, u"1806"_s, u"1807"_s, u"1808"_s,
                               u"1809"_s, u"1810"_s, u"1811"_s, u"1812"_s, u"3460"_s, u"3594"_s, u"3595"_s, u"3820"_s};
const QStringList kAdminCaptions = {u"管理员密码"_s, u"店铺名称"_s, u"电话设置"_s, u"营业员设置"_s, u"营业员密码"_s,
                                    u"菜单分类"_s,   u"支出分类"_s, u"品种设置"_s, u"单价设置"_s,   u"支出设置"_s,
                                    u"备份与恢复"_s, u"操作记录"_s, u"桌台设置"_s,
                                    u"小票打印机"_s, u"收款方式设置"_s, u"口味备注设置"_s, u"厨房打印机"_s, u"离线冲突"_s};


} // namespace

class tst_Denglu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Digest::useTestCost(); }
    // Qt Test runs init() and cleanup() around each test function and, where there is a _data
    // function, around each of its rows, so a row gets its own environment and view.
    void init();
    void cleanup();

    void startsLoggedOut();
    void refusedLogin_data();
    void refusedLogin();
    void loginAndLogout_data();
    void loginAndLogout();
    void adminButtonsInTwoRowsOfFive();
    void earlierDigestReplacedAtLogin_data();
    void earlierDigestReplacedAtLogin();

private:
    // Searches the page's descendants by object name and class: a control whose class is neither T
    // nor derived from it counts as missing. The QWidget default serves checks of visibility and
    // targets for clicks and keys.
    template<class T = QWidget>
    T *control(const QString &id) const
    {
        T *w = m_page->findChild<T *>(id);
        if (!w)
            failTest(QString::asprintf("no control %s", qPrintable(id)));
        return w;
    }
    // submit: the control that sends the login: "1798" clicked, or Enter in "1532"/"1533".
    void login(const QString &name, const QString &password, const QString &submit = u"1798"_s);
    // The check macros return from the function they stand in, so by default a failure here is
    // recorded and ends this helper while the calling test runs on.
    void verifyLoggedOut(const QString &name, const QString &password);

    // Declared before m_view: members are destroyed in reverse order, so the view would go first
    // even without cleanup().
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CTavoView> m_view;
    // Belongs to the view, so it is valid from the end of init() until cleanup() resets m_view.
    Cdenglu *m_page = nullptr;
};

void tst_Denglu::init()
{
    m_env = std::make_unique<TestEnv>();
    CTavoView::PageFactory pages;
    // Just the settings tab gets its real page; the others get empty widgets, which keeps their
    // own code out of these tests.
    pages.create = [](int tab, CTavoView *view) -> QWidget * {
        return tab == CTavoView::Settings ? new Cdenglu(view) : new QWidget(view);
    };
    pages.link = [](CTavoView *view) {
        // The cast is unchecked and holds because create above returns a Cdenglu for this very
        // tab.
        auto *settings = static_cast<Cdenglu *>(view->page(CTavoView::Settings));
        // The first step switches administrator mode, the second goes back to the tab last
        // selected. Both hold a plain pointer to the view and must not run after it is gone.
        settings->SetLoginSteps([view](bool admin) { view->setAdminMode(admin); },
                                [view] { view->tabSheet()->SelectPage(view->lastSelectedTab()); });
    };
    m_view = std::make_unique<CTavoView>(pages);
    m_view->OnInitialUpdate();
    m_view->resize(1000, 600);
    // A child's isVisible() is true only when its ancestors are shown too, so the visibility
    // checks in the tests need the window up.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_page = static_cast<Cdenglu *>(m_view->page(CTavoView::Settings));
    QCOMPARE(m_page->objectName(), u"196"_s);
    // The person clicks the settings tab.
    QTabBar *bar = m_view->tabSheet()->tabBar();
    // A real click, because the second login step returns to lastSelectedTab(); the next line
    // makes sure that the click was counted.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CTavoView::Settings).center());
    QCOMPARE(m_view->lastSelectedTab(), int(CTavoView::Settings));
}

void tst_Denglu::cleanup()
{
    // The view goes first because it was built while the environment stood.
    m_view.reset();
    m_env.reset();
    // A window or dialog that outlives its test is caught here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Denglu::login(const QString &name, const QString &password, const QString &submit)
{
    // keyClicks() adds to what an edit already holds, so both are emptied to make the typed text
    // the whole text.
    control<QLineEdit>(u"1532"_s)->clear();
    control<QLineEdit>(u"1533"_s)->clear();
    QTest::keyClicks(control(u"1532"_s), name);
    QTest::keyClicks(control(u"1533"_s), password);
    // An id other than the button's names an edit, and the Return key is sent straight to it.
    if (submit == u"1798"_s)
        QTest::mouseClick(control(submit), Qt::LeftButton);
    else
        QTest::keyClick(control(submit), Qt::Key_Return);
}

void tst_Denglu::verifyLoggedOut(const QString &name, const QString &password)
{
    QVERIFY(!m_view->adminMode());
    QVERIFY(control(u"1532"_s)->isVisible());
    QVERIFY(control(u"1533"_s)->isVisible());
    QCOMPARE(control<QLineEdit>(u"1532"_s)->text(), name);
    QCOMPARE(control<QLineEdit>(u"1533"_s)->text(), password);
    // "1799" is a read-only edit that serves as a caption: 密码： while logged out, 您已经登录！ after a
    // login.
    QCOMPARE(control<QLineEdit>(u"1799"_s)->text(), u"密码："_s);
    QVERIFY(control(u"1798"_s)->isVisible());
    QVERIFY(!control(u"1797"_s)->isVisible());
    for (const QString &id : kAdminIds)
        QVERIFY2(!control(id)->isVisible(), qPrintable(id));
}

void tst_Denglu::startsLoggedOut()
{
    verifyLoggedOut(QString(), QString());
    auto *caption = control<QLineEdit>(u"1799"_s);
    QVERIFY(caption->isReadOnly());
    // alignment() is a set of flags, so the right-hand bit is tested by itself and a vertical flag
    // beside it does not matter.
    QVERIFY(caption->alignment() & Qt::AlignRight);
    QCOMPARE(control<QLineEdit>(u"1533"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QPushButton>(u"1798"_s)->text(), u"登录"_s);
    QCOMPARE(control<QPushButton>(u"1797"_s)->text(), u"退出登录"_s);
}

void tst_Denglu::refusedLogin_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // A wrong name and a wrong password get the same answer: nobody learns the name.
    const QString refused = u"管理员账号或密码不正确!"_s;
    QTest::newRow("name in other case") << true << u"admin"_s << u"pw"_s << refused;
    // The trailing space counts: the name has to match as typed, without trimming.
    QTest::newRow("other name, the administrator's password") << true << u"Admin "_s << u"pw"_s << refused;
    QTest::newRow("other name, wrong password") << true << u"boss"_s << u"nopw"_s << refused;
    QTest::newRow("other name") << true << u"boss"_s << u"pw"_s << refused;
    QTest::newRow("empty name") << true << QString() << u"pw"_s << refused;
    QTest::newRow("wrong password") << true << u"Admin"_s << u"PW"_s << refused;
    QTest::newRow("empty password") << true << u"Admin"_s << QString() << refused;
    // With no account stored, two empty texts must not pass as a match either.
    QTest::newRow("no account stored, noinit") << false << u"noinit"_s << u"noinit"_s << refused;
    QTest::newRow("no account stored, empty") << false << QString() << QString() << refused;
}

// A refused login says why and leaves the page logged out with the typed texts in place.
void tst_Denglu::refusedLogin()
{
    QFETCH(bool, stored);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    if (stored)
        BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    login(name, password);
    // The whole list is compared, so a second message fails the test just as a missing one does.
    QCOMPARE(m_env->takeMessages(), QStringList{message});
    verifyLoggedOut(name, password);
    QCOMPARE(m_view->tabSheet()->currentPage(), int(CTavoView::Settings));
}

void tst_Denglu::loginAndLogout_data()
{
    QTest::addColumn<QString>("submit");
    QTest::newRow("登录 clicked") << u"1798"_s;
    QTest::newRow("Enter in the name") << u"1532"_s;
    QTest::newRow("Enter in the password") << u"1533"_s;
}

void tst_Denglu::loginAndLogout()
{
    QFETCH(QString, submit);
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    login(u"Admin"_s, u"pw"_s, submit);
    QVERIFY(m_env->takeMessages().isEmpty());
    QVERIFY(m_view->adminMode());
    QVERIFY(!control(u"1532"_s)->isVisible());
    QVERIFY(!control(u"1533"_s)->isVisible());
    // The edits are emptied at login as well as hidden, so the name and password do not come back
    // into view at logout; the verifyLoggedOut() call below, with two empty texts, relies on this.
    QCOMPARE(control<QLineEdit>(u"1532"_s)->text(), QString());
    QCOMPARE(control<QLineEdit>(u"1533"_s)->text(), QString());
    QCOMPARE(control<QLineEdit>(u"1799"_s)->text(), u"您已经登录！"_s);
    QVERIFY(!control(u"1798"_s)->isVisible());
    QVERIFY(control(u"1797"_s)->isVisible());
    for (const QString &id : kAdminIds)
        QVERIFY2(control(id)->isVisible(), qPrintable(id));
    // The last tab clicked was this one: the page stays.
    QCOMPARE(m_view->tabSheet()->currentPage(), int(CTavoView::Settings));

    QTest::mouseClick(control(u"1797"_s), Qt::LeftButton);
    QVERIFY(m_env->takeMessages().isEmpty());
    verifyLoggedOut(QString(), QString());
    QCOMPARE(m_view->tabSheet()->currentPage(), int(CTavoView::Settings));
}

void tst_Denglu::adminButtonsInTwoRowsOfFive()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    login(u"Admin"_s, u"pw"_s);
    for (int i = 0; i < kAdminIds.size(); ++i) {
        auto *button = control<QPushButton>(kAdminIds[i]);
        QCOMPARE(button->text(), kAdminCaptions[i]);
        // Integer division finds the first button of the row: for i = 7, 7 / 5 * 5 is 5, so button
        // 7 must share its top with button 5, stand to the right of button 6 and lie below button
        // 2. With 18 ids the rows start at 0, 5, 10 and 15.
        const QRect first = control(kAdminIds[i / 5 * 5])->geometry();
        QCOMPARE(button->geometry().top(), first.top());
        if (i % 5)
            QVERIFY(button->geometry().left() > control(kAdminIds[i - 1])->geometry().right());
        if (i >= 5)
            QVERIFY(button->geometry().top() > control(kAdminIds[i - 5])->geometry().bottom());
    }
}

void tst_Denglu::earlierDigestReplacedAtLogin_data()
{
    QTest::addColumn<bool>("wrapped"); // as moved from an earlier profile
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("md5, right") << false << u"pw"_s << true;
    QTest::newRow("md5, wrong") << false << u"Pw"_s << false;
    QTest::newRow("wrapped md5, right") << true << u"pw"_s << true;
    QTest::newRow("wrapped md5, wrong") << true << u"Pw"_s << false;
}

// The administrator with a digest of the earlier form logs in here once with the right
// password, which replaces it; a wrong one is refused and changes nothing.
void tst_Denglu::earlierDigestReplacedAtLogin()
{
    QFETCH(bool, wrapped);
    QFETCH(QString, password);
    QFETCH(bool, admitted);
    // Both forms start from the MD5 of the right password; the wrapped one is that digest put
    // through Digest::wrapMd5().
    const QString stored = wrapped ? Digest::wrapMd5(TestEnv::md5(u"pw"_s)) : TestEnv::md5(u"pw"_s);
    // AddAdministrator() is handed a ready digest, where setAdministrator() takes the password, so
    // the account can start out with the earlier form.
    QVERIFY(CAccountBook(Database::open(m_env->dbPath())).AddAdministrator({u"Admin"_s, stored}));
    login(u"Admin"_s, password);
    QCOMPARE(m_view->adminMode(), admitted);
    // Read back after the login attempt. The account was added above, so there is one to
    // dereference.
    const QString now = BookAccounts::administrator(m_env->dbPath())->digest;
    if (admitted) {
        QVERIFY(m_env->takeMessages().isEmpty());
        QVERIFY(BookAccounts::isCurrentDigestOf(now, u"pw"_s));
    } else {
        QCOMPARE(m_env->takeMessages(), QStringList{u"管理员账号或密码不正确!"_s});
        QCOMPARE(now, stored);
    }
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below.
TAVO_TEST_MAIN(tst_Denglu)

#include "tst_denglu.moc"
