#pragma once

// The same books on a PostgreSQL server, for the figures of the server beside the file's:
// BENCH_SERVER names a database (postgresql://...; scripts/start-postgres.sh starts a
// server of its own). An empty database gets the file's books by tavo-books copy first; one
// that holds books is used as it is. Without BENCH_SERVER the benches measure the file only.

#include "BooksLocation.h"
#include "BooksTool.h"
#include "Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

#include <cstdio>

namespace BenchServer {

// The server's URL holding the books of file, or empty (not asked for, or it failed: said).
inline QString books(const QString &file)
{
    const QString url = qEnvironmentVariable("BENCH_SERVER");
    if (url.isEmpty())
        return {};
    const BooksLocation target = BooksLocation::parse(url, QDir::currentPath());
    if (!target.isServer() || !target.isValid()) {
        std::fprintf(stderr, "BENCH_SERVER: not a server's books: %s\n", qPrintable(target.error));
        return {};
    }
    if (BooksTool::check(target).ok) {
        std::printf("server: %s holds books already, used as they are\n", qPrintable(target.describe()));
        return target.uri();
    }
    QElapsedTimer t;
    t.start();
    const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(file, QDir::currentPath()), target);
    if (!copied.ok) {
        std::fprintf(stderr, "BENCH_SERVER: %s\n", qPrintable(copied.message));
        return {};
    }
    std::printf("server: %s got the books of %s by tavo-books copy in %.1f s\n", qPrintable(target.describe()),
                qPrintable(file), double(t.elapsed()) / 1000.0);
    return target.uri();
}

} // namespace BenchServer
