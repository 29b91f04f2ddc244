#include "StoredTime.h"
#include "TestEnv.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_StoredTime : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void formatThenParse_data();
    void formatThenParse();
    void read_data();
    void read();
};

void tst_StoredTime::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("time");
    const QDate day(2026, 1, 5);
    QTest::newRow("with seconds") << u"2026-01-05 07:08:09"_s << QDateTime(day, QTime(7, 8, 9));
    QTest::newRow("without seconds") << u"2026-01-05 07:08"_s << QDateTime(day, QTime(7, 8));
    QTest::newRow("fraction passed over") << u"2026-01-05 07:08:09.123"_s << QDateTime(day, QTime(7, 8, 9));
    QTest::newRow("midnight") << u"2026-01-05 00:00:00"_s << QDateTime(day, QTime(0, 0));
    QTest::newRow("last second of a leap year")
        << u"2028-12-31 23:59:59"_s << QDateTime(QDate(2028, 12, 31), QTime(23, 59, 59));
    QTest::newRow("leap day") << u"2028-02-29 12:00:00"_s << QDateTime(QDate(2028, 2, 29), QTime(12, 0));
    // Seconds that cannot be read leave the time to the minute, as a time without them.
    QTest::newRow("seconds 60") << u"2026-01-05 07:08:60"_s << QDateTime(day, QTime(7, 8));
    QTest::newRow("seconds not digits") << u"2026-01-05 07:08:xx"_s << QDateTime(day, QTime(7, 8));
    QTest::newRow("one seconds digit") << u"2026-01-05 07:08:9"_s << QDateTime(day, QTime(7, 8));
    QTest::newRow("text after the minutes") << u"2026-01-05 07:08 noon"_s << QDateTime(day, QTime(7, 8));
    QTest::newRow("date only") << u"2026-01-05"_s << QDateTime();
    QTest::newRow("date and hour") << u"2026-01-05 07"_s << QDateTime();
    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("garbage") << u"yesterday noon"_s << QDateTime();
    QTest::newRow("letters for the year") << u"abcd-01-05 07:08:09"_s << QDateTime();
    QTest::newRow("no such day") << u"2026-02-30 07:08:09"_s << QDateTime();
    QTest::newRow("month 13") << u"2026-13-05 07:08:09"_s << QDateTime();
    QTest::newRow("hour 24") << u"2026-01-05 24:00:00"_s << QDateTime();
    QTest::newRow("minute 60") << u"2026-01-05 07:60:00"_s << QDateTime();
    QTest::newRow("slashes") << u"2026/01/05 07:08:09"_s << QDateTime();
    QTest::newRow("T between date and time") << u"2026-01-05T07:08:09"_s << QDateTime();
    QTest::newRow("dots in the time") << u"2026-01-05 07.08.09"_s << QDateTime();
    QTest::newRow("single-digit month") << u"2026-1-05 07:08:09"_s << QDateTime();
}

void tst_StoredTime::parse()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    const QDateTime parsed = StoredTime::parse(text);
    QCOMPARE(parsed.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(parsed, time);
}

void tst_StoredTime::formatThenParse_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("stored");
    QTest::newRow("morning") << QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9)) << u"2026-01-05 07:08:09"_s;
    QTest::newRow("milliseconds dropped") << QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9, 999))
                                          << u"2026-01-05 07:08:09"_s;
    QTest::newRow("year 2100") << QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59)) << u"2100-12-31 23:59:59"_s;
    QTest::newRow("invalid") << QDateTime() << QString();
}

// What is stored reads back to the same time, to the second.
void tst_StoredTime::formatThenParse()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, stored);
    QCOMPARE(StoredTime::format(time), stored);
    const QDateTime back = StoredTime::parse(StoredTime::format(time));
    QCOMPARE(back.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(back, QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second())));
}

void tst_StoredTime::read_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("time");
    const QDateTime t(QDate(2026, 3, 4), QTime(12, 30, 15));
    QTest::newRow("text from the file") << QVariant(u"2026-03-04 12:30:15"_s) << t;
    QTest::newRow("text without seconds") << QVariant(u"2026-03-04 12:30"_s) << QDateTime(t.date(), QTime(12, 30));
    QTest::newRow("timestamp from the server") << QVariant(t) << t;
    QTest::newRow("timestamp with milliseconds") << QVariant(t.addMSecs(678)) << t;
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QDateTime();
    QTest::newRow("invalid timestamp") << QVariant(QDateTime()) << QDateTime();
}

// Either engine's time, as the books hold it.
void tst_StoredTime::read()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, time);
    const QDateTime read = StoredTime::read(value);
    QCOMPARE(read.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(read, time);
}

TAVO_TEST_MAIN(tst_StoredTime)
#include "tst_storedtime.moc"
