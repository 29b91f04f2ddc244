#include "AdminFixture.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Distinctive passwords, to look for in the profile file.
const QString kOld = u"Old-pass-5521"_s;
const QString kNew = u"New-pass-8830"_s;

QString stored(const QString &section, const QString &key)
{
    return Profile::GetProfileString(section, key, u"noinit"_s);
}

QByteArray profileBytes()
{
    QFile f(Profile::fileName());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class tst_Accounts : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        m_fx.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void dialogsShowTheirFields_data();
    void dialogsShowTheirFields();
    void adminPassword_data();
    void adminPassword();
    void clerkSetting_data();
    void clerkSetting();
    void clerkPassword_data();
    void clerkPassword();
    void correctedRepetitionSucceedsInTheSameDialog();

private:
    std::unique_ptr<AdminFixture> m_fx;
};

void tst_Accounts::dialogsShowTheirFields_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("idd");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("plain");
    QTest::addColumn<QList<int>>("masked");
    QTest::newRow("管理员密码") << 1522 << u"146"_s << u"管理员密码更改"_s << QList<int>{1535} << QList<int>{1536, 1537, 1538};
    QTest::newRow("营业员设置") << 1802 << u"144"_s << u"设置营业员"_s << QList<int>{1530} << QList<int>{1531};
    QTest::newRow("营业员密码") << 1803 << u"133"_s << u"营业员密码修改"_s << QList<int>{1005} << QList<int>{1004, 1006, 1534};
}

// Each opens empty, passwords masked; "取消" writes nothing and says nothing.
void tst_Accounts::dialogsShowTheirFields()
{
    QFETCH(int, button);
    QFETCH(QString, idd);
    QFETCH(QString, caption);
    QFETCH(QList<int>, plain);
    QFETCH(QList<int>, masked);
    const QByteArray before = profileBytes();
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        QCOMPARE(d->objectName(), idd);
        QCOMPARE(d->windowTitle(), caption);
        for (int id : plain + masked) {
            QCOMPARE(control<QLineEdit>(d, id)->text(), QString());
            QCOMPARE(control<QLineEdit>(d, id)->echoMode(), masked.contains(id) ? QLineEdit::Password : QLineEdit::Normal);
            type(control<QLineEdit>(d, id), u"x"_s);
        }
        QCOMPARE(control<QPushButton>(d, 1)->text(), u"确定"_s);
        QVERIFY(control<QPushButton>(d, 1)->isDefault());
        QCOMPARE(control<QPushButton>(d, 2)->text(), u"取消"_s);
        click(d, 2);
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());
    QCOMPARE(profileBytes(), before);
}

void tst_Accounts::adminPassword_data()
{
    QTest::addColumn<bool>("hasAccount");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("mima"); // the password the stored digest is of afterwards

    QTest::newRow("changed") << true << u"Boss"_s << kOld << kNew << kNew << u"修改成功！"_s << true << kNew;
    QTest::newRow("repetition checked first") << true << u"boss"_s << u"wrong"_s << kNew << u"other"_s
                                              << u"两次密码输入不一样"_s << false << kOld;
    QTest::newRow("account in other case") << true << u"boss"_s << kOld << kNew << kNew << u"管理员账号不正确！"_s << false << kOld;
    QTest::newRow("empty account") << true << QString() << kOld << kNew << kNew << u"管理员账号不正确！"_s << false << kOld;
    QTest::newRow("wrong old password") << true << u"Boss"_s << u"wrong"_s << kNew << kNew << u"密码不正确！"_s << true << kOld;
    QTest::newRow("empty new password accepted") << true << u"Boss"_s << kOld << QString() << QString()
                                                 << u"修改成功！"_s << true << QString();
    QTest::newRow("no account stored") << false << u"noinit"_s << u"noinit"_s << kNew << kNew << u"密码不正确！"_s << true
                                       << QString();
}

void tst_Accounts::adminPassword()
{
    QFETCH(bool, hasAccount);
    QFETCH(QString, account);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    QFETCH(QString, mima);
    if (hasAccount) {
        Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Boss"_s);
        Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(kOld));
    } else {
        m_fx->env.clearProfile();
    }

    QVERIFY(m_fx->open(1522, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1535), account);
        type(control<QLineEdit>(d, 1536), oldPassword);
        type(control<QLineEdit>(d, 1537), newPassword);
        type(control<QLineEdit>(d, 1538), again);
        click(d, 1);
        QCOMPARE(d->isVisible(), !closes);
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{message});
    if (hasAccount)
        QCOMPARE(stored(u"xxx"_s, u"mima"_s), TestEnv::md5(mima));
    else
        QCOMPARE(stored(u"xxx"_s, u"mima"_s), u"noinit"_s);
    QCOMPARE(stored(u"xxx"_s, u"name"_s), hasAccount ? u"Boss"_s : u"noinit"_s);
    // Only digests reach the file.
    QVERIFY(!profileBytes().contains(kNew.toUtf8()));
    QVERIFY(!profileBytes().contains(kOld.toUtf8()));
}

void tst_Accounts::clerkSetting_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lookUp"); // the account as the login would type it
    QTest::addColumn<QString>("expected"); // the stored digest, or noinit
    QTest::addColumn<int>("clerks");       // entries in the section afterwards

    const QString ok = u"设置成功!"_s;
    const QString empty = u"输入不能为空！设置失败！"_s;
    QTest::newRow("new clerk") << u"小王"_s << kNew << true << ok << u"小王"_s << TestEnv::md5(kNew) << 2;
    QTest::newRow("existing clerk, no old password asked") << u"AB"_s << kNew << true << ok << u"ab"_s
                                                           << TestEnv::md5(kNew) << 1;
    QTest::newRow("account with slashes stays one entry") << u"a/b\\c"_s << kNew << true << ok << u"A/B\\C"_s
                                                          << TestEnv::md5(kNew) << 2;
    QTest::newRow("empty password refused") << u"小李"_s << QString() << true << empty << u"小李"_s << u"noinit"_s << 1;
    QTest::newRow("empty account refused") << QString() << kNew << true << empty << QString() << u"noinit"_s << 1;
    QTest::newRow("cancelled") << u"小赵"_s << kNew << false << QString() << u"小赵"_s << u"noinit"_s << 1;
}

void tst_Accounts::clerkSetting()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, accept);
    QFETCH(QString, message);
    QFETCH(QString, lookUp);
    QFETCH(QString, expected);
    QFETCH(int, clerks);
    // A clerk "ab" exists already.
    Profile::WriteProfileString(u"yyy"_s, u"ab"_s, TestEnv::md5(kOld));

    QVERIFY(m_fx->open(1802, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1530), account);
        type(control<QLineEdit>(d, 1531), password);
        click(d, accept ? 1 : 2);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(m_fx->env.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(stored(u"yyy"_s, lookUp), expected);
    QCOMPARE(profileKeys(u"yyy"_s).size(), clerks);
    // Another clerk keeps its password.
    if (lookUp.compare(u"ab"_s, Qt::CaseInsensitive) != 0)
        QCOMPARE(stored(u"yyy"_s, u"AB"_s), TestEnv::md5(kOld));
    QVERIFY(!profileBytes().contains(kNew.toUtf8()));
}

void tst_Accounts::clerkPassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("expected"); // digest of ab afterwards

    QTest::newRow("changed, account in other case") << u"AB"_s << kOld << kNew << kNew << u"修改成功！"_s << true
                                                    << TestEnv::md5(kNew);
    QTest::newRow("repetition checked first") << u"nobody"_s << u"wrong"_s << kNew << u"other"_s
                                              << u"两次密码输入不一样"_s << false << TestEnv::md5(kOld);
    QTest::newRow("wrong old password") << u"ab"_s << u"wrong"_s << kNew << kNew << u"密码不正确！"_s << true
                                        << TestEnv::md5(kOld);
    QTest::newRow("empty new password accepted") << u"ab"_s << kOld << QString() << QString() << u"修改成功！"_s << true
                                                 << TestEnv::md5(QString());
    QTest::newRow("no such clerk") << u"nobody"_s << u"noinit"_s << kNew << kNew << u"密码不正确！"_s << true
                                   << TestEnv::md5(kOld);
    QTest::newRow("empty account") << QString() << QString() << kNew << kNew << u"密码不正确！"_s << true
                                   << TestEnv::md5(kOld);
}

void tst_Accounts::clerkPassword()
{
    QFETCH(QString, account);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    QFETCH(QString, expected);
    Profile::WriteProfileString(u"yyy"_s, u"ab"_s, TestEnv::md5(kOld));

    QVERIFY(m_fx->open(1803, [&](QDialog *d) {
        QVERIFY(!(d->windowFlags() & Qt::WindowSystemMenuHint));
        type(control<QLineEdit>(d, 1005), account);
        type(control<QLineEdit>(d, 1004), oldPassword);
        type(control<QLineEdit>(d, 1006), newPassword);
        type(control<QLineEdit>(d, 1534), again);
        click(d, 1);
        QCOMPARE(d->isVisible(), !closes);
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{message});
    QCOMPARE(stored(u"yyy"_s, u"ab"_s), expected);
    // This dialog never creates a clerk.
    QCOMPARE(profileKeys(u"yyy"_s).size(), 1);
    QVERIFY(!profileBytes().contains(kNew.toUtf8()));
}

// A dialog left open by the repetition check takes the corrected texts.
void tst_Accounts::correctedRepetitionSucceedsInTheSameDialog()
{
    Profile::WriteProfileString(u"yyy"_s, u"ab"_s, TestEnv::md5(kOld));
    QVERIFY(m_fx->open(1803, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1005), u"ab"_s);
        type(control<QLineEdit>(d, 1004), kOld);
        type(control<QLineEdit>(d, 1006), kNew);
        type(control<QLineEdit>(d, 1534), kNew + u"x"_s);
        click(d, 1);
        QVERIFY(d->isVisible());
        type(control<QLineEdit>(d, 1534), kNew);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(m_fx->env.takeMessages(), (QStringList{u"两次密码输入不一样"_s, u"修改成功！"_s}));
    QCOMPARE(stored(u"yyy"_s, u"ab"_s), TestEnv::md5(kNew));
}

TAVO_TEST_MAIN(tst_Accounts)

#include "tst_accounts.moc"
