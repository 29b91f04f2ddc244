// A till's hand-over in a process of its own, for a test that kills it (or its server) midway.
//
//   tavo_handoverchild <books> <journal>
//
// Hands the journal over to the books; says "done <applied> <already> <conflicts>" and ends
// with 0, or "lost" and 3 when the server went away.

#include "DBException.h"
#include "HandOver.h"
#include "Journal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    try {
        const Database::Handle server = std::make_shared<Database::Connection>(QString::fromLocal8Bit(argv[1]));
        COfflineJournal journal(COfflineJournal::OpenFile(QString::fromLocal8Bit(argv[2]), true));
        const HandOver::Result r = HandOver::Run(journal, server);
        std::printf("done %d %d %d\n", r.applied, r.already, r.conflicts);
        return r.finished ? 0 : 1;
    } catch (const CDBException &e) {
        std::printf("lost %s\n", e.what());
        return 3;
    }
}
