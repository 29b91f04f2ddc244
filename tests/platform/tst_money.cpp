/*
 * Checks the rules for amounts of money: Money::parse() reads typed text, Money::format() writes
 * one decimal, and Money::shown() gives the amount as a number rounded the same way. The parse
 * table also goes through Dx::readDouble() on a line edit and a combo box, so the boxes and the
 * plain function must accept and refuse the same texts. Expected amounts are written as decimals,
 * while the doubles behind them may lie slightly to either side, which is what many of the format
 * rows are about.
 */
#include "FormExchange.h"
#include "Money.h"
#include "TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Money : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void shownIsWhatFormatShows_data();
    void shownIsWhatFormatShows();
};

void tst_Money::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << u"12"_s << true << 12.0;
    QTest::newRow("tenths") << u"12.5"_s << true << 12.5;
    QTest::newRow("cents") << u"2.35"_s << true << 2.35;
    QTest::newRow("negative") << u"-7.05"_s << true << -7.05;
    QTest::newRow("plus") << u"+3"_s << true << 3.0;
    QTest::newRow("point first") << u".5"_s << true << 0.5;
    QTest::newRow("point last") << u"5."_s << true << 5.0;
    QTest::newRow("leading blank") << u" 12"_s << true << 12.0;
    QTest::newRow("trailing blank") << u"12 "_s << true << 12.0;
    QTest::newRow("tab around") << u"\t12\t"_s << true << 12.0;
    QTest::newRow("ideographic space") << u"\u300012\u3000"_s << true << 12.0;
    // Chinese input methods can produce full-width digits, points and signs; they are read like
    // their ASCII forms, also when mixed within one number.
    QTest::newRow("full-width digits") << u"１２"_s << true << 12.0;
    QTest::newRow("full-width with point") << u"１２．５"_s << true << 12.5;
    QTest::newRow("full-width minus") << u"－５"_s << true << -5.0;
    QTest::newRow("full-width in blanks") << u" １２ "_s << true << 12.0;
    QTest::newRow("mixed widths") << u"1２.5"_s << true << 12.5;
    // A million itself is the highest amount accepted; 1000000.5 further down is refused.
    QTest::newRow("a million") << u"1000000"_s << true << 1000000.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blanks only") << u"   "_s << false << 0.0;
    QTest::newRow("letters") << u"abc"_s << false << 0.0;
    QTest::newRow("hex") << u"0x10"_s << false << 0.0;
    QTest::newRow("comma") << u"12,5"_s << false << 0.0;
    // A full-width point is accepted but a full-width comma is not, so a comma is never read as a
    // decimal point in either width.
    QTest::newRow("full-width comma") << u"12，5"_s << false << 0.0;
    QTest::newRow("unit after") << u"20元"_s << false << 0.0;
    QTest::newRow("Chinese numeral") << u"二十"_s << false << 0.0;
    QTest::newRow("blank inside") << u"1 2"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("sign alone") << u"-"_s << false << 0.0;
    QTest::newRow("point alone") << u"."_s << false << 0.0;
    QTest::newRow("sign inside") << u"12-"_s << false << 0.0;
    QTest::newRow("two signs") << u"--5"_s << false << 0.0;
    QTest::newRow("exponent") << u"1e2"_s << false << 0.0;
    QTest::newRow("infinity") << u"inf"_s << false << 0.0;
    QTest::newRow("nan") << u"nan"_s << false << 0.0;
    QTest::newRow("past a million") << u"1000000.5"_s << false << 0.0;
    // Unicode counts these as digits too, so a general digit test would let them through.
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_s << false << 0.0;
}

// One rule for every money box: the pure rule, and the form exchange's read of a line edit
// and of a combo box through it (with its prompt and the focus on the box).
void tst_Money::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double read = -99.0;
    QCOMPARE(Money::parse(text, read), ok);
    QCOMPARE(read, ok ? value : -99.0);

    // From here the same text is read through real boxes, which belong to the window and are
    // destroyed with it.
    TestEnv env;
    QWidget window;
    auto *edit = new QLineEdit(text, &window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setEditText(text);
    auto *other = new QLineEdit(&window);
    window.show();
    for (QWidget *box : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo)}) {
        // The focus starts elsewhere each time, so finding it on the box later proves that the
        // refused read moved it there.
        other->setFocus();
        read = -99.0;
        QCOMPARE(Dx::readDouble(box, read), ok);
        QCOMPARE(read, ok ? value : -99.0);
        QCOMPARE(env.takeMessages(), ok ? QStringList() : QStringList{u"请键入一个数。"_s});
        // An editable combo box hands the focus to the line edit inside it, hence the test for an
        // ancestor.
        if (!ok)
            QVERIFY(window.focusWidget() == box || box->isAncestorOf(window.focusWidget()));
    }
}

void tst_Money::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // The double nearest to 7.05 lies just below it, so rounding the binary value directly would
    // give 7.0.
    QTest::newRow("7.05") << 7.05 << u"7.1"_s;
    QTest::newRow("7.15") << 7.15 << u"7.2"_s;
    // 7.25 is exact in binary and a true tie; rounding to the even digit would give 7.2.
    QTest::newRow("7.25") << 7.25 << u"7.3"_s;
    QTest::newRow("2.35 x 3") << 2.35 * 3 << u"7.1"_s;
    QTest::newRow("-7.05") << -7.05 << u"-7.1"_s;
    QTest::newRow("-2.35 x 3") << -2.35 * 3 << u"-7.1"_s;
    QTest::newRow("0.05") << 0.05 << u"0.1"_s;
    QTest::newRow("-0.05") << -0.05 << u"-0.1"_s;
    QTest::newRow("0.04") << 0.04 << u"0.0"_s;
    // An amount that rounds to zero loses its minus sign.
    QTest::newRow("-0.04") << -0.04 << u"0.0"_s;
    QTest::newRow("7.04") << 7.04 << u"7.0"_s;
    // Rounding in two steps would go wrong here: 7.0499 to 7.05 and then to 7.1.
    QTest::newRow("7.0499") << 7.0499 << u"7.0"_s;
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("1e6 + 0.05") << 1e6 + 0.05 << u"1000000.1"_s;
    QTest::newRow("1e6 + 0.04") << 1e6 + 0.04 << u"1000000.0"_s;
    QTest::newRow("-1e6 - 0.05") << -1e6 - 0.05 << u"-1000000.1"_s;
    // The rounding carries into the whole part and adds a digit.
    QTest::newRow("9.95") << 9.95 << u"10.0"_s;
    QTest::newRow("99.95") << 99.95 << u"100.0"_s;
    QTest::newRow("1.45 x 3") << 1.45 * 3 << u"4.4"_s; // 4.35
    // The subtraction can leave a tiny binary remainder, which must not show as an amount or a
    // sign.
    QTest::newRow("12.3 x 3 - 36.9") << 12.3 * 3 - 36.9 << u"0.0"_s;
    QTest::newRow("zero") << 0.0 << u"0.0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0.0"_s;
    QTest::newRow("whole") << 18.0 << u"18.0"_s;
    QTest::newRow("negative whole") << -5.0 << u"-5.0"_s;
    // The limit of a million applies to typed amounts, not to formatted ones.
    QTest::newRow("a year's turnover") << 12345678.25 << u"12345678.3"_s;
}

// Shown, printed and listed amounts: one decimal, a tie away from zero in decimal.
void tst_Money::format()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(Money::format(value), shown);
}

void tst_Money::shownIsWhatFormatShows_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    QTest::newRow("12.04") << 12.04 << 12.0;
    QTest::newRow("12.05") << 12.05 << 12.1;
    QTest::newRow("7.05") << 7.05 << 7.1;
    QTest::newRow("-0.04") << -0.04 << 0.0;
    QTest::newRow("whole") << 50.0 << 50.0;
}

void tst_Money::shownIsWhatFormatShows()
{
    QFETCH(double, value);
    QFETCH(double, shown);
    QCOMPARE(Money::shown(value), shown);
    // QCOMPARE treats -0.0 and 0.0 as equal, so the sign needs its own check. It also means that a
    // row expecting a negative amount would fail here.
    QVERIFY(!std::signbit(Money::shown(value)));
    // Formatting the rounded number gives the same text as formatting the original: 12.05 becomes
    // 12.1, and both print as 12.1.
    QCOMPARE(Money::format(Money::shown(value)), Money::format(value));
}

TAVO_TEST_MAIN(tst_Money)
#include "tst_money.moc"
