// Times the ordering and records pages on a database: page start-up, today's list,
// the table overview, a one-year query, and finishing plus settling one order.
// Usage: tavo_bench_pages <database.uvu> [runs=3]
// The database is copied to a temp dir first; the original is never written.

#include "ADDdlg.h"
#include "Pages.h"
#include "TablePanel.h"
#include "DataSource.h"
#include "FINDdlg.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "ReportList.h"
#include "Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Runs the ordering and records pages through six timed steps per run against a private copy of
// the database, and prints the median of each step. Each run builds both pages anew, so start-up
// is measured every time, while all runs share the one copied database. Dialogs and messages are
// answered by handlers in place of a user. The exit status is 0 only if no message came up.
struct Timing
{
    const char *what;
    std::vector<double> ms;
};

// Takes the vector by value, so sorting leaves the caller's samples in run order. An even count
// gives the upper of the two middle values: for 4 samples, index 2, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Settings written during the run go to the temp dir and vanish with it, so the user's own
    // stay untouched.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <database.uvu> [runs=3]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number, so "abc" and "0" both end up as one run.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/devov.uvu");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    // QFile::copy carries the source's permissions over; without this the copy of a read-only
    // database could not take the order written in each run.
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(QStringLiteral("rovaze"), db, dir.path());
    Operator::set(QStringLiteral("bench"));
    // Messages are collected and answered with OK, so no run waits for a user.
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    // On 10 May 2024 this is 11 May 2023, so a range up to today holds one year without counting
    // 10 May twice.
    QDate yearFrom = QDate::currentDate().addYears(-1).addDays(1);

    Timing recordsStart{"records page start-up (today's list)", {}};
    Timing orderingStart{"ordering page start-up (open orders)", {}};
    Timing yearQuery{"one-year query listed", {}};
    Timing finishSettle{"finish + settle one order", {}};
    Timing overview{"table overview after an action (open orders read)", {}};
    Timing overviewAll{"table overview read again (tables and open orders)", {}};
    int yearRows = 0;
    int todayRows = 0;

    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        auto records = std::make_unique<CJIBENdlg>();
        recordsStart.ms.push_back(t.nsecsElapsed() / 1e6);
        todayRows = records->findChild<CReportList *>(QStringLiteral("1201"))->GetItemCount();

        t.restart();
        // Declared after records and so destroyed before it, which keeps the records page alive as
        // long as the page linked to it.
        auto page = std::make_unique<CADDdlg>();
        Pages::linkOrdering(page.get(), records.get(), nullptr);
        orderingStart.ms.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        page->TablePanel()->refreshOrders();
        overview.ms.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        page->TablePanel()->refresh();
        overviewAll.ms.push_back(t.nsecsElapsed() / 1e6);

        // Fills in the find dialog as a user would, and hands back the result its own button set.
        // The handler must be in place before the click on 1203 below.
        Ui::setModalHandler([&](QDialog *d) {
            if (auto *find = qobject_cast<CFINDdlg *>(d)) {
                find->findChild<QDateEdit *>(QStringLiteral("1025"))->setDate(yearFrom);
                find->findChild<QLineEdit *>(QStringLiteral("1546"))->clear();
                find->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return d->result();
            }
            // Other dialogs are closed at once, so the settle step does not wait for input.
            return int(QDialog::Rejected);
        });
        t.restart();
        records->findChild<QPushButton *>(QStringLiteral("1203"))->click();
        // The click can return before the rows are there. Running events until QueryComplete()
        // makes the figure cover the whole listing and not just the click.
        while (!records->QueryComplete())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        yearQuery.ms.push_back(t.nsecsElapsed() / 1e6);
        yearRows = records->findChild<CReportList *>(QStringLiteral("1202"))->GetItemCount();

        t.restart();
        page->findChild<QPushButton *>(QStringLiteral("1711"))->click();
        page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(QStringLiteral("2"));
        page->findChild<QPushButton *>(QStringLiteral("1030"))->click();
        CReportList *orders = page->findChild<CReportList *>(QStringLiteral("1464"));
        // Chooses the last row and emits rowClicked by hand, standing in for a mouse click, so
        // that 1522 has an order to act on.
        orders->SelectRow(orders->GetItemCount() - 1);
        emit orders->rowClicked();
        page->findChild<QPushButton *>(QStringLiteral("1522"))->click();
        finishSettle.ms.push_back(t.nsecsElapsed() / 1e6);
    }

    QTextStream out(stdout);
    // Integer division rounds down to whole megabytes, so 5.9 MB prints as 5. The row counts are
    // those of the last run.
    out << "database: " << argv[1] << "  (" << QFileInfo(QString::fromLocal8Bit(argv[1])).size() / 1024 / 1024
        << " MB, today's list " << todayRows << " rows, one-year query " << yearRows << " rows)\n";
    for (const Timing *t : {&recordsStart, &orderingStart, &overview, &overviewAll, &yearQuery, &finishSettle})
        out << QStringLiteral("  %1 ms  %2\n").arg(median(t->ms), 8, 'f', 1).arg(QString::fromLatin1(t->what));
    if (!messages.isEmpty())
        out << "messages: " << messages.join(QStringLiteral(" | ")) << "\n";
    return messages.isEmpty() ? 0 : 1;
}
