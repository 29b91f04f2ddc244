/*
 * Checks what a receipt looks like on 58 mm and 80 mm rolls, in two forms: as a PDF page, and as
 * the bytes of an ESC/POS job. Most of the tests build one sample receipt with content(), send it
 * through print() and measure the words read back from the PDF, in points from the page's
 * top-left. The ESC/POS test takes the same sample but decodes the job into commands and text
 * lines, and measures in character columns. Another test asks only for the paper and its page
 * layout and prints nothing. The sample's figures, texts and row order are repeated as literals in
 * the checks, so a change in content() has to be carried into them.
 */
#include "TestEnv.h"
#include "TestFail.h"
#include "EscPos.h"
#include "EscPosText.h"
#include "PdfText.h"
#include "Printing.h"
#include "Receipt.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets QTest's data tables carry the enum: addColumn and QFETCH store and fetch a value by its
// meta-type. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(Printing::PaperChoice)

namespace {

// PdfText gives sizes and positions in points while the papers are described in millimetres; 58 mm
// comes to about 164.4 pt.
constexpr double kPtPerMm = 72.0 / 25.4;
// Twenty-five characters, chosen to wrap on both rolls: at two columns a character it needs 50,
// more than the whole 48-column line of the 80 mm roll. It holds no spaces, because the tests put
// the name together again from pieces that end at a space.
const QString kLongName = u"招牌红烧牛肉面加卤蛋加青菜加豆腐再加一份酸菜和香菜"_s;

} // namespace

// The receipt on a receipt roll, drawn through the job's own page set-up onto a PDF file
// (a file has no paper of its own: it takes the roll chosen), read back by poppler.
class tst_CheckoutRoll : public QObject
{
    Q_OBJECT

private slots:
    void rollPage_data();
    void rollPage();
    void longNamesKeepTheirColumns_data();
    void longNamesKeepTheirColumns();
    void inkIsReadable_data();
    void inkIsReadable();
    void rollLongerThanItsPage();
    void reprintAndUnknownTable();
    void emptyPhoneLeftOut();
    void paperOfAFile_data();
    void paperOfAFile();
    void escPos_data();
    void escPos();

private:
    static Receipt::Content content(int extraRows = 0);
    QString print(const Receipt::Content &c, const Printing::Paper &paper);
    static const PdfText::Word *find(const QList<PdfText::Word> &words, const QString &text);

    // Holds the PDFs and the rendered image, and is deleted with its files when the test object
    // goes.
    QTemporaryDir m_dir;
};

// Five fixed rows, then extraRows dishes at 1.0 each, then the totals row. The fixed amounts add
// up to 6.0 + 12.5 + 100.0 + 7.3 - 5.0 = 120.8, so content(80) has a total of 200.8 and change of
// 99.2.
Receipt::Content tst_CheckoutRoll::content(int extraRows)
{
    Receipt::Content c;
    c.shopName = u"鹿鸣小吃店管理系统"_s;
    c.cashier = u"小王"_s;
    c.time = u"26-12-15 12:30"_s;
    c.table = u"6号"_s;
    c.number = u"42"_s;
    c.headers = QStringList{u"品种"_s, u"单价"_s, u"数量"_s};
    // Rows and amounts run in parallel, one amount to a row, so an entry added to one needs its
    // partner in the other. The last two rows here have no quantity, which covers lines that print
    // an amount alone.
    c.rows = {{u"扁肉"_s, u"3.0"_s, u"2"_s},
              {kLongName, u"12.5"_s, u"1"_s},
              {u"汤包"_s, u"10.0"_s, u"10"_s},
              {u"卤鸡腿"_s, u"7.3"_s, QString()},
              {u"折扣"_s, u"-5.0"_s, QString()}};
    c.amounts = {u"6.0"_s, u"12.5"_s, u"100.0"_s, u"7.3"_s, u"-5.0"_s};
    for (int i = 0; i < extraRows; ++i) {
        c.rows << QStringList{u"加菜%1"_s.arg(i + 1), u"1.0"_s, u"1"_s};
        c.amounts << u"1.0"_s;
    }
    c.rows << QStringList{u"总金额"_s, u"%1元"_s.arg(120.8 + extraRows, 0, 'f', 1), QString()};
    // The totals row has its amount too, without the unit; the amount due is then taken from this
    // last entry, so it has to be appended before that.
    c.amounts << u"%1"_s.arg(120.8 + extraRows, 0, 'f', 1);
    c.due = c.amounts.last();
    c.paid = u"300"_s;
    c.change = u"%1"_s.arg(300 - 120.8 - extraRows, 0, 'f', 1);
    c.phone = u"0591-8765432"_s;
    c.welcome = u"欢迎登录鹿鸣小吃网"_s;
    c.web = u"www.lumingxiaochi.example"_s;
    return c;
}

QString tst_CheckoutRoll::print(const Receipt::Content &c, const Printing::Paper &paper)
{
    // The counter outlives the call, so data rows and tests in one run do not write over each
    // other's files.
    static int n = 0;
    const QString path = m_dir.filePath(u"roll%1.pdf"_s.arg(++n));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Printing::render(printer, paper, Receipt::Document(c));
    return path;
}

// Compares whole words, so "12.5" does not match "1×12.5". The result is the first match, or null
// when there is none, and points into the caller's list: that list must be kept in a variable for
// as long as the pointer is used.
const PdfText::Word *tst_CheckoutRoll::find(const QList<PdfText::Word> &words, const QString &text)
{
    for (const PdfText::Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

void tst_CheckoutRoll::rollPage_data()
{
    QTest::addColumn<Printing::PaperChoice>("choice");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("printableMm");
    QTest::newRow("58 mm") << Printing::PaperChoice::Roll58 << 58.0 << 48.0;
    QTest::newRow("80 mm") << Printing::PaperChoice::Roll80 << 80.0 << 72.0;
}

// As wide as the roll, as long as the receipt, every text at least 2.5 mm high and inside
// what the printer prints.
void tst_CheckoutRoll::rollPage()
{
    QFETCH(Printing::PaperChoice, choice);
    QFETCH(double, widthMm);
    QFETCH(double, printableMm);
    // An empty printer name stands for printing to a file, so the paper follows from the choice
    // alone.
    const Printing::Paper paper = Printing::paperFor(QString(), choice);
    QVERIFY(paper.roll);
    QCOMPARE(qRound(paper.printableWidthMm()), qRound(printableMm));

    const QString pdf = print(content(), paper);
    QCOMPARE(PdfText::pages(pdf), 1);
    const QSizeF page = PdfText::pageSize(pdf);
    QVERIFY2(qAbs(page.width() - widthMm * kPtPerMm) < 1.0, qPrintable(QString::number(page.width())));
    const QList<PdfText::Word> words = PdfText::words(pdf);
    QVERIFY(!words.isEmpty());
    // The unprintable strip on either side, in points: (58 - 48) / 2 = 5 mm on the narrow roll,
    // (80 - 72) / 2 = 4 mm on the wide one.
    const QString unreadable = PdfText::unreadableWord(words, page.width(), (widthMm - printableMm) / 2 * kPtPerMm, 0.5);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
    double bottom = 0;
    for (const PdfText::Word &w : words)
        bottom = qMax(bottom, w.yMax);
    // As long as the content: a few millimetres below the last line, not a sheet's length.
    QVERIFY2(page.height() - bottom < 8 * kPtPerMm, qPrintable(u"%1 of %2"_s.arg(bottom).arg(page.height())));

    // Everything a guest asks about, in order.
    const QString text = PdfText::layout(pdf).simplified().remove(u' ');
    const QStringList order{u"鹿鸣小吃店管理系统"_s, u"桌号：6号"_s, u"单号：42"_s, u"品种"_s, u"金额"_s,
                            u"扁肉"_s, u"2×3.0"_s, u"6.0"_s, u"汤包"_s, u"10×10.0"_s, u"100.0"_s,
                            u"卤鸡腿"_s, u"7.3"_s, u"折扣"_s, u"-5.0"_s, u"总金额"_s, u"120.8元"_s,
                            u"应付：120.8元"_s, u"实收：300元"_s, u"找零：179.2元"_s, u"收银员：小王"_s,
                            u"时间：26-12-1512:30"_s, u"联系电话：0591-8765432"_s, u"欢迎登录鹿鸣小吃网"_s,
                            u"www.lumingxiaochi.example"_s};
    // Each search starts where the last match ended, which is what proves the order. If the totals
    // row lacked its "120.8元", the search would take the one in the amount due, and "应付：" would
    // then not be found after it.
    qsizetype at = 0;
    for (const QString &s : order) {
        const qsizetype found = text.indexOf(s, at);
        QVERIFY2(found >= 0, qPrintable(s + u" missing after "_s + text.left(at)));
        at = found + s.size();
    }
    QVERIFY(!text.contains(u"补打"_s));
}

void tst_CheckoutRoll::longNamesKeepTheirColumns_data()
{
    QTest::addColumn<Printing::PaperChoice>("choice");
    QTest::newRow("58 mm") << Printing::PaperChoice::Roll58;
    QTest::newRow("80 mm") << Printing::PaperChoice::Roll80;
}

// A long dish name wraps within its column; the quantities and amounts stay in theirs,
// right-aligned under their heads.
void tst_CheckoutRoll::longNamesKeepTheirColumns()
{
    QFETCH(Printing::PaperChoice, choice);
    const QList<PdfText::Word> words = PdfText::words(print(content(), Printing::paperFor(QString(), choice)));
    auto rightEdges = [&](const QStringList &texts) {
        QList<double> edges;
        for (const QString &t : texts) {
            const PdfText::Word *w = find(words, t);
            if (!w) {
                // QVERIFY2 returns without a value, which a lambda returning a list cannot do, so
                // the failure is reported by this call and the loop goes on to the next text.
                failTest(QString::asprintf("%s not printed", qPrintable(t)));
                continue;
            }
            edges << w->xMax;
        }
        return edges;
    };
    // The column's head comes first in both lists, so comparing with first() below measures the
    // numbers against their own heading, to within half a point.
    const QList<double> amounts = rightEdges({u"金额"_s, u"6.0"_s, u"12.5"_s, u"100.0"_s, u"7.3"_s, u"-5.0"_s});
    const QList<double> quantities = rightEdges({u"数量×单价"_s, u"2×3.0"_s, u"1×12.5"_s, u"10×10.0"_s});
    for (double e : amounts)
        QVERIFY2(qAbs(e - amounts.first()) < 0.5, qPrintable(QString::number(e)));
    for (double e : quantities)
        QVERIFY2(qAbs(e - quantities.first()) < 0.5, qPrintable(QString::number(e)));
    // The leftmost edge of the quantity column, its head included, since the head may be wider
    // than the numbers. The name has to end before this.
    double quantityLeft = 1e9;
    for (const QString &t : {u"数量×单价"_s, u"2×3.0"_s, u"1×12.5"_s, u"10×10.0"_s})
        quantityLeft = qMin(quantityLeft, find(words, t)->xMin);
    QVERIFY(quantityLeft < amounts.first());

    // The name in pieces, top to bottom, each left of the quantities.
    QString joined;
    double lastY = -1;
    int pieces = 0;
    for (const PdfText::Word &w : words) {
        // A piece of the name is recognised by being part of it. An empty word is part of any
        // string and would fail the position checks for nothing.
        if (w.text.isEmpty() || !kLongName.contains(w.text))
            continue;
        QVERIFY2(w.xMax < quantityLeft, qPrintable(w.text));
        // Strictly lower than the piece before, so two pieces side by side on one line fail as
        // well.
        QVERIFY(w.yMin > lastY);
        lastY = w.yMin;
        joined += w.text;
        ++pieces;
    }
    // Joined in reading order, the pieces must give the name exactly; a character lost, repeated
    // or moved at a line break shows up here.
    QCOMPARE(joined, kLongName);
    QVERIFY2(pieces >= 2, "the long name fits on one line: not the case being tested");
    // Its numbers stand on its first line.
    const PdfText::Word *price = find(words, u"1×12.5"_s);
    QVERIFY(price);
    for (const PdfText::Word &w : words)
        if (kLongName.startsWith(w.text) && !w.text.isEmpty())
            QVERIFY(qAbs(w.yMin - price->yMin) < 0.5);
}

void tst_CheckoutRoll::inkIsReadable_data() { longNamesKeepTheirColumns_data(); }

// Read back by rendering: the ink of a Chinese line, not only its font box, is 2.5 mm high.
void tst_CheckoutRoll::inkIsReadable()
{
    QFETCH(Printing::PaperChoice, choice);
    const QString pdf = print(content(), Printing::paperFor(QString(), choice));
    const QList<PdfText::Word> words = PdfText::words(pdf);
    const PdfText::Word *word = find(words, u"收银员：小王"_s);
    QVERIFY(word);
    constexpr int dpi = 600;
    const QString png = m_dir.filePath(u"ink"_s);
    QProcess p;
    // With -singlefile pdftoppm adds only ".png" to the name given, without a page number, so the
    // image can be loaded by a known name. The second data row writes over the first one's image.
    p.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, QString::number(dpi), u"-singlefile"_s, u"-gray"_s, pdf, png});
    QVERIFY(p.waitForFinished(-1) && p.exitCode() == 0);
    const QImage image(png + u".png"_s);
    QVERIFY(!image.isNull());
    // Pixels per point, 600 / 72 = 8.33, to turn the word's box into the part of the image to
    // search.
    const double scale = dpi / 72.0;
    // Start values that any dark pixel replaces; if there is none, bottom stays below top and the
    // check after the loop fails.
    int top = INT_MAX, bottom = -1;
    for (int y = int(word->yMin * scale); y <= int(word->yMax * scale) && y < image.height(); ++y)
        for (int x = int(word->xMin * scale); x <= int(word->xMax * scale) && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    QVERIFY(bottom > top);
    // Both rows count, hence the + 1. At 600 dpi 59 rows are 2.498 mm and fail, 60 rows are 2.54
    // mm and pass.
    const double inkMm = (bottom - top + 1) * 25.4 / dpi;
    QVERIFY2(inkMm >= 2.5, qPrintable(u"%1 mm"_s.arg(inkMm)));
}

// A printer that takes only its roll page (no length of the content's own): the receipt
// runs on over further pages, nothing lost, each page the roll's.
void tst_CheckoutRoll::rollLongerThanItsPage()
{
    // A changed copy of the ordinary 80 mm paper: only the custom length is taken away, which
    // leaves a fixed page of 297 mm.
    Printing::Paper paper = Printing::paperFor(QString(), Printing::PaperChoice::Roll80);
    paper.customLength = false;
    const QString pdf = print(content(80), paper);
    const int pages = PdfText::pages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    QVERIFY(qAbs(PdfText::pageSize(pdf).height() - 297 * kPtPerMm) < 1.0);
    QStringList all;
    for (int page = 1; page <= pages; ++page)
        for (const PdfText::Word &w : PdfText::words(pdf, page))
            all << w.text;
    // Exactly once, so a row lost at a page break fails and so does one printed on both pages.
    // count() compares whole strings: "加菜1" is not found in "加菜10".
    for (int i = 1; i <= 80; ++i)
        QVERIFY2(all.count(u"加菜%1"_s.arg(i)) == 1, qPrintable(QString::number(i)));
    QVERIFY(PdfText::layout(pdf, pages).contains(u"找零："_s));
    QVERIFY(!PdfText::layout(pdf, 1).contains(u"找零："_s));
}

void tst_CheckoutRoll::reprintAndUnknownTable()
{
    Receipt::Content c = content();
    c.reprint = true;
    c.table.clear();
    const QString text = PdfText::layout(print(c, Printing::paperFor(QString(), Printing::PaperChoice::Roll58)));
    QVERIFY2(text.contains(u"【补打】"_s), qPrintable(text));
    // This also shows that the number is printed: the mark was found above, and a missing number
    // would give -1, which is less than any position.
    QVERIFY(text.indexOf(u"【补打】"_s) < text.indexOf(u"单号：42"_s));
    QVERIFY(!text.contains(u"桌号"_s));
}

void tst_CheckoutRoll::emptyPhoneLeftOut()
{
    Receipt::Content c = content();
    c.phone.clear();
    c.welcome.clear();
    c.web.clear();
    const QString text = PdfText::layout(print(c, Printing::paperFor(QString(), Printing::PaperChoice::Roll80)));
    // A line that must stay, checked first; on a blank page the two checks for missing texts would
    // pass by themselves.
    QVERIFY(text.contains(u"收银员：小王"_s));
    QVERIFY(!text.contains(u"联系电话"_s));
    QVERIFY(!text.contains(u"欢迎登录"_s));
}

void tst_CheckoutRoll::paperOfAFile_data()
{
    QTest::addColumn<Printing::PaperChoice>("choice");
    QTest::addColumn<bool>("roll");
    QTest::addColumn<double>("widthMm");
    QTest::newRow("自动") << Printing::PaperChoice::Auto << false << 210.0;
    QTest::newRow("A4") << Printing::PaperChoice::A4 << false << 210.0;
    QTest::newRow("58 mm") << Printing::PaperChoice::Roll58 << true << 58.0;
    QTest::newRow("80 mm") << Printing::PaperChoice::Roll80 << true << 80.0;
}

// Without a printer to ask, a sheet is A4 and a roll the one chosen; the page layout of a
// sheet is the sheet, of a roll the content's length, never shorter than 60 mm.
void tst_CheckoutRoll::paperOfAFile()
{
    QFETCH(Printing::PaperChoice, choice);
    QFETCH(bool, roll);
    QFETCH(double, widthMm);
    const Printing::Paper paper = Printing::paperFor(QString(), choice);
    QCOMPARE(paper.roll, roll);
    QCOMPARE(qRound(paper.widthMm()), qRound(widthMm));
    // Content of 10 mm and of 500 mm, one on each side of the shortest roll page, so both the
    // minimum and the growth with the content are seen. Sizes are rounded because whole
    // millimetres are not whole points.
    const QSizeF shortPage = Printing::pageLayout(paper, 10).pageSize().size(QPageSize::Millimeter);
    const QSizeF longPage = Printing::pageLayout(paper, 500).pageSize().size(QPageSize::Millimeter);
    QCOMPARE(qRound(shortPage.width()), qRound(widthMm));
    if (roll) {
        QCOMPARE(qRound(shortPage.height()), 60);
        QVERIFY(longPage.height() >= 500);
    } else {
        QCOMPARE(qRound(shortPage.height()), 297);
        QCOMPARE(qRound(longPage.height()), 297);
    }
}

void tst_CheckoutRoll::escPos_data()
{
    QTest::addColumn<double>("printableMm");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("drawer");
    // Both rolls come to 1.5 mm a column: 48 / 32 and 72 / 48.
    QTest::newRow("58 mm") << 48.0 << 32 << false;
    QTest::newRow("80 mm, cash drawer") << 72.0 << 48 << true;
}

// The ESC/POS job: init and Chinese mode first, every line of the receipt in GB18030 within
// the line, amounts against the right edge, the drawer pulse only when asked, a feed and a
// partial cut last.
void tst_CheckoutRoll::escPos()
{
    QFETCH(double, printableMm);
    QFETCH(int, columns);
    QFETCH(bool, drawer);
    Receipt::Content c = content();
    c.reprint = true;
    const QByteArray job = Printing::escPosJob(Receipt::Document(c), printableMm, drawer);
    // The byte arrays here are given their length because several contain a zero byte, at which a
    // plain C string would end.
    QVERIFY(job.startsWith(QByteArray("\x1b@\x1c&", 4)));
    QVERIFY(job.endsWith(QByteArray("\x1dV\x42\x00", 4)));
    const EscPosText::Printed printed = EscPosText::read(job);
    const QByteArray pulse("\x1bp\x00\x19\xfa", 5);
    // Compared with the flag itself, so a missing pulse fails when the drawer is asked for and a
    // stray one fails when it is not.
    QCOMPARE(printed.commands.contains(pulse), drawer);
    QCOMPARE(printed.commands.last(), QByteArray("\x1dV\x42\x00", 4));
    // The literal is split after \x1b because "d" is a hex digit and would be read as part of the
    // escape; the same goes for "E" below.
    QCOMPARE(printed.commands.at(printed.commands.size() - 2), QByteArray("\x1b" "d\x03", 3));
    // The receipt's face is bold on every line, as on paper: ESC E 1 once before the first
    // line, ESC E 0 once after the last, before the feed and cut.
    QList<std::pair<QByteArray, int>> boldAt;
    for (qsizetype i = 0; i < printed.commands.size(); ++i)
        if (printed.commands.at(i).startsWith("\x1b" "E"))
            boldAt.append({printed.commands.at(i), printed.linesBefore.at(i)});
    // Each bold command is paired with the number of lines printed before it. As the whole list is
    // compared, one more switch in the middle of the receipt fails too.
    QCOMPARE(boldAt, (QList<std::pair<QByteArray, int>>{{QByteArray("\x1b" "E\x01", 3), 0},
                                                        {QByteArray("\x1b" "E\x00", 3), int(printed.lines.size())}}));
    QCOMPARE(printed.bold.count(true), printed.lines.size());
    QVERIFY(printed.commands.indexOf(QByteArray("\x1b" "E\x00", 3)) < printed.commands.indexOf(QByteArray("\x1b" "d\x03", 3)));

    // The shop name is printed twice as wide: half the columns, wrapped when longer.
    QString name;
    qsizetype at = 0;
    // Takes lines for as long as they continue the shop name, and leaves at on the first line
    // after it. Nine characters at two columns are 18: too many for half of 32, so the name wraps
    // on the narrow roll, but within half of 48.
    for (; at < printed.lines.size() && c.shopName.startsWith(name + printed.lines.at(at)); ++at) {
        QVERIFY2(printed.widths.at(at) <= columns / 2, qPrintable(printed.lines.at(at)));
        name += printed.lines.at(at);
    }
    QCOMPARE(name, c.shopName);
    // value() gives an empty string when the job ends with the name, so that case fails the
    // comparison instead of reading past the list.
    QCOMPARE(printed.lines.value(at), u"【补打】"_s);
    for (qsizetype i = at; i < printed.lines.size(); ++i)
        QVERIFY2(printed.widths.at(i) <= columns, qPrintable(printed.lines.at(i)));
    // The first line with this start, or an empty string, which the checks on the line's end then
    // reject.
    auto lineWith = [&](const QString &start) -> QString {
        for (const QString &l : printed.lines)
            if (l.startsWith(start))
                return l;
        return QString();
    };
    const QStringList starts{u"桌号：6号"_s, u"品种"_s, u"扁肉"_s, u"汤包"_s, u"卤鸡腿"_s, u"折扣"_s, u"总金额"_s,
                             u"应付："_s, u"实收："_s, u"找零："_s, u"收银员：小王"_s, u"时间：26-12-15 12:30"_s,
                             u"联系电话：0591-8765432"_s, u"欢迎登录鹿鸣小吃网"_s, u"www.lumingxiaochi.example"_s};
    for (const QString &s : starts)
        QVERIFY2(!lineWith(s).isEmpty(), qPrintable(s + u" missing from\n"_s + printed.lines.join(u'\n')));
    QVERIFY(lineWith(u"桌号："_s).endsWith(u"单号：42"_s));
    // Amounts stand against the right edge; quantities end in one column left of them.
    const QList<std::pair<QString, QString>> ends{{u"品种"_s, u"金额"_s}, {u"扁肉"_s, u"6.0"_s}, {u"汤包"_s, u"100.0"_s},
                                                  {u"卤鸡腿"_s, u"7.3"_s}, {u"折扣"_s, u"-5.0"_s},
                                                  {u"总金额"_s, u"120.8 元"_s}, {u"应付："_s, u"120.8 元"_s},
                                                  {u"实收："_s, u"300 元"_s}, {u"找零："_s, u"179.2 元"_s}};
    for (const auto &[start, end] : ends) {
        const QString line = lineWith(start);
        QVERIFY2(line.endsWith(end), qPrintable(line));
        // Ending with the amount is not enough, as the line could be short; only a full line of
        // columns puts it at the right edge.
        QCOMPARE(CEscPos::Width(line), columns);
    }
    QList<int> quantityEnds;
    for (const auto &[start, qty] : QList<std::pair<QString, QString>>{
             {u"品种"_s, u"数量×单价"_s}, {u"扁肉"_s, u"2×3.0"_s}, {u"汤包"_s, u"10×10.0"_s}}) {
        const QString line = lineWith(start);
        // A missing quantity gives indexOf -1 and so an end one less than its own length, for
        // "2×3.0" 4 instead of 5, which the next check catches.
        const qsizetype end = line.indexOf(qty) + qty.size();
        QVERIFY2(end >= qty.size(), qPrintable(line));
        // Measured in columns, not characters: the names before the quantity differ in length and
        // their characters are wider than the padding.
        quantityEnds << CEscPos::Width(line.left(end));
    }
    QCOMPARE(quantityEnds.count(quantityEnds.first()), quantityEnds.size());
    // The long name wraps in its column: all of it, the numbers on its first line.
    name.clear();
    bool first = true;
    for (const QString &l : printed.lines) {
        // The text up to the first space is the line's share of the name. It counts only if it
        // continues what has been gathered so far, so lines of other dishes are passed over, and
        // once the name is complete nothing more can be added.
        const QString piece = l.section(u' ', 0, 0);
        if (!piece.isEmpty() && (kLongName.startsWith(name + piece)) && (first ? kLongName.startsWith(piece) : true)) {
            if (first)
                QVERIFY2(l.contains(u"1×12.5"_s) && l.endsWith(u"12.5"_s), qPrintable(l));
            name += piece;
            first = false;
        }
    }
    QCOMPARE(name, kLongName);
}

TAVO_TEST_MAIN(tst_CheckoutRoll)

#include "tst_checkout_roll.moc"
