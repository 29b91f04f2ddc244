#pragma once

#include "Database.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct SlotNames;

// One recorded correction or deletion: who did what to which row, and the row before and
// after (an empty object where there was none).
struct ChangeEntry
{
    qint64 number = 0;
    QDateTime time;
    QString who;
    QString action;
    QString table;
    qint64 row = 0;
    std::optional<double> amountBefore;
    std::optional<double> amountAfter;
    QJsonObject before;
    QJsonObject after;

    // What changed, in the shop's words, for reading at a glance: "扁肉数量: 2 → 3",
    // "折让: 0.0 → 5.0", "其它: 7.3 → 9.0"; a deletion lists what the row held. Dishes and
    // expense items are named by the menu's main row and the expense row of 项目表.
    QString Differences(const SlotNames &menu, const SlotNames &expenseItems) const;

    // The shop's word for a column of a table of the change record; a value of it as the
    // lists show it ("%d", "%.1lf"; the deduction shown positive).
    static QString FieldWords(const QString &table, const QString &column, const SlotNames &menu,
                              const SlotNames &expenseItems);
    static QString ValueWords(const QString &table, const QString &column, const QJsonValue &value);
};

// The record of every correction and deletion in the books: a table of its own, made when
// an older file has none. A book writes its change row inside the transaction of the change,
// so the two stand or fall together. Driver errors throw CDBException.
class CChangeLog
{
public:
    static const QString &TableName();

    explicit CChangeLog(Database::Handle connection);

    // Who acts, asked at every write; the program hands in its current operator.
    static void SetActor(std::function<QString()> actor);
    static QString Actor();

    // The row of table whose key column holds id, column by column; empty when it is gone.
    QJsonObject Row(const QString &table, const QString &key, qint64 id) const;
    // One change row, in the caller's transaction (or one of its own).
    void Write(const QString &action, const QString &table, qint64 id, const QJsonObject &before,
               std::optional<double> amountBefore, const QJsonObject &after, std::optional<double> amountAfter) const;

    // Changes made from first 00:00 up to, not including, end 00:00, newest first.
    std::vector<ChangeEntry> List(const QDate &first, const QDate &end) const;

private:
    void ensureTable() const;

    Database::Handle m_db;
};
