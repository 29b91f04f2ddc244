#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class QSqlDatabase;

// What came in per way of payment, day by day over a range ("收款方式统计表"): the shop's
// ways in its order (cash first), then any way since removed; an order without a recorded
// tender counts as cash. Read like the other statistics: on the file a day at a time through
// the date index, on a server the range in one statement grouped by day.
struct PaymentRange
{
    QStringList ways;
    std::vector<std::vector<double>> days; // per day, per way of ways
    std::vector<double> totals;            // per way over the range
    bool stopped = false;
};

namespace PaymentTotals {

// A day's tenders per way (values: the settle's placeholder way, the day, the next day), and
// its orders without a recorded tender (the day, the next day, the placeholder way).
QString TenderStatement();
QString UntenderedStatement();
// The same over a range, grouped by day (first column), as a server reads them.
QString TenderByDayStatement();
QString UntenderedByDayStatement();

// On a connection of the caller's (a worker thread's). Throws CDBException.
PaymentRange Read(const QSqlDatabase &db, const QDate &first, const QDate &last, const std::atomic_bool *stop = nullptr);
// On a read-only connection of its own to the books at path. Throws CDBException.
PaymentRange ReadRange(const QString &path, const QDate &first, const QDate &last, const std::atomic_bool *stop = nullptr);

} // namespace PaymentTotals
