#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A throw-away PostgreSQL server for one test program, started by scripts/start-postgres.sh
// in a folder of its own and stopped when the object goes. Where the server programs are not
// installed the tests skip; anywhere else a server that does not start is a failure.
class PgServer
{
public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Starts the server; false with *skip set (not installed) or *failure set (did not start).
    bool start(QString *skip, QString *failure);
    void stop();
    // The server stopped and started again with the same books (a server computer switched
    // off and on); false with the script's words in *failure.
    bool pause(QString *failure = nullptr);
    bool resume(QString *failure = nullptr);

    // A new empty database and its URL (a name already taken is dropped first).
    QString createDatabase(const QString &name);
    void dropDatabase(const QString &name);
    QString url(const QString &database) const;
    // The socket folder, for URLs of databases that do not exist.
    QString socketFolder() const;

    // One statement on database, its first value (rows of a query through rows()). A
    // statement that fails fails the running test (false or an empty result), and the test
    // program goes on, so its server is stopped.
    QVariant scalar(const QString &database, const QString &sql) const;
    bool exec(const QString &database, const QString &sql) const;
    QList<QVariantList> rows(const QString &database, const QString &sql) const;

    // Books a server cannot serve, as the start-up meets them: the test table's columns
    // "which" and "cause" (the words the message names it by), one row a fault.
    static void addFaultRows();
    // The URL of the fault which; scratch is a folder of the test's where no server listens.
    QString faultyBooks(const QString &which, const QString &scratch);

private:
    std::unique_ptr<QTemporaryDir> m_state;
    QString m_adminUrl;
};

// The test's body skips or fails as the server says, then goes on.
#define REQUIRE_PG(server)                                                        \
    do {                                                                          \
        QString skip_, failure_;                                                  \
        if (!(server).start(&skip_, &failure_)) {                                 \
            if (!skip_.isEmpty())                                                 \
                QSKIP(qPrintable(skip_));                                         \
            QFAIL(qPrintable(failure_));                                          \
        }                                                                         \
    } while (false)
