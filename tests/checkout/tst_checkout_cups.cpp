#include "OrderingFixture.h"
#include "PageControls.h"
#include "TestFail.h"

#include "Cups.h"
#include "DlgPrint.h"
#include "EscPosText.h"
#include "PdfText.h"
#include "PrintView.h"
#include "Printing.h"
#include "Profile.h"
#include "ShopBook.h"
#include "ReceiptQueues.h"
#include "Ui.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Printing::PaperChoice)
Q_DECLARE_METATYPE(Printing::Way)

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
const QString &kOut = ReceiptQueues::kOut;

} // namespace

// Receipts through real CUPS queues: in CI file queues that write PDF (scripts/start-cups.sh)
// and the receipt printers' queues (scripts/receipt-queues.sh: rolls of 80 and 58 mm, A4,
// raw, a stopped and a refusing one), read back with pdftotext or as ESC/POS bytes. The
// system's default printer stays RECEIPTS; the others are chosen through "小票打印机".
class tst_CheckoutCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsThroughDefaultQueue();
    void rollQueues_data();
    void rollQueues();
    void sheetQueueAsBefore();
    void rawQueue_data();
    void rawQueue();
    void failureSaidOnce_data();
    void failureSaidOnce();
    void defaultFromEnvironment();
    void paperOfQueues_data();
    void paperOfQueues();
    void jobsCupsCannotQueue();

private:
    static QString run(const QString &tool, const QStringList &args);
    // The second dish gets a name too long for one line of a roll.
    static void nameSecondDish(OrderingFixture &f);
    // Settles an order of the first two dishes (2 x 3.0, 1 x 10.0; the second with a long
    // name) less a deduction of 1.5 (14.5) at 6号 and prints its receipt, paid 20; the shop
    // has a phone and a web address.
    struct Checkout
    {
        qint64 number = 0;
        QString time;
        QString dishes[2];
        QString deduction; // its name
        QStringList messages;
    };
    Checkout settleAndPrint(OrderingFixture &f, const Printing::ReceiptPrinter &setting);
    // "结账打印" on the loaded order; in the checkout dialog 20 paid, "找零>>", "打印".
    Checkout printPaid20(OrderingFixture &f);

    bool m_queues = false;
};

void tst_CheckoutCups::initTestCase() { m_queues = ReceiptQueues::ensure(TAVO_SCRIPTS_DIR ""_L1); }

void tst_CheckoutCups::nameSecondDish(OrderingFixture &f)
{
    f.env.exec(u"update 项目表 set 项目2 = '招牌红烧牛肉面加卤蛋加青菜加豆腐再加酸菜' "
               "where 序号 = (select 序号 from 项目表 order by 序号 desc limit 1 offset 1)"_s);
}

tst_CheckoutCups::Checkout tst_CheckoutCups::settleAndPrint(OrderingFixture &f, const Printing::ReceiptPrinter &setting)
{
    Checkout c;
    if (!setting.save())
        failTest(QString::asprintf("the profile was not written"));
    if (!CShopBook(Database::open(f.env.dbPath()))
             .Set({{CShopBook::PhoneColumn(), u"0591-8765432"_s}, {CShopBook::WebColumn(), u"www.lumingxiaochi.example"_s}}))
        failTest(QString::asprintf("the books did not take the shop's details"));
    f.enterOrder(u"6号"_s, {{1, 2}, {2, 1}});
    c.number = f.count(u"select 编号 from 主体表"_s);
    c.dishes[0] = f.page->Names().main[1];
    c.dishes[1] = f.page->Names().main[2];
    c.deduction = f.page->Names().main[38];
    f.clickOrder(0);
    f.price(38)->setText(u"1.5"_s);
    const Checkout printed = printPaid20(f);
    c.time = printed.time;
    c.messages = printed.messages;
    return c;
}

tst_CheckoutCups::Checkout tst_CheckoutCups::printPaid20(OrderingFixture &f)
{
    Checkout c;
    bool shown = false;
    f.env.onModal([&](QDialog *dialog) {
        dialog->show();
        auto *d = static_cast<CDlgPrint *>(dialog);
        d->findChild<QLineEdit *>(u"1278"_s)->setText(u"20"_s);
        d->findChild<QPushButton *>(u"1522"_s)->click();
        d->findChild<QPushButton *>(u"1053"_s)->click();
        c.time = d->Time();
        c.messages = f.env.takeMessages();
        // The dialog stays open whatever the printer did.
        shown = d->isVisible();
        return int(QDialog::Accepted);
    });
    f.click(1522);
    if (!shown)
        failTest(QString::asprintf("the checkout dialog did not open, or closed while printing"));
    return c;
}

// The exit code is not looked at: a tool that fails gives whatever it printed, often nothing.
QString tst_CheckoutCups::run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void tst_CheckoutCups::printsThroughDefaultQueue()
{
    const bool ci = qgetenv("CI") == "true";
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        if (!ci)
            QSKIP("no default printer: run scripts/start-cups.sh as root to make the RECEIPTS queue");
        QFAIL("no default printer in CI: scripts/start-cups.sh did not set up CUPS");
    }
    static const QRegularExpression deviceUri(u"device-uri=(\\S+)"_s);
    const QString device = deviceUri.match(run(u"lpoptions"_s, {u"-p"_s, printer.printerName()})).captured(1);
    const QUrl uri(device);
    if (uri.scheme() != u"file"_s) {
        if (!ci)
            QSKIP("the default printer is not a file queue; not printing on real paper");
        QFAIL(qPrintable(u"default printer %1 is not a file queue: %2"_s.arg(printer.printerName(), device)));
    }
    const QString out = uri.toLocalFile();
    QFile::remove(out);
    const QDateTime before = QFileInfo(out).lastModified();

    OrderingFixture f(u"收银小李"_s);
    f.build();
    f.enterOrder(u"6号"_s, {{1, 2}, {2, 1}});
    f.clickOrder(0);
    QCOMPARE(printPaid20(f).messages, QStringList());

    // The queue works on its own; wait for it to finish the job.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && QFileInfo(out).lastModified() != before
                                 && ReceiptQueues::jobs(printer.printerName()).isEmpty(),
                             120000);
    QCOMPARE(PdfText::pages(out), 1);
    const QString text = PdfText::layout(out).simplified();
    const QStringList lines{u"鹿鸣小吃店管理系统"_s, u"收银员：收银小李"_s, u"品种"_s, f.page->Names().main[1],
                            u"总金额"_s, u"16.0元"_s, u"应付：16.0 元"_s, u"实收：20.0 元"_s, u"找零：4.0 元"_s,
                            u"联系电话："_s};
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u" missing from:\n"_s + text));
}

void tst_CheckoutCups::rollQueues_data()
{
    // Asked of the printer (自动), and chosen where the printer offers it.
    ReceiptQueues::addRollData();
}

// A printer that offers only its roll: the page is the roll's, the text at its top, at least
// 2.5 mm high, within what it prints; and the receipt says what a guest asks about.
void tst_CheckoutCups::rollQueues()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(ReceiptQueues::Roll, roll);
    const QString out = kOut + roll.file;
    QVERIFY2(ReceiptQueues::clear(out), qPrintable(out));

    OrderingFixture f(u"收银小李"_s);
    nameSecondDish(f);
    f.build();
    Printing::ReceiptPrinter setting;
    setting.printer = roll.queue;
    setting.paper = roll.paper;
    const Checkout c = settleAndPrint(f, setting);
    QCOMPARE(c.messages, QStringList());
    QVERIFY2(ReceiptQueues::waitForJob(roll.queue, out), qPrintable(out));

    // One page, as long as the receipt where the printer takes that, else the roll's page.
    QCOMPARE(PdfText::pages(out), 1);
    const QString fault = ReceiptQueues::rollPageFault(out, roll);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QList<PdfText::Word> words = PdfText::words(out);
    double top = 1e9;
    for (const PdfText::Word &w : words)
        top = qMin(top, w.yMin);
    QVERIFY2(top < 10 * kPtPerMm, qPrintable(QString::number(top)));

    const QString text = PdfText::layout(out).simplified().remove(u' ');
    // The long name wraps: its first piece, then its numbers, then the rest on the next line.
    const QString name = c.dishes[1];
    const PdfText::Word *first = nullptr;
    for (const PdfText::Word &w : words)
        if (!first && w.text.size() > 1 && name.startsWith(w.text))
            first = &w;
    QVERIFY(first && first->text != name);
    const QStringList order{u"鹿鸣小吃店管理系统"_s, u"桌号：6号"_s, u"单号：%1"_s.arg(c.number), u"品种"_s,
                            c.dishes[0], u"2×3.0"_s, u"6.0"_s, first->text, u"1×10.0"_s, u"10.0"_s,
                            name.mid(first->text.size()), c.deduction, u"-1.5"_s, u"总金额"_s, u"14.5元"_s,
                            u"应付：14.5元"_s, u"实收：20.0元"_s, u"找零：5.5元"_s, u"收银员：收银小李"_s,
                            u"时间："_s + QString(c.time).remove(u' '), u"联系电话：0591-8765432"_s,
                            u"欢迎登录鹿鸣小吃网"_s, u"www.lumingxiaochi.example"_s};
    const QString missing = PdfText::missingInOrder(text, order);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The settlement is in the books.
    QCOMPARE(f.env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(c.number)).toDouble(), 14.5);
}

// A sheet printer keeps the shop's layout: A4, positions in 0.001 inch from the printable
// area's top-left (18 pt, 36 pt on this printer), the cell 0.11 inch high.
void tst_CheckoutCups::sheetQueueAsBefore()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    const QString out = kOut + u"sheet-a4.pdf"_s;
    QVERIFY2(ReceiptQueues::clear(out), qPrintable(out));
    OrderingFixture f(u"收银小李"_s);
    nameSecondDish(f);
    f.build();
    Printing::ReceiptPrinter setting;
    setting.printer = u"TAVO_SHEET_A4"_s;
    const Checkout c = settleAndPrint(f, setting);
    QCOMPARE(c.messages, QStringList());
    QVERIFY(ReceiptQueues::waitForJob(setting.printer, out));
    QCOMPARE(PdfText::pages(out), 1);
    const QSizeF page = PdfText::pageSize(out);
    QVERIFY(qAbs(page.width() - 595) < 1.5 && qAbs(page.height() - 842) < 1.5);
    const QList<PdfText::Word> words = PdfText::words(out);
    // Rows: two dishes, the deduction and the totals row.
    const int below = 200 * 4;
    struct Expected { QString text; int x, y; };
    const QList<Expected> expected{{u"鹿鸣小吃店管理系统"_s, 200, 250}, {u"桌号：6号"_s, 200, 450},
                                   {u"单号：%1"_s.arg(c.number), 1050, 450}, {u"收银员：收银小李"_s, 200, 650},
                                   {u"品种"_s, 200, 1400}, {u"单价"_s, 1050, 1400}, {u"数量"_s, 1550, 1400},
                                   {u"金额"_s, 2050, 1400}, {c.dishes[0], 200, 1600}, {u"6.0"_s, 2050, 1600},
                                   {c.deduction, 200, 2000}, {u"-1.5"_s, 1050, 2000}, {u"-1.5"_s, 2050, 2000},
                                   {u"总金额"_s, 200, 2200}, {u"应付：14.5"_s, 300, 1950 + below},
                                   {u"找零：5.5"_s, 300, 2350 + below},
                                   {u"联系电话：0591-8765432"_s, 300, 2750 + below},
                                   {u"欢迎登录鹿鸣小吃网"_s, 300, 2950 + below},
                                   {u"www.lumingxiaochi.example"_s, 300, 3150 + below}};
    for (const Expected &e : expected) {
        const double x = 18 + e.x * 0.072;
        const double y = 36 + e.y * 0.072;
        bool found = false;
        for (const PdfText::Word &w : words)
            if (w.text == e.text && qAbs(w.xMin - x) < 1.0 && qAbs(w.yMin - y) < 1.0 && qAbs(w.yMax - w.yMin - 7.92) < 0.5)
                found = true;
        QVERIFY2(found, qPrintable(u"%1 at (%2, %3) pt"_s.arg(e.text).arg(x).arg(y)));
    }
    // The long name is cut before the price column.
    bool cut = false;
    for (const PdfText::Word &w : words)
        if (w.text.endsWith(u"…"_s) && c.dishes[1].startsWith(w.text.chopped(1)) && w.xMax < 18 + 1050 * 0.072)
            cut = true;
    QVERIFY(cut);
}

void tst_CheckoutCups::rawQueue_data()
{
    QTest::addColumn<Printing::PaperChoice>("paper");
    QTest::addColumn<Printing::Way>("way");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<int>("columns");
    // A raw queue knows no paper: 自动 is an 80 mm roll; the way 自动 is ESC/POS there.
    QTest::newRow("自动, 自动, cash drawer") << Printing::PaperChoice::Auto << Printing::Way::Auto << true << 48;
    QTest::newRow("58 mm, ESC/POS") << Printing::PaperChoice::Roll58 << Printing::Way::EscPos << false << 32;
}

// ESC/POS to a raw queue: the bytes arrive as sent: init, the drawer pulse when asked, every
// line in GB18030 within the roll's columns, the totals, a feed and a partial cut last.
void tst_CheckoutCups::rawQueue()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(Printing::PaperChoice, paper);
    QFETCH(Printing::Way, way);
    QFETCH(bool, drawer);
    QFETCH(int, columns);
    RawPrinter printer;
    QString listening;
    QVERIFY2(printer.listen(&listening), qPrintable(listening));
    OrderingFixture f(u"收银小李"_s);
    nameSecondDish(f);
    f.build();
    Printing::ReceiptPrinter setting;
    setting.printer = u"TAVO_RAW"_s;
    setting.paper = paper;
    setting.way = way;
    setting.drawer = drawer;
    const Checkout c = settleAndPrint(f, setting);
    QCOMPARE(c.messages, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(printer.ended() && ReceiptQueues::jobs(setting.printer).isEmpty(), 120000);
    const QByteArray &bytes = printer.bytes();
    QVERIFY(bytes.startsWith(QByteArray("\x1b@\x1c&", 4)));
    QVERIFY(bytes.endsWith(QByteArray("\x1dV\x42\x00", 4)));
    const EscPosText::Printed printed = EscPosText::read(bytes);
    QCOMPARE(printed.commands.contains(QByteArray("\x1bp\x00\x19\xfa", 5)), drawer);
    // Bold from the shop name to the last line, as the receipt's face is.
    QCOMPARE(printed.bold.count(true), printed.lines.size());
    QCOMPARE(printed.commands.count(QByteArray("\x1b" "E\x00", 3)), 1);
    const QString all = printed.lines.join(u'\n');
    const QStringList lines{u"桌号：6号"_s, u"单号：%1"_s.arg(c.number), c.dishes[0], u"2×3.0"_s,
                            u"1×10.0"_s, c.deduction, u"联系电话：0591-8765432"_s, u"欢迎登录鹿鸣小吃网"_s,
                            u"www.lumingxiaochi.example"_s, u"-1.5"_s, u"总金额"_s, u"14.5 元"_s, u"应付："_s,
                            u"实收："_s, u"20.0 元"_s, u"找零："_s, u"5.5 元"_s, u"收银员：收银小李"_s, u"时间："_s + c.time};
    for (const QString &l : lines)
        QVERIFY2(all.contains(l), qPrintable(l + u" missing from\n"_s + all));
    QVERIFY(QString(all).remove(u'\n').contains(u"鹿鸣小吃店管理系统"_s));
    // The long name wraps in its column, its numbers on its first line.
    bool wrapped = false;
    for (qsizetype i = 0; i + 1 < printed.lines.size(); ++i) {
        const QString piece = printed.lines.at(i).section(u' ', 0, 0);
        if (piece.size() > 1 && c.dishes[1].startsWith(piece) && piece != c.dishes[1]) {
            QVERIFY2(printed.lines.at(i).contains(u"1×10.0"_s) && printed.lines.at(i).endsWith(u"10.0"_s),
                     qPrintable(printed.lines.at(i)));
            QVERIFY(c.dishes[1].mid(piece.size()).startsWith(printed.lines.at(i + 1).trimmed()));
            wrapped = true;
        }
    }
    QVERIFY(wrapped);
    for (qsizetype i = 0; i < printed.lines.size(); ++i)
        QVERIFY2(printed.widths.at(i) <= columns, qPrintable(printed.lines.at(i)));
    QVERIFY(printed.widths.contains(columns)); // the amounts stand at the roll's right edge
}

void tst_CheckoutCups::failureSaidOnce_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("escPos");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stopped") << u"TAVO_STOPPED"_s << false << u"打印机已停止（paper out）"_s;
    QTest::newRow("refusing jobs") << u"TAVO_REJECTING"_s << false << u"打印机不接受打印任务（out of service）"_s;
    QTest::newRow("missing") << u"TAVO_NO_SUCH_QUEUE"_s << false << u"CUPS 中没有这台打印机"_s;
    QTest::newRow("raw, missing") << u"TAVO_NO_SUCH_RAW"_s << true << u"CUPS 中没有这台打印机"_s;
    QTest::newRow("raw, stopped") << u"TAVO_STOPPED"_s << true << u"打印机已停止（paper out）"_s;
}

// A receipt that cannot print is said at once, once, with the printer and why; the
// settlement stands and nothing waits in the queue to come out later.
void tst_CheckoutCups::failureSaidOnce()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, queue);
    QFETCH(bool, escPos);
    QFETCH(QString, reason);
    OrderingFixture f(u"收银小李"_s);
    f.build();
    Printing::ReceiptPrinter setting;
    setting.printer = queue;
    setting.way = escPos ? Printing::Way::EscPos : Printing::Way::Driver;
    const Checkout c = settleAndPrint(f, setting);
    QCOMPARE(c.messages, QStringList{CPrintView::FailureText(u"打印机“%1”：%2。"_s.arg(queue, reason))});
    QCOMPARE(f.env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(c.number)).toDouble(), 14.5);
    QCOMPARE(f.count(u"select count(*) from PASSWORD where PASSWORD = '%1'"_s.arg(c.number)), 0);
    if (Cups::queues().contains(queue))
        QCOMPARE(ReceiptQueues::jobs(queue), QString());
}

// With no printer set, PRINTER chooses the queue, as for every CUPS program.
void tst_CheckoutCups::defaultFromEnvironment()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    const QString out = kOut + u"roll58.pdf"_s;
    QVERIFY2(ReceiptQueues::clear(out), qPrintable(out));
    const QByteArray before = qgetenv("PRINTER");
    qputenv("PRINTER", "TAVO_ROLL58");
    OrderingFixture f(u"收银小李"_s);
    nameSecondDish(f);
    f.build();
    const Checkout c = settleAndPrint(f, Printing::ReceiptPrinter{});
    if (before.isNull())
        qunsetenv("PRINTER");
    else
        qputenv("PRINTER", before);
    QCOMPARE(c.messages, QStringList());
    QVERIFY(ReceiptQueues::waitForJob(u"TAVO_ROLL58"_s, out));
    QVERIFY(qAbs(PdfText::pageSize(out).width() - 58 * kPtPerMm) < 1.0);
}

void tst_CheckoutCups::paperOfQueues_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<Printing::PaperChoice>("choice");
    QTest::addColumn<bool>("roll");
    QTest::addColumn<QSizeF>("pageMm");
    QTest::addColumn<QMarginsF>("marginsMm");
    QTest::addColumn<bool>("anyLength");
    QTest::addColumn<QString>("media");
    // What the printer says of its paper, with its unprintable edges (PPD: 4 and 5 mm at the
    // sides of the rolls, none at top and bottom).
    QTest::newRow("80 mm roll") << u"TAVO_ROLL80"_s << Printing::PaperChoice::Auto << true << QSizeF(80, 297)
                                << QMarginsF(4, 0, 4, 0) << false << u"custom_80x297mm_80x297mm"_s;
    QTest::newRow("58 mm roll") << u"TAVO_ROLL58"_s << Printing::PaperChoice::Auto << true << QSizeF(58, 297)
                                << QMarginsF(5, 0, 5, 0) << false << u"custom_58x297mm_58x297mm"_s;
    QTest::newRow("80 mm of any length") << u"TAVO_ROLL80_ANY"_s << Printing::PaperChoice::Auto << true
                                         << QSizeF(80, 297) << QMarginsF(4, 0, 4, 0) << true
                                         << u"custom_80x297mm_80x297mm"_s;
    // Its default of two rolls, whole points of 227 x 842 in its driver.
    QTest::newRow("80 mm the default of two rolls")
        << u"TAVO_ROLL80_58"_s << Printing::PaperChoice::Auto << true << QSizeF(80.08, 297.04) << QMarginsF(4, 0, 4, 0)
        << false << u"custom_80.08x297.04mm_80.08x297.04mm"_s;
    QTest::newRow("58 mm chosen of two rolls") << u"TAVO_ROLL80_58"_s << Printing::PaperChoice::Roll58 << true
                                               << QSizeF(58, 297) << QMarginsF(5, 0, 5, 0) << false
                                               << u"custom_58x297mm_58x297mm"_s;
    QTest::newRow("A4") << u"TAVO_SHEET_A4"_s << Printing::PaperChoice::Auto << false << QSizeF(210, 297)
                        << QMarginsF(6.35, 12.7, 6.35, 12.7) << false << u"iso_a4_210x297mm"_s;
    // A roll the printer does not offer: the standard one, printing 48 of 58 mm.
    QTest::newRow("58 mm chosen on an 80 mm printer") << u"TAVO_ROLL80"_s << Printing::PaperChoice::Roll58 << true
                                                      << QSizeF(58, 297) << QMarginsF(5, 0, 5, 0) << false << QString();
    QTest::newRow("A4 chosen on an A4 printer") << u"TAVO_SHEET_A4"_s << Printing::PaperChoice::A4 << false
                                                << QSizeF(210, 297) << QMarginsF(6.35, 12.7, 6.35, 12.7) << false
                                                << u"iso_a4_210x297mm"_s;
    // A raw queue knows no paper.
    QTest::newRow("raw") << u"TAVO_RAW"_s << Printing::PaperChoice::Auto << false << QSizeF(210, 297)
                         << QMarginsF() << false << QString();
}

void tst_CheckoutCups::paperOfQueues()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, queue);
    QFETCH(Printing::PaperChoice, choice);
    QFETCH(bool, roll);
    QFETCH(QSizeF, pageMm);
    QFETCH(QMarginsF, marginsMm);
    QFETCH(bool, anyLength);
    QFETCH(QString, media);
    const Printing::Paper paper = Printing::paperFor(queue, choice);
    QCOMPARE(paper.roll, roll);
    const QSizeF size = paper.page.size(QPageSize::Millimeter);
    QVERIFY2(qAbs(size.width() - pageMm.width()) < 0.2 && qAbs(size.height() - pageMm.height()) < 0.2,
             qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height())));
    QCOMPARE(paper.customLength, anyLength);
    QCOMPARE(paper.media, media);
    if (!marginsMm.isNull()) {
        QVERIFY2(qAbs(paper.margins.left() - marginsMm.left()) < 0.1 && qAbs(paper.margins.right() - marginsMm.right()) < 0.1
                     && qAbs(paper.margins.top() - marginsMm.top()) < 0.1
                     && qAbs(paper.margins.bottom() - marginsMm.bottom()) < 0.1,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(paper.margins.left()).arg(paper.margins.top()).arg(paper.margins.right())
                                .arg(paper.margins.bottom())));
    }
}

// What CUPS itself refuses is said in its words: a job for a queue it does not have, as a
// file for the driver or as raw bytes.
void tst_CheckoutCups::jobsCupsCannotQueue()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QTemporaryFile pdf;
    QVERIFY(pdf.open());
    pdf.write("%PDF-1.4\n");
    pdf.close();
    const QString file = Cups::submitFile(u"TAVO_NO_SUCH_QUEUE"_s, pdf.fileName(), u"tavo"_s);
    QVERIFY2(file.startsWith(u"打印任务没能排进队列（"_s) && file.size() > 14, qPrintable(file));
    const QString raw = Cups::submitRaw(u"TAVO_NO_SUCH_QUEUE"_s, QByteArray("\x1b@"), u"tavo"_s);
    QVERIFY2(raw.startsWith(u"打印机打不开（"_s) && raw.size() > 9, qPrintable(raw));
    QCOMPARE(Cups::problem(u"TAVO_ROLL80"_s), QString());
}

TAVO_TEST_MAIN(tst_CheckoutCups)

#include "tst_checkout_cups.moc"
