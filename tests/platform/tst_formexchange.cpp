/*
 * Checks the Dx helpers that carry values between Qt input boxes and variables: reading integers,
 * numbers and limited text, writing a double as text, keeping an exact value behind a shown one,
 * and limiting a line edit by bytes. A refused read returns false, leaves the variable as it was
 * and queues one prompt, which the tests collect with takeMessages(). An accepted integer or
 * number read must queue none. The widgets are never shown, so nothing here depends on focus.
 */
#include "FormExchange.h"
#include "TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class tst_FormExchange : public QObject
{
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void numbers_data();
    void numbers();
    void decimalPrefix_data();
    void decimalPrefix();
    void textLimitCountsDoubleBytes();
    void shortestForm();
    void shownValueRewritten_data();
    void shownValueRewritten();
    void byteLimitedEdit_data();
    void byteLimitedEdit();
};

// The value column counts only where ok is true; the 0 in refused rows is a filler.
void tst_FormExchange::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("12") << true << 12;
    QTest::newRow("blanks and sign") << QStringLiteral(" -3 ") << true << -3;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0;
    QTest::newRow("trailing letters") << QStringLiteral("12a") << false << 0;
    QTest::newRow("decimal") << QStringLiteral("1.5") << false << 0;
    // One more than the largest qint32, so it must be refused and not wrap round to a negative
    // number; the next row is the largest itself.
    QTest::newRow("too large") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    QTest::newRow("zero") << QStringLiteral("0") << true << 0;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7;
    // Nine digits always fit a qint32, while ten may not, as the two rows around 2147483647 show.
    QTest::newRow("nine digits") << QStringLiteral("999999999") << true << 999999999;
    // readInt() is stricter here than readDouble(), which takes full-width digits in tst_money.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0;
    QTest::newRow("digits then blank") << QStringLiteral("12 ") << true << 12;
    QTest::newRow("digits then sign") << QStringLiteral("12-") << false << 0;
}

void tst_FormExchange::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    TestEnv env;
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(text);
    // No row expects -99, so a variable that was written to by mistake shows up.
    qint32 read = -99;
    QCOMPARE(Dx::readInt(&combo, read), ok);
    QCOMPARE(read, ok ? value : -99); // a failed read leaves the member alone
    // Comparing the whole list also catches a second prompt, or one left after a successful read.
    QCOMPARE(env.takeMessages(), ok ? QStringList() : QStringList{QStringLiteral("请键入一个整数。")});
}

void tst_FormExchange::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("one decimal") << QStringLiteral("12.5") << true << 12.5;
    QTest::newRow("integer") << QStringLiteral("7") << true << 7.0;
    QTest::newRow("negative") << QStringLiteral("-0.5") << true << -0.5;
    QTest::newRow("blanks") << QStringLiteral(" 3.3 ") << true << 3.3;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("comma") << QStringLiteral("1,5") << false << 0.0;
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
}

void tst_FormExchange::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    TestEnv env;
    QLineEdit edit(text);
    double read = -99.0;
    QCOMPARE(Dx::readDouble(&edit, read), ok);
    // QCOMPARE compares doubles with a small relative tolerance, not bit for bit.
    QCOMPARE(read, ok ? value : -99.0);
    QCOMPARE(env.takeMessages(), ok ? QStringList() : QStringList{QStringLiteral("请键入一个数。")});
}

// Unlike readInt(), decimalPrefix() refuses nothing: it skips leading blanks, reads a sign and
// digits and stops at the first other character, so "  7kg" gives 7.
void tst_FormExchange::decimalPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << QStringLiteral("12") << 12;
    // Without digits the result is 0, which the caller cannot tell from a typed 0.
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("prefix") << QStringLiteral("  7kg") << 7;
    QTest::newRow("sign") << QStringLiteral("-4") << -4;
    // Too large a number stops at the largest int instead of overflowing.
    QTest::newRow("huge") << QStringLiteral("99999999999") << 2147483647;
}

void tst_FormExchange::decimalPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(Dx::decimalPrefix(text), value);
}

void tst_FormExchange::textLimitCountsDoubleBytes()
{
    TestEnv env;
    QLineEdit edit(QStringLiteral("三号桌"));
    QString read;
    // Three Chinese characters count two bytes each and just fill the limit of 6. In UTF-8 they
    // would take nine, so the limit is not counted in UTF-8.
    QVERIFY(Dx::readText(&edit, read, 6));
    QCOMPARE(read, QStringLiteral("三号桌"));
    // The added letter makes 7 bytes, one over the limit.
    edit.setText(QStringLiteral("三号桌A"));
    QVERIFY(!Dx::readText(&edit, read, 6));
    QCOMPARE(env.takeMessages(), QStringList{QStringLiteral("“请填入不多于6个的字符。”")});
    // The refused text leaves the result of the earlier read in place.
    QCOMPARE(read, QStringLiteral("三号桌"));
}

void tst_FormExchange::shortestForm()
{
    QCOMPARE(Dx::formatDouble(2.0), QStringLiteral("2"));
    QCOMPARE(Dx::formatDouble(2.5), QStringLiteral("2.5"));
    // The sum is stored as 0.30000000000000004; rounding to 15 significant digits removes the
    // tail.
    QCOMPARE(Dx::formatDouble(0.1 + 0.2), QStringLiteral("0.3"));
    QCOMPARE(Dx::formatDouble(7.33), QStringLiteral("7.33"));
    // Whole numbers, as the most common prices are.
    QCOMPARE(Dx::formatDouble(0.0), QStringLiteral("0"));
    // Plain number formatting would keep the sign and show "-0".
    QCOMPARE(Dx::formatDouble(-0.0), QStringLiteral("0"));
    QCOMPARE(Dx::formatDouble(-7.0), QStringLiteral("-7"));
    QCOMPARE(Dx::formatDouble(18.0), QStringLiteral("18"));
    // Fifteen digits are still written out in full; the next whole number, 1e15, needs sixteen and
    // switches to the exponent form.
    QCOMPARE(Dx::formatDouble(999999999999999.0), QStringLiteral("999999999999999"));
    QCOMPARE(Dx::formatDouble(1e15), QStringLiteral("1e+15"));
    QCOMPARE(Dx::formatDouble(-1e15), QStringLiteral("-1e+15"));
}

// A value shown again over a box keeps what it shows exact, whether or not its text changes.
void tst_FormExchange::shownValueRewritten_data()
{
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<double>("secondValue");
    QTest::newRow("same text and value") << QStringLiteral("0.33") << 1.0 / 3 << QStringLiteral("0.33") << 1.0 / 3;
    // The text does not change, so QLineEdit emits no textChanged; the value kept with the box
    // must be replaced all the same.
    QTest::newRow("same text, other value") << QStringLiteral("0.33") << 1.0 / 3 << QStringLiteral("0.33") << 0.33;
    QTest::newRow("other text") << QStringLiteral("0.33") << 1.0 / 3 << QStringLiteral("2") << 2.0;
    QTest::newRow("typed over, same shown") << QStringLiteral("5") << 5.0 << QStringLiteral("5") << 5.0;
}

void tst_FormExchange::shownValueRewritten()
{
    QFETCH(QString, firstText);
    QFETCH(double, firstValue);
    QFETCH(QString, secondText);
    QFETCH(double, secondValue);
    QLineEdit edit;
    Dx::showValue(&edit, firstText, firstValue);
    // The row's name switches this step on. Renaming the row so that it no longer starts with
    // "typed" would drop the step without any failure.
    if (QByteArray(QTest::currentDataTag()).startsWith("typed"))
        edit.setText(QStringLiteral("7"));
    Dx::showValue(&edit, secondText, secondValue);
    QCOMPARE(edit.text(), secondText);
    double read = -1.0;
    QVERIFY(Dx::peekDouble(&edit, read));
    // For the text 0.33 with the value 1.0 / 3, the read must give the third and not 0.33, so it
    // cannot come from the text alone.
    QCOMPARE(read, secondValue);
}

// The limit is 8 bytes, two for each Chinese character: 分类ab takes 6 and 分类甲乙 exactly 8.
void tst_FormExchange::byteLimitedEdit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::newRow("fits") << QStringLiteral("分类") << QStringLiteral("ab") << QStringLiteral("分类ab");
    QTest::newRow("to the byte") << QStringLiteral("分类") << QStringLiteral("甲乙") << QStringLiteral("分类甲乙");
    // 6 bytes are there and 3 more would make 9. The insertion is refused whole, although 乙 alone
    // would fit.
    QTest::newRow("one byte over") << QStringLiteral("分类甲") << QStringLiteral("乙a") << QStringLiteral("分类甲");
    QTest::newRow("long paste refused whole") << QString() << QStringLiteral("一二三四五") << QString();
}

// Typing or pasting past the limit is refused; a text the program sets is kept as it is.
void tst_FormExchange::byteLimitedEdit()
{
    QFETCH(QString, start);
    QFETCH(QString, inserted);
    QFETCH(QString, result);
    QLineEdit edit;
    Dx::limitBytes(&edit, 8);
    edit.setText(start);
    // insert() works at the cursor, so the expected result is the start text followed by the
    // insertion.
    edit.end(false);
    edit.insert(inserted);
    QCOMPARE(edit.text(), result);
    // These 10 bytes are over the limit, but setText() must not lose or shorten a text that is
    // already stored.
    edit.setText(QStringLiteral("一二三四五"));
    QCOMPARE(edit.text(), QStringLiteral("一二三四五"));
}

TAVO_TEST_MAIN(tst_FormExchange)

#include "tst_formexchange.moc"
