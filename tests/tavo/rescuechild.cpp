// A till as the program runs it (the application object, its start-up, its watch on the
// books), its dialogs and message boxes answered on stdout instead of on a screen:
//
//   tavo_rescuechild <program dir>
//
// Logs in as Admin/pw, stores three open orders through the shared connection and says
// "open <id>" for each once it is stored, then "ready", and runs until the program ends
// itself. Every message box is written as one line "said <text>" (line breaks as "|").
#include "Database.h"
#include "OrderBook.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavo_rescuechild <program dir>\n");
        return 3;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    Ui::setMessageHandler([](const QString &text, QMessageBox::StandardButtons buttons) {
        say(u"said "_s + QString(text).replace(u'\n', u'|'));
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    Ui::setModalHandler([](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"Admin"_s);
        edits.value(1)->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });

    CTavoView::PageFactory pages;
    pages.create = [](int, CTavoView *view) { return new QWidget(view); };
    pages.link = [](CTavoView *) {};
    CTavoApp tavo(pages, dir);
    if (!tavo.InitInstance())
        return tavo.exitCode();

    QTimer start;
    QObject::connect(&start, &QTimer::timeout, &app, [&] {
        if (tavo.checking() || tavo.backingUp())
            return;
        start.stop();
        COrderBook book(Database::open(CTavoApp::databasePath(dir)));
        for (int i = 1; i <= 3; ++i) {
            OrderForm form;
            form.qty[1] = i;
            form.price[1] = 3.0;
            const OpenOrder o = book.Open(form, u"Admin"_s, u"%1号"_s.arg(i), 0, QDateTime::currentDateTime());
            say(u"open %1"_s.arg(o.order.number));
        }
        say(u"ready"_s);
    });
    start.start(20);
    return app.exec();
}
