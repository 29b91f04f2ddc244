/*
 * Lets the cashier say where a loaded order goes: to another table, into another open order, or
 * partly into a new one. These dialogs only collect a choice and write nothing to the books; the
 * caller runs one and reads the table, order number or picked quantities once it is accepted. A
 * typed table name is completed at the moment it is read. In the split dialog one vector of lines
 * backs the table row for row, and clicks, buttons, totals and the final pick all work from it.
 */
#include "MoveDialogs.h"

#include "Catalogue.h"
#include "CounterKeys.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An order without a table is named by its number alone, so the label never shows an empty pair of
// quotes.
QString orderName(const QString &table, qint64 id)
{
    return table.isEmpty() ? u"编号 %1 的点菜"_s.arg(id) : u"“%1”的点菜（编号 %2）"_s.arg(table).arg(id);
}

QComboBox *tableBox(QWidget *parent, const QString &shown, const QStringList &tables, int id)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->setEditable(true);
    // A name typed here must not join the list, since the list is what CompleteTable matches
    // against.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(tables);
    // Set after the items are added: filling an empty box selects its first entry, and the cashier
    // would otherwise start with a table nobody chose.
    box->setEditText(shown);
    box->setMinimumWidth(ScreenSize::Scaled(120));
    ScreenSize::Touch(box);
    return box;
}

// Completion writes the full name back into the box, hence the cast: reading the table also
// changes what is shown. With "8号" and "80号" listed, "8" becomes "8号", because the exact name with
// 号 is tried before a mere beginning.
QString typedTable(const QComboBox *box)
{
    // As the ordering form takes a table: "12" is "12号".
    QComboBox *b = const_cast<QComboBox *>(box);
    CCounterKeys::CompleteTable(b);
    return b->currentText().trimmed();
}

} // namespace

// Accepts whatever the box holds, a name outside the list included; asking about an unknown table
// is left to the caller, after Table() has completed the text.
CMoveTabledlg::CMoveTabledlg(const QString &from, qint64 id, const QStringList &tables, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"3610"_s);
    setWindowTitle(u"换桌"_s);
    Ui::applyDialogColours(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"把%1换到："_s.arg(orderName(from, id)), this));
    m_comboTable = tableBox(this, QString(), tables, 3611);
    m_comboTable->setToolTip(u"新桌号：键入 8 即为“8号”"_s);
    layout->addWidget(m_comboTable);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layout->addLayout(Ui::okCancelRow(this, ok, u"换桌"_s, cancel, u"取消"_s));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_comboTable->setFocus();
    ScreenSize::FitDialog(this);
}

QString CMoveTabledlg::Table() const { return typedTable(m_comboTable); }

CJoindlg::CJoindlg(const QString &from, qint64 id, const std::vector<OpenOrder> &orders, const MenuNames &names,
                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"3620"_s);
    setWindowTitle(u"并单"_s);
    Ui::applyDialogColours(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"把%1并入：（点选一张点菜）"_s.arg(orderName(from, id)), this));
    m_list = new CReportList(this);
    m_list->setObjectName(u"3621"_s);
    m_list->SetColours(Ui::dialogBackground(), Qt::black);
    m_list->InsertColumn(0, u"桌号"_s, ScreenSize::Scaled(70));
    m_list->InsertColumn(1, u"编号"_s, ScreenSize::Scaled(60));
    m_list->InsertColumn(2, u"金额(元)"_s, ScreenSize::Scaled(70));
    m_list->InsertColumn(3, u"点菜情况<无单位的数字表示数量>"_s, ScreenSize::Scaled(360));
    m_list->SetStretchColumn(3);
    std::vector<QStringList> rows;
    std::vector<qint64> keys;
    // Row and key are pushed together so that both vectors keep the same order; accept() relies on
    // this to turn the selected row back into an order number.
    for (const OpenOrder &o : orders) {
        const COrder order = COrder::FromBooks(o.order);
        rows.push_back({o.table, QString::number(o.order.number), Catalogue::formatAmount(order.Total()),
                        order.Description(names, o.extras)});
        keys.push_back(o.order.number);
    }
    m_list->SetRows(std::move(rows), std::move(keys));
    m_list->setMinimumSize(ScreenSize::Scaled(560), ScreenSize::Scaled(200));
    layout->addWidget(m_list, 1);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layout->addLayout(Ui::okCancelRow(this, ok, u"并单"_s, cancel, u"取消"_s));
    // accept is virtual, so this connection reaches CJoindlg::accept and its check for a selected
    // row, as the two connections below do.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter or a second click on a row joins at once.
    connect(m_list, &CReportList::rowEntered, this, &QDialog::accept);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    ScreenSize::FitDialog(this);
}

// With no row selected the dialog stays open and m_chosen is left as it was. The order number is
// stored before the base class closes the dialog, because the caller asks for it right afterwards.
void CJoindlg::accept()
{
    const int row = m_list->GetFirstSelected();
    if (row < 0) {
        Ui::messageBox(u"请在列表中点选要并入的点菜。"_s, QMessageBox::Ok, this);
        return;
    }
    m_chosen = m_list->GetItemData(row);
    QDialog::accept();
}

CSplitdlg::CSplitdlg(const LoadedOrder &loaded, const ExtraPair &extras, const MenuNames &names,
                     const QStringList &tables, QWidget *parent)
    : QDialog(parent)
    , m_loaded(loaded)
{
    setObjectName(u"3630"_s);
    setWindowTitle(u"分单"_s);
    Ui::applyDialogColours(this);

    // The order's dishes, then its extra dishes, each where it holds something.
    const OrderRow &row = loaded.row;
    for (int slot = 1; slot <= COrder::kLastDish; ++slot) {
        // Dish slots count from 1, and just those with a positive quantity are offered; zero or
        // negative ones stay with the original order.
        if (row.qty[slot] > 0)
            m_lines.push_back({0, slot, names.main.Named(slot), row.qty[slot], row.price[slot], false, 0});
    }
    // Index 0 is a placeholder, so that a group number, 1 or 2, serves directly as index here and
    // in Pick().
    const std::optional<OrderRow> *groups[3] = {nullptr, &extras.first, &extras.second};
    const SlotNames *groupNames[3] = {nullptr, &names.first, &names.second};
    for (int group = 1; group <= 2; ++group) {
        // The order may lack either group of extra dishes.
        if (!*groups[group])
            continue;
        const OrderRow &g = **groups[group];
        for (int slot = 1; slot <= COrder::kSlots; ++slot) {
            // An amount line cannot be divided into portions, so it becomes a single unit priced
            // at its whole amount: quantity 3 at 2.50 is listed as one unit of 7.50, taken
            // entirely or not at all. Unlike the dishes, a negative quantity is listed too.
            if (COrder::IsAmountLine(group, slot)) {
                const double amount = g.qty[slot] * g.price[slot];
                if (g.qty[slot] != 0 && g.price[slot] != 0.0)
                    m_lines.push_back({group, slot, groupNames[group]->Named(slot), 1, amount, true, 0});
            } else if (g.qty[slot] > 0) {
                m_lines.push_back({group, slot, groupNames[group]->Named(slot), g.qty[slot], g.price[slot], false, 0});
            }
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"从%1分出一张新点菜：点一下菜品分出一份"_s.arg(orderName(loaded.table, loaded.id)), this));
    m_table = new QTableWidget(int(m_lines.size()), 4, this);
    m_table->setObjectName(u"3631"_s);
    m_table->setHorizontalHeaderLabels({u"菜品"_s, u"数量"_s, u"单价(元)"_s, u"分出"_s});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Rows are tall enough for a finger, and never lower than the text plus a margin.
    m_table->verticalHeader()->setDefaultSectionSize(std::max(ScreenSize::TouchHeight(ScreenSize::Current()),
                                                              m_table->fontMetrics().height() + 10));
    for (int r = 0; r < int(m_lines.size()); ++r) {
        const Line &l = m_lines[size_t(r)];
        const QStringList cells{l.name, l.amountLine ? u"金额"_s : Catalogue::formatQty(l.qty), Catalogue::formatAmount(l.price),
                                u"0"_s};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    m_table->setMinimumWidth(ScreenSize::Scaled(420));
    // Room for the header and at most eight rows; a longer order scrolls.
    m_table->setMinimumHeight(std::min(int(m_lines.size()), 8) * m_table->verticalHeader()->defaultSectionSize()
                              + m_table->horizontalHeader()->sizeHint().height() + 4);
    // Each click takes one more portion and stops at the quantity ordered: with 2 ordered, three
    // clicks give 1, 2, 2.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int r, int) {
        const Line &l = m_lines[size_t(r)];
        take(r, std::min(l.qty, l.taken + 1));
    });
    layout->addWidget(m_table, 1);

    auto *edits = new QHBoxLayout;
    const auto button = [this, edits](int id, const QString &text, auto handler) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Keeps Enter from pressing one of these editing buttons in place of the dialog's own.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        edits->addWidget(b);
    };
    // The current row is -1 when there is none, which is why the handlers test for it before
    // indexing m_lines.
    const auto selected = [this] { return m_table->currentRow(); };
    button(3632, u"减一"_s, [this, selected] {
        if (const int r = selected(); r >= 0)
            take(r, std::max(0, m_lines[size_t(r)].taken - 1));
    });
    button(3633, u"全部"_s, [this, selected] {
        if (const int r = selected(); r >= 0)
            take(r, m_lines[size_t(r)].qty);
    });
    button(3634, u"清零"_s, [this] {
        for (int r = 0; r < int(m_lines.size()); ++r)
            take(r, 0);
    });
    edits->addStretch();
    layout->addLayout(edits);

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(u"新点菜桌号："_s, this));
    // Starts with the order's own table, so the new order stays there unless the cashier names
    // another.
    m_comboTable = tableBox(this, loaded.table, tables, 3635);
    totals->addWidget(m_comboTable);
    totals->addSpacing(16);
    m_labelRest = new QLabel(this);
    m_labelRest->setObjectName(u"3636"_s);
    m_labelTaken = new QLabel(this);
    m_labelTaken->setObjectName(u"3637"_s);
    totals->addWidget(m_labelRest);
    totals->addSpacing(16);
    totals->addWidget(m_labelTaken);
    totals->addStretch();
    layout->addLayout(totals);
    layout->addWidget(new QLabel(u"折让留在原单。"_s, this));

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    layout->addLayout(Ui::okCancelRow(this, ok, u"分单"_s, cancel, u"取消"_s));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Both labels must exist by now, since showTotals() writes to them.
    showTotals();
    ScreenSize::FitDialog(this);
}

// The one place where a taken count changes, keeping the line, its cell in the last column and the
// totals in step. It does not check the range: callers pass a value from 0 to the line's quantity.
void CSplitdlg::take(int row, qint32 taken)
{
    Line &l = m_lines[size_t(row)];
    l.taken = taken;
    m_table->item(row, 3)->setText(Catalogue::formatQty(taken));
    showTotals();
}

// Dishes and extra dishes are summed apart because OtherDishesAmount is applied to the sum of the
// extras, not to single lines. Rounding comes once, at the end, so that small errors do not add up
// line by line.
double CSplitdlg::takenTotal() const
{
    double dishes = 0.0;
    double extras = 0.0;
    for (const Line &l : m_lines) {
        // The price of an amount line is already its full amount, so it counts once when taken;
        // another line counts per portion, 2 at 12.50 giving 25.00.
        const double amount = l.amountLine ? (l.taken ? l.price : 0.0) : l.taken * l.price;
        (l.group == 0 ? dishes : extras) += amount;
    }
    return Catalogue::roundToCent(dishes + COrder::OtherDishesAmount(extras));
}

// What remains is the order's full total less the part taken, not a sum over the lines left.
// Whatever the total holds beyond the listed lines therefore stays with the original: 100.00 with
// 25.00 taken shows 75.00.
void CSplitdlg::showTotals()
{
    const double taken = takenTotal();
    const double all = COrder::FromBooks(m_loaded.row).Total();
    m_labelRest->setText(u"原单：%1 元"_s.arg(Catalogue::formatAmount(Catalogue::roundToCent(all - taken))));
    m_labelTaken->setText(u"新单：%1 元"_s.arg(Catalogue::formatAmount(taken)));
}

// For an amount line the value handed over is 1 or 0, meaning the whole amount or nothing, not the
// quantity in the books.
SplitPick CSplitdlg::Pick() const
{
    SplitPick pick;
    for (const Line &l : m_lines) {
        if (l.group == 0)
            pick.qty[l.slot] = l.taken;
        else
            pick.extra[l.group][l.slot] = l.taken;
    }
    return pick;
}

QString CSplitdlg::Table() const { return typedTable(m_comboTable); }

// At least one line must have something taken; otherwise the dialog stays open.
void CSplitdlg::accept()
{
    const bool any = std::any_of(m_lines.begin(), m_lines.end(), [](const Line &l) { return l.taken > 0; });
    if (!any) {
        Ui::messageBox(u"请选择要分出的菜品。"_s, QMessageBox::Ok, this, QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}
