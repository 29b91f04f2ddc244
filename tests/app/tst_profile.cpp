#include "Digest.h"
#include "Profile.h"
#include "TestEnv.h"

#include <QFile>
#include <QTest>

class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(Profile::fileName()); }

    void rfc1321_data();
    void rfc1321();
    void verifyIsExact();
    void freshProfileDefaults();
    void namesIgnoreCase();
    void oddAccountNamesStayOneEntry_data();
    void oddAccountNamesStayOneEntry();
    void fileIsOwnerOnly();
};

void tst_Profile::rfc1321_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QStringLiteral("message digest") << QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("a-z") << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << QStringLiteral("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("A-Za-z0-9") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                               << QStringLiteral("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits") << QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
                            << QStringLiteral("57edf4a22be3c955ac49da2e2107b67a");
}

void tst_Profile::rfc1321()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(Digest::digest(text), digest);
    QVERIFY(Digest::verify(digest, text));
}

void tst_Profile::verifyIsExact()
{
    const QString stored = Digest::digest(QStringLiteral("secret"));
    QVERIFY(Digest::verify(stored, QStringLiteral("secret")));
    QVERIFY(!Digest::verify(stored.toUpper(), QStringLiteral("secret")));
    QVERIFY(!Digest::verify(stored, QStringLiteral("Secret")));
    QVERIFY(!Digest::verify(QStringLiteral("noinit"), QStringLiteral("noinit")));
    QVERIFY(!Digest::verify(QStringLiteral("secret"), QStringLiteral("secret"))); // never in clear
}

void tst_Profile::freshProfileDefaults()
{
    QCOMPARE(Profile::GetProfileInt(QStringLiteral("xxx"), QStringLiteral("initdata"), 0), 0);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("name"), QStringLiteral("noinit")),
             QStringLiteral("noinit"));
    Profile::WriteProfileInt(QStringLiteral("xxx"), QStringLiteral("initdata"), 2);
    QCOMPARE(Profile::GetProfileInt(QStringLiteral("xxx"), QStringLiteral("initdata"), 0), 2);
    // A text where an integer is expected reads as the default.
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("initdata"), QStringLiteral("two"));
    QCOMPARE(Profile::GetProfileInt(QStringLiteral("xxx"), QStringLiteral("initdata"), 0), 0);
}

void tst_Profile::namesIgnoreCase()
{
    Profile::WriteProfileString(QStringLiteral("yyy"), QStringLiteral("ab"), QStringLiteral("first"));
    Profile::WriteProfileString(QStringLiteral("YYY"), QStringLiteral("AB"), QStringLiteral("second"));
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), QStringLiteral("ab"), QStringLiteral("noinit")),
             QStringLiteral("second"));
    QCOMPARE(Profile::GetProfileString(QStringLiteral("Yyy"), QStringLiteral("aB"), QStringLiteral("noinit")),
             QStringLiteral("second"));
}

void tst_Profile::oddAccountNamesStayOneEntry_data()
{
    QTest::addColumn<QString>("account");
    QTest::newRow("blanks") << QStringLiteral(" 小 王 ");
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("equals") << QStringLiteral("a=b");
    QTest::newRow("chinese") << QStringLiteral("收银员甲");
    QTest::newRow("percent") << QStringLiteral("a%2Fb");
    QTest::newRow("brackets") << QStringLiteral("[xxx]");
    QTest::newRow("empty") << QString();
}

void tst_Profile::oddAccountNamesStayOneEntry()
{
    QFETCH(QString, account);
    const QString digest = Digest::digest(account + QStringLiteral("pw"));
    Profile::WriteProfileString(QStringLiteral("yyy"), QStringLiteral("neighbour"), QStringLiteral("n"));
    Profile::WriteProfileString(QStringLiteral("yyy"), account, digest);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), account, QStringLiteral("noinit")), digest);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), QStringLiteral("neighbour"), QStringLiteral("noinit")),
             QStringLiteral("n"));
    // The other sections are untouched by whatever the name holds.
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("b"), QStringLiteral("noinit")),
             QStringLiteral("noinit"));
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), QStringLiteral("a"), QStringLiteral("noinit")),
             QStringLiteral("noinit"));
}

void tst_Profile::fileIsOwnerOnly()
{
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("mima"), Digest::digest(QStringLiteral("x")));
    QCOMPARE(QFile::permissions(Profile::fileName()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpdh"), QStringLiteral("123"));
    QCOMPARE(QFile::permissions(Profile::fileName()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TAVO_TEST_MAIN(tst_Profile)

#include "tst_profile.moc"
