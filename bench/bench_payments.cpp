// Times the checkout's new actions from the input event to the frame on a copy of large
// books: a way of payment pressed (a typed amount, then the rest), 重新收款, AA answered,
// the checkout closed (its tenders stored), a reprint shown, 日结报表 read again with its
// ways of payment, and 交班 opened. Each is a mouse click through the real widgets, then
// the window painted; median and 95th percentile over the runs.
// Usage: tavo_bench_payments <books.uvu> [runs=40]

#include "ADDdlg.h"
#include "BenchBooks.h"
#include "DayClosedlg.h"
#include "DlgPrint.h"
#include "JIBENdlg.h"
#include "OrderBook.h"
#include "Operator.h"
#include "Pages.h"
#include "ReportList.h"
#include "Shiftdlg.h"
#include "Ui.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Replays orders from dishes to checkout on one ordering page and one records page kept for all
// runs, and times nine actions up to the painted window. The checkout's own steps run inside the
// modal handler, which is called while the click on 1522 is still under way. The reprint, day
// closing and shift windows are then built anew in each run. Times are gathered in a map under the
// names in order[], which also sets the order of printing. The verdict on the frame time is only
// printed; the exit status follows the messages counted.
struct Figure
{
    std::vector<double> ms;
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    // Nearest sample at or above the rank, without interpolation: of 40 samples, 0.95 gives index
    // 38, the 39th smallest. The std::min keeps q = 1.0 on the last sample instead of one past it.
    double at(double q) const
    {
        if (ms.empty())
            return 0.0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }
};

// From the click to the window painted again.
double clickToFrame(QWidget *button, QWidget *window)
{
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // repaint() paints at once, where update() would only queue the painting. processEvents() then
    // adds whatever the click left in the queue to the time.
    window->repaint();
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

// Both the object name and the widget type must match. A miss is printed by name and gives null.
template <typename T>
T *control(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        std::fprintf(stderr, "no control %s\n", name);
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the pages and the application that use the
    // copied books.
    BenchBooks world;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <books.uvu> [runs=40]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(5, atoi(argv[2])) : 40;
    if (!world.Copy(QString::fromLocal8Bit(argv[1])))
        return 1;
    Operator::set(QStringLiteral("bench"));
    int messages = 0;
    // The count decides the exit status: a single message in any run, warm-up included, makes it
    // 1.
    Ui::setMessageHandler([&messages](const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++messages;
        return QMessageBox::Ok;
    });

    // The handle is kept from a temporary COrderBook and serves the direct queries below as well
    // as the day closing and shift windows.
    const Database::Handle books = COrderBook().Connection();
    // Today's orders paid as a shop's are: a third by WeChat, a sixth by Alipay, the rest cash.
    {
        QSqlQuery q(books->db());
        // One transaction for the whole insert, committed before the pages are built.
        q.exec(QStringLiteral("begin"));
        // The remainder of 编号 by 6 picks the way: 0 is Alipay, 1 and 2 WeChat, 3 to 5 cash, so
        // order 601 (remainder 1) is WeChat. Each order is paid exactly, with no change, and
        // orders with a total of 0 get no row.
        q.exec(QStringLiteral("insert into 收款表 (单号, 桌位, 方式, 金额, 实收, 找零, 操作员, 时间) "
                              "select 编号, '1号', case 编号 % 6 when 0 then '支付宝' when 1 then '微信' when 2 then '微信' "
                              "else '现金' end, 合计, 合计, 0, 桌号, 时间 from 主体表 "
                              "where 时间 >= date('now', 'localtime') and 合计 <> 0"));
        q.exec(QStringLiteral("commit"));
    }

    CJIBENdlg records;
    CADDdlg page;
    Pages::linkOrdering(&page, &records, nullptr);
    page.resize(1340, 680);
    page.show();

    std::map<std::string, Figure> figures;
    // The keep() calls refer to these by index, so an inserted or moved name needs the indexes
    // below changed with it.
    const char *order[] = {"open the checkout (结账打印, settle, shown)", "10 typed, 现金 pressed", "微信 pressed (the rest)",
                           "重新收款", "AA of 3 answered", "关闭 (tenders stored, one transaction)",
                           "补打小票 shown (tenders read)", "日结报表 查看 (ways, clerks, 未记收款)", "交班 opened (the shift read)"};
    qint64 lastSettled = 0;
    bool measured = false;
    // Drops the sample during the warm-up pass; measured is captured by reference and set at the
    // top of each pass.
    const auto keep = [&](const char *what, double ms) {
        if (measured)
            figures[what].ms.push_back(ms);
    };
    QElapsedTimer opened;
    // One handler for every modal run: the checkout, and AA's question inside it.
    Ui::setModalHandler([&](QDialog *d) {
        // Reached from within the click on 3423, so this handler is then running inside itself.
        // The answer 3 matches the three ways pressed afterwards.
        if (auto *input = qobject_cast<QInputDialog *>(d)) {
            input->setIntValue(3);
            return int(QDialog::Accepted);
        }
        if (!qobject_cast<CDlgPrint *>(d))
            return int(QDialog::Rejected);
        // The handler takes the place of the dialog's own modal run, so the dialog has to be shown
        // and painted here.
        d->show();
        d->repaint();
        QCoreApplication::processEvents();
        // opened was started just before the click on 1522, so this figure holds the settling as
        // well as the dialog's first frame.
        keep(order[0], double(opened.nsecsElapsed()) / 1e6);
        auto *paid = control<QLineEdit>(d, "1278");
        // The typing itself is not timed, only the button that takes the amount.
        QTest::keyClicks(paid, QStringLiteral("10"));
        keep(order[1], clickToFrame(control<QPushButton>(d, "3401"), d));
        keep(order[2], clickToFrame(control<QPushButton>(d, "3402"), d));
        // The sequence matters: 3422 starts the collection over after the two payments above, so
        // the AA split that follows begins from an unpaid order.
        keep(order[3], clickToFrame(control<QPushButton>(d, "3422"), d));
        keep(order[4], clickToFrame(control<QPushButton>(d, "3423"), d));
        // One way for each of the three shares, untimed, so that closing the dialog has tenders to
        // store.
        for (const char *way : {"3402", "3401", "3403"})
            QTest::mouseClick(control<QPushButton>(d, way), Qt::LeftButton);
        keep(order[5], clickToFrame(control<QPushButton>(d, "1"), d));
        return d->result();
    });
    // Pass -1 warms pages and caches and is not kept: 40 runs make 41 passes and 40 samples.
    for (int run = -1; run < runs; ++run) {
        measured = run >= 0;
        // A fresh order of two dishes, finished and chosen.
        page.findChild<QPushButton *>(QStringLiteral("1711"))->click();
        page.findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(QStringLiteral("2"));
        page.findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(2)))->setEditText(QStringLiteral("1"));
        page.findChild<QPushButton *>(QStringLiteral("1030"))->click();
        CReportList *orders = page.findChild<CReportList *>(QStringLiteral("1464"));
        orders->SelectRow(orders->GetItemCount() - 1);
        emit orders->rowClicked();

        opened.start();
        page.findChild<QPushButton *>(QStringLiteral("1522"))->click();
        QSqlQuery q(books->db());
        // Takes the highest number as the order just settled, which holds because nothing else
        // adds orders to this copy meanwhile.
        q.exec(QStringLiteral("select max(编号) from 主体表"));
        lastSettled = q.next() ? q.value(0).toLongLong() : 0;
        // Ends the read on the shared connection, so the open statement does not hang over the
        // windows that use it next.
        q.finish();

        {
            QElapsedTimer t;
            // Started before construction, so looking the order up and building the window count
            // too.
            t.start();
            CDlgPrint reprint;
            reprint.SetReprint(*COrderBook().Find(lastSettled));
            reprint.show();
            reprint.repaint();
            QCoreApplication::processEvents();
            keep(order[6], double(t.nsecsElapsed()) / 1e6);
        }
        {
            CDayClosedlg day(books, true);
            day.show();
            QCoreApplication::processEvents();
            // Only the click on read is timed; building and first showing the window are left out.
            keep(order[7], clickToFrame(control<QPushButton>(&day, "read"), &day));
        }
        {
            QElapsedTimer t;
            t.start();
            CShiftdlg shift(books);
            shift.show();
            shift.repaint();
            QCoreApplication::processEvents();
            keep(order[8], double(t.nsecsElapsed()) / 1e6);
        }
    }

    QSqlQuery count(books->db());
    // Counted after the runs, so the orders they added are included.
    count.exec(QStringLiteral("select count(*) from 主体表"));
    const qint64 orders = count.next() ? count.value(0).toLongLong() : 0;
    count.finish();
    std::printf("payments on %s (%lld orders), %d runs; median and 95th percentile, ms (one frame: 16.7)\n",
                argv[1], static_cast<long long>(orders), runs);
    bool within = true;
    for (const char *what : order) {
        const Figure &f = figures[what];
        std::printf("  %8.2f %8.2f  %s\n", f.median(), f.p95(), what);
        // One action at 16.7 ms or more at the 95th percentile turns the verdict; medians play no
        // part in it.
        within = within && f.p95() < 16.7;
    }
    std::printf("%s\n", within ? "every action within one frame at the 95th percentile" : "SOME ACTION TAKES MORE THAN A FRAME");
    return messages == 0 ? 0 : 1;
}
