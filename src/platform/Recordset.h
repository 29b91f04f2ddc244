#pragma once

#include "Database.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CRecordset;

// Binds columns, in the table's column order, to the members of a recordset.
class CFieldExchange
{
public:
    enum class Type { Counter, Long, Double, Text, DateTime };

    void Counter(const QString &column, qint32 &member) { bind(column, Type::Counter, &member); }
    void Long(const QString &column, qint32 &member) { bind(column, Type::Long, &member); }
    void Double(const QString &column, double &member) { bind(column, Type::Double, &member); }
    void Text(const QString &column, QString &member) { bind(column, Type::Text, &member); }
    void DateTime(const QString &column, QDateTime &member) { bind(column, Type::DateTime, &member); }

private:
    friend class CRecordset;
    struct Field
    {
        QString column;
        Type type;
        void *member;
        int slot; // index into the snapshot's numeric or text cells of a row
    };
    void bind(const QString &column, Type type, void *member);
    std::vector<Field> m_fields;
    int m_numeric = 0;
    int m_text = 0;
};

// A snapshot cursor over one table, in the manner of the framework recordset the books
// were written for: set the filter and sort, open or re-query, move, read the members;
// add new or edit, assign the members, update. Rows are read when the recordset is opened
// or re-queried; changes show after the next re-query. Every driver error and every move
// beyond the data throws CDBException.
class CRecordset
{
public:
    enum OpenType { snapshot };

    CRecordset();
    virtual ~CRecordset();
    CRecordset(const CRecordset &) = delete;
    CRecordset &operator=(const CRecordset &) = delete;

    // The condition after WHERE and the column list after ORDER BY, used by the default
    // statement at the next open or re-query.
    QString m_strFilter;
    QString m_strSort;

    // Opens with the default statement (the class's columns with filter and sort) or with a
    // complete "select ..." statement whose columns bind by position in the class's order.
    void Open(OpenType type = snapshot, const QString &sql = QString());
    bool IsOpen() const { return m_open; }
    void Close();
    void Requery();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    bool IsBOF() const;
    bool IsEOF() const;
    // Before-first and after-last at once: the result has no rows.
    bool IsEmpty() const { return IsBOF() && IsEOF(); }
    int GetRecordCount() const { return int(m_keys.size()); }

    void AddNew();
    void Edit();
    void Update();
    void Delete();
    // The key (rowid, the counter column) of the row the last AddNew ... Update inserted.
    qint64 GetInsertedKey() const { return m_insertedKey; }

    virtual QString GetDefaultConnect() const = 0;
    // The shared connection to the recordset's data source, made at the first call.
    Database::Handle Connection();
    // The connection of where the data source now points, which the next Open reads.
    Database::Handle FollowSource();
    virtual QString GetDefaultSQL() const = 0;

protected:
    virtual void DoFieldExchange(CFieldExchange &fx) = 0;

private:
    enum class Mode { None, AddNew, Edit };

    const CFieldExchange &fields();
    void connect(bool follow = false);
    QString tableName() const;
    QString buildStatement(bool *withKey) const;
    void fetch();
    // fetch() through the driver, for books on a server.
    void fetchRows(const QString &sql, bool withKey);
    void load(int row);
    void adopt(std::vector<qint64> keys, std::vector<double> numbers, std::vector<QString> texts, bool withKey);
    void resetMembers();
    void move(int to);
    void checkOpen(const char *operation) const;
    // Open, with a row key to write by; and on a current row.
    void checkWritable(const char *operation) const;
    void checkCurrentWritable(const char *operation) const;

    CFieldExchange m_fx;
    bool m_bound = false;

    Database::Handle m_connection;
    QString m_statement; // the complete statement given to Open, empty for the default
    bool m_open = false;
    bool m_hasKey = false;

    // Snapshot: the row keys and, per row, the numeric and text cells.
    std::vector<qint64> m_keys;
    std::vector<double> m_numbers;
    std::vector<QString> m_texts;
    int m_pos = -1;

    Mode m_mode = Mode::None;
    qint64 m_insertedKey = 0;
};

// Access date literals (#2024-03-01#) outside quoted text become SQLite string literals.
QString translateDateLiterals(const QString &condition);

// Single quotes doubled, for a value that goes into a filter.
QString quoteSqlText(const QString &value);
