// tavo_bench_backup <books.uvu> [runs]: the time and size of one checked, compressed copy of
// the books, made as the program makes it at start and at exit; the time to stage it for a
// restore (decompressed and checked); and what the folder of copies holds once the keeping
// rule is full.
#include "Backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 2) {
        out << "usage: tavo_bench_backup <books.uvu> [runs]\n";
        return 2;
    }
    const int runs = args.size() > 2 ? args.at(2).toInt() : 3;
    // The copies go beside the books: work on a copy of them in a folder of its own.
    QTemporaryDir dir;
    const QString books = dir.filePath(u"devov.uvu"_s);
    if (!QFile::copy(args.at(1), books)) {
        out << "cannot copy " << args.at(1) << "\n";
        return 1;
    }
    std::vector<qint64> times, plainTimes;
    qint64 size = 0;
    for (int run = 0; run < runs; ++run) {
        // Paired: a plain copy with its check (what a copy cost before compression), then
        // the program's compressed copy.
        const QString plain = dir.filePath(u"plain.uvu"_s);
        QElapsedTimer plainTimer;
        plainTimer.start();
        QString plainError = Backup::copyFile(books, plain);
        if (plainError.isEmpty())
            plainError = Backup::check(plain);
        plainTimes.push_back(plainTimer.elapsed());
        QFile::remove(plain);
        if (!plainError.isEmpty()) {
            out << "plain copy failed: " << plainError << "\n";
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const Backup::Result r = Backup::make(books, QDateTime::currentDateTime().addDays(run));
        times.push_back(timer.elapsed());
        if (!r.error.isEmpty()) {
            out << "failed: " << r.error << "\n";
            return 1;
        }
        size = QFileInfo(r.path).size();
    }
    std::sort(times.begin(), times.end());
    std::sort(plainTimes.begin(), plainTimes.end());
    out << "plain copy with its check: median " << plainTimes[plainTimes.size() / 2] << " ms\n";
    const qint64 booksSize = QFileInfo(books).size();
    out << "books " << booksSize / 1024 << " KB, copy " << size / 1024 << " KB ("
        << QString::number(100.0 * double(size) / double(booksSize), 'f', 1) << " %), "
        << "copy with its check: median " << times[times.size() / 2] << " ms, best " << times.front()
        << " ms, worst " << times.back() << " ms over " << runs << " runs\n";

    std::vector<qint64> stages;
    const QString newest = Backup::list(books).front().path;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString error = Backup::stageRestore(books, newest);
        stages.push_back(timer.elapsed());
        Backup::cancelRestore(books);
        if (!error.isEmpty()) {
            out << "restore failed: " << error << "\n";
            return 1;
        }
    }
    std::sort(stages.begin(), stages.end());
    out << "restore staged (decompressed and checked): median " << stages[stages.size() / 2] << " ms\n";

    // The most copies the keeping rule holds: one a day for 14 days and one a month for 12 more.
    const int kept = Backup::kDaily + Backup::kMonthly;
    out << "keeping rule full: " << kept << " copies of this size, "
        << QString::number(double(size) * kept / (1024.0 * 1024.0), 'f', 1) << " MB (uncompressed "
        << QString::number(double(booksSize) * kept / (1024.0 * 1024.0), 'f', 1) << " MB)\n";
    return 0;
}
