// Another run of update on the books given: the upgrade itself, without the window, and
// what came of it on stdout, one line.
//
//   tavo_updatechild <books>     "appended <names> <prices>", "refused <text>" or "error <text>"

#include "DBException.h"
#include "DataSource.h"
#include "updateDoc.h"
#include "updateSet.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavo_updatechild <books>\n");
        return 2;
    }
    const QString books = QString::fromLocal8Bit(argv[1]);
    DataSource::registerUserDsn(UpdateTool::dataSourceName(), books, QDir::currentPath());
    QString line;
    try {
        UpdateTool::CUpdateDoc doc(books);
        const UpdateTool::CUpdateDoc::Outcome outcome = doc.Upgrade();
        line = outcome.refusal.isEmpty() ? QStringLiteral("appended %1 %2").arg(int(outcome.names)).arg(int(outcome.prices))
                                         : QStringLiteral("refused ") + outcome.refusal;
    } catch (const CDBException &e) {
        line = QStringLiteral("error ") + e.m_strError;
    }
    std::fputs(qPrintable(line.replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n')), stdout);
    return 0;
}
