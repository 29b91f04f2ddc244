/*
 * Runs the upgrade tool: Qt's own texts are translated before a window exists, and update,
 * declared after app, is destroyed before it, as widgets require.
 */
#include "update.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"update"_s);

    // Standard buttons read 确定 like the rest of the program.
    QTranslator qtbase;
    if (qtbase.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);

    UpdateTool::CUpdateApp update;
    if (!update.InitInstance())
        return 1;
    return app.exec();
}
