// A till: the program's own start-up and pages (offscreen) on the books TAVO_BOOKS names,
// driven as a cashier would, for a test that runs two of them at once on one server.
//
//   tavo_tillapp <folder> <count>
//
// Logs in as TAVO_TILL_ACCOUNT (default Admin) with TAVO_TILL_PASSWORD (default pw), waits for the file TAVO_TILL_GO, enters <count> orders on the
// ordering page ("opened <id>" each), then waits until its open-order list shows <count>
// orders of the other till and settles each of them from that list ("settled <id>", or
// "gone <id>" with the message said). Ends with "done", or "failed <why>" and exit code 1.

#include "ADDdlg.h"
#include "BooksEvents.h"
#include "MainFrm.h"
#include "Pages.h"
#include "ReportList.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <cstdio>

namespace {

// A guard against a hang, not a measure of speed.
constexpr qint64 kGuardMs = 60000;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Runs the event loop (the other till's news come through it) until done() or the guard.
template<typename F>
bool waitUntil(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kGuardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void click(QWidget *page, int id)
{
    if (auto *b = page->findChild<QPushButton *>(QString::number(id)))
        b->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    if (argc != 3)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons buttons) {
        messages << text;
        // "仍用这个桌号吗？": the tills' own labels are taken.
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const QString account = qEnvironmentVariable("TAVO_TILL_ACCOUNT", QStringLiteral("Admin"));
    const QString password = qEnvironmentVariable("TAVO_TILL_PASSWORD", QStringLiteral("pw"));
    Ui::setModalHandler([&](QDialog *dialog) {
        if (dialog->objectName() == QStringLiteral("134")) {
            dialog->findChild<QLineEdit *>(QStringLiteral("1014"))->setText(account);
            dialog->findChild<QLineEdit *>(QStringLiteral("1015"))->setText(password);
        } else if (dialog->objectName() != QStringLiteral("192")) { // the checkout, closed at once
            return int(QDialog::Rejected);
        }
        dialog->show();
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return dialog->result();
    });

    CTavoApp tavo(Pages::factory(), folder);
    if (!tavo.InitInstance()) {
        say(QStringLiteral("failed start: ") + messages.join(QStringLiteral(" / ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
    auto *page = static_cast<CADDdlg *>(tavo.mainFrame()->view()->page(CTavoView::Ordering));
    QSet<qint64> mine;
    QObject::connect(page->Events(), &BooksEvents::orderOpened, page, [&](const OrderRow &order) {
        mine << order.number;
        say(QStringLiteral("opened %1").arg(order.number));
    });
    say(QStringLiteral("ready"));
    const QString go = qEnvironmentVariable("TAVO_TILL_GO");
    if (!waitUntil([&] { return go.isEmpty() || QFile::exists(go); }))
        return 1;

    for (int i = 0; i < count; ++i) {
        click(page, 1711);
        page->findChild<QComboBox *>(QStringLiteral("1543"))->setEditText(QStringLiteral("%1号桌").arg(i + 1));
        page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(QString::number(i + 1));
        click(page, 1030);
    }
    if (mine.size() != count) {
        say(QStringLiteral("failed open: ") + messages.join(QStringLiteral(" / ")));
        return 1;
    }
    CReportList *list = page->findChild<CReportList *>(QStringLiteral("1464"));
    const auto others = [&] {
        QList<qint64> ids;
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (!mine.contains(list->GetItemData(row)))
                ids << list->GetItemData(row);
        return ids;
    };
    if (!waitUntil([&] { return others().size() >= count; })) {
        say(QStringLiteral("failed: the other till's orders never showed (%1 of %2)").arg(others().size()).arg(count));
        return 1;
    }
    for (const qint64 id : others()) {
        messages.clear();
        list->SelectRow(list->FindItemData(id));
        emit list->rowClicked();
        click(page, 1522);
        say(QStringLiteral("%1 %2").arg(messages.isEmpty() ? QStringLiteral("settled") : QStringLiteral("gone")).arg(id));
    }
    say(QStringLiteral("done"));
    return 0;
}
