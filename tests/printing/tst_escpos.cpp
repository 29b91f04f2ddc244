/*
 * Checks a writer of printer commands by its output alone, with no printer. Widths are counted in
 * columns, where an ASCII character takes one and a Chinese one two, and wrapping, rows and pairs
 * all build on that count. Layout tests compare the bytes with encoded lines written out in full,
 * and the encoding itself is checked against iconv, which must be installed.
 */
#include "EscPos.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The ESC/POS writer on its own: columns of GB18030 text and the commands' bytes.
class tst_EscPos : public QObject
{
    Q_OBJECT

private slots:
    void width_data();
    void width();
    void encodeReadsBack();
    void wrap_data();
    void wrap();
    void columnsFor_data();
    void columnsFor();
    void commands();
    void rowWrapsItsLeftCell();
    void pair_data();
    void pair();
};

void tst_EscPos::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // The cut leaves "12.5 " with its space at the end, and that space counts as a column.
    QTest::newRow("ASCII") << u"12.5 元"_s.left(5) << 5;
    QTest::newRow("Chinese") << u"扁肉"_s << 4;
    QTest::newRow("times sign is a wide character") << u"2×3.0"_s << 6;
    QTest::newRow("full-width colon") << u"桌号："_s << 6;
    // One character, though it takes two units in a QString and four bytes in GB18030; the width
    // follows neither the bytes nor the ASCII rule.
    QTest::newRow("four-byte character counts two") << u"\U00020000"_s << 2;
    QTest::newRow("empty") << QString() << 0;
}

void tst_EscPos::width()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(CEscPos::Width(text), width);
}

// What iconv, an independent decoder, reads from the bytes is the text.
void tst_EscPos::encodeReadsBack()
{
    const QString text = u"鹿鸣小吃 扁肉 2×3.0 应付：16.0 元 \U00020000"_s;
    const QByteArray bytes = CEscPos::Encode(text);
    QCOMPARE(bytes.left(2), QByteArray("\xc2\xb9", 2)); // 鹿 in GB2312's rows
    QProcess p;
    p.start(u"iconv"_s, {u"-f"_s, u"GB18030"_s, u"-t"_s, u"UTF-8"_s});
    p.write(bytes);
    // iconv reads until its input ends. Without this the wait below, which has no time limit,
    // might not return.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(-1));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), text);
    // A lone surrogate cannot be encoded: a question mark stands for it.
    QCOMPARE(CEscPos::Encode(QString(QChar(0xd800))), QByteArray("?"));
}

void tst_EscPos::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("pieces");
    // Two characters take 4 of the 5 columns and a third would need 6, so a column stays unused
    // instead of a character being split.
    QTest::newRow("Chinese in an odd width") << u"扁肉扁肉扁肉"_s << 5 << QStringList{u"扁肉"_s, u"扁肉"_s, u"扁肉"_s};
    QTest::newRow("fits") << u"扁肉"_s << 4 << QStringList{u"扁肉"_s};
    QTest::newRow("ASCII") << u"abcdef"_s << 4 << QStringList{u"abcd"_s, u"ef"_s};
    QTest::newRow("mixed") << u"a扁b肉"_s << 3 << QStringList{u"a扁"_s, u"b肉"_s};
    // Each piece takes at least one character even if it is too wide; otherwise wrapping could not
    // get on.
    QTest::newRow("a wide character wider than the width still prints") << u"扁"_s << 1 << QStringList{u"扁"_s};
    QTest::newRow("empty") << QString() << 4 << QStringList{QString()};
    // Up to the arrow the text takes 13 columns, and the next figure would end at 18. The line
    // breaks at the space before it, and that space is in neither piece.
    QTest::newRow("a figure stays whole") << u"合计: 15.0 → 17.0"_s << 14 << QStringList{u"合计: 15.0 →"_s, u"17.0"_s};
    QTest::newRow("figures side by side") << u"456.0  450.0"_s << 8 << QStringList{u"456.0"_s, u"450.0"_s};
    QTest::newRow("a time stays whole") << u"上次日结 26-12-31 22:00"_s << 12
                                        << QStringList{u"上次日结"_s, u"26-12-31"_s, u"22:00"_s};
    // The opening bracket alone would still fit as the ninth column, but it stays with the unit it
    // encloses.
    QTest::newRow("a unit goes below its name") << u"应有现金(元)"_s << 9 << QStringList{u"应有现金"_s, u"(元)"_s};
    QTest::newRow("a figure wider than the line is cut") << u"1234567890"_s << 4
                                                         << QStringList{u"1234"_s, u"5678"_s, u"90"_s};
    QTest::newRow("Chinese beside a figure") << u"扁肉×100份"_s << 6 << QStringList{u"扁肉×"_s, u"100份"_s};
}

void tst_EscPos::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, pieces);
    QCOMPARE(CEscPos::Wrap(text, width), pieces);
}

void tst_EscPos::columnsFor_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("columns");
    // Both rolls come to 1.5 mm a column: 48 / 1.5 = 32 and 72 / 1.5 = 48. By that measure 5 mm
    // would give 3 columns, and the result is raised to 8.
    QTest::newRow("58 mm roll") << 48.0 << 32;
    QTest::newRow("80 mm roll") << 72.0 << 48;
    QTest::newRow("too narrow") << 5.0 << 8;
}

void tst_EscPos::columnsFor()
{
    QFETCH(double, mm);
    QFETCH(int, columns);
    QCOMPARE(CEscPos::ColumnsFor(mm), columns);
}

void tst_EscPos::commands()
{
    CEscPos out(32);
    out.Init().SetAlign(CEscPos::Align::Centre).SetBold(true).SetLarge(true).Text(u"中"_s).SetLarge(false);
    out.Feed(3).DrawerPulse().FeedAndCut();
    // The literals are split where a hex digit follows an escape: "\x1ba" would be read as one
    // longer number. The length is given because the bytes contain zeros, which would otherwise
    // end the array early.
    const QByteArray expected = QByteArray("\x1b@" "\x1c&" "\x1b" "a\x01" "\x1b" "E\x01" "\x1d!\x11" "\x1c!\x0c"
                                           "\xd6\xd0\n" "\x1d!\x00" "\x1c!\x00" "\x1b" "d\x03" "\x1bp\x00\x19\xfa"
                                           "\x1dV\x42\x00",
                                           4 + 3 + 3 + 3 + 3 + 3 + 3 + 3 + 3 + 5 + 4);
    QCOMPARE(out.Bytes().toHex(' '), expected.toHex(' '));
}

// A left cell wraps onto its own further lines; the cells right of it stay on the first,
// whole even when wider than their cell: an amount is never cut.
void tst_EscPos::rowWrapsItsLeftCell()
{
    CEscPos out(20);
    out.Row({{u"红烧牛肉面加蛋"_s, 10, CEscPos::Align::Left},
             {QString(), 1, CEscPos::Align::Left},
             {u"1×12.5"_s, 7, CEscPos::Align::Right},
             {QString(), 1, CEscPos::Align::Left},
             {u"99999"_s, 1, CEscPos::Align::Right}});
    const QByteArray bytes = out.Bytes();
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 3); // two lines and what follows the last LF
    QCOMPARE(lines.at(0), CEscPos::Encode(u"红烧牛肉面 1×12.5 99999"_s));
    QCOMPARE(lines.at(1), CEscPos::Encode(u"加蛋"_s));
    QVERIFY(lines.at(2).isEmpty());
}

void tst_EscPos::pair_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("lines");
    // The left text takes 6 columns and the right one 7, so 7 spaces fill the line to 20.
    QTest::newRow("fits") << u"应付："_s << u"16.0 元"_s << QStringList{u"应付：       16.0 元"_s};
    // 18 columns on the left and 8 on the right do not fit into 20, so the right text gets a line
    // of its own behind 12 spaces.
    QTest::newRow("left wraps above") << u"桌号：一号包厢靠窗"_s << u"单号：42"_s
                                      << QStringList{u"桌号：一号包厢靠窗"_s, u"            单号：42"_s};
    // The left text needs 24 columns: 20 fill the first line, and the 4 left over share the second
    // with 8 spaces and the 8 columns of the right text.
    QTest::newRow("left wraps, its last line shared") << u"桌号：一号包厢靠窗的大桌"_s << u"单号：42"_s
                                                      << QStringList{u"桌号：一号包厢靠窗的"_s, u"大桌        单号：42"_s};
}

// Twenty columns: the right text against the edge.
void tst_EscPos::pair()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QStringList, lines);
    CEscPos out(20);
    out.Pair(left, right);
    QByteArray expected;
    for (const QString &l : lines)
        expected += CEscPos::Encode(l) + '\n';
    QCOMPARE(out.Bytes(), expected);
    // The lines equal the output by now, so this also holds the printed lines to the paper's
    // width.
    for (const QString &l : lines)
        QVERIFY(CEscPos::Width(l) <= 20);
}

// No application object is made. The one process started here is waited for directly, which needs
// no event loop.
QTEST_APPLESS_MAIN(tst_EscPos)
#include "tst_escpos.moc"
