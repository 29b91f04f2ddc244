// A till as a process of its own: the program's start-up and pages (offscreen) on the books
// TAVO_BOOKS names, driven as a cashier would, for a test that stops the server under two of
// them in the middle of a rush.
//
//   tavo_offlinetill <folder> <till> rush     opens 5 orders ("opened <i> <id>"), says
//                                             "online", waits for TAVO_TILL_GO2, then takes 20
//                                             actions ("ack open <i>", "ack settle <i>"), says
//                                             "rushed", and waits until all went over
//   tavo_offlinetill <folder> <till> resume   starts again and waits until all went over
//
// Order i of till t has i + 1 of the first dish and t + 1 of the second. Ends with "handed",
// or "failed <why>" and exit code 1. Logs in as TAVO_TILL_ACCOUNT with TAVO_TILL_PASSWORD; the
// first phase waits for the file TAVO_TILL_GO first.

#include "ADDdlg.h"
#include "MainFrm.h"
#include "OfflineTill.h"
#include "Pages.h"
#include "Profile.h"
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
#include <QThread>
#include <QSqlQuery>

#include <cstdio>

namespace {

constexpr qint64 kGuardMs = 90000;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    if (argc != 4)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int till = QByteArray(argv[2]).toInt();
    const bool rush = QByteArray(argv[3]) == "rush";
    Profile::setApplication(QStringLiteral("tavo"));
    Profile::WriteProfileString(QStringLiteral("离线"), QStringLiteral("收银台"), QString::number(till));
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons buttons) {
        messages << text;
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const QString account = qEnvironmentVariable("TAVO_TILL_ACCOUNT");
    const QString password = qEnvironmentVariable("TAVO_TILL_PASSWORD");
    Ui::setModalHandler([&](QDialog *dialog) {
        if (dialog->objectName() == QStringLiteral("134")) {
            dialog->findChild<QLineEdit *>(QStringLiteral("1014"))->setText(account);
            dialog->findChild<QLineEdit *>(QStringLiteral("1015"))->setText(password);
        } else {
            return int(QDialog::Rejected); // the checkout, closed at once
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
    auto *offline = page->findChild<COfflineTill *>();
    if (!offline) {
        say(QStringLiteral("failed: no offline till"));
        return 1;
    }
    auto *list = page->findChild<CReportList *>(QStringLiteral("1464"));
    const auto click = [page](int id) { page->findChild<QPushButton *>(QString::number(id))->click(); };
    // An order is found in the list by what it holds: i + 1 of the first dish.
    std::map<int, qint64> ids;
    const auto enter = [&](int i) {
        const int before = list->GetItemCount();
        click(1711);
        page->findChild<QComboBox *>(QStringLiteral("1543"))->setEditText(QStringLiteral("%1号").arg(i % 12 + 1));
        page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(QString::number(i + 1));
        page->findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(2)))->setEditText(QString::number(till + 1));
        click(1030);
        if (list->GetItemCount() != before + 1)
            return false;
        ids[i] = list->GetItemData(before);
        return true;
    };
    const auto settle = [&](int i) {
        const int row = list->FindItemData(ids[i]);
        if (row < 0)
            return false;
        list->SelectRow(row);
        emit list->rowClicked();
        click(1522);
        return list->FindItemData(ids[i]) < 0;
    };
    say(QStringLiteral("ready"));
    if (rush) {
        const QString go = qEnvironmentVariable("TAVO_TILL_GO");
        if (!waitUntil([&] { return QFile::exists(go); }))
            return 1;
        for (int i = 0; i < 5; ++i) {
            if (!enter(i)) {
                say(QStringLiteral("failed open %1: ").arg(i) + messages.join(QStringLiteral(" / ")));
                return 1;
            }
            say(QStringLiteral("opened %1 %2").arg(i).arg(ids[i]));
        }
        // The kept copy holds them before the server goes.
        const auto kept = [&] {
            QSqlQuery q = Database::run(*offline->Journal().Connection(),
                                        QStringLiteral("select count(*) from [主体表] where [编号] in (%1,%2,%3,%4,%5)")
                                            .arg(ids[0]).arg(ids[1]).arg(ids[2]).arg(ids[3]).arg(ids[4]));
            return q.next() ? q.value(0).toInt() : -1;
        };
        if (!waitUntil([&] { return kept() == 5; })) {
            say(QStringLiteral("failed: the kept copy holds %1 orders").arg(kept()));
            return 1;
        }
        say(QStringLiteral("online"));
        const QString go2 = qEnvironmentVariable("TAVO_TILL_GO2");
        if (!waitUntil([&] { return QFile::exists(go2); }))
            return 1;
        // The rush: each action said once it is acknowledged, whether the server is there yet
        // or not.
        for (int i = 5; i < 20; ++i) {
            // A rush at a counter, not a loop: some actions before the server goes, some after.
            QElapsedTimer pace;
            pace.start();
            waitUntil([&] { return pace.elapsed() >= 60; });
            if (!enter(i)) {
                say(QStringLiteral("failed open %1: ").arg(i) + messages.join(QStringLiteral(" / ")));
                return 1;
            }
            say(QStringLiteral("ack open %1").arg(i));
            if (i % 3 == 0) {
                const int which = i / 3 - 2; // 0, 1, 2, 3, 4: the online ones
                if (!settle(which)) {
                    QSqlQuery q = Database::run(*offline->Journal().Connection(), QStringLiteral("select group_concat([编号]) from [主体表]"));
                    say(QStringLiteral("failed settle %1 (%2; the journal holds %3): ").arg(which).arg(ids[which]).arg(q.next() ? q.value(0).toString() : QString())
                        + messages.join(QStringLiteral(" / ")));
                    return 1;
                }
                say(QStringLiteral("ack settle %1").arg(which));
            }
        }
        say(QStringLiteral("rushed %1").arg(offline->Offline() ? QStringLiteral("offline") : QStringLiteral("online")));
    }
    if (!waitUntil([&] { return !offline->Offline() && offline->Waiting() == 0; })) {
        say(QStringLiteral("failed: still waiting %1").arg(offline->Waiting()));
        return 1;
    }
    say(QStringLiteral("handed %1").arg(offline->Conflicts()));
    return 0;
}
