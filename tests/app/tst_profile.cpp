/*
 * Checks the two layers that keep passwords and settings: Digest, which turns a password into a
 * stored text and verifies against it, and Profile, which keeps texts and integers by section and
 * key in one file. The tests share that file on disk, so it is removed before each test and each
 * data row, and a test writes whatever it wants to read back. The digest cost is set once, ahead
 * of all tests, and holds for the whole run. Functions ending in _data supply the rows for the
 * test of the same name.
 */
#include "Digest.h"
#include "Profile.h"
#include "FileSizeLimit.h"
#include "TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Digest::useTestCost(); }
    // The result is ignored on purpose: there may be no file to remove yet.
    void init() { QFile::remove(Profile::fileName()); }

    void rfc1321_data();
    void rfc1321();
    void verifyIsExact();
    void digestIsSaltedAndSlow();
    void earlierFormsVerifyAndAskForUpgrade_data();
    void earlierFormsVerifyAndAskForUpgrade();
    void failedWriteIsSaidAndUndone();
    void removeTakesKeysAndSections();
    void freshProfileDefaults();
    void namesIgnoreCase();
    void oddAccountNamesStayOneEntry_data();
    void oddAccountNamesStayOneEntry();
    void fileIsOwnerOnly();
};

// The digests are in lower-case hex, and the case matters: md5() is compared with them as text.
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
    // The earlier form, still accepted from an earlier profile.
    QCOMPARE(Digest::md5(text), digest);
    QVERIFY(Digest::isMd5(digest));
    QVERIFY(Digest::verify(digest, text));
    QVERIFY(Digest::needsUpgrade(digest));
}

void tst_Profile::verifyIsExact()
{
    // Upper-casing the stored text changes its Base64 salt and hash, where case carries meaning,
    // so it must no longer verify.
    const QString stored = Digest::digest(QStringLiteral("secret"));
    QVERIFY(Digest::verify(stored, QStringLiteral("secret")));
    QVERIFY(!Digest::verify(stored.toUpper(), QStringLiteral("secret")));
    // Upper-case hex names the same MD5 value, yet it is refused too: the stored text has to match
    // as written.
    QVERIFY(!Digest::verify(Digest::md5(QStringLiteral("secret")).toUpper(), QStringLiteral("secret")));
    QVERIFY(!Digest::verify(stored, QStringLiteral("Secret")));
    // "noinit" is what other tests here pass as the default for a missing entry. It must not work
    // as a password, or an account without an entry would open to anyone typing it.
    QVERIFY(!Digest::verify(QStringLiteral("noinit"), QStringLiteral("noinit")));
    QVERIFY(!Digest::verify(QStringLiteral("secret"), QStringLiteral("secret"))); // never in clear
}

void tst_Profile::digestIsSaltedAndSlow()
{
    const QString first = Digest::digest(QStringLiteral("pw"));
    const QString second = Digest::digest(QStringLiteral("pw"));
    // Slowness is judged by the form alone, the argon2id prefix; no time is measured.
    QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(first != second); // a salt of its own each time
    QVERIFY(Digest::verify(first, QStringLiteral("pw")) && Digest::verify(second, QStringLiteral("pw")));
    QVERIFY(!first.contains(Digest::md5(QStringLiteral("pw"))));
    QVERIFY(!Digest::needsUpgrade(first));
    // An empty password is a password like any other once digested. An empty stored text is a
    // different case and verifies nothing, as the "empty" row further down shows.
    QVERIFY(Digest::verify(Digest::digest(QString()), QString()));
    QVERIFY(Digest::verify(Digest::digest(QStringLiteral("收银员甲")), QStringLiteral("收银员甲")));
    QVERIFY(!Digest::verify(Digest::digest(QStringLiteral("收银员甲")), QStringLiteral("收银员乙")));
    // A digest of another cost (the program's own) verifies and asks to be made anew.
    const QString other = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$1WgURl2kZjr6ziOOwkK8IQ$"
                                         "Ea9Bh14HKIPZsQkswvcAiDfw7iPEwdimWoblroOQ1Po");
    // Verifying has to take memory, passes and lanes from the stored text (m=65536, t=2, p=1), not
    // from the cost now in force, or digests made before a change of cost would stop working.
    QVERIFY(Digest::verify(other, QStringLiteral("pw")));
    QVERIFY(!Digest::verify(other, QStringLiteral("pW")));
    QVERIFY(Digest::needsUpgrade(other));
}

void tst_Profile::earlierFormsVerifyAndAskForUpgrade_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("verifies");
    const QString md5 = QStringLiteral("900150983cd24fb0d6963f7d28e17f72"); // abc
    QTest::newRow("md5") << md5 << QStringLiteral("abc") << true;
    QTest::newRow("md5, wrong") << md5 << QStringLiteral("abd") << false;
    // wrapMd5 is given the MD5 digits, not the password, so an old entry can be wrapped without
    // knowing what was typed. Verifying therefore has to take the MD5 of the typed text first.
    QTest::newRow("wrapped md5") << Digest::wrapMd5(md5) << QStringLiteral("abc") << true;
    QTest::newRow("wrapped md5, wrong") << Digest::wrapMd5(md5) << QStringLiteral("ABC") << false;
    // The digits themselves are not accepted as the password, so knowing an old entry's MD5 is not
    // enough to log in.
    QTest::newRow("wrapped md5, typed as its digits") << Digest::wrapMd5(md5) << md5 << false;
    QTest::newRow("noinit") << QStringLiteral("noinit") << QStringLiteral("noinit") << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

// Forms an earlier profile holds verify, and ask to be replaced.
void tst_Profile::earlierFormsVerifyAndAskForUpgrade()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, verifies);
    QCOMPARE(Digest::verify(stored, typed), verifies);
    // Asked of every row, also the wrong passwords, "noinit" and the empty text: the answer
    // depends on the stored form alone, not on whether the typed text matched.
    QVERIFY(Digest::needsUpgrade(stored));
    // No field of the stored form is the password (a salt's random letters may hold "abc"
    // by chance, which says nothing).
    const QStringList fields = stored.split(QRegularExpression(QStringLiteral("[$,]")));
    QVERIFY(!fields.contains(QStringLiteral("abc")));
}

// A write that does not reach the file says so, and the store keeps what the file holds:
// the refused value does not turn up at a later write.
void tst_Profile::failedWriteIsSaidAndUndone()
{
    QVERIFY(Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpdh"), QStringLiteral("123")));
    QFile f(Profile::fileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        // The limit is the file's present size, so a write that makes it grow fails. It ends with
        // this block, and the write after it succeeds.
        FileSizeLimit full(before.size());
        QVERIFY(!Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpname"), QString(300, QLatin1Char('x'))));
        QVERIFY(!Profile::WriteProfileInt(QStringLiteral("xxx"), QStringLiteral("count"), 123456789));
    }
    // This write is the real check: had the store kept the refused values in memory, they would
    // reach the file now and the reads below would find them instead of the defaults.
    QVERIFY(Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpweb"), QStringLiteral("w")));
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("dpname"), QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(Profile::GetProfileInt(QStringLiteral("xxx"), QStringLiteral("count"), -1), -1);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("dpdh"), QString()), QStringLiteral("123"));
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("dpweb"), QString()), QStringLiteral("w"));
}

void tst_Profile::removeTakesKeysAndSections()
{
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("name"), QStringLiteral("Admin"));
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpdh"), QStringLiteral("123"));
    Profile::WriteProfileString(QStringLiteral("yyy"), QStringLiteral("A/B"), QStringLiteral("d"));
    Profile::WriteProfileString(QStringLiteral("yyy"), QStringLiteral("小王"), QStringLiteral("d"));
    QStringList clerks = Profile::Keys(QStringLiteral("yyy"));
    // Sorted because the test does not rely on the order of Keys. The names come back in lower
    // case, "A/B" as "a/b".
    clerks.sort();
    QCOMPARE(clerks, (QStringList{QStringLiteral("a/b"), QStringLiteral("小王")}));
    // Each pair is a section and a key, matched without regard to case; an empty key takes the
    // whole section.
    QVERIFY(Profile::Remove({{QStringLiteral("XXX"), QStringLiteral("Name")}, {QStringLiteral("yyy"), QString()}}));
    QCOMPARE(Profile::Keys(QStringLiteral("xxx")), QStringList{QStringLiteral("dpdh")});
    QCOMPARE(Profile::Keys(QStringLiteral("yyy")), QStringList());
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
    // The default 0 comes back, not the 2 stored before: the text has replaced the integer under
    // the same key.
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
    // "a%2Fb" is what "a/b" becomes when percent-encoded, so a store that escapes names must
    // escape the percent sign as well to give this name back unchanged.
    QTest::newRow("percent") << QStringLiteral("a%2Fb");
    QTest::newRow("brackets") << QStringLiteral("[xxx]");
    QTest::newRow("empty") << QString();
}

void tst_Profile::oddAccountNamesStayOneEntry()
{
    QFETCH(QString, account);
    // The account name goes into the digest, so each row stores a value of its own.
    const QString digest = Digest::md5(account + QStringLiteral("pw"));
    Profile::WriteProfileString(QStringLiteral("yyy"), QStringLiteral("neighbour"), QStringLiteral("n"));
    Profile::WriteProfileString(QStringLiteral("yyy"), account, digest);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), account, QStringLiteral("noinit")), digest);
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), QStringLiteral("neighbour"), QStringLiteral("noinit")),
             QStringLiteral("n"));
    // The other sections are untouched by whatever the name holds.
    QCOMPARE(Profile::GetProfileString(QStringLiteral("xxx"), QStringLiteral("b"), QStringLiteral("noinit")),
             QStringLiteral("noinit"));
    // A name cut at its separator, such as "a=b" or "a/b", could leave an entry called "a".
    QCOMPARE(Profile::GetProfileString(QStringLiteral("yyy"), QStringLiteral("a"), QStringLiteral("noinit")),
             QStringLiteral("noinit"));
}

void tst_Profile::fileIsOwnerOnly()
{
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("mima"), Digest::digest(QStringLiteral("x")));
    // Qt reports the current user's rights beside the owner's, so the user bits are masked out.
    // What remains must be exactly owner read and write: one group, other or execute bit fails the
    // comparison.
    QCOMPARE(QFile::permissions(Profile::fileName()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Written again because a store that replaces its file on saving could give the new one wider
    // permissions.
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("dpdh"), QStringLiteral("123"));
    QCOMPARE(QFile::permissions(Profile::fileName()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TAVO_TEST_MAIN(tst_Profile)

#include "tst_profile.moc"
