#pragma once

#include "XMset.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <vector>

class CReportList;
class CStatsList;
class QThread;
class StatTable;
class QChartView;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Tab page "统计报表": for a range of days, the turnover per menu slot, the expenses per
// item and the daily profit, each with a totals row; a chart of the three; and the three
// tables saved as one workbook.
class Ctongji : public QWidget
{
    Q_OBJECT

public:
    explicit Ctongji(QWidget *parent = nullptr);
    // Stops a run still reading and waits for it.
    ~Ctongji() override;

    // What stands in the place of the lists: one of the three tables or the chart.
    enum View { Turnover, Expense, Profit, Chart, Payments };
    View CurrentView() const { return m_view; }

    // "统计报表[YYYYMMDD].xls" for the day.
    static QString DefaultFileName(const QDate &today);

    // The books the sums are read from.
    Database::Handle Books() { return m_setNames.Connection(); }

    // Whether a run or a save is still working in its thread.
    bool IsBusy() const { return m_busy != nullptr; }

signals:
    // A run's sums are in the lists, or a save has ended (with its message shown).
    void finished();

private:
    CXMset m_setNames;
    QDateTime m_dateFrom; // first day
    QDateTime m_dateTo;   // last day

    QDateEdit *m_pickFrom = nullptr;       // 1523
    QDateEdit *m_pickTo = nullptr;         // 1524
    QPushButton *m_btnStart = nullptr;     // 1479 "开始统计"
    QLineEdit *m_editCaption = nullptr;    // 1476
    QPushButton *m_btnTurnover = nullptr;  // 1477 "营业额统计表"
    QPushButton *m_btnExpense = nullptr;   // 1478 "支出统计表"
    QPushButton *m_btnProfit = nullptr;    // 1480 "利润统计表"
    QPushButton *m_btnChart = nullptr;     // 1482 "利润图表"
    QPushButton *m_btnSave = nullptr;      // 1525 "保存统计表"
    CReportList *m_listTurnover = nullptr; // 1474
    CReportList *m_listExpense = nullptr;  // 1475
    CReportList *m_listProfit = nullptr;   // 1481
    QChartView *m_chartView = nullptr;     // 1483
    QPushButton *m_btnPayments = nullptr;  // 3470 "收款方式统计表"
    CReportList *m_listPayments = nullptr; // 3471
    std::shared_ptr<class PaymentStatRows> m_payments;

    void BuildForm();
    void OnInitDialog();
    void OnStart();
    void OnSave();
    void ShowView(View view);
    // One of the further lists (菜品销售统计 and the others) in the place of the tables.
    void ShowList(size_t list);
    void FillChart();
    // The list of "收款方式统计表" takes rows, with a column per way they have.
    void ShowPayments(std::shared_ptr<class PaymentStatRows> rows);
    // Runs work in a thread of its own with the page busy; then, back on this thread, done.
    void RunInThread(std::function<void()> work, std::function<void()> done);

    // One day of the computed range, for the chart.
    struct Day
    {
        QDate date;
        double turnover;
        double expenses;
    };
    std::vector<Day> m_days;
    double m_totalTurnover = 0.0;
    double m_totalExpenses = 0.0;
    double m_totalProfit = 0.0;
    bool m_chartStale = false;

    // The computed tables as numbers: what the lists show and the workbook writes.
    std::shared_ptr<StatTable> m_turnover;
    std::shared_ptr<StatTable> m_expenses;
    std::shared_ptr<StatTable> m_profit;
    // Which of the 38 slots and items have a name: only these go into the workbook.
    std::array<bool, 38> m_slotNamed{};
    std::array<bool, 38> m_itemNamed{};

    View m_view = Turnover;
    std::vector<std::unique_ptr<CStatsList>> m_lists;
    std::vector<QPushButton *> m_listButtons;
    QThread *m_busy = nullptr;
    std::atomic_bool m_stop{false};
};
