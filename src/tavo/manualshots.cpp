// The manual's pictures, taken from the real program: tavo on a copy of the delivered books
// with an administrator, logged in, each page grabbed at 1024 x 768 (or the size given). Run by
// scripts/manual-shots.sh (offscreen; no display needed).
#include "AccountBook.h"
#include "Database.h"
#include "Digest.h"
#include "MainFrm.h"
#include "Manualdlg.h"
#include "Pages.h"
#include "TabSheet.h"
#include "Ui.h"
#include "modidh.h"
#include "tavo.h"
#include "tavoView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s DELIVERED.uvu OUTDIR [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    qputenv("ODBCINI", (home.path() + u"/.odbc.ini"_s).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    CTavoApp::UseChinese();
    QFont::insertSubstitution(u"宋体"_s, u"WenQuanYi Zen Hei"_s);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString books = home.filePath(u"devov.uvu"_s);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), books))
        return 1;
    QFile::setPermissions(books, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CAccountBook(Database::open(books)).AddAdministrator({u"老板"_s, Digest::digest(u"pw"_s)});

    // The login is answered as the shop's owner answers it.
    Ui::setModalHandler([](QDialog *dialog) {
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        if (edits.size() == 2) {
            edits[0]->setText(u"老板"_s);
            edits[1]->setText(u"pw"_s);
            dialog->accept();
        }
        return dialog->result();
    });
    Ui::setMessageHandler([](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Ok; });
    CTavoApp tavo(Pages::factory(), home.path());
    if (!tavo.InitInstance())
        return 1;
    CMainFrame *main = tavo.mainFrame();
    const QStringList size = argc == 4 ? QString::fromLocal8Bit(argv[3]).split(u'x') : QStringList{u"1024"_s, u"768"_s};
    main->showNormal();
    main->resize(size.value(0).toInt(), size.value(1).toInt());
    QTest::qWait(300);
    CTavoView *view = main->view();
    const auto shot = [&](int tab, const QString &name) {
        view->tabSheet()->SelectPage(tab);
        QTest::qWait(200);
        if (!main->grab().save(out + u'/' + name))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    };
    shot(CTavoView::Ordering, u"ordering.png"_s);
    // The owner logs in on the settings page.
    view->tabSheet()->SelectPage(CTavoView::Settings);
    QWidget *settings = view->page(CTavoView::Settings);
    settings->findChild<QLineEdit *>(u"1532"_s)->setText(u"老板"_s);
    settings->findChild<QLineEdit *>(u"1533"_s)->setText(u"pw"_s);
    settings->findChild<QPushButton *>(u"1798"_s)->click();
    shot(CTavoView::Settings, u"settings.png"_s);
    shot(CTavoView::Records, u"records.png"_s);
    // The telephone and the receipt's last lines.
    Cmodidh lines(main);
    lines.show();
    QTest::qWait(200);
    lines.grab().save(out + u"/shoplines.png"_s);
    lines.hide();
    // The manual's own window, as F1 shows it.
    CManualdlg manual(main);
    manual.resize(main->width() * 4 / 5, main->height() * 5 / 6);
    manual.show();
    manual.m_browser->scrollToAnchor(u"printer"_s);
    QTest::qWait(300);
    manual.grab().save(out + u"/viewer.png"_s);
    return 0;
}
