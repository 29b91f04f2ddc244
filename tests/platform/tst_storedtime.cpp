/*
 * Checks how stored times are turned into QDateTime and back. The first pair of functions feeds
 * StoredTime::read with texts, timestamps and nulls, and gives texts to parse as well. The second
 * pair formats a time, compares the stored text, and parses it again. An invalid QDateTime is the
 * expected result for whatever cannot be read.
 */
#include "StoredTime.h"
#include "TestEnv.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_StoredTime : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void formatThenParse_data();
    void formatThenParse();
};

namespace {

// The value column is declared as QVariant, and Qt Test wants data of exactly the declared type,
// so the text is wrapped here.
void addText(const char *name, const QString &text, const QDateTime &time)
{
    QTest::newRow(name) << QVariant(text) << time;
}

// Times compare only when valid: invalid ones differ in what they were made from.
bool same(const QDateTime &a, const QDateTime &b) { return a.isValid() == b.isValid() && (!a.isValid() || a == b); }

} // namespace

void tst_StoredTime::read_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("time");
    const QDate day(2026, 1, 5);
    addText("with seconds", u"2026-01-05 07:08:09"_s, QDateTime(day, QTime(7, 8, 9)));
    addText("without seconds", u"2026-01-05 07:08"_s, QDateTime(day, QTime(7, 8)));
    addText("fraction passed over", u"2026-01-05 07:08:09.123"_s, QDateTime(day, QTime(7, 8, 9)));
    addText("midnight", u"2026-01-05 00:00:00"_s, QDateTime(day, QTime(0, 0)));
    addText("last second of a leap year", u"2028-12-31 23:59:59"_s, QDateTime(QDate(2028, 12, 31), QTime(23, 59, 59)));
    addText("leap day", u"2028-02-29 12:00:00"_s, QDateTime(QDate(2028, 2, 29), QTime(12, 0)));
    // Seconds that cannot be read leave the time to the minute, as a time without them.
    addText("seconds 60", u"2026-01-05 07:08:60"_s, QDateTime(day, QTime(7, 8)));
    addText("seconds not digits", u"2026-01-05 07:08:xx"_s, QDateTime(day, QTime(7, 8)));
    // A single digit is not read as 9 seconds: the seconds count only with two digits, otherwise
    // the time stops at the minute.
    addText("one seconds digit", u"2026-01-05 07:08:9"_s, QDateTime(day, QTime(7, 8)));
    addText("text after the minutes", u"2026-01-05 07:08 noon"_s, QDateTime(day, QTime(7, 8)));
    addText("date only", u"2026-01-05"_s, QDateTime());
    // Minutes are required, unlike seconds: without them the whole time is invalid, not set to the
    // full hour.
    addText("date and hour", u"2026-01-05 07"_s, QDateTime());
    addText("empty", QString(), QDateTime());
    addText("garbage", u"yesterday noon"_s, QDateTime());
    addText("letters for the year", u"abcd-01-05 07:08:09"_s, QDateTime());
    // A day that does not exist is refused and not carried over into March.
    addText("no such day", u"2026-02-30 07:08:09"_s, QDateTime());
    addText("month 13", u"2026-13-05 07:08:09"_s, QDateTime());
    addText("hour 24", u"2026-01-05 24:00:00"_s, QDateTime());
    addText("minute 60", u"2026-01-05 07:60:00"_s, QDateTime());
    addText("slashes", u"2026/01/05 07:08:09"_s, QDateTime());
    addText("T between date and time", u"2026-01-05T07:08:09"_s, QDateTime());
    addText("dots in the time", u"2026-01-05 07.08.09"_s, QDateTime());
    addText("single-digit month", u"2026-1-05 07:08:09"_s, QDateTime());
    // The server gives timestamps.
    const QDateTime t(QDate(2026, 3, 4), QTime(12, 30, 15));
    QTest::newRow("timestamp") << QVariant(t) << t;
    // The 678 milliseconds are dropped from timestamps too, so both kinds of value give times to
    // the second.
    QTest::newRow("timestamp with milliseconds") << QVariant(t.addMSecs(678)) << t;
    QTest::newRow("invalid timestamp") << QVariant(QDateTime()) << QDateTime();
    QTest::newRow("null") << QVariant() << QDateTime();
    // A null that still has the type of a text, so it takes the path of the texts and is also
    // given to parse below.
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QDateTime();
}

// A time as either engine gives it back, and a stored text read on its own.
void tst_StoredTime::read()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, time);
    const QDateTime read = StoredTime::read(value);
    QVERIFY2(same(read, time), qPrintable(read.toString(Qt::ISODateWithMs)));
    // Only values of text type can be checked with parse, which takes a string; timestamps and the
    // untyped null end with the check above.
    if (value.metaType().id() == QMetaType::QString)
        QVERIFY(same(StoredTime::parse(value.toString()), time));
}

void tst_StoredTime::formatThenParse_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("stored");
    QTest::newRow("morning") << QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9)) << u"2026-01-05 07:08:09"_s;
    // The 999 milliseconds are cut off and not rounded, so 07:08:09.999 stays at second 9.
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
    // The expected time is rebuilt without its milliseconds. For an invalid time hour, minute and
    // second each give -1, which builds an invalid time again, so that row needs no branch of its
    // own.
    const QTime t = time.time();
    QVERIFY(same(StoredTime::parse(StoredTime::format(time)), QDateTime(time.date(), QTime(t.hour(), t.minute(), t.second()))));
}

TAVO_TEST_MAIN(tst_StoredTime)
#include "tst_storedtime.moc"
