#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

// The sums of one day of the books, slot by slot: entries 0 to 37 for the 38 menu slots
// or expense items, entry 38 for the day's total.
using DaySums = std::array<double, 39>;

// Every day of a range, in order, and the range's totals.
struct RangeSums
{
    std::vector<DaySums> turnover;
    std::vector<DaySums> expenses;
    DaySums turnoverTotal{};
    DaySums expenseTotal{};
    double profitTotal = 0.0; // the days' turnover less their expenses, added day by day
    bool stopped = false;     // asked to stop before the last day
};

// Sums the books one day at a time with two statements prepared once, each reading only
// that day's rows through the index on its date column, so that a run over years holds
// no more than one day's sums. On a server, where each statement is a round trip, a range
// is read with one statement per table grouped by day instead.
class CDailyTotals
{
public:
    explicit CDailyTotals(Database::Handle connection);
    // On a connection that the caller keeps open while this lives.
    explicit CDailyTotals(const QSqlDatabase &db);
    ~CDailyTotals();
    CDailyTotals(const CDailyTotals &) = delete;
    CDailyTotals &operator=(const CDailyTotals &) = delete;

    // Settled orders of the day (an open order, 合计 = 0, counts for nothing): quantity ×
    // price per slot, the discount of slot 38 stored negative, and the sum of 合计.
    // Throws CDBException.
    DaySums Turnover(const QDate &day);
    // Expenses of the day whose total 其它13 is not 0: the amount per item and the total.
    // Throws CDBException.
    DaySums Expenses(const QDate &day);

    // The days from first to last; stops early when *stop turns true. Throws CDBException.
    RangeSums Range(const QDate &first, const QDate &last, const std::atomic_bool *stop = nullptr);

    // Range() on a read-only connection of its own to the file at path, opened and closed
    // in the calling thread, so that it may run beside the program's own connection.
    // Throws CDBException.
    static RangeSums ReadRange(const QString &path, const QDate &first, const QDate &last,
                               const std::atomic_bool *stop = nullptr);

    // The statements, with two parameters: the day and the day after, as "yyyy-MM-dd".
    static QString TurnoverStatement();
    static QString ExpenseStatement();
    // The same over a range in one statement, grouped by day (the day first, "yyyy-MM-dd"):
    // on a server, where each statement costs a round trip, a range is read so.
    static QString TurnoverByDayStatement(bool server);
    static QString ExpenseByDayStatement(bool server);

private:
    DaySums run(QSqlQuery &query, const QDate &day);
    RangeSums grouped(const QDate &first, const QDate &last);
    void prepareGrouped(const QSqlDatabase &db);

    Database::Handle m_connection;
    std::unique_ptr<QSqlQuery> m_turnover;
    std::unique_ptr<QSqlQuery> m_expenses;
    std::unique_ptr<QSqlQuery> m_turnoverByDay; // on a server only
    std::unique_ptr<QSqlQuery> m_expensesByDay;
    bool m_server = false;
};
