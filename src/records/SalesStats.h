#pragma once

#include "DayClose.h"
#include "SalesTotals.h"
#include "StatsList.h"

#include <memory>

class CReportList;
class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;

// The rows of one of these lists as numbers and texts: what the list shows and the workbook
// writes. The first row is the header.
using StatsRows = std::vector<CWorkbook::Row>;

// "菜品销售统计": each dish of the main menu and of the two extra-dish pages with quantity,
// takings, share of the range's turnover and rank, grouped as the menu groups them with a
// subtotal per group; the other-dishes amount not kept dish by dish and the deductions as
// lines of their own; the 合计 row is the range's turnover. A bar chart of the best ten.
class CDishStats : public CStatsList
{
public:
    enum class Order { Takings, Quantity, Menu };

    explicit CDishStats(QWidget *parent);
    ~CDishStats() override;

    QString Title() const override;
    int ButtonId() const override { return 3701; }
    QWidget *Widget() override;
    std::function<void()> Read(const QSqlDatabase &db, const QDate &first, const QDate &last) override;
    std::vector<CWorkbook::Sheet> Sheets() const override;

    // The rows for sums, in order, with the names and captions of the books.
    static StatsRows Rows(const DishSales &sums, Order order);

private:
    void Show();

    QWidget *m_widget;
    QComboBox *m_comboOrder;   // 3710 排序
    CReportList *m_list;       // 3711
    QChartView *m_chart;       // 3712
    QLabel *m_labelSummary;    // 3713
    std::shared_ptr<DishSales> m_sums;
    StatsRows m_rows;
};

// "时段统计": orders, takings and the average order (客单价) per hour of the day over the
// range (7 to 21, and any other hour with orders), with a line of the hours; and the same per
// weekday × hour, shaded by takings.
class CHourStats : public CStatsList
{
public:
    explicit CHourStats(QWidget *parent);
    ~CHourStats() override;

    QString Title() const override;
    int ButtonId() const override { return 3702; }
    QWidget *Widget() override;
    std::function<void()> Read(const QSqlDatabase &db, const QDate &first, const QDate &last) override;
    std::vector<CWorkbook::Sheet> Sheets() const override;

    // The hours listed: 7 to 21 and every other one with orders.
    static std::vector<int> HoursOf(const HourSales &sums);
    static StatsRows HourRows(const HourSales &sums);
    static StatsRows WeekRows(const HourSales &sums);

private:
    void Show(const HourSales &sums);

    QWidget *m_widget;
    CReportList *m_list;      // 3721
    QTableWidget *m_week;     // 3722
    QChartView *m_chart;      // 3723
    StatsRows m_hourRows, m_weekRows;
};

// "营业员统计": per clerk, the orders settled, takings, average order, and the corrections
// and deletions the change record holds of them; a 合计 row.
class CClerkStats : public CStatsList
{
public:
    explicit CClerkStats(QWidget *parent);
    ~CClerkStats() override;

    QString Title() const override;
    int ButtonId() const override { return 3703; }
    QWidget *Widget() override;
    std::function<void()> Read(const QSqlDatabase &db, const QDate &first, const QDate &last) override;
    std::vector<CWorkbook::Sheet> Sheets() const override;

    static StatsRows Rows(const std::vector<ClerkSales> &clerks);

private:
    QWidget *m_widget;
    CReportList *m_list; // 3731
    StatsRows m_rows;
};

namespace SalesStats {

// The day close's "本日十佳菜品": the ten dishes of the day (of one clerk, or everyone's)
// with the highest takings. Throws CDBException.
ReportSection BestDishes(Database::Handle books, const QDate &day, const QString &clerk);

} // namespace SalesStats
