#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

#include <vector>

// One of the shop's tables as the administrator keeps them.
struct ShopTable
{
    qint64 number = 0; // its 编号; 0 for a delivered name in books without the list
    QString name;
    int place = 0; // its 次序: the list goes by it, then by 编号
};

// The shop's tables, in the administrator's order, kept in the books (table 桌台表, made
// with the delivered names when missing) so that every till on the same books shows the
// same ones. Names are unique, compared as typed without the blanks around them. Each write
// is one transaction; a table is named by its 编号 as the insert gave it, and a write whose
// table is gone writes nothing and says so. Driver errors throw CDBException.
class CTableBook
{
public:
    static const QString &TableName();
    // What a new set of books holds: "1号" to "12号" and "外卖".
    static const QStringList &DefaultNames();
    // A name's limit in bytes of the double-byte code page, as the forms count it.
    static constexpr int kNameBytes = 20;

    explicit CTableBook(Database::Handle connection);

    // Reads only: books without the list have the delivered names.
    std::vector<ShopTable> Tables() const;
    QStringList Names() const;

    // Books without the list get it, with the delivered names; nothing else changes.
    void Ensure() const;

    enum class Outcome
    {
        Done,
        Empty, // the name is blank
        Taken, // another table has this name
        Gone,  // the table is no longer in the books
    };
    // A new table at the end; its 编号 goes to *number.
    Outcome Add(const QString &name, qint64 *number = nullptr) const;
    Outcome Rename(qint64 number, const QString &name) const;
    // Moves the table by steps places (negative: towards the front), as far as the list goes.
    Outcome Move(qint64 number, int steps) const;
    Outcome Remove(qint64 number) const;

private:
    void ensureTable() const;
    // Add (number 0) or Rename.
    Outcome Name(qint64 number, const QString &typed, qint64 *added) const;
    // The rows in order, locked on a server until the transaction ends.
    std::vector<ShopTable> lockedTables() const;
    // The rows in order, the select ended by lock (lockRows(), or empty).
    std::vector<ShopTable> rows(const QString &lock) const;

    Database::Handle m_db;
};
