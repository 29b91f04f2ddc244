/*
 * Shows expense records in a list with an item-by-item detail area, and carries out their listing,
 * deletion, entry and modification. The constructor builds the controls, then loads item names,
 * sets up the columns and lists the current month. Reading and writing go through m_book; after a
 * write the page tells m_events and then brings its list into line. m_nSelected holds the number
 * of the chosen record (0 for none) and is what deletion and modification act on, while
 * m_bMonthListed decides whether the list may be read again when the books change.
 */
#include "JIBENdlg1.h"

#include "BooksEvents.h"
#include "Catalogue.h"
#include "Order.h"
#include "ExpenseGroups.h"
#include "MyEdit.h"
#include "ReportList.h"
#include "Ui.h"
#include "findzc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// 3 leading columns (number, date, note) + 38 item amounts + 1 total = 42. Both FormatRow
// overloads and the headers in OnInitDialog must yield exactly this many cells, because loops up
// to kColumns index them directly.
constexpr int kColumns = 42;

// Control numbers of the detail area, by item 1..38 ([0] unused).
constexpr int kAmountIds[39] = {0,
    1006, 1007, 1008, 1001, 1003, 1004, 1021, 1023,
    1009, 1010, 1011, 1025, 1026, 1027, 1032, 1034,
    1040, 1041, 1042, 1043, 1044, 1045, 1053, 1055,
    1057, 1058, 1059, 1060, 1061, 1062, 1069, 1071,
    1434, 1436, 1438, 1440, 1441, 1444};
// Indexed like kAmountIds, so the two tables must stay in step: item 9 has amount control 1009 and
// count control 1038, item 33 has 1434 and 1435.
constexpr int kCountIds[39] = {0,
    1013, 1015, 1017, 1018, 1019, 1020, 1022, 1024,
    1038, 1039, 1028, 1029, 1030, 1031, 1033, 1035,
    1046, 1047, 1049, 1050, 1051, 1052, 1054, 1056,
    1063, 1064, 1065, 1066, 1067, 1068, 1070, 1072,
    1435, 1437, 1439, 1442, 1443, 1445};
// The name controls form two runs: items 1 to 32 get 1276 to 1307, items 33 to 38 get 1428 to
// 1433.
int nameId(int item) { return item <= 32 ? 1275 + item : 1395 + item; }

// Controls of groups 1 to 4, in the order of m_strCaption and m_editCaption.
constexpr int kCaptionIds[4] = {1775, 1776, 1777, 1778};

QPushButton *button(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setMinimumHeight(32);
    return b;
}

QString countText(int rows) { return u"%1条记录"_s.arg(rows); }

} // namespace

// The captions are filled before BuildForm, which passes them on to the group layout, and
// OnInitDialog comes last because it uses the list, buttons and edits that BuildForm creates.
CJIBENdlg1::CJIBENdlg1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"141"_s);
    for (int group = 1; group <= 4; ++group)
        m_strCaption[group - 1] = Catalogue::expenseGroupCaption(group);
    BuildForm();
    // Built once for the whole run, so the page initialises here.
    Ui::guarded([this] { OnInitDialog(); }, this);
}

CJIBENdlg1::~CJIBENdlg1() = default;

// Formats the record the set currently stands on, so the caller moves the set between calls. The
// cell order must match that of the other overload, since ModifyExpense overwrites with that one
// cells first written by this one.
QStringList CJIBENdlg1::FormatRow(CtavoSet1 &record)
{
    QStringList row;
    row.reserve(kColumns);
    row << Catalogue::formatQty(record.m_nNumber) << Catalogue::formatTime(record.m_time) << record.m_strNote;
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        row << Catalogue::formatAmount(record.Amount(item));
    row << Catalogue::formatAmount(record.m_dTotal);
    return row;
}

// Same cells as above from a detached row; here expense.amount is indexed by item number, from 1.
QStringList CJIBENdlg1::FormatRow(const ExpenseRow &expense)
{
    QStringList row;
    row.reserve(kColumns);
    row << QString::number(expense.number) << Catalogue::formatTime(expense.time) << expense.note;
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        row << Catalogue::formatAmount(expense.amount[item]);
    row << Catalogue::formatAmount(expense.total);
    return row;
}

void CJIBENdlg1::BuildForm()
{
    Ui::applyDialogColours(this);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(u"支出记录表：（默认显示本月记录，点击记录后可修改或删除该记录）"_s, this));
    titleRow->addStretch();
    titleRow->addWidget(new QLabel(u"单位：元"_s, this));

    m_list = new CReportList(this);
    m_list->setObjectName(u"1005"_s);

    // Besides returning the three controls for placement, the lambda stores them under their item
    // number, which is how OnInitDialog and ShowRecord reach them later. Index 0 of the three
    // arrays stays null.
    auto *detail = ExpenseGroups::build(this, m_strCaption, kCaptionIds, m_editCaption, u"金额"_s,
                                        [this](int item, QWidget *frame) {
        auto *name = ExpenseGroups::readOnly(new QLineEdit(frame), nameId(item));
        name->setMinimumWidth(56);
        auto *amount = new CMyEdit(frame);
        ExpenseGroups::readOnly(amount, kAmountIds[item]);
        amount->setFixedWidth(56);
        amount->setAlignment(Qt::AlignRight);
        auto *count = new CMyEdit(frame);
        ExpenseGroups::readOnly(count, kCountIds[item]);
        count->setFixedWidth(38);
        count->setAlignment(Qt::AlignRight);
        m_editName[item] = name;
        m_editItemAmount[item] = amount;
        m_editItemCount[item] = count;
        return ExpenseGroups::Item{name, amount, count};
    });

    m_btnRefresh = button(u"刷新本月"_s, 1016, this);
    m_btnFind = button(u"查找记录"_s, 1012, this);
    m_btnModify = button(u"修改记录"_s, 1780, this);
    m_btnDelete = button(u"删除记录"_s, 1014, this);
    m_editCount = ExpenseGroups::readOnly(new QLineEdit(this), 1048);
    m_editCount->setFixedWidth(96);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    for (QPushButton *b : {m_btnRefresh, m_btnFind, m_btnModify, m_btnDelete})
        actions->addWidget(b);
    actions->addSpacing(12);
    actions->addWidget(new QLabel(u"查询到："_s, this));
    actions->addWidget(m_editCount);
    actions->addStretch();
    // The button column joins the same row as the groups, to their right.
    detail->addLayout(actions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    layout->addLayout(titleRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(detail);

    // Wraps a member function so that the four buttons all run their handlers through Ui::guarded,
    // with this page as the context object that ends the connection when it is destroyed.
    auto bind = [this](QPushButton *b, void (CJIBENdlg1::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Ui::guarded([this, handler] { (this->*handler)(); }, this); });
    };
    bind(m_btnRefresh, &CJIBENdlg1::OnRefresh);
    bind(m_btnFind, &CJIBENdlg1::OnFind);
    bind(m_btnModify, &CJIBENdlg1::OnModify);
    bind(m_btnDelete, &CJIBENdlg1::OnDelete);
    connect(m_list, &CReportList::rowClicked, this, [this] { Ui::guarded([this] { OnClickList(); }, this); });
    // The list tells only of clicks on rows; a click beside them ends the selection too.
    m_list->viewport()->installEventFilter(this);
}

bool CJIBENdlg1::eventFilter(QObject *watched, QEvent *event)
{
    // The release comes from the viewport, so its position is already in the coordinates indexAt
    // expects. An invalid index means that no row lies under the mouse. The event is passed on
    // afterwards, leaving the list's own handling intact.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_list->indexAt(mouse->position().toPoint()).isValid())
            ClearSelection();
    }
    return QWidget::eventFilter(watched, event);
}

void CJIBENdlg1::OnInitDialog()
{
    ClearSelection();
    m_list->SetColours(Ui::dialogBackground(), Qt::black);

    // Closing an open set first makes Open run the names statement afresh.
    if (m_setNames.IsOpen())
        m_setNames.Close();
    m_setNames.Open(CRecordset::snapshot, Catalogue::namesStatement());
    const SlotNames names = SlotNames::Read(m_setNames, SlotNames::Expenses);
    // The same names label the detail area here and head the list columns below, so item n in the
    // detail area matches column n + 2 of the list.
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        Ui::showSlotName(names[item], m_editName[item], {m_editItemAmount[item], m_editItemCount[item]});

    QStringList headers{u"序号"_s, u"日期"_s, u"备注"_s};
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        headers << names[item];
    headers << u"合计"_s;
    for (int c = 0; c < kColumns; ++c)
        m_list->InsertColumn(c, headers.at(c), c == 0 ? 60 : c == 1 ? 110 : 80);
    // An item without a name keeps its column, with no width.
    for (int c = 2; c < kColumns; ++c)
        m_list->SetColumnWidth(c, m_list->GetColumnHeader(c).isEmpty() ? 0 : 80);

    // Listing comes last: the rows need the columns to be in place.
    OnRefresh();
}

// Replaces the list and drops the selection, which referred to the previous rows. Reading stops at
// kMaxRows, so a count that reaches 3000 is taken as a sign that more may exist. The count shown
// is that of the listed rows.
void CJIBENdlg1::ListRange(const QDate &first, const QDate &last)
{
    const int count = ReadRange(first, last, false);
    ClearSelection();
    if (count >= kMaxRows)
        Ui::messageBox(u"查找到的记录数超过3000，只显示前3000条！"_s, QMessageBox::Ok, this);
    m_editCount->setText(countText(count));
}

// OpenRange gets the day after last as its upper bound, so that last is covered up to midnight: a
// listing of 1 to 31 May is opened with 1 June. If reading throws, the list still holds its old
// rows, because both vectors are complete before it is touched.
int CJIBENdlg1::ReadRange(const QDate &first, const QDate &last, bool inPlace)
{
    // Only the range is read, through the index on 名称B, and no more rows than the list
    // holds; the list changes once all of it is read.
    m_book.OpenRange(first, last.addDays(1), kMaxRows);
    // Parallel vectors: numbers[i] is the record number behind rows[i], later found again through
    // GetItemData and FindItemData.
    std::vector<QStringList> rows;
    std::vector<qint64> numbers;
    rows.reserve(size_t(m_setExpense.GetRecordCount()));
    numbers.reserve(size_t(m_setExpense.GetRecordCount()));
    if (!m_setExpense.IsEmpty()) {
        for (m_setExpense.MoveFirst(); !m_setExpense.IsEOF(); m_setExpense.MoveNext()) {
            rows.push_back(FormatRow(m_setExpense));
            numbers.push_back(m_setExpense.m_nNumber);
        }
    }
    const int count = int(rows.size());
    if (inPlace)
        m_list->RefreshRows(std::move(rows), std::move(numbers));
    else
        m_list->SetRows(std::move(rows), std::move(numbers));
    return count;
}

// Goes around ListRange on purpose, since that would clear the selection. ReadRange in place keeps
// it, and the detail area is then filled again from the books.
void CJIBENdlg1::RefreshMonth()
{
    if (!m_bMonthListed)
        return;
    const QDate today = QDate::currentDate();
    // No message about the 3000 rows here: nobody asked for this listing.
    m_editCount->setText(countText(ReadRange(QDate(today.year(), today.month(), 1), today, true)));
    if (m_nSelected == 0)
        return;
    // The books are asked only if the record is still listed. One that was deleted, or whose date
    // left the range, is treated as gone and the selection ends.
    const std::optional<ExpenseRow> expense =
        m_list->FindItemData(m_nSelected) >= 0 ? m_book.Find(m_nSelected) : std::nullopt;
    if (expense)
        ShowRecord(*expense);
    else
        ClearSelection();
}

void CJIBENdlg1::OnRefresh()
{
    const QDate today = QDate::currentDate();
    // On 17 May this lists 1 May to the end of 17 May. The flag is set after the listing, so a
    // failed read leaves it as it was.
    ListRange(QDate(today.year(), today.month(), 1), today);
    m_bMonthListed = true;
}

void CJIBENdlg1::OnFind()
{
    Cfindzc dlg(this);
    if (Ui::execModal(&dlg) != QDialog::Accepted)
        return;
    // The dialog's times of day are dropped here; a cancelled dialog leaves both list and flag
    // unchanged.
    ListRange(dlg.From().date(), dlg.To().date());
    m_bMonthListed = false;
}

// Keeps three things together: the stored number, the highlighted row and the two buttons that
// need a record. The detail edits keep their texts.
void CJIBENdlg1::ClearSelection()
{
    m_nSelected = 0;
    m_list->clearSelection();
    m_btnDelete->setEnabled(false);
    m_btnModify->setEnabled(false);
}

// Reads the record from the books again instead of using the list's cells, which carry no counts
// and may be out of date.
void CJIBENdlg1::OnClickList()
{
    const int row = m_list->GetFirstSelected();
    if (row < 0) {
        ClearSelection();
        return;
    }
    const qint64 number = m_list->GetItemData(row);
    const std::optional<ExpenseRow> expense = m_book.Find(number);
    if (!expense) {
        ClearSelection();
        Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, this);
        return;
    }
    ShowRecord(*expense);
    // Set only after the record was found and shown, so a nonzero m_nSelected stands for a record
    // that existed when it was clicked.
    m_nSelected = number;
    m_btnDelete->setEnabled(true);
    m_btnModify->setEnabled(true);
}

void CJIBENdlg1::ShowRecord(const ExpenseRow &row)
{
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        m_editItemCount[item]->setText(Catalogue::formatQty(row.count[item]));
        m_editItemAmount[item]->setText(Catalogue::formatAmount(row.amount[item]));
    }
}

std::optional<ExpenseRow> CJIBENdlg1::SelectedExpense()
{
    if (m_nSelected == 0)
        return std::nullopt;
    return m_book.Find(m_nSelected);
}

void CJIBENdlg1::OnDelete()
{
    // Copied first, because the number is still needed after the event has been sent and
    // ClearSelection resets the member.
    const qint64 number = m_nSelected;
    if (number == 0)
        return;
    // The record goes first; its row follows once it is gone from the books.
    const bool deleted = m_book.Delete(number);
    if (deleted && m_events)
        emit m_events->expenseDeleted(number);
    // The row goes in both cases: either the record was just deleted, or it had already gone. Only
    // the second case brings a message, shown once the page is consistent again.
    m_list->DeleteItem(m_list->FindItemData(number));
    ClearSelection();
    if (!deleted)
        Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, this);
}

void CJIBENdlg1::OnModify()
{
    // The view supplies the operation through SetModify; until then the button has no effect.
    if (m_nSelected != 0 && m_fnModify)
        m_fnModify();
}

qint64 CJIBENdlg1::RecordExpense(const ExpenseForm &form)
{
    const qint64 number = m_book.Add(form);
    if (m_events)
        emit m_events->expenseRecorded(number);
    // A list of the current month shows what was just saved.
    if (m_bMonthListed)
        OnRefresh();
    // Needed for a queried list, which is not read again here and would otherwise keep its
    // selection.
    ClearSelection();
    return number;
}

std::optional<ExpenseRow> CJIBENdlg1::ModifyExpense(qint64 number, const ExpenseForm &form)
{
    std::optional<ExpenseRow> row = m_book.Modify(number, form);
    if (!row)
        return std::nullopt;
    if (m_events)
        emit m_events->expenseChanged(number);
    // The changed record may lie outside the listed range; FindItemData then gives a negative
    // index and there is no row to update.
    const int at = m_list->FindItemData(number);
    if (at >= 0) {
        const QStringList cells = FormatRow(*row);
        for (int c = 0; c < kColumns; ++c)
            m_list->SetItemText(at, c, cells.at(c));
    }
    ClearSelection();
    return row;
}
