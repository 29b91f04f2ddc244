#pragma once

#include "ChangeLog.h"
#include "Database.h"
#include "Order.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// The figures of one day's close ("日结报表"), for the whole shop or one clerk.
struct DayFigures
{
    QDate day;
    QString clerk; // empty: every clerk

    // Settled orders of the day (合计 not 0), as the statistics page counts them.
    int settledCount = 0;
    double turnover = 0.0;
    double average = 0.0;
    QDateTime firstTime, lastTime; // invalid without orders
    double discounts = 0.0;   // taken off (打折/折让), positive
    double otherDishes = 0.0; // 其它

    // Orders of the day still open when the figures were read.
    struct Open
    {
        qint64 number = 0;
        QDateTime time;
        QString table;
        QString clerk;
        double amount = 0.0;
    };
    std::vector<Open> open;
    double openAmount = 0.0;

    // Deletions and corrections made that day, from the change record, oldest first.
    struct Change
    {
        QDateTime time;
        QString who;
        QString action;
        QString target; // "3号（单号 12）", "单号 12"
        std::optional<double> before, after;
        QString details; // in words
    };
    std::vector<Change> openDeletions;    // 删除点菜
    std::vector<Change> settledDeletions; // 删除记录
    std::vector<Change> corrections;      // 完成修改>>
    std::vector<Change> expenseChanges;   // 支出修改, 支出删除

    // The day's expenses by item (the shop's, whoever the clerk): item 1..38, name, amount.
    struct Expense
    {
        int item = 0;
        QString name;
        double amount = 0.0;
    };
    std::vector<Expense> expenses;
    double expenseTotal = 0.0;
    double profit = 0.0; // the day's turnover less its expenses; only for the whole shop

    struct Clerk
    {
        QString clerk;
        int orders = 0;
        double turnover = 0.0;
    };
    std::vector<Clerk> clerks;

    // What came in per way of payment, cash first; orders without a recorded tender count
    // in cash.
    struct Way
    {
        QString way;
        int tenders = 0;
        double amount = 0.0;
    };
    std::vector<Way> ways;
    double cashReceived = 0.0; // notes handed over
    double changeGiven = 0.0;
    // Settled orders whose checkout recorded no tender ("未记收款"): counted as paid in cash.
    std::vector<Open> unrecorded;
    double unrecordedAmount = 0.0;
    // Orders whose tenders do not add up to their total (corrected after, or closed short).
    struct Difference
    {
        qint64 number = 0;
        QString table;
        QString clerk;
        double total = 0.0;
        double paid = 0.0;
        bool corrected = false;
        QString Text() const; // "修改后应收与已收差 3.0 元"
    };
    std::vector<Difference> differences;
    // Each clerk's money: cash (with the unrecorded), the other ways, the unrecorded.
    struct ClerkMoney
    {
        QString clerk;
        int orders = 0;
        double cash = 0.0;
        double other = 0.0;
        double unrecorded = 0.0;
    };
    std::vector<ClerkMoney> clerkMoney;

    // What the drawer should hold of the day's orders: cash received less change, and the
    // orders without a tender in full (备用金 not included).
    double cashExpected = 0.0;
};

// One stored close: the figures as they were when the cash was counted.
struct DayCloseRow
{
    qint64 number = 0;
    QDate day;
    QString clerk;
    QDateTime time;
    QString who;
    int orders = 0;
    double turnover = 0.0;
    double expenses = 0.0;
    double cashExpected = 0.0;
    double cashCounted = 0.0;
    double difference = 0.0; // counted less expected
};

// A report as lines a person reads: sections of rows, each cell a text or a number, so that
// the screen, the printer and the workbook show the same.
struct ReportCell
{
    enum class Kind { Text, Amount, Count };
    Kind kind = Kind::Text;
    QString text;
    double number = 0.0;

    static ReportCell amount(double value);
    static ReportCell count(qint64 value);
    ReportCell() = default;
    ReportCell(const QString &t)
        : text(t)
    {
    }
};

struct ReportSection
{
    QString title;
    QStringList header; // empty for a section of label and value
    std::vector<std::vector<ReportCell>> rows;
};

// Reads a day's close from the books, stores the cash counted, and finds the closes of a
// day again. Every read goes through one day's rows by the date index (主体表 by 时间, the
// change record by 时间, 支出表 by 名称B, PASSWORD by its order number, 日结表 by 日期); nothing
// reads a whole table. Driver errors throw CDBException.
class CDayClose
{
public:
    static const QString &TableName();

    explicit CDayClose(Database::Handle connection);

    // The names the report uses: the menu's main row and the expense row of 项目表.
    struct Names
    {
        SlotNames menu, expenseItems;
    };
    // From the books the recordsets use.
    static Names ReadNames();

    DayFigures Read(const QDate &day, const QString &clerk, const Names &names) const;
    // The same for the orders one clerk settled from from (inclusive) to to: a shift ("交班").
    DayFigures ReadShift(const QDateTime &from, const QDateTime &to, const QString &clerk, const Names &names) const;

    // The close as one transaction: the figures read again inside it, stored with the cash
    // counted, the operator and the time. Returns the row as stored, its number from the insert.
    // cashFloat (备用金) is added to the cash expected.
    DayCloseRow Record(const QDate &day, const QString &clerk, double counted, const QString &who,
                       const QDateTime &now, const Names &names, double cashFloat = 0.0);
    // The closes of a day, every clerk's, in the order they were made.
    std::vector<DayCloseRow> Closes(const QDate &day) const;

    // The report as sections; the cash counted and the last close where there are, and every
    // close of the day in a section of its own.
    static std::vector<ReportSection> Report(const DayFigures &figures, std::optional<double> counted,
                                             const std::optional<DayCloseRow> &lastClose,
                                             const std::vector<DayCloseRow> &closes = {}, double cashFloat = 0.0);
    // Its title: "日结报表 2026-12-31" (and the clerk).
    static QString Title(const DayFigures &figures);

private:
    void ensureTable() const;
    // The figures of the orders filter picks with its values (from, to[, clerk]), named by
    // day; qualified is the same condition on 主体表 named m.
    DayFigures Read(const QDate &day, const QString &filter, const QString &qualified, const QVariantList &values,
                    const QString &clerk, const Names &names) const;
    // The day's tenders: per way, per order (未记收款, differences), per clerk.
    void ReadPayments(DayFigures &f, const QString &filter, const QString &orders, const QVariantList &values,
                      const std::set<qint64> &corrected) const;

    Database::Handle m_db;
};
