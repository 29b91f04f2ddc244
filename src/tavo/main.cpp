/*
 * Starts the ordering program; language and font substitution are set before InitInstance, whose
 * failure returns its exit code without entering the event loop.
 */
#include "Pages.h"
#include "tavo.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);

    CTavoApp::UseChinese();
    QFont::insertSubstitution(u"宋体"_s, u"WenQuanYi Zen Hei"_s);

    CTavoApp tavo(Pages::factory());
    if (!tavo.InitInstance())
        return tavo.exitCode();
    return app.exec();
}
