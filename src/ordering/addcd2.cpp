/*
 * Runs a modal dialog with two groups of menu slots and hands back the quantities and prices
 * entered. Pick builds the dialog, fills it, shows it and copies out the result. buildControls
 * creates the widgets and stores them in m_slots by group and slot, and the filling and reading
 * code walks that table. OnInitDialog writes catalogue prices first and the stored order rows over
 * them. While the dialog is open the boxes hold the current values; the member arrays follow only
 * once OnOK has read every box.
 */
#include "addcd2.h"

#include "Catalogue.h"
#include "FormExchange.h"
#include "MyCombo.h"
#include "MyEdit.h"
#include "Order.h"
#include "ScreenSize.h"
#include "SlotGrid.h"
#include "Ui.h"
#include "XMset.h"
#include "danjiaset.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


namespace {

// Resource numbers by group and slot: the "+1" buttons by a rule, the quantity and price
// boxes of slots 1..32 counting up within each column of eight, those of 33..38 one by one.
int buttonId(int group, int slot) { return group == 1 ? 1871 + slot : 1909 + slot; }

// The first 32 slots need only the start number of each run of eight; the last six follow no rule
// and are listed singly. Entry 0 of the tables below is empty so that groups 1 and 2 can index
// them directly.
struct BoxIds
{
    int column[4]; // slot 1, 9, 17, 25
    int other[6];  // slot 33..38
};
constexpr BoxIds kQtyIds[3] = {{}, {{1602, 1622, 1642, 1660}, {1610, 1611, 1630, 1631, 1650, 1651}},
                               {{1684, 1709, 1733, 1757}, {1773, 1774, 1776, 1779, 1780, 1782}}};
constexpr BoxIds kPriceIds[3] = {{}, {{1592, 1612, 1632, 1652}, {1600, 1601, 1620, 1621, 1640, 1641}},
                                 {{1676, 1700, 1725, 1749}, {1771, 1772, 1775, 1777, 1778, 1781}}};

// For the quantity box of group 1, slot 10, (10 - 1) / 8 picks column 1 and (10 - 1) % 8 adds 1,
// so 1622 becomes 1623. Slot 33 takes other[0], which is 1610. The slot must lie in 1..38.
int boxId(const BoxIds &ids, int slot)
{
    if (slot > 32)
        return ids.other[slot - 33];
    return ids.column[(slot - 1) / 8] + (slot - 1) % 8;
}

// Counts on from 1768 by the distance to the first amount line, so the result has a meaning only
// for slots that have a name box.
int nameEditId(int slot) { return 1768 + (slot - COrder::kFirstAmountLine); }

bool isAmountLine(int group, int slot) { return COrder::IsAmountLine(group, slot); }

} // namespace

int Caddcd2::ButtonId(int group, int slot) { return buttonId(group, slot); }
int Caddcd2::QtyId(int group, int slot) { return boxId(kQtyIds[group], slot); }
int Caddcd2::PriceId(int group, int slot) { return boxId(kPriceIds[group], slot); }
int Caddcd2::NameId(int slot) { return nameEditId(slot); }

Caddcd2::Caddcd2(qint64 key, QWidget *parent)
    : QDialog(parent)
    , m_nKey(key)
{
    setObjectName(QStringLiteral("148"));
    setWindowTitle(QStringLiteral("其它菜单"));
    // The quantity boxes of these lines are hidden, so this 1 is what OnInitDialog writes into
    // them and what OnOK reads back, unless a stored order row has replaced it.
    for (int slot = COrder::kFirstAmountLine; slot <= COrder::kSlots; ++slot)
        m_nQty[2][slot] = 1; // a typed amount counts once
    buildControls();
}

Caddcd2::~Caddcd2() = default;

std::optional<PickedExtras> Caddcd2::Pick(qint64 key, QWidget *parent)
{
    Caddcd2 picker(key, parent);
    // Filling comes before showing. OnInitDialog sets m_bInitialised, so the showEvent that
    // follows does not fill the boxes a second time.
    Ui::guarded([&picker] { picker.OnInitDialog(); }, &picker);
    if (Ui::execModal(&picker) != QDialog::Accepted)
        return std::nullopt;
    return picker.Picked();
}

PickedExtras Caddcd2::Picked() const
{
    PickedExtras picked;
    // Copies the 3 * 39 = 117 elements as one run, unused row 0 and slot 0 included, so the arrays
    // in PickedExtras must keep the same dimensions as the members.
    std::copy(&m_nQty[0][0], &m_nQty[0][0] + 3 * 39, &picked.qty[0][0]);
    std::copy(&m_dPrice[0][0], &m_dPrice[0][0] + 3 * 39, &picked.price[0][0]);
    return picked;
}

void Caddcd2::buildControls()
{
    // Where a finger needs tall buttons the sixteen rows take the height of a 768-line
    // screen: the caption and the two buttons go to a column at their right.
    const bool beside = ScreenSize::TouchHeight(ScreenSize::Current()) > 0;
    // The cast gives both branches of the conditional a common type; QHBoxLayout and QVBoxLayout
    // pointers do not convert to each other.
    QBoxLayout *outer = beside ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(beside ? QMargins(0, 0, 0, 0) : QMargins(4, 4, 4, 4));
    if (beside)
        top->setSpacing(2);
    auto *caption = new QLabel(QStringLiteral("其它品种："), content);
    if (!beside)
        top->addWidget(caption);

    // This edit joins no layout and is hidden by OnInitDialog; its text only travels to and from
    // m_strHidden.
    m_editHidden = new QLineEdit(content);
    m_editHidden->setObjectName(QStringLiteral("1708"));

    SlotGrid::Shape shape = SlotGrid::orderShape(beside ? QMargins(4, 2, 4, 2) : QMargins(4, 4, 4, 4), 2, 6);
    shape.trailingStretch = true;
    for (int group = 1; group <= 2; ++group) {
        auto makeSlot = [this, group](const SlotGrid::Group &column, int slot) {
            QFrame *frame = column.frame;
            QGridLayout *grid = column.grid;
            const int row = column.row(slot);
            Slot &s = m_slots[group][slot];
            if (isAmountLine(group, slot)) {
                s.name = SlotGrid::readOnly(new QLineEdit(frame), nameEditId(slot));
                s.name->setMinimumWidth(ScreenSize::Scaled(64));
                grid->addWidget(s.name, row, 0);
                // An amount line has no visible quantity, yet it gets a box all the same, so that
                // OnInitDialog and OnOK can treat every slot alike without testing for null.
                auto *qty = new QComboBox(frame);
                qty->setEditable(true);
                qty->hide();
                qty->setEnabled(false);
                s.qty = qty;
                s.price = new CMyEdit(frame);
                s.price->setFixedWidth(ScreenSize::Scaled(52));
                auto *amount = new QHBoxLayout;
                amount->setSpacing(2);
                amount->addWidget(s.price);
                amount->addWidget(new QLabel(QStringLiteral("元"), frame));
                // Spans two columns, the ones that hold the quantity and the price in ordinary
                // rows.
                grid->addLayout(amount, row, 1, 1, 2);
            } else {
                s.button = new QPushButton(frame);
                s.button->setObjectName(QString::number(buttonId(group, slot)));
                s.button->setMinimumWidth(ScreenSize::Scaled(64));
                s.button->setFocusPolicy(Qt::NoFocus);
                // Group and slot are captured by value because the handler runs long after this
                // loop has ended.
                connect(s.button, &QPushButton::clicked, this, [this, group, slot] { OnNameButton(group, slot); });
                grid->addWidget(s.button, row, 0);
                s.qty = CMyCombo::QuantityBox(frame, ScreenSize::Scaled(52));
                grid->addWidget(s.qty, row, 1);
                s.price = new QLineEdit(frame);
                s.price->setReadOnly(true);
                s.price->setFocusPolicy(Qt::NoFocus); // Tab goes from quantity to quantity
                s.price->setFixedWidth(ScreenSize::Scaled(46));
                grid->addWidget(s.price, row, 2);
            }
            s.qty->setObjectName(QString::number(boxId(kQtyIds[group], slot)));
            s.price->setObjectName(QString::number(boxId(kPriceIds[group], slot)));
        };
        top->addLayout(SlotGrid::build(content, shape, {}, makeSlot));
    }
    // The content gets its layout and rows before it is handed over, as QScrollArea expects; the
    // scroll area then owns it.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    QBoxLayout *buttons = beside ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
    if (beside) {
        // The caption was created inside the scrolled content, but this column stands outside it,
        // so the caption moves to the dialog.
        caption->setParent(this);
        buttons->addWidget(caption);
    }
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    // Goes through OnOK and not straight to accept, so that an unreadable box can keep the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &Caddcd2::OnOK);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("2"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(back);
    outer->addLayout(buttons);
    ScreenSize::FitDialog(this);
}

// Fills a dialog that was shown without Pick. Later shows skip this, so they keep what the boxes
// already hold.
void Caddcd2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bInitialised)
        Ui::guarded([this] { OnInitDialog(); }, this);
}

void Caddcd2::OnInitDialog()
{
    // Set before any loading, so a fill that ends early is not started again by showEvent.
    m_bInitialised = true;
    m_editHidden->hide();

    CXMset names;
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    const MenuNames menus = MenuNames::Read(names);
    const SlotNames *groupNames[3] = {nullptr, &menus.first, &menus.second};
    for (int group = 1; group <= 2; ++group) {
        for (int slot = 1; slot <= COrder::kSlots; ++slot) {
            Slot &s = m_slots[group][slot];
            // Each slot has either a button or a name box, so one of the two pointers in this list
            // is null.
            Ui::showSlotName((*groupNames[group])[slot], s.button ? static_cast<QWidget *>(s.button) : s.name,
                             {s.button, s.name, s.price, s.qty});
        }
    }

    Cdanjiaset prices;
    prices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    Catalogue::moveToFirstExtraPrices(prices);
    // Prices are read from the row the recordset stands on, so group 1 must be read completely
    // before the move to the second row.
    for (int slot = 1; slot <= COrder::kSlots; ++slot)
        m_dPrice[1][slot] = prices.Price(slot);
    Catalogue::moveToSecondExtraPrices(prices);
    for (int slot = 1; slot <= COrder::kSlots; ++slot)
        m_dPrice[2][slot] = prices.Price(slot);

    for (int group = 1; group <= 2; ++group) {
        for (int slot = 1; slot <= COrder::kSlots; ++slot) {
            // Writes the defaults into every box: the catalogue prices just read, and quantities
            // of 0, or 1 on the amount lines.
            Dx::writeInt(m_slots[group][slot].qty, m_nQty[group][slot]);
            Dx::writeDouble(m_slots[group][slot].price, m_dPrice[group][slot]);
        }
    }
    m_editHidden->setText(m_strHidden);

    // The order's stored extra dishes, with the prices they were ordered at, exactly.
    const ExtraPair pair = COrderBook().PairAt(m_nKey);
    // Must run after the defaults, because it overwrites them. Without a stored row a group keeps
    // its defaults. Only the boxes change here; m_nQty and m_dPrice stay as they were until OnOK.
    auto prefill = [this](int group, const std::optional<OrderRow> &row) {
        if (!row)
            return;
        for (int slot = 1; slot <= COrder::kSlots; ++slot) {
            m_slots[group][slot].qty->setEditText(Catalogue::formatQty(row->qty[slot]));
            Dx::showValue(m_slots[group][slot].price, Catalogue::formatAmount(row->price[slot]), row->price[slot]);
        }
    };
    prefill(1, pair.first);
    prefill(2, pair.second);
}

// Changes the box alone; the new quantity reaches m_nQty when OnOK reads it.
void Caddcd2::OnNameButton(int group, int slot) { CMyCombo::AddOne(m_slots[group][slot].qty); }

void Caddcd2::OnOK()
{
    // Reads into local arrays first, so a box that cannot be read leaves the members as they were,
    // with no mix of old and new values. Slots are read in order, quantity before price, and the
    // first failure ends the reading.
    qint32 qty[3][39] = {};
    double price[3][39] = {};
    for (int group = 1; group <= 2; ++group) {
        for (int slot = 1; slot <= COrder::kSlots; ++slot) {
            if (!Dx::readInt(m_slots[group][slot].qty, qty[group][slot])
                || !Dx::readDouble(m_slots[group][slot].price, price[group][slot]))
                return; // the dialog stays open on the offending box
        }
    }
    std::copy(&qty[0][0], &qty[0][0] + 3 * 39, &m_nQty[0][0]);
    std::copy(&price[0][0], &price[0][0] + 3 * 39, &m_dPrice[0][0]);
    m_strHidden = m_editHidden->text();
    accept();
}
