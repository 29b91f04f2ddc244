#pragma once

#include "Database.h"

#include <QDate>
#include <QString>

#include <array>
#include <atomic>
#include <vector>

class QSqlDatabase;

// What sold of one line of a menu over a range: quantity and takings (quantity × price).
struct SlotSales
{
    double qty = 0.0;
    double amount = 0.0;
};

// The settled orders of a range (an open order, 合计 = 0, counts for nothing) dish by dish:
// the main menu's 38 slots as the turnover table sums them (slot 37 the other-dishes amount,
// slot 38 the deductions, stored negative), and the two extra-dish pages as their dishes were
// kept at settlement.
struct DishSales
{
    enum Menu { Main, FirstExtra, SecondExtra };
    std::array<std::array<SlotSales, 39>, 3> bySlot{}; // [menu][slot 1..38]
    double turnover = 0.0; // the sum of 合计: the range's turnover
    qint64 orders = 0;
};

// Orders and takings (their 合计) by weekday (1 Monday .. 7 Sunday) and hour of the day.
struct HourSales
{
    std::array<std::array<qint64, 24>, 8> orders{};
    std::array<std::array<double, 24>, 8> takings{};
};

// One clerk's range: the orders they settled (the settling clerk is kept in 桌号), their
// takings, and the corrections and deletions the change record holds of them.
struct ClerkSales
{
    QString clerk;
    qint64 orders = 0;
    double takings = 0.0;
    qint64 corrections = 0; // settled orders corrected ("完成修改>>")
    qint64 deletions = 0;   // orders deleted, open ("删除点菜") or settled ("删除记录")
};

struct SalesSums
{
    DishSales dishes;
    HourSales hours;
    std::vector<ClerkSales> clerks; // by takings, highest first
};

// Reads the sums of the sales lists on one connection, each with a statement of its own
// over the range through the date index. Throws CDBException.
class CSalesTotals
{
public:
    // On a connection the caller keeps open while this lives (a worker thread's own).
    explicit CSalesTotals(const QSqlDatabase &db);

    // clerk: only that clerk's orders (empty: everyone's).
    DishSales Dishes(const QDate &first, const QDate &last, const QString &clerk = {}) const;
    HourSales Hours(const QDate &first, const QDate &last) const;
    std::vector<ClerkSales> Clerks(const QDate &first, const QDate &last) const;
    SalesSums All(const QDate &first, const QDate &last) const;

    // The statements, their first two values the first day and the day after the last, as
    // "yyyy-MM-dd" (a third for the dishes of one clerk). For the file; Database::sqlFor
    // makes the server's.
    static QString DishStatement(bool oneClerk = false);
    static QString ExtraStatement(bool oneClerk = false);
    static QString HourStatement(bool server);
    static QString ClerkStatement();
    static QString ChangeStatement();

private:
    QSqlDatabase m_db;
    bool m_server = false;
};
