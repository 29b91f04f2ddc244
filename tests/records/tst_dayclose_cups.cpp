// The day's close through real CUPS queues: the default printer (in CI a file queue that
// writes PDF, scripts/start-cups.sh) and the receipt printers' queues chosen through
// "小票打印机" (scripts/receipt-queues.sh: rolls of 80 and 58 mm, A4, raw, a stopped one),
// read back with pdftotext or as ESC/POS bytes.

#include "Cups.h"
#include "PageControls.h"
#include "TestFail.h"
#include "DayClose.h"
#include "DayClosedlg.h"
#include "DayFixture.h"
#include "EscPosText.h"
#include "FileQueue.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "Printing.h"
#include "ReceiptQueues.h"
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Printing::PaperChoice)
Q_DECLARE_METATYPE(Printing::Way)

namespace {

// The hand-made day in the books and the records page over it, the owner at the till.
struct Day
{
    Day()
    {
        Operator::set(u"老板"_s);
        fixture.write(COrderBook().Connection());
        names = CDayClose::ReadNames();
        page = std::make_unique<CJIBENdlg>();
        page->SetAdminMode([] { return true; });
        page->show();
    }

    TestEnv env;
    DayFixture fixture;
    CDayClose::Names names;
    std::unique_ptr<CJIBENdlg> page;
};

// What the report says, section by section, in the order it is printed, without spaces:
// every section's key figures.
QStringList keyFigures(const Day &d, bool recorded)
{
    const DayFixture &f = d.fixture;
    QStringList order{u"日结报表"_s + f.day.toString(u"yyyy-MM-dd"_s),
                      u"已结账单数4"_s, u"营业额(元)90.0"_s, u"每单平均(元)22.5"_s, u"第一单时间09:05"_s,
                      u"最后一单时间12:00"_s, u"打折/折让(元)5.6"_s, u"其它(元)7.0"_s,
                      u"应有现金(元)90.0"_s, u"实点现金(元)88.5"_s, u"差额(元)-1.5"_s,
                      d.names.expenseItems[1] + u"39.5"_s, d.names.expenseItems[5] + u"12.5"_s, u"支出合计52.0"_s,
                      u"利润(营业额-支出)38.0"_s,
                      u"小李237.0"_s, u"小王253.0"_s,
                      u"7号%1%2"_s.arg(f.g).arg(u"17:30小王15.3"_s),
                      u"8号%1%2"_s.arg(f.h).arg(u"18:00小李8.0"_s), u"合计223.3"_s,
                      u"删除点菜（未结账单）"_s, u"小李6号（单号%1）3.0→—"_s.arg(f.f),
                      u"删除：桌号6号，%1×1"_s.arg(d.names.menu[1]),
                      u"删除记录（已结账单）"_s, u"老板单号%1%2"_s.arg(f.e).arg(u"20.0→—"_s), u"删除：%1×2"_s.arg(d.names.menu[2]),
                      u"修改记录（已结账单）"_s, u"老板单号%1%2"_s.arg(f.d).arg(u"15.0→17.0"_s), d.names.menu[1] + u"数量:5→6"_s,
                      u"折让:0.0→1.0"_s, u"合计:15.0→17.0"_s,
                      u"支出的修改与删除"_s, u"8.0→9.5"_s};
    if (recorded)
        order << u"本日日结记录"_s << u"老板全部90.088.5-1.5"_s;
    return order;
}

// Every page's text, laid out, then without spaces or line ends.
QString pdfText(const QString &pdf)
{
    QString text;
    for (int p = 1; p <= PdfText::pages(pdf); ++p)
        text += PdfText::layout(pdf, p);
    return text.simplified().remove(u' ');
}

} // namespace

class tst_DayCloseCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsThroughDefaultQueue();
    void rollQueues_data();
    void rollQueues();
    void sheetQueue();
    void rawQueue_data();
    void rawQueue();
    void failureSaidOnce_data();
    void failureSaidOnce();

private:
    // Opens "日结报表" from the records page, types 88.5 counted, records the close when asked
    // and prints on the receipt printer of setting. Returns what was said while printing;
    // *stillOpen whether the dialog stayed up.
    static QStringList printDay(Day &d, const Printing::ReceiptPrinter &setting, bool record, bool *stillOpen = nullptr);

    bool m_queues = false;
};

void tst_DayCloseCups::initTestCase() { m_queues = ReceiptQueues::ensure(TAVO_SCRIPTS_DIR ""_L1); }

QStringList tst_DayCloseCups::printDay(Day &d, const Printing::ReceiptPrinter &setting, bool record, bool *stillOpen)
{
    if (!setting.save())
        failTest(QString::asprintf("the profile was not written"));
    QStringList said;
    bool shown = false;
    d.env.onModal([&](QDialog *dialog) {
        auto *dlg = qobject_cast<CDayClosedlg *>(dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        PageControls::control<QLineEdit>(dlg, "counted")->setText(u"88.5"_s);
        if (record)
            PageControls::control<QPushButton>(dlg, "record")->click();
        d.env.takeMessages();
        PageControls::control<QPushButton>(dlg, "print")->click();
        said = d.env.takeMessages();
        if (stillOpen)
            *stillOpen = dlg->isVisible();
        shown = true;
        return int(QDialog::Rejected);
    });
    d.page->findChild<QPushButton *>(u"dayclose"_s)->click();
    if (!shown)
        failTest(QString::asprintf("日结报表 did not open"));
    return said;
}

// With no receipt printer set, the system's default printer.
void tst_DayCloseCups::printsThroughDefaultQueue()
{
    REQUIRE_FILE_QUEUE(out);
    const QDateTime before = QFileInfo(out).lastModified();
    Day d;
    QCOMPARE(printDay(d, Printing::ReceiptPrinter{}, false), QStringList());

    QVERIFY(FileQueue::waitPrinted(out, before));
    // The report runs over more than one sheet now: every page's text.
    QString text;
    for (int p = 1; p <= PdfText::pages(out); ++p)
        text += PdfText::layout(out, p) + u' ';
    text = text.simplified();
    const QStringList lines{u"日结报表 "_s + d.fixture.day.toString(u"yyyy-MM-dd"_s), u"营业额(元) 90.0"_s,
                            u"应有现金(元) 90.0"_s, u"实点现金(元) 88.5"_s, u"差额(元) -1.5"_s, u"支出合计 52.0"_s,
                            u"删除点菜（未结账单）"_s, u"修改记录（已结账单）"_s, u"折让: 0.0 → 1.0"_s};
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u" missing from:\n"_s + text));
}

void tst_DayCloseCups::rollQueues_data() { ReceiptQueues::addRollData(); }

// On a roll printer the report is the roll's width, its text the receipt's readable size
// within what the printer prints, every section there; the close recorded before stands.
void tst_DayCloseCups::rollQueues()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(ReceiptQueues::Roll, roll);
    const QString out = ReceiptQueues::kOut + roll.file;
    QVERIFY2(ReceiptQueues::clear(out), qPrintable(out));

    Day d;
    Printing::ReceiptPrinter setting;
    setting.printer = roll.queue;
    setting.paper = roll.paper;
    QCOMPARE(printDay(d, setting, true), QStringList());
    QVERIFY2(ReceiptQueues::waitForJob(roll.queue, out), qPrintable(out));
    // To look at the paper: TAVO_PICTURES names a folder for a copy.
    if (const QString folder = qEnvironmentVariable("TAVO_PICTURES"); !folder.isEmpty())
        QFile::copy(out, QDir(folder).filePath(u"dayclose-"_s + roll.file));
    const QString fault = ReceiptQueues::rollPageFault(out, roll);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    const QString missing = PdfText::missingInOrder(pdfText(out), keyFigures(d, true));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(d.env.scalar(u"select 实点现金 from 日结表"_s).toDouble(), 88.5);
}

// A sheet printer gets the report on A4, inside its printable area.
void tst_DayCloseCups::sheetQueue()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    const QString out = ReceiptQueues::kOut + u"sheet-a4.pdf"_s;
    QVERIFY2(ReceiptQueues::clear(out), qPrintable(out));
    Day d;
    Printing::ReceiptPrinter setting;
    setting.printer = u"TAVO_SHEET_A4"_s;
    QCOMPARE(printDay(d, setting, false), QStringList());
    QVERIFY(ReceiptQueues::waitForJob(setting.printer, out));
    const QSizeF page = PdfText::pageSize(out);
    QVERIFY2(qAbs(page.width() - 595) < 1.5 && qAbs(page.height() - 842) < 1.5,
             qPrintable(u"%1 x %2"_s.arg(page.width()).arg(page.height())));
    // The queue's printable area: 18 pt at the sides, 36 pt at top and bottom; a report
    // longer than a sheet goes on over the next.
    for (int p = 1; p <= PdfText::pages(out); ++p) {
        const QList<PdfText::Word> words = PdfText::words(out, p);
        QVERIFY(!words.isEmpty());
        for (const PdfText::Word &w : words) {
            QVERIFY2(w.xMin >= 17.5 && w.xMax <= 577.5 && w.yMin >= 35.5 && w.yMax <= 806.5,
                     qPrintable(u"%1 at %2,%3–%4,%5 on page %6"_s.arg(w.text).arg(w.xMin).arg(w.yMin).arg(w.xMax).arg(w.yMax).arg(p)));
        }
    }
    const QString missing = PdfText::missingInOrder(pdfText(out), keyFigures(d, false));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_DayCloseCups::rawQueue_data()
{
    QTest::addColumn<Printing::PaperChoice>("paper");
    QTest::addColumn<Printing::Way>("way");
    QTest::addColumn<int>("columns");
    // A raw queue knows no paper: 自动 is an 80 mm roll; the way 自动 is ESC/POS there.
    QTest::newRow("自动, 自动") << Printing::PaperChoice::Auto << Printing::Way::Auto << 48;
    QTest::newRow("58 mm, ESC/POS") << Printing::PaperChoice::Roll58 << Printing::Way::EscPos << 32;
}

// ESC/POS to a raw queue: init, the report in GB18030 within the roll's columns, each
// figure beside its label, a feed and a partial cut last.
void tst_DayCloseCups::rawQueue()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(Printing::PaperChoice, paper);
    QFETCH(Printing::Way, way);
    QFETCH(int, columns);
    RawPrinter printer;
    QString listening;
    QVERIFY2(printer.listen(&listening), qPrintable(listening));
    Day d;
    Printing::ReceiptPrinter setting;
    setting.printer = u"TAVO_RAW"_s;
    setting.paper = paper;
    setting.way = way;
    QCOMPARE(printDay(d, setting, true), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(printer.ended() && ReceiptQueues::jobs(setting.printer).isEmpty(), 120000);
    const QByteArray &bytes = printer.bytes();
    QVERIFY(bytes.startsWith(QByteArray("\x1b@\x1c&", 4)));
    QVERIFY(bytes.endsWith(QByteArray("\x1dV\x42\x00", 4)));
    const EscPosText::Printed printed = EscPosText::read(bytes);
    // No drawer pulse for a report.
    QVERIFY(!printed.commands.contains(QByteArray("\x1bp\x00\x19\xfa", 5)));
    for (qsizetype i = 0; i < printed.lines.size(); ++i)
        QVERIFY2(printed.widths.at(i) <= columns, qPrintable(printed.lines.at(i)));

    QStringList lines;
    for (const QString &l : printed.lines)
        lines << l.simplified();
    // A label and its figure share a line; the figure at the roll's right edge.
    const QStringList pairs{u"营业额(元) 90.0"_s, u"应有现金(元) 90.0"_s, u"实点现金(元) 88.5"_s, u"差额(元) -1.5"_s,
                            u"支出合计 52.0"_s, u"利润(营业额-支出) 38.0"_s, u"小王 2 53.0"_s, u"合计 2 23.3"_s,
                            u"当时实点(元) 88.5"_s};
    for (const QString &pair : pairs) {
        const qsizetype i = lines.indexOf(pair);
        QVERIFY2(i >= 0, qPrintable(pair + u" missing from\n"_s + lines.join(u'\n')));
        QCOMPARE(printed.widths.at(i), columns);
    }
    const QString missing = PdfText::missingInOrder(printed.lines.join(QString()).remove(u' '), keyFigures(d, true));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_DayCloseCups::failureSaidOnce_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("escPos");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stopped") << u"TAVO_STOPPED"_s << false << u"打印机已停止（paper out）"_s;
    QTest::newRow("raw, stopped") << u"TAVO_STOPPED"_s << true << u"打印机已停止（paper out）"_s;
    QTest::newRow("missing") << u"TAVO_NO_SUCH_QUEUE"_s << false << u"CUPS 中没有这台打印机"_s;
}

// A report that cannot print is said at once, once, with the printer and why; the close
// recorded stands, the dialog stays for another try, and nothing waits in the queue.
void tst_DayCloseCups::failureSaidOnce()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, queue);
    QFETCH(bool, escPos);
    QFETCH(QString, reason);
    Day d;
    Printing::ReceiptPrinter setting;
    setting.printer = queue;
    setting.way = escPos ? Printing::Way::EscPos : Printing::Way::Driver;
    bool stillOpen = false;
    QCOMPARE(printDay(d, setting, true, &stillOpen),
             QStringList{CDayClosedlg::PrintFailureText(u"打印机“%1”：%2。"_s.arg(queue, reason))});
    QVERIFY(stillOpen);
    QCOMPARE(d.env.scalar(u"select count(*) from 日结表"_s).toInt(), 1);
    QCOMPARE(d.env.scalar(u"select 实点现金 from 日结表"_s).toDouble(), 88.5);
    QCOMPARE(d.env.scalar(u"select 差额 from 日结表"_s).toDouble(), -1.5);
    if (Cups::queues().contains(queue))
        QCOMPARE(ReceiptQueues::jobs(queue), QString());
}

TAVO_TEST_MAIN(tst_DayCloseCups)

#include "tst_dayclose_cups.moc"
