#pragma once

#include "DayClose.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One 交班 as kept: the clerk, from when to when, the figures then and the cash counted.
struct ShiftRow
{
    qint64 number = 0;
    QDate day;
    QString clerk;
    QDateTime from, time;
    int orders = 0;
    double turnover = 0.0;
    double other = 0.0; // taken otherwise than in cash
    double cashExpected = 0.0;
    double cashCounted = 0.0;
    double difference = 0.0;
};

// "交班": a clerk hands the till over. Their shift runs from their last 交班 of the day (or
// the day's start) to now; it is kept like a day close in table 交班表 (made when missing).
// Driver errors throw CDBException.
class CShifts
{
public:
    static const QString &TableName();

    explicit CShifts(Database::Handle connection);

    // Where the clerk's shift starts: their last 交班 of now's day, else the day's start.
    QDateTime Start(const QString &clerk, const QDateTime &now) const;
    DayFigures Read(const QString &clerk, const QDateTime &now, const CDayClose::Names &names) const;
    // The 交班 as one transaction: the figures read again inside it, stored with the cash
    // counted (备用金 added to the cash expected). Its number from the insert.
    ShiftRow Record(const QString &clerk, double counted, double cashFloat, const QDateTime &now,
                    const CDayClose::Names &names) const;
    // The day's shifts in the order they were handed over.
    std::vector<ShiftRow> OfDay(const QDate &day) const;

    // The report of a shift: who, from when to when, then the clerk's close as the day
    // close shows it.
    static std::vector<ReportSection> Report(const DayFigures &figures, const QDateTime &from, const QDateTime &to,
                                             std::optional<double> counted, double cashFloat);
    static QString Title(const QString &clerk, const QDateTime &from, const QDateTime &to);
    // The section of 日结报表 that lists the day's shifts.
    static ReportSection DaySection(const std::vector<ShiftRow> &shifts);

private:
    void ensureTable() const;

    Database::Handle m_db;
};
