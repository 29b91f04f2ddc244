/*
 * Lays out the payments of a date range as a row per day and a totals row, cell by cell for the
 * list and whole for the workbook. Both outputs go through m_days, so a day removed from the list
 * is absent from the sheet too, while the totals keep the range's own figures. ShowPayments hands
 * the rows to the statistics page, with a new list when the columns differ.
 */
#include "PaymentStats.h"

#include "Catalogue.h"
#include "tongji.h"

#include <QLayout>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

double dayTotal(const std::vector<double> &amounts)
{
    return Catalogue::roundToCent(std::accumulate(amounts.begin(), amounts.end(), 0.0));
}

} // namespace

PaymentStatRows::PaymentStatRows(QDate first, PaymentRange range)
    : m_first(first)
    , m_range(std::move(range))
{
    m_days.resize(m_range.days.size());
    std::iota(m_days.begin(), m_days.end(), 0);
}

QStringList PaymentStatRows::Headers() const
{
    QStringList headers{u"序号"_s, u"日期"_s};
    headers << m_range.ways << u"合计"_s;
    return headers;
}

// An empty range has no rows, not even totals; when days were merely removed, the totals row
// stays.
int PaymentStatRows::Count() const { return m_range.days.empty() ? 0 : int(m_days.size()) + 1; }

QString PaymentStatRows::Cell(int row, int column) const
{
    const bool totals = row == int(m_days.size());
    // A row is a position in m_days, whose value is the day's offset from m_first: with the second
    // of three days removed, row 1 holds 2 and shows number 3.
    const std::vector<double> &amounts = totals ? m_range.totals : m_range.days[size_t(m_days[size_t(row)])];
    if (column == 0)
        return totals ? u"合计"_s : QString::number(m_days[size_t(row)] + 1);
    if (column == 1)
        return totals ? QString() : Catalogue::formatFilterDate(m_first.addDays(m_days[size_t(row)]));
    // With three ways, columns 2 to 4 are the ways, 5 the day's sum, anything beyond blank.
    const size_t way = size_t(column - 2);
    if (way < amounts.size())
        return Catalogue::formatAmount(amounts[way]);
    return way == amounts.size() ? Catalogue::formatAmount(dayTotal(amounts)) : QString();
}

void PaymentStatRows::Remove(int row)
{
    if (row >= 0 && row < int(m_days.size()))
        m_days.erase(m_days.begin() + row);
}

std::vector<CWorkbook::Row> PaymentStatRows::Sheet() const
{
    using Cell = CWorkbook::Cell;
    std::vector<CWorkbook::Row> out;
    CWorkbook::Row header;
    for (const QString &h : Headers())
        header.emplace_back(h);
    out.push_back(std::move(header));
    const auto amounts = [](CWorkbook::Row &row, const std::vector<double> &values) {
        for (double v : values)
            row.push_back(Cell::amount(v));
        row.push_back(Cell::amount(dayTotal(values)));
    };
    for (int d : m_days) {
        CWorkbook::Row row{Cell::count(d + 1), Cell(Catalogue::formatFilterDate(m_first.addDays(d)))};
        amounts(row, m_range.days[size_t(d)]);
        out.push_back(std::move(row));
    }
    CWorkbook::Row totals{Cell(u"合计"_s), Cell()};
    amounts(totals, m_range.totals);
    out.push_back(std::move(totals));
    return out;
}

void Ctongji::ShowPayments(std::shared_ptr<PaymentStatRows> rows)
{
    // The ways may have changed since the last run: the list gets their columns anew.
    const QStringList headers = rows->Headers();
    QStringList shown;
    for (int c = 0; c < m_listPayments->GetColumnCount(); ++c)
        shown << m_listPayments->GetColumnHeader(c);
    if (shown != headers) {
        auto *fresh = new CReportList(this);
        fresh->setObjectName(u"3471"_s);
        for (int c = 0; c < headers.size(); ++c)
            fresh->InsertColumn(c, headers.at(c), c == 0 ? 60 : c == 1 ? 110 : 100);
        fresh->setVisible(m_listPayments->isVisible());
        // replaceWidget gives the old layout item to the caller and leaves the old widget alive,
        // so both are deleted here.
        delete layout()->replaceWidget(m_listPayments, fresh);
        delete m_listPayments;
        m_listPayments = fresh;
    }
    m_payments = rows;
    m_listPayments->SetSource(rows);
}
