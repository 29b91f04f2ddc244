#include "Pages.h"
#include "tavo.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);

    // Standard buttons read 确定 / 取消 like the rest of the program.
    QTranslator qtbase;
    if (qtbase.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);
    QFont::insertSubstitution(u"宋体"_s, u"WenQuanYi Zen Hei"_s);

    CTavoApp tavo(Pages::factory());
    if (!tavo.InitInstance())
        return tavo.exitCode();
    return app.exec();
}
