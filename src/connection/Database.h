#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The program's one connection to each database file. Every recordset and every store on
// the same file shares it, so that the rows of one user action can go into one transaction.
// The file is opened read-write without ever being created, in WAL mode with full
// synchronisation (an acknowledged action survives a power cut), and waits a short while
// for another program's lock before it reports the books busy.
namespace Database {

// Wal: the file is switched to write-ahead logging when the connection opens.
// Keep: it stays as it is until UseWal(), for a file that must not be written before it
// has been checked.
enum class JournalMode { Wal, Keep };

class Connection
{
public:
    explicit Connection(QString path, JournalMode mode = JournalMode::Wal);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db() const;
    const QString &path() const { return m_path; }
    // The books are a database on a PostgreSQL server (path is its URI), not a file.
    bool isServer() const { return m_server; }
    // A statement written for the file, as this engine takes it: on the server [name]
    // becomes "name", ifnull() coalesce(), total(x) coalesce(sum(x),0) and the file's
    // AUTOINCREMENT key an identity column. Literals stay as they are.
    QString sql(const QString &text) const;
    // " for update" where a read that decides a write must lock its rows (the server:
    // other tills write at the same time); empty on the file, whose transactions already
    // hold the whole file.
    QString lockRows() const;
    // The statement that keeps every other writer out of the tables until the transaction
    // ends, for a count that decides what is appended (the server); empty on the file, whose
    // write transaction already holds the whole file.
    QString lockTables(const QStringList &tables) const;
    // The column that names a row of the table: rowid in the file (the same as its key),
    // the table's key column on the server (where PASSWORD has a column called rowid).
    QString rowKey(const QString &table) const;
    // Whether the table exists in the books.
    bool hasTable(const QString &name) const;
    // Counts the times the server connection was made again: statements prepared on an
    // earlier one are gone.
    int generation() const { return m_generation; }
    // Opens the server connection again after it was lost. Throws CDBException.
    void reconnect();
    // The same for a read nobody asked for (a list read again): a server connection found
    // lost outside any transaction is made again, and the read may run once more. False when
    // there was nothing to make again (a file, or a connection that is fine). Throws
    // CDBException.
    bool reconnectIfLost();
    // Switches the file to write-ahead logging (a file opened read-only stays as it is).
    // No other connection may be reading it. Throws CDBException.
    void UseWal();
    // Takes the whole write-ahead log into the file and empties it, so that the file alone
    // holds every transaction (a clean close). Waits briefly for readers; false when one
    // kept part of the log from the file.
    bool Checkpoint();

    // Nesting depth of open transaction scopes, and whether an inner one failed (the
    // outermost then cannot commit).
    int m_depth = 0;
    bool m_abort = false;
    // The orders the open transaction wrote, told to the other tills with its commit, and
    // how many of its scopes were opened and how many of them named their orders: only when
    // every one did does the commit name them.
    QList<qint64> m_touched;
    int m_scopes = 0;
    int m_naming = 0;

private:
    void openServer();

    QString m_path;
    QString m_name;
    QStringList m_retired; // names of server connections that were lost
    bool m_server = false;
    int m_generation = 0;
};

using Handle = std::shared_ptr<Connection>;

// Makes every server connection that is found lost outside a transaction again, before an
// action that failed on it is done again. Throws CDBException while the server is still away.
void reconnectLost();

// Whether path names books on a server (a postgresql:// URI) rather than a file.
bool isServerPath(const QString &path);
// The statement text for the server's dialect (see Connection::sql).
QString serverSql(const QString &text);

// A connection of its own named name to the books at path, set up to read only (the
// caller opens, closes and removes it), e.g. for a worker thread.
QSqlDatabase addReadOnly(const QString &path, const QString &name);
// Runs work on a read-only connection of its own to the books at path, named from prefix
// (one per call, so threads do not meet); then rolls back what work left open, closes and
// removes it. The error of opening, the text of a CDBException work threw, or what work
// returned: empty when it ran.
QString onReadOnly(const QString &path, const QString &prefix,
                   const std::function<QString(QSqlDatabase &db)> &work);
// Adds libpq parameters ("k=v;k=v") after those the books' line gave a server connection.
void appendConnectOptions(QSqlDatabase &db, const QString &options);

// The statement for the engine of db (a connection of its own, e.g. in a worker thread).
QString sqlFor(const QSqlDatabase &db, const QString &text);
// Whether the books on db have the table (on a server, in the connection's schema). Throws
// CDBException.
bool hasTable(const QSqlDatabase &db, const QString &name);

// The shared connection to the file at path (or the server its URI names), opened at the
// first call. Throws CDBException.
Handle open(const QString &path, JournalMode mode = JournalMode::Wal);

// On a server, each transaction tells the other tills as it commits: the channel it speaks
// on, and this process's own mark in what it says (hex digits), so that a till's own writes
// are not news to it.
QString changesChannel();
QString changesMark();
// What a commit says: the mark, then ":" and the 编号 of each order it wrote when it names
// them all; the mark alone otherwise (orders empty). The other way round, the orders of a
// payload, or nothing (with all false) when it is this process's own, or all true when it
// names none.
QString changesPayload(const QList<qint64> &orders);
QList<qint64> changedOrders(const QString &payload, bool &own, bool &all);

// Transactions committed by this process so far: an action that failed after one of its
// own commits is not simply done again.
std::atomic<quint64> &committed();

// Milliseconds a statement waits for another program's lock.
constexpr int kBusyTimeoutMs = 3000;

// The person's text for a driver error: the books-busy message for a lock held elsewhere,
// else the driver's own text.
QString errorText(const QSqlError &error);

// Runs a statement on the connection, prepared with its values bound in order; one without
// values runs as it is (the server prepares no table definitions). Throws CDBException.
QSqlQuery run(const Connection &db, const QString &sql, const QVariantList &values = {});
QString busyText();
// A driver's text under a Chinese first line that says the books could not be read or written.
QString failureText(const QString &driverText);
// The text for a server connection that was lost: the action was not done, the form is
// kept, and "重试" does it again. A failure text that begins with it carries the driver's
// words after it (CDBException puts them apart).
QString lostText();
// Whether the error says the server connection is gone.
bool isConnectionLost(const QSqlError &error);

// Why the file cannot serve as the books, or empty when it can: missing, unreadable, not a
// database, or not one with the tables of the books. The driver's text, if any, goes to
// *driverText. Reads only: nothing is written and nothing is created. Quick.
QString checkFile(const QString &path, QString *driverText = nullptr);
// Why the books cannot be written (the file, or the folder that takes their log and lock),
// or empty when they can.
QString checkWritable(const QString &path);
// Why the folder of the real file (which takes the log, its index and the lock) cannot be
// written, or empty when it can.
QString checkFolderWritable(const QString &path);
// The text for a disk without room at start, during the run (where the same action works
// once room is made), and whether a driver error says so.
QString diskFullText();
QString diskFullRunText();
bool isDiskFull(const QSqlError &error);
// The integrity check of every page of the file (empty when it passes). Reads the whole
// file, so it takes a while on years of books; it may run in a thread of its own.
QString checkIntegrity(const QString &path, QString *driverText = nullptr);

// A statement of the books prepared once and run at every action. On the file it runs on
// SQLite's own statement: Qt's driver describes every column of a result anew at each run,
// which costs a wide read more than the read itself. On the server it is Qt's prepared
// query. Either way the values bound and read are those of Qt's drivers (a null string
// binds null, a null column reads as a null string, whole numbers as qint64, reals as
// double) and a failure is the driver's QSqlError with its text and code.
class Statement
{
public:
    // Throws CDBException when the statement does not prepare.
    Statement(Handle db, const QString &sql);
    // The same on a connection of its own (a worker thread's), kept open by the caller
    // while the statement lives.
    Statement(const QSqlDatabase &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // The value of the ith placeholder (from 0) at the next exec().
    void bindValue(int i, const QVariant &value);
    // Runs the statement with the values bound; false with lastError() on a failure.
    bool exec();
    // Steps to the next row of the result.
    bool next();
    // The ith column of the row stepped to.
    QVariant value(int i) const;
    // The same read as a number or text without the variant, for wide reads of many rows
    // (a null reads as 0 or an empty text; on the file straight from SQLite's own row).
    qint64 integer(int i) const;
    double real(int i) const;
    QString text(int i) const;
    int numRowsAffected() const;
    QSqlError lastError() const;
    // Lets go of the result (a read left open would keep its snapshot).
    void finish();

private:
    void prepare(const QSqlDatabase &db, bool server, const QString &sql);
    bool fail(const char *what, QSqlError::ErrorType type, int code);

    Handle m_db; // kept open while the statement is
    std::optional<QSqlQuery> m_query;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QVariantList m_values;
    QSqlError m_error;
    bool m_pending = false; // the first row, stepped by exec()
    bool m_onRow = false;
    int m_changes = 0;
};

} // namespace Database

// One user action's unit of work: begun on construction, committed by Commit(), rolled
// back when the scope ends without it (an exception on the way). Scopes nest: only the
// outermost one talks to the database.
class CTransaction
{
public:
    explicit CTransaction(Database::Handle connection);
    ~CTransaction();
    CTransaction(const CTransaction &) = delete;
    CTransaction &operator=(const CTransaction &) = delete;

    void Commit();
    // The transaction writes this order: the other tills read it again, not their whole day.
    // A transaction that never says so is read again whole.
    void Touches(qint64 order);

private:
    Database::Handle m_connection;
    bool m_done = false;
    bool m_naming = false;
};
