/*
 * Drives the receipt printer dialog through its controls and checks what it says, what it stores
 * in the profile and what reaches a printer. A test opens the dialog with command 1812 and works
 * it in a callback by control number, where 1 confirms and 2 cancels; the profile is read after
 * the dialog has closed. Printed pages are caught either as a PDF, through a handler that stands
 * in for the default printer, or from the TAVO_ queues in CUPS, which are prepared once before the
 * first test. Messages have to be taken by the test that causes them, or its cleanup fails.
 */
#include "AdminFixture.h"

#include "Cups.h"
#include "EscPosText.h"
#include "PdfText.h"
#include "Printing.h"
#include "ReceiptPrinterdlg.h"
#include "ReceiptQueues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

// Lets the two enums travel as columns of the test data, which are stored as QVariant.
Q_DECLARE_METATYPE(Printing::PaperChoice)
Q_DECLARE_METATYPE(Printing::Way)

namespace {

// Where a person clicks a choice: on its round button.
void choose(QDialog *d, int id)
{
    auto *radio = control<QRadioButton>(d, id);
    // A click without a position lands in the middle of the widget, which can miss the button when
    // the layout stretches it. The style is asked for the round indicator's rectangle, and it
    // needs the option filled from the widget for that.
    QStyleOptionButton option;
    option.initFrom(radio);
    QTest::mouseClick(radio, Qt::LeftButton, {},
                      radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center());
}

} // namespace

// "小票打印机" on the settings page, logged in as the administrator: the printer from CUPS's
// list, the paper, driver or ESC/POS, kept in the profile; the test page.
class tst_ReceiptPrinter : public QObject
{
    Q_OBJECT

private slots:
    // Run once for the whole class; the result decides whether the tests on real queues can run.
    void initTestCase() { m_queues = ReceiptQueues::ensure(TAVO_SCRIPTS_DIR ""_L1); }
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        // The handler outlives a test, so it is cleared first: a failing check below returns at
        // once and would otherwise leave it set for the next test.
        Printing::setDefaultPrinterHandler({});
        QCOMPARE(m_fx->env.takeMessages(), QStringList());
        m_fx.reset();
        // With the fixture gone no window may remain, or a dialog left open would disturb the
        // tests after it.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void offersCupsPrinters();
    void choiceKept_data();
    void choiceKept();
    void cancelKeepsNothing();
    void drawerOnlyWithEscPos();
    void testPageOnTheChosenPaper_data();
    void testPageOnTheChosenPaper();
    void testPageFailureSaid();
    void wrongWayWarned_data();
    void wrongWayWarned();
    void wrongWayKeptWhenInsisted();

private:
    std::unique_ptr<AdminFixture> m_fx;
    bool m_queues = false;
};

void tst_ReceiptPrinter::offersCupsPrinters()
{
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        QCOMPARE(d->windowTitle(), u"小票打印机"_s);
        auto *printers = control<QComboBox>(d, 2021);
        // The first entry stands for the system's default and carries an empty name, so the real
        // queues start at index 1.
        QCOMPARE(printers->itemData(0).toString(), QString());
        QVERIFY2(printers->itemText(0).startsWith(u"系统默认打印机"_s), qPrintable(printers->itemText(0)));
        QStringList offered;
        for (int i = 1; i < printers->count(); ++i)
            offered << printers->itemData(i).toString();
        QCOMPARE(offered, Cups::queues());
        // Against lpstat, a reader of its own.
        QProcess lpstat;
        lpstat.start(u"lpstat"_s, {u"-e"_s});
        lpstat.waitForFinished(-1);
        const QStringList listed = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Checked one way only: what lpstat lists must be offered. The compare above already rules
        // out entries beyond Cups::queues().
        for (const QString &q : listed)
            QVERIFY2(offered.contains(q), qPrintable(q));
        QCOMPARE(printers->currentIndex(), 0);

        auto *paper = control<QComboBox>(d, 2022);
        QStringList papers;
        for (int i = 0; i < paper->count(); ++i)
            papers << paper->itemText(i);
        QCOMPARE(papers, (QStringList{u"自动（按打印机的默认纸张）"_s, u"58 mm 卷纸"_s, u"80 mm 卷纸"_s, u"A4"_s}));
        QCOMPARE(paper->currentIndex(), 0);
        // The way as the queue is, unless the shop chooses.
        QVERIFY(control<QRadioButton>(d, 2027)->isChecked());
        QVERIFY(!control<QRadioButton>(d, 2023)->isChecked());
        QVERIFY(!control<QRadioButton>(d, 2024)->isChecked());
        // The drawer can be ticked from the start, since 自动 may turn out to send ESC/POS.
        QVERIFY(control<QCheckBox>(d, 2025)->isEnabled());
        QCOMPARE(control<QPushButton>(d, 2026)->text(), u"打印测试页"_s);
    }));
}

// The paper index follows the order of the combo box: 0 自动, 1 58 mm, 2 80 mm, 3 A4. Each row gives
// both the enum that load() must return and the plain strings the profile must hold.
void tst_ReceiptPrinter::choiceKept_data()
{
    QTest::addColumn<QString>("printer"); // empty: the system's default
    QTest::addColumn<int>("paperIndex");
    QTest::addColumn<Printing::Way>("way");
    QTest::addColumn<int>("wayButton");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<Printing::PaperChoice>("paper");
    QTest::addColumn<QStringList>("stored"); // xpprinter, xppaper, xpmode, xpdrawer
    QTest::newRow("default printer, 58 mm, driver")
        << QString() << 1 << Printing::Way::Driver << 2023 << false << Printing::PaperChoice::Roll58
        << QStringList{QString(), u"58"_s, u"driver"_s, u"0"_s};
    // No queue has this name, so the row shows that a stored printer survives a visit to the
    // dialog even when CUPS does not know it.
    QTest::newRow("a printer gone from CUPS, 80 mm, ESC/POS, drawer")
        << u"店里的热敏机"_s << 2 << Printing::Way::EscPos << 2024 << true << Printing::PaperChoice::Roll80
        << QStringList{u"店里的热敏机"_s, u"80"_s, u"escpos"_s, u"1"_s};
    QTest::newRow("A4 through the driver") << QString() << 3 << Printing::Way::Driver << 2023 << false
                                           << Printing::PaperChoice::A4
                                           << QStringList{QString(), u"a4"_s, u"driver"_s, u"0"_s};
    QTest::newRow("自动 paper and way, drawer") << QString() << 0 << Printing::Way::Auto << 2027 << true
                                                << Printing::PaperChoice::Auto
                                                << QStringList{QString(), u"auto"_s, u"auto"_s, u"1"_s};
}

// "确定" keeps the choice in the profile; the dialog shows it again, a printer CUPS no longer
// has included, marked as missing.
void tst_ReceiptPrinter::choiceKept()
{
    QFETCH(QString, printer);
    QFETCH(int, paperIndex);
    QFETCH(Printing::Way, way);
    QFETCH(int, wayButton);
    QFETCH(bool, drawer);
    QFETCH(Printing::PaperChoice, paper);
    QFETCH(QStringList, stored);
    if (!printer.isEmpty()) {
        // Chosen once when it was there.
        Printing::ReceiptPrinter earlier;
        earlier.printer = printer;
        QVERIFY(earlier.save());
    }
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        auto *printers = control<QComboBox>(d, 2021);
        // The item's data is the bare name and only its text carries the note, so the note can
        // never end up in the profile as part of the name.
        QCOMPARE(printers->currentData().toString(), printer);
        if (!printer.isEmpty())
            QCOMPARE(printers->currentText(), printer + u"（CUPS 中找不到）"_s);
        control<QComboBox>(d, 2022)->setCurrentIndex(paperIndex);
        // 自动 is already checked when the dialog opens on a profile without a way, so there is
        // nothing to click.
        if (wayButton != 2027)
            choose(d, wayButton);
        if (drawer)
            QTest::mouseClick(control<QCheckBox>(d, 2025), Qt::LeftButton);
        click(d, 1);
    }));
    // The success message is taken after the dialog has closed, apart from anything said while it
    // was open.
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    const QStringList keys{u"xpprinter"_s, u"xppaper"_s, u"xpmode"_s, u"xpdrawer"_s};
    // The fallback "<unset>" tells a key that was never written from one stored empty: for the
    // default printer xpprinter must be there and empty.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(Profile::GetProfileString(u"xxx"_s, keys[i], u"<unset>"_s), stored[i]);
    const Printing::ReceiptPrinter kept = Printing::ReceiptPrinter::load();
    QCOMPARE(kept.printer, printer);
    QCOMPARE(kept.paper, paper);
    QCOMPARE(kept.way, way);
    QCOMPARE(kept.drawer, drawer);

    // A second visit must show what the first one kept; it ends with cancel so that nothing is
    // written again.
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        QCOMPARE(control<QComboBox>(d, 2021)->currentData().toString(), printer);
        QCOMPARE(control<QComboBox>(d, 2022)->currentIndex(), paperIndex);
        QCOMPARE(control<QRadioButton>(d, wayButton)->isChecked(), true);
        QCOMPARE(control<QCheckBox>(d, 2025)->isChecked(), drawer);
        click(d, 2);
    }));
}

void tst_ReceiptPrinter::cancelKeepsNothing()
{
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        control<QComboBox>(d, 2022)->setCurrentIndex(2);
        control<QRadioButton>(d, 2024)->click();
        click(d, 2);
    }));
    // The key itself must be absent, not merely hold the old value; loading then gives 自动.
    QVERIFY(!profileKeys(u"xxx"_s).contains(u"xppaper"_s));
    QCOMPARE(Printing::ReceiptPrinter::load().paper, Printing::PaperChoice::Auto);
}

// The drawer opens with an ESC/POS job only; through a driver it is not offered.
void tst_ReceiptPrinter::drawerOnlyWithEscPos()
{
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        // Choice() gives what is on screen at the moment, so the effect of each click can be
        // checked without confirming.
        auto *dialog = static_cast<CReceiptPrinterdlg *>(d);
        control<QRadioButton>(d, 2024)->click();
        QVERIFY(control<QCheckBox>(d, 2025)->isEnabled());
        control<QCheckBox>(d, 2025)->click();
        QVERIFY(dialog->Choice().drawer);
        control<QRadioButton>(d, 2023)->click();
        QVERIFY(!control<QCheckBox>(d, 2025)->isEnabled());
        // The box was ticked a moment ago, yet the choice must say no drawer once the driver is
        // selected. Whether the tick itself stays visible is left open here.
        QVERIFY(!dialog->Choice().drawer);
        QCOMPARE(dialog->Choice().way, Printing::Way::Driver);
        // 自动 may send ESC/POS: the pulse is offered again.
        control<QRadioButton>(d, 2027)->click();
        QVERIFY(control<QCheckBox>(d, 2025)->isEnabled());
        QCOMPARE(dialog->Choice().way, Printing::Way::Auto);
        click(d, 2);
    }));
}

void tst_ReceiptPrinter::testPageOnTheChosenPaper_data()
{
    QTest::addColumn<int>("paperIndex");
    QTest::addColumn<double>("widthPt");
    // Millimetres to points, 72 to the inch: 58 mm is about 164.4 pt and 80 mm about 226.8 pt. A4
    // is 595 pt wide.
    QTest::newRow("58 mm") << 1 << 58 * 72 / 25.4;
    QTest::newRow("80 mm") << 2 << 80 * 72 / 25.4;
    QTest::newRow("A4") << 3 << 595.0;
}

// The test page goes out with the choice on screen, before it is kept; here the default
// printer is a PDF file.
void tst_ReceiptPrinter::testPageOnTheChosenPaper()
{
    QFETCH(int, paperIndex);
    QFETCH(double, widthPt);
    const QString pdf = m_fx->env.dir() + u"/test-page.pdf"_s;
    // The path is captured by value because the handler stays set until cleanup, when this
    // function's own variables are gone.
    Printing::setDefaultPrinterHandler([pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        control<QComboBox>(d, 2022)->setCurrentIndex(paperIndex);
        click(d, 2026);
        QCOMPARE(m_fx->env.takeMessages(), QStringList{u"测试页已送到打印机。"_s});
        click(d, 2);
    }));
    // The dialog was cancelled, so printing the test page must not have stored the paper it used.
    QVERIFY(!profileKeys(u"xxx"_s).contains(u"xppaper"_s));
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished(-1);
    // Takes the number before the "x", the page width in points. If pdfinfo gives no such line the
    // width becomes 0 and the check fails. One point of tolerance absorbs rounding and still tells
    // the papers apart, the rolls being some 62 pt different.
    static const QRegularExpression size(uR"(Page size:\s+([\d.]+) x)"_s);
    const double width = size.match(QString::fromLocal8Bit(info.readAllStandardOutput())).captured(1).toDouble();
    QVERIFY2(qAbs(width - widthPt) < 1.0, qPrintable(QString::number(width)));
    QProcess text;
    // The last "-" sends the text to standard output, where it is read below.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    text.waitForFinished(-1);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(u"鹿鸣小吃店管理系统"_s) && printed.contains(u"总金额"_s), qPrintable(printed));
}

// A printer that cannot take the page is said with its name and why.
void tst_ReceiptPrinter::testPageFailureSaid()
{
    // Saved before the dialog opens, so it comes up with this printer already chosen.
    Printing::ReceiptPrinter gone;
    gone.printer = u"TAVO_NO_SUCH_PRINTER"_s;
    QVERIFY(gone.save());
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        click(d, 2026);
        const QStringList said = m_fx->env.takeMessages();
        QCOMPARE(said.size(), 1);
        const QString start = u"测试页没有打印出来。\n打印机“TAVO_NO_SUCH_PRINTER”："_s;
        // Both endings are right, depending on whether a CUPS service can be reached where the
        // test runs; the printer's name must come first either way.
        QVERIFY2(said[0] == start + u"CUPS 中没有这台打印机。"_s || said[0].startsWith(start + u"连不上打印服务 CUPS"_s),
                 qPrintable(said[0]));
        click(d, 2);
    }));
}

void tst_ReceiptPrinter::wrongWayWarned_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("wrongWay"); // its button
    QTest::addColumn<QString>("warning");
    QTest::newRow("raw queue through the driver")
        << u"TAVO_RAW"_s << 2023
        << u"打印机“TAVO_RAW”是原始队列（没有驱动）：通过打印机驱动打印会把 PDF 原样送给打印机，"
           "热敏打印机会打出一长串乱码。请选“直接发送 ESC/POS 指令”或“自动”。"_s;
    QTest::newRow("driver queue with ESC/POS")
        << u"TAVO_ROLL80"_s << 2024
        << u"打印机“TAVO_ROLL80”装有驱动，不是原始队列：ESC/POS 指令会不经驱动原样送给打印机，"
           "不认得这些指令的打印机会打出乱码。请选“通过打印机驱动打印”或“自动”。"_s;
}

// A way that cannot work on the chosen queue is warned of at "打印测试页" and at "确定"; 否
// prints nothing, keeps nothing and leaves the dialog open. Under 自动 the raw queue gets
// ESC/POS and the driver's queue a PDF of its roll.
void tst_ReceiptPrinter::wrongWayWarned()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QFETCH(QString, queue);
    QFETCH(int, wrongWay);
    QFETCH(QString, warning);
    const bool raw = queue == u"TAVO_RAW"_s;
    // Listening starts before anything can be printed, so that a job sent by mistake is noticed
    // too.
    RawPrinter printer;
    QString listening;
    QVERIFY2(printer.listen(&listening), qPrintable(listening));
    const QString pdf = ReceiptQueues::kOut + u"roll80.pdf"_s;
    // A PDF left by an earlier run would look like output of this one.
    QVERIFY(ReceiptQueues::clear(pdf));

    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        auto *printers = control<QComboBox>(d, 2021);
        printers->setCurrentIndex(printers->findData(queue));
        choose(d, wrongWay);

        // Each 否 is queued just before its click. The warning is the same at both buttons; only
        // the question after it differs.
        m_fx->env.answerNext(QMessageBox::No);
        click(d, 2026);
        QCOMPARE(m_fx->env.takeMessages(), QStringList{warning + u"\n\n仍然打印测试页吗？"_s});
        m_fx->env.answerNext(QMessageBox::No);
        click(d, 1);
        QCOMPARE(m_fx->env.takeMessages(), QStringList{warning + u"\n\n仍然这样设置吗？"_s});
        QVERIFY(d->isVisible());
        // Gives a job sent by mistake time to show up; checked at once, the queue and the printer
        // could still look empty.
        QTest::qWait(300);
        QCOMPARE(ReceiptQueues::jobs(queue), QString());
        QVERIFY(printer.bytes().isEmpty());
        // The size is 0 for a missing file as well as for an empty one, so both count as nothing
        // printed.
        QCOMPARE(QFileInfo(pdf).size(), 0);

        // With 自动 the same queue raises no warning: the test page's success message is the only
        // one.
        choose(d, 2027);
        click(d, 2026);
        QCOMPARE(m_fx->env.takeMessages(), QStringList{u"测试页已送到打印机。"_s});
        if (raw) {
            // The printer must have seen the end of the data and the queue must be empty before
            // the bytes are compared, or only part of the job might be there. The limit is two
            // minutes.
            QTRY_VERIFY_WITH_TIMEOUT(printer.ended() && ReceiptQueues::jobs(queue).isEmpty(), 120000);
            QVERIFY(printer.bytes().startsWith(QByteArray("\x1b@\x1c&", 4)));
            // The length 4 is given because the last byte is zero: taken as a plain C string the
            // array would end after three bytes.
            QVERIFY(printer.bytes().endsWith(QByteArray("\x1dV\x42\x00", 4)));
            QVERIFY(EscPosText::read(printer.bytes()).lines.join(QString()).contains(u"总金额"_s));
        } else {
            QVERIFY(ReceiptQueues::waitForJob(queue, pdf));
            QVERIFY2(PdfText::layout(pdf).contains(u"总金额"_s), qPrintable(PdfText::layout(pdf)));
            QVERIFY(qAbs(PdfText::pageSize(pdf).width() - 80 * 72 / 25.4) < 1.0);
            // The driver's queue must not have sent anything to the raw printer as well.
            QVERIFY(printer.bytes().isEmpty());
        }
        // Confirming under 自动 asks nothing, so no answer is queued.
        click(d, 1);
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"xpprinter"_s, QString()), queue);
    QCOMPARE(Profile::GetProfileString(u"xxx"_s, u"xpmode"_s, QString()), u"auto"_s);
}

// The shop may know better (a driver that passes ESC/POS on): 是 keeps the way chosen.
void tst_ReceiptPrinter::wrongWayKeptWhenInsisted()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    QVERIFY(m_fx->open(1812, [&](QDialog *d) {
        auto *printers = control<QComboBox>(d, 2021);
        // This queue has a driver, so ESC/POS on it brings up the warning.
        printers->setCurrentIndex(printers->findData(u"TAVO_ROLL58"_s));
        choose(d, 2024);
        m_fx->env.answerNext(QMessageBox::Yes);
        click(d, 1);
        // Only the warning has been said so far; the success message follows once the dialog has
        // closed and is taken below.
        const QStringList said = m_fx->env.takeMessages();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(u"打印机“TAVO_ROLL58”装有驱动"_s), qPrintable(said[0]));
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(Printing::ReceiptPrinter::load().way, Printing::Way::EscPos);
}

TAVO_TEST_MAIN(tst_ReceiptPrinter)

#include "tst_receiptprinter.moc"
