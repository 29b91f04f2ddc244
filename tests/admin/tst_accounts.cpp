/*
 * Drives the administration dialogs as a person would, with button clicks and typed text, then
 * checks what was said and what was stored. Each data row runs on its own AdminFixture, already
 * logged in. A test typically prepares the accounts, opens a dialog through open() and acts in a
 * lambda that runs while the dialog is up; once open() returns, it takes the messages and reads
 * the accounts back from the books. The data-driven password and clerk tests also search the raw
 * files for passwords. The last test checks a printer setting, first under a file size limit and
 * then without it.
 */
#include "AdminFixture.h"

#include "FileSizeLimit.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Distinctive passwords, to look for in the profile file.
const QString kOld = u"Old-pass-5521"_s;
// Must differ from kOld, since the rows tell a change that went through from a refused one by
// which of the two the stored digest matches.
const QString kNew = u"New-pass-8830"_s;

// A file that cannot be opened reads as empty, so booksBytes() still works when the database has
// no log file beside it.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the file from disk at each call, so comparisons before and after see what was really
// written and not settings held in memory.
QByteArray profileBytes() { return fileBytes(Profile::fileName()); }

// The books with their log: where the accounts are kept.
QByteArray booksBytes(const TestEnv &env) { return fileBytes(env.dbPath()) + fileBytes(env.dbPath() + u"-wal"_s); }

// Neither a password nor its MD5 digest reaches a file.
void verifyNoPasswordStored(const TestEnv &env)
{
    const QByteArray books = booksBytes(env);
    const QByteArray profile = profileBytes();
    // Two passwords in two forms make four texts, each sought in both the books and the profile. A
    // failed check returns from this helper only, but the running test is still marked as failed.
    for (const QString &password : {kOld, kNew}) {
        for (const QByteArray &text : {password.toUtf8(), TestEnv::md5(password).toLatin1()}) {
            QVERIFY(!books.contains(text));
            QVERIFY(!profile.contains(text));
        }
    }
}

// The administrator is kept in the same table and is told apart by the flag column, so the account
// the fixture logs in with is not counted.
int clerkCount(const TestEnv &env)
{
    return env.scalar(u"select count(*) from [账户表] where [管理员]=0"_s).toInt();
}

} // namespace

class tst_Accounts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row, not just once per test function, so accounts changed
    // by one row never reach the next.
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        // The main view must be gone before the check below; a top-level widget found after that
        // is one that a dialog or the page left behind.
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
    void settingNotStoredIsSaid();

private:
    // Filled by init() and emptied by cleanup(), so it is null between rows.
    std::unique_ptr<AdminFixture> m_fx;
};

void tst_Accounts::dialogsShowTheirFields_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("idd");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("plain");
    QTest::addColumn<QList<int>>("masked");
    // The button number goes to open(), and the lists hold the numbers of the edits. Here button
    // 1522 must open dialog 146, where edit 1535 shows its text and 1536 to 1538 hide theirs.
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
    // Taken before the dialog opens, so the comparison at the end covers opening, typing and
    // cancelling together.
    const QByteArray before = profileBytes();
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        QCOMPARE(d->objectName(), idd);
        QCOMPARE(d->windowTitle(), caption);
        for (int id : plain + masked) {
            QCOMPARE(control<QLineEdit>(d, id)->text(), QString());
            QCOMPARE(control<QLineEdit>(d, id)->echoMode(), masked.contains(id) ? QLineEdit::Password : QLineEdit::Normal);
            // Each edit is filled once it has been seen empty, so that the cancel below has
            // entries to discard.
            type(control<QLineEdit>(d, id), u"x"_s);
        }
        QCOMPARE(control<QPushButton>(d, 1)->text(), u"确定"_s);
        QVERIFY(control<QPushButton>(d, 1)->isDefault());
        QCOMPARE(control<QPushButton>(d, 2)->text(), u"取消"_s);
        click(d, 2);
        // Has to be checked inside the lambda: open() hides a dialog that is still showing as soon
        // as the lambda returns.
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
    // The account and the old password are wrong here too, so the expected message proves that the
    // repetition is compared before either of them.
    QTest::newRow("repetition checked first") << true << u"boss"_s << u"wrong"_s << kNew << u"other"_s
                                              << u"两次密码输入不一样"_s << false << kOld;
    // The administrator's name must match in case: "boss" is refused for "Boss". Clerk names, in
    // the tests below, match in either case.
    QTest::newRow("account in other case") << true << u"boss"_s << kOld << kNew << kNew << u"管理员账号不正确！"_s << false << kOld;
    QTest::newRow("empty account") << true << QString() << kOld << kNew << kNew << u"管理员账号不正确！"_s << false << kOld;
    // A wrong old password closes the dialog, while a wrong account or repetition leaves it open.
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
    // Removes the fixture's own administrator, so that "Boss" or nobody is stored. The login took
    // place in the fixture's constructor and does not need the account any more.
    m_fx->env.exec(u"delete from [账户表]"_s);
    if (hasAccount)
        BookAccounts::setAdministrator(m_fx->env.dbPath(), u"Boss"_s, kOld);

    QVERIFY(m_fx->open(1522, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1535), account);
        type(control<QLineEdit>(d, 1536), oldPassword);
        type(control<QLineEdit>(d, 1537), newPassword);
        type(control<QLineEdit>(d, 1538), again);
        click(d, 1);
        QCOMPARE(d->isVisible(), !closes);
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{message});
    const auto admin = BookAccounts::administrator(m_fx->env.dbPath());
    // Guards the dereferences below: a mismatch ends the test here, so admin is read only when it
    // holds a value.
    QCOMPARE(admin.has_value(), hasAccount);
    if (hasAccount) {
        QCOMPARE(admin->name, u"Boss"_s);
        QVERIFY(BookAccounts::isCurrentDigestOf(admin->digest, mima));
    }
    // Only salted digests reach the books.
    verifyNoPasswordStored(m_fx->env);
}

void tst_Accounts::clerkSetting_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lookUp"); // the account as the login would type it
    QTest::addColumn<QString>("expected"); // the password the clerk has afterwards; none: no clerk
    QTest::addColumn<int>("clerks");       // clerks in the books afterwards

    const QString ok = u"设置成功!"_s;
    const QString empty = u"输入不能为空！设置失败！"_s;
    // Marks rows that must leave no clerk under the looked-up name; clerkSetting() compares with
    // the same word, so no row may use it as a real password.
    const QString none = u"none"_s;
    QTest::newRow("new clerk") << u"小王"_s << kNew << true << ok << u"小王"_s << kNew << 2;
    // The test stores "ab" beforehand. Setting "AB" must replace that clerk's password, so the
    // count stays 1, where a new name such as in the row above makes it 2.
    QTest::newRow("existing clerk, no old password asked") << u"AB"_s << kNew << true << ok << u"ab"_s << kNew << 1;
    QTest::newRow("account with slashes stays one entry") << u"a/b\\c"_s << kNew << true << ok << u"A/B\\C"_s << kNew << 2;
    QTest::newRow("empty password refused") << u"小李"_s << QString() << true << empty << u"小李"_s << none << 1;
    QTest::newRow("empty account refused") << QString() << kNew << true << empty << QString() << none << 1;
    QTest::newRow("cancelled") << u"小赵"_s << kNew << false << QString() << u"小赵"_s << none << 1;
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
    BookAccounts::setClerk(m_fx->env.dbPath(), u"ab"_s, kOld);

    QVERIFY(m_fx->open(1802, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1530), account);
        type(control<QLineEdit>(d, 1531), password);
        click(d, accept ? 1 : 2);
        QVERIFY(!d->isVisible());
    }));
    // An empty message in the row means that nothing is said, which is an empty list and not a
    // list holding one empty text.
    QCOMPARE(m_fx->env.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    const auto stored = BookAccounts::clerk(m_fx->env.dbPath(), lookUp);
    if (expected == u"none"_s)
        QVERIFY(!stored);
    else
        QVERIFY(BookAccounts::isCurrentDigestOf(stored, expected));
    QCOMPARE(clerkCount(m_fx->env), clerks);
    // Another clerk keeps its password.
    if (lookUp.compare(u"ab"_s, Qt::CaseInsensitive) != 0)
        QVERIFY(BookAccounts::isCurrentDigestOf(BookAccounts::clerk(m_fx->env.dbPath(), u"AB"_s), kOld));
    // The clerks are the books', not the profile's.
    QVERIFY(profileKeys(u"yyy"_s).isEmpty());
    verifyNoPasswordStored(m_fx->env);
}

void tst_Accounts::clerkPassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("expected"); // the password of ab afterwards

    QTest::newRow("changed, account in other case") << u"AB"_s << kOld << kNew << kNew << u"修改成功！"_s << true << kNew;
    QTest::newRow("repetition checked first") << u"nobody"_s << u"wrong"_s << kNew << u"other"_s
                                              << u"两次密码输入不一样"_s << false << kOld;
    QTest::newRow("wrong old password") << u"ab"_s << u"wrong"_s << kNew << kNew << u"密码不正确！"_s << true << kOld;
    QTest::newRow("empty new password accepted") << u"ab"_s << kOld << QString() << QString() << u"修改成功！"_s << true
                                                 << QString();
    // An unknown clerk gets the same message as a wrong password, and the dialog must not create
    // one.
    QTest::newRow("no such clerk") << u"nobody"_s << u"noinit"_s << kNew << kNew << u"密码不正确！"_s << true << kOld;
    QTest::newRow("empty account") << QString() << QString() << kNew << kNew << u"密码不正确！"_s << true << kOld;
    // "old" is not typed anywhere: clerkPassword() takes it as the sign to store an MD5 digest for
    // "ab" and then uses that name.
    QTest::newRow("earlier digest, changed") << u"old"_s << kOld << kNew << kNew << u"修改成功！"_s << true << kNew;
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
    BookAccounts::setClerk(m_fx->env.dbPath(), u"ab"_s, kOld);
    // A clerk moved from an earlier profile keeps an MD5 digest until it changes.
    if (account == u"old"_s) {
        // Overwrites the salted digest that setClerk() has just stored, so the old password has to
        // be accepted against the MD5 form.
        CAccountBook(Database::open(m_fx->env.dbPath())).SetClerk(u"ab"_s, TestEnv::md5(kOld));
        account = u"ab"_s;
    }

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
    QVERIFY(Digest::verify(*BookAccounts::clerk(m_fx->env.dbPath(), u"ab"_s), expected));
    // Equal texts mean that the change went through, and the digest must then be of the current
    // kind, even in the row that began with MD5. Refused rows expect kOld while kNew was typed, so
    // they skip this.
    if (expected == newPassword)
        QVERIFY(BookAccounts::isCurrentDigestOf(BookAccounts::clerk(m_fx->env.dbPath(), u"ab"_s), expected));
    // This dialog never creates a clerk.
    QCOMPARE(clerkCount(m_fx->env), 1);
    // In the "earlier digest" row the MD5 text of kOld was in the books at the start, so this also
    // requires that the change leaves no copy of it in the database or its log.
    verifyNoPasswordStored(m_fx->env);
}

// A dialog left open by the repetition check takes the corrected texts.
void tst_Accounts::correctedRepetitionSucceedsInTheSameDialog()
{
    BookAccounts::setClerk(m_fx->env.dbPath(), u"ab"_s, kOld);
    QVERIFY(m_fx->open(1803, [&](QDialog *d) {
        type(control<QLineEdit>(d, 1005), u"ab"_s);
        type(control<QLineEdit>(d, 1004), kOld);
        type(control<QLineEdit>(d, 1006), kNew);
        type(control<QLineEdit>(d, 1534), kNew + u"x"_s);
        click(d, 1);
        QVERIFY(d->isVisible());
        // Only the repetition is typed again; type() replaces the whole text, and the other three
        // edits must have kept theirs.
        type(control<QLineEdit>(d, 1534), kNew);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    // The outer parentheses keep the comma inside the braces from being read as a separator of
    // macro arguments.
    QCOMPARE(m_fx->env.takeMessages(), (QStringList{u"两次密码输入不一样"_s, u"修改成功！"_s}));
    QVERIFY(BookAccounts::isCurrentDigestOf(BookAccounts::clerk(m_fx->env.dbPath(), u"ab"_s), kNew));
}

// A setting the profile file does not take (the receipt printer's, which is this till's) is
// said, never confirmed; the profile keeps what it had. One that does reach the file is
// confirmed.
void tst_Accounts::settingNotStoredIsSaid()
{
    // Gives the file known content first, so that there is a value to keep and a size to set the
    // limit from.
    QVERIFY(Profile::WriteProfileString(u"xxx"_s, u"xpmode"_s, u"driver"_s));
    const QByteArray before = profileBytes();
    // Used for both attempts, so that the size limit is the only thing that differs between the
    // failure and the success.
    const auto choose = [](QDialog *d) {
        control<QComboBox>(d, 2022)->setCurrentIndex(3);
        // A way that fits the queue, so that no warning comes before the write.
        control<QRadioButton>(d, 2027)->click();
        click(d, 1);
    };
    {
        // The file can grow no more, as on a full disk.
        FileSizeLimit full(before.size());
        // True because the dialog opened, whatever became of the setting; the failure shows in the
        // message. The block confines the limit to this attempt.
        QVERIFY(m_fx->open(1812, choose));
    }
    const QStringList messages = m_fx->env.takeMessages();
    // Checked before messages[0] is read, which would be out of range if nothing had been said.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(u"设置失败！\n本系统的设置文件不能写入："_s), qPrintable(messages[0]));
    QVERIFY(messages[0].contains(QDir::toNativeSeparators(Profile::fileName())));
    QCOMPARE(profileBytes(), before);

    QVERIFY(m_fx->open(1812, choose));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QVERIFY(profileBytes() != before);
}

TAVO_TEST_MAIN(tst_Accounts)

#include "tst_accounts.moc"
