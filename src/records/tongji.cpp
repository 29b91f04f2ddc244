#include "tongji.h"

#include "Catalogue.h"
#include "DailyTotals.h"
#include "ReportList.h"
#include "Ui.h"
#include "Workbook.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSlotColumns = 38;
constexpr int kFirstSlotColumn = 3;

const QString kXlsFilter = u"Excel文件(*.xls)"_s;
const QString kXlsxFilter = u"Excel 2007 工作簿(*.xlsx)"_s;
const QString kAllFilter = u"所有文件 (*.*)"_s;

// What each view shows: its button and the caption of edit 1476.
struct ViewSpec
{
    const char16_t *button;
    int id;
    const char16_t *caption;
};

constexpr ViewSpec kViews[] = {
    {u"营业额统计表", 1477, u"营业额统计表："},
    {u"支出统计表", 1478, u"支出统计表："},
    {u"利润统计表", 1480, u"利润统计表："},
    {u"利润图表", 1482, u"利润图表："},
};

// Amounts as the lists show them: rounded to the cent, so that what shows as 0.0 is
// never "-0.0", then with one decimal.
QString amount(double value) { return Catalogue::formatAmount(Catalogue::roundToCent(value)); }

QPushButton *button(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    return b;
}

QDateEdit *datePicker(int id, const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::number(id));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    return edit;
}

// The list's rows as a sheet: the header and every row, without the columns whose
// header is empty (the unnamed slots, width 0 on screen).
std::vector<QStringList> sheetRows(const CReportList *list)
{
    std::vector<int> kept;
    QStringList header;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        const QString h = list->GetColumnHeader(c);
        if (h.isEmpty())
            continue;
        kept.push_back(c);
        header << h;
    }
    std::vector<QStringList> rows;
    rows.reserve(size_t(list->GetItemCount()) + 1);
    rows.push_back(header);
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const QStringList cells = list->GetRow(r);
        QStringList row;
        row.reserve(int(kept.size()));
        for (int c : kept)
            row << cells.value(c);
        rows.push_back(row);
    }
    return rows;
}

// The suffix of the chosen name decides; a name without a known one follows the filter.
CWorkbook::Format formatFor(const QString &path, const QString &filter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx"_s)
        return CWorkbook::Format::Xlsx;
    if (suffix == u"xls"_s)
        return CWorkbook::Format::Xls;
    return filter == kXlsxFilter ? CWorkbook::Format::Xlsx : CWorkbook::Format::Xls;
}

} // namespace

Ctongji::Ctongji(QWidget *parent)
    : QWidget(parent)
    , m_dateFrom(QDateTime::currentDateTime())
    , m_dateTo(m_dateFrom)
{
    setObjectName(u"136"_s);
    BuildForm();
    // Built once for the whole run, so the page initialises here.
    Ui::guarded([this] { OnInitDialog(); }, this);
}

Ctongji::~Ctongji() = default;

QString Ctongji::DefaultFileName(const QDate &today)
{
    return u"统计报表[%1].xls"_s.arg(today.toString(u"yyyyMMdd"_s));
}

void Ctongji::BuildForm()
{
    Ui::applyDialogColours(this);

    m_pickFrom = datePicker(1523, m_dateFrom.date(), this);
    m_pickTo = datePicker(1524, m_dateTo.date(), this);
    m_btnStart = button(u"开始统计"_s, 1479, this);
    m_editCaption = new QLineEdit(this);
    m_editCaption->setObjectName(u"1476"_s);
    m_editCaption->setReadOnly(true);
    m_editCaption->setFocusPolicy(Qt::NoFocus);
    m_editCaption->setMinimumWidth(150);
    m_editCaption->setMaximumWidth(260);
    m_btnTurnover = button(QString::fromUtf16(kViews[Turnover].button), kViews[Turnover].id, this);
    m_btnExpense = button(QString::fromUtf16(kViews[Expense].button), kViews[Expense].id, this);
    m_btnProfit = button(QString::fromUtf16(kViews[Profit].button), kViews[Profit].id, this);
    m_btnChart = button(QString::fromUtf16(kViews[Chart].button), kViews[Chart].id, this);
    m_btnSave = button(u"保存统计表"_s, 1525, this);

    auto *range = new QHBoxLayout;
    range->setSpacing(6);
    range->addWidget(new QLabel(u"统计日期从："_s, this));
    range->addWidget(m_pickFrom);
    range->addSpacing(8);
    range->addWidget(new QLabel(u"至："_s, this));
    range->addWidget(m_pickTo);
    range->addSpacing(16);
    range->addWidget(m_btnStart);
    range->addStretch();

    auto *tables = new QHBoxLayout;
    tables->setSpacing(6);
    tables->addWidget(m_editCaption);
    for (QPushButton *b : {m_btnTurnover, m_btnExpense, m_btnProfit, m_btnChart})
        tables->addWidget(b);
    tables->addStretch();
    tables->addWidget(m_btnSave);
    for (QPushButton *b : {m_btnStart, m_btnTurnover, m_btnExpense, m_btnProfit, m_btnChart, m_btnSave})
        b->setMinimumSize(std::max(b->sizeHint().width(), 96), 30);

    // The three lists and the chart share one place; one of them is shown at a time.
    m_listTurnover = new CReportList(this);
    m_listTurnover->setObjectName(u"1474"_s);
    m_listExpense = new CReportList(this);
    m_listExpense->setObjectName(u"1475"_s);
    m_listProfit = new CReportList(this);
    m_listProfit->setObjectName(u"1481"_s);
    m_chartView = new QChartView(this);
    m_chartView->setObjectName(u"1483"_s);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    auto *place = new QGridLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_listTurnover, m_listExpense, m_listProfit, m_chartView})
        place->addWidget(w, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(range);
    layout->addLayout(tables);
    layout->addLayout(place, 1);

    connect(m_btnStart, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnStart(); }, this); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnSave(); }, this); });
    const std::pair<QPushButton *, View> views[] = {
        {m_btnTurnover, Turnover}, {m_btnExpense, Expense}, {m_btnProfit, Profit}, {m_btnChart, Chart}};
    for (const auto &[b, view] : views)
        connect(b, &QPushButton::clicked, this, [this, view = view] { ShowView(view); });
}

void Ctongji::OnInitDialog()
{
    for (QPushButton *b : {m_btnTurnover, m_btnExpense, m_btnProfit, m_btnChart, m_btnSave})
        b->setEnabled(false);

    // Only the names are read here: the sums are read per day when asked for.
    if (m_setNames.IsOpen())
        m_setNames.Close();
    m_setNames.Open(CRecordset::snapshot, Catalogue::namesStatement());

    const auto addColumns = [](CReportList *list, const QString &totalHeader, CXMset &names) {
        list->InsertColumn(0, u"序号"_s, 60);
        list->InsertColumn(1, u"日期"_s, 110);
        list->InsertColumn(2, totalHeader, 100);
        for (int slot = 1; slot <= kSlotColumns; ++slot) {
            const QString &name = names.Name(slot);
            list->InsertColumn(kFirstSlotColumn + slot - 1, name, name.isEmpty() ? 0 : 80);
        }
    };
    Catalogue::moveToMainNames(m_setNames);
    addColumns(m_listTurnover, u"营业额"_s, m_setNames);
    Catalogue::moveToExpenseNames(m_setNames);
    addColumns(m_listExpense, u"支出金额"_s, m_setNames);
    m_listProfit->InsertColumn(0, u"序号"_s, 60);
    m_listProfit->InsertColumn(1, u"日期"_s, 110);
    m_listProfit->InsertColumn(2, u"营业额"_s, 100);
    m_listProfit->InsertColumn(3, u"支出金额"_s, 100);
    m_listProfit->InsertColumn(4, u"收益"_s, 100);

    m_listExpense->hide();
    m_listProfit->hide();
    m_chartView->hide();
}

void Ctongji::OnStart()
{
    // The pickers choose whole days; the time of day the members started with stays.
    m_dateFrom.setDate(m_pickFrom->date());
    m_dateTo.setDate(m_pickTo->date());
    const QDate first = m_dateFrom.date();
    const QDate last = m_dateTo.date();
    if (last < first) {
        Ui::messageBox(u"输入有误！"_s, QMessageBox::Ok, this);
        return;
    }

    if (!m_totals)
        m_totals = std::make_unique<CDailyTotals>(m_setNames.Connection());

    // The rows are made apart from the lists, so that a database error on the way leaves
    // the tables as they were.
    const size_t days = size_t(first.daysTo(last)) + 1;
    std::vector<QStringList> turnoverRows, expenseRows, profitRows;
    turnoverRows.reserve(days + 1);
    expenseRows.reserve(days + 1);
    profitRows.reserve(days + 1);
    std::vector<Day> chartDays;
    chartDays.reserve(days);
    DaySums turnoverTotal{}, expenseTotal{};
    double profitTotal = 0.0;

    const auto slotRow = [](const QString &number, const QString &date, const DaySums &sums) {
        QStringList row;
        row.reserve(kFirstSlotColumn + kSlotColumns);
        row << number << date << amount(sums[kSlotColumns]);
        for (int i = 0; i < kSlotColumns; ++i)
            row << amount(sums[size_t(i)]);
        return row;
    };

    int number = 1;
    for (QDate day = first;; day = day.addDays(1), ++number) {
        const DaySums turnover = m_totals->Turnover(day);
        const DaySums expenses = m_totals->Expenses(day);
        for (size_t i = 0; i < turnover.size(); ++i) {
            turnoverTotal[i] += turnover[i];
            expenseTotal[i] += expenses[i];
        }
        const double profit = turnover[kSlotColumns] - expenses[kSlotColumns];
        profitTotal += profit;

        const QString n = QString::number(number);
        const QString d = Catalogue::formatFilterDate(day);
        turnoverRows.push_back(slotRow(n, d, turnover));
        expenseRows.push_back(slotRow(n, d, expenses));
        profitRows.push_back({n, d, amount(turnover[kSlotColumns]), amount(expenses[kSlotColumns]), amount(profit)});
        chartDays.push_back({day, turnover[kSlotColumns], expenses[kSlotColumns]});
        if (day == last)
            break;
    }
    const QString sum = u"合计"_s;
    turnoverRows.push_back(slotRow(sum, QString(), turnoverTotal));
    expenseRows.push_back(slotRow(sum, QString(), expenseTotal));
    profitRows.push_back({sum, QString(), amount(turnoverTotal[kSlotColumns]), amount(expenseTotal[kSlotColumns]),
                          amount(profitTotal)});

    m_listTurnover->SetRows(std::move(turnoverRows));
    m_listExpense->SetRows(std::move(expenseRows));
    m_listProfit->SetRows(std::move(profitRows));
    m_days = std::move(chartDays);
    m_totalTurnover = turnoverTotal[kSlotColumns];
    m_totalExpenses = expenseTotal[kSlotColumns];
    m_totalProfit = profitTotal;
    m_chartStale = true;

    ShowView(Turnover);
    m_btnSave->setEnabled(true);
}

void Ctongji::ShowView(View view)
{
    m_view = view;
    m_editCaption->setText(QString::fromUtf16(kViews[view].caption));
    if (view == Chart && m_chartStale)
        FillChart();
    const std::pair<QWidget *, View> places[] = {
        {m_listTurnover, Turnover}, {m_listExpense, Expense}, {m_listProfit, Profit}, {m_chartView, Chart}};
    for (const auto &[w, v] : places)
        w->setVisible(v == view);
    const std::pair<QPushButton *, View> buttons[] = {
        {m_btnTurnover, Turnover}, {m_btnExpense, Expense}, {m_btnProfit, Profit}, {m_btnChart, Chart}};
    for (const auto &[b, v] : buttons)
        b->setEnabled(v != view);
}

void Ctongji::FillChart()
{
    m_chartStale = false;
    auto *chart = new QChart;
    chart->setTitle(u"%1 至 %2　营业额合计 %3 元，支出合计 %4 元，收益合计 %5 元"_s.arg(
        Catalogue::formatFilterDate(m_dateFrom.date()), Catalogue::formatFilterDate(m_dateTo.date()),
        amount(m_totalTurnover), amount(m_totalExpenses), amount(m_totalProfit)));
    chart->legend()->setAlignment(Qt::AlignBottom);

    // Each day's point stands at its noon.
    const auto at = [](const QDate &day) { return qreal(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()); };
    auto *axisX = new QDateTimeAxis;
    axisX->setFormat(u"yyyy-MM-dd"_s);
    axisX->setTickCount(int(std::clamp<size_t>(m_days.size() + 1, 2, 7)));
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(u"%.1f"_s);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    double low = 0.0, high = 0.0;
    const auto addSeries = [&](const QString &name, double (*value)(const Day &)) {
        auto *series = new QLineSeries;
        series->setName(name);
        QList<QPointF> points;
        points.reserve(qsizetype(m_days.size()));
        for (const Day &d : m_days) {
            const double v = Catalogue::roundToCent(value(d));
            low = std::min(low, v);
            high = std::max(high, v);
            points << QPointF(at(d.date), v);
        }
        series->replace(points);
        // A point per day where the days are few enough to tell apart.
        series->setPointsVisible(m_days.size() <= 62);
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    };
    addSeries(u"营业额"_s, [](const Day &d) { return d.turnover; });
    addSeries(u"支出金额"_s, [](const Day &d) { return d.expenses; });
    addSeries(u"收益"_s, [](const Day &d) { return d.turnover - d.expenses; });

    // The axis ends at the first and the last day; a single day gets half a day each side.
    if (!m_days.empty()) {
        const qreal pad = m_days.size() == 1 ? 12 * 3600 * 1000.0 : 0.0;
        axisX->setRange(QDateTime::fromMSecsSinceEpoch(qint64(at(m_days.front().date) - pad)),
                        QDateTime::fromMSecsSinceEpoch(qint64(at(m_days.back().date) + pad)));
    }
    axisY->setRange(low, high > low ? high : low + 1.0);
    axisY->applyNiceNumbers();

    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

void Ctongji::OnSave()
{
    // The workbook writer is part of the program, so there is no driver to look for.
    Ui::SaveFileRequest request;
    request.caption = u"导出"_s;
    request.fileName = DefaultFileName(QDate::currentDate());
    request.filters = QStringList{kXlsFilter, kXlsxFilter, kAllFilter};
    request.selectedFilter = kXlsFilter;
    request.defaultSuffix = u"xls"_s;
    request.confirmOverwrite = true;
    QString filter = kXlsFilter;
    const QString path = Ui::getSaveFileName(request, &filter, this);
    if (path.isEmpty())
        return;

    CWorkbook book;
    QStringList written;
    const std::pair<const char16_t *, CReportList *> sheets[] = {
        {u"营业额统计表", m_listTurnover}, {u"支出统计表", m_listExpense}, {u"利润统计表", m_listProfit}};
    for (const auto &[name, list] : sheets) {
        // A list without rows is left out.
        if (list->GetItemCount() == 0)
            continue;
        book.AddSheet(QString::fromUtf16(name), sheetRows(list));
        written << QString::fromUtf16(name);
    }
    if (written.isEmpty())
        return;

    const CWorkbook::Result result = book.Save(path, formatFor(path, filter));
    switch (result.status) {
    case CWorkbook::Status::CannotReplace:
        Ui::messageBox(u"覆盖文件时出错！"_s, QMessageBox::Ok, this);
        return;
    case CWorkbook::Status::Failed:
        Ui::messageBox(result.error, QMessageBox::Ok, this);
        return;
    case CWorkbook::Status::Written:
        break;
    }
    for (const QString &name : std::as_const(written))
        Ui::messageBox(u"导出%1,保存于:%2!"_s.arg(name, QDir::toNativeSeparators(path)), QMessageBox::Ok, this);
}
