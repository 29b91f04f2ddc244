#pragma once

#include <QString>

class QSqlDatabase;

// Where the books are: a SQLite file, or a database on a PostgreSQL server named by a libpq
// URI (postgresql://user@host:port/dbname?host=/socket/folder&...). The one line that says
// so comes from the environment variable TAVO_BOOKS, else from a configuration file (one
// line; "#" starts a comment line), else the books are devov.uvu beside the programs.
// A password is never taken from there: libpq finds it in ~/.pgpass, PGPASSWORD or a
// Unix-socket peer login.
struct BooksLocation
{
    enum class Engine { File, Server };

    Engine engine = Engine::File;
    QString filePath;   // File: absolute path
    QString host;       // Server: host name, address or Unix-socket folder; empty: libpq's default
    int port = -1;      // -1: libpq's default
    QString database;   // empty: libpq's default (the user's name)
    QString user;       // empty: libpq's default (the login name)
    QString options;    // further libpq parameters as QPSQL connect options, "k=v;k=v"
    QString origin;     // where the line came from: "TAVO_BOOKS", a file's path, or empty (default)
    QString error;      // why the line cannot be used; empty when it can

    bool isServer() const { return engine == Engine::Server; }
    bool isValid() const { return error.isEmpty(); }
    // Names the books for a person: the file's path, or the server and database (no password).
    QString describe() const;
    // The URI again, without a password, for messages and for tavo-books; a file's path.
    QString uri() const;
    // Shell commands that dump these books on the server into a file of today's date and
    // load such a file back (libpq finds the password as tavo does; none is written here).
    QString dumpCommand() const;
    QString restoreCommand() const;

    // Sets up a QPSQL connection (host, port, database, user, options) or a QSQLITE one (the
    // file's path) to these books. Opens nothing.
    void configure(QSqlDatabase &db) const;

    // The books named by one line; relative file paths are taken from programDir, an empty
    // line means devov.uvu there.
    static BooksLocation parse(const QString &line, const QString &programDir);
    // TAVO_BOOKS when set and not empty, else the first line of confFile when it exists, else
    // devov.uvu in programDir. A configuration file that exists but cannot be read is an error,
    // never the default: the books must not silently move elsewhere.
    static BooksLocation resolve(const QString &programDir, const QString &confFile);
    // tavo-books.conf in programDir (the package passes its own file instead).
    static QString defaultConfFile(const QString &programDir);
    static QString defaultFileName();
};
