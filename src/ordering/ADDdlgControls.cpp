// The ordering page's controls: the clerk and table row, the 38 slots in their four groups,
// the other-dishes and deduction lines, the order buttons and the open-order list beside
// the table overview. What they do is in ADDdlg.cpp.
#include "ADDdlg.h"

#include "CounterKeys.h"
#include "FormExchange.h"
#include "MyCombo.h"
#include "MyEdit.h"
#include "OrderKitchen.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "SlotGrid.h"
#include "TablePanel.h"
#include "Ui.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Object names are the resource number in decimal, so 1541 becomes "1541", and a control can be
// found by its number with findChild.
QString id(int n) { return QString::number(n); }

// Both constants index m_slots directly: the two amount lines share the slot array with the
// dishes, though they are built apart from them.
constexpr int kOther = COrder::kOtherDishes;
constexpr int kDeduction = COrder::kDeduction;

} // namespace

// Builds the page from top to bottom: head row, slot groups, amount lines, order buttons, then the
// list beside the table panel. The order matters, because later steps use controls made by earlier
// ones. The category texts must already be in their members, since the captions take them here,
// once.
void CADDdlg::buildControls()
{
    // Made first because the head row, each dish slot, the button row and the table panel are all
    // handed to it further down.
    m_kitchen = new COrderKitchen(this);
    auto *top = new QVBoxLayout(this);
    // Buttons a finger presses part the rows themselves: the gaps shrink so that the page
    // still holds a whole dining room on a 768-pixel screen.
    const bool touch = ScreenSize::TouchHeight(ScreenSize::Current()) > 0;
    top->setContentsMargins(8, touch ? 2 : 6, 8, touch ? 2 : 6);
    top->setSpacing(touch ? 2 : 6);

    // Clerk, table and unit line.
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("营业员："), this));
    m_editClerk = new QLineEdit(this);
    m_editClerk->setObjectName(id(1541));
    m_editClerk->setReadOnly(true);
    m_editClerk->setFocusPolicy(Qt::NoFocus);
    m_editClerk->setFixedWidth(110);
    head->addWidget(m_editClerk);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("桌号："), this));
    m_comboTable = new CShutListCombo(this);
    m_comboTable->setObjectName(id(1543));
    m_comboTable->setEditable(true);
    // Text typed and confirmed with Enter stays in the edit line and is not added to the list of
    // tables.
    m_comboTable->setInsertPolicy(QComboBox::NoInsert);
    m_comboTable->setFixedWidth(ScreenSize::Scaled(100));
    ScreenSize::Touch(m_comboTable);
    head->addWidget(m_comboTable);
    m_editTableShown = new QLineEdit(this);
    m_editTableShown->setObjectName(id(1544));
    m_editTableShown->setReadOnly(true);
    m_editTableShown->setFocusPolicy(Qt::NoFocus);
    m_editTableShown->setFixedWidth(ScreenSize::Scaled(100));
    ScreenSize::Touch(m_editTableShown); // stands where the box stands, as high
    head->addWidget(m_editTableShown);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("单位（数量：份； 单价：元）"), this));
    m_kitchen->AddControls(head);
    head->addStretch();
    top->addLayout(head);

    // The four groups side by side, then the other lines.
    const QString captions[4] = {m_strCategory1, m_strCategory2, m_strCategory3, m_strCategory4};
    SlotGrid::Shape shape = touch ? SlotGrid::orderShape(QMargins(6, 3, 6, 3), 0, 8)
                                  : SlotGrid::orderShape(QMargins(6, 6, 6, 6), 3, 8);
    shape.captionAbove = true;
    shape.headers[0] = QStringLiteral("（点击+1）");

    // Runs for each group that the grid builder hands over. The captions are captured by reference
    // to a local array, so this lambda must not be kept beyond this function.
    auto makeCaption = [this, &captions](const SlotGrid::Group &group) {
        const int g = group.index;
        if (g >= 4)
            return; // the other lines have no caption
        m_editCaption[g] = SlotGrid::readOnly(new QLineEdit(captions[g], group.frame), 1762 + g);
        m_editCaption[g]->setAlignment(Qt::AlignCenter);
        // Spans the three columns that the button, quantity and price take in the rows below.
        group.grid->addWidget(m_editCaption[g], 0, 0, 1, 3);
    };
    // Fills one dish slot: creates its three controls, stores them in m_slots and places them in
    // the row the group gives for that slot. Controls are parented to the page, not to the group's
    // frame.
    auto makeSlot = [this](const SlotGrid::Group &group, int slot) {
        if (slot > COrder::kLastDish)
            return; // the amount lines stand below, on lines of their own
        Slot &s = m_slots[slot];
        s.button = new QPushButton(this);
        s.button->setObjectName(id(ButtonId(slot)));
        s.button->setMinimumWidth(ScreenSize::Scaled(64));
        // A click on "+1" leaves the keyboard focus where it was, so typing in another box is not
        // interrupted.
        s.button->setFocusPolicy(Qt::NoFocus);
        ScreenSize::Touch(s.button);
        // The slot number is captured by value, so each button keeps its own number after the
        // lambda returns.
        connect(s.button, &QPushButton::clicked, this, [this, slot] { OnPlusOne(slot); });
        s.qty = CMyCombo::QuantityBox(this, ScreenSize::Scaled(52));
        s.qty->setObjectName(id(QuantityId(slot)));
        ScreenSize::Touch(s.qty);
        s.price = new QLineEdit(this);
        s.price->setObjectName(id(PriceId(slot)));
        s.price->setReadOnly(true);
        s.price->setFocusPolicy(Qt::NoFocus);
        s.price->setFixedWidth(ScreenSize::Scaled(46));
        Dx::numberFont(s.price);
        const int row = group.row(slot);
        group.grid->addWidget(s.button, row, 0);
        group.grid->addWidget(s.qty, row, 1);
        group.grid->addWidget(s.price, row, 2);
        // Needs the finished button, so it comes after the button has its name and its place.
        m_kitchen->MarkSlot(slot, s.button);
    };
    SlotGrid::Groups built;
    auto *groups = SlotGrid::build(this, shape, makeCaption, makeSlot, &built);
    // The fifth group, the one makeCaption leaves without a caption. Its grid takes the
    // other-dishes line in row 7, the deduction in row 8 and the discount in row 9.
    QGridLayout *grid = built[4].grid;

    // Slot 37: the other-dishes amount behind "其它".
    m_editName37 = new QLineEdit(this);
    m_editName37->setObjectName(id(1408));
    m_editName37->hide();
    m_btnOther = new QPushButton(QStringLiteral("其它"), this);
    m_btnOther->setObjectName(id(1553));
    ScreenSize::Touch(m_btnOther);
    connect(m_btnOther, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnOther(); }, this); });
    // Only price and qty are set for this slot and the next. Their button stays null, so code that
    // walks all slots must check it before use.
    m_slots[kOther].price = new QLineEdit(this);
    m_slots[kOther].price->setObjectName(id(1418));
    m_slots[kOther].price->setReadOnly(true);
    m_slots[kOther].price->setFocusPolicy(Qt::NoFocus);
    m_slots[kOther].price->setFixedWidth(ScreenSize::Scaled(52));
    Dx::numberFont(m_slots[kOther].price);
    auto *amount37 = new QHBoxLayout;
    amount37->addWidget(m_slots[kOther].price);
    amount37->addWidget(new QLabel(QStringLiteral("元"), this));
    grid->addWidget(m_btnOther, 7, 0);
    grid->addLayout(amount37, 7, 1, 1, 2);

    // Slot 38: the deduction, typed or set by the discount.
    m_editName38 = new QLineEdit(this);
    m_editName38->setObjectName(id(1409));
    m_editName38->setReadOnly(true);
    m_editName38->setFocusPolicy(Qt::NoFocus);
    m_editName38->setMinimumWidth(64);
    // Unlike the other price boxes this one is neither read-only nor barred from focus, because
    // the amount may be typed.
    m_slots[kDeduction].price = new CMyEdit(this);
    m_slots[kDeduction].price->setObjectName(id(1420));
    m_slots[kDeduction].price->setFixedWidth(ScreenSize::Scaled(52));
    Dx::numberFont(m_slots[kDeduction].price);
    auto *amount38 = new QHBoxLayout;
    amount38->addWidget(m_slots[kDeduction].price);
    amount38->addWidget(new QLabel(QStringLiteral("元"), this));
    grid->addWidget(m_editName38, 8, 0);
    grid->addLayout(amount38, 8, 1, 1, 2);

    // These quantity boxes are never shown, but they must exist: the loop that connects the live
    // total uses qty and price of every slot without a null check.
    for (int slot : {kOther, kDeduction}) {
        m_slots[slot].qty = new QComboBox(this);
        m_slots[slot].qty->setEditable(true);
        m_slots[slot].qty->setObjectName(id(QuantityId(slot)));
        m_slots[slot].qty->hide();
        m_slots[slot].qty->setEnabled(false);
    }

    auto *discount = new QHBoxLayout;
    discount->addWidget(new QLabel(QStringLiteral("（打"), this));
    m_comboDiscount = new CShutListCombo(this);
    m_comboDiscount->setObjectName(id(1796));
    // Counts down, so the index passed to OnDiscount is not the number shown: index 0 is 10, index
    // 2 is 8 and index 9 is 1.
    for (int n = 10; n >= 1; --n)
        m_comboDiscount->addItem(QString::number(n));
    m_comboDiscount->setFixedWidth(ScreenSize::Scaled(52));
    ScreenSize::Touch(m_comboDiscount);
    // The activated signal comes only from a choice by the user, so setting the box from code does
    // not run OnDiscount.
    connect(m_comboDiscount, &QComboBox::activated, this, [this](int index) { OnDiscount(index); });
    discount->addWidget(m_comboDiscount);
    discount->addWidget(new QLabel(QStringLiteral("折）"), this));
    discount->addStretch();
    grid->addLayout(discount, 9, 0, 1, 3);
    top->addLayout(groups);

    // Order buttons.
    auto *buttons = new QHBoxLayout;
    // Each entry of the kButtons table yields one button, kept twice: in m_buttons under its
    // index, and in the named member the entry points to. The table order is therefore both the
    // order on screen and the index used by the state.
    for (int i = 0; i < COrderingState::kButtons; ++i) {
        auto *b = new QPushButton(QString::fromUtf16(kButtons[i].caption), this);
        b->setObjectName(id(kButtons[i].id));
        b->setMinimumWidth(ScreenSize::Scaled(96));
        ScreenSize::Touch(b);
        connect(b, &QPushButton::clicked, this,
                [this, handler = kButtons[i].handler] { Ui::guarded([this, handler] { (this->*handler)(); }, this); });
        buttons->addWidget(b);
        m_buttons[i] = b;
        this->*kButtons[i].member = b;
    }
    // Kept for AddPageButton, which counts on the order buttons being the first items of this row.
    m_layoutButtons = buttons;
    m_kitchen->AddSummary(buttons);
    m_labelTotal = new QLabel(this);
    m_labelTotal->setObjectName(QStringLiteral("liveTotal"));
    QFont big = m_labelTotal->font();
    big = ScreenSize::Larger(big, 1.4);
    big.setBold(true);
    m_labelTotal->setFont(big);
    buttons->addWidget(m_labelTotal);
    top->addLayout(buttons);
    // Slots count from 1; element 0 of m_slots has no controls and must be skipped. This runs
    // after all boxes and the total label exist. Both signals also fire when code sets the text,
    // so filling the form triggers a recalculation per changed box unless a BulkWrite holds it
    // back.
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        connect(m_slots[slot].qty, &QComboBox::editTextChanged, this, &CADDdlg::UpdateLiveTotal);
        connect(m_slots[slot].price, &QLineEdit::textChanged, this, &CADDdlg::UpdateLiveTotal);
    }

    auto *listCaption = new QLabel(QStringLiteral("点菜记录表：(点击选择记录后可结账、修改或删除)"), this);
    m_listOrders = new CReportList(this);
    m_listOrders->setObjectName(id(1464));
    m_listOrders->SetColours(Ui::dialogBackground(), Qt::black);
    // A click on a row loads it, and so does Enter.
    for (auto loads : {&CReportList::rowClicked, &CReportList::rowEntered})
        connect(m_listOrders, loads, this, [this] { Ui::guarded([this] { OnListClick(); }, this); });

    m_panel = new CTablePanel(this);
    // The panel must exist before the kitchen is told of it, which is why this is not done where
    // the kitchen is made.
    m_kitchen->TellPanel(m_panel);
    connect(m_panel, &CTablePanel::namesRead, this, [this](const QStringList &names) { CTablePanel::OfferNames(m_comboTable, names); });
    connect(m_panel, &CTablePanel::freeTableChosen, this, [this](const QString &table) { Ui::guarded([this, table] { StartAtTable(table); }, this); });
    // The order numbers are copied into the inner lambda, so ShowOrders does not depend on the
    // signal's argument staying alive.
    connect(m_panel, &CTablePanel::occupiedTableChosen, this, [this](const std::vector<qint64> &orders) { Ui::guarded([this, orders] { ShowOrders(orders); }, this); });
    connect(this, &CADDdlg::openOrdersChanged, m_panel, &CTablePanel::refreshOrders);
    // The stretch of 1 gives the spare height of the page to the panel and the list; the rows
    // above keep their own height.
    top->addWidget(CTablePanel::Beside(m_panel, listCaption, m_listOrders, this), 1);
    // Comes last because the moves add to the button row and to the table panel, and both are
    // complete by now.
    buildMoveControls(buttons);
}

// Call only after buildControls, since the row's layout is null until then. The page becomes the
// button's parent and deletes it with itself.
void CADDdlg::AddPageButton(QPushButton *button)
{
    // After the order buttons, before the stretch and the live total.
    button->setParent(this);
    button->setMinimumWidth(ScreenSize::Scaled(96));
    ScreenSize::Touch(button);
    // The index is the place just after the last order button. Each further button goes in at the
    // same index, so the one added last stands leftmost among them.
    m_layoutButtons->insertWidget(COrderingState::kButtons, button);
}
