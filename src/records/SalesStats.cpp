/*
 * Builds three statistics sections (dishes, hours of the day, clerks) and the best-dishes section
 * of a report from the sums CSalesTotals reads. In the three sections Read runs the query at once
 * and returns a function that fills the widgets later. The figures first become StatsRows, a
 * header row followed by data rows, and the list, the charts, the weekday table and the workbook
 * sheets all draw on those rows. Sums run on unrounded values and are rounded to the cent when a
 * cell is made or amounts are compared.
 */
#include "SalesStats.h"

#include "Catalogue.h"
#include "Order.h"
#include "ReportList.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Cell = CWorkbook::Cell;

namespace {

double cents(double v) { return Catalogue::roundToCent(v); }

// A share of the turnover in per cent (rounded once, as it is shown).
double share(double amount, double turnover) { return turnover != 0.0 ? cents(amount) / cents(turnover) * 100.0 : 0.0; }

// The rows a list shows; the header stays the list's own.
class CellRows : public ReportRows
{
public:
    explicit CellRows(StatsRows rows)
        : m_rows(std::move(rows))
    {
    }
    // The first stored row is the header, which the list does not count: a header with three rows
    // gives 3, and no rows at all give 0, not -1.
    int Count() const override { return m_rows.empty() ? 0 : int(m_rows.size()) - 1; }
    QString Cell(int row, int column) const override
    {
        const CWorkbook::Row &r = m_rows[size_t(row) + 1];
        return size_t(column) < r.size() ? r[size_t(column)].shown() : QString();
    }
    qint64 Key(int row) const override { return row; }
    // List row 0 is stored row 1. The rows are this object's own copy, so removing one leaves the
    // section's rows, its chart and its workbook sheet as they were.
    void Remove(int row) override { m_rows.erase(m_rows.begin() + row + 1); }

private:
    StatsRows m_rows;
};

CReportList *reportList(int id, const QStringList &headers, const std::vector<int> &widths, QWidget *parent)
{
    auto *list = new CReportList(parent);
    list->setObjectName(QString::number(id));
    // Each header needs a width at the same place; a shorter widths list would be read past its
    // end.
    for (int c = 0; c < headers.size(); ++c)
        list->InsertColumn(c, headers.at(c), widths[size_t(c)]);
    return list;
}

void show(CReportList *list, const StatsRows &rows) { list->SetSource(std::make_shared<CellRows>(rows)); }

CWorkbook::Row header(const QStringList &texts)
{
    CWorkbook::Row row;
    for (const QString &t : texts)
        row.emplace_back(t);
    return row;
}

QChartView *chartView(int id, QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QString::number(id));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumWidth(260);
    return view;
}

void replaceChart(QChartView *view, QChart *chart)
{
    // setChart releases the previous chart to the caller, so it is fetched before the change and
    // deleted after it.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

// The column order is relied on by number: the rows, the width lists and the chart code (2 the
// name, 3 the quantity, 4 the amount) have to change together with these headers.
const QStringList kDishHeaders{u"名次"_s, u"分类"_s, u"菜品"_s, u"数量"_s, u"金额"_s, u"占比(%)"_s};
const QStringList kHourHeaders{u"时段"_s, u"单数"_s, u"营业额"_s, u"客单价"_s, u"占比(%)"_s};
const QStringList kClerkHeaders{u"营业员"_s, u"单数"_s, u"营业额"_s, u"客单价"_s, u"占比(%)"_s, u"修改单数"_s, u"删除单数"_s};
const QString kWeekdays[] = {u"星期一"_s, u"星期二"_s, u"星期三"_s, u"星期四"_s, u"星期五"_s, u"星期六"_s, u"星期日"_s};

// Hour 9 reads 09:00-10:00, and the last hour of the day 23:00-24:00.
QString hourText(int hour) { return QString::asprintf("%02d:00-%02d:00", hour, hour + 1); }
// The weekday table's column of an hour, short enough for its figures' width.
QString hourColumn(int hour) { return u"%1时"_s.arg(hour); }

// Without orders the average is 0, which avoids a division by zero for hours or clerks that have
// none.
double average(double takings, qint64 orders) { return orders ? takings / double(orders) : 0.0; }

// One dish of a menu page, for sorting and ranking.
struct Dish
{
    int group;   // place of its group in the list
    int order;   // menu order across the pages
    QString groupCaption;
    QString name;
    SlotSales sales;
};

} // namespace

// ---------------------------------------------------------------------------------------
// 菜品销售统计

CDishStats::CDishStats(QWidget *parent)
    : m_widget(new QWidget(parent))
{
    m_widget->setObjectName(u"3700"_s);
    m_comboOrder = new QComboBox(m_widget);
    m_comboOrder->setObjectName(u"3710"_s);
    m_comboOrder->addItems({u"按金额排序"_s, u"按数量排序"_s, u"按菜单顺序"_s});
    m_labelSummary = new QLabel(m_widget);
    m_labelSummary->setObjectName(u"3713"_s);
    m_list = reportList(3711, kDishHeaders, {50, 90, 130, 70, 90, 70}, m_widget);
    m_list->SetStretchColumn(2);
    m_chart = chartView(3712, m_widget);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"排序："_s, m_widget));
    top->addWidget(m_comboOrder);
    top->addSpacing(12);
    top->addWidget(m_labelSummary, 1);
    auto *split = new QSplitter(Qt::Horizontal, m_widget);
    split->addWidget(m_list);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Before the first result arrives there are no sums to sort. Afterwards a new order is worked
    // out from the sums kept in m_sums, without querying the books again.
    QObject::connect(m_comboOrder, &QComboBox::currentIndexChanged, m_widget, [this] {
        if (m_sums)
            Show();
    });
}

CDishStats::~CDishStats() = default;

QString CDishStats::Title() const { return u"菜品销售统计"_s; }
QWidget *CDishStats::Widget() { return m_widget; }

std::function<void()> CDishStats::Read(const QSqlDatabase &db, const QDate &first, const QDate &last)
{
    // The query is finished before this returns; only the returned function touches the widgets.
    // It shares ownership of the sums but holds the section by plain pointer, so the section has
    // to be alive when it is called.
    auto sums = std::make_shared<DishSales>(CSalesTotals(db).Dishes(first, last));
    auto *self = this;
    return [self, sums] {
        self->m_sums = sums;
        self->Show();
    };
}

void CDishStats::Show()
{
    // The index of the box is taken as the Order value, so the three entries must stand in the
    // enumeration's order. The clamp turns -1, no entry chosen, into 0.
    const Order order = Order(std::clamp(m_comboOrder->currentIndex(), 0, 2));
    m_rows = Rows(*m_sums, order);
    show(m_list, m_rows);
    m_labelSummary->setText(u"%1单，营业额合计 %2 元"_s.arg(m_sums->orders).arg(Catalogue::formatAmount(cents(m_sums->turnover))));

    // The best ten by the order chosen (by takings in the menu's order), the best on top.
    std::vector<std::pair<QString, double>> best;
    for (size_t r = 1; r < m_rows.size(); ++r) {
        const CWorkbook::Row &row = m_rows[r];
        // Only a ranked dish has a count in its first cell. Subtotals, the remaining amounts, the
        // grand total and dishes that sold nothing are passed over by this test.
        if (row[0].kind != Cell::Kind::Count)
            continue;
        best.emplace_back(row[2].text, order == Order::Quantity ? row[3].number : row[4].number);
    }
    // The rows come group by group, so the groups have to be merged here; dishes with equal
    // figures keep the order they have in the list.
    std::stable_sort(best.begin(), best.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (best.size() > 10)
        best.resize(10);
    auto *chart = new QChart;
    chart->setTitle(order == Order::Quantity ? u"销量前十的菜品（份）"_s : u"金额前十的菜品（元）"_s);
    chart->legend()->hide();
    auto *set = new QBarSet(order == Order::Quantity ? u"数量"_s : u"金额"_s);
    set->setLabelColor(Qt::black); // beside the bar, on the chart's white
    QStringList names;
    // The category axis runs from the bottom up, so the bars are added from the last to the best.
    for (auto it = best.rbegin(); it != best.rend(); ++it) {
        *set << it->second;
        names << it->first;
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    axisY->append(names);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    auto *axisX = new QValueAxis;
    axisX->setLabelFormat(order == Order::Quantity ? u"%d"_s : u"%.0f"_s);
    // Room beyond the longest bar for its figure.
    const double longest = best.empty() ? 0.0 : best.front().second;
    // A longest bar of 500 gives an axis up to 600 before the numbers are made even. With nothing
    // sold the axis runs to 1, as a range from 0 to 0 would have no extent.
    axisX->setRange(0.0, longest > 0.0 ? longest * 1.2 : 1.0);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    axisX->applyNiceNumbers();
    replaceChart(m_chart, chart);
}

// Works in three passes: collects the dishes worth showing, ranks them across the whole menu, then
// writes them group by group with subtotals. The amounts outside the dishes follow, and the
// closing line repeats the turnover as it was read, so the lines above it have to add up to that
// figure.
StatsRows CDishStats::Rows(const DishSales &sums, Order order)
{
    const MenuNames names = MenuNames::Read();
    // The pages are picked by the same menu number as the sums in bySlot, so their order here must
    // match Main, FirstExtra, SecondExtra.
    const SlotNames *pages[] = {&names.main, &names.first, &names.second};
    const double turnover = sums.turnover;

    // The groups in the menu's order: the main menu's four and its other lines (33 to 36),
    // then the two extra-dish pages.
    struct Group
    {
        QString caption;
        int menu;
        int from, to;
    };
    std::vector<Group> groups;
    // Group 1 covers slots 1 to 8, group 2 slots 9 to 16, and group 4 ends at 32, just before the
    // other lines.
    for (int g = 1; g <= 4; ++g)
        groups.push_back({Catalogue::menuGroupCaption(g), DishSales::Main, 8 * g - 7, 8 * g});
    groups.push_back({u"其它"_s, DishSales::Main, 33, 36});
    groups.push_back({u"其它菜单一"_s, DishSales::FirstExtra, 1, 38});
    groups.push_back({u"其它菜单二"_s, DishSales::SecondExtra, 1, 38});

    std::vector<Dish> dishes;
    int n = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group &group = groups[g];
        for (int slot = group.from; slot <= group.to; ++slot) {
            const SlotSales &s = sums.bySlot[size_t(group.menu)][size_t(slot)];
            const SlotNames &menuNames = *pages[group.menu];
            // A slot the shop left unnamed shows only when something sold on it.
            if (!menuNames.Used(slot) && s.qty == 0.0 && cents(s.amount) == 0.0)
                continue;
            // The counter advances only for dishes that are kept, so a dish's order is also its
            // index in dishes; the rank table below depends on that.
            dishes.push_back({int(g), n++, group.caption, menuNames.Named(slot), s});
        }
    }

    // Rank by the order chosen, takings in the menu's order; a dish that sold nothing has none.
    const auto key = [order](const Dish &d) { return order == Order::Quantity ? d.sales.qty : cents(d.sales.amount); };
    // Equal quantities are decided by takings, and what is still equal by menu order. Amounts are
    // compared in whole cents, so that tiny differences from adding doubles do not separate dishes
    // that show the same figure.
    const auto before = [&key, order](const Dish &a, const Dish &b) {
        const double ka = key(a), kb = key(b);
        if (ka != kb)
            return ka > kb;
        if (order == Order::Quantity && cents(a.sales.amount) != cents(b.sales.amount))
            return cents(a.sales.amount) > cents(b.sales.amount);
        return a.order < b.order;
    };
    // These pointers stay valid because dishes no longer grows from here on.
    std::vector<const Dish *> ranked;
    for (const Dish &d : dishes)
        ranked.push_back(&d);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](const Dish *a, const Dish *b) { return before(*a, *b); });
    std::vector<int> rank(dishes.size(), 0);
    for (size_t i = 0; i < ranked.size(); ++i) {
        const Dish &d = *ranked[i];
        // Rank 0 stands for no rank and becomes a blank cell below, which also keeps the dish out
        // of the chart.
        if (d.sales.qty != 0.0 || cents(d.sales.amount) != 0.0)
            rank[size_t(d.order)] = int(i) + 1;
    }

    StatsRows rows{header(kDishHeaders)};
    // Writes one line of the table. Without a quantity that cell stays blank; otherwise it is
    // rounded to a whole number, 2.5 showing as 3. The amount is rounded for the cell only, while
    // the caller goes on adding the exact values.
    const auto line = [&](const Cell &first, const QString &group, const QString &name, std::optional<double> qty,
                          double amount) {
        rows.push_back({first, Cell(group), Cell(name), qty ? Cell::count(qint64(std::llround(*qty))) : Cell(),
                        Cell::amount(cents(amount)), Cell::amount((share(amount, turnover)))});
    };
    double dishQty = 0.0, dishAmount = 0.0;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<const Dish *> in;
        for (const Dish &d : dishes) {
            if (d.group == int(g))
                in.push_back(&d);
        }
        // A group with nothing to show gets no subtotal line either.
        if (in.empty())
            continue;
        // In menu order the dishes already stand as collected. Their ranks still go by takings, so
        // the numbers in the first column then need not ascend.
        if (order != Order::Menu)
            std::stable_sort(in.begin(), in.end(), [&](const Dish *a, const Dish *b) { return before(*a, *b); });
        double qty = 0.0, amount = 0.0;
        for (const Dish *d : in) {
            const int r = rank[size_t(d->order)];
            line(r ? Cell::count(r) : Cell(), d->groupCaption, d->name, d->sales.qty, d->sales.amount);
            qty += d->sales.qty;
            amount += d->sales.amount;
        }
        line(Cell(), groups[g].caption, u"小计"_s, qty, amount);
        dishQty += qty;
        dishAmount += amount;
    }

    // The other-dishes amount charged beyond the extra dishes kept dish by dish (orders of
    // books before they were kept, and the cents the form rounds away), and the deductions.
    double extras = 0.0;
    for (int menu : {DishSales::FirstExtra, DishSales::SecondExtra}) {
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            extras += sums.bySlot[size_t(menu)][size_t(slot)].amount;
    }
    // Slot 37 of the main menu holds the whole other-dishes amount, and the extra pages' dishes
    // are already listed above. With 100.00 charged and 96.00 found on those pages, 4.00 is left
    // for this line; without the subtraction the 96.00 would count twice.
    const double otherDishes = sums.bySlot[DishSales::Main][37].amount - extras;
    const double deductions = sums.bySlot[DishSales::Main][38].amount;
    line(Cell(), QString(), u"其它菜（未分项）"_s, std::nullopt, otherDishes);
    // The deduction enters the sum below by addition, with the sign it is stored with.
    line(Cell(), QString(), u"折让"_s, std::nullopt, deductions);
    // Totals are kept to the cent; what the bySlot' products leave beyond it shows apart.
    const double rest = cents(turnover) - cents(dishAmount + otherDishes + deductions);
    // With a turnover of 250.00 and lines adding up to 249.99, a line of 0.01 closes the gap. The
    // difference is rounded once more because subtracting two rounded doubles can leave a trace
    // far below a cent, which would otherwise produce a line of 0.00.
    if (cents(rest) != 0.0)
        line(Cell(), QString(), u"尾差"_s, std::nullopt, rest);
    // The quantity here counts the listed dishes only, as the lines without a quantity add nothing
    // to it.
    line(Cell(u"合计"_s), QString(), QString(), dishQty, turnover);
    return rows;
}

std::vector<CWorkbook::Sheet> CDishStats::Sheets() const
{
    // Until a result has been shown there are no rows, and the section adds no sheet to the
    // workbook.
    if (m_rows.empty())
        return {};
    return {{Title(), m_rows}};
}

// ---------------------------------------------------------------------------------------
// 时段统计

CHourStats::CHourStats(QWidget *parent)
    : m_widget(new QWidget(parent))
{
    m_widget->setObjectName(u"3704"_s);
    m_list = reportList(3721, kHourHeaders, {100, 60, 90, 70, 70}, m_widget);
    m_list->SetStretchColumn(0);
    m_week = new QTableWidget(m_widget);
    m_week->setObjectName(u"3722"_s);
    m_week->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_week->setSelectionMode(QAbstractItemView::NoSelection);
    m_week->verticalHeader()->setDefaultSectionSize(24);
    m_week->horizontalHeader()->setDefaultSectionSize(62);
    m_chart = chartView(3723, m_widget);

    auto *top = new QSplitter(Qt::Horizontal, m_widget);
    top->addWidget(m_list);
    top->addWidget(m_chart);
    top->setStretchFactor(0, 2);
    top->setStretchFactor(1, 3);
    top->setChildrenCollapsible(false);
    auto *split = new QSplitter(Qt::Vertical, m_widget);
    split->addWidget(top);
    split->addWidget(m_week);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split, 1);
}

CHourStats::~CHourStats() = default;

QString CHourStats::Title() const { return u"时段统计"_s; }
QWidget *CHourStats::Widget() { return m_widget; }

std::function<void()> CHourStats::Read(const QSqlDatabase &db, const QDate &first, const QDate &last)
{
    // Unlike the dish section, this one does not keep the sums: they live as long as the returned
    // function, and the section holds on to the finished rows only.
    auto sums = std::make_shared<HourSales>(CSalesTotals(db).Hours(first, last));
    auto *self = this;
    return [self, sums] { self->Show(*sums); };
}

std::vector<int> CHourStats::HoursOf(const HourSales &sums)
{
    std::vector<int> hours;
    for (int h = 0; h < 24; ++h) {
        // The hours from 7 to 21 are listed even when empty, others only if some weekday has an
        // order in them: a single order at 23 adds 23 but not 22. The result is therefore never
        // empty and ascends, which the chart relies on.
        bool any = h >= 7 && h <= 21;
        for (int w = 1; w <= 7 && !any; ++w)
            any = sums.orders[size_t(w)][size_t(h)] != 0;
        if (any)
            hours.push_back(h);
    }
    return hours;
}

StatsRows CHourStats::HourRows(const HourSales &sums)
{
    // The turnover of the whole range has to be known before the first row, because each row shows
    // its share of it. Weekdays are counted from 1 to 7 in the sums.
    double turnover = 0.0;
    qint64 orders = 0;
    for (int w = 1; w <= 7; ++w) {
        for (int h = 0; h < 24; ++h) {
            turnover += sums.takings[size_t(w)][size_t(h)];
            orders += sums.orders[size_t(w)][size_t(h)];
        }
    }
    StatsRows rows{header(kHourHeaders)};
    for (int h : HoursOf(sums)) {
        qint64 n = 0;
        double takings = 0.0;
        for (int w = 1; w <= 7; ++w) {
            n += sums.orders[size_t(w)][size_t(h)];
            takings += sums.takings[size_t(w)][size_t(h)];
        }
        rows.push_back({Cell(hourText(h)), Cell::count(n), Cell::amount(cents(takings)),
                        Cell::amount((average(takings, n))), Cell::amount((share(takings, turnover)))});
    }
    // The share is written as 100 directly, or 0 when there was no turnover to divide.
    rows.push_back({Cell(u"合计"_s), Cell::count(orders), Cell::amount(cents(turnover)),
                    Cell::amount((average(turnover, orders))), Cell::amount(turnover != 0.0 ? 100.0 : 0.0)});
    return rows;
}

// Makes a row per weekday and a totals row. Between the weekday's name and the three closing
// columns (takings, orders, average) stands one column per listed hour, and Show counts on exactly
// this layout.
StatsRows CHourStats::WeekRows(const HourSales &sums)
{
    const std::vector<int> hours = HoursOf(sums);
    QStringList head{u"星期"_s};
    for (int h : hours)
        head << hourColumn(h);
    head << u"营业额"_s << u"单数"_s << u"客单价"_s;
    StatsRows rows{header(head)};
    // Indexed by the hour itself and not by column, so it needs no change when hours outside 7 to
    // 21 join the table.
    std::array<double, 24> byHour{};
    double allTakings = 0.0;
    qint64 allOrders = 0;
    for (int w = 1; w <= 7; ++w) {
        CWorkbook::Row row{Cell(kWeekdays[w - 1])};
        double takings = 0.0;
        qint64 orders = 0;
        for (int h : hours) {
            row.push_back(Cell::amount(cents(sums.takings[size_t(w)][size_t(h)])));
            takings += sums.takings[size_t(w)][size_t(h)];
            orders += sums.orders[size_t(w)][size_t(h)];
            byHour[size_t(h)] += sums.takings[size_t(w)][size_t(h)];
        }
        row.push_back(Cell::amount(cents(takings)));
        row.push_back(Cell::count(orders));
        row.push_back(Cell::amount((average(takings, orders))));
        allTakings += takings;
        allOrders += orders;
        rows.push_back(std::move(row));
    }
    CWorkbook::Row total{Cell(u"合计"_s)};
    for (int h : hours)
        total.push_back(Cell::amount(cents(byHour[size_t(h)])));
    total.push_back(Cell::amount(cents(allTakings)));
    total.push_back(Cell::count(allOrders));
    total.push_back(Cell::amount((average(allTakings, allOrders))));
    rows.push_back(std::move(total));
    return rows;
}

void CHourStats::Show(const HourSales &sums)
{
    m_hourRows = HourRows(sums);
    m_weekRows = WeekRows(sums);
    show(m_list, m_hourRows);

    // The weekday × hour table, each day's hours shaded by their takings against the busiest.
    const CWorkbook::Row &head = m_weekRows.front();
    // The name and the three closing columns are taken off: 15 listed hours make 19 cells, of
    // which columns 1 to 15 are hours.
    const int hourColumns = int(head.size()) - 4;
    // clear() also removes the header labels, so both headers are set anew below. The counts leave
    // out the header row and the name column, which the table shows as its own headers.
    m_week->clear();
    m_week->setColumnCount(int(head.size()) - 1);
    m_week->setRowCount(int(m_weekRows.size()) - 1);
    QStringList columns, days;
    for (size_t c = 1; c < head.size(); ++c)
        columns << head[c].text;
    m_week->setHorizontalHeaderLabels(columns);
    double busiest = 0.0;
    // The loop stops before the totals row. Its sums over seven days would otherwise set the scale
    // and leave the single days pale.
    for (size_t r = 1; r + 1 < m_weekRows.size(); ++r) {
        for (int c = 1; c <= hourColumns; ++c)
            busiest = std::max(busiest, m_weekRows[r][size_t(c)].number);
    }
    for (size_t r = 1; r < m_weekRows.size(); ++r) {
        const CWorkbook::Row &row = m_weekRows[r];
        days << row[0].text;
        for (size_t c = 1; c < row.size(); ++c) {
            auto *item = new QTableWidgetItem(row[c].shown());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Shading is for the hours of a weekday; the closing columns and the totals row stay
            // plain.
            const bool hourCell = int(c) <= hourColumns && r + 1 < m_weekRows.size();
            if (hourCell && busiest > 0.0 && row[c].number > 0.0) {
                // From pale to deep orange as the takings grow.
                const double t = std::clamp(row[c].number / busiest, 0.0, 1.0);
                // The saturation grows with the share of the busiest cell: half its takings give
                // 0.08 + 0.41 = 0.49, the busiest itself 0.90. Above 0.6 of the busiest the text
                // turns white to stay readable.
                item->setBackground(QColor::fromHsvF(0.07, 0.08 + 0.82 * t, 1.0));
                if (t > 0.6)
                    item->setForeground(Qt::white);
            }
            m_week->setItem(int(r) - 1, int(c) - 1, item);
        }
    }
    m_week->setVerticalHeaderLabels(days);
    m_week->resizeColumnsToContents();

    // Takings and orders by hour as lines.
    auto *chart = new QChart;
    chart->setTitle(u"各时段营业额与单数"_s);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *takings = new QLineSeries;
    takings->setName(u"营业额（元）"_s);
    auto *orders = new QLineSeries;
    orders->setName(u"单数"_s);
    double high = 0.0, most = 0.0;
    const std::vector<int> hours = HoursOf(sums);
    for (size_t r = 1; r + 1 < m_hourRows.size(); ++r) {
        // Each hour's point at its middle; the rows are the hours in order.
        const int hour = hours[r - 1];
        takings->append(hour + 0.5, m_hourRows[r][2].number);
        orders->append(hour + 0.5, m_hourRows[r][1].number);
        high = std::max(high, m_hourRows[r][2].number);
        most = std::max(most, m_hourRows[r][1].number);
    }
    takings->setPointsVisible(true);
    orders->setPointsVisible(true);
    chart->addSeries(takings);
    chart->addSeries(orders);
    auto *axisX = new QValueAxis;
    axisX->setLabelFormat(u"%d"_s);
    axisX->setTitleText(u"时"_s);
    // The axis ends where the last hour does: hours 7 to 21 give 7 to 22, which keeps the last
    // point at 21.5 inside.
    axisX->setRange(hours.front(), hours.back() + 1);
    // A tick on every other whole hour.
    axisX->setTickType(QValueAxis::TicksDynamic);
    // Counted from 0 in steps of 2, the ticks fall on even hours, even when the axis starts at 7.
    axisX->setTickAnchor(0.0);
    axisX->setTickInterval(2.0);
    // Money and order counts differ in size, so each line gets its own vertical axis, on the left
    // and on the right; both share the hours below.
    auto *axisMoney = new QValueAxis;
    axisMoney->setLabelFormat(u"%.0f"_s);
    axisMoney->setRange(0.0, high > 0.0 ? high : 1.0);
    axisMoney->applyNiceNumbers();
    auto *axisOrders = new QValueAxis;
    axisOrders->setLabelFormat(u"%d"_s);
    axisOrders->setRange(0.0, most > 0.0 ? most : 1.0);
    axisOrders->applyNiceNumbers();
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisMoney, Qt::AlignLeft);
    chart->addAxis(axisOrders, Qt::AlignRight);
    // An axis can be attached only once it and the series both belong to the chart, so this comes
    // after addSeries and addAxis.
    takings->attachAxis(axisX);
    takings->attachAxis(axisMoney);
    orders->attachAxis(axisX);
    orders->attachAxis(axisOrders);
    replaceChart(m_chart, chart);
}

std::vector<CWorkbook::Sheet> CHourStats::Sheets() const
{
    // Both tables are made together in Show, so testing one of them covers the other.
    if (m_hourRows.empty())
        return {};
    return {{Title(), m_hourRows}, {u"星期时段统计"_s, m_weekRows}};
}

// ---------------------------------------------------------------------------------------
// 营业员统计

CClerkStats::CClerkStats(QWidget *parent)
    : m_widget(new QWidget(parent))
{
    m_widget->setObjectName(u"3705"_s);
    m_list = reportList(3731, kClerkHeaders, {120, 70, 100, 80, 70, 80, 80}, m_widget);
    m_list->SetStretchColumn(0);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
}

CClerkStats::~CClerkStats() = default;

QString CClerkStats::Title() const { return u"营业员统计"_s; }
QWidget *CClerkStats::Widget() { return m_widget; }

std::function<void()> CClerkStats::Read(const QSqlDatabase &db, const QDate &first, const QDate &last)
{
    auto clerks = std::make_shared<std::vector<ClerkSales>>(CSalesTotals(db).Clerks(first, last));
    auto *self = this;
    return [self, clerks] {
        self->m_rows = Rows(*clerks);
        show(self->m_list, self->m_rows);
    };
}

StatsRows CClerkStats::Rows(const std::vector<ClerkSales> &clerks)
{
    // Summed up before any line is written, since each clerk's share is taken of the takings of
    // all.
    ClerkSales all;
    for (const ClerkSales &c : clerks) {
        all.orders += c.orders;
        all.takings += c.takings;
        all.corrections += c.corrections;
        all.deletions += c.deletions;
    }
    StatsRows rows{header(kClerkHeaders)};
    const auto line = [&rows, &all](const QString &name, const ClerkSales &c) {
        rows.push_back({Cell(name), Cell::count(c.orders), Cell::amount(cents(c.takings)),
                        Cell::amount((average(c.takings, c.orders))), Cell::amount((share(c.takings, all.takings))),
                        Cell::count(c.corrections), Cell::count(c.deletions)});
    };
    // Orders without a clerk get a caption of their own, so that their line is not nameless.
    for (const ClerkSales &c : clerks)
        line(c.clerk.isEmpty() ? u"（无）"_s : c.clerk, c);
    // The total passes through the same line function: its average comes from the summed takings
    // and orders, not from the clerks' averages, and its share is 100 unless nothing was taken.
    line(u"合计"_s, all);
    return rows;
}

std::vector<CWorkbook::Sheet> CClerkStats::Sheets() const
{
    if (m_rows.empty())
        return {};
    return {{Title(), m_rows}};
}

// ---------------------------------------------------------------------------------------

ReportSection SalesStats::BestDishes(Database::Handle books, const QDate &day, const QString &clerk)
{
    // The same date at both ends limits the sums to a single day. Nothing is kept between calls;
    // sums and menu names are read afresh each time.
    const DishSales sums = CSalesTotals(books->db()).Dishes(day, day, clerk);
    const MenuNames names = MenuNames::Read();
    const SlotNames *pages[] = {&names.main, &names.first, &names.second};
    struct Best
    {
        QString name;
        SlotSales sales;
    };
    std::vector<Best> best;
    // The menu number picks both the page of names and the sums, so the two have to be in the same
    // order.
    for (int menu = DishSales::Main; menu <= DishSales::SecondExtra; ++menu) {
        // The main menu's bySlot 37 and 38 are the other-dishes amount and the deduction.
        const int last = menu == DishSales::Main ? 36 : Catalogue::kSlots;
        for (int slot = 1; slot <= last; ++slot) {
            const SlotSales &s = sums.bySlot[size_t(menu)][size_t(slot)];
            // A dish counts only with a quantity and at least a cent of takings, so one given away
            // free does not appear.
            if (s.qty != 0.0 && cents(s.amount) > 0.0)
                best.push_back({pages[menu]->Named(slot), s});
        }
    }
    // Equal takings are decided by the larger quantity; what is still equal keeps the order of the
    // menu.
    std::stable_sort(best.begin(), best.end(), [](const Best &a, const Best &b) {
        return cents(a.sales.amount) != cents(b.sales.amount) ? cents(a.sales.amount) > cents(b.sales.amount)
                                                              : a.sales.qty > b.sales.qty;
    });
    if (best.size() > 10)
        best.resize(10);
    ReportSection section;
    section.title = u"本日十佳菜品"_s;
    section.header = {u"名次"_s, u"菜品"_s, u"数量"_s, u"金额"_s};
    // The rank is simply the position after sorting, so equal dishes still get different numbers.
    // With fewer than ten dishes the section is shorter, and without sales it has a header but no
    // rows.
    for (size_t i = 0; i < best.size(); ++i)
        section.rows.push_back({ReportCell::count(qint64(i) + 1), ReportCell(best[i].name),
                                ReportCell::count(std::llround(best[i].sales.qty)), ReportCell::amount(best[i].sales.amount)});
    return section;
}
