#pragma once

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The CUPS queues of this machine, asked and sent to through the CUPS library, so that a job
// that cannot be queued is known at once and why.
namespace Cups {

// The queue jobs go to when none is named (PRINTER, LPDEST and lpoptions count); empty
// when there is none.
QString defaultQueue();
// Every queue, by name.
QStringList queues();

// A paper the queue's printer takes, with the edges it cannot print on, in millimetres.
struct Media
{
    QString name; // as CUPS names it in the media option: "iso_a4_210x297mm", ...
    QSizeF size;
    QMarginsF margins;
};
// The queue's default paper: the one set for it (lpoptions), else the printer's own default;
// none for a queue that knows no paper (a raw one).
std::optional<Media> defaultMedia(const QString &queue);
// Every paper the queue offers.
QList<Media> media(const QString &queue);

// A raw queue: no driver (CUPS's "Local Raw Printer"), its jobs go to the device as they are.
// False for a queue CUPS does not have.
bool isRaw(const QString &queue);

// Why a job for the queue would not print now, in words for the shop (it is missing, stopped
// or refuses jobs, or CUPS cannot be reached); empty when it would.
QString problem(const QString &queue);

using Options = QList<std::pair<QByteArray, QByteArray>>;
// Queues a file for the queue's driver; an empty result says it was queued, else why not.
QString submitFile(const QString &queue, const QString &path, const QString &title, const Options &options = {});
// Queues bytes as they are (a raw job), for a printer that takes its own commands.
QString submitRaw(const QString &queue, const QByteArray &bytes, const QString &title);

} // namespace Cups
