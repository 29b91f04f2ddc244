/*
 * Prepares the CUPS queues, supplies the roll test rows and judges the PDFs that come out. A test
 * calls ensure() first, then clear() before printing, waitForJob() after it, and rollPageFault()
 * once the file is complete. For the raw queue a RawPrinter stands in as the network printer and
 * collects the bytes; it must listen before the job is sent.
 */
#include "ReceiptQueues.h"

#include "Cups.h"
#include "FileQueue.h"
#include "PdfText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSizeF>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ReceiptQueues {

QStringList names()
{
    return {u"TAVO_ROLL80"_s, u"TAVO_ROLL58"_s, u"TAVO_ROLL80_ANY"_s, u"TAVO_ROLL80_58"_s, u"TAVO_SHEET_A4"_s,
            u"TAVO_RAW"_s, u"TAVO_STOPPED"_s, u"TAVO_REJECTING"_s, u"TAVO_KITCHEN_NOODLE"_s, u"TAVO_KITCHEN_SOUP"_s};
}

namespace {

bool missing()
{
    const QStringList have = Cups::queues();
    for (const QString &q : names())
        if (!have.contains(q))
            return true;
    return false;
}

} // namespace

bool ensure(const QString &scriptsDir)
{
    // Existing queues are left alone, and without root the script is not tried.
    if (missing() && geteuid() == 0) {
        QProcess p;
        p.start(u"bash"_s, {scriptsDir + u"/receipt-queues.sh"_s});
        p.waitForFinished(-1);
        // A failing script just warns; the result depends on whether the queues exist afterwards.
        if (p.exitCode() != 0)
            qWarning("receipt-queues.sh: %s", p.readAllStandardError().constData());
    }
    return !missing();
}

QString missingSkip() { return u"no receipt printer queues: run scripts/start-cups.sh as root"_s; }

QString missingFailure() { return u"the receipt printers' queues are missing: scripts/start-cups.sh did not make them"_s; }

QString jobs(const QString &queue) { return FileQueue::tool(u"lpstat"_s, {u"-o"_s, queue}).trimmed(); }

void addRollData()
{
    // Widths are paper, then printable: 80 and 72 leave 4 mm at either side, 58 and 48 leave 5 mm.
    // Some rows share an output file, so it has to be cleared between them.
    QTest::addColumn<Roll>("roll");
    QTest::newRow("80 mm roll, 自动") << Roll{u"TAVO_ROLL80"_s, Printing::PaperChoice::Auto, 80, 72, u"roll80.pdf"_s, false};
    QTest::newRow("58 mm roll, 自动") << Roll{u"TAVO_ROLL58"_s, Printing::PaperChoice::Auto, 58, 48, u"roll58.pdf"_s, false};
    // A driver offering both rolls, 80 mm its default: 自动 is 80 mm.
    QTest::newRow("80 or 58 mm roll, 自动")
        << Roll{u"TAVO_ROLL80_58"_s, Printing::PaperChoice::Auto, 80, 72, u"roll80-58.pdf"_s, false};
    QTest::newRow("80 or 58 mm roll, 58 mm chosen")
        << Roll{u"TAVO_ROLL80_58"_s, Printing::PaperChoice::Roll58, 58, 48, u"roll80-58.pdf"_s, false};
    QTest::newRow("58 mm roll, 58 mm chosen")
        << Roll{u"TAVO_ROLL58"_s, Printing::PaperChoice::Roll58, 58, 48, u"roll58.pdf"_s, false};
    QTest::newRow("80 mm roll of any length, 80 mm chosen")
        << Roll{u"TAVO_ROLL80_ANY"_s, Printing::PaperChoice::Roll80, 80, 72, u"roll80-any.pdf"_s, true};
}

QString rollPageFault(const QString &pdf, const Roll &roll)
{
    constexpr double ptPerMm = 72.0 / 25.4;
    const QSizeF page = PdfText::pageSize(pdf);
    // One point of tolerance admits drivers that use whole points: 80 mm is 226.8 pt, and 227
    // passes.
    if (qAbs(page.width() - roll.widthMm * ptPerMm) >= 1.0)
        return u"the page is %1 pt wide"_s.arg(page.width());
    if (!roll.anyLength && qAbs(page.height() - 297 * ptPerMm) >= 1.0)
        return u"the page is %1 pt long"_s.arg(page.height());
    const int pages = PdfText::pages(pdf);
    double bottom = 0;
    for (int p = 1; p <= pages; ++p) {
        const QList<PdfText::Word> words = PdfText::words(pdf, p);
        // Checked here because unreadableWord finds no fault in an empty list.
        if (words.isEmpty())
            return u"page %1 is blank"_s.arg(p);
        const QString unreadable =
            PdfText::unreadableWord(words, page.width(), (roll.widthMm - roll.printableMm) / 2 * ptPerMm, 1.0);
        if (!unreadable.isEmpty())
            return u"page %1: %2"_s.arg(p).arg(unreadable);
        for (const PdfText::Word &w : words) {
            if (w.yMax > page.height() + 0.5)
                return u"%1 runs off page %2"_s.arg(w.text).arg(p);
            bottom = qMax(bottom, w.yMax);
        }
    }
    // The content must fit one page and end less than 8 mm (about 22.7 pt) above its lower edge.
    if (roll.anyLength && (pages != 1 || page.height() - bottom >= 8 * ptPerMm))
        return u"%1 pages, the last word at %2 of %3 pt"_s.arg(pages).arg(bottom).arg(page.height());
    return QString();
}

// A file that does not exist counts as cleared; either way its size is 0, which waitForJob relies
// on.
bool clear(const QString &file) { return !QFileInfo::exists(file) || QFile::resize(file, 0); }

bool waitForJob(const QString &queue, const QString &file)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        // Both conditions are needed: a size above 0 shows that new output has begun, an empty job
        // list that the queue is done with it.
        if (QFileInfo(file).size() > 0 && jobs(queue).isEmpty())
            return true;
        // qWait keeps the event loop running between the checks, up to two minutes in all.
        QTest::qWait(100);
    }
    return false;
}

} // namespace ReceiptQueues

// Bytes and the ended flag are never reset, so use a new object for a new job.
RawPrinter::RawPrinter(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *s = m_server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [this, s] { m_bytes += s->readAll(); });
        connect(s, &QTcpSocket::readChannelFinished, s, [this, s] {
            // Takes what is still buffered before m_ended is set, so that bytes() is complete once
            // ended() is true.
            m_bytes += s->readAll();
            m_ended = true;
            s->disconnectFromHost();
        });
    });
}

bool RawPrinter::listen(QString *error)
{
    // The port is fixed, so a second RawPrinter cannot listen while another holds it.
    if (m_server.listen(QHostAddress::LocalHost, 9191))
        return true;
    *error = m_server.errorString();
    return false;
}
