/*
 * Sums turnover, expenses, profit and payments per day over a chosen range, shows them as lists or
 * as a line chart, and exports them to a workbook. OnStart() reads all sums in a worker thread
 * into a shared outcome; once the thread has finished, the window's thread turns that outcome into
 * new tables and shows the turnover view. OnSave() copies the tables into a workbook and writes it
 * in a thread the same way. Both go through RunInThread(), where m_busy marks a job in progress
 * and m_stop asks a running read to end early. The chart is redrawn from m_days when it is next
 * shown after a read.
 */
#include "tongji.h"

#include "Catalogue.h"
#include "DBException.h"
#include "DailyTotals.h"
#include "PaymentStats.h"
#include "ReportList.h"
#include "StatsList.h"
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
#include <QSqlDatabase>
#include <QThread>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Number of named slots per day. In a day's sums the slots stand at indexes 0 to 37 and the day's
// total follows at index 38, which is why this constant also serves as the index of the total.
constexpr int kSlotColumns = 38;
constexpr int kFirstSlotColumn = 3;

const QString kXlsFilter = u"Excel文件(*.xls)"_s;
// formatFor() compares the chosen filter with this very text, so the dialog must be given the same
// string.
const QString kXlsxFilter = u"Excel 2007 工作簿(*.xlsx)"_s;
const QString kAllFilter = u"所有文件 (*.*)"_s;

// What each view shows: its button and the caption of edit 1476.
struct ViewSpec
{
    const char16_t *button;
    int id;
    const char16_t *caption;
};

// Indexed by the View values, so the order here must follow that enum; a row in the wrong place
// would give a button the text and number of another view.
constexpr ViewSpec kViews[] = {
    {u"营业额统计表", 1477, u"营业额统计表："},
    {u"支出统计表", 1478, u"支出统计表："},
    {u"利润统计表", 1480, u"利润统计表："},
    {u"利润图表", 1482, u"利润图表："},
    {u"收款方式统计表", 3470, u"收款方式统计表："},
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

// The suffix of the chosen name decides; a name without a known one follows the filter.
CWorkbook::Format formatFor(const QString &path, const QString &filter)
{
    // Lower case makes "A.XLSX" count as xlsx. A typed suffix beats the filter: "a.xlsx" under the
    // xls filter is written as xlsx, while "a.bak" under the xlsx filter becomes xlsx too, and
    // under the all-files filter xls.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx"_s)
        return CWorkbook::Format::Xlsx;
    if (suffix == u"xls"_s)
        return CWorkbook::Format::Xls;
    return filter == kXlsxFilter ? CWorkbook::Format::Xlsx : CWorkbook::Format::Xls;
}

} // namespace

// One table of the page as numbers: a row per day, then the totals row. The list shows it
// and the workbook is written from it.
class StatTable : public ReportRows
{
public:
    struct Column
    {
        QString header;
        bool inWorkbook; // an unnamed slot keeps its place in the list, but not in the workbook
    };
    struct Row
    {
        int number; // 0 for the totals row
        QDate date;
        // amounts[i] belongs to column i + 2, because the number and the date are kept apart.
        std::vector<double> amounts; // the columns from the third on
    };

    explicit StatTable(std::vector<Column> columns)
        : m_columns(std::move(columns))
    {
    }

    const std::vector<Column> &Columns() const { return m_columns; }
    void SetRows(std::vector<Row> rows) { m_rows = std::move(rows); }

    // The totals row counts too: a read of one day gives 2. Zero therefore means that no read has
    // filled the table yet, and the page uses that to decide which buttons to enable.
    int Count() const override { return int(m_rows.size()); }
    QString Cell(int row, int column) const override
    {
        // The row is not checked, so callers must stay below Count().
        const Row &r = m_rows[size_t(row)];
        if (column == 0)
            return r.number ? QString::number(r.number) : u"合计"_s;
        if (column == 1)
            return r.number ? Catalogue::formatFilterDate(r.date) : QString();
        // In the turnover table, column 2 is amounts[0], the total, and column 5 is amounts[3],
        // the third slot. A column with no amount behind it gives an empty text.
        const size_t i = size_t(column - 2);
        return i < r.amounts.size() ? amount(r.amounts[i]) : QString();
    }
    // The key is the position itself, so removing a row changes the keys of the rows below it.
    qint64 Key(int row) const override { return row; }
    void Remove(int row) override { m_rows.erase(m_rows.begin() + row); }

    // The header and every row as a sheet: numbers as number cells, shown as in the list.
    std::vector<CWorkbook::Row> Sheet() const
    {
        using Cell = CWorkbook::Cell;
        std::vector<CWorkbook::Row> out;
        out.reserve(m_rows.size() + 1);
        CWorkbook::Row header;
        for (const Column &c : m_columns) {
            // The same test decides about header cells here and amounts below, which keeps each
            // amount under its own heading once the unnamed slots have been dropped.
            if (c.inWorkbook)
                header.emplace_back(c.header);
        }
        out.push_back(std::move(header));
        for (const Row &r : m_rows) {
            CWorkbook::Row row;
            row.reserve(m_columns.size());
            row.push_back(r.number ? Cell::count(r.number) : Cell(u"合计"_s));
            // The totals row gets an empty cell in place of a date, so that its amounts do not
            // slide one column to the left.
            row.push_back(r.number ? Cell(Catalogue::formatFilterDate(r.date)) : Cell());
            // Bounded by both the amounts and the columns, so a row that is longer or shorter than
            // the header is not read past its end.
            for (size_t i = 0; i < r.amounts.size() && i + 2 < m_columns.size(); ++i) {
                if (m_columns[i + 2].inWorkbook)
                    row.push_back(Cell::amount(Catalogue::roundToCent(r.amounts[i])));
            }
            out.push_back(std::move(row));
        }
        return out;
    }

private:
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

// Both ends of the range start at the same moment. m_dateTo is copied from m_dateFrom, so
// m_dateFrom must be declared first in the class.
Ctongji::Ctongji(QWidget *parent)
    : QWidget(parent)
    , m_dateFrom(QDateTime::currentDateTime())
    , m_dateTo(m_dateFrom)
{
    setObjectName(u"136"_s);
    // The widgets have to exist before OnInitDialog(), which adds columns to the lists and hides
    // and disables parts of the form.
    BuildForm();
    // Built once for the whole run, so the page initialises here.
    Ui::guarded([this] { OnInitDialog(); }, this);
}

// A running job uses m_stop and m_lists through pointers into this page, so the page may not go
// away before the thread has ended. The signal is disconnected first, so that the completion step
// does not run on a page being destroyed. A read can end early through m_stop; a save does not
// look at it and is waited for until the file is done.
Ctongji::~Ctongji()
{
    if (m_busy) {
        m_busy->disconnect(this);
        m_stop = true;
        m_busy->wait();
        delete m_busy;
    }
}

// For 5 March 2024 this gives 统计报表[20240305].xls.
QString Ctongji::DefaultFileName(const QDate &today)
{
    return u"统计报表[%1].xls"_s.arg(today.toString(u"yyyyMMdd"_s));
}

// Creates and connects the widgets without touching the books; the columns follow in
// OnInitDialog(), once the slot names are known.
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
    m_btnPayments = button(QString::fromUtf16(kViews[Payments].button), kViews[Payments].id, this);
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
    for (QPushButton *b : {m_btnTurnover, m_btnExpense, m_btnProfit, m_btnPayments, m_btnChart})
        tables->addWidget(b);
    tables->addStretch();
    tables->addWidget(m_btnSave);
    for (QPushButton *b : {m_btnStart, m_btnTurnover, m_btnExpense, m_btnProfit, m_btnPayments, m_btnChart, m_btnSave})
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
    m_listPayments = new CReportList(this);
    m_listPayments->setObjectName(u"3471"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{m_listTurnover, m_listExpense, m_listProfit, m_chartView, m_listPayments})
        place->addWidget(w, 0, 0);
    // The further lists: a button each on a row of their own, their widgets in the same place.
    auto *further = new QHBoxLayout;
    further->setSpacing(6);
    m_lists = makeStatsLists(this);
    for (const std::unique_ptr<CStatsList> &list : m_lists) {
        QPushButton *b = button(list->Title(), list->ButtonId(), this);
        b->setMinimumSize(std::max(b->sizeHint().width(), 110), 30);
        further->addWidget(b);
        // m_listButtons runs parallel to m_lists: the same index means the same list in both, and
        // ShowView() and ShowList() rely on it.
        m_listButtons.push_back(b);
        place->addWidget(list->Widget(), 0, 0);
        // The index is taken after the button was added, so size() - 1 is its own position: 0 for
        // the first list, 1 for the second.
        connect(b, &QPushButton::clicked, this, [this, i = m_listButtons.size() - 1] { ShowList(i); });
    }
    further->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(range);
    layout->addLayout(tables);
    layout->addLayout(further);
    layout->addLayout(place, 1);

    connect(m_btnStart, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnStart(); }, this); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnSave(); }, this); });
    const std::pair<QPushButton *, View> views[] = {
        {m_btnTurnover, Turnover}, {m_btnExpense, Expense}, {m_btnProfit, Profit}, {m_btnChart, Chart},
        {m_btnPayments, Payments}};
    for (const auto &[b, view] : views)
        connect(b, &QPushButton::clicked, this, [this, view = view] { ShowView(view); });
}

// Opens the slot names, builds the three tables with headers but no rows, and sets the state
// before the first read: the turnover list stays visible and the view and save buttons are
// disabled.
void Ctongji::OnInitDialog()
{
    for (QPushButton *b : {m_btnTurnover, m_btnExpense, m_btnProfit, m_btnChart, m_btnPayments, m_btnSave})
        b->setEnabled(false);

    // Only the names are read here: the sums are read per day when asked for.
    if (m_setNames.IsOpen())
        m_setNames.Close();
    m_setNames.Open(CRecordset::snapshot, Catalogue::namesStatement());

    // Reads the names from the record the set stands on at the moment of the call. The result is
    // three fixed columns and 38 slots, 41 in all; an unnamed slot still gets its column, so
    // positions match the day's sums.
    const auto slotColumns = [](const QString &totalHeader, CXMset &names) {
        std::vector<StatTable::Column> columns{{u"序号"_s, true}, {u"日期"_s, true}, {totalHeader, true}};
        for (int slot = 1; slot <= kSlotColumns; ++slot) {
            const QString &name = names.Name(slot);
            columns.push_back({name, !name.isEmpty()});
        }
        return columns;
    };
    // Each move must come right before the table built from it, as both tables take their names
    // from this one record set.
    Catalogue::moveToMainNames(m_setNames);
    m_turnover = std::make_shared<StatTable>(slotColumns(u"营业额"_s, m_setNames));
    Catalogue::moveToExpenseNames(m_setNames);
    m_expenses = std::make_shared<StatTable>(slotColumns(u"支出金额"_s, m_setNames));
    m_profit = std::make_shared<StatTable>(std::vector<StatTable::Column>{
        {u"序号"_s, true}, {u"日期"_s, true}, {u"营业额"_s, true}, {u"支出金额"_s, true}, {u"收益"_s, true}});
    const std::pair<CReportList *, const StatTable *> lists[] = {
        {m_listTurnover, m_turnover.get()}, {m_listExpense, m_expenses.get()}, {m_listProfit, m_profit.get()}};
    for (const auto &[list, table] : lists) {
        const std::vector<StatTable::Column> &columns = table->Columns();
        for (size_t c = 0; c < columns.size(); ++c) {
            // The width 0 hides an unnamed slot without shifting the columns after it. A named
            // slot gets 80, a total gets 100, and so does each amount of the profit table.
            const int width = c == 0 ? 60 : c == 1 ? 110 : c == 2 || table == m_profit.get() ? 100
                            : columns[c].inWorkbook                                          ? 80
                                                                                             : 0;
            list->InsertColumn(int(c), columns[c].header, width);
        }
    }

    m_listExpense->hide();
    m_listProfit->hide();
    m_chartView->hide();
    for (size_t i = 0; i < m_lists.size(); ++i) {
        m_listButtons[i]->setEnabled(false);
        m_lists[i]->Widget()->hide();
    }
    m_listPayments->hide();
}

// Checks the range, reads it in a thread and fills the tables when the thread is done. The same
// day at both ends is accepted and gives one day's row and the totals.
void Ctongji::OnStart()
{
    if (m_busy)
        return;
    // The pickers choose whole days; the time of day the members started with stays.
    m_dateFrom.setDate(m_pickFrom->date());
    m_dateTo.setDate(m_pickTo->date());
    const QDate first = m_dateFrom.date();
    const QDate last = m_dateTo.date();
    if (last < first) {
        Ui::messageBox(u"输入有误！"_s, QMessageBox::Ok, this);
        return;
    }

    // Read on a connection of the thread's own, so that years of days never hold up the
    // window; the tables change only once every sum is in, so an error leaves them as they were.
    struct Outcome
    {
        RangeSums sums;
        std::vector<std::function<void()>> shows; // of the further lists
        PaymentRange payments;
        QString error;
    };
    // Shared by both steps: the thread fills it and the window's thread reads it after the thread
    // has finished, so it needs no lock.
    auto outcome = std::make_shared<Outcome>();
    // Fetched here so that the thread needs just the path; a Qt database connection may be used
    // only in the thread that created it.
    const QString path = m_setNames.Connection()->path();
    RunInThread(
        [outcome, path, first, last, stop = &m_stop, lists = &m_lists] {
            // One read transaction: every list sums the same books.
            outcome->error = Database::onReadOnly(path, u"tavo-sums"_s, [&](QSqlDatabase &db) {
                db.transaction();
                outcome->sums = CDailyTotals(db).Range(first, last, stop);
                if (!outcome->sums.stopped)
                    outcome->payments = PaymentTotals::Read(db, first, last, stop);
                // Each list hands back a function that is kept for the window's thread, since
                // widgets must not be touched here. The lists are skipped once the sums or the
                // payments were stopped.
                for (size_t i = 0; i < lists->size() && !outcome->sums.stopped && !outcome->payments.stopped; ++i)
                    outcome->shows.push_back((*lists)[i]->Read(db, first, last));
                return QString();
            });
        },
        [this, outcome, first] {
            // Thrown before any table is replaced. RunInThread() calls this step through
            // Ui::guarded, so the exception arrives there.
            if (!outcome->error.isEmpty())
                throw CDBException(outcome->error);
            const RangeSums &sums = outcome->sums;
            // Sums that were stopped are incomplete, so they are dropped and the earlier tables
            // stay.
            if (sums.stopped || outcome->payments.stopped)
                return;
            const size_t days = sums.turnover.size();
            // Moves the total from the end to the front, as the lists show it before the slots:
            // indexes 0 to 37 and 38 become 38, 0, 1 and so on to 37. The 39 values fill columns 2
            // to 40.
            const auto slotAmounts = [](const DaySums &day) {
                std::vector<double> amounts;
                amounts.reserve(kSlotColumns + 1);
                amounts.push_back(day[kSlotColumns]);
                amounts.insert(amounts.end(), day.begin(), day.begin() + kSlotColumns);
                return amounts;
            };
            std::vector<StatTable::Row> turnoverRows, expenseRows, profitRows;
            turnoverRows.reserve(days + 1);
            expenseRows.reserve(days + 1);
            profitRows.reserve(days + 1);
            std::vector<Day> chartDays;
            chartDays.reserve(days);
            for (size_t i = 0; i < days; ++i) {
                // The index is the distance from the first day, so a range starting on 1 March has
                // 3 March at index 2, numbered 3.
                const QDate day = first.addDays(qint64(i));
                const int number = int(i) + 1;
                const double turnover = sums.turnover[i][kSlotColumns];
                const double expenses = sums.expenses[i][kSlotColumns];
                turnoverRows.push_back({number, day, slotAmounts(sums.turnover[i])});
                expenseRows.push_back({number, day, slotAmounts(sums.expenses[i])});
                profitRows.push_back({number, day, {turnover, expenses, turnover - expenses}});
                chartDays.push_back({day, turnover, expenses});
            }
            // The number 0 marks the totals row, which StatTable labels 合计 and leaves without a
            // date. Its amounts come from the range's own totals, not from adding up the rows
            // here.
            turnoverRows.push_back({0, {}, slotAmounts(sums.turnoverTotal)});
            expenseRows.push_back({0, {}, slotAmounts(sums.expenseTotal)});
            profitRows.push_back(
                {0, {}, {sums.turnoverTotal[kSlotColumns], sums.expenseTotal[kSlotColumns], sums.profitTotal}});

            const std::pair<CReportList *, std::shared_ptr<StatTable> *> tables[] = {
                {m_listTurnover, &m_turnover}, {m_listExpense, &m_expenses}, {m_listProfit, &m_profit}};
            std::vector<StatTable::Row> *rows[] = {&turnoverRows, &expenseRows, &profitRows};
            for (size_t t = 0; t < 3; ++t) {
                // The three tables, lists and row sets are matched by position. A new table takes
                // over the columns of the old one instead of changing it while the list may still
                // be showing it; list and member then share the new table.
                auto table = std::make_shared<StatTable>((*tables[t].second)->Columns());
                table->SetRows(std::move(*rows[t]));
                *tables[t].second = table;
                tables[t].first->SetSource(table);
            }
            ShowPayments(std::make_shared<PaymentStatRows>(first, std::move(outcome->payments)));
            m_days = std::move(chartDays);
            m_totalTurnover = sums.turnoverTotal[kSlotColumns];
            m_totalExpenses = sums.expenseTotal[kSlotColumns];
            m_totalProfit = sums.profitTotal;
            // The chart is not drawn here; ShowView() does that when it is first asked for, so a
            // read whose chart is not looked at costs no drawing.
            m_chartStale = true;

            for (const std::function<void()> &show : outcome->shows)
                show();
            // Must follow the exchange of the tables, because ShowView() enables the further
            // lists' buttons by the row count of m_turnover.
            ShowView(Turnover);
            m_btnSave->setEnabled(true);
        });
}

// Runs work in a new thread and then done in the window's thread, with the start and save buttons
// disabled in between. It replaces m_busy without looking at it, so callers must first check that
// no job is running. work must not touch widgets; done may, and may also throw, as it is called
// through Ui::guarded.
void Ctongji::RunInThread(std::function<void()> work, std::function<void()> done)
{
    m_stop = false;
    m_btnStart->setEnabled(false);
    m_btnSave->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_busy = QThread::create(std::move(work));
    // Connected before the start, so that even a very short job cannot finish unnoticed. With the
    // page as context, the step is queued to the window's thread.
    connect(m_busy, &QThread::finished, this, [this, done = std::move(done)] {
        // finished is emitted shortly before the thread has really ended, and a QThread must not
        // be deleted while it runs.
        m_busy->wait();
        delete m_busy;
        // Cleared before done is called, so that the page no longer counts as busy while done
        // shows a message or the user starts the next job.
        m_busy = nullptr;
        unsetCursor();
        m_btnStart->setEnabled(true);
        // Depends on the table and not on this job's success: after a failed first read there is
        // nothing to save, after a failed later one the earlier rows are still there.
        m_btnSave->setEnabled(m_turnover && m_turnover->Count() > 0);
        Ui::guarded(done, this);
        emit finished();
    });
    m_busy->start();
}

// Shows one of the five built-in views and hides the further lists. The button of the view shown
// is disabled, which also marks the current choice.
void Ctongji::ShowView(View view)
{
    m_view = view;
    m_editCaption->setText(QString::fromUtf16(kViews[view].caption));
    // Switching back to the chart without a new read reuses the one already drawn.
    if (view == Chart && m_chartStale)
        FillChart();
    const std::pair<QWidget *, View> places[] = {{m_listTurnover, Turnover}, {m_listExpense, Expense},
                                                 {m_listProfit, Profit},     {m_chartView, Chart},
                                                 {m_listPayments, Payments}};
    for (const auto &[w, v] : places)
        w->setVisible(v == view);
    const std::pair<QPushButton *, View> buttons[] = {{m_btnTurnover, Turnover}, {m_btnExpense, Expense},
                                                      {m_btnProfit, Profit},     {m_btnChart, Chart},
                                                      {m_btnPayments, Payments}};
    for (const auto &[b, v] : buttons)
        b->setEnabled(v != view);
    for (size_t i = 0; i < m_lists.size(); ++i) {
        m_lists[i]->Widget()->hide();
        // The further lists can be chosen once a read has filled the tables; before that their
        // buttons stay disabled.
        m_listButtons[i]->setEnabled(m_turnover && m_turnover->Count() > 0);
    }
}

// Expects an index below m_lists.size(); the clicks pass the one fixed when the button was made.
void Ctongji::ShowList(size_t list)
{
    m_editCaption->setText(m_lists[list]->Title() + u"："_s);
    for (QWidget *w : std::initializer_list<QWidget *>{m_listTurnover, m_listExpense, m_listProfit, m_chartView})
        w->hide();
    for (QPushButton *b : {m_btnTurnover, m_btnExpense, m_btnProfit, m_btnChart})
        b->setEnabled(true);
    for (size_t i = 0; i < m_lists.size(); ++i) {
        m_lists[i]->Widget()->setVisible(i == list);
        m_listButtons[i]->setEnabled(i != list);
    }
}

// Builds a new chart from m_days and the three totals and then swaps it in for the old one.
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
    // One tick more than there are days, kept between 2 and 7: one day gives 2, three days give 4,
    // a month gives 7, so that the date labels do not crowd.
    axisX->setTickCount(int(std::clamp<size_t>(m_days.size() + 1, 2, 7)));
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(u"%.1f"_s);
    // The axes must belong to the chart before a series can be attached to them.
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    // Starting both at 0 keeps the zero line in the picture; a day with a loss pulls low below it.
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
        // Sets all points in one go, which spares the chart an update per point.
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
        // Half a day is 43,200,000 ms. Around a noon point this gives the range from midnight to
        // midnight; without it a single day would have an axis of no width.
        const qreal pad = m_days.size() == 1 ? 12 * 3600 * 1000.0 : 0.0;
        axisX->setRange(QDateTime::fromMSecsSinceEpoch(qint64(at(m_days.front().date) - pad)),
                        QDateTime::fromMSecsSinceEpoch(qint64(at(m_days.back().date) + pad)));
    }
    // When all values are 0, low and high are equal, and the axis then runs from 0 to 1 instead of
    // having no height.
    axisY->setRange(low, high > low ? high : low + 1.0);
    // Rounds the range just set to even steps, so it has to come after setRange().
    axisY->applyNiceNumbers();

    QChart *old = m_chartView->chart();
    // The view takes over the new chart and gives the old one back to the caller, so the old one
    // is deleted here, after the swap.
    m_chartView->setChart(chart);
    delete old;
}

// Gathers everything that has rows into one workbook in the window's thread and writes the file in
// a worker thread.
void Ctongji::OnSave()
{
    if (m_busy)
        return;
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
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;

    CWorkbook book;
    QStringList written;
    const std::pair<const char16_t *, const StatTable *> sheets[] = {
        {u"营业额统计表", m_turnover.get()}, {u"支出统计表", m_expenses.get()}, {u"利润统计表", m_profit.get()}};
    for (const auto &[name, table] : sheets) {
        // A table without rows is left out.
        if (!table || table->Count() == 0)
            continue;
        book.AddCells(QString::fromUtf16(name), table->Sheet());
        written << QString::fromUtf16(name);
    }
    if (m_payments && m_payments->Count() > 0) {
        book.AddCells(u"收款方式统计表"_s, m_payments->Sheet());
        written << u"收款方式统计表"_s;
    }
    for (const std::unique_ptr<CStatsList> &list : m_lists) {
        for (CWorkbook::Sheet &sheet : list->Sheets()) {
            // Just the rows are moved out of the sheet; its name is still needed for the closing
            // message.
            book.AddCells(sheet.name, std::move(sheet.rows));
            written << sheet.name;
        }
    }
    // With no sheet at all, no file is created.
    if (written.isEmpty())
        return;

    // Writing and syncing a long range takes a while: in a thread, with the page busy.
    auto result = std::make_shared<CWorkbook::Result>();
    // The finished workbook goes to the thread, which therefore reads no table of the page. Shared
    // pointers keep the captures cheap to copy, as std::function needs copyable ones, and let the
    // completion step see the result.
    auto shared = std::make_shared<CWorkbook>(std::move(book));
    const CWorkbook::Format format = formatFor(path, filter);
    RunInThread([result, shared, path, format] { *result = shared->Save(path, format); },
                [this, result, written, path] {
                    // The two failures end with their own message; a written file goes on to the
                    // last message, which names the sheets and the path.
                    switch (result->status) {
                    case CWorkbook::Status::CannotReplace:
                        Ui::messageBox(u"覆盖文件时出错！"_s, QMessageBox::Ok, this);
                        return;
                    case CWorkbook::Status::Failed:
                        Ui::messageBox(result->error, QMessageBox::Ok, this);
                        return;
                    case CWorkbook::Status::Written:
                        break;
                    }
                    Ui::messageBox(u"导出%1,保存于:%2!"_s.arg(written.join(u"、"_s), QDir::toNativeSeparators(path)),
                                   QMessageBox::Ok, this);
                });
}
