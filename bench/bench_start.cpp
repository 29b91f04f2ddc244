// tavo_bench_start <delivered.uvu> <books.uvu> [runs=5]: start-up until the window takes
// actions (the login answered, the checks passed, the pages enabled), on a fresh copy of each
// file (no clean close known: every page is read) and again on the same copy after that run
// closed it cleanly (the check is spared), the books against the delivered file. Medians of
// paired runs, interleaved: which file goes first alternates.
#include "BenchAccounts.h"
#include "BenchStart.h"
#include "Ui.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures
{
    std::vector<double> full, trusted;
};

// One fresh copy of source started twice: every page read, then the clean close trusted.
void startTwice(const QString &source, Figures *f)
{
    QTemporaryDir dir;
    const QString books = dir.filePath(u"devov.uvu"_s);
    if (!QFile::copy(source, books))
        qFatal("cannot copy %s", qPrintable(source));
    QFile::setPermissions(books, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BenchAccounts::add(books);
    bool checked = false;
    f->full.push_back(BenchStart::usableAfterStart(dir.path(), &checked));
    if (!checked)
        qFatal("a fresh copy was not read whole");
    f->trusted.push_back(BenchStart::usableAfterStart(dir.path(), &checked));
    if (checked)
        qFatal("a clean close was not trusted");
}

QString loadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A throw-away profile: the bench's own, never the shop's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        out << "usage: tavo_bench_start <delivered.uvu> <books.uvu> [runs=5]\n";
        return 2;
    }
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    Figures warm, delivered, books;
    startTwice(args.at(1), &warm); // the libraries and fonts loaded for both
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            startTwice(args.at(1), &delivered);
            startTwice(args.at(2), &books);
        } else {
            startTwice(args.at(2), &books);
            startTwice(args.at(1), &delivered);
        }
    }
    const auto row = [&out](const char *what, double value, double reference) {
        out << what << ": books " << QString::number(value, 'f', 0) << " ms, delivered "
            << QString::number(reference, 'f', 0) << " ms = " << QString::number(value / reference, 'f', 2) << "x\n";
    };
    out << "usable after start-up, medians of " << runs << " paired runs; load average " << loadAverage() << "\n";
    row("  clean close trusted (goal <= 1.1x)", median(books.trusted), median(delivered.trusted));
    row("  every page read", median(books.full), median(delivered.full));
    if (!messages.isEmpty())
        out << "messages: " << messages.join(u" | "_s) << "\n";
    return messages.isEmpty() ? 0 : 1;
}
