// Times "换桌", "并单" and "分单" on the ordering page, each from the person's last click (the
// dialog's button, or the item of a table's menu on the overview) to the frame that shows the
// page after the move: the books written, the list and the overview following, painted.
// Usage: tavo_bench_moves <books.uvu> [samples=30]
// The books are copied to a temp dir first; the original is never written.

#include "ADDdlg.h"
#include "DataSource.h"
#include "JIBENdlg.h"
#include "MoveDialogs.h"
#include "Operator.h"
#include "OrderBook.h"
#include "Pages.h"
#include "ReportList.h"
#include "TablePanel.h"
#include "Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Tells when the window has drawn a frame: Qt paints a window's widgets and flushes them on
// the update request it posts to the window's top widget.
class FrameWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return false;
    }
    int frames = 0;
};

struct Timing
{
    QString what;
    std::vector<double> ms;
    double at(double share) const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(share * double(v.size())))];
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <books.uvu> [samples=30]\n", argv[0]);
        return 2;
    }
    const int samples = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    QTemporaryDir dir;
    const QString db = dir.path() + u"/devov.uvu"_s;
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(u"rovaze"_s, db, dir.path());
    Operator::set(u"bench"_s);
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Yes;
    });

    CJIBENdlg records;
    CADDdlg page;
    Pages::linkOrdering(&page, &records, nullptr);
    page.resize(1366, 700);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) {
        std::fprintf(stderr, "the page never showed\n");
        return 1;
    }
    FrameWatch watch;
    page.installEventFilter(&watch);
    CReportList *list = page.findChild<CReportList *>(u"1464"_s);
    const auto button = [&page](int id) { return page.findChild<QPushButton *>(QString::number(id)); };
    const auto click = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); };
    const auto clickRow = [](QAbstractItemView *v, int row) {
        const QModelIndex index = v->model()->index(row, 2);
        v->scrollTo(index);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
    };
    const auto enter = [&](const QString &table, int qty) {
        click(button(1711));
        page.findChild<QComboBox *>(u"1543"_s)->setEditText(table);
        page.findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(QString::number(qty));
        page.findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(2)))->setEditText(u"1"_s);
        click(button(1030));
        return list->GetItemData(list->GetItemCount() - 1);
    };
    const auto load = [&](qint64 id) { clickRow(list, list->FindItemData(id)); };
    // The frame after the click: events run until the window has drawn once more.
    QElapsedTimer clock;
    qint64 started = 0;
    const auto mark = [&] {
        QCoreApplication::processEvents();
        watch.frames = 0;
        started = clock.nsecsElapsed();
    };
    const auto framed = [&](Timing &t) {
        // A move from the overview acts once its menu has let go of the click; each move
        // leaves the page idle.
        while (page.State().mode != COrderingState::Mode::Idle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        watch.frames = 0;
        page.update();
        while (watch.frames == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        t.ms.push_back(double(clock.nsecsElapsed() - started) / 1e6);
    };
    const auto menuItem = [&](const QString &table, int item) {
        QPushButton *tile = page.TablePanel()->Button(table);
        const QPoint at = tile->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile->mapToGlobal(at));
        QApplication::sendEvent(tile, &event);
        QMenu *menu = nullptr;
        while (!(menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QAction *action = menu->findChild<QAction *>(QString::number(item));
        if (!action) {
            std::fprintf(stderr, "no item %d on the menu of %s\n", item, qPrintable(table));
            std::exit(1);
        }
        mark();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
    const auto okClicked = [&](QDialog *d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            std::fprintf(stderr, "a dialog never showed\n");
        QPushButton *ok = d->findChild<QPushButton *>(u"1"_s);
        mark();
        QTest::mouseClick(ok, Qt::LeftButton);
        d->hide();
        return d->result();
    };

    Timing moveTyped{u"换桌, typed (换桌 button of the dialog)"_s, {}};
    Timing moveOverview{u"换桌 on the overview (table menu)"_s, {}};
    Timing joinList{u"并单 from the list (并单 button of the dialog)"_s, {}};
    Timing joinOverview{u"并单 on the overview (table menu)"_s, {}};
    Timing split{u"分单 (分单 button of the dialog)"_s, {}};
    clock.start();
    for (int i = 0; i < samples; ++i) {
        const qint64 a = enter(u"10号"_s, 3);
        const qint64 b = enter(u"11号"_s, 1);

        load(a);
        Ui::setModalHandler([&](QDialog *d) {
            d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"12号"_s);
            return okClicked(d);
        });
        click(button(3601));
        framed(moveTyped);
        const bool typedMoved = page.Book().TableOf(a) == u"12号"_s;

        load(a);
        menuItem(u"9号"_s, 3651);
        framed(moveOverview);
        if (!typedMoved || page.Book().TableOf(a) != u"9号"_s) {
            std::fprintf(stderr, "a move did not happen\n");
            return 1;
        }

        load(a);
        Ui::setModalHandler([&](QDialog *d) {
            auto *split = d->findChild<QTableWidget *>(u"3631"_s);
            QTest::mouseClick(split->viewport(), Qt::LeftButton, {}, split->visualItemRect(split->item(0, 0)).center());
            d->findChild<QComboBox *>(u"3635"_s)->setEditText(u"外卖"_s);
            return okClicked(d);
        });
        click(button(3603));
        framed(split);
        const qint64 splitOff = list->GetItemData(list->GetItemCount() - 1);

        load(splitOff);
        Ui::setModalHandler([&](QDialog *d) {
            auto *others = d->findChild<CReportList *>(u"3621"_s);
            others->SelectRow(others->FindItemData(a));
            return okClicked(d);
        });
        click(button(3602));
        framed(joinList);

        load(a);
        menuItem(u"11号"_s, 3652);
        framed(joinOverview);

        // Each move did what it was timed for: a went to 12号 and 9号, gave part of itself to
        // a new order, took it back and joined b.
        if (list->FindItemData(a) >= 0 || list->FindItemData(splitOff) >= 0 || splitOff <= b
            || page.Book().TableOf(b) != u"11号"_s) {
            std::fprintf(stderr, "a move did not happen\n");
            return 1;
        }
        // What is left goes, so that every sample meets the same open orders.
        page.Book().Delete(b);
        page.RefreshOpenOrders();
    }

    QTextStream out(stdout);
    out << "books: " << argv[1] << "  (" << QFileInfo(QString::fromLocal8Bit(argv[1])).size() / 1024 / 1024 << " MB, "
        << list->GetItemCount() << " open orders listed), " << samples << " samples each, ms from the click to the frame\n";
    out << "    p50      p95      max  move\n";
    bool under = true;
    for (const Timing *t : {&moveTyped, &moveOverview, &joinList, &joinOverview, &split}) {
        out << QStringLiteral("%1 %2 %3  %4\n").arg(t->at(0.5), 7, 'f', 1).arg(t->at(0.95), 8, 'f', 1).arg(t->at(1.0), 8, 'f', 1).arg(t->what);
        under = under && t->at(0.95) < 16.7;
    }
    out << (under ? "every move under 16.7 ms at p95\n" : "a move over 16.7 ms at p95\n");
    if (!messages.isEmpty())
        out << "messages: " << messages.join(u" | "_s) << "\n";
    return messages.isEmpty() ? 0 : 1;
}
