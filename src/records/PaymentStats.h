#pragma once

#include "PaymentTotals.h"
#include "ReportList.h"
#include "Workbook.h"

#include <memory>
#include <vector>

// "收款方式统计表" as the statistics page lists it and the workbook writes it: 序号, 日期, a
// column per way of payment and the day's 合计, a row per day, then the totals row.
class PaymentStatRows : public ReportRows
{
public:
    PaymentStatRows(QDate first, PaymentRange range);

    QStringList Headers() const;
    int Count() const override;
    QString Cell(int row, int column) const override;
    qint64 Key(int row) const override { return row; }
    void Remove(int row) override;
    // The header and every row: numbers as number cells, shown as in the list.
    std::vector<CWorkbook::Row> Sheet() const;

private:
    QDate m_first;
    PaymentRange m_range;
    std::vector<int> m_days; // the day rows still shown, by their place in the range
};
