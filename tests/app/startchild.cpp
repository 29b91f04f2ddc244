// Another person's start of the programs, for tests that need a second process (and, run
// as root, another account): what it is told, one message a line (base64), and its end.
//
//   tavo_startchild tavo <folder>      starts tavo on the books there; any dialog is cancelled
//   tavo_startchild update <folder>    what update says of the books there
//   tavo_startchild upgrade <folder>   what update's "开始升级" says of them
//   tavo_startchild hold <folder>      holds the books' lock until killed
//
// Output: "message <base64>" lines, each followed by "icon <QMessageBox::Icon>", "dialog
// <class>" for a dialog reached, "held" once the lock is held, then "exit <code>".

#include "BooksLock.h"
#include "Ui.h"
#include "tavo.h"
#include "DataSource.h"
#include "updateDoc.h"
#include "updateSet.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    if (argc != 3)
        return 64;
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    Ui::setMessageHandler([](const QString &text, QMessageBox::StandardButtons) {
        say("message " + text.toUtf8().toBase64());
        say("icon " + QByteArray::number(int(Ui::messageIcon())));
        return QMessageBox::Ok;
    });
    Ui::setModalHandler([](QDialog *dialog) {
        say("dialog " + QByteArray(dialog->metaObject()->className()));
        return int(QDialog::Rejected);
    });

    int code = 0;
    if (mode == "tavo") {
        CTavoView::PageFactory pages;
        pages.create = [](int, CTavoView *view) { return new QWidget(view); };
        pages.link = [](CTavoView *) {};
        CTavoApp tavo(pages, folder);
        code = tavo.InitInstance() ? 0 : tavo.exitCode();
    } else if (mode == "update") {
        const UpdateTool::CUpdateDoc doc(folder + QStringLiteral("/devov.uvu"));
        const QString problem = doc.FileProblem();
        if (!problem.isEmpty())
            say("message " + problem.toUtf8().toBase64());
    } else if (mode == "upgrade") {
        const QString books = folder + QStringLiteral("/devov.uvu");
        DataSource::registerUserDsn(UpdateTool::dataSourceName(), books, folder);
        UpdateTool::CUpdateDoc doc(books);
        const UpdateTool::CUpdateDoc::Outcome outcome = doc.Upgrade();
        if (!outcome.refusal.isEmpty())
            say("message " + outcome.refusal.toUtf8().toBase64());
        else if (outcome.names || outcome.prices)
            say("upgraded");
    } else if (mode == "hold") {
        BooksLock lock(QFileInfo(folder + QStringLiteral("/devov.uvu")).canonicalFilePath() + QStringLiteral(".lock"));
        if (lock.tryLock() != BooksLock::Status::Taken) {
            say("message " + lock.errorText().toUtf8().toBase64());
            code = 3;
        } else {
            say("held");
            for (;;)
                pause();
        }
    } else {
        code = 64;
    }
    say("exit " + QByteArray::number(code));
    return code;
}
