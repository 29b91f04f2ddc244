#include "BookAccounts.h"
#include "TestFail.h"
#include "DataSource.h"
#include "Digest.h"
#include "MainFrm.h"
#include "MainWindowSeen.h"
#include "Operator.h"
#include "Profile.h"
#include "ShopBook.h"
#include "TestEnv.h"
#include "tavo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole with the collected messages, which hold it once for each refused attempt.
const QString kRefused = u"你的输入有误，请重新登录！"_s;


// Types into the two edits of a dialog and presses its real button 1 (OK) or 2 (cancel).
int answer(QDialog *dlg, const QString &first, const QString &second, bool ok)
{
    const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
    if (edits.size() != 2) {
        failTest(QString::asprintf("dialog %s has %lld edits", qPrintable(dlg->objectName()), qlonglong(edits.size())));
        return int(QDialog::Rejected);
    }
    edits[0]->setText(first);
    edits[1]->setText(second);
    dlg->findChild<QPushButton *>(ok ? u"1"_s : u"2"_s)->click();
    return dlg->result();
}

// Finds the edit by object name, independent of child order; the id must exist in the dialog.
QString edit(QDialog *dlg, const QString &id)
{
    return dlg->findChild<QLineEdit *>(id)->text();
}


} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    // Comes before the first test, so the digests stored by the tests and those made by start-up
    // are produced under the same setting.
    void initTestCase() { Digest::useTestCost(); }
    void init();
    void cleanup();

    void dialogByBooks_data();
    void dialogByBooks();
    void firstRunSetsUpAdministrator();
    void windowsCarryTheProgramIcon();
    void emptyAdministratorAdmitsLater();
    void login_data();
    void login();
    void refusedThenAdmitted();
    void attributeList_data();
    void attributeList();
    void registersProgramDirectory();
    void secondProfileMeetsTheLogin();
    void profileAccountsMoveOnce();
    void profileAdministratorMeetsBooksWithOne();
    void profileShopDetailsMoveOnce();
    void earlierDigestsReplacedAtLogin_data();
    void earlierDigestsReplacedAtLogin();
    void unwritableProfileSaid();

private:
    void storeAccounts();

    // Set between init and cleanup and null outside them; tests reach the books' path, the dialog
    // queue and the messages through it.
    std::unique_ptr<TestEnv> m_env;
};

void tst_Startup::init()
{
    m_env = std::make_unique<TestEnv>();
}

void tst_Startup::cleanup()
{
    // An answer still queued means start-up opened fewer dialogs than the test expected, which the
    // test's own checks might not notice.
    QCOMPARE(m_env->pendingModals(), 0);
    m_env.reset();
    // The apps are locals of the tests and are gone by now, so a frame found here has outlived its
    // app.
    QVERIFY(!mainWindowExists());
}

// The login and the main window show the program's icon, drawn at every size a task bar
// asks for, and belong to the menu entry tavo.desktop.
void tst_Startup::windowsCarryTheProgramIcon()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    QIcon loginIcon;
    m_env->onModal([&](QDialog *dlg) {
        loginIcon = dlg->windowIcon();
        return answer(dlg, u"Admin"_s, u"pw"_s, true);
    });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    QVERIFY(!loginIcon.isNull());
    QWidget *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(w))
            main = w;
    QVERIFY(main);
    const QIcon icon = main->windowIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32, 48, 128, 256})
        QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
    QCOMPARE(icon.cacheKey(), loginIcon.cacheKey());
    QCOMPARE(QGuiApplication::desktopFileName(), u"tavo"_s);
}

// The clerk "admin" differs from the administrator "Admin" in case alone, which lets the login
// rows tell the exact match of the administrator's name from the case-blind match of clerk keys.
void tst_Startup::storeAccounts()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    BookAccounts::setClerk(m_env->dbPath(), u"小王"_s, u"123"_s);
    BookAccounts::setClerk(m_env->dbPath(), u"admin"_s, u"x"_s);
    BookAccounts::setClerk(m_env->dbPath(), u"ab"_s, u"abpw"_s);
}

void tst_Startup::dialogByBooks_data()
{
    QTest::addColumn<bool>("administrator"); // the books have one
    QTest::addColumn<int>("initdata");       // the earlier profile's flag; -1: not there
    // Dialogs are told apart by object name: 138 is the first-run set-up, 134 the login.
    QTest::addColumn<QString>("dialog");
    QTest::newRow("fresh books") << false << -1 << u"138"_s;
    // The flag stands alone here, with no name or digest beside it, so there is no account to move
    // and the books still lack an administrator.
    QTest::newRow("fresh books, profile set up earlier") << false << 2 << u"138"_s;
    QTest::newRow("administrator") << true << -1 << u"134"_s;
    QTest::newRow("administrator, profile not set up") << true << 0 << u"134"_s;
    QTest::newRow("administrator, profile flag 1") << true << 1 << u"134"_s;
}

// The books decide between the first run and the login, whatever the profile says.
// Cancelling either ends start-up with code 1, adds no account and leaves no window.
void tst_Startup::dialogByBooks()
{
    QFETCH(bool, administrator);
    QFETCH(int, initdata);
    QFETCH(QString, dialog);
    // The name differs from the "Admin" typed into the dialog, so the check of the name below
    // would show if a cancelled dialog had stored its texts.
    if (administrator)
        BookAccounts::setAdministrator(m_env->dbPath(), u"Boss"_s, u"pw"_s);
    // -1 leaves the key unwritten, which is a different case from a stored 0.
    if (initdata >= 0)
        Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, initdata);

    QString shown;
    m_env->onModal([&](QDialog *dlg) {
        shown = dlg->objectName();
        return answer(dlg, u"Admin"_s, u"pw"_s, false);
    });
    CTavoApp app({}, m_env->dir());
    QVERIFY(!app.InitInstance());
    QCOMPARE(app.exitCode(), 1);
    QCOMPARE(shown, dialog);
    QVERIFY(!app.mainFrame());
    QVERIFY(!mainWindowExists());
    const auto admin = BookAccounts::administrator(m_env->dbPath());
    // The books must have an administrator after the cancel exactly when they had one before it.
    QCOMPARE(admin.has_value(), administrator);
    if (admin)
        QCOMPARE(admin->name, u"Boss"_s);
    // The earlier flag is gone with the accounts' old home.
    QCOMPARE(Profile::GetProfileInt(u"xxx"_s, u"initdata"_s, -1), -1);
    QCOMPARE(Operator::current(), QString());
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Startup::firstRunSetsUpAdministrator()
{
    // On any other dialog the handler rejects without typing, so InitInstance returns false and
    // the test fails there instead of going on with the wrong dialog.
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s || dlg->windowTitle() != u"初始化设置"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s, true);
    });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(app.exitCode(), 0);
        // The administrator is the books', with a salted digest; the profile holds none.
        const auto admin = BookAccounts::administrator(m_env->dbPath());
        QVERIFY(admin);
        QCOMPARE(admin->name, u"Admin"_s);
        QVERIFY(BookAccounts::isCurrentDigestOf(admin->digest, u"pw"_s));
        // The same letters in another case must not verify: passwords are case-sensitive.
        QVERIFY(!Digest::verify(admin->digest, u"PW"_s));
        QCOMPARE(Profile::Keys(u"xxx"_s), QStringList());
        const QString welcome = u"\n您好，管理员!\n\n您是初次登录本系统，点击\"确认\"后您将进入系统主界面\n\n"
                                u"请选择系统主界面的\"系统设置\"标签，进入\"管理员登录\"页面\n\n"
                                u"输入您刚才设置的账号，登录后即可进行各项系统初始设置"_s;
        QCOMPARE(m_env->takeMessages(), QStringList{welcome});
        // One answer was queued, so setting up the administrator also logs that person in; no
        // login dialog follows.
        QCOMPARE(Operator::current(), u"Admin"_s);
        QVERIFY(app.mainFrame() && app.mainFrame()->isVisible());
        QCOMPARE(app.mainFrame()->windowTitle(), u"柳塘巷餐饮管理系统 - 无标题"_s);
    }

    // The next start asks for the login.
    QString shown;
    // Cancelling is enough here, since what matters is which dialog the second start shows.
    m_env->onModal([&](QDialog *dlg) {
        shown = dlg->objectName();
        return answer(dlg, QString(), QString(), false);
    });
    CTavoApp again({}, m_env->dir());
    QVERIFY(!again.InitInstance());
    QCOMPARE(shown, u"134"_s);
}

// An empty name with an empty password is a real account once it has been set up: the next start
// shows the login, not the set-up, and admits the same empty texts.
void tst_Startup::emptyAdministratorAdmitsLater()
{
    m_env->onModal([](QDialog *dlg) { return answer(dlg, QString(), QString(), true); });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
    }
    const auto admin = BookAccounts::administrator(m_env->dbPath());
    QVERIFY(admin);
    QCOMPARE(admin->name, QString());
    QVERIFY(BookAccounts::isCurrentDigestOf(admin->digest, QString()));
    // Drops the first run's welcome, so the check for no messages further down speaks for the
    // second start alone.
    m_env->takeMessages();

    QString shown;
    m_env->onModal([&](QDialog *dlg) {
        shown = dlg->objectName();
        return answer(dlg, QString(), QString(), true);
    });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    QCOMPARE(shown, u"134"_s);
    QVERIFY(m_env->takeMessages().isEmpty());
    // An empty operator is also what a refused start leaves, so the proof of admission is
    // InitInstance returning true, not this value.
    QCOMPARE(Operator::current(), QString());
}

void tst_Startup::login_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("administrator") << u"Admin"_s << u"pw"_s << true;
    // Matches nobody: the administrator's name is compared exactly, and the clerk key "admin",
    // which ignores case, has the password "x".
    QTest::newRow("administrator name in other case") << u"ADMIN"_s << u"pw"_s << false;
    QTest::newRow("administrator wrong password") << u"Admin"_s << u"PW"_s << false;
    QTest::newRow("clerk") << u"小王"_s << u"123"_s << true;
    QTest::newRow("clerk wrong password") << u"小王"_s << u"pw"_s << false;
    // The exact comparison with "Admin" fails, so the name is looked up among the clerks and "x"
    // is the right password.
    QTest::newRow("clerk named like the administrator") << u"admin"_s << u"x"_s << true;
    QTest::newRow("that clerk with the administrator password") << u"admin"_s << u"pw"_s << false;
    QTest::newRow("clerk keys ignore case") << u"AB"_s << u"abpw"_s << true;
    QTest::newRow("no entry, default password") << u"nobody"_s << u"noinit"_s << false;
    // Refused because these books hold no account with an empty name, unlike those in
    // emptyAdministratorAdmitsLater.
    QTest::newRow("no entry, empty") << QString() << QString() << false;
}

// An admitted user becomes the operator as typed; a refused one hears why and gets the same
// dialog back with the texts still in it, and cancelling that ends start-up with code 1.
void tst_Startup::login()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, admitted);
    storeAccounts();

    QDialog *first = nullptr;
    QString shown;
    m_env->onModal([&](QDialog *dlg) {
        first = dlg;
        shown = dlg->objectName();
        return answer(dlg, account, password, true);
    });
    QDialog *second = nullptr;
    QStringList kept;
    if (!admitted) {
        m_env->onModal([&](QDialog *dlg) {
            second = dlg;
            kept = QStringList{edit(dlg, u"1014"_s), edit(dlg, u"1015"_s)};
            return answer(dlg, account, password, false);
        });
    }

    CTavoApp app({}, m_env->dir());
    QCOMPARE(app.InitInstance(), admitted);
    QCOMPARE(shown, u"134"_s);
    if (admitted) {
        QCOMPARE(Operator::current(), account);
        QVERIFY(m_env->takeMessages().isEmpty());
        QVERIFY(app.mainFrame());
        // The keys go to it at once, with or without a window manager: the first F2 counts.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(app.mainFrame()));
        // And get them back when a dialog over it closes (the checkout, a message).
        QDialog over(app.mainFrame());
        over.show();
        over.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&over));
        over.hide();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(app.mainFrame()));
    } else {
        QCOMPARE(m_env->takeMessages(), QStringList{kRefused});
        QCOMPARE(second, first);
        QCOMPARE(kept, (QStringList{account, password}));
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(Operator::current(), QString());
        QVERIFY(!mainWindowExists());
    }
}

// Two refusals in a row neither end start-up nor block the right password; each gives one message
// and the admission gives none.
void tst_Startup::refusedThenAdmitted()
{
    storeAccounts();
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"wrong"_s, true); });
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"wrong"_s, true); });
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    QCOMPARE(m_env->takeMessages(), (QStringList{kRefused, kRefused}));
    QCOMPARE(Operator::current(), u"Admin"_s);
}

void tst_Startup::attributeList_data()
{
    QTest::addColumn<QString>("dir");
    QTest::newRow("plain") << u"/opt/tavo"_s;
    QTest::newRow("blanks") << u"/home/shop/my programs/tavo 2"_s;
    QTest::newRow("non-ASCII and blanks") << u"/home/小王/柳塘巷 餐饮/程序"_s;
}

void tst_Startup::attributeList()
{
    QFETCH(QString, dir);
    using namespace std::string_literals;
    // toStdString gives UTF-8, so the expected bytes for the Chinese directory are UTF-8 too.
    const std::string d = dir.toStdString();
    // The s suffix keeps the length of each literal; as plain C strings they would end at the
    // first \0. For /opt/tavo the list holds DBQ=/opt/tavo/devov.uvu and DEFAULTDIR=/opt/tavo,
    // with a \0 and a blank between entries and two \0 and a blank at the end.
    const std::string expected = "DSN=rovaze\0 DESCRIPTION=TOC support source\0 DBQ="s + d
                                 + "/devov.uvu\0 FIL=MicrosoftAccess\0 DEFAULTDIR="s + d + "\0\0 "s;
    QCOMPARE(CTavoApp::databasePath(dir), dir + u"/devov.uvu"_s);
    QCOMPARE(DataSource::attributeList(u"rovaze"_s, CTavoApp::databasePath(dir), dir),
             QByteArray::fromStdString(expected));
}

// Start-up registers the data source for the directory it runs from, blanks and Chinese
// characters included, where ODBC tools find it.
void tst_Startup::registersProgramDirectory()
{
    const QString dir = m_env->dir() + u"/柳塘巷 餐饮"_s;
    QVERIFY(QDir().mkpath(dir));
    // The app looks for devov.uvu in the directory it is given, so the books are copied there
    // before it starts.
    QVERIFY(QFile::copy(m_env->dbPath(), dir + u"/devov.uvu"_s));
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
    CTavoApp app({}, dir);
    QVERIFY(app.InitInstance());
    QCOMPARE(DataSource::databasePath(u"rovaze"_s), dir + u"/devov.uvu"_s);

    // ODBCINI names the file that ODBC tools read, so reading it directly checks the registration
    // without going through DataSource.
    QFile ini(QString::fromLocal8Bit(qgetenv("ODBCINI")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    QVERIFY(lines.contains("[rovaze]"));
    // Compares whole lines, so the value must stand there in UTF-8, unquoted and uncut at the
    // blank.
    QVERIFY(lines.contains("DBQ=" + (dir + u"/devov.uvu"_s).toUtf8()));
    QVERIFY(lines.contains("DEFAULTDIR=" + dir.toUtf8()));
}

namespace {

// A Linux account of its own: the profile of every QSettings made from now on lies under
// dir, until the object ends.
class OtherProfile
{
public:
    // setPath is static and affects QSettings objects made afterwards; one that already exists
    // keeps its file.
    explicit OtherProfile(const QString &dir)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    }
    // QSettings has no call that returns the path set before, so it is taken again from
    // XDG_CONFIG_HOME, which must hold the tests' own folder. As a destructor it also runs when a
    // failed check leaves the test early.
    ~OtherProfile()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    }
};

// An earlier version's profile: the administrator Admin (pw) and three clerks, MD5 digests.
void storeEarlierProfile()
{
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    // In section yyy the key is the clerk's name and the value the digest of the password.
    Profile::WriteProfileString(u"yyy"_s, u"小王"_s, TestEnv::md5(u"123"_s));
    Profile::WriteProfileString(u"yyy"_s, u"AB"_s, TestEnv::md5(u"abpw"_s));
    // QSettings treats a slash in a key as a group separator, so this name shows whether such a
    // clerk is moved and removed under the full name.
    Profile::WriteProfileString(u"yyy"_s, u"a/b"_s, TestEnv::md5(u"slash"_s));
    // Not an account: it must still be in the profile after the accounts have moved.
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"小店"_s);
}

// A file that is missing gives no bytes, so the -wal file can be asked for whether or not it
// exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Two Linux accounts of the group on one books: the first sets up the administrator, the
// second meets the login and that administrator logs in there.
void tst_Startup::secondProfileMeetsTheLogin()
{
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s, true);
    });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
    }
    m_env->takeMessages();

    QTemporaryDir otherHome;
    // Declared after the folder and before the app, so on leaving the test the app ends first,
    // then the path is restored, and the folder is removed last.
    OtherProfile other(otherHome.path());
    // Makes sure the switch took effect; with the first account's profile still in use, the rest
    // would prove nothing about a second one.
    QVERIFY(Profile::fileName().startsWith(otherHome.path()));
    QVERIFY(!QFile::exists(Profile::fileName()));
    QStringList shown;
    // A wrong password first shows that the second account really checks against the books' digest
    // and does not admit whatever is typed.
    m_env->onModal([&](QDialog *dlg) {
        shown << dlg->objectName();
        return answer(dlg, u"Admin"_s, u"wrong"_s, true);
    });
    m_env->onModal([&](QDialog *dlg) {
        shown << dlg->objectName();
        return answer(dlg, u"Admin"_s, u"pw"_s, true);
    });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    QCOMPARE(shown, (QStringList{u"134"_s, u"134"_s}));
    QCOMPARE(m_env->takeMessages(), QStringList{kRefused});
    QCOMPARE(Operator::current(), u"Admin"_s);
    // This account's profile holds no account.
    QCOMPARE(Profile::Keys(u"xxx"_s), QStringList());
}

// The accounts of an earlier profile go into the books at the first start, once: the
// profile keeps only its own settings, the books no bare MD5 digest.
void tst_Startup::profileAccountsMoveOnce()
{
    storeEarlierProfile();
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"134"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"小王"_s, u"123"_s, true);
    });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(Operator::current(), u"小王"_s);
    }
    QVERIFY(m_env->takeMessages().isEmpty());
    // The shop's name went with them: it is the books' too.
    QCOMPARE(Profile::Keys(u"xxx"_s), QStringList());
    QCOMPARE(Profile::Keys(u"yyy"_s), QStringList());
    QCOMPARE(m_env->scalar(u"select [店名] from [店铺表]"_s).toString(), u"小店"_s);
    QCOMPARE(BookAccounts::administrator(m_env->dbPath())->name, u"Admin"_s);
    QCOMPARE(m_env->scalar(u"select count(*) from [账户表] where [管理员]=0"_s).toInt(), 3);
    // Who logged in has the current form; the others keep theirs wrapped until they do.
    QVERIFY(BookAccounts::isCurrentDigestOf(BookAccounts::clerk(m_env->dbPath(), u"小王"_s), u"123"_s));
    QVERIFY(Digest::verify(*BookAccounts::clerk(m_env->dbPath(), u"Ab"_s), u"abpw"_s));
    QVERIFY(Digest::verify(*BookAccounts::clerk(m_env->dbPath(), u"A/B"_s), u"slash"_s));
    const QByteArray books = fileBytes(m_env->dbPath()) + fileBytes(m_env->dbPath() + u"-wal"_s);
    for (const QString &password : {u"pw"_s, u"abpw"_s, u"slash"_s, u"123"_s})
        QVERIFY2(!books.contains(TestEnv::md5(password).toLatin1()), qPrintable(password));

    // The next start moves nothing and says nothing; every moved account logs in.
    const QStringList logins[] = {{u"Admin"_s, u"pw"_s}, {u"ab"_s, u"abpw"_s}, {u"a/b"_s, u"slash"_s}};
    for (const QStringList &login : logins) {
        m_env->onModal([&](QDialog *dlg) { return answer(dlg, login[0], login[1], true); });
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(Operator::current(), login[0]);
        QVERIFY(m_env->takeMessages().isEmpty());
    }
    QCOMPARE(m_env->scalar(u"select count(*) from [账户表]"_s).toInt(), 4);
    QVERIFY(BookAccounts::isCurrentDigestOf(BookAccounts::administrator(m_env->dbPath())->digest, u"pw"_s));
}

// A second account's earlier profile on books that have their administrator: the books'
// administrator and clerks stand, the profile's new clerks join, its administrator of
// another name is not taken and the person hears so.
void tst_Startup::profileAdministratorMeetsBooksWithOne()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Boss"_s, u"boss"_s);
    BookAccounts::setClerk(m_env->dbPath(), u"小王"_s, u"books"_s);
    // Stored after the books' accounts, so the first start finds both: "Admin" against "Boss", and
    // 小王 with two different passwords.
    storeEarlierProfile();
    // Admin is refused because it was not taken over, 小王 with 123 because the books' password
    // "books" stands, and Boss is admitted.
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"小王"_s, u"123"_s, true); });
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Boss"_s, u"boss"_s, true); });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    QCOMPARE(Operator::current(), u"Boss"_s);
    const QString dropped = u"本机设置中的管理员“Admin”没有迁入账本：账本已有管理员“Boss”。\n请用账本中的账号登录。"_s;
    // The order matters: the notice about the dropped administrator comes before the first
    // refusal, so the person knows why the old account fails.
    QCOMPARE(m_env->takeMessages(), (QStringList{dropped, kRefused, kRefused}));
    QCOMPARE(BookAccounts::administrator(m_env->dbPath())->name, u"Boss"_s);
    QVERIFY(Digest::verify(*BookAccounts::clerk(m_env->dbPath(), u"小王"_s), u"books"_s));
    QVERIFY(Digest::verify(*BookAccounts::clerk(m_env->dbPath(), u"ab"_s), u"abpw"_s));
    // The profile's clerks are cleared even where the books' entry won, as for 小王, so the next
    // start has nothing left to move.
    QCOMPARE(Profile::Keys(u"yyy"_s), QStringList());
}

// The shop's details an earlier version kept in one account's profile go into the books at
// that account's first start; another account's earlier profile adds only what the books
// have not set, and neither profile keeps them.
void tst_Startup::profileShopDetailsMoveOnce()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    const auto start = [this] {
        m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(m_env->takeMessages(), QStringList());
    };
    const auto books = [this] { return CShopBook(Database::open(m_env->dbPath())).Values(); };
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"柳塘巷小馆"_s);
    Profile::WriteProfileString(u"xxx"_s, u"DPDH"_s, u"0591-1234"_s);
    Profile::WriteProfileString(u"xxx"_s, u"dpweb"_s, u"www.liutang.example"_s);
    Profile::WriteProfileString(u"xxx"_s, u"fenlei1"_s, u"饺子类"_s);
    Profile::WriteProfileString(u"xxx"_s, u"zhichu2"_s, QString());
    // This till's own printer stays in its profile.
    Profile::WriteProfileString(u"xxx"_s, u"xpmode"_s, u"escpos"_s);
    start();
    std::map<QString, QString> expected{{CShopBook::NameColumn(), u"柳塘巷小馆"_s},
                                        {CShopBook::PhoneColumn(), u"0591-1234"_s},
                                        {CShopBook::WebColumn(), u"www.liutang.example"_s},
                                        {CShopBook::MenuGroupColumn(1), u"饺子类"_s},
                                        {CShopBook::ExpenseGroupColumn(2), QString()}};
    QCOMPARE(books(), expected);
    QCOMPARE(Profile::Keys(u"xxx"_s), QStringList{u"xpmode"_s});

    // The next start of the same account moves nothing.
    start();
    QCOMPARE(books(), expected);

    QTemporaryDir otherHome;
    OtherProfile other(otherHome.path());
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"别人的店"_s);
    Profile::WriteProfileString(u"xxx"_s, u"fenlei3"_s, u"炖汤"_s);
    start();
    expected[CShopBook::MenuGroupColumn(3)] = u"炖汤"_s;
    QCOMPARE(books(), expected);
    QCOMPARE(Profile::Keys(u"xxx"_s), QStringList());
}

void tst_Startup::earlierDigestsReplacedAtLogin_data()
{
    QTest::addColumn<QString>("form"); // of the stored digest
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("admitted");
    // Three forms, two roles and a right or wrong password make twelve rows; the wrong one differs
    // in the case of its first letter.
    for (const QString &form : {u"md5"_s, u"wrapped md5"_s, u"current"_s}) {
        for (bool admin : {true, false}) {
            const char *who = admin ? "administrator" : "clerk";
            QTest::addRow("%s %s, right", qPrintable(form), who) << form << admin << u"Geheim-1"_s << true;
            QTest::addRow("%s %s, wrong", qPrintable(form), who) << form << admin << u"geheim-1"_s << false;
        }
    }
}

// A digest of the earlier form admits its password once and is then replaced by the
// current form; a wrong password is refused and changes nothing.
void tst_Startup::earlierDigestsReplacedAtLogin()
{
    QFETCH(QString, form);
    QFETCH(bool, administrator);
    QFETCH(QString, typed);
    QFETCH(bool, admitted);
    const QString password = u"Geheim-1"_s;
    const QString stored = form == u"md5"_s           ? TestEnv::md5(password)
                           : form == u"wrapped md5"_s ? Digest::wrapMd5(TestEnv::md5(password))
                                                      : Digest::digest(password);
    const QString account = administrator ? u"Admin"_s : u"kasse"_s;
    {
        // Goes below setAdministrator and setClerk, which take a plain password, so that a digest
        // of a chosen form can be stored. The block lets go of the book before the app starts.
        const CAccountBook book(Database::open(m_env->dbPath()));
        // Clerk rows need an administrator as well, since books without one would open the
        // first-run dialog instead of the login.
        QVERIFY(book.AddAdministrator({u"Admin"_s, administrator ? stored : Digest::digest(u"other"_s)}));
        if (!administrator)
            book.SetClerk(account, stored);
    }
    // Reads the books afresh on each call, because the login under test may replace the digest.
    // The administrator's digest is wrapped in an optional so that both branches have the type
    // clerk() returns.
    const auto digest = [&] {
        return administrator ? std::optional(BookAccounts::administrator(m_env->dbPath())->digest)
                             : BookAccounts::clerk(m_env->dbPath(), account);
    };
    m_env->onModal([&](QDialog *dlg) { return answer(dlg, account, typed, true); });
    if (!admitted)
        m_env->onModal([&](QDialog *dlg) { return answer(dlg, account, typed, false); });
    CTavoApp app({}, m_env->dir());
    QCOMPARE(app.InitInstance(), admitted);
    if (admitted) {
        QCOMPARE(Operator::current(), account);
        QVERIFY(BookAccounts::isCurrentDigestOf(digest(), password));
        QVERIFY(!Digest::isMd5(*digest()));
    } else {
        QCOMPARE(m_env->takeMessages(), QStringList{kRefused});
        // The stored text must be identical, not merely still verify, so a refused login may not
        // even rewrite the digest in another form.
        QCOMPARE(*digest(), stored);
    }
}

// A profile that cannot be written is said at start; the till still starts, its accounts
// being the books'.
void tst_Startup::unwritableProfileSaid()
{
    QTemporaryDir otherHome;
    // The profile's folder cannot be made: a file stands where it would be.
    const QString blocked = otherHome.path() + u"/config"_s;
    // Fails for any user, including one whom folder permissions would not stop, because a folder
    // cannot be made where a file stands.
    QFile block(blocked);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    OtherProfile other(blocked);
    // The books are fresh, so this answers the first-run dialog and the account goes into the
    // books although the profile cannot be written.
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
    CTavoApp app({}, m_env->dir());
    QVERIFY(app.InitInstance());
    const QStringList messages = m_env->takeMessages();
    // The warning about the settings file comes first and the first run's welcome second.
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].startsWith(u"本系统的设置文件不能写入：\n"_s + QDir::toNativeSeparators(Profile::fileName())),
             qPrintable(messages[0]));
    QVERIFY(messages[1].contains(u"您好，管理员!"_s));
    QCOMPARE(BookAccounts::administrator(m_env->dbPath())->name, u"Admin"_s);
}

TAVO_TEST_MAIN(tst_Startup)

#include "tst_startup.moc"
