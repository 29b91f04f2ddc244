/*
 * Builds the expense entry form and carries its values between boxes, members and the callbacks
 * that store them. UpdateData moves values both ways, Form copies the members into the record
 * handed over, and the page itself writes nothing to the books. A new expense goes through
 * OnRecord; an edit runs LoadSelectedExpense, EnterModifyMode, OnFinish, with m_nLoaded holding
 * the number of the loaded record. The item arrays are used from index 1 to Catalogue::kSlots, so
 * index 0 stays unused.
 */
#include "ADDdlg1.h"

#include "Catalogue.h"
#include "Order.h"
#include "ExpenseGroups.h"
#include "FormExchange.h"
#include "MyCombo.h"
#include "Ui.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Items up to 32 and those after it sit in two separate number ranges: item 1 is 1308, item 32 is
// 1339, item 33 is 1446.
int nameId(int item) { return item <= 32 ? 1307 + item : 1413 + item; }
int amountId(int item) { return item <= 32 ? 1205 + 2 * item : 1388 + 2 * item; }
// Amount and count alternate, but their order flips after item 32: item 1 has amount 1207 and
// count 1208, item 33 has count 1453 and amount 1454.
int countId(int item) { return item <= 32 ? 1206 + 2 * item : 1387 + 2 * item; }

constexpr int kCaptionIds[4] = {1766, 1767, 1768, 1769};

// The column holds 255 bytes.
constexpr int kNoteBytes = 255;

// A time of day to the second, as the books keep it.
QDateTime now()
{
    QDateTime t = QDateTime::currentDateTime();
    // Rebuilding the time without milliseconds turns 14:05:09.731 into 14:05:09.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

CMyCombo *amountBox(QWidget *parent)
{
    auto *box = CMyCombo::QuantityBox(parent, 62);
    for (int tens = 10; tens <= 100; tens += 10)
        box->addItem(QString::number(tens));
    return box;
}

} // namespace

int CADDdlg1::AmountId(int item) { return amountId(item); }
int CADDdlg1::CountId(int item) { return countId(item); }

CADDdlg1::CADDdlg1(QWidget *parent)
    : QWidget(parent)
    , m_date(now())
{
    setObjectName(u"142"_s);
    // The captions are read first because BuildForm hands them to the group frames, and the
    // controls must exist before OnInitDialog writes into them.
    for (int group = 1; group <= 4; ++group)
        m_strCaption[group - 1] = Catalogue::expenseGroupCaption(group);
    BuildForm();
    Ui::guarded([this] { OnInitDialog(); }, this);
}

CADDdlg1::~CADDdlg1() = default;

void CADDdlg1::BuildForm()
{
    Ui::applyDialogColours(this);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(u"日期："_s, this));
    m_dateEdit = new QDateEdit(this);
    m_dateEdit->setObjectName(u"1753"_s);
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_dateEdit->setMinimumWidth(120);
    head->addWidget(m_dateEdit);
    head->addSpacing(16);
    head->addWidget(new QLabel(u"备注："_s, this));
    m_editNote = new QLineEdit(this);
    m_editNote->setObjectName(u"1271"_s);
    Dx::limitBytes(m_editNote, kNoteBytes);
    head->addWidget(m_editNote, 1);
    head->addSpacing(16);
    m_btnFinish = new QPushButton(u"完成修改>>"_s, this);
    m_btnFinish->setObjectName(u"1275"_s);
    m_btnFinish->setMinimumWidth(110);
    head->addWidget(m_btnFinish);

    // The callback files each item's controls under its item number; UpdateData and OnInitDialog
    // reach them through these arrays, so each item up to kSlots must be built here.
    auto *groups = ExpenseGroups::build(this, m_strCaption, kCaptionIds, m_editCaption, u"金额(元)"_s,
                                        [this](int item, QWidget *frame) {
        auto *name = ExpenseGroups::readOnly(new QLineEdit(frame), nameId(item));
        name->setMinimumWidth(56);
        auto *amount = amountBox(frame);
        amount->setObjectName(QString::number(amountId(item)));
        auto *count = CMyCombo::QuantityBox(frame, 48);
        count->setObjectName(QString::number(countId(item)));
        m_editName[item] = name;
        m_comboAmount[item] = amount;
        m_comboCount[item] = count;
        return ExpenseGroups::Item{name, amount, count};
    });

    m_btnClear = new QPushButton(u"清空输入框"_s, this);
    m_btnClear->setObjectName(u"1272"_s);
    m_btnRecord = new QPushButton(u"记入数据"_s, this);
    m_btnRecord->setObjectName(u"1273"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_btnClear, m_btnRecord}) {
        b->setMinimumSize(120, 34);
        buttons->addWidget(b);
        buttons->addSpacing(24);
    }
    buttons->addStretch();

    auto *remark = new QLabel(u"注：以上各项支出数量必须填整数，可全部为0，数量仅用于记录，不参与各项统计。"
                              "日期请填写支出发生的日期。"_s, this);
    remark->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    layout->addLayout(head);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->addWidget(remark);
    layout->addStretch(1); // spare height below, not inside the groups

    auto bind = [this](QPushButton *b, void (CADDdlg1::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Ui::guarded([this, handler] { (this->*handler)(); }, this); });
    };
    bind(m_btnRecord, &CADDdlg1::OnRecord);
    bind(m_btnClear, &CADDdlg1::OnClear);
    bind(m_btnFinish, &CADDdlg1::OnFinish);
}

void CADDdlg1::OnInitDialog()
{
    UpdateData(false);
    SetModifying(false);

    if (m_setNames.IsOpen())
        m_setNames.Close();
    m_setNames.Open(CRecordset::snapshot, Catalogue::namesStatement());
    // An item not in use keeps 0 in boxes nobody sees.
    const SlotNames names = SlotNames::Read(m_setNames, SlotNames::Expenses);
    for (int item = 1; item <= Catalogue::kSlots; ++item)
        Ui::showSlotName(names[item], m_editName[item], {m_comboAmount[item], m_comboCount[item]});
}

// On a refusal the members before the failing box already hold the new input and the later ones
// their old values, so callers stop on false and do not use Form().
bool CADDdlg1::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_dateEdit->setDate(m_date.date());
        Dx::writeText(m_editNote, m_strNote);
        for (int item = 1; item <= Catalogue::kSlots; ++item) {
            Dx::writeDouble(m_comboAmount[item], m_dAmount[item]);
            Dx::writeInt(m_comboCount[item], m_nCount[item]);
        }
        for (int group = 0; group < 4; ++group)
            Dx::writeText(m_editCaption[group], m_strCaption[group]);
        return true;
    }

    // The picker gives only the day, so the time of day is carried over: an expense from 14:20:10
    // moved to another day stays at 14:20:10.
    m_date = QDateTime(m_dateEdit->date(), m_date.time());
    if (!Dx::readText(m_editNote, m_strNote, kNoteBytes))
        return false;
    // A zero must be spelled from a 0: "-0" and an empty box are refused.
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        if (!Dx::readDouble(m_comboAmount[item], m_dAmount[item], Dx::Zero::LeadingZero)
            || !Dx::readInt(m_comboCount[item], m_nCount[item], Dx::Zero::LeadingZero))
            return false;
    }
    return true;
}

// Copies the members, not the boxes, so UpdateData must have succeeded first.
ExpenseForm CADDdlg1::Form() const
{
    ExpenseForm form;
    form.time = m_date;
    form.note = m_strNote;
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        form.count[item] = m_nCount[item];
        form.amount[item] = m_dAmount[item];
    }
    return form;
}

void CADDdlg1::SetModifying(bool modifying)
{
    // The two modes exclude each other: while an expense is being modified, it can be neither
    // recorded again as new nor cleared.
    m_btnRecord->setEnabled(!modifying);
    m_btnClear->setEnabled(!modifying);
    m_btnFinish->setEnabled(modifying);
}

void CADDdlg1::OnRecord()
{
    if (!UpdateData())
        return;
    // A new expense is entered now: the day picked, at the time of this press. The time of
    // the last clear would be the start of the run for the first expense of a run.
    m_date = QDateTime(m_date.date(), now().time());
    const ExpenseForm form = Form();
    // Hidden items count too: they hold what their boxes hold.
    if (form.Total() == 0.0) {
        Ui::messageBox(u"总金额为0，请重新输入"_s, QMessageBox::Ok, this);
        return;
    }
    if (!m_fnRecord)
        return;
    // The inputs are cleared only once this call has returned: if storing throws, they are still
    // there for another try.
    m_fnRecord(form);
    OnClear();
}

void CADDdlg1::OnClear()
{
    m_strNote.clear();
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        m_nCount[item] = 0;
        m_dAmount[item] = 0.0;
    }
    // The picker shows the day; this time of day goes with whatever day is picked later.
    m_date = now();
    // The picker goes back to today as well, so a run of expenses for an earlier day needs the day
    // picked each time.
    UpdateData(false);
}

void CADDdlg1::LoadSelectedExpense()
{
    if (!m_fnSelected)
        return;
    const std::optional<ExpenseRow> row = m_fnSelected();
    if (!row) {
        Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, this);
        return;
    }
    // Without a valid time the page keeps the one it had, so the picker still has a day to show.
    if (row->time.isValid())
        m_date = row->time;
    m_strNote = row->note;
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        m_nCount[item] = row->count[item];
        m_dAmount[item] = row->amount[item]; // shown in full, read back exactly
    }
    UpdateData(false);
    // Set last, once the expense is on the page. EnterModifyMode tests this number, so on a fresh
    // page a load that found nothing leaves the mode unchanged.
    m_nLoaded = row->number;
}

void CADDdlg1::EnterModifyMode()
{
    if (m_nLoaded != 0)
        SetModifying(true);
}

void CADDdlg1::OnFinish()
{
    // UpdateData stands last so that its prompt appears only when there is a record to write and a
    // way to write it. A refused box leaves the modifying state on, for a correction and another
    // press.
    if (m_nLoaded == 0 || !m_fnModifyExpense || !UpdateData())
        return;
    // Written to the record that was loaded, by its number, whatever the records page
    // shows or selects by now.
    const std::optional<ExpenseRow> row = m_fnModifyExpense(m_nLoaded, Form());
    // Reset only after the call, whether the record was found or not; if the call throws, the
    // number and the modifying state are kept.
    m_nLoaded = 0;
    SetModifying(false);
    if (!row) {
        // Nothing may go into another record; the inputs stay for "记入数据".
        Ui::messageBox(u"要修改的记录已被删除，没有写入任何记录。输入的内容仍保留，可按“记入数据”作为新记录记入。"_s,
                       QMessageBox::Ok, this);
        return;
    }
    OnClear();
}
