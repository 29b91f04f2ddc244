// tavo_bench_backup <books.uvu> [runs]: the time and size of one checked copy of the books,
// made as the program makes it at start and at exit.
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
    std::vector<qint64> times;
    qint64 size = 0;
    for (int run = 0; run < runs; ++run) {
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
    out << "books " << QFileInfo(books).size() / 1024 << " KB, copy " << size / 1024 << " KB, "
        << "copy with its check: median " << times[times.size() / 2] << " ms, best " << times.front()
        << " ms, worst " << times.back() << " ms over " << runs << " runs\n";
    return 0;
}
