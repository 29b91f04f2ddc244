/*
 * Checks that the default CUPS printer writes to a file, and lets a test wait for that output.
 * prepare() deletes the old file and returns its path, or returns an empty string with a message
 * in skip or, under CI, in failure. waitPrinted() then polls the file and the queue.
 */
#include "FileQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace FileQueue {

QString tool(const QString &name, const QStringList &args)
{
    QProcess p;
    p.start(name, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString prepare(QString *skip, QString *failure)
{
    const bool ci = qgetenv("CI") == "true";
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        if (!ci)
            *skip = u"no default printer: run scripts/start-cups.sh as root to make the RECEIPTS queue"_s;
        else
            *failure = u"no default printer in CI: scripts/start-cups.sh did not set up CUPS"_s;
        return {};
    }
    static const QRegularExpression deviceUri(u"device-uri=(\\S+)"_s);
    const QString device = deviceUri.match(tool(u"lpoptions"_s, {u"-p"_s, printer.printerName()})).captured(1);
    const QUrl uri(device);
    // When lpoptions shows no device-uri, the capture and so the scheme are empty, which ends here
    // too.
    if (uri.scheme() != u"file"_s) {
        if (!ci)
            *skip = u"the default printer is not a file queue; not printing on real paper"_s;
        else
            *failure = u"default printer %1 is not a file queue: %2"_s.arg(printer.printerName(), device);
        return {};
    }
    const QString out = uri.toLocalFile();
    // Output left from an earlier run would otherwise pass the exists() check in waitPrinted().
    QFile::remove(out);
    return out;
}

bool waitPrinted(const QString &out, const QDateTime &before)
{
    const QString queue = QPrinterInfo::defaultPrinter().printerName();
    // The queue works on its own; other programs may share it.
    return QTest::qWaitFor(
        [&] {
            // The file can appear while a job is still being written, so the queue must be empty
            // too.
            return QFileInfo::exists(out) && QFileInfo(out).lastModified() != before
                   && tool(u"lpstat"_s, {u"-o"_s, queue}).trimmed().isEmpty();
        },
        120000);
}

} // namespace FileQueue
