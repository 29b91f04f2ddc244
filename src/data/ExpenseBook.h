#pragma once

#include "tavoSet1.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One expense as the entry page holds it: count and amount by item 1..38 ([0] unused).
struct ExpenseForm
{
    QDateTime time;
    QString note;
    qint32 count[39] = {};
    double amount[39] = {};

    // The sum of the 38 amounts, to the cent: what is compared with 0 and stored. Counts
    // take no part.
    double Total() const;
};

// An expense as the books hold it.
struct ExpenseRow : ExpenseForm
{
    qint64 number = 0;  // 名称A
    double total = 0.0; // 其它13
};

// How the books keep expenses in 支出表. Listing re-opens the set it is given on a day
// range; each write is one transaction; a record is named by its 名称A as the insert gave
// it, and a method whose record is gone writes nothing and says so by its result.
// Driver errors throw CDBException.
class CExpenseBook
{
public:
    explicit CExpenseBook(CtavoSet1 &set);

    // The statement of a listing: expenses dated from first 00:00 up to, not including,
    // end 00:00, in 名称A order, at most limit of them. It reads through the index on 名称B.
    static QString RangeStatement(const QDate &first, const QDate &end, int limit);
    // Opens (or re-opens) the set on that listing.
    void OpenRange(const QDate &first, const QDate &end, int limit);

    std::optional<ExpenseRow> Find(qint64 number);
    // "记入数据": a new record; returns its 名称A.
    qint64 Add(const ExpenseForm &form);
    // "完成修改>>": the record takes the form's values.
    std::optional<ExpenseRow> Modify(qint64 number, const ExpenseForm &form);
    // "删除记录".
    bool Delete(qint64 number);

    // The current record of a set.
    static ExpenseRow RowOf(CtavoSet1 &set);

    // A record as an action carries it (a till's journal, OrderActions::kExpense), and back.
    static QJsonObject RowJson(const ExpenseRow &row);
    static ExpenseRow RowFrom(const QJsonObject &json);

private:
    static void assign(CtavoSet1 &set, const ExpenseForm &form);
    // m_one on the record numbered number; false when there is none.
    bool openOne(qint64 number);

    CtavoSet1 &m_set;
    CtavoSet1 m_one; // one record, found by its number
};
