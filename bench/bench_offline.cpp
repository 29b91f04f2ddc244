// An offline till's actions from the input event to the frame: "完成点菜" and "结账打印"
// clicked on the ordering page of a till whose server is gone, each written into its journal
// (one transaction, WAL, synchronous=FULL), the window painted after it.
// Usage: tavo_bench_offline <books.uvu> [actions=200]
// The journal's kept copy is taken from a copy of the books (a shop's five years of books:
// build/bench.uvu), standing in for the server; the original is never written.

#include "ADDdlg.h"
#include "BooksEvents.h"
#include "DBException.h"
#include "DataSource.h"
#include "Database.h"
#include "JIBENdlg.h"
#include "Journal.h"
#include "KeptCopy.h"
#include "OfflineStart.h"
#include "OfflineTill.h"
#include "Operator.h"
#include "Pages.h"
#include "Profile.h"
#include "ReportList.h"
#include "Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-34s n=%zu  p50 %.2f ms  p95 %.2f ms  max %.2f ms\n", what, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.95), percentile(ms, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <books.uvu> [actions=200]\n", argv[0]);
        return 2;
    }
    const int actions = argc > 2 ? std::max(10, atoi(argv[2])) : 200;
    Profile::setApplication(u"tavo"_s);
    const QString books = home.filePath(u"books.uvu"_s);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), books)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 2;
    }
    // A server nobody listens on: the till's checks fail at once, as for a server switched off.
    const QString server = u"postgresql:///tavo?host=%1&port=1"_s.arg(home.filePath(u"nosocket"_s));
    try {
        Profile::WriteProfileString(u"离线"_s, u"收银台"_s, u"1"_s);
        const Database::Handle journal = COfflineJournal::OpenFile(COfflineJournal::PathFor(server));
        QElapsedTimer copy;
        copy.start();
        KeptCopy::Take(Database::open(books), journal);
        std::printf("kept copy from the books: %.1f ms\n", double(copy.nsecsElapsed()) / 1e6);
        OfflineStart::Begin(server);
        DataSource::useInThisProcess(u"rovaze"_s, journal->path());
    } catch (const CDBException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    Operator::set(u"小王"_s);
    Ui::setMessageHandler([](const QString &, QMessageBox::StandardButtons buttons) {
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    Ui::setModalHandler([](QDialog *) { return int(QDialog::Rejected); }); // the checkout, closed at once

    QMainWindow window;
    window.setStatusBar(new QStatusBar(&window));
    auto *page = new CADDdlg(&window);
    window.setCentralWidget(page);
    CJIBENdlg records;
    auto *events = new BooksEvents(page);
    Pages::linkOrdering(page, &records, nullptr, events);
    COfflineTill *till = Pages::linkOffline(page, &window, events);
    if (!till || !till->Offline()) {
        std::fprintf(stderr, "the till did not start offline\n");
        return 1;
    }
    window.resize(1366, 768);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *table = page->findChild<QComboBox *>(u"1543"_s);
    auto *qty = page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)));
    auto *list = page->findChild<CReportList *>(u"1464"_s);
    const auto button = [page](int id) { return page->findChild<QPushButton *>(QString::number(id)); };
    // From the click to the painted window.
    const auto timed = [&window](QPushButton *b) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(b, Qt::LeftButton);
        window.repaint();
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> finish, settle;
    for (int i = 0; i < actions + 5; ++i) {
        QTest::mouseClick(button(1711), Qt::LeftButton);
        table->setEditText(u"%1号"_s.arg(i % 12 + 1));
        qty->setEditText(QString::number(i % 5 + 1));
        const double f = timed(button(1030));
        list->SelectRow(list->GetItemCount() - 1);
        emit list->rowClicked();
        const double s = timed(button(1522));
        if (i >= 5) { // the first ones warm the page
            finish.push_back(f);
            settle.push_back(s);
        }
        QCoreApplication::processEvents();
    }
    report("完成点菜 offline, click to frame", finish);
    report("结账打印 offline, click to frame", settle);
    std::printf("journal entries waiting: %d\n", till->Waiting());
    return till->Waiting() == 2 * (actions + 5) ? 0 : 1;
}
