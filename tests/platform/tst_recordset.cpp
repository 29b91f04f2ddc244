/*
 * Checks the recordset classes against a database that a TestEnv supplies anew for each test. Rows
 * mostly go in through AddNew and Update and are read back with plain SQL, or the other way round,
 * so a fault shared by reading and writing still shows. Moves, filters, re-queries and keys are
 * checked on open recordsets, failures by the CDBException thrown and often by its text. The test
 * of the full disk works on a copy of the database on a small mounted file system, so it is
 * skipped where mounting is not possible.
 */
#include "DBException.h"
#include "DataSource.h"
#include "PWDset.h"
#include "TestEnv.h"
#include "XMset.h"
#include "tavoSet.h"
#include "tavoSet1.h"

#include "Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

class tst_Recordset : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Tests rely on
    // that: several read a table without a where clause or count its rows exactly, which holds
    // only while nothing is left from an earlier test.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void emptyResultRefusesMoves();
    void movesAcrossTheEdges();
    void snapshotShowsChangesAfterRequery();
    void newNumberKnownAfterRequeryAndMoveLast();
    void reopenWithAnotherStatement();
    void numbersNeverReused();
    void dateRangeEndIsExclusive();
    void tenthsSurviveRoundTrip();
    void everyKindOfFieldGoesBothWays();
    void storedTimesRead_data();
    void storedTimesRead();
    void textFilterQuotesValues();
    void textFilterQuotesValues_data();
    void dateLiteralsOutsideQuotesOnly_data();
    void dateLiteralsOutsideQuotesOnly();
    void slotColumnsFollowNamesNotPositions();
    void editOfVanishedRowFails();
    void missingFileIsNotCreated();
    void readOnlyFileRefusesWrites();
    void garbageFileReportsDriverText();
    void fullDiskDuringTheRunSaysDoItAgain();

private:
    // The clerk ends up in m_strTable, the field behind column 桌号, so tests find these orders
    // again by that column.
    void addOrder(const QString &time, double total, const QString &clerk = QStringLiteral("王"));
    std::unique_ptr<TestEnv> m_env;
};

// Stores one order the way the program does, through AddNew and Update, on a recordset of its own.
// Recordsets a test already holds open do not see the new row until they are re-queried.
void tst_Recordset::addOrder(const QString &time, double total, const QString &clerk)
{
    CTavoSet rs;
    // A condition that holds for no row still gives an open recordset, which is all that AddNew
    // needs, and no stored order is read for it.
    rs.m_strFilter = QStringLiteral("1=0");
    rs.Open();
    rs.AddNew();
    // A text in another form gives an invalid time without an error, so callers must pass the
    // seconds too.
    rs.m_time = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    rs.m_strTable = clerk;
    // One piece at the price of the whole order keeps the slot and m_dTotal in agreement: a total
    // of 5.0 is stored as 1 at 5.0.
    rs.Qty(1) = 1;
    rs.Price(1) = total;
    rs.m_dTotal = total;
    rs.Update();
}

void tst_Recordset::emptyResultRefusesMoves()
{
    // A new environment comes with names already in this table, so they have to go before the
    // result can be empty.
    m_env->exec(QStringLiteral("delete from 项目表"));
    CXMset names;
    names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表 order by 序号"));
    QVERIFY(names.IsOpen());
    // An empty result is before its first and after its last row at once. Both flags together tell
    // it from a set that has merely been moved past one end.
    QVERIFY(names.IsBOF());
    QVERIFY(names.IsEOF());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MoveFirst());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MoveLast());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MoveNext());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MovePrev());
}

void tst_Recordset::movesAcrossTheEdges()
{
    CXMset names;
    names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表 order by 序号"));
    // The steps below count on these four rows: from the fourth, three steps back reach the first,
    // the next one reaches before-first, and one more throws.
    QCOMPARE(names.GetRecordCount(), 4);
    QVERIFY(!names.IsBOF());
    const qint32 first = names.m_nSerial;

    names.MoveLast();
    const qint32 last = names.m_nSerial;
    QVERIFY(last > first);
    names.MovePrev();
    names.MovePrev();
    names.MovePrev();
    QCOMPARE(names.m_nSerial, first);
    names.MovePrev(); // from the first row to before-first is allowed
    QVERIFY(names.IsBOF());
    QVERIFY(!names.IsEOF());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MovePrev());

    // MoveLast works from before-first, and MoveFirst further down works from after-last. Standing
    // past an edge is therefore a state one can leave, and only another step outward fails.
    names.MoveLast();
    names.MoveNext();
    QVERIFY(names.IsEOF());
    QVERIFY_THROWS_EXCEPTION(CDBException, names.MoveNext());
    names.MoveFirst();
    QCOMPARE(names.m_nSerial, first);
}

// A recordset shows the rows as they were at Open or at the last Requery. Neither an insert
// through another recordset nor a direct update reaches it in between.
void tst_Recordset::snapshotShowsChangesAfterRequery()
{
    CTavoSet open;
    // No order exists yet, so this opens empty; the order with a total of 0.0 added below is the
    // one that meets the filter.
    open.m_strFilter = QStringLiteral("合计 = 0");
    open.m_strSort = QStringLiteral("编号");
    open.Open();
    QVERIFY(open.IsEOF());

    addOrder(QStringLiteral("2026-12-15 12:00:00"), 0.0);
    QVERIFY(open.IsEOF()); // not until re-query
    open.Requery();
    QCOMPARE(open.GetRecordCount(), 1);

    m_env->exec(QStringLiteral("update 主体表 set 桌号='李'"));
    QCOMPARE(open.m_strTable, QStringLiteral("王"));
    open.Requery();
    // Requery alone puts the recordset on the first row with its fields loaded; no MoveFirst is
    // needed before reading them.
    QCOMPARE(open.m_strTable, QStringLiteral("李"));
}

// Update after AddNew does not move to the new row. The way to its number is Requery and then
// MoveLast, which works because the sort by 编号 puts the highest number last.
void tst_Recordset::newNumberKnownAfterRequeryAndMoveLast()
{
    // One order must exist beforehand: MoveLast throws on an empty result, and there would be no
    // current row for Update to leave in place.
    addOrder(QStringLiteral("2026-12-15 11:00:00"), 5.0);
    CTavoSet rs;
    // The filter takes in the whole day, so the order of 11:00 and the one of 11:30 added below
    // both belong to the result after the re-query.
    rs.m_strFilter = QStringLiteral("时间>=#2026-12-15#");
    rs.m_strSort = QStringLiteral("编号");
    rs.Open();
    rs.MoveLast();
    const qint32 before = rs.m_nNumber;

    rs.AddNew();
    rs.m_time = QDateTime(QDate(2026, 12, 15), QTime(11, 30));
    rs.m_dTotal = 0.0;
    rs.Update();
    QCOMPARE(rs.m_nNumber, before); // the current row stays current
    rs.Requery();
    rs.MoveLast();
    QVERIFY(rs.m_nNumber > before);
    QCOMPARE(m_env->scalar(QStringLiteral("select max(编号) from 主体表")).toInt(), rs.m_nNumber);
    QCOMPARE(rs.m_time, QDateTime(QDate(2026, 12, 15), QTime(11, 30)));
}

void tst_Recordset::reopenWithAnotherStatement()
{
    CXMset names;
    names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表 order by 序号"));
    // The filter has no effect on the result already open; it counts from the next Open. No name
    // has the number 0, so the reopened set is empty, which shows that the old rows are gone.
    names.m_strFilter = QStringLiteral("序号 = 0");
    names.Open(); // closes first
    QVERIFY(names.IsBOF() && names.IsEOF());
    names.Close();
    QVERIFY(!names.IsOpen());
    // Requery needs an open recordset and does not open a closed one by itself.
    QVERIFY_THROWS_EXCEPTION(CDBException, names.Requery());
}

void tst_Recordset::numbersNeverReused()
{
    addOrder(QStringLiteral("2026-12-15 10:00:00"), 3.0);
    CTavoSet rs;
    rs.m_strSort = QStringLiteral("编号");
    rs.Open();
    rs.MoveLast();
    // The deleted row has the highest number, which is the case that matters: a key chosen as the
    // highest one present plus one would hand out the same number again.
    const qint32 deleted = rs.m_nNumber;
    rs.Delete();
    rs.Requery();
    // The deleted order was the only one, so the result is empty after the re-query and the next
    // number cannot be derived from the rows that remain.
    QVERIFY(rs.IsEOF());

    addOrder(QStringLiteral("2026-12-15 10:05:00"), 4.0);
    rs.Requery();
    rs.MoveLast();
    QVERIFY(rs.m_nNumber > deleted);
}

// The four orders lie one second before and exactly on each end of the day, with totals 1 to 4 to
// tell them apart. Midnight of March 1 belongs to the range and midnight of March 2 does not, so
// totals 2 and 3 remain.
void tst_Recordset::dateRangeEndIsExclusive()
{
    addOrder(QStringLiteral("2024-02-29 23:59:59"), 1.0);
    addOrder(QStringLiteral("2024-03-01 00:00:00"), 2.0);
    addOrder(QStringLiteral("2024-03-01 23:59:59"), 3.0);
    addOrder(QStringLiteral("2024-03-02 00:00:00"), 4.0);
    CTavoSet rs;
    rs.m_strFilter = QStringLiteral("时间>=#2024-03-01# and 时间<#2024-03-02#");
    rs.m_strSort = QStringLiteral("编号");
    rs.Open();
    QCOMPARE(rs.GetRecordCount(), 2);
    QCOMPARE(rs.m_dTotal, 2.0);
    rs.MoveNext();
    QCOMPARE(rs.m_dTotal, 3.0);
}

void tst_Recordset::tenthsSurviveRoundTrip()
{
    CtavoSet1 rs;
    // The condition 1 is true for each row, so this filter leaves nothing out.
    rs.m_strFilter = QStringLiteral("1");
    // The key grows with each insert, so this order is the order of writing and the read loop can
    // pair each row with its entry in the list.
    rs.m_strSort = QStringLiteral("名称A");
    rs.Open();
    double amount = 0.0;
    QList<double> written;
    for (int i = 0; i < 30; ++i) {
        amount += 0.1; // accumulates the usual binary error on purpose
        rs.AddNew();
        rs.m_time = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        // Slot 33 is also reached as m_dOtherAmount[0] and is stored in column 其它7, and the checks
        // below read it by all three ways.
        rs.Amount(33) = amount;
        rs.Count(33) = i;
        rs.m_dTotal = amount;
        rs.Update();
        written << amount;
    }
    rs.Requery();
    for (double expected : written) {
        QCOMPARE(rs.Amount(33), expected); // bit-exact, not fuzzy
        QCOMPARE(rs.m_dOtherAmount[0], expected);
        // The thirtieth step goes from the last row to after-last, which is allowed once, so the
        // loop needs no check for its last round.
        rs.MoveNext();
    }
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它7 from 支出表 order by 名称A limit 1")).toDouble(), 0.1);
}

// Counter, long, double, text and time: cleared by AddNew, written by Update, read back by
// a re-query, and after Edit the current row's snapshot keeps what was written.
void tst_Recordset::everyKindOfFieldGoesBothWays()
{
    CtavoSet1 rs;
    rs.m_strSort = QStringLiteral("名称A");
    rs.Open();
    // Values are put into the fields before AddNew so that its clearing can be seen; on a
    // recordset just opened on an empty table the checks could pass without it.
    rs.m_nNumber = 77;
    rs.m_time = QDateTime(QDate(2020, 1, 1), QTime(1, 1));
    rs.m_strNote = QStringLiteral("left over");
    rs.Count(1) = 5;
    rs.Amount(38) = 9.5;
    rs.AddNew();
    QCOMPARE(rs.m_nNumber, 0);
    QVERIFY(!rs.m_time.isValid());
    // AddNew leaves the note null, not merely empty. Update still has to store an empty text for
    // such a note, as the second part of the test checks.
    QVERIFY(rs.m_strNote.isNull());
    QCOMPARE(rs.Count(1), 0);
    QCOMPARE(rs.Amount(38), 0.0);

    rs.m_time = QDateTime(QDate(2026, 3, 4), QTime(12, 30, 15, 678)); // kept to the second
    // Quotes inside the note must reach the table unchanged, which fails if the value is pasted
    // into a statement as it is.
    rs.m_strNote = QStringLiteral("买'菜'");
    // The chosen slots lie in different column groups: counts 1 and 38 go to 名称1 and 其它6, amounts
    // 1 and 38 to 名称33 and 其它12. An index that is off by one lands in a neighbouring column and
    // the plain SQL below finds another value.
    rs.Count(1) = 3;
    rs.Count(38) = -2;
    rs.Amount(1) = 12.5;
    rs.Amount(38) = 0.1;
    rs.m_dTotal = 12.6;
    rs.Update();
    // The key of the new row is available right after Update, without the re-query that m_nNumber
    // needs.
    const qint64 id = rs.GetInsertedKey();
    QVERIFY(id > 0);
    const QString row = QStringLiteral(" from 支出表 where 名称A=%1").arg(id);
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称B") + row).toString(), QStringLiteral("2026-03-04 12:30:15"));
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称C") + row).toString(), QStringLiteral("买'菜'"));
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称1") + row).toInt(), 3);
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它6") + row).toInt(), -2);
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称33") + row).toDouble(), 12.5);
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它12") + row).toDouble(), 0.1);

    rs.Requery();
    rs.MoveLast();
    QCOMPARE(qint64(rs.m_nNumber), id);
    QCOMPARE(rs.m_time, QDateTime(QDate(2026, 3, 4), QTime(12, 30, 15)));
    QCOMPARE(rs.m_strNote, QStringLiteral("买'菜'"));
    QCOMPARE(rs.Count(1), 3);
    QCOMPARE(rs.Count(38), -2);
    QCOMPARE(rs.Amount(1), 12.5);
    QCOMPARE(rs.Amount(38), 0.1);

    // No time is stored as none; a note never as NULL.
    rs.Edit();
    // An invalid time and a null note are treated differently on writing: the time becomes NULL,
    // the note an empty text.
    rs.m_time = QDateTime();
    rs.m_strNote = QString();
    rs.Count(1) = 4;
    rs.Amount(38) = 0.2;
    rs.Update();
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称B is null") + row).toInt(), 1);
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称C is null") + row).toInt(), 0);
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称C") + row).toString(), QString());
    QCOMPARE(m_env->scalar(QStringLiteral("select 名称1") + row).toInt(), 4);
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它12") + row).toDouble(), 0.2);

    // Moving off the row and back, before any re-query, shows what was written.
    rs.m_strNote = QStringLiteral("not written");
    // Neither value is followed by an Update, so the move drops it. The count must come back as 4,
    // the value last written, not as 99 and not as the 3 read by the last re-query.
    rs.Count(1) = 99;
    // The table holds a single row, so both moves land on it again and reload its fields from the
    // snapshot.
    rs.MoveFirst();
    rs.MoveLast();
    QCOMPARE(qint64(rs.m_nNumber), id);
    QVERIFY(!rs.m_time.isValid());
    QCOMPARE(rs.m_strNote, QString());
    QCOMPARE(rs.Count(1), 4);
    // This count was not touched between Edit and Update, so the update must have kept it along
    // with the changed fields.
    QCOMPARE(rs.Count(38), -2);
    QCOMPARE(rs.Amount(38), 0.2);
}

void tst_Recordset::storedTimesRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("with seconds") << QStringLiteral("2026-03-04 12:30:15") << QDateTime(QDate(2026, 3, 4), QTime(12, 30, 15));
    QTest::newRow("without seconds") << QStringLiteral("2026-03-04 12:30") << QDateTime(QDate(2026, 3, 4), QTime(12, 30));
    // The quarter of a second is passed over, so the expected time ends at 15 seconds.
    QTest::newRow("fraction") << QStringLiteral("2026-03-04 12:30:15.250") << QDateTime(QDate(2026, 3, 4), QTime(12, 30, 15));
    // A text that is no time gives an invalid time, not an error; the row itself must still be
    // read.
    QTest::newRow("not a time") << QStringLiteral("gestern") << QDateTime();
}

// Times as rows of the books may hold them, typed or written by an earlier program.
void tst_Recordset::storedTimesRead()
{
    QFETCH(QString, stored);
    QFETCH(QDateTime, time);
    // Inserted as plain text, past the recordset, because Update writes its times in one form and
    // could not produce the others.
    m_env->exec(QStringLiteral("insert into 支出表 (名称B, 名称C) values ('%1', 'x')").arg(stored));
    CtavoSet1 rs;
    rs.Open();
    QCOMPARE(rs.GetRecordCount(), 1);
    // An unreadable time is judged by its validity alone. The note checked at the end shows that
    // it does not keep the other fields of the row from being read.
    QCOMPARE(rs.m_time.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(rs.m_time, time);
    QCOMPARE(rs.m_strNote, QStringLiteral("x"));
}

void tst_Recordset::textFilterQuotesValues_data()
{
    QTest::addColumn<QString>("clerk");
    QTest::newRow("plain") << QStringLiteral("小王");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    // Without quoting, this value would end the text early and add a condition that is true for
    // both orders, and the count would be 2 instead of 1.
    QTest::newRow("injection") << QStringLiteral("x' or '1'='1");
    // A value that looks like a date literal has to stay as it is inside the quotes and match the
    // stored text.
    QTest::newRow("hash") << QStringLiteral("#2024-01-01#");
}

void tst_Recordset::textFilterQuotesValues()
{
    QFETCH(QString, clerk);
    // Both orders have the same time and differ only in clerk and total, so the date range lets
    // both through and the comparison with the clerk alone must pick one.
    addOrder(QStringLiteral("2024-05-01 12:00:00"), 1.0, QStringLiteral("其他人"));
    addOrder(QStringLiteral("2024-05-01 12:00:00"), 2.0, clerk);
    CTavoSet rs;
    // quoteSqlText prepares what stands between the quotes; the quotes themselves are part of the
    // filter and must not be left out.
    rs.m_strFilter = QStringLiteral("时间>=#2024-05-01# and 时间<#2024-05-02# and 桌号='%1'").arg(quoteSqlText(clerk));
    rs.Open();
    QCOMPARE(rs.GetRecordCount(), 1);
    QCOMPARE(rs.m_strTable, clerk);

    // A table label filter compares the order number as text.
    m_env->exec(QStringLiteral("insert into PASSWORD values ('3号', '12', ''), ('7号', '120', '')"));
    // The values 12 and 120 share their beginning, so a comparison that went by the start of the
    // text would find two rows.
    CPWDset tables;
    tables.Open(CRecordset::snapshot, QStringLiteral("select * from PASSWORD"));
    QCOMPARE(tables.GetRecordCount(), 2);
    // The filter applies to the complete statement at the next re-query.
    tables.m_strFilter = QStringLiteral("PASSWORD = '12'");
    tables.Requery();
    QCOMPARE(tables.GetRecordCount(), 1);
    QCOMPARE(tables.m_strUser, QStringLiteral("3号"));
    // The edit must reach the row found by the filter and no other: 12 gets the new label while
    // 120 keeps 7号.
    tables.Edit();
    tables.m_strUser = QStringLiteral("5号");
    tables.Update();
    QCOMPARE(m_env->scalar(QStringLiteral("select USER from PASSWORD where PASSWORD='12'")).toString(), QStringLiteral("5号"));
    QCOMPARE(m_env->scalar(QStringLiteral("select USER from PASSWORD where PASSWORD='120'")).toString(), QStringLiteral("7号"));
}

void tst_Recordset::dateLiteralsOutsideQuotesOnly_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sql");
    QTest::newRow("one") << QStringLiteral("时间>=#2024-03-01#") << QStringLiteral("时间>='2024-03-01'");
    QTest::newRow("range") << QStringLiteral("时间>=#2024-03-01# and 时间<#2024-03-02#")
                           << QStringLiteral("时间>='2024-03-01' and 时间<'2024-03-02'");
    // The pair of hashes between the quotes stays, while the literal after the closing quote is
    // still translated, so both rules work within one filter.
    QTest::newRow("quoted hash") << QStringLiteral("桌号='a#b#' and 时间<#2024-03-02#")
                                 << QStringLiteral("桌号='a#b#' and 时间<'2024-03-02'");
    // A doubled quote is part of the text and does not end it, so #1# is still inside and the
    // filter comes out unchanged.
    QTest::newRow("doubled quote") << QStringLiteral("桌号='it''s #1#'") << QStringLiteral("桌号='it''s #1#'");
}

void tst_Recordset::dateLiteralsOutsideQuotesOnly()
{
    QFETCH(QString, filter);
    QFETCH(QString, sql);
    QCOMPARE(translateDateLiterals(filter), sql);
}

// Writes through slot numbers and reads through column names: 25 is 盒饭1, 27 is 青菜1, 37 is 其它5 and
// 38 is 其它6. The price of slot 38 is in a column named 其它6 without a suffix, so the names do not
// follow one pattern.
void tst_Recordset::slotColumnsFollowNamesNotPositions()
{
    CTavoSet rs;
    rs.m_strFilter = QStringLiteral("1=0");
    rs.Open();
    rs.AddNew();
    rs.m_time = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    rs.Qty(25) = 2;    // 盒饭1
    rs.Price(25) = 12.5;
    rs.Qty(27) = 3;    // 青菜1
    rs.Qty(37) = 1;    // 其它5
    rs.Price(38) = -2.0; // 其它6
    rs.Update();
    // The order just written is the only one in the table, so these selects need no condition.
    QCOMPARE(m_env->scalar(QStringLiteral("select 盒饭1数量 from 主体表")).toInt(), 2);
    QCOMPARE(m_env->scalar(QStringLiteral("select 盒饭1单价 from 主体表")).toDouble(), 12.5);
    QCOMPARE(m_env->scalar(QStringLiteral("select 青菜1数量 from 主体表")).toInt(), 3);
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它5数量 from 主体表")).toInt(), 1);
    QCOMPARE(m_env->scalar(QStringLiteral("select 其它6 from 主体表")).toDouble(), -2.0);
    QCOMPARE(m_env->scalar(QStringLiteral("select 时间 from 主体表")).toString(), QStringLiteral("2026-12-15 12:00:00"));
}

void tst_Recordset::editOfVanishedRowFails()
{
    addOrder(QStringLiteral("2026-12-15 12:00:00"), 0.0);
    CTavoSet rs;
    rs.m_strFilter = QStringLiteral("合计 = 0");
    rs.Open();
    // Taken away behind the recordset's back. Its snapshot still has the row, so Edit succeeds and
    // the loss is noticed only when Update finds nothing to change.
    m_env->exec(QStringLiteral("delete from 主体表"));
    rs.Edit();
    rs.m_dTotal = 9.0;
    QVERIFY_THROWS_EXCEPTION(CDBException, rs.Update());
    // Still no row: the failed Update must not have put the order back as a new one.
    QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from 主体表")).toInt(), 0);
}

void tst_Recordset::missingFileIsNotCreated()
{
    // Here the folder is missing too. The second part names a file in a folder that exists, where
    // a driver that creates files on opening would be able to make one.
    const QString missing = m_env->dir() + QStringLiteral("/nowhere/devov.uvu");
    DataSource::registerUserDsn(QStringLiteral("rovaze"), missing, m_env->dir());
    CTavoSet rs;
    try {
        rs.Open();
        QFAIL("opened a missing database");
    } catch (const CDBException &e) {
        QVERIFY(!e.m_strError.isEmpty());
    }
    QVERIFY(!QFileInfo::exists(missing));

    const QString alsoMissing = m_env->dir() + QStringLiteral("/gone.uvu");
    // Registering the same name again points recordsets opened from now on at the other path.
    DataSource::registerUserDsn(QStringLiteral("rovaze"), alsoMissing, m_env->dir());
    CXMset names;
    QVERIFY_THROWS_EXCEPTION(CDBException, names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表")));
    QVERIFY(!QFileInfo::exists(alsoMissing));
}

void tst_Recordset::readOnlyFileRefusesWrites()
{
    QFile::setPermissions(m_env->dbPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    CTavoSet rs;
    // Opening and AddNew need no write access, so the error is expected from Update and not
    // earlier.
    rs.Open();
    rs.AddNew();
    rs.m_dTotal = 1.0;
    try {
        rs.Update();
        QFAIL("wrote into a read-only file");
    } catch (const CDBException &e) {
        QVERIFY2(e.m_strError.contains(QStringLiteral("readonly")), qPrintable(e.m_strError));
        // Said in Chinese first, the driver's text under it.
        QCOMPARE(e.m_strError.section(QLatin1Char('\n'), 0, 0), QStringLiteral("账本读写出错，本次操作未完成。"));
    }
    QFile::setPermissions(m_env->dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(m_env->scalar(QStringLiteral("select count(*) from 主体表")).toInt(), 0);
}

void tst_Recordset::garbageFileReportsDriverText()
{
    QFile f(m_env->dbPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A block of equal letters has no database header, so the driver refuses the file when it is
    // read.
    f.write(QByteArray(4096, 'x'));
    f.close();
    CXMset names;
    try {
        names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表 order by 序号"));
        QFAIL("opened a file that is no database");
    } catch (const CDBException &e) {
        QVERIFY2(e.m_strError.contains(QStringLiteral("not a database")), qPrintable(e.m_strError));
        // Said in Chinese first, the driver's text under it.
        QCOMPARE(e.m_strError.section(QLatin1Char('\n'), 0, 0), QStringLiteral("账本读写出错，本次操作未完成。"));
    }
    // A failed Open must leave the recordset closed, so that callers can go by IsOpen.
    QVERIFY(!names.IsOpen());
}

using namespace Qt::StringLiterals;

// A full disk during the run fails the action with what to do, and the very same action
// succeeds once room has been made: the program is not to be started again.
void tst_Recordset::fullDiskDuringTheRunSaysDoItAgain()
{
    if (::geteuid() != 0)
        QSKIP("a full disk is made by mounting a small file system, which needs root");
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    if (::mount("tavo-full", where.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("tmpfs cannot be mounted here");
    // Locals are destroyed in reverse order: the database handle in the block below closes first,
    // then this unmounts, and then QTemporaryDir removes the folder. Declared before mountPoint,
    // it would unmount after the attempt to remove it.
    struct Unmount
    {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};
    const QString books = mountPoint.path() + u"/devov.uvu"_s;
    QVERIFY(QFile::copy(m_env->dbPath(), books));
    {
        const Database::Handle db = Database::open(books);
        // Each call stores one row with a 200 KB text in a transaction of its own. When the insert
        // throws, Commit is passed over.
        auto add = [&db] {
            CTransaction tx(db);
            Database::run(*db, u"insert into PASSWORD (USER, PASSWORD) values (?, ?)"_s,
                          {QString(200 * 1024, u'x'), u"1"_s});
            tx.Commit();
        };
        add(); // the log and its index are in place
        const QString filler = mountPoint.path() + u"/filler"_s;
        {
            // Unbuffered, so that a write which no longer fits is seen at once. A buffer would
            // accept the block and the loop would learn of the full disk late.
            QFile f(filler);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (f.write(block) == block.size()) {
            }
        }
        QString said;
        try {
            add();
        } catch (const CDBException &e) {
            said = e.m_strError;
        }
        QVERIFY2(said.contains(u"磁盘已满"_s), qPrintable(said));
        QVERIFY2(said.contains(u"请腾出空间后再做一次"_s), qPrintable(said));
        QVERIFY2(!said.contains(u"再启动"_s), qPrintable(said));
        // This makes room again. The same handle is then used without reopening, which is what
        // lets the program carry on.
        QVERIFY(QFile::remove(filler));
        add();
        QSqlQuery q = Database::run(*db, u"select count(*) from PASSWORD where PASSWORD = '1'"_s);
        QVERIFY(q.next());
        // The first call and the repeated one make two rows; a third would mean that the failed
        // call had left its row behind.
        QCOMPARE(q.value(0).toInt(), 2);
    }
}

TAVO_TEST_MAIN(tst_Recordset)

#include "tst_recordset.moc"
