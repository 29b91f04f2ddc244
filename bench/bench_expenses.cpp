// Times the expense records page on a database: its start-up, "刷新本月" and a one-year
// query, each beside the same read done straight through the sqlite3 C API (every column
// of every row of the range stepped and read, nothing shown).
// Usage: tavo_bench_expenses <database.uvu> [runs=5]
// The database is copied to a temp dir first; the original is never written.

#include "DataSource.h"
#include "ExpenseBook.h"
#include "JIBENdlg1.h"
#include "ReportList.h"
#include "Recordset.h"
#include "Ui.h"
#include "findzc.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One measured operation: ms gains a sample per run, while rows keeps only the count of the last
// run.
struct Timing
{
    QString what;
    std::vector<double> ms;
    int rows = 0;
};

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: with 4 samples, index 2 of the sorted list.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The page's statement, read row by row with every column fetched; returns the rows.
int rawRead(sqlite3 *db, const QString &statement)
{
    const QByteArray sql = translateDateLiterals(statement).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // A statement that fails to prepare returns -1, which stays distinct from the 0 of an empty
    // range.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    int rows = 0;
    // Volatile keeps the compiler from dropping the column reads, whose values nothing else uses.
    static volatile double sink = 0.0; // the values are read, as a list would
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Text counts by its length in bytes; other types are converted to a double, a NULL
            // giving 0.0.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(stmt, c);
            else
                sink += sqlite3_column_double(stmt, c);
        }
    }
    // Must come before the connection is closed: sqlite3_close refuses while a statement is still
    // open.
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the environment has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <database.uvu> [runs=5]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number, so "abc" and "0" both end as one run and each
    // median has a sample.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/devov.uvu");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    // QFile::copy carries the source's permissions over, so a read-only original would otherwise
    // leave a copy that cannot be written.
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(QStringLiteral("rovaze"), db, dir.path());
    QStringList messages;
    // Answers each message at once, since nobody is there to click; the texts are kept for the
    // report and the exit code.
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });

    const QDate today = QDate::currentDate();
    const QDate monthFrom(today.year(), today.month(), 1);
    // Both ends count, hence the added day: for 2023-06-15 the range starts on 2022-06-16 and
    // covers 365 days.
    const QDate yearFrom = today.addYears(-1).addDays(1);
    // Stands in for the person at the query dialog: fills in both dates and clicks its button.
    // This runs inside the click on 1012, so its time is part of the one-year figure.
    Ui::setModalHandler([&](QDialog *d) {
        d->findChild<QDateEdit *>(QStringLiteral("1550"))->setDate(yearFrom);
        d->findChild<QDateEdit *>(QStringLiteral("1551"))->setDate(today);
        d->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return d->result();
    });

    Timing start{QStringLiteral("records page start-up (this month listed)"), {}};
    Timing month{QStringLiteral("刷新本月"), {}};
    Timing year{QStringLiteral("one-year query listed"), {}};
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // A new page for each run, so that start-up is measured every time; it is destroyed at the
        // end of the round, after the last sample is taken.
        auto page = std::make_unique<CJIBENdlg1>();
        start.ms.push_back(t.nsecsElapsed() / 1e6);
        start.rows = page->findChild<CReportList *>(QStringLiteral("1005"))->GetItemCount();

        t.restart();
        page->findChild<QPushButton *>(QStringLiteral("1016"))->click();
        month.ms.push_back(t.nsecsElapsed() / 1e6);
        month.rows = page->findChild<CReportList *>(QStringLiteral("1005"))->GetItemCount();

        t.restart();
        page->findChild<QPushButton *>(QStringLiteral("1012"))->click();
        year.ms.push_back(t.nsecsElapsed() / 1e6);
        year.rows = page->findChild<CReportList *>(QStringLiteral("1005"))->GetItemCount();
    }

    // The same reads, straight through SQLite on a connection of its own.
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(db));
        return 1;
    }
    // The page's own row cap, so that the raw reads stop at the same number of rows.
    const int limit = CJIBENdlg1::kMaxRows;
    Timing rawMonth{QStringLiteral("sqlite3 C API, this month's rows"), {}};
    Timing rawYear{QStringLiteral("sqlite3 C API, one year's rows"), {}};
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The end is passed as the day after today, whereas the dialog is given today itself.
        rawMonth.rows = rawRead(raw, CExpenseBook::RangeStatement(monthFrom, today.addDays(1), limit));
        rawMonth.ms.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        rawYear.rows = rawRead(raw, CExpenseBook::RangeStatement(yearFrom, today.addDays(1), limit));
        rawYear.ms.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(raw);

    QTextStream out(stdout);
    out << "database: " << argv[1] << "  (" << QFileInfo(QString::fromLocal8Bit(argv[1])).size() / 1024 / 1024
        << " MB), median of " << runs << " runs\n";
    // Each raw read follows the page action it is compared with; start-up and 刷新本月 share the
    // month's.
    for (const Timing *t : {&start, &month, &rawMonth, &year, &rawYear})
        out << QStringLiteral("  %1 ms  %2 rows  %3\n").arg(median(t->ms), 8, 'f', 1).arg(t->rows, 5).arg(t->what);
    if (!messages.isEmpty())
        out << "messages: " << messages.join(QStringLiteral(" | ")) << "\n";
    return messages.isEmpty() ? 0 : 1;
}
