#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The default printer when it is a CUPS file queue (scripts/start-cups.sh makes one that
// writes PDF), for tests that print on the real default printer and read the paper back.
namespace FileQueue {

// The file the default queue writes, removed so that the next job makes it anew. Empty when
// there is no such queue: *skip says why outside CI, *failure in CI (where there must be one).
QString prepare(QString *skip, QString *failure);

// What a CUPS tool (lpstat, lpoptions) writes to its output.
QString tool(const QString &name, const QStringList &args);

// Waits until the queue has written out anew since before and has no job left.
bool waitPrinted(const QString &out, const QDateTime &before);

} // namespace FileQueue

// The test's body skips or fails as the queue says; var is the output file.
#define REQUIRE_FILE_QUEUE(var)                                                   \
    QString var;                                                                  \
    do {                                                                          \
        QString skip_, failure_;                                                  \
        var = FileQueue::prepare(&skip_, &failure_);                              \
        if (var.isEmpty()) {                                                      \
            if (!skip_.isEmpty())                                                 \
                QSKIP(qPrintable(skip_));                                         \
            QFAIL(qPrintable(failure_));                                          \
        }                                                                         \
    } while (false)
