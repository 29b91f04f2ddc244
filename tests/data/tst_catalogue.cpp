/*
 * Holds the catalogue to the tables of a real books file: column names and types, the columns that
 * belong to a slot, rows found by position, the layout check, captions and time and amount
 * formats. Each test works on its own TestEnv in m_env; a test that needs the older layout builds
 * a second one beside it, and the recordsets and Catalogue calls made after that read the newer
 * environment's books. Data driven tests come in pairs: the _data function declares columns and
 * fills rows, and its partner fetches them by the same column names. Expected values are written
 * out rather than taken from Catalogue, so a changed mapping shows as a failure.
 */
#include "Catalogue.h"
#include "ShopBook.h"
#include "Columns.h"
#include "Profile.h"
#include "TestEnv.h"
#include "XMset.h"
#include "danjiaset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_Catalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and, for data driven ones, before each row, so a
    // caption renamed or a row inserted by one test does not reach the next.
    void init() { m_env = std::make_unique<TestEnv>(); }
    // Destroys the environment before the next init(). Without this the assignment there would
    // build the new environment while the old one still existed.
    void cleanup() { m_env.reset(); }

    void deliveredTablesHaveTheBooksColumnOrder_data();
    void deliveredTablesHaveTheBooksColumnOrder();
    void slotColumns_data();
    void slotColumns();
    void rowsByPosition();
    void olderLayoutShiftsRowsCountedFromTheEnd();
    void layoutProblemByRowCounts_data();
    void layoutProblemByRowCounts();
    void layoutProblemOfFiles();
    void checkLayoutReadsTheBooks();
    void groupCaptions();
    void displayFormats_data();
    void displayFormats();
    void storedTimes_data();
    void storedTimes();

private:
    QStringList columnsOf(const QString &table);
    std::unique_ptr<TestEnv> m_env;
};

// Returns the table's columns as "name:TYPE" in table order, read over a connection of its own
// rather than through the classes under test. A table that does not exist gives an empty list,
// which then fails the comparison.
QStringList tst_Catalogue::columnsOf(const QString &table)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(m_env->dbPath());
        db.open();
        QSqlQuery q(db);
        // cid is the column's position in the table, so sorting by it makes the comparison one of
        // order as well as of names.
        q.exec(QStringLiteral("select name, type from pragma_table_info('%1') order by cid").arg(table));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    }
    // The block above has already ended, so neither the query nor the QSqlDatabase still holds the
    // connection; Qt requires that before a connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    return out;
}

void tst_Catalogue::deliveredTablesHaveTheBooksColumnOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");

    // Builds the expected list for the two order tables. By index, 0, 35 to 66 and 73 to 78 are
    // INTEGER, 1 and 2 are TEXT, and the rest are REAL: index 67 is REAL again, and so is the last
    // one, 79.
    auto orderTable = [] {
        QStringList cols;
        for (int i = 0; i < 80; ++i) {
            const QString type = i == 0 || (i >= 35 && i < 67) || (i >= 73 && i < 79) ? QStringLiteral("INTEGER")
                               : i == 1 || i == 2                                  ? QStringLiteral("TEXT")
                                                                                   : QStringLiteral("REAL");
            cols << Columns::orderColumn(i) + QLatin1Char(':') + type;
        }
        return cols;
    };
    QStringList expense;
    // The expense table also has 80 columns, but with the number types largely the other way
    // round: 35 to 66 and 73 to 79 are REAL, while 0, 3 to 34 and 67 to 72 are INTEGER.
    for (int i = 0; i < 80; ++i) {
        const QString type = i == 1 || i == 2 ? QStringLiteral("TEXT")
                           : (i >= 35 && i < 67) || i >= 73 ? QStringLiteral("REAL")
                                                            : QStringLiteral("INTEGER");
        expense << Columns::expenseColumn(i) + QLatin1Char(':') + type;
    }
    QStringList prices{QStringLiteral("编号:INTEGER")};
    QStringList names{QStringLiteral("序号:INTEGER")};
    // Prices and names each have a key column followed by 38 numbered ones, 39 in all; only the
    // types differ.
    for (int n = 1; n <= 38; ++n) {
        prices << QStringLiteral("单价%1:REAL").arg(n);
        names << QStringLiteral("项目%1:TEXT").arg(n);
    }

    // Both order tables are held to one and the same list, so a column added to one of them alone
    // fails here.
    QTest::newRow("主体表") << QStringLiteral("主体表") << orderTable();
    QTest::newRow("暂存表") << QStringLiteral("暂存表") << orderTable();
    QTest::newRow("支出表") << QStringLiteral("支出表") << expense;
    QTest::newRow("单价表") << QStringLiteral("单价表") << prices;
    QTest::newRow("项目表") << QStringLiteral("项目表") << names;
    QTest::newRow("PASSWORD") << QStringLiteral("PASSWORD")
                              << QStringList{QStringLiteral("USER:TEXT"), QStringLiteral("PASSWORD:TEXT"), QStringLiteral("ID:TEXT")};
}

// Compares whole lists, so a missing, extra, renamed, retyped or moved column fails alike.
void tst_Catalogue::deliveredTablesHaveTheBooksColumnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    QCOMPARE(columnsOf(table), expected);
}

// The rows sit at the edges where the naming changes. Up to slot 32 the count is 名称 with the slot
// number and the amount is 名称 with 32 added: slot 1 gives 名称33, slot 32 gives 名称64. From slot 33
// the price and the count share one column, 其它 with slot minus 32, and the amount is 其它 with slot
// minus 26: slot 38 gives 其它6 and 其它12.
void tst_Catalogue::slotColumns_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("amount");
    QTest::newRow("1") << 1 << QStringLiteral("扁肉单价") << QStringLiteral("扁肉数量") << QStringLiteral("名称1") << QStringLiteral("名称33");
    QTest::newRow("24") << 24 << QStringLiteral("鸽子单价") << QStringLiteral("鸽子数量") << QStringLiteral("名称24") << QStringLiteral("名称56");
    QTest::newRow("25") << 25 << QStringLiteral("盒饭1单价") << QStringLiteral("盒饭1数量") << QStringLiteral("名称25") << QStringLiteral("名称57");
    QTest::newRow("26") << 26 << QStringLiteral("盒饭2单价") << QStringLiteral("盒饭2数量") << QStringLiteral("名称26") << QStringLiteral("名称58");
    QTest::newRow("27") << 27 << QStringLiteral("青菜1单价") << QStringLiteral("青菜1数量") << QStringLiteral("名称27") << QStringLiteral("名称59");
    QTest::newRow("28") << 28 << QStringLiteral("青菜2单价") << QStringLiteral("青菜2数量") << QStringLiteral("名称28") << QStringLiteral("名称60");
    QTest::newRow("32") << 32 << QStringLiteral("卤鸡腿单价") << QStringLiteral("卤鸡腿数量") << QStringLiteral("名称32") << QStringLiteral("名称64");
    QTest::newRow("33") << 33 << QStringLiteral("其它1") << QStringLiteral("其它1数量") << QStringLiteral("其它1") << QStringLiteral("其它7");
    QTest::newRow("38") << 38 << QStringLiteral("其它6") << QStringLiteral("其它6数量") << QStringLiteral("其它6") << QStringLiteral("其它12");
}

void tst_Catalogue::slotColumns()
{
    QFETCH(int, slot);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, count);
    QFETCH(QString, amount);
    QCOMPARE(Catalogue::priceColumn(slot), price);
    QCOMPARE(Catalogue::qtyColumn(slot), qty);
    QCOMPARE(Catalogue::countColumn(slot), count);
    QCOMPARE(Catalogue::amountColumn(slot), amount);
}

// The rows of the name and price tables carry no label and are told apart by position, so each
// move is checked by captions or prices known to stand in the row it should reach.
void tst_Catalogue::rowsByPosition()
{
    CXMset names;
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    Catalogue::moveToMainNames(names);
    QCOMPARE(names.Name(37), QStringLiteral("其它"));
    QCOMPARE(names.Name(38), QStringLiteral("折让"));
    Catalogue::moveToSecondExtraNames(names);
    QCOMPARE(names.Name(1), QStringLiteral("品种七一"));
    QCOMPARE(names.Name(38), QStringLiteral("品种百八"));
    Catalogue::moveToExpenseNames(names);
    const qint32 expenseRow = names.m_nSerial;
    Catalogue::moveToFirstExtraNames(names);
    // The first extra row comes after the expense row in serial order.
    QVERIFY(names.m_nSerial > expenseRow);

    // Renaming a slot changes its caption, never the columns its data goes to.
    m_env->exec(QStringLiteral("update 项目表 set 项目5='炸云吞' where 序号=(select 序号 from 项目表 order by 序号 limit 1 offset 2)"));
    // The update went past the open recordset, so the statement is run again and the row chosen
    // anew before the caption is read. The row updated was the third by serial, and finding the
    // new caption here confirms that this is the main one.
    names.Requery();
    Catalogue::moveToMainNames(names);
    QCOMPARE(names.Name(5), QStringLiteral("炸云吞"));
    QCOMPARE(Catalogue::priceColumn(5), QStringLiteral("炸扁肉单价"));

    Cdanjiaset prices;
    prices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    QCOMPARE(prices.GetRecordCount(), 3);
    Catalogue::moveToSecondExtraPrices(prices);
    // Slots 1 and 35 carry the price 2.0 and slot 36 carries zero, which tells this row from the
    // main one.
    QCOMPARE(prices.Price(1), 2.0);
    QCOMPARE(prices.Price(35), 2.0);
    QCOMPARE(prices.Price(36), 0.0);
    Catalogue::moveToMainPrices(prices);
    QCOMPARE(prices.Price(37), 0.0);
    QCOMPARE(prices.Price(38), 0.0);
    QVERIFY(prices.Price(1) > 0.0);
}

// Shows why the layout must be checked before the books are used: with three name rows instead of
// four, the move meant for the second extra row lands on the main one without any error.
void tst_Catalogue::olderLayoutShiftsRowsCountedFromTheEnd()
{
    // Declared before the recordsets, so it outlives them: locals are destroyed in reverse order.
    TestEnv old(QStringLiteral("old-layout.uvu"));
    CXMset names;
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    QCOMPARE(names.GetRecordCount(), 3);
    Catalogue::moveToSecondExtraNames(names);
    QCOMPARE(names.Name(37), QStringLiteral("其它")); // the main name row is last here
    Cdanjiaset prices;
    prices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    QCOMPARE(prices.GetRecordCount(), 2);
}

// Four name rows and three price rows are the current layout. One row fewer in either table or in
// both can be upgraded; anything further off cannot. The last row shows that one bad count is
// enough: 3 names alone would be upgradable, but 4 prices rule it out.
void tst_Catalogue::layoutProblemByRowCounts_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("prices");
    QTest::addColumn<QString>("kind"); // "", "upgrade" or "none"
    QTest::newRow("current") << 4 << 3 << QString();
    QTest::newRow("earlier") << 3 << 2 << QStringLiteral("upgrade");
    QTest::newRow("names only earlier") << 3 << 3 << QStringLiteral("upgrade");
    QTest::newRow("prices only earlier") << 4 << 2 << QStringLiteral("upgrade");
    QTest::newRow("too few names") << 2 << 2 << QStringLiteral("none");
    QTest::newRow("too few prices") << 4 << 1 << QStringLiteral("none");
    QTest::newRow("empty tables") << 0 << 0 << QStringLiteral("none");
    QTest::newRow("a name row too many") << 5 << 3 << QStringLiteral("none");
    QTest::newRow("a price row too many") << 4 << 4 << QStringLiteral("none");
    QTest::newRow("earlier names, extra prices") << 3 << 4 << QStringLiteral("none");
}

void tst_Catalogue::layoutProblemByRowCounts()
{
    QFETCH(int, names);
    QFETCH(int, prices);
    QFETCH(QString, kind);
    const QString problem = Catalogue::layoutProblem(names, prices);
    // Matching counts must give an empty string, which is how callers read "no problem"; the
    // checks on wording below do not apply then.
    if (kind.isEmpty()) {
        QCOMPARE(problem, QString());
        return;
    }
    // The person learns what was found and what to do; both messages name the upgrade program.
    QVERIFY2(problem.contains(QStringLiteral("项目表有 %1 行，单价表有 %2 行").arg(names).arg(prices)), qPrintable(problem));
    QVERIFY(problem.contains(QStringLiteral("update")));
    // Each sentence must be present exactly when its kind is expected, so a message that holds
    // both, or neither, fails.
    QCOMPARE(problem.contains(QStringLiteral("请先退出本程序，运行同一文件夹里的升级程序 update")), kind == QStringLiteral("upgrade"));
    QCOMPARE(problem.contains(QStringLiteral("升级程序 update 也无法处理")), kind == QStringLiteral("none"));
}

void tst_Catalogue::layoutProblemOfFiles()
{
    // Gives an empty array when the file cannot be opened. Two failed reads would compare equal,
    // hence the check that the first digest is not empty.
    auto digest = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
    };
    QCOMPARE(Catalogue::layoutProblem(m_env->dbPath()), QString());

    TestEnv old(QStringLiteral("old-layout.uvu"));
    const QByteArray before = digest(old.dbPath());
    QVERIFY(!before.isEmpty());
    const QString problem = Catalogue::layoutProblem(old.dbPath());
    // The check by path must give the very text that the check by counts gives for three name rows
    // and two price rows.
    QCOMPARE(problem, Catalogue::layoutProblem(3, 2));
    // Refusing the file leaves it byte for byte as it was, with no journal beside it.
    QCOMPARE(digest(old.dbPath()), before);
    // The environment keeps its books as devov.uvu whatever file they came from, and nothing else
    // may appear beside them.
    QCOMPARE(QDir(old.dir()).entryList(QDir::Files), QStringList{QStringLiteral("devov.uvu")});

    // Rows added or removed by hand count as they are.
    old.exec(QStringLiteral("insert into 项目表 (项目1) values ('x')"));
    old.exec(QStringLiteral("insert into 项目表 (项目1) values ('y')"));
    // Three name rows and the two just inserted make five; the two price rows are untouched.
    QCOMPARE(Catalogue::layoutProblem(old.dbPath()), Catalogue::layoutProblem(5, 2));

    // A file that is not there is reported, and not created.
    const QString missing = old.dir() + QStringLiteral("/nothing.uvu");
    QVERIFY(Catalogue::layoutProblem(missing).contains(QStringLiteral("无法读取数据库")));
    QVERIFY(!QFile::exists(missing));
}

// The form without arguments finds the books by itself, so what it reports follows the current
// environment.
void tst_Catalogue::checkLayoutReadsTheBooks()
{
    QCOMPARE(Catalogue::checkLayout(), QString());
    m_env->exec(QStringLiteral("insert into 单价表 (单价1) values (1)"));
    // The delivered three price rows and the one inserted make four, while the four name rows stay
    // as they were.
    QCOMPARE(Catalogue::checkLayout(), Catalogue::layoutProblem(4, 4));
    TestEnv old(QStringLiteral("old-layout.uvu"));
    QCOMPARE(Catalogue::checkLayout(), Catalogue::layoutProblem(3, 2));
}

// Checks the default captions first, then that only the books can change them, then which slots
// belong to which group.
void tst_Catalogue::groupCaptions()
{
    const QStringList menu{QStringLiteral("分类1"), QStringLiteral("粉面类"), QStringLiteral("炖罐类"), QStringLiteral("分类4")};
    const QStringList expense{QStringLiteral("小吃原料"), QStringLiteral("分类2"), QStringLiteral("分类3"), QStringLiteral("分类4")};
    for (int g = 1; g <= 4; ++g) {
        QCOMPARE(Catalogue::menuGroupCaption(g), menu.at(g - 1));
        QCOMPARE(Catalogue::expenseGroupCaption(g), expense.at(g - 1));
    }
    // The captions are the books': a person's profile has no say in them.
    Profile::WriteProfileString(QStringLiteral("xxx"), QStringLiteral("fenlei2"), QStringLiteral("别的"));
    // Menu group 2 is left out on purpose: the profile entry written above is the only thing that
    // could change it, and it must still read 粉面类 below.
    QVERIFY(CShopBook(Database::open(m_env->dbPath()))
                .Set({{CShopBook::MenuGroupColumn(1), QStringLiteral("饺子类")},
                      {CShopBook::ExpenseGroupColumn(4), QStringLiteral("水电")},
                      {CShopBook::ExpenseGroupColumn(3), QString()}}));
    QCOMPARE(Catalogue::menuGroupCaption(1), QStringLiteral("饺子类"));
    QCOMPARE(Catalogue::menuGroupCaption(2), QStringLiteral("粉面类"));
    QCOMPARE(Catalogue::expenseGroupCaption(4), QStringLiteral("水电"));
    // Emptied is a caption of its own, not the default.
    QCOMPARE(Catalogue::expenseGroupCaption(3), QString());
    // Slot 8 is the last of group 1 and slot 9 the first of group 2. Slots above 32 belong to no
    // group, given as 0.
    QCOMPARE(Catalogue::groupOf(8), 1);
    QCOMPARE(Catalogue::groupOf(9), 2);
    QCOMPARE(Catalogue::groupOf(32), 4);
    QCOMPARE(Catalogue::groupOf(33), 0);
}

// Amounts show one decimal. 33.0 - 6.6 and 0.1 added three times are not exact in binary, and the
// rounding must hide that. 123456.75 is exactly representable and lies halfway, and it goes up to
// 123456.8.
void tst_Catalogue::displayFormats_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.23") << 1.23 << QStringLiteral("1.2");
    QTest::newRow("0.04") << 0.04 << QStringLiteral("0.0");
    QTest::newRow("-5") << -5.0 << QStringLiteral("-5.0");
    QTest::newRow("26.4") << 33.0 - 6.6 << QStringLiteral("26.4");
    QTest::newRow("0.1 x 3") << 0.1 + 0.1 + 0.1 << QStringLiteral("0.3");
    QTest::newRow("large") << 123456.75 << QStringLiteral("123456.8");
}

void tst_Catalogue::displayFormats()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(Catalogue::formatAmount(amount), text);
    // These three do not depend on the data row. The list format drops the seconds and the
    // century, while the filter date keeps all four digits of the year.
    QCOMPARE(Catalogue::formatQty(-3), QStringLiteral("-3"));
    QCOMPARE(Catalogue::formatTime(QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9))), QStringLiteral("26-01-05 07:08"));
    QCOMPARE(Catalogue::formatFilterDate(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
}

// Each row gives a text as found in the books, the time it means, the text written back and the
// text shown. Missing seconds become 00 and a fraction is dropped. A date without a time counts as
// no time at all. The year 2100 shows as 00, so the shown text cannot be turned back into a time.
void tst_Catalogue::storedTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QDateTime t(QDate(2026, 1, 5), QTime(7, 8, 9));
    QTest::newRow("with seconds") << u"2026-01-05 07:08:09"_s << t << u"2026-01-05 07:08:09"_s << u"26-01-05 07:08"_s;
    QTest::newRow("without seconds") << u"2026-01-05 07:08"_s << QDateTime(QDate(2026, 1, 5), QTime(7, 8))
                                     << u"2026-01-05 07:08:00"_s << u"26-01-05 07:08"_s;
    QTest::newRow("fraction ignored") << u"2026-01-05 07:08:09.123"_s << t << u"2026-01-05 07:08:09"_s
                                      << u"26-01-05 07:08"_s;
    QTest::newRow("year 2100") << u"2100-12-31 23:59:59"_s << QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59))
                               << u"2100-12-31 23:59:59"_s << u"00-12-31 23:59"_s;
    QTest::newRow("date only") << u"2026-01-05"_s << QDateTime() << QString() << QString();
    QTest::newRow("empty") << QString() << QDateTime() << QString() << QString();
    QTest::newRow("garbage") << u"yesterday noon"_s << QDateTime() << QString() << QString();
}

// What the books hold reads back to the same time, and shows as the lists show it.
void tst_Catalogue::storedTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const QDateTime parsed = Catalogue::parseStoredTime(text);
    // Validity is compared first; the time itself is compared only when there is one.
    QCOMPARE(parsed.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(parsed, time);
    // An invalid time must be written and shown as an empty string, not as a made-up date.
    QCOMPARE(Catalogue::storedTime(parsed), stored);
    QCOMPARE(Catalogue::formatTime(parsed), shown);
    if (time.isValid())
        QCOMPARE(Catalogue::parseStoredTime(Catalogue::storedTime(parsed)), time);
}

TAVO_TEST_MAIN(tst_Catalogue)

#include "tst_catalogue.moc"
