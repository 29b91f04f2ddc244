#pragma once

#include "Printing.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// The receipt printers' CUPS queues that scripts/receipt-queues.sh makes (rolls of 80 and
// 58 mm, one of any length, one offering both with 80 mm the default, A4, raw, a stopped and
// a refusing one), for tests that print on them and read back what came out.
namespace ReceiptQueues {

// Where the file queues write.
inline const QString kOut = QStringLiteral("/tmp/tavo-roll-receipts/");
QStringList names();

// Makes the queues with the script in scriptsDir where they are missing and the test runs
// as root; true when they are all there.
bool ensure(const QString &scriptsDir);
// The skip outside CI, the failure in CI, when ensure() found them missing.
QString missingSkip();
QString missingFailure();

// A roll printer's queue and what it prints on.
struct Roll
{
    QString queue;
    Printing::PaperChoice paper = Printing::PaperChoice::Auto; // as set in "小票打印机"
    double widthMm = 0;
    double printableMm = 0;
    QString file;           // what the queue writes, in kOut
    bool anyLength = false; // it takes a page as long as the content
};
// The column "roll" and a row for each roll: 80 and 58 mm asked of the printer (自动), the
// two-roll printer's default asked and its 58 mm chosen, 58 mm chosen, 80 mm of any length
// chosen.
void addRollData();
// What is wrong with the PDF a roll's queue wrote, on every page: the page not the roll's
// width (or, where it takes no length of the content's, not its 297 mm), a word under
// 2.5 mm or outside what the printer prints, blank paper below the content where the page
// could be as long as it. Empty when nothing.
QString rollPageFault(const QString &pdf, const Roll &roll);

// Empties what a file queue wrote before (cupsd then keeps the file's mode, open to every
// account); false when the file stays as it was, which the next job could not be told from.
bool clear(const QString &file);
// Waits until the queue has written file and holds no job.
bool waitForJob(const QString &queue, const QString &file);
// The queue's jobs, as lpstat lists them; empty when it holds none.
QString jobs(const QString &queue);

} // namespace ReceiptQueues

// The test's body skips or fails where the queues are missing (ok: what ensure() said).
#define REQUIRE_RECEIPT_QUEUES(ok)                                                \
    do {                                                                          \
        if (!(ok)) {                                                              \
            if (qgetenv("CI") == "true")                                          \
                QFAIL(qPrintable(ReceiptQueues::missingFailure()));               \
            QSKIP(qPrintable(ReceiptQueues::missingSkip()));                      \
        }                                                                         \
    } while (false)

Q_DECLARE_METATYPE(ReceiptQueues::Roll)

// The raw queue's printer: whatever CUPS sends to 127.0.0.1:9191, until it has sent all.
class RawPrinter : public QObject
{
    Q_OBJECT

public:
    explicit RawPrinter(QObject *parent = nullptr);
    // False (error says why) when the port cannot be had.
    bool listen(QString *error);
    // CUPS has sent the job and closed the connection.
    bool ended() const { return m_ended; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QTcpServer m_server;
    QByteArray m_bytes;
    bool m_ended = false;
};
