#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The layout of the books, read from the delivered database that is built into the program
// (made from devov.sql, the one description of the tables): the tables in their order, their
// columns in their order, their key and their indexes. The server's tables are made from it.
namespace BooksSchema {

enum class Kind { Key, Integer, Real, Text, Time };

struct Column
{
    QString name;
    Kind kind = Kind::Text;
    QString defaultSql; // the default as SQL text ("0", "''"), empty for none
    bool notNull = false;
};

struct Index
{
    QString name;
    QStringList columns;
};

struct Table
{
    QString name;
    QList<Column> columns; // the columns a program sees, in order (the key among them)
    QString key;           // the column that numbers the rows
    // The key is no column of the table's own (PASSWORD): SQLite's rowid in the file, a
    // trailing identity column "rowid" on the server.
    bool hiddenKey = false;
    // A primary key of several columns (账户表), beside the hidden key; empty for none.
    QStringList primaryKey;
    QList<Index> indexes;

    int keyIndex() const; // position of the key in columns, -1 when hidden
};

// Tables the program may find missing in an older file and makes itself.
bool madeOnDemand(const QString &table);
// Tables a till makes on a server at its first hand-over after working offline: books made
// before them lack them, on a server too.
bool madeByTills(const QString &table);

// The tables of the books. Throws std::runtime_error when the built-in database cannot be
// read (a broken build).
const QList<Table> &tables();

// The delivered database as a new file at path (the caller removes it).
bool writeDelivered(const QString &path, QString *error);

// SQL of either engine: a quoted identifier.
QString quoted(const QString &name);

// The statements that make the tables and their indexes on a PostgreSQL server.
QStringList serverStatements(const Table &table);
// The column type a PostgreSQL server reports for a kind (information_schema data_type).
QString serverType(Kind kind);

} // namespace BooksSchema
