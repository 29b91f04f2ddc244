// The day's close through the real default printer: in CI a CUPS file queue that writes
// PDF (scripts/start-cups.sh), read back with pdftotext.

#include "DayClosedlg.h"
#include "DayFixture.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

class tst_DayCloseCups : public QObject
{
    Q_OBJECT

private slots:
    void printsThroughDefaultQueue();

private:
    static QString run(const QString &tool, const QStringList &args);
};

QString tst_DayCloseCups::run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void tst_DayCloseCups::printsThroughDefaultQueue()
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

    TestEnv env;
    Operator::set(u"老板"_s);
    DayFixture day;
    day.write(COrderBook().Connection());
    CJIBENdlg page;
    page.m_fnAdminMode = [] { return true; };
    page.show();
    bool printed = false;
    env.onModal([&](QDialog *dialog) {
        auto *d = qobject_cast<CDayClosedlg *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->show();
        d->m_editCounted->setText(u"88.5"_s);
        d->m_btnPrint->click();
        printed = true;
        return int(QDialog::Rejected);
    });
    page.findChild<QPushButton *>(u"dayclose"_s)->click();
    QVERIFY(printed);
    QCOMPARE(env.takeMessages(), QStringList());

    // The queue works on its own; wait for it to finish the job. Other programs may share it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && QFileInfo(out).lastModified() != before
                                 && run(u"lpstat"_s, {u"-o"_s, printer.printerName()}).trimmed().isEmpty(),
                             120000);
    const QString text = PdfText::layout(out).simplified();
    const QStringList lines{u"日结报表 "_s + day.day.toString(u"yyyy-MM-dd"_s), u"营业额(元) 90.0"_s,
                            u"应有现金(元) 90.0"_s, u"实点现金(元) 88.5"_s, u"差额(元) -1.5"_s, u"支出合计 52.0"_s,
                            u"删除点菜（未结账单）"_s, u"修改记录（已结账单）"_s, u"折让: 0.0 → 1.0"_s};
    for (const QString &line : lines)
        QVERIFY2(text.contains(line), qPrintable(line + u" missing from:\n"_s + text));
}

TAVO_TEST_MAIN(tst_DayCloseCups)

#include "tst_dayclose_cups.moc"
