#include "TestEnv.h"
#include "PdfText.h"
#include "Receipt.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The receipt's page, drawn onto a PDF file and read back by poppler, or onto an image.
class tst_CheckoutReceipt : public QObject
{
    Q_OBJECT

private slots:
    void positions_data();
    void positions();
    void manyRowsStayOnOnePage();
    void noWebLinesWithoutAddress();
    void reprintMarked();
    void longNameCutBeforeThePrice();
    void redRules_data();
    void redRules();
    void font();

private:
    // The row count includes the closing total row, so content(1) holds the total alone and
    // content(4) holds three items and the total.
    static Receipt::Content content(int rows);
    // Draws onto a PDF and returns the file; origin is the printable area's top-left, in points.
    QString drawPdf(const Receipt::Content &c, QPointF *origin = nullptr);

    // Holds the PDFs of one run and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
};

Receipt::Content tst_CheckoutReceipt::content(int rows)
{
    Receipt::Content c;
    c.shopName = u"鹿鸣小吃店管理系统"_s;
    c.cashier = u"小王"_s;
    c.time = u"26-12-15 12:30"_s;
    c.headers = QStringList{u"品种"_s, u"单价"_s, u"数量"_s};
    for (int i = 0; i + 1 < rows; ++i)
        c.rows << QStringList{u"品种%1"_s.arg(i + 1), u"%1.5"_s.arg(i + 1), i % 2 ? QString() : QString::number(i + 1)};
    for (int i = 0; i + 1 < rows; ++i)
        c.amounts << u"%1.0"_s.arg(i + 10);
    c.rows << QStringList{u"总金额"_s, u"99.5元"_s, QString()};
    c.amounts << u"99.5"_s;
    c.table = u"6号"_s;
    c.number = u"42"_s;
    c.due = u"99.5"_s;
    c.paid = u"100"_s;
    c.change = u"0.5"_s;
    c.phone = u"0591-8765432"_s;
    c.welcome = u"欢迎登录鹿鸣小吃网"_s;
    c.web = u"www.lumingxiaochi.example"_s;
    return c;
}

QString tst_CheckoutReceipt::drawPdf(const Receipt::Content &c, QPointF *origin)
{
    // The counter lives across calls, so each call writes a file of its own and an earlier PDF is
    // not overwritten.
    static int n = 0;
    const QString path = m_dir.filePath(u"receipt%1.pdf"_s.arg(++n));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QPainter painter(&printer);
    Receipt::draw(painter, c);
    // Ending the painter completes the PDF. It has to happen before the path is returned, because
    // the callers read the file straight away.
    painter.end();
    if (origin)
        *origin = printer.pageRect(QPrinter::Point).topLeft();
    return path;
}

void tst_CheckoutReceipt::positions_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("1 row") << 1;
    QTest::newRow("4 rows") << 4;
    QTest::newRow("9 rows") << 9;
}

void tst_CheckoutReceipt::positions()
{
    QFETCH(int, rows);
    const Receipt::Content c = content(rows);
    QPointF origin;
    const QList<PdfText::Word> words = PdfText::words(drawPdf(c, &origin));

    // The layout in 0.001 inch, y below the top; the bottom block moves 0.2 inch per row.
    struct Expected { QString text; int x, y; };
    const int below = 200 * rows;
    QList<Expected> expected{
        {c.shopName, 200, 250},
        {u"收银员：小王"_s, 200, 650},
        {c.time, 200, 850},
        {u"品种"_s, 200, 1400}, {u"单价"_s, 1050, 1400}, {u"数量"_s, 1550, 1400},
        // The table and the order's number in the free line under the shop name, each
        // row's amount right of the quantities.
        {u"桌号：6号"_s, 200, 450}, {u"单号：42"_s, 1050, 450}, {u"金额"_s, 2050, 1400},
    };
    for (int i = 0; i < rows; ++i) {
        const int xs[3] = {200, 1050, 1550};
        for (int col = 0; col < 3; ++col)
            if (!c.rows[i][col].isEmpty())
                expected << Expected{c.rows[i][col], xs[col], 1600 + 200 * i};
        // The totals row has its total in the price column only.
        if (i + 1 < rows)
            expected << Expected{c.amounts[i], 2050, 1600 + 200 * i};
    }
    expected << Expected{u"应付：99.5 元"_s, 300, 1950 + below} << Expected{u"实收：100 元"_s, 300, 2150 + below}
             << Expected{u"找零：0.5 元"_s, 300, 2350 + below}
             << Expected{u"联系电话：0591-8765432"_s, 300, 2750 + below}
             << Expected{u"欢迎登录鹿鸣小吃网"_s, 300, 2950 + below}
             << Expected{u"www.lumingxiaochi.example"_s, 300, 3150 + below};

    constexpr double tolerance = 0.75;   // points
    constexpr double cellHeight = 7.92; // 0.11 inch
    int wordCount = 0;
    for (const Expected &e : expected) {
        wordCount += int(e.text.split(u' ').size());
        const QString first = e.text.section(u' ', 0, 0);
        const double x = origin.x() + e.x * 0.072;
        const double y = origin.y() + e.y * 0.072;
        bool found = false;
        for (const PdfText::Word &w : words) {
            if (w.text == first && qAbs(w.xMin - x) < tolerance && qAbs(w.yMin - y) < tolerance) {
                found = true;
                QVERIFY2(qAbs(w.yMax - w.yMin - cellHeight) < 0.4, qPrintable(first));
            }
        }
        QVERIFY2(found, qPrintable(u"%1 at (%2, %3) pt"_s.arg(first).arg(x).arg(y)));
    }
    QCOMPARE(words.size(), wordCount); // nothing else printed, no 序号 column
}

void tst_CheckoutReceipt::manyRowsStayOnOnePage()
{
    // Rows beyond the printable area are lost; there is no second page.
    const QString pdf = drawPdf(content(60));
    // At 60 rows the invitation line would start at 2950 + 12000 units, almost 15 inches down,
    // which is past the bottom of the page.
    QCOMPARE(PdfText::pages(pdf), 1);
    QVERIFY(!PdfText::layout(pdf).contains(u"欢迎登录鹿鸣小吃网"_s));
}

// "补打小票": the copy says so beside the order's number; a table no longer known is left out.
void tst_CheckoutReceipt::reprintMarked()
{
    Receipt::Content c = content(3);
    c.reprint = true;
    c.table.clear();
    QPointF origin;
    const QList<PdfText::Word> words = PdfText::words(drawPdf(c, &origin));
    auto at = [&](const QString &text) -> QPointF {
        for (const PdfText::Word &w : words)
            if (w.text == text)
                return QPointF((w.xMin - origin.x()) / 0.072, (w.yMin - origin.y()) / 0.072);
        return QPointF(-1, -1);
    };
    QVERIFY((at(u"【补打】"_s) - QPointF(1550, 450)).manhattanLength() < 20);
    QVERIFY((at(u"单号：42"_s) - QPointF(1050, 450)).manhattanLength() < 20);
    for (const PdfText::Word &w : words)
        QVERIFY2(!w.text.startsWith(u"桌号"_s), qPrintable(w.text));
}

// On the sheet the rows keep their places: a name too long for its column is cut, marked with
// an ellipsis, and the price stays readable in its own column.
void tst_CheckoutReceipt::longNameCutBeforeThePrice()
{
    Receipt::Content c = content(3);
    const QString name = u"招牌红烧牛肉面加卤蛋加青菜加豆腐"_s;
    c.rows[1][0] = name;
    QPointF origin;
    const QList<PdfText::Word> words = PdfText::words(drawPdf(c, &origin));
    const PdfText::Word *cut = nullptr;
    const PdfText::Word *price = nullptr;
    for (const PdfText::Word &w : words) {
        if (w.text.endsWith(u"…"_s) && name.startsWith(w.text.chopped(1)))
            cut = &w;
        if (w.text == c.rows[1][1])
            price = &w;
    }
    QVERIFY(cut && price);
    QVERIFY(cut->text.size() > 3);
    QVERIFY2(cut->xMax < price->xMin, qPrintable(u"%1 .. %2"_s.arg(cut->xMax).arg(price->xMin)));
    QVERIFY(qAbs(price->xMin - (origin.x() + 1050 * 0.072)) < 0.75);
    // Names that fit are whole.
    bool whole = false;
    for (const PdfText::Word &w : words)
        whole = whole || w.text == c.rows[0][0];
    QVERIFY(whole);
}

// A shop that emptied its welcome and web lines prints neither; the phone line stays.
void tst_CheckoutReceipt::noWebLinesWithoutAddress()
{
    Receipt::Content c = content(3);
    c.welcome.clear();
    c.web.clear();
    const QString text = PdfText::layout(drawPdf(c));
    QVERIFY2(text.contains(u"联系电话：0591-8765432"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"欢迎登录"_s), qPrintable(text));
}

void tst_CheckoutReceipt::redRules_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("1 row") << 1;
    QTest::newRow("5 rows") << 5;
}

void tst_CheckoutReceipt::redRules()
{
    QFETCH(int, rows);
    // 100 dots per inch: one pixel is 10 units.
    QImage image(850, 1100, QImage::Format_RGB32);
    // QImage takes its resolution in dots per metre, and an inch is 0.0254 metre. The painter's
    // idea of an inch comes from here, so it must be set before drawing.
    image.setDotsPerMeterX(qRound(100 / 0.0254));
    image.setDotsPerMeterY(qRound(100 / 0.0254));
    // A new QImage has undefined pixels, and leftovers could pass for red.
    image.fill(Qt::white);
    QPainter painter(&image);
    Receipt::draw(painter, content(rows));
    painter.end();

    // Strict limits keep black text and pale edge pixels from counting as red.
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    // The upper rule stays at 1200 units, pixel row 120. The lower one moves with the table: row
    // 195 for 1 table row, row 275 for 5.
    const QList<int> ruleRows{120, (1750 + 200 * rows) / 10};
    QList<int> redRows;
    int left = INT_MAX, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!red(image.pixel(x, y)))
                continue;
            // The scan runs from top to bottom, so comparing with the last entry is enough to list
            // a pixel row once.
            if (redRows.isEmpty() || redRows.last() != y)
                redRows << y;
            left = qMin(left, x);
            right = qMax(right, x);
        }
    }
    // Two thin red lines from x 200 to 1500 units, and nothing else red.
    QCOMPARE(redRows.size(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY2(qAbs(redRows[i] - ruleRows[i]) <= 1, qPrintable(QString::number(redRows[i])));
    QVERIFY(qAbs(left - 20) <= 1);
    QVERIFY(qAbs(right - 150) <= 1);
}

void tst_CheckoutReceipt::font()
{
    // No font substitution is installed here: the face list alone must find a CJK font.
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(1000 / 0.0254));
    image.setDotsPerMeterY(qRound(1000 / 0.0254));
    // The small image is never drawn on; it only supplies the resolution for which the font is
    // sized.
    const QFont f = Receipt::font(&image);
    QCOMPARE(f.families().value(0), u"宋体"_s);
    const QFontInfo info(f);
    QVERIFY(info.bold());
    // QFontInfo tells which family was really matched. It may be a later entry of the list, but
    // not some fallback from outside it.
    QVERIFY2(f.families().contains(info.family()), qPrintable(info.family()));
    QVERIFY(QFontMetricsF(f, &image).inFont(u'鹿'));
    QVERIFY(qAbs(QFontMetricsF(f, &image).height() - 110) < 2); // 0.11 inch at 1000 dpi
}

TAVO_TEST_MAIN(tst_CheckoutReceipt)

#include "tst_checkout_receipt.moc"
