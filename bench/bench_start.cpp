// tavo_bench_start <books.uvu> [runs=5]: start-up until the window takes actions (the checks
// passed, the pages enabled), on a fresh copy of the books (no clean close known: every page
// is read) and again on the same copy after that run closed it cleanly (the check is spared).
// Medians of paired runs.
#include "MainFrm.h"
#include "Pages.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds from the start until the window is open to actions.
double usable(const QString &programDir, bool *fullCheck)
{
    QElapsedTimer t;
    t.start();
    CTavoApp app(Pages::factory(), programDir);
    if (!app.InitInstance())
        qFatal("start-up failed");
    while (app.checking() || !app.mainFrame()->centralWidget()->isEnabled())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    *fullCheck = app.fullCheck();
    // Its copy at start ends before the next run; the exit closes the books cleanly.
    while (app.backingUp())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return elapsed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out << "usage: tavo_bench_start <books.uvu> [runs=5]\n";
        return 2;
    }
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;
    // A throw-away profile: the bench's own administrator, never the shop's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    Ui::setMessageHandler([](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Ok; });
    Ui::setModalHandler([](QDialog *d) {
        const QList<QLineEdit *> edits = d->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"bench"_s);
        edits.value(1)->setText(u"pw"_s);
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });

    std::vector<double> full, trusted;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        const QString books = dir.filePath(u"devov.uvu"_s);
        if (!QFile::copy(args.at(1), books))
            qFatal("cannot copy %s", qPrintable(args.at(1)));
        QFile::setPermissions(books, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        bool checked = false;
        full.push_back(usable(dir.path(), &checked));
        if (!checked)
            qFatal("a fresh copy was not read whole");
        trusted.push_back(usable(dir.path(), &checked));
        if (checked)
            qFatal("a clean close was not trusted");
    }
    out << "usable after start-up: every page read " << QString::number(median(full), 'f', 0) << " ms, clean close trusted "
        << QString::number(median(trusted), 'f', 0) << " ms (medians of " << runs << " paired runs)\n";
    return 0;
}
