#include "DataSource.h"
#include "MainFrm.h"
#include "Operator.h"
#include "Profile.h"
#include "TestEnv.h"
#include "tavo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString kRefused = u"你的输入有误，请重新登录！"_s;


// Types into the two edits of a dialog and presses its real button 1 (OK) or 2 (cancel).
int answer(QDialog *dlg, const QString &first, const QString &second, bool ok)
{
    const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
    if (edits.size() != 2)
        qFatal("dialog %s has %lld edits", qPrintable(dlg->objectName()), qlonglong(edits.size()));
    edits[0]->setText(first);
    edits[1]->setText(second);
    dlg->findChild<QPushButton *>(ok ? u"1"_s : u"2"_s)->click();
    return dlg->result();
}

QString edit(QDialog *dlg, const QString &id)
{
    return dlg->findChild<QLineEdit *>(id)->text();
}

bool mainWindowExists()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(w))
            return true;
    return false;
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogByInitdata_data();
    void dialogByInitdata();
    void firstRunSetsUpAdministrator();
    void emptyAdministratorAdmitsLater();
    void login_data();
    void login();
    void refusedThenAdmitted();
    void attributeList_data();
    void attributeList();
    void registersProgramDirectory();

private:
    void storeAccounts();

    std::unique_ptr<TestEnv> m_env;
};

void tst_Startup::init()
{
    m_env = std::make_unique<TestEnv>();
}

void tst_Startup::cleanup()
{
    QCOMPARE(m_env->pendingModals(), 0);
    m_env.reset();
    QVERIFY(!mainWindowExists());
}

void tst_Startup::storeAccounts()
{
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    Profile::WriteProfileString(u"yyy"_s, u"小王"_s, TestEnv::md5(u"123"_s));
    Profile::WriteProfileString(u"yyy"_s, u"admin"_s, TestEnv::md5(u"x"_s));
    Profile::WriteProfileString(u"yyy"_s, u"ab"_s, TestEnv::md5(u"abpw"_s));
}

void tst_Startup::dialogByInitdata_data()
{
    QTest::addColumn<int>("initdata"); // -1: not in the profile
    QTest::addColumn<QString>("dialog");
    QTest::newRow("missing") << -1 << u"138"_s;
    QTest::newRow("0") << 0 << u"138"_s;
    QTest::newRow("1") << 1 << u"138"_s;
    QTest::newRow("2") << 2 << u"134"_s;
    QTest::newRow("5") << 5 << u"134"_s;
}

// Whichever dialog comes, cancelling it ends start-up with code 1, writes nothing and
// leaves no window.
void tst_Startup::dialogByInitdata()
{
    QFETCH(int, initdata);
    QFETCH(QString, dialog);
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
    QCOMPARE(Profile::GetProfileInt(u"xxx"_s, u"initdata"_s, -1), initdata);
    QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"name"_s, u"noinit"_s), u"noinit"_s);
    QCOMPARE(Operator::current(), QString());
    QVERIFY(m_env->takeMessages().isEmpty());
}

void tst_Startup::firstRunSetsUpAdministrator()
{
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s || dlg->windowTitle() != u"初始化设置"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s, true);
    });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(Profile::GetProfileInt(u"xxx"_s, u"initdata"_s, 0), 2);
        QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"name"_s, u"noinit"_s), u"Admin"_s);
        QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"mima"_s, u"noinit"_s), TestEnv::md5(u"pw"_s));
        const QString welcome = u"\n您好，管理员!\n\n您是初次登录本系统，点击\"确认\"后您将进入系统主界面\n\n"
                                u"请选择系统主界面的\"系统设置\"标签，进入\"管理员登录\"页面\n\n"
                                u"输入您刚才设置的账号，登录后即可进行各项系统初始设置"_s;
        QCOMPARE(m_env->takeMessages(), QStringList{welcome});
        QCOMPARE(Operator::current(), u"Admin"_s);
        QVERIFY(app.mainFrame() && app.mainFrame()->isVisible());
        QCOMPARE(app.mainFrame()->windowTitle(), u"柳塘巷餐饮管理系统 - 无标题"_s);
    }

    // The next start asks for the login.
    QString shown;
    m_env->onModal([&](QDialog *dlg) {
        shown = dlg->objectName();
        return answer(dlg, QString(), QString(), false);
    });
    CTavoApp again({}, m_env->dir());
    QVERIFY(!again.InitInstance());
    QCOMPARE(shown, u"134"_s);
}

void tst_Startup::emptyAdministratorAdmitsLater()
{
    m_env->onModal([](QDialog *dlg) { return answer(dlg, QString(), QString(), true); });
    {
        CTavoApp app({}, m_env->dir());
        QVERIFY(app.InitInstance());
    }
    QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"name"_s, u"noinit"_s), QString());
    QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"mima"_s, u"noinit"_s), u"d41d8cd98f00b204e9800998ecf8427e"_s);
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
    QCOMPARE(Operator::current(), QString());
}

void tst_Startup::login_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("administrator") << u"Admin"_s << u"pw"_s << true;
    QTest::newRow("administrator name in other case") << u"ADMIN"_s << u"pw"_s << false;
    QTest::newRow("administrator wrong password") << u"Admin"_s << u"PW"_s << false;
    QTest::newRow("clerk") << u"小王"_s << u"123"_s << true;
    QTest::newRow("clerk wrong password") << u"小王"_s << u"pw"_s << false;
    QTest::newRow("clerk named like the administrator") << u"admin"_s << u"x"_s << true;
    QTest::newRow("that clerk with the administrator password") << u"admin"_s << u"pw"_s << false;
    QTest::newRow("clerk keys ignore case") << u"AB"_s << u"abpw"_s << true;
    QTest::newRow("no entry, default password") << u"nobody"_s << u"noinit"_s << false;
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
    } else {
        QCOMPARE(m_env->takeMessages(), QStringList{kRefused});
        QCOMPARE(second, first);
        QCOMPARE(kept, (QStringList{account, password}));
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(Operator::current(), QString());
        QVERIFY(!mainWindowExists());
    }
}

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
    const std::string d = dir.toStdString();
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
    QVERIFY(QFile::copy(m_env->dbPath(), dir + u"/devov.uvu"_s));
    m_env->onModal([](QDialog *dlg) { return answer(dlg, u"Admin"_s, u"pw"_s, true); });
    CTavoApp app({}, dir);
    QVERIFY(app.InitInstance());
    QCOMPARE(DataSource::databasePath(u"rovaze"_s), dir + u"/devov.uvu"_s);

    QFile ini(QString::fromLocal8Bit(qgetenv("ODBCINI")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    QVERIFY(lines.contains("[rovaze]"));
    QVERIFY(lines.contains("DBQ=" + (dir + u"/devov.uvu"_s).toUtf8()));
    QVERIFY(lines.contains("DEFAULTDIR=" + dir.toUtf8()));
}

TAVO_TEST_MAIN(tst_Startup)

#include "tst_startup.moc"
