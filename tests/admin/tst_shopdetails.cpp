/*
 * Sets the shop's name, phone, receipt lines and group captions through the administrator's
 * dialogs and checks that they are kept in the books and in no user's profile. The helper stored()
 * reads a detail from the data source without any dialog, so a test can tell what was written from
 * what is merely shown. Each data row starts with a new AdminFixture. Two of the tests run once on
 * a file and once on a PostgreSQL database registered under the same data source name, which has
 * to happen before the first dialog is opened.
 */
#include "AdminFixture.h"

#include "BooksTool.h"
#include "Catalogue.h"
#include "DataSource.h"
#include "PgServer.h"
#include "ShopBook.h"

#include <QLabel>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Another Linux account of the group: every profile from now on lies under dir, until the
// object ends.
class OtherAccount
{
public:
    // The path holds for the whole process, but only for QSettings objects made after this call.
    explicit OtherAccount(const QString &dir) { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir); }
    ~OtherAccount()
    {
        // QSettings cannot be asked for its earlier path, so the one in the environment is put
        // back. XDG_CONFIG_HOME must therefore name the folder the test began with; the test
        // compares the profile's file name afterwards.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    }
};

// A detail as the books hold it; "<unset>" while they have none.
QString stored(const QString &column)
{
    // The fallback tells a detail never written from one stored as empty text, which the tests
    // treat as different results.
    return CShopBook::OnDataSource().Text(column, u"<unset>"_s);
}

} // namespace

class tst_ShopDetails : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    // Fresh books for every data row: the tests expect a detail to be unset until their own dialog
    // writes it.
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        m_fx.reset();
        // Checked after the reset, because the fixture's own window is a top-level widget too. A
        // dialog left open fails the test that left it.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void dialogs_data();
    void dialogs();
    void captionTyping_data();
    void captionTyping();
    void storedCaptionOverTheLimitIsRefused_data();
    void storedCaptionOverTheLimitIsRefused();
    void twoAccountsSeeTheSameDetails_data();
    void twoAccountsSeeTheSameDetails();
    void busyBooksAreSaid();
    // Qt Test finds the data by the test's name, so the file and server rows are passed on here.
    void tableMadeByTheProgramPassesTheCheck_data() { twoAccountsSeeTheSameDetails_data(); }
    void tableMadeByTheProgramPassesTheCheck();

private:
    std::unique_ptr<AdminFixture> m_fx;
    PgServer m_server;
};

// The lists of a row run side by side: edits[i] opens with defaults[i], is given typed[i] and is
// stored under keys[i]. They must have the same length, except that typed may be empty.
void tst_ShopDetails::dialogs_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("edits");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QStringList>("typed"); // empty: "确定" without changes

    const QStringList menuKeys = {u"菜单分类1"_s, u"菜单分类2"_s, u"菜单分类3"_s, u"菜单分类4"_s};
    const QStringList menuDefaults = {u"分类1"_s, u"粉面类"_s, u"炖罐类"_s, u"分类4"_s};
    const QStringList menuLabels = {u"菜单分类设置"_s, u"分类名称一："_s, u"分类名称二："_s, u"分类名称三："_s, u"分类名称四："_s};
    const QStringList expenseKeys = {u"支出分类1"_s, u"支出分类2"_s, u"支出分类3"_s, u"支出分类4"_s};
    const QStringList expenseDefaults = {u"小吃原料"_s, u"分类2"_s, u"分类3"_s, u"分类4"_s};
    const QStringList expenseLabels = {u"支出分类设置"_s, u"支出分类一："_s, u"支出分类二："_s, u"支出分类三："_s, u"支出分类四："_s};

    QTest::newRow("shop name as offered") << 1801 << u"更改店铺名称"_s << QStringList{u"请输入店铺名称："_s} << QList<int>{1547}
                                          << QStringList{u"店名"_s} << QStringList{u"柳塘巷餐饮管理系统"_s} << QStringList();
    // Much longer than the 12 bytes a group caption may have; the name is stored whole.
    QTest::newRow("shop name typed") << 1801 << u"更改店铺名称"_s << QStringList{u"请输入店铺名称："_s} << QList<int>{1547}
                                     << QStringList{u"店名"_s} << QStringList{u"柳塘巷餐饮管理系统"_s}
                                     << QStringList{u"鹿鸣小吃店 Deer Cry Snack Bar, Liutang Lane No. 12"_s};
    const QStringList phoneLabels = {u"请输入店铺电话："_s, u"小票欢迎语："_s, u"小票网址："_s};
    const QStringList phoneKeys = {u"电话"_s, u"欢迎语"_s, u"网址"_s};
    // Phone and address are offered empty. Confirming them as offered still writes them, as empty
    // text and not as unset.
    const QStringList phoneDefaults = {QString(), u"欢迎登录鹿鸣小吃网"_s, QString()};
    QTest::newRow("phone and receipt lines as offered") << 1711 << u"更改店铺名称"_s << phoneLabels << QList<int>{1552, 1553, 1554}
                                                        << phoneKeys << phoneDefaults << QStringList();
    QTest::newRow("phone and receipt lines typed")
        << 1711 << u"更改店铺名称"_s << phoneLabels << QList<int>{1552, 1553, 1554} << phoneKeys << phoneDefaults
        << QStringList{u"0591-8765 4321"_s, u"欢迎再来柳塘巷"_s, QString()};
    QTest::newRow("menu groups as offered") << 1804 << u"Dialog"_s << menuLabels << QList<int>{1754, 1755, 1756, 1757}
                                            << menuKeys << menuDefaults << QStringList();
    // The emptied caption has to be stored and shown again as empty; the default 粉面类 must not come
    // back in its place.
    QTest::newRow("menu groups typed, one emptied")
        << 1804 << u"Dialog"_s << menuLabels << QList<int>{1754, 1755, 1756, 1757} << menuKeys << menuDefaults
        << QStringList{u"点心类"_s, QString(), u"Soups & co"_s, u"饭菜"_s};
    QTest::newRow("expense groups as offered") << 1805 << u"Dialog"_s << expenseLabels << QList<int>{1758, 1759, 1760, 1761}
                                               << expenseKeys << expenseDefaults << QStringList();
    QTest::newRow("expense groups typed")
        << 1805 << u"Dialog"_s << expenseLabels << QList<int>{1758, 1759, 1760, 1761} << expenseKeys << expenseDefaults
        << QStringList{u"原料"_s, u"房租水电"_s, u"工资"_s, u"杂项"_s};
}

// Pre-filled from a fresh profile with the defaults; "确定" writes every key and confirms,
// "取消" writes nothing and says nothing.
void tst_ShopDetails::dialogs()
{
    QFETCH(int, button);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, edits);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, defaults);
    QFETCH(QStringList, typed);
    const QStringList expected = typed.isEmpty() ? defaults : typed;

    // Cancelling comes first: it must leave every key unset, which could not be seen once the
    // accepting round had written them. For the same reason the second round still opens with the
    // defaults.
    for (const bool accept : {false, true}) {
        QVERIFY(m_fx->open(button, [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), caption);
            QStringList shown;
            for (const QLabel *label : d->findChildren<QLabel *>())
                shown << label->text();
            // Compares the number and order of the labels too, so a label added to the dialog has
            // to be added to the row.
            QCOMPARE(shown, labels);
            for (int i = 0; i < edits.size(); ++i) {
                QCOMPARE(control<QLineEdit>(d, edits[i])->text(), defaults[i]);
                // Typed in the cancelling round as well, so that there is a change to be thrown
                // away.
                if (!typed.isEmpty())
                    type(control<QLineEdit>(d, edits[i]), typed[i]);
            }
            // Control 1 confirms and control 2 cancels, in all of these dialogs.
            click(d, accept ? 1 : 2);
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(m_fx->env.takeMessages(), accept ? QStringList{u"设置成功!"_s} : QStringList());
        // Every key is checked, also those whose text was left as offered.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored(keys[i]), accept ? expected[i] : u"<unset>"_s);
    }

    // The next opening shows what was stored.
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        // Read back through the dialog, so the way from the books to the edits is covered and not
        // only the writing.
        for (int i = 0; i < edits.size(); ++i)
            QCOMPARE(control<QLineEdit>(d, edits[i])->text(), expected[i]);
        click(d, 2);
    }));
}

// A Chinese character counts two bytes and a Latin letter one, so the rows lie at the limit of 12
// or just past it.
void tst_ShopDetails::captionTyping_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("six Chinese") << 1804 << 1754 << u"菜单分类1"_s << u"一二三四五六"_s << u"一二三四五六"_s;
    // Six characters fill the 12 bytes; the seventh would make 14 and is not taken.
    QTest::newRow("seven Chinese") << 1804 << 1757 << u"菜单分类4"_s << u"一二三四五六七"_s << u"一二三四五六"_s;
    QTest::newRow("twelve Latin") << 1805 << 1759 << u"支出分类2"_s << u"abcdefghijkl"_s << u"abcdefghijkl"_s;
    QTest::newRow("thirteen Latin") << 1805 << 1761 << u"支出分类4"_s << u"abcdefghijklm"_s << u"abcdefghijkl"_s;
    // 5 + 3 × 2 = 11. One byte is left, but the fourth Chinese character needs two, so it is
    // refused whole.
    QTest::newRow("mixed, a Chinese one byte short") << 1804 << 1755 << u"菜单分类2"_s << u"abcde一二三四"_s
                                                     << u"abcde一二三"_s;
    // 1 + 5 × 2 + 1 = 12, so everything fits.
    QTest::newRow("mixed, a Latin after it") << 1805 << 1758 << u"支出分类1"_s << u"a一二三四五x"_s << u"a一二三四五x"_s;
}

// A caption takes 12 bytes of the double-byte code page; typing past it is refused.
void tst_ShopDetails::captionTyping()
{
    QFETCH(int, button);
    QFETCH(int, edit);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        // The edit opens with a default caption; the new text takes its place and is not added to
        // it, or the limit would be reached sooner.
        type(control<QLineEdit>(d, edit), typed);
        QCOMPARE(control<QLineEdit>(d, edit)->text(), kept);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    // What is stored is the text that was let in, not what was typed.
    QCOMPARE(stored(key), kept);
}

// One row for each of the two dialogs with captions.
void tst_ShopDetails::storedCaptionOverTheLimitIsRefused_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("edit");
    QTest::newRow("menu group 3") << 1804 << u"菜单分类3"_s << 1756;
    QTest::newRow("expense group 1") << 1805 << u"支出分类1"_s << 1758;
}

// A caption that reaches the edit past its limit stops "确定" with the standard prompt and
// the focus on it; once shortened, the dialog closes.
void tst_ShopDetails::storedCaptionOverTheLimitIsRefused()
{
    QFETCH(int, button);
    QFETCH(QString, key);
    QFETCH(int, edit);
    const QString tooLong = u"七个中文字太长"_s;
    // Written past the dialog, since typing cannot get a caption of 7 × 2 = 14 bytes into the
    // edit.
    QVERIFY(CShopBook::OnDataSource().Set({{key, tooLong}}));
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        auto *e = control<QLineEdit>(d, edit);
        // The limit does not shorten a text that is already stored: it is shown whole.
        QCOMPARE(e->text(), tooLong);
        click(d, 1);
        QVERIFY(d->isVisible());
        // Taken while the dialog is still open, so that only the confirmation is left to find at
        // the end.
        QCOMPARE(m_fx->env.takeMessages(), QStringList{u"“请填入不多于12个的字符。”"_s});
        QCOMPARE(d->focusWidget(), e);
        // The refused attempt has written nothing.
        QCOMPARE(stored(key), tooLong);
        // Puts the cursor at the end with nothing selected, so that Backspace removes one
        // character and not the whole text. That takes off two bytes, and 14 - 2 = 12 is allowed.
        e->end(false);
        QTest::keyClick(e, Qt::Key_Backspace);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(stored(key), u"七个中文字太"_s);
}

void tst_ShopDetails::twoAccountsSeeTheSameDetails_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// What one account sets in the 店铺 dialogs, the next account (its own profile) finds: the
// dialogs offer it, the pages' captions and the receipt's heading are it. No profile holds it.
void tst_ShopDetails::twoAccountsSeeTheSameDetails()
{
    QFETCH(bool, server);
    if (server) {
        REQUIRE_PG(m_server);
        const QString url = m_server.createDatabase(u"shopdetails"_s);
        const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
        QVERIFY2(made.ok, qPrintable(made.message));
        // Everything after this goes to the server through the same calls that otherwise reach the
        // file.
        DataSource::registerUserDsn(u"rovaze"_s, url, m_fx->env.dir());
    }
    // Kept to show that the second account really has another profile, and that the first one is
    // back afterwards.
    const QString profileA = Profile::fileName();
    QVERIFY(m_fx->open(1801, [](QDialog *d) {
        type(control<QLineEdit>(d, 1547), u"柳塘巷小馆"_s);
        click(d, 1);
    }));
    QVERIFY(m_fx->open(1711, [](QDialog *d) {
        type(control<QLineEdit>(d, 1552), u"0591-8765"_s);
        type(control<QLineEdit>(d, 1554), u"www.liutang.example"_s);
        click(d, 1);
    }));
    QVERIFY(m_fx->open(1804, [](QDialog *d) {
        // Only the second caption is changed; the first is expected to keep its default below.
        type(control<QLineEdit>(d, 1755), u"面"_s);
        click(d, 1);
    }));
    QVERIFY(m_fx->open(1805, [](QDialog *d) {
        type(control<QLineEdit>(d, 1761), u"水电"_s);
        click(d, 1);
    }));
    // One confirmation for each of the four dialogs.
    QCOMPARE(m_fx->env.takeMessages(), QStringList(4, u"设置成功!"_s));
    // Asks the table directly, so a name held anywhere but in these books would be noticed.
    if (server)
        QCOMPARE(m_server.scalar(u"shopdetails"_s, u"select \"店名\" from \"店铺表\""_s).toString(), u"柳塘巷小馆"_s);
    else
        QCOMPARE(m_fx->env.scalar(u"select 店名 from 店铺表"_s).toString(), u"柳塘巷小馆"_s);

    {
        // Declared before the account, so it is destroyed after it: the settings path is put back
        // before the folder goes.
        QTemporaryDir home;
        OtherAccount other(home.path());
        // Without this the rest could pass simply because both accounts read one profile.
        QVERIFY(Profile::fileName() != profileA);
        QVERIFY(m_fx->open(1801, [](QDialog *d) {
            QCOMPARE(control<QLineEdit>(d, 1547)->text(), u"柳塘巷小馆"_s);
            // Closed by cancelling, so the second account writes nothing and the values seen later
            // are still those of the first.
            click(d, 2);
        }));
        QVERIFY(m_fx->open(1711, [](QDialog *d) {
            QCOMPARE(control<QLineEdit>(d, 1552)->text(), u"0591-8765"_s);
            // This line was not typed by the first account, so it still has its default.
            QCOMPARE(control<QLineEdit>(d, 1553)->text(), u"欢迎登录鹿鸣小吃网"_s);
            QCOMPARE(control<QLineEdit>(d, 1554)->text(), u"www.liutang.example"_s);
            click(d, 2);
        }));
        QCOMPARE(CShopBook::OnDataSource().ReceiptName(), u"柳塘巷小馆"_s);
        // The captions as the pages get them, without a dialog: group 2 is the one changed, group
        // 1 the one left alone.
        QCOMPARE(Catalogue::menuGroupCaption(2), u"面"_s);
        QCOMPARE(Catalogue::menuGroupCaption(1), u"分类1"_s);
        QCOMPARE(Catalogue::expenseGroupCaption(4), u"水电"_s);
        // Looks in the second account's profile; the same check after the block looks in the first
        // one's.
        QVERIFY(profileKeys(u"xxx"_s).isEmpty());
    }
    QCOMPARE(Profile::fileName(), profileA);
    QVERIFY2(profileKeys(u"xxx"_s).isEmpty(), qPrintable(profileKeys(u"xxx"_s).join(u' ')));
    if (server)
        m_server.dropDatabase(u"shopdetails"_s);
}

// Books another program holds just now: the change is not confirmed and not kept.
void tst_ShopDetails::busyBooksAreSaid()
{
    // The connection has a name of its own, so it stands beside the program's and can be removed
    // by that name.
    const QString name = u"other-program"_s;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        other.setDatabaseName(m_fx->env.dbPath());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // SQLite keeps this lock until the rollback, so the dialog opens and is confirmed while
        // nobody else can write.
        QVERIFY(hold.exec(u"begin exclusive"_s));
        QVERIFY(m_fx->open(1801, [](QDialog *d) {
            type(control<QLineEdit>(d, 1547), u"新店名"_s);
            click(d, 1);
        }));
        const QStringList said = m_fx->env.takeMessages();
        QCOMPARE(said.size(), 1);
        // The wording is left open; what counts is that something is said and that it is not the
        // confirmation.
        QVERIFY2(said[0] != u"设置成功!"_s, qPrintable(said[0]));
        QVERIFY(hold.exec(u"rollback"_s));
    }
    // Only after the block: Qt wants the query and the connection object gone before a connection
    // is removed.
    QSqlDatabase::removeDatabase(name);
    // Read after the rollback, when the books can be reached again, so unset means that the name
    // was really not kept.
    QCOMPARE(stored(u"店名"_s), u"<unset>"_s);
}

// Books from before the shop's details were kept in them get the table at the first change,
// the same table tavo-books makes and checks.
void tst_ShopDetails::tableMadeByTheProgramPassesTheCheck()
{
    QFETCH(bool, server);
    // Holds a file path or a server address; the calls below take either.
    QString books = m_fx->env.dbPath();
    if (server) {
        REQUIRE_PG(m_server);
        books = m_server.createDatabase(u"oldershop"_s);
        const BooksTool::Result made = BooksTool::init(BooksLocation::parse(books, QDir::currentPath()));
        QVERIFY2(made.ok, qPrintable(made.message));
        // A new database already has the table, so it is dropped to get books as they were before.
        m_server.exec(u"oldershop"_s, u"drop table \"店铺表\""_s);
        DataSource::registerUserDsn(u"rovaze"_s, books, m_fx->env.dir());
    } else {
        m_fx->env.exec(u"drop table 店铺表"_s);
    }
    QVERIFY(!Database::open(books)->hasTable(CShopBook::TableName()));
    // Reading works without the table and gives the default heading.
    QCOMPARE(CShopBook::OnDataSource().ReceiptName(), u"鹿鸣小吃店管理系统"_s);
    // The first change, which has to make the table before it can store the caption.
    QVERIFY(m_fx->open(1804, [](QDialog *d) {
        type(control<QLineEdit>(d, 1754), u"点心"_s);
        click(d, 1);
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(Catalogue::menuGroupCaption(1), u"点心"_s);
    // One row, whatever was set before.
    QVERIFY(CShopBook::OnDataSource().Set({{CShopBook::NameColumn(), u"小馆"_s}}));
    // The bracketed name serves both kinds of books here, as the query goes through Database::run;
    // statements given to the server directly use double quotes.
    const QString count = u"select count(*) from [店铺表]"_s;
    QSqlQuery q = Database::run(*Database::open(books), count);
    QVERIFY(q.next());
    // The dialog and the call above set different columns, and both must land in the same row: a
    // second row would give 2.
    QCOMPARE(q.value(0).toInt(), 1);
    // Ends the query before the check, so that no read is left open on the books.
    q.finish();
    const BooksTool::Result checked = BooksTool::check(BooksLocation::parse(books, QDir::currentPath()));
    QVERIFY2(checked.ok, qPrintable(checked.message));
    if (server)
        m_server.dropDatabase(u"oldershop"_s);
}

TAVO_TEST_MAIN(tst_ShopDetails)

#include "tst_shopdetails.moc"
