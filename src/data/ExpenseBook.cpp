/*
 * Lists, finds, adds, changes and deletes the expenses in 支出表 through two recordsets. The caller's
 * m_set serves the listing and Add, which re-opens it on no rows, so a listing has to be opened
 * again with OpenRange afterwards. The class's own m_one is put on a single record by openOne for
 * Find, Modify and Delete, leaving the listing alone. Each write shares its transaction with its
 * journal entry or change record, so neither is committed without the other.
 */
#include "ExpenseBook.h"

#include "Catalogue.h"
#include "ChangeLog.h"
#include "DBException.h"
#include "OrderActions.h"
#include "StoredTime.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
const QString kExpenses = u"支出表"_s;
const QString kKey = u"名称A"_s;
} // namespace

double ExpenseForm::Total() const
{
    double sum = 0.0;
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        sum += amount[item];
    // Rounding removes binary residue: 0.1 and 0.2 add up to 0.30000000000000004, which would not
    // equal a stored 0.3.
    return Catalogue::roundToCent(sum);
}

CExpenseBook::CExpenseBook(CtavoSet1 &set)
    : m_set(set)
{
}

QString CExpenseBook::RangeStatement(const QDate &first, const QDate &end, int limit)
{
    // Bounded on both sides, so that the index on 名称B finds the rows however many
    // years the books hold.
    return u"select * from [支出表] where [名称B]>=#%1# and [名称B]<#%2# order by [名称A] limit %3"_s.arg(
        Catalogue::formatFilterDate(first), Catalogue::formatFilterDate(end), QString::number(limit));
}

void CExpenseBook::OpenRange(const QDate &first, const QDate &end, int limit)
{
    // The statement has its own where and order by, so a filter or sort left from earlier use must
    // not be combined with it.
    m_set.m_strFilter.clear();
    m_set.m_strSort.clear();
    m_set.Open(CRecordset::snapshot, RangeStatement(first, end, limit));
}

ExpenseRow CExpenseBook::RowOf(CtavoSet1 &set)
{
    ExpenseRow row;
    row.number = set.m_nNumber;
    row.time = set.m_time;
    row.note = set.m_strNote;
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        row.count[item] = set.Count(item);
        row.amount[item] = set.Amount(item);
    }
    row.total = set.m_dTotal;
    return row;
}

void CExpenseBook::assign(CtavoSet1 &set, const ExpenseForm &form)
{
    // The database keeps the time to the second.
    QDateTime time = form.time;
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    set.m_time = time;
    set.m_strNote = form.note;
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        set.Count(item) = form.count[item];
        set.Amount(item) = form.amount[item];
    }
    // Always worked out from the amounts, so the stored total cannot drift from its items.
    set.m_dTotal = form.Total();
}

bool CExpenseBook::openOne(qint64 number)
{
    m_one.m_strFilter = u"[名称A] = %1"_s.arg(number);
    // Opened each time: it reads where the data source now points.
    m_one.Open();
    return !m_one.IsEmpty();
}

QJsonObject CExpenseBook::RowJson(const ExpenseRow &row)
{
    QJsonArray counts, amounts;
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        counts.append(row.count[item]);
        amounts.append(row.amount[item]);
    }
    return {{u"id"_s, row.number}, {u"time"_s, StoredTime::format(row.time)}, {u"note"_s, row.note},
            {u"count"_s, counts}, {u"amount"_s, amounts}, {u"total"_s, row.total}};
}

ExpenseRow CExpenseBook::RowFrom(const QJsonObject &json)
{
    ExpenseRow row;
    row.number = json.value(u"id"_s).toInteger();
    row.time = StoredTime::parse(json.value(u"time"_s).toString());
    row.note = json.value(u"note"_s).toString();
    const QJsonArray counts = json.value(u"count"_s).toArray(), amounts = json.value(u"amount"_s).toArray();
    // The arrays start at 0 and the items at 1, so item 1 is entry 0. An entry missing from a
    // short array reads as 0.
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        row.count[item] = qint32(counts.at(item - 1).toInteger());
        row.amount[item] = amounts.at(item - 1).toDouble();
    }
    row.total = json.value(u"total"_s).toDouble();
    return row;
}

std::optional<ExpenseRow> CExpenseBook::Find(qint64 number)
{
    if (number <= 0 || !openOne(number))
        return std::nullopt;
    return RowOf(m_one);
}

qint64 CExpenseBook::Add(const ExpenseForm &form)
{
    // Opened on no rows, so that the new row goes where the data source now points (a
    // till's journal while its server is away).
    m_set.m_strFilter.clear();
    m_set.m_strSort.clear();
    m_set.Open(CRecordset::snapshot, u"select * from [支出表] where [名称A] is null"_s);
    // Begun after the Open, on the connection the set then has, so that the insert and the journal
    // entry fall in the same transaction.
    CTransaction tx(m_set.Connection());
    m_set.AddNew();
    assign(m_set, form);
    m_set.Update();
    // The counter the database gave this row, never one read back from a list.
    const qint64 number = m_set.GetInsertedKey();
    if (number <= 0)
        throw CDBException(u"新记录没有编号。"_s);
    // A till keeping a journal takes the row as written, in this transaction.
    ExpenseRow row;
    // Copies only the form's part. Time and total then come from the set, as assign cut the one to
    // whole seconds and computed the other, so the journal matches the stored row.
    static_cast<ExpenseForm &>(row) = form;
    row.time = m_set.m_time;
    row.number = number;
    row.total = m_set.m_dTotal;
    OrderActions::journal(*m_set.Connection(), OrderActions::kExpense, RowJson(row));
    tx.Commit();
    return number;
}

std::optional<ExpenseRow> CExpenseBook::Modify(qint64 number, const ExpenseForm &form)
{
    // Begun before the record is looked up, so that the old values logged and the change belong to
    // one transaction. A missing record returns without a commit and with nothing written.
    CTransaction tx(m_one.FollowSource());
    if (number <= 0 || !openOne(number))
        return std::nullopt;
    const CChangeLog log(m_one.Connection());
    const QJsonObject before = log.Row(kExpenses, kKey, number);
    // Taken before assign overwrites the field; the change record needs both the old and the new
    // total.
    const double oldTotal = m_one.m_dTotal;
    m_one.Edit();
    assign(m_one, form);
    m_one.Update();
    ExpenseRow row = RowOf(m_one);
    log.Write(u"支出修改"_s, kExpenses, number, before, oldTotal, log.Row(kExpenses, kKey, number), row.total);
    tx.Commit();
    return row;
}

bool CExpenseBook::Delete(qint64 number)
{
    CTransaction tx(m_one.FollowSource());
    if (number <= 0 || !openOne(number))
        return false;
    const CChangeLog log(m_one.Connection());
    // The row and its total must be read before the delete, as they are all the change record
    // keeps of it; the empty object and nullopt stand for no state afterwards.
    const QJsonObject before = log.Row(kExpenses, kKey, number);
    const double oldTotal = m_one.m_dTotal;
    m_one.Delete();
    log.Write(u"支出删除"_s, kExpenses, number, before, oldTotal, {}, std::nullopt);
    tx.Commit();
    return true;
}
