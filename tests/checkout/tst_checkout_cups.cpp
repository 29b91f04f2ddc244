/*
 * Sends one receipt through the system's print queue and reads the resulting PDF back. The test
 * first makes sure that the default printer writes to a file, then enters an order, pays and
 * prints in the checkout dialog, waits for the queue and looks for the receipt's texts. Without a
 * suitable printer it skips on a developer's machine but fails in CI.
 */
#include "OrderingFixture.h"

#include "DlgPrint.h"
#include "PdfText.h"
#include "Ui.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

// One receipt through the real default printer: in CI a CUPS file queue that writes PDF
// (scripts/start-cups.sh), read back with pdftotext.
class tst_CheckoutCups : public QObject
{
    Q_OBJECT

private slots:
    void printsThroughDefaultQueue();

private:
    static QString run(const QString &tool, const QStringList &args);
};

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
    // If lpoptions names no device, the capture is empty, the URL has no scheme, and the printer
    // counts as unsuitable.
    const QString device = deviceUri.match(run(u"lpoptions"_s, {u"-p"_s, printer.printerName()})).captured(1);
    const QUrl uri(device);
    if (uri.scheme() != u"file"_s) {
        if (!ci)
            QSKIP("the default printer is not a file queue; not printing on real paper");
        QFAIL(qPrintable(u"default printer %1 is not a file queue: %2"_s.arg(printer.printerName(), device)));
    }
    const QString out = uri.toLocalFile();
    QFile::remove(out);
    // Normally invalid, as the file has just been removed. If it could not be removed, its old
    // time tells the new receipt from the old one.
    const QDateTime before = QFileInfo(out).lastModified();

    OrderingFixture f(u"收银小李"_s);
    f.build();
    f.enterOrder(u"6号"_s, {{1, 2}, {2, 1}});
    f.clickOrder(0);
    bool printed = false;
    // Queued before the click below, which opens the dialog and returns after this handler has
    // answered it.
    f.env.onModal([&](QDialog *dialog) {
        dialog->show();
        auto *d = static_cast<CDlgPrint *>(dialog);
        // The order comes to 16.0, so paying 20 gives the change of 4.0 expected on the receipt.
        d->findChild<QLineEdit *>(u"1278"_s)->setText(u"20"_s);
        d->findChild<QPushButton *>(u"1522"_s)->click();
        d->findChild<QPushButton *>(u"1053"_s)->click();
        printed = true;
        return int(QDialog::Accepted);
    });
    f.click(1522);
    QVERIFY(printed);
    QCOMPARE(f.env.takeMessages(), QStringList());

    // The queue works on its own; wait for it to finish the job.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && QFileInfo(out).lastModified() != before
                                 && run(u"lpstat"_s, {u"-o"_s, printer.printerName()}).trimmed().isEmpty(),
                             120000);
    QCOMPARE(PdfText::pages(out), 1);
    // Collapses the padding of the layout to single spaces, so that texts such as "应付：16.0 元" can
    // be found whatever their column.
    const QString text = PdfText::layout(out).simplified();
    const QStringList lines{u"鹿鸣小吃店管理系统"_s, u"收银员：收银小李"_s, u"品种"_s, f.page->m_names.main[1],
                            u"总金额"_s, u"16.0元"_s, u"应付：16.0 元"_s, u"实收：20 元"_s, u"找零：4.0 元"_s,
                            u"联系电话："_s};
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u" missing from:\n"_s + text));
}

TAVO_TEST_MAIN(tst_CheckoutCups)

#include "tst_checkout_cups.moc"
