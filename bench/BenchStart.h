#pragma once

#include "BenchAccounts.h"
#include "MainFrm.h"
#include "Pages.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace BenchStart {

// Waits in a real event loop, which sleeps between events, so that the wait takes no core
// from the check's thread.
inline void waitFor(const std::function<bool()> &done)
{
    QApplication::processEvents();
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Milliseconds from the start of tavo beside the books in dir to a usable main window, the
// login answered at once as the bench's clerk: the window shown, the checks of the books
// passed and the pages enabled, not merely the first paint. Ends after the start-up copy,
// closing the books cleanly; *fullCheck tells whether every page was read.
inline double usableAfterStart(const QString &dir, bool *fullCheck)
{
    Ui::setModalHandler([](QDialog *d) {
        const QList<QLineEdit *> edits = d->findChildren<QLineEdit *>();
        edits.value(0)->setText(BenchAccounts::clerk());
        edits.value(1)->setText(BenchAccounts::password());
        d->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return d->result();
    });
    QElapsedTimer t;
    t.start();
    CTavoApp app(Pages::factory(), dir);
    if (!app.InitInstance())
        qFatal("start-up failed");
    waitFor([&app] { return !app.checking() && app.mainFrame() && app.mainFrame()->centralWidget()->isEnabled(); });
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    *fullCheck = app.fullCheck();
    waitFor([&app] { return !app.backingUp(); });
    Ui::setModalHandler({});
    return elapsed;
}

} // namespace BenchStart
