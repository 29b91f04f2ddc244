#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// The orders of a records query ("查找统计") in their stored types, read on a read-only
// connection of the query's own, on the file and on the server alike.
namespace RecordQuery {

constexpr int kQtyColumns = 36;

struct Record
{
    qint64 id = 0; // 编号
    qint64 stamp = 0; // yyMMddHHmm as a number, for the "%y-%m-%d %H:%M" text
    quint32 clerk = 0; // index into the clerks
    std::array<qint32, kQtyColumns> qty{};
    double other = 0.0, discount = 0.0, total = 0.0;
};
struct Totals
{
    qint64 count = 0;
    std::array<qint64, kQtyColumns> qty{};
    double other = 0.0, discount = 0.0, total = 0.0;
};
// What the reader hands over at a time: rows, and the clerks first named in them.
struct Chunk
{
    std::vector<Record> records;
    std::vector<QString> newClerks;
};

// Reads the orders of [from, to) (and of one clerk, unless empty) from the books at path
// (a file or a server's URI) in 编号 order, handing them over in chunks, then their totals
// from the database's own sums, both from one snapshot of the books. Stops early when cancel
// is set. Returns the person's text of an error, empty on success. Runs in any thread.
QString Read(const QString &path, const QDate &from, const QDate &to, const QString &clerk,
             const std::atomic<bool> &cancel, const std::function<void(Chunk &&)> &chunk,
             const std::function<void(const Totals &)> &totals);

// A time as a Record's stamp (0 for none).
qint64 Stamp(const QDateTime &time);

// The statements Read runs, in the file's dialect: the rows, or their sums (parameters
// from, to and, with a clerk, the clerk).
QString Statement(bool withClerk, bool sums);

} // namespace RecordQuery
