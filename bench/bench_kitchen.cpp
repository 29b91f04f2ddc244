// Times the ordering page's notes and kitchen slips on a shop's books, from the input event
// to the frame that shows its result: "备注" with a quick note ticked, "完成点菜" of an order
// with notes for two kitchen printers, "完成修改" adding a dish, "删除点菜" (退单),
// "重打厨房单" on a loaded order; and the longest the window's event loop waited while the
// slips went to the printers.
// Usage: tavo_bench_kitchen <books.uvu> [rounds=40]
// The printers are the CUPS queue BENCH_KITCHEN_QUEUE (TAVO_KITCHEN_NOODLE by default;
// scripts/start-cups.sh makes it) for noodles and soups. The books are copied first.

#include "ADDdlg.h"
#include "DataSource.h"
#include "JIBENdlg.h"
#include "KitchenPrint.h"
#include "Operator.h"
#include "OrderKitchen.h"
#include "Pages.h"
#include "ReportList.h"
#include "Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Timing
{
    const char *what;
    std::vector<double> ms;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// From the click on widget to the frame painted with what it did.
double clickToFrame(QWidget *widget, QWidget *window)
{
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(widget, Qt::LeftButton);
    window->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <books.uvu> [rounds=40]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/devov.uvu");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(QStringLiteral("rovaze"), db, dir.path());
    Operator::set(QStringLiteral("bench"));
    int messages = 0;
    Ui::setMessageHandler([&](const QString &, QMessageBox::StandardButtons buttons) {
        ++messages;
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    bool tick = true;
    Ui::setModalHandler([&tick](QDialog *d) {
        // A quick note ticked, or unticked, and 确定.
        if (auto *box = d->findChild<QCheckBox *>(QStringLiteral("3546")))
            box->setChecked(tick);
        if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("3507")))
            ok->click();
        return d->result();
    });
    const QString queue = qEnvironmentVariable("BENCH_KITCHEN_QUEUE", QStringLiteral("TAVO_KITCHEN_NOODLE"));
    KitchenPrint::Printer noodles, soups;
    noodles.name = QStringLiteral("面档");
    soups.name = QStringLiteral("炖罐");
    noodles.queue = soups.queue = queue;
    noodles.all = soups.all = false;
    noodles.groups = {2};
    soups.groups = {3};
    KitchenPrint::save({noodles, soups});

    auto records = std::make_unique<CJIBENdlg>();
    auto page = std::make_unique<CADDdlg>();
    Pages::linkOrdering(page.get(), records.get(), nullptr);
    page->resize(1024, 700);
    page->show();
    QApplication::processEvents();
    COrderKitchen *kitchen = page->Kitchen();
    auto button = [&page](int id) { return page->findChild<QPushButton *>(QString::number(id)); };
    auto qty = [&page](int slot) { return page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(slot))); };
    CReportList *list = page->findChild<CReportList *>(QStringLiteral("1464"));

    Timing note{"备注 (quick note ticked)", {}};
    Timing finish{"完成点菜 with notes, two kitchen slips", {}};
    Timing modify{"完成修改 adding a dish (加菜 slip)", {}};
    Timing reprint{"重打厨房单 on a loaded order", {}};
    Timing withdraw{"删除点菜 (退单 slip)", {}};
    double longestStall = 0.0;
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, double(beat.nsecsElapsed()) / 1e6);
        beat.restart();
    });
    auto drain = [&] {
        // The slips go to the printers while the loop runs.
        beat.restart();
        heartbeat.start();
        QElapsedTimer t;
        t.start();
        while ((kitchen->Busy() || t.elapsed() < 20) && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        heartbeat.stop();
    };

    for (int r = 0; r < rounds + 1; ++r) {
        const bool timed = r > 0; // one round warms up
        button(1711)->click();
        qty(1)->setEditText(QStringLiteral("2"));
        qty(10)->setEditText(QStringLiteral("1"));
        qty(17)->setEditText(QStringLiteral("1"));
        qty(10)->setFocus();
        tick = true;
        const double n = clickToFrame(button(3501), page.get());
        const double f = clickToFrame(button(1030), page.get());
        drain();
        const qint64 id = list->GetItemData(list->GetItemCount() - 1);
        list->SelectRow(list->GetItemCount() - 1);
        emit list->rowClicked();
        button(1800)->click();
        qty(10)->setEditText(QStringLiteral("2"));
        const double m = clickToFrame(button(1472), page.get());
        drain();
        list->SelectRow(list->FindItemData(id));
        emit list->rowClicked();
        const double p = clickToFrame(button(3503), page.get());
        drain();
        const double d = clickToFrame(button(1473), page.get());
        drain();
        if (timed) {
            note.ms.push_back(n);
            finish.ms.push_back(f);
            modify.ms.push_back(m);
            reprint.ms.push_back(p);
            withdraw.ms.push_back(d);
        } else {
            longestStall = 0.0;
        }
    }
    std::printf("%d rounds on %s, kitchen printers on %s (%d messages)\n", rounds, argv[1], qPrintable(queue), messages);
    std::printf("%-44s %8s %8s %8s\n", "action, input event to frame", "median", "p95", "max");
    for (const Timing *t : {&note, &finish, &modify, &reprint, &withdraw})
        std::printf("%-44s %6.2f ms %6.2f ms %6.2f ms\n", t->what, percentile(t->ms, 0.5), percentile(t->ms, 0.95),
                    percentile(t->ms, 1.0));
    std::printf("longest wait of the window's event loop while slips printed: %.2f ms\n", longestStall);
    std::printf("slips waiting at the end: %d\n", kitchen->WaitingCount());
    return 0;
}
