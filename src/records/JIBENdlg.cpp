/*
 * Shows the orders in the books as two report lists that share one place, today's and a query's,
 * above a panel with the quantities and prices of the order clicked. The constructor builds the
 * widgets first and then reads the slot names, makes the columns and fills today's list. A row
 * carries its order number as item data; a click reads that order afresh and makes it the loaded
 * one, on which delete, modify and reprint act. A query runs on its own thread, which touches no
 * widget: it posts chunks of rows to the GUI thread, and a generation number tells current posts
 * from stale ones. StopQuery has to come before a new query is started and before the page is
 * destroyed.
 */
#include "JIBENdlg.h"

#include "Catalogue.h"
#include "OrderActions.h"
#include "DBException.h"
#include "Database.h"
#include "DayClosedlg.h"
#include "FINDdlg.h"
#include "MyEdit.h"
#include "Order.h"
#include "OrderBook.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "SlotGrid.h"
#include "Ui.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Three leading cells, 36 quantities and three amounts: 3 + 36 + 3 = 42. FormatRecordRow and the
// headers in OnInitDialog must both yield this many, in the same order.
constexpr int kColumns = 42;
constexpr int kQtyColumns = 36;   // slots 1..36 have a quantity column

// Control numbers of a menu slot's detail boxes.
struct SlotIds
{
    int name;
    int price;
    int qty;
};

// Takes slots 1 to 38; anything else would read outside the table. Slot 1 gives 1340, 1137 and
// 1138, slot 32 gives 1371, 1199 and 1200.
SlotIds slotIds(int slot)
{
    if (slot <= 32)
        return {1339 + slot, 1135 + 2 * slot, 1136 + 2 * slot};
    // The formula cannot go on past 32: slot 33 would get 1201 and 1202, the names of the two
    // lists. Slot 36 reads entry 3, so its boxes are 1376, 1215 and 1216.
    static constexpr SlotIds other[6] = {
        {1372, 1207, 1208}, {1373, 1209, 1210}, {1374, 1211, 1212},
        {1376, 1215, 1216}, {1377, 1217, 1218}, {1378, 1219, 1220},
    };
    return other[slot - 33];
}

constexpr int kCategoryIds[4] = {1770, 1772, 1773, 1774};

QPushButton *button(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    return b;
}

} // namespace

CJIBENdlg::CJIBENdlg(QWidget *parent)
    : QWidget(parent)
    , m_strCategory1(Catalogue::menuGroupCaption(1))
    , m_strCategory2(Catalogue::menuGroupCaption(2))
    , m_strCategory3(Catalogue::menuGroupCaption(3))
    , m_strCategory4(Catalogue::menuGroupCaption(4))
{
    // The captions are initialised before this point because BuildForm puts them above the slot
    // groups.
    setObjectName(u"140"_s);
    BuildForm();
    // Built once for the whole run, so the page initialises here.
    Ui::guarded([this] { OnInitDialog(); }, this);
}

// The reader thread captures this, and destroying a std::thread that is still joinable ends the
// program, so it is stopped and joined first.
CJIBENdlg::~CJIBENdlg() { StopQuery(); }

QStringList CJIBENdlg::FormatRecordRow(const CTavoSet &record) { return FormatRecordRow(OrderRow::from(record)); }

// The cell position is the column number: slot n lands in column n + 2, so slot 1 is column 2 + 1
// = 3 and slot 36 is column 38. Slots 37 and 38 have no quantity and appear as amounts in columns
// 39 and 40, before the total in 41.
QStringList CJIBENdlg::FormatRecordRow(const OrderRow &order)
{
    QStringList row;
    row.reserve(kColumns);
    row << OrderActions::numberText(order.number) << Catalogue::formatTime(order.time) << order.table;
    for (int slot = 1; slot <= kQtyColumns; ++slot)
        row << Catalogue::formatQty(order.qty[slot]);
    row << Catalogue::formatAmount(order.price[37]) << Catalogue::formatAmount(order.price[38])
        << Catalogue::formatAmount(order.total);
    return row;
}

void CJIBENdlg::AppendToday(const OrderRow &order)
{
    m_listToday->setEnabled(true);
    const int row = m_listToday->AppendRow(FormatRecordRow(order));
    // The number stored here is what FindItemData looks for when the order is later changed,
    // deleted or clicked.
    m_listToday->SetItemData(row, order.number);
}

// The same order can stand in both lists, so both are brought up to date. Afterwards nothing is
// selected or loaded, and another action needs a new click.
void CJIBENdlg::ReplaceCorrectedRow(const OrderRow &order)
{
    m_listToday->setEnabled(true);
    const int row = m_listToday->FindItemData(order.number);
    if (row >= 0) {
        // Deleting and inserting at the same index keeps the order's place; the new row has no
        // number until SetItemData gives it one.
        m_listToday->DeleteItem(row);
        m_listToday->InsertRow(row, FormatRecordRow(order));
        m_listToday->SetItemData(row, order.number);
    }
    if (m_queryRows) {
        const int shown = m_queryRows->Find(order.number);
        if (shown >= 0) {
            // The query list draws from m_queryRows, so the source is changed first and the list
            // told afterwards.
            m_queryRows->Replace(shown, order);
            m_listQuery->SourceRowChanged(shown);
        }
    }
    m_nSelToday = -1;
    m_nSelQuery = -1;
    ClearLoaded();
}

// Makes today's list agree with the books for one order: adds, replaces or removes its row. An
// empty order, or one dated before m_today(), counts as not belonging to today.
void CJIBENdlg::ShowOrder(qint64 id, const std::optional<OrderRow> &order)
{
    int row = m_listToday->FindItemData(id);
    const bool today = order && order->time.date() >= m_today();
    if (!today) {
        if (row < 0)
            return;
        m_listToday->DeleteItem(row);
        // The rows below the removed one move up: with row 5 selected and row 2 removed, the
        // selection becomes 4.
        if (m_nSelToday == row)
            m_nSelToday = -1;
        else if (m_nSelToday > row)
            --m_nSelToday;
        // The buttons must not go on acting on an order that has just left the list.
        if (m_nLoadedId == id)
            ClearLoaded();
        return;
    }
    m_listToday->setEnabled(true);
    if (row >= 0) {
        // The row keeps its index here, so unlike in the other branches the selection needs no
        // shift.
        m_listToday->DeleteItem(row);
        m_listToday->InsertRow(row, FormatRecordRow(*order));
    } else {
        // Listed by 编号, as the day is read.
        const int count = m_listToday->GetItemCount();
        // Finds the first row whose number is not smaller, which relies on the list being in
        // ascending order: 13 going into 10, 12, 15 lands at row 2.
        row = 0;
        while (row < count && m_listToday->GetItemData(row) < id)
            ++row;
        m_listToday->InsertRow(row, FormatRecordRow(*order));
        // A selected row at or below the insertion point has moved down by one.
        if (m_nSelToday >= row)
            ++m_nSelToday;
        // In query mode the row is still added, but the list stays hidden behind the query's.
        if (!m_bQueryMode)
            m_listToday->show();
    }
    m_listToday->SetItemData(row, id);
}

void CJIBENdlg::ReadOrders(const QList<qint64> &ids)
{
    COrderBook book;
    // Find gives an empty result for an order no longer in the books, and ShowOrder then takes its
    // row away.
    for (qint64 id : ids)
        ShowOrder(id, book.Find(id));
}

void CJIBENdlg::BuildForm()
{
    Ui::applyDialogColours(this);

    auto *title = new QLabel(u"营业记录表：（点击记录后，可执行修改记录、删除记录操作）"_s, this);
    auto *unit = new QLabel(u"单位：份"_s, this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(unit);

    // Both lists share one place; one of them is shown at a time.
    m_listToday = new CReportList(this);
    m_listToday->setObjectName(u"1201"_s);
    m_listQuery = new CReportList(this);
    m_listQuery->setObjectName(u"1202"_s);
    auto *lists = new QGridLayout;
    lists->addWidget(m_listToday, 0, 0);
    lists->addWidget(m_listQuery, 0, 0);

    // Detail panel: four groups of eight slots under their category names, then the
    // other lines; each slot a name, a quantity and a price box.
    const QString categories[4] = {m_strCategory1, m_strCategory2, m_strCategory3, m_strCategory4};
    const SlotGrid::Shape shape = SlotGrid::detailShape(QMargins(6, 4, 6, 4), u"数量"_s, u"单价(元)"_s);
    // Makes the three boxes of one slot and files them under slot - 1, since slots count from 1
    // and the arrays from 0. OnInitDialog and ShowRecord rely on the same shift.
    auto makeSlot = [this](const SlotGrid::Group &group, int slot) {
        const SlotIds ids = slotIds(slot);
        auto *name = SlotGrid::readOnly(new QLineEdit(group.frame), ids.name);
        name->setMinimumWidth(56);
        auto *qty = new CMyEdit(group.frame);
        SlotGrid::readOnly(qty, ids.qty);
        qty->setFixedWidth(40);
        qty->setAlignment(Qt::AlignRight);
        auto *price = SlotGrid::readOnly(new QLineEdit(group.frame), ids.price);
        price->setFixedWidth(52);
        price->setAlignment(Qt::AlignRight);
        const int row = group.row(slot);
        group.grid->addWidget(name, row, 0);
        group.grid->addWidget(qty, row, 1);
        group.grid->addWidget(price, row, 2);
        m_editName[slot - 1] = name;
        m_editQty[slot - 1] = qty;
        m_editPrice[slot - 1] = price;
    };
    auto *panel = SlotGrid::build(this, shape,
                                  SlotGrid::captionRow(categories, kCategoryIds, m_editCategory, u"《记录清单》"_s),
                                  makeSlot);
    // Slots 37 and 38 carry amounts only.
    for (int slot : {37, 38}) {
        m_editQty[slot - 1]->hide();
        m_editQty[slot - 1]->setEnabled(false);
    }

    m_btnRefresh = button(u"刷新今日"_s, 1205, this);
    m_btnFind = button(u"查找统计"_s, 1203, this);
    m_btnModify = button(u"修改记录"_s, 1779, this);
    m_btnDelete = button(u"删除记录"_s, 1204, this);
    m_btnReprint = new QPushButton(u"补打小票"_s, this);
    m_btnReprint->setObjectName(u"reprint"_s);
    m_editCount = SlotGrid::readOnly(new QLineEdit(this), 1206);
    m_editCount->setMinimumWidth(90);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    for (QPushButton *b : {m_btnRefresh, m_btnFind, m_btnModify, m_btnDelete, m_btnReprint}) {
        b->setMinimumHeight(32);
        actions->addWidget(b);
    }
    m_btnDayClose = new QPushButton(u"日结报表"_s, this);
    m_btnDayClose->setObjectName(u"dayclose"_s);
    m_btnDayClose->setMinimumHeight(32);
    actions->addWidget(m_btnDayClose);
    actions->addSpacing(12);
    actions->addWidget(new QLabel(u"查询到："_s, this));
    actions->addWidget(m_editCount);
    actions->addStretch();
    panel->addLayout(actions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    layout->addLayout(titleRow);
    layout->addLayout(lists, 1);
    layout->addLayout(panel);

    // A click on a row loads it, and so does Enter.
    for (auto loads : {&CReportList::rowClicked, &CReportList::rowEntered}) {
        // Each list passes its own mode, 2 for today and 3 for the query, and its own selection
        // index by reference, so one handler serves both.
        connect(m_listToday, loads, this, [this] { Ui::guarded([this] { OnClickList(m_listToday, 2, m_nSelToday); }, this); });
        connect(m_listQuery, loads, this, [this] { Ui::guarded([this] { OnClickList(m_listQuery, 3, m_nSelQuery); }, this); });
    }
    connect(m_btnRefresh, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnRefresh(); }, this); });
    connect(m_btnFind, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnFind(); }, this); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnDelete(); }, this); });
    connect(m_btnReprint, &QPushButton::clicked, this, [this] {
        // Needs both a loaded order and a reprint callback; without either the click does nothing.
        if (m_nLoadedId != 0 && m_fnReprint)
            m_fnReprint(m_nLoadedId);
    });
    connect(m_btnModify, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnModify(); }, this); });
    connect(m_btnDayClose, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnDayClose(); }, this); });
}

void CJIBENdlg::OnDayClose()
{
    // The whole shop's figures are offered only if the admin callback is set and answers true;
    // without a callback the report is limited to the current operator.
    CDayClosedlg dialog(COrderBook().Connection(), m_fnAdminMode && m_fnAdminMode(), this);
    Ui::execModal(&dialog);
}

// The steps depend on each other: the names supply the headers, the headers decide the widths, and
// the columns must exist before they are moved and filled.
void CJIBENdlg::OnInitDialog()
{
    ClearLoaded();
    for (CReportList *list : {m_listToday, m_listQuery})
        list->SetColours(QColor(182, 241, 213), Qt::black);
    m_listQuery->hide();

    if (m_setNames.IsOpen())
        m_setNames.Close();
    m_setNames.Open(CRecordset::snapshot, Catalogue::namesStatement());
    const SlotNames names = SlotNames::Read(m_setNames, SlotNames::Main);
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        Ui::showSlotName(names[slot], m_editName[slot - 1], {m_editPrice[slot - 1], m_editQty[slot - 1]});

    // The order must match FormatRecordRow cell by cell, and headers.at(c) below needs all 42
    // entries.
    QStringList headers{u"编号"_s, u"日期"_s, u"营业员"_s};
    for (int slot = 1; slot <= kQtyColumns; ++slot)
        headers << names[slot];
    headers << u"其它(元)"_s << u"打折(元)"_s << u"合计(元)"_s;
    for (CReportList *list : {m_listToday, m_listQuery}) {
        for (int c = 0; c < kColumns; ++c)
            list->InsertColumn(c, headers.at(c), ScreenSize::Scaled(c == 0 ? 60 : c == 1 ? 110 : 80));
    }
    // A slot without a name has no visible column.
    for (int c = 2; c < kColumns; ++c) {
        // Width 0 hides a column without removing it, so the column numbers still match the cells
        // of each row.
        const int width = m_listToday->GetColumnHeader(c).isEmpty() ? 0 : ScreenSize::Scaled(80);
        m_listToday->SetColumnWidth(c, width);
        m_listQuery->SetColumnWidth(c, width);
    }
    ShowTotalsFirst();

    FillToday();
}

// Reads today's orders again. In query mode only the record set is renewed and the list is left as
// it is. With keepPlace the selection index is handed to the list along with the rows; without it
// the caller must see to m_nSelToday.
void CJIBENdlg::FillToday(bool keepPlace)
{
    // Built anew on each call so that the range follows m_today() when the day changes.
    m_setToday.m_strFilter = u"时间>=#%1#"_s.arg(Catalogue::formatFilterDate(m_today()));
    // "+编号": sorting the few rows of the range is cheap; without the plus SQLite walks the
    // whole table in key order instead of reading the range through the time index.
    m_setToday.m_strSort = u"+编号"_s;
    if (m_setToday.IsOpen())
        m_setToday.Requery();
    else
        m_setToday.Open();
    if (m_bQueryMode)
        return;

    std::vector<QStringList> rows;
    std::vector<qint64> ids;
    // Being at both ends at once means the set is empty, and there is no first record to move to.
    if (!(m_setToday.IsBOF() && m_setToday.IsEOF())) {
        rows.reserve(size_t(m_setToday.GetRecordCount()));
        ids.reserve(size_t(m_setToday.GetRecordCount()));
        for (m_setToday.MoveFirst(); !m_setToday.IsEOF(); m_setToday.MoveNext()) {
            // Rows and ids are filled in step, because entry i of one belongs to entry i of the
            // other.
            rows.push_back(FormatRecordRow(m_setToday));
            ids.push_back(m_setToday.m_nNumber);
        }
    }
    // Noted now, since the rows are moved out below and can no longer be asked.
    const bool any = !rows.empty();
    if (keepPlace)
        m_listToday->RefreshRows(std::move(rows), std::move(ids), &m_nSelToday);
    else
        m_listToday->SetRows(std::move(rows), std::move(ids));
    if (any)
        m_listToday->show();
}

void CJIBENdlg::RefreshToday()
{
    if (!m_bQueryMode)
        FillToday(true);
}

// Zero stands for no loaded order. The three buttons are enabled only together with a non-zero
// number in OnClickList, so both are reset here together. The detail boxes keep their last text.
void CJIBENdlg::ClearLoaded()
{
    m_nLoadedId = 0;
    m_btnDelete->setEnabled(false);
    m_btnModify->setEnabled(false);
    m_btnReprint->setEnabled(false);
}

// Loads the clicked order from the books rather than from the row's text, so a change or deletion
// made since the list was filled is noticed. Only an order that exists and is no longer open gets
// loaded.
void CJIBENdlg::OnClickList(CReportList *list, int mode, int &selection)
{
    // An order of a query still being read is clicked once the list is complete.
    if (list == m_listQuery && m_bLoading)
        return;
    m_nListMode = mode;
    const int row = list->GetFirstSelected();
    if (row < 0)
        return;
    const qint64 id = list->GetItemData(row);
    // The totals row names no order.
    if (id == 0)
        return;
    const std::optional<OrderRow> order = COrderBook().Find(id);
    // An order still open is refused before the selection is recorded, and whatever was loaded
    // before is dropped.
    if (order && COrder::FromBooks(*order).IsOpen()) {
        Ui::messageBox(u"该记录尚未结账或刷新，请先结账或刷新后才能编辑"_s, QMessageBox::Ok, this);
        ClearLoaded();
        return;
    }
    selection = row;
    if (!order) {
        Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, this);
        ClearLoaded();
        return;
    }
    ShowRecord(*order);
    m_nLoadedId = id;
    m_btnDelete->setEnabled(true);
    m_btnModify->setEnabled(true);
    m_btnReprint->setEnabled(true);
}

void CJIBENdlg::ShowRecord(const OrderRow &order)
{
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        m_editQty[slot - 1]->setText(Catalogue::formatQty(order.qty[slot]));
        m_editPrice[slot - 1]->setText(Catalogue::formatAmount(order.price[slot]));
    }
}

void CJIBENdlg::OnDelete()
{
    // Copied because the question below runs its own event loop, in which ShowOrder may clear
    // m_nLoadedId; the question and the deletion must mean the same order.
    const qint64 id = m_nLoadedId;
    if (id != 0) {
        const std::optional<OrderRow> order = COrderBook().Find(id);
        const QString amount = order ? Catalogue::formatAmount(order->total) : u"--"_s;
        if (!Ui::askNoByDefault(u"确定删除编号为 %1 的营业记录（金额 %2 元）吗？"_s.arg(id).arg(amount), this))
            return;
        // The order goes first; its rows follow only once it is gone from the books.
        if (!COrderBook(COrderBook().Connection(), m_events).DeleteSettled(id))
            Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, this);
        // Reached also when the order was already gone, as its rows are then out of date too. The
        // order may be listed in one list, both or neither.
        for (CReportList *list : {m_listToday, m_listQuery})
            list->DeleteItem(list->FindItemData(id));
        // Removing a row shifts those below it, so neither index can be relied on any more.
        m_nSelToday = -1;
        m_nSelQuery = -1;
    }
    ClearLoaded();
}

void CJIBENdlg::OnModify()
{
    if (m_fnCorrectOrder)
        m_fnCorrectOrder();
}

void CJIBENdlg::OnFind()
{
    m_bQueryMode = true;
    m_nSelToday = -1;

    CFINDdlg dlg;
    if (Ui::execModal(&dlg) != QDialog::Accepted)
        return;

    // The old reader must have ended before its rows are replaced and StartQuery assigns a new
    // thread.
    StopQuery();
    m_listQuery->show();
    m_listToday->hide();
    m_queryRows = std::make_shared<CRecordRows>();
    m_listQuery->SetSource(m_queryRows);
    m_editCount->clear();
    ClearLoaded();
    // The end passed on is the day after the last one chosen: for 1 to 5 May the dates are 1 May
    // and 6 May.
    StartQuery(dlg.From().date(), dlg.To().date().addDays(1), dlg.Clerk());
}

// Starts the reader and returns at once. The previous thread must already be joined, since
// assigning to a joinable std::thread ends the program; both callers run StopQuery first. The
// range and clerk are kept for RepeatQuery.
void CJIBENdlg::StartQuery(const QDate &from, const QDate &to, const QString &clerk)
{
    m_queryFrom = from;
    m_queryTo = to;
    m_queryClerk = clerk;
    const QString path = m_setToday.Connection()->path();
    m_bLoading = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const int generation = ++m_nGeneration;
    // Each query has its own flag, shared with its thread, so it stays valid for the reader even
    // after m_cancel is pointed at a newer one.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    m_reader = std::thread([this, path, from, to, clerk, cancel, generation] {
        // A queued call runs later on the page's own thread and does not make the reader wait.
        // That keeps widgets and m_queryRows on one thread, and lets StopQuery join without a
        // deadlock.
        auto post = [this](std::function<void()> f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
        const QString error = RecordQuery::Read(
            path, from, to, clerk, *cancel,
            [&](CRecordRows::Chunk &&c) {
                // std::function needs a copyable callable, so the chunk sits behind a shared
                // pointer and copying the call does not copy the rows.
                auto chunk = std::make_shared<CRecordRows::Chunk>(std::move(c));
                post([this, chunk, generation] {
                    // Runs on the GUI thread, so m_nGeneration needs no lock. If query 4 was
                    // stopped and query 6 is running, a chunk tagged 4 is dropped instead of being
                    // added to the wrong rows.
                    if (generation != m_nGeneration || !m_queryRows)
                        return;
                    m_queryRows->Append(std::move(*chunk));
                    m_listQuery->SourceGrew();
                });
            },
            [&](const CRecordRows::Totals &t) {
                post([this, t, generation] {
                    if (generation != m_nGeneration || !m_queryRows)
                        return;
                    // No orders: no totals row, as before.
                    if (t.count > 0) {
                        m_queryRows->SetTotals(t);
                        m_listQuery->SourceGrew();
                    }
                    // Set for an empty result too, which then reads 0条记录.
                    m_editCount->setText(u"%1条记录"_s.arg(t.count));
                });
            });
        // A cancelled reader reports no end, because StopQuery does the joining and the cursor
        // itself. If the cancel comes just after this test, the generation check discards the
        // report.
        if (!*cancel)
            post([this, error, generation] {
                if (generation == m_nGeneration)
                    QueryDone(error);
            });
    });
}

// Ends a query that was not stopped, with or without an error. The thread is joined and the cursor
// restored before any message box opens.
void CJIBENdlg::QueryDone(const QString &error)
{
    // This report is the last thing the reader posts, so the join has next to nothing to wait for.
    if (m_reader.joinable())
        m_reader.join();
    if (m_bLoading) {
        m_bLoading = false;
        QApplication::restoreOverrideCursor();
    }
    if (error.isEmpty())
        return;
    // The error crosses the threads as text only; the exception is rebuilt from it to learn
    // whether the database was unreachable, the one case in which a retry is offered.
    const CDBException failure(error);
    if (!failure.unreachable()) {
        Ui::messageBox(error, QMessageBox::Ok, this);
        return;
    }
    if (Ui::messageBox(Database::lostText(), failure.m_strDetails, QMessageBox::Retry | QMessageBox::Abort,
                       {{QMessageBox::Retry, u"重试"_s}, {QMessageBox::Abort, u"取消"_s}}, this)
        == QMessageBox::Retry)
        RepeatQuery();
}

// Starts with an empty row store, so that orders read before the failure are not listed twice.
void CJIBENdlg::RepeatQuery()
{
    StopQuery();
    m_queryRows = std::make_shared<CRecordRows>();
    m_listQuery->SetSource(m_queryRows);
    m_editCount->clear();
    StartQuery(m_queryFrom, m_queryTo, m_queryClerk);
}

// May be called with no query running, as each step checks whether there is something to undo. The
// join blocks the page until the reader has seen the flag and returned.
void CJIBENdlg::StopQuery()
{
    ++m_nGeneration; // whatever the reader still sends is for nobody
    if (m_cancel)
        *m_cancel = true;
    // The flag must be set before this, or the join would wait for the whole query to be read.
    if (m_reader.joinable())
        m_reader.join();
    // Override cursors are stacked, so each one set must be restored exactly once; m_bLoading
    // keeps QueryDone and this from both doing it.
    if (m_bLoading) {
        m_bLoading = false;
        QApplication::restoreOverrideCursor();
    }
}

void CJIBENdlg::OnRefresh()
{
    StopQuery();
    // Runs while the query mode is still set: after a query, list 1201 is reloaded only
    // by the second press.
    FillToday();
    m_listToday->setEnabled(true);
    m_listToday->show();
    m_listQuery->hide();
    m_listQuery->DeleteAllItems();
    // Without a row store, ReplaceCorrectedRow passes over the query list.
    m_queryRows.reset();
    m_bQueryMode = false;
    m_nSelToday = -1;
    m_nSelQuery = -1;
    ClearLoaded();
}

void CJIBENdlg::ShowTotalsFirst()
{
    // What the day comes to stands right after the date, and number and date stay in view
    // while the dishes scroll by; the columns themselves keep their numbers and order.
    for (CReportList *list : {m_listToday, m_listQuery}) {
        // Filled from left to right, so a later move does not push an earlier one out of place.
        // Columns 41, 39 and 40 take places 2, 3 and 4, and the view then reads number, date,
        // total, other, discount, followed by column 2 and the dishes.
        list->MoveColumnInView(kColumns - 1, 2); // 合计(元)
        list->MoveColumnInView(kColumns - 3, 3); // 其它(元)
        list->MoveColumnInView(kColumns - 2, 4); // 打折(元)
        list->SetFrozenColumns(2);
    }
}
