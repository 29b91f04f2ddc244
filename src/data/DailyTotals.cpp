/*
 * Builds one aggregate statement for orders and one for expenses, then reads them either day by
 * day or, on a server, grouped over the whole range. The column order is the contract between the
 * SQL and the code: the slot sums come first and the total column last, so a result row copies
 * straight into a DaySums. Both ways of reading fill the same RangeSums with one entry per day
 * read, and add the totals up from those days. The statements are prepared in the constructors and
 * reused, so each run has to bind its dates and finish its query before the next one.
 */
#include "DailyTotals.h"

#include "Catalogue.h"
#include "DBException.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

QString bracket(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// total() is 0.0 over no rows and skips NULLs, as a recordset reads a NULL as 0.
QString sumsStatement(const QStringList &terms, const QString &table, const QString &dateColumn,
                      const QString &totalColumn)
{
    // The order of the terms becomes the order of the result columns; the total column must stay
    // last, because callers read it at index kSlots.
    QStringList sums;
    for (const QString &t : terms)
        sums << QStringLiteral("total(%1)").arg(t);
    sums << QStringLiteral("total(%1)").arg(bracket(totalColumn));
    // The upper bound is exclusive, so times on the last day count in full. A total that is NULL
    // fails the <>0 test just as 0 does, which leaves such rows out.
    return QStringLiteral("select %1 from %2 where %3>=? and %3<? and %4<>0")
        .arg(sums.join(QStringLiteral(", ")), bracket(table), bracket(dateColumn), bracket(totalColumn));
}

// A day's statement over a range, grouped by the day, which comes first.
QString byDay(const QString &dayStatement, const QString &dateColumn, bool server)
{
    const QString day = server ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(bracket(dateColumn))
                               : QStringLiteral("substr(%1, 1, 10)").arg(bracket(dateColumn));
    QString sql = dayStatement;
    // The 7 characters replaced are "select " with its blank, so "select total(…" becomes "select
    // substr([时间], 1, 10), total(…". The day statement must therefore keep starting with exactly
    // that word.
    sql.replace(0, 7, QStringLiteral("select %1, ").arg(day));
    // The 1 names the first result column, the day put in above.
    return sql + QStringLiteral(" group by 1");
}

std::unique_ptr<QSqlQuery> prepare(const QSqlDatabase &db, const QString &sql)
{
    auto q = std::make_unique<QSqlQuery>(db);
    // Has to be set before the statement is prepared; rows are then read once in order and need
    // not be cached.
    q->setForwardOnly(true);
    if (!q->prepare(Database::sqlFor(db, sql)))
        throw CDBException(Database::errorText(q->lastError()));
    return q;
}

} // namespace

QString CDailyTotals::TurnoverStatement()
{
    QStringList terms;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        terms << bracket(Catalogue::qtyColumn(slot)) + QLatin1Char('*') + bracket(Catalogue::priceColumn(slot));
    return sumsStatement(terms, QStringLiteral("主体表"), QStringLiteral("时间"), QStringLiteral("合计"));
}

QString CDailyTotals::ExpenseStatement()
{
    QStringList terms;
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        terms << bracket(Catalogue::amountColumn(item));
    return sumsStatement(terms, QStringLiteral("支出表"), QStringLiteral("名称B"), QStringLiteral("其它13"));
}

QString CDailyTotals::TurnoverByDayStatement(bool server)
{
    return byDay(TurnoverStatement(), QStringLiteral("时间"), server);
}

QString CDailyTotals::ExpenseByDayStatement(bool server)
{
    return byDay(ExpenseStatement(), QStringLiteral("名称B"), server);
}

// The handle is declared before the queries, so it is destroyed after them and the connection
// outlives its statements.
CDailyTotals::CDailyTotals(Database::Handle connection)
    : m_connection(std::move(connection))
    , m_turnover(prepare(m_connection->db(), TurnoverStatement()))
    , m_expenses(prepare(m_connection->db(), ExpenseStatement()))
    , m_server(m_connection->isServer())
{
    prepareGrouped(m_connection->db());
}

// m_connection stays empty here, so nothing but the caller keeps the connection alive.
CDailyTotals::CDailyTotals(const QSqlDatabase &db)
    : m_turnover(prepare(db, TurnoverStatement()))
    , m_expenses(prepare(db, ExpenseStatement()))
    , m_server(db.driverName() == QLatin1String("QPSQL"))
{
    prepareGrouped(db);
}

void CDailyTotals::prepareGrouped(const QSqlDatabase &db)
{
    // On a file the two grouped queries stay null, and grouped() dereferences them, so it may be
    // called only when m_server is set.
    if (!m_server)
        return;
    m_turnoverByDay = prepare(db, TurnoverByDayStatement(true));
    m_expensesByDay = prepare(db, ExpenseByDayStatement(true));
}

RangeSums CDailyTotals::grouped(const QDate &first, const QDate &last)
{
    RangeSums r;
    // Both ends count: from the 1st to the 3rd is daysTo 2, plus 1, so 3 days. A reversed range
    // gives 0 days and empty vectors.
    const size_t days = first <= last ? size_t(first.daysTo(last)) + 1 : 0;
    // A day without matching rows has no group in the result, so every day starts as zeros and
    // keeps its place.
    r.turnover.assign(days, DaySums{});
    r.expenses.assign(days, DaySums{});
    const std::pair<QSqlQuery *, std::vector<DaySums> *> reads[] = {{m_turnoverByDay.get(), &r.turnover},
                                                                     {m_expensesByDay.get(), &r.expenses}};
    for (const auto &[q, out] : reads) {
        q->bindValue(0, Catalogue::formatFilterDate(first));
        q->bindValue(1, Catalogue::formatFilterDate(last.addDays(1)));
        if (!q->exec())
            throw CDBException(Database::errorText(q->lastError()));
        while (q->next()) {
            // The row's day becomes an offset from first: with first 2024-03-01, the row
            // "2024-03-04" goes to index 3.
            const qint64 i = first.daysTo(QDate::fromString(q->value(0).toString(), QStringLiteral("yyyy-MM-dd")));
            if (i < 0 || size_t(i) >= days)
                continue;
            DaySums &day = (*out)[size_t(i)];
            // Column 0 is the day, so sum c sits in column c + 1.
            for (int c = 0; c < int(day.size()); ++c)
                day[size_t(c)] = q->value(c + 1).toDouble();
        }
        // next() also returns false when reading fails, so without this check a broken read would
        // pass for a short result.
        if (q->lastError().isValid())
            throw CDBException(Database::errorText(q->lastError()));
        q->finish();
    }
    // Added up day by day, as the file's run does.
    for (size_t d = 0; d < days; ++d) {
        for (size_t i = 0; i < r.turnoverTotal.size(); ++i) {
            r.turnoverTotal[i] += r.turnover[d][i];
            r.expenseTotal[i] += r.expenses[d][i];
        }
        r.profitTotal += r.turnover[d][Catalogue::kSlots] - r.expenses[d][Catalogue::kSlots];
    }
    return r;
}

RangeSums CDailyTotals::Range(const QDate &first, const QDate &last, const std::atomic_bool *stop)
{
    if (m_server)
        return grouped(first, last);
    RangeSums r;
    const size_t days = first <= last ? size_t(first.daysTo(last)) + 1 : 0;
    r.turnover.reserve(days);
    r.expenses.reserve(days);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // Checked between days, so a stopped run still returns whole days, with totals that agree
        // with the vectors.
        if (stop && stop->load()) {
            r.stopped = true;
            break;
        }
        const DaySums turnover = Turnover(day);
        const DaySums expenses = Expenses(day);
        for (size_t i = 0; i < turnover.size(); ++i) {
            r.turnoverTotal[i] += turnover[i];
            r.expenseTotal[i] += expenses[i];
        }
        r.profitTotal += turnover[Catalogue::kSlots] - expenses[Catalogue::kSlots];
        r.turnover.push_back(turnover);
        r.expenses.push_back(expenses);
    }
    return r;
}

// The query object lives inside the callback, so its statements are gone before the connection it
// was given is closed. An empty string from the callback means success; a reported error becomes
// an exception here.
RangeSums CDailyTotals::ReadRange(const QString &path, const QDate &first, const QDate &last,
                                  const std::atomic_bool *stop)
{
    RangeSums sums;
    const QString error = Database::onReadOnly(path, QStringLiteral("tavo-sums"), [&](QSqlDatabase &db) {
        CDailyTotals totals(db);
        sums = totals.Range(first, last, stop);
        return QString();
    });
    if (!error.isEmpty())
        throw CDBException(error);
    return sums;
}

// Defined here because the header only forward-declares QSqlQuery, and unique_ptr needs the
// complete type to delete it.
CDailyTotals::~CDailyTotals() = default;

DaySums CDailyTotals::Turnover(const QDate &day) { return run(*m_turnover, day); }
DaySums CDailyTotals::Expenses(const QDate &day) { return run(*m_expenses, day); }

DaySums CDailyTotals::run(QSqlQuery &query, const QDate &day)
{
    // Covers one whole day: for 2024-03-05 the bounds are 2024-03-05 inclusive and 2024-03-06
    // exclusive.
    query.bindValue(0, Catalogue::formatFilterDate(day));
    query.bindValue(1, Catalogue::formatFilterDate(day.addDays(1)));
    // An aggregate without group by yields one row even when nothing matches, so a missing row is
    // treated as an error, not as an empty day.
    if (!query.exec() || !query.next())
        throw CDBException(Database::errorText(query.lastError()));
    DaySums sums{};
    for (int i = 0; i < int(sums.size()); ++i)
        sums[size_t(i)] = query.value(i).toDouble();
    // Ends the read at once: an unfinished statement would keep its snapshot of the books.
    query.finish();
    return sums;
}
