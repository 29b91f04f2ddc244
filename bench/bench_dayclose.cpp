// Times the day's close ("日结报表") on a database beside today's list of the records page:
// the figures of today, of a day a year back and of a day at the start of the books, the
// dialog opened on today, and a close recorded.
// Beside them, what another till's notice of one order costs today's list: the whole day
// read again, or that order's row alone.
// Usage: tavo_bench_dayclose <database.uvu> [runs=9] [more orders today=0]
// The database is copied to a temp dir first; the original is never written.

#include "BenchBooks.h"
#include "DayClose.h"
#include "DayClosedlg.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "OrderBook.h"
#include "Ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double timed(const std::function<void()> &body)
{
    QElapsedTimer t;
    t.start();
    body();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    BenchBooks world;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <database.uvu> [runs=9] [more orders today=0]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    if (!world.Copy(QString::fromLocal8Bit(argv[1])))
        return 1;
    Operator::set(QStringLiteral("bench"));
    Ui::setMessageHandler([](const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    const Database::Handle books = COrderBook().Connection();
    // A day far busier than a shop's, to see what grows with the day.
    if (const int more = argc > 3 ? std::max(0, atoi(argv[3])) : 0) {
        QSqlQuery q(books->db());
        q.exec(QStringLiteral("begin"));
        q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                              "insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 合计) "
                              "select datetime('now', 'localtime', 'start of day', '+' || (i %% 50000) || ' seconds'), "
                              "'bench', 1, 3.0, 3.0 from n")
                   .arg(more)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
        q.exec(QStringLiteral("commit"));
    }
    const CDayClose::Names names = CDayClose::ReadNames();
    CDayClose close(books);
    const QDate today = QDate::currentDate();
    const QDate yearAgo = today.addYears(-1);
    QSqlQuery first(books->db());
    first.exec(QStringLiteral("select min(时间) from 主体表"));
    const QDate oldest = first.next() ? QDate::fromString(first.value(0).toString().left(10), Qt::ISODate) : today;
    first.finish();

    CJIBENdlg records;
    records.resize(1340, 680);
    records.show();
    QPushButton *refresh = records.findChild<QPushButton *>(QStringLiteral("1205"));

    qint64 lastOfToday = 0;
    {
        QSqlQuery q(books->db());
        q.exec(QStringLiteral("select max(编号) from 主体表"));
        lastOfToday = q.next() ? q.value(0).toLongLong() : 0;
    }
    std::vector<double> list, notice, noticedRow, readToday, readYear, readOldest, dialog, recorded;
    int settled = 0;
    // One round unmeasured, so that every measured one finds the file in the cache.
    for (int i = -1; i < runs; ++i) {
        const double l = timed([&] { refresh->click(); });
        const double n = timed([&] { records.RefreshToday(); });
        const double nr = timed([&] { records.ReadOrders({lastOfToday}); });
        const double t = timed([&] { settled = close.Read(today, QString(), names).settledCount; });
        const double y = timed([&] { close.Read(yearAgo, QString(), names); });
        const double o = timed([&] { close.Read(oldest, QString(), names); });
        const double d = timed([&] {
            CDayClosedlg dlg(books, true);
            dlg.show();
            QCoreApplication::processEvents();
        });
        const double r = timed([&] { close.Record(today, QString(), 100.0, QStringLiteral("bench"), QDateTime::currentDateTime(), names); });
        if (i < 0)
            continue;
        list.push_back(l);
        notice.push_back(n);
        noticedRow.push_back(nr);
        readToday.push_back(t);
        readYear.push_back(y);
        readOldest.push_back(o);
        dialog.push_back(d);
        recorded.push_back(r);
    }
    std::printf("day close on %s (books from %s), median of %d runs; %d settled orders today\n",
                qPrintable(QString::fromLocal8Bit(argv[1])), qPrintable(oldest.toString(Qt::ISODate)), runs, settled);
    std::printf("  records page, 刷新今日 (today's list)          %8.1f ms\n", median(list));
    std::printf("  %d orders today; another till's notice of one:\n", records.findChild<CReportList *>(QStringLiteral("1201"))->GetItemCount());
    std::printf("    the whole day read again                    %8.2f ms\n", median(notice));
    std::printf("    that order's row read again                 %8.2f ms\n", median(noticedRow));
    std::printf("  the figures of today                          %8.1f ms\n", median(readToday));
    std::printf("  the figures of %s                     %8.1f ms\n", qPrintable(yearAgo.toString(Qt::ISODate)),
                median(readYear));
    std::printf("  the figures of %s (first day)         %8.1f ms\n", qPrintable(oldest.toString(Qt::ISODate)),
                median(readOldest));
    std::printf("  日结报表 opened on today, shown               %8.1f ms\n", median(dialog));
    std::printf("  a close recorded (one transaction)            %8.1f ms\n", median(recorded));
    std::printf("  dialog / today's list %.2f\n", median(dialog) / median(list));
    return 0;
}
