/*
 * Hands the arguments after the program name to BooksTool::run and returns its result as the exit
 * code; each line goes out as UTF-8 and is flushed, so progress shows at once.
 */
#include "BooksTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavo-books"));
    const auto print = [](FILE *stream) {
        return [stream](const QString &line) {
            std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
            std::fflush(stream);
        };
    };
    return BooksTool::run(QCoreApplication::arguments().mid(1), print(stdout), print(stderr));
}
