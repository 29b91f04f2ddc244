// Times the statistics page on a database beside the sqlite3 shell running the same
// per-day sums on the same file, and measures the memory of a five-year run.
// Usage: tavo_bench_stats <database.uvu> [runs=5] [days=365]
// The database is copied to a temp dir first; the original is never written.

#include "DailyTotals.h"
#include "DataSource.h"
#include "ReportList.h"
#include "ServerBooks.h"
#include "Ui.h"
#include "tongji.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Resident and peak resident memory of this process, in KiB.
long statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// One run of the page over the days ending today, from the click to the filled lists;
// returns the milliseconds it took, and in *stall the longest time the window's event loop
// could not run meanwhile (a ticker every 2 ms).
double pageRun(Ctongji &page, const QDate &first, const QDate &last, double *stall = nullptr)
{
    page.findChild<QDateEdit *>(QStringLiteral("1523"))->setDate(first);
    page.findChild<QDateEdit *>(QStringLiteral("1524"))->setDate(last);
    double longest = 0.0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    // A real event loop, which sleeps between events as the program's does (processEvents
    // with a time limit spins, and would take a core from the page's thread).
    QEventLoop loop;
    const QMetaObject::Connection finished = QObject::connect(&page, &Ctongji::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    ticker.start();
    // The click arrives as a queued event, as a person's click does.
    QPushButton *start = page.findChild<QPushButton *>(QStringLiteral("1479"));
    QTimer::singleShot(0, start, [start] { start->click(); });
    loop.exec();
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    QObject::disconnect(finished);
    if (stall)
        *stall = longest;
    return elapsed;
}

// The sums alone, as the page reads them, without the lists.
double sumsRun(CDailyTotals &totals, const QDate &first, const QDate &last, double *check)
{
    QElapsedTimer t;
    t.start();
    double sum = 0.0;
    for (QDate d = first; d <= last; d = d.addDays(1))
        sum += totals.Turnover(d)[38] - totals.Expenses(d)[38];
    *check = sum;
    return double(t.nsecsElapsed()) / 1e6;
}

// The same two statements per day, with the days written in, as one sqlite3 script.
QByteArray shellScript(const QDate &first, const QDate &last)
{
    QByteArray script;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString from = QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
        const QString to = QLatin1Char('\'') + d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
        for (QString s : {CDailyTotals::TurnoverStatement(), CDailyTotals::ExpenseStatement()}) {
            s.replace(s.indexOf(QLatin1Char('?')), 1, from);
            s.replace(s.indexOf(QLatin1Char('?')), 1, to);
            script += s.toUtf8() + ";\n";
        }
    }
    return script;
}

// The same sums as one grouped statement per table: the shell's quickest way to them,
// though it sorts the whole range's rows before summing.
QByteArray groupedScript(const QDate &first, const QDate &last)
{
    const QString from = QLatin1Char('\'') + first.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString to = QLatin1Char('\'') + last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    QByteArray script;
    const std::pair<QString, QString> tables[] = {{CDailyTotals::TurnoverStatement(), QStringLiteral("[时间]")},
                                                  {CDailyTotals::ExpenseStatement(), QStringLiteral("[名称B]")}};
    for (auto [s, column] : tables) {
        s.replace(s.indexOf(QLatin1Char('?')), 1, from);
        s.replace(s.indexOf(QLatin1Char('?')), 1, to);
        s.replace(QStringLiteral("select "), QStringLiteral("select substr(%1, 1, 10), ").arg(column));
        script += s.toUtf8() + " group by 1;\n";
    }
    return script;
}

double shellRun(const QString &sqlite3, const QString &db, const QByteArray &script)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(sqlite3, {QStringLiteral("-batch"), QStringLiteral("-readonly"), db});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
    return ms;
}

// In a process of its own: the memory of a run over the given days, the sums alone and
// then the page.
int memoryRun(const QDate &first, const QDate &last)
{
    Ctongji page;
    CDailyTotals totals(page.Books());
    const long base = statusKiB("VmRSS:");
    double check = 0.0;
    const double ms = sumsRun(totals, first, last, &check);
    const long sumsPeak = statusKiB("VmHWM:");
    double stall = 0.0;
    const double pageMs = pageRun(page, first, last, &stall);
    const long pagePeak = statusKiB("VmHWM:");
    std::printf("%lld days: resident after start-up %ld KiB; peak after the sums alone %ld KiB (+%ld KiB, %.0f ms); "
                "peak after the page's run %ld KiB (+%ld KiB, %.0f ms, %d rows per list); "
                "longest stall of the window during the page's run %.1f ms\n",
                qint64(first.daysTo(last) + 1), base, sumsPeak, sumsPeak - base, ms, pagePeak, pagePeak - base, pageMs,
                page.findChild<CReportList *>(QStringLiteral("1474"))->GetItemCount(), stall);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <database.uvu> [runs=5] [days=365]\n", argv[0]);
        return 2;
    }
    Ui::setMessageHandler([](const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    // The child that measures memory works on the copy its parent made.
    if (args.value(1) == QStringLiteral("--memory")) {
        DataSource::registerUserDsn(QStringLiteral("rovaze"), args.value(2), home.path());
        return memoryRun(QDate::fromString(args.value(3), Qt::ISODate), QDate::fromString(args.value(4), Qt::ISODate));
    }

    const int runs = args.size() > 2 ? std::max(1, args.value(2).toInt()) : 5;
    const int days = args.size() > 3 ? std::max(1, args.value(3).toInt()) : 365;

    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/devov.uvu");
    if (!QFile::copy(args.value(1), db)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(QStringLiteral("rovaze"), db, dir.path());

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "sqlite3 not found\n");
        return 1;
    }
    const QDate last = QDate::currentDate();
    const QDate first = last.addDays(1 - days);
    const QByteArray script = shellScript(first, last);
    const QByteArray grouped = groupedScript(first, last);

    std::vector<double> page, sums, shell, shellGrouped, stalls, own;
    double check = 0.0;
    int rows = 0;
    {
        Ctongji tongji;
        CDailyTotals totals(tongji.Books());
        // One run unmeasured, so that every measured run finds the file in the cache.
        pageRun(tongji, first, last);
        shellRun(sqlite3, db, script);
        sumsRun(totals, first, last, &check);
        for (int i = 0; i < runs; ++i) {
            // Paired and interleaved: which goes first alternates.
            double stall = 0.0;
            if (i % 2)
                sums.push_back(sumsRun(totals, first, last, &check));
            page.push_back(pageRun(tongji, first, last, &stall));
            stalls.push_back(stall);
            {
                QElapsedTimer t;
                t.start();
                const RangeSums r = CDailyTotals::ReadRange(db, first, last);
                own.push_back(double(t.nsecsElapsed()) / 1e6);
                if (r.turnover.size() != size_t(days))
                    std::fprintf(stderr, "wrong number of days\n");
            }
            if (i % 2 == 0)
                sums.push_back(sumsRun(totals, first, last, &check));
            shell.push_back(shellRun(sqlite3, db, script));
            shellGrouped.push_back(shellRun(sqlite3, db, grouped));
        }
        rows = tongji.findChild<CReportList *>(QStringLiteral("1474"))->GetItemCount();
    }
    std::printf("%d days (%s to %s), median of %d runs; profit over the days %.1f\n", days,
                qPrintable(first.toString(Qt::ISODate)), qPrintable(last.toString(Qt::ISODate)), runs, check);
    std::printf("  statistics page, 开始统计 to filled lists (%d rows each) %8.1f ms\n", rows, median(page));
    std::printf("  the per-day sums alone (%d statements)            %8.1f ms\n", 2 * days, median(sums));
    std::printf("  sqlite3 shell, the same statements on the same file  %8.1f ms\n", median(shell));
    std::printf("  sqlite3 shell, one statement per table grouped by day %8.1f ms\n", median(shellGrouped));
    std::printf("  the sums on a read-only connection of their own, opened for the run %8.1f ms\n", median(own));
    std::printf("  longest stall of the window during the page's run        %8.1f ms\n", median(stalls));
    std::printf("  page / sums alone %.2f\n", median(page) / median(sums));
    std::printf("  page / sqlite3 %.2f (%.2f against the grouped statements), sums / sqlite3 %.2f\n",
                median(page) / median(shell), median(page) / median(shellGrouped), median(sums) / median(shell));
    std::fflush(stdout);

    // The same page and sums on the same books on a server, paired with the file's.
    if (const QString server = BenchServer::books(args.value(1)); !server.isEmpty()) {
        std::vector<double> serverPage, filePage, serverSums, fileSums;
        double serverCheck = 0.0;
        DataSource::registerUserDsn(QStringLiteral("rovaze"), server, dir.path());
        {
            Ctongji onServer;
            CDailyTotals serverTotals(onServer.Books());
            DataSource::registerUserDsn(QStringLiteral("rovaze"), db, dir.path());
            Ctongji onFile;
            CDailyTotals fileTotals(onFile.Books());
            pageRun(onServer, first, last);
            sumsRun(serverTotals, first, last, &serverCheck);
            for (int i = 0; i < runs; ++i) {
                if (i % 2) {
                    serverPage.push_back(pageRun(onServer, first, last));
                    filePage.push_back(pageRun(onFile, first, last));
                } else {
                    filePage.push_back(pageRun(onFile, first, last));
                    serverPage.push_back(pageRun(onServer, first, last));
                }
                serverSums.push_back(sumsRun(serverTotals, first, last, &serverCheck));
                fileSums.push_back(sumsRun(fileTotals, first, last, &check));
            }
        }
        std::printf("on the server (profit over the days %.1f%s):\n", serverCheck,
                    serverCheck == check ? ", the same as the file's" : ", NOT the file's");
        std::printf("  statistics page, 开始统计 to filled lists: server %8.1f ms, file %8.1f ms, %.2fx\n", median(serverPage),
                    median(filePage), median(serverPage) / median(filePage));
        std::printf("  the per-day sums alone: server %8.1f ms, file %8.1f ms, %.2fx\n", median(serverSums), median(fileSums),
                    median(serverSums) / median(fileSums));
        std::fflush(stdout);
    }

    // Memory of a five-year run, in a fresh process.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), db, last.addYears(-5).addDays(1).toString(Qt::ISODate),
                 last.toString(Qt::ISODate)});
    child.waitForFinished(-1);
    return child.exitCode();
}
