#include "ADDdlg.h"

#include "Catalogue.h"
#include "OrderActions.h"
#include "DBException.h"
#include "CounterKeys.h"
#include "ScreenSize.h"
#include "Operator.h"
#include "FormExchange.h"
#include "MyCombo.h"
#include "OrderKitchen.h"
#include "ReportList.h"
#include "addcd2.h"
#include "danjiaset.h"
#include "TablePanel.h"
#include "Ui.h"

#include <QComboBox>
#include <QLabel>


namespace {

// Resource numbers of each slot's price edit and quantity combo, by slot 1..38 ([0]
// unused); the "+1" button of slot k (1..36) is 1871 + k.
struct SlotIds
{
    int price;
    int qty;
};
constexpr SlotIds kSlotIds[39] = {{},
    {1036, 1484}, {1048, 1485}, {1074, 1486}, {1076, 1487}, {1078, 1488}, {1080, 1489}, {1091, 1490}, {1082, 1491},
    {1093, 1494}, {1085, 1495}, {1087, 1496}, {1089, 1497}, {1095, 1498}, {1096, 1499}, {1098, 1500}, {1100, 1501},
    {1102, 1503}, {1104, 1504}, {1106, 1505}, {1108, 1506}, {1110, 1507}, {1112, 1508}, {1114, 1509}, {1116, 1510},
    {1118, 1513}, {1120, 1514}, {1122, 1515}, {1124, 1516}, {1126, 1517}, {1128, 1518}, {1130, 1519}, {1132, 1520},
    {1410, 1492}, {1412, 1493}, {1414, 1502}, {1416, 1511}, {1418, 1512}, {1420, 1521}};

constexpr int kOther = COrder::kOtherDishes;
constexpr int kDeduction = COrder::kDeduction;

} // namespace

int CADDdlg::ButtonId(int slot) { return 1871 + slot; }
int CADDdlg::QuantityId(int slot) { return kSlotIds[slot].qty; }
int CADDdlg::PriceId(int slot) { return kSlotIds[slot].price; }

const CADDdlg::OrderButton CADDdlg::kButtons[COrderingState::kButtons] = {
    {1711, u"开始点菜", &CADDdlg::OnStart, &CADDdlg::m_btnStart},
    {1030, u"完成点菜", &CADDdlg::OnFinish, &CADDdlg::m_btnFinish},
    {1021, u"完成修改>>", &CADDdlg::OnFinishCorrection, &CADDdlg::m_btnFinishCorrection},
    {1800, u"开始修改", &CADDdlg::OnBeginModify, &CADDdlg::m_btnBeginModify},
    {1472, u"完成修改", &CADDdlg::OnFinishModify, &CADDdlg::m_btnFinishModify},
    {1473, u"删除点菜", &CADDdlg::OnDelete, &CADDdlg::m_btnDelete},
    {1471, u"查看金额", &CADDdlg::OnShowTotal, &CADDdlg::m_btnShowTotal},
    {1522, u"结账打印", &CADDdlg::OnSettle, &CADDdlg::m_btnSettle},
};

CADDdlg::CADDdlg(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("131"));
    Ui::applyDialogColours(this);
    m_strCategory1 = Catalogue::menuGroupCaption(1);
    m_strCategory2 = Catalogue::menuGroupCaption(2);
    m_strCategory3 = Catalogue::menuGroupCaption(3);
    m_strCategory4 = Catalogue::menuGroupCaption(4);
    m_strClerk = Operator::current();
    buildControls();
    new CCounterKeys(this);
    Ui::guarded([this] { OnInitDialog(); }, this);
}

CADDdlg::~CADDdlg() = default;

void CADDdlg::OnInitDialog()
{
    m_nSelected = -1;
    ClearDiscount();
    LoadNamesAndPrices();

    m_listOrders->InsertColumn(0, QStringLiteral("桌号"), ScreenSize::Scaled(60));
    m_listOrders->InsertColumn(1, QStringLiteral("日期"), ScreenSize::Scaled(110));
    m_listOrders->InsertColumn(2, QStringLiteral("营业员"), ScreenSize::Scaled(60));
    m_listOrders->InsertColumn(3, QStringLiteral("点菜情况<无单位的数字表示数量>"), 1200);
    // Wide enough for a provisional number ("离线单 L3-12").
    m_listOrders->InsertColumn(4, QStringLiteral("编号"), ScreenSize::Scaled(110));
    // What the order comes to now, shown beside its table; 编号 stays column 4.
    m_listOrders->InsertColumn(5, QStringLiteral("金额(元)"), ScreenSize::Scaled(70));
    m_listOrders->MoveColumnInView(5, 1);
    m_listOrders->SetStretchColumn(3);

    FillList();
    ResetToIdle();
    UpdateLiveTotal();
    // Slips left waiting when the program last ended print now, or say that they wait.
    m_kitchen->PrintWaiting();
}

void CADDdlg::LoadNamesAndPrices()
{
    m_names = MenuNames::Read();
    // Hidden slots keep their quantity and price and still count in the total.
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        QWidget *name = m_slots[slot].button;
        // Slots 37 and 38 have no "+1" button, so their names go into the line edits beside them
        // instead.
        if (slot == kOther || slot == kDeduction)
            name = slot == kOther ? m_editName37 : m_editName38;
        Ui::showSlotName(m_names.main[slot], name, {m_slots[slot].button, m_slots[slot].price, m_slots[slot].qty});
    }
    ReloadPrices();
}

void CADDdlg::ReloadPrices()
{
    Cdanjiaset prices;
    prices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    Catalogue::moveToMainPrices(prices);
    for (int slot = 1; slot <= COrder::kSlots; ++slot)
        m_mainPrices[slot] = prices.Price(slot);
    if (m_state.Idle())
        ResetForm();
}

bool CADDdlg::ReadForm()
{
    QString clerk, table, shown;
    OrderForm form;
    if (!Dx::readText(m_editClerk, clerk) || !Dx::readText(m_comboTable, table)
        || !Dx::readText(m_editTableShown, shown))
        return false;
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        if (!Dx::readInt(m_slots[slot].qty, form.qty[slot]) || !Dx::readDouble(m_slots[slot].price, form.price[slot]))
            return false;
    }
    m_strClerk = clerk;
    m_strTable = table;
    m_strTableShown = shown;
    m_state.order.SetForm(form);
    m_state.order.SetOtherDishes(form.price[kOther]);
    return true;
}

void CADDdlg::WriteForm()
{
    const BulkWrite bulk(this, m_state.order.Form());
    Dx::showText(m_editClerk, m_strClerk);
    Dx::showText(m_comboTable, m_strTable);
    Dx::showText(m_editTableShown, m_strTableShown);
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        Dx::showText(m_slots[slot].qty, QString::number(m_state.order.Qty(slot)));
        Dx::writeDouble(m_slots[slot].price, m_state.order.Price(slot));
    }
}

CADDdlg::BulkWrite::BulkWrite(CADDdlg *page, const OrderForm &written)
    : m_page(page)
    , m_written(written)
{
    ++m_page->m_nBulkWrites;
}

CADDdlg::BulkWrite::~BulkWrite()
{
    if (--m_page->m_nBulkWrites == 0) {
        COrder shown;
        shown.Form() = m_written;
        m_page->ShowLiveTotal(shown);
    }
}

void CADDdlg::UpdateLiveTotal()
{
    // A whole form written at once is totalled once, not once a box.
    if (m_nBulkWrites > 0)
        return;
    // The form as "查看金额" would read it, without its prompts: a text that does not
    // parse leaves the total blank until it does.
    COrder shown;
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        if (!Dx::peekInt(m_slots[slot].qty, shown.Form().qty[slot])
            || !Dx::peekDouble(m_slots[slot].price, shown.Form().price[slot])) {
            m_labelTotal->setText(QStringLiteral("总计金额：-- 元"));
            return;
        }
    }
    ShowLiveTotal(shown);
}

void CADDdlg::ShowLiveTotal(COrder shown)
{
    shown.SetOtherDishes(shown.Price(kOther));
    m_labelTotal->setText(QStringLiteral("总计金额：%1 元").arg(Catalogue::formatAmount(shown.Total())));
}

QStringList CADDdlg::FormTexts() const
{
    QStringList texts{m_comboTable->currentText(), QString::number(m_state.extraKey)};
    for (int slot = 1; slot <= COrder::kSlots; ++slot)
        texts << m_slots[slot].qty->currentText() << m_slots[slot].price->text();
    return texts << m_kitchen->NotesText();
}

// To be called once the form is completely filled; a snapshot taken earlier would make the page's
// own filling look like the user's changes.
void CADDdlg::MarkFormClean() { m_formAtStart = FormTexts(); }

bool CADDdlg::HasUnsavedChanges() const
{
    return m_state.Editing() && FormTexts() != m_formAtStart;
}

COrderBook &CADDdlg::Book()
{
    if (COrderBook *offline = m_offlineBook ? m_offlineBook() : nullptr) {
        // The journal's orders keep their notes and tell the kitchen as the server's do.
        offline->SetCompanion(m_kitchen);
        return *offline;
    }
    if (!m_book)
    {
        m_book = std::make_unique<COrderBook>(COrderBook().Connection(), m_events);
        m_book->SetCompanion(m_kitchen);
    }
    return *m_book;
}

// Index -1 shows no choice at all. A deduction already written to slot 38 stays; only the combo is
// emptied.
void CADDdlg::ClearDiscount() { m_comboDiscount->setCurrentIndex(-1); }

// Exactly one of the two is shown: the combo while a table may be chosen, the read-only text while
// a stored order is displayed. OnFinish relies on this to tell a new entry from a displayed order.
void CADDdlg::ShowTableCombo(bool combo)
{
    m_comboTable->setVisible(combo);
    m_editTableShown->setVisible(!combo);
}

// slotInputs also covers the typed deduction of slot 38. The other inputs have flags of their own
// because a correction opens the dishes and the discount but keeps the table and "其它" locked.
void CADDdlg::EnableInputs(bool slotInputs, bool tableCombo, bool other, bool discount)
{
    for (int slot = 1; slot <= COrder::kLastDish; ++slot) {
        m_slots[slot].button->setEnabled(slotInputs);
        m_slots[slot].qty->setEnabled(slotInputs);
    }
    m_slots[kDeduction].price->setEnabled(slotInputs);
    m_comboTable->setEnabled(tableCombo);
    m_btnOther->setEnabled(other);
    m_comboDiscount->setEnabled(discount);
}

void CADDdlg::ApplyState()
{
    const COrderingState::Offer &offer = m_state.Row();
    const COrderingState::Buttons offered = m_state.Offered();
    auto showOffered = [this, offered] {
        for (int b = 0; b < COrderingState::kButtons; ++b) {
            if (offered & COrderingState::Bit(COrderingState::Button(b)))
                m_buttons[b]->show();
        }
    };
    ShowTableCombo(offer.tableCombo);
    for (int b = 0; b < COrderingState::kButtons; ++b) {
        if (!(offered & COrderingState::Bit(COrderingState::Button(b))))
            m_buttons[b]->hide();
    }
    if (offer.buttonsFirst)
        showOffered();
    EnableInputs(offer.slotInputs, offer.tableTyped, offer.other, offer.discount);
    if (!offer.buttonsFirst)
        showOffered();
    ApplyMoveButtons();
}

void CADDdlg::HideOrderButtons()
{
    m_state.Lost();
    ApplyState();
}

void CADDdlg::ResetForm()
{
    m_state.order = COrder();
    for (int slot = 1; slot <= COrder::kSlots; ++slot)
        m_state.order.SetPrice(slot, m_mainPrices[slot]);
    m_strClerk = Operator::current();
    m_strTable.clear();
    m_kitchen->Reset();
    WriteForm();
}

void CADDdlg::ResetToIdle()
{
    // Nothing is loaded now, so no row stays highlighted.
    m_listOrders->clearSelection();
    m_nSelected = -1;
    m_state.ToIdle();
    ClearDiscount();
    ResetForm();
    ApplyState();
    // The box or button that had the keys may be switched off or hidden now: the keys go
    // to "开始点菜", the one thing the idle page offers, rather than nowhere to be seen.
    QWidget *focus = window()->focusWidget();
    if (isVisible() && (!focus || (isAncestorOf(focus) && (!focus->isVisible() || !focus->isEnabled()))))
        m_btnStart->setFocus(Qt::OtherFocusReason);
}

void CADDdlg::OnPlusOne(int slot) { CMyCombo::AddOne(m_slots[slot].qty); }

void CADDdlg::OnDiscount(int index)
{
    if (index < 0 || !ReadForm())
        return;
    const double deduction = m_state.order.DiscountDeduction(index);
    m_slots[kDeduction].price->setText(Catalogue::formatAmount(deduction));
}

void CADDdlg::OnShowTotal()
{
    if (!ReadForm())
        return;
    Ui::messageBox(QStringLiteral("总计金额：%1 元").arg(Catalogue::formatAmount(ComputeTotal())));
    // The message box took the focus, so a selected order gets its highlight and the focus back.
    const int row = m_listOrders->GetFirstSelected();
    if (row >= 0) {
        m_listOrders->SelectRow(row);
        m_listOrders->setFocus();
    }
}

void CADDdlg::OnStart()
{
    m_nSelected = -1;
    m_state.Enter();
    ResetForm();
    ClearDiscount();
    ApplyState();
    MarkFormClean();
    // The table first: Tab then goes on to the first quantity.
    m_comboTable->setFocus(Qt::ShortcutFocusReason);
    m_comboTable->lineEdit()->selectAll();
}

void CADDdlg::FocusFirstQuantity()
{
    for (int slot = 1; slot <= COrder::kLastDish; ++slot) {
        if (m_names.main.Used(slot) && m_state.Row().slotInputs) {
            m_slots[slot].qty->setFocus();
            m_slots[slot].qty->lineEdit()->selectAll();
            return;
        }
    }
}

OrderForm CADDdlg::FormOf() const { return m_state.order.Form(); }

void CADDdlg::OnFinish()
{
    if (!m_state.Row().tableCombo) {
        Ui::messageBox(QStringLiteral("清空后才能点菜，按确认清空"));
        ResetToIdle();
        return;
    }
    CCounterKeys::CompleteTable(m_comboTable);
    if (!ReadForm())
        return;
    if (ComputeTotal() == 0.0) {
        Ui::messageBox(QStringLiteral("总金额为0，请重新输入！"));
        return;
    }
    if (!ConfirmTable(QString()))
        return;
    const COrderKitchen::Armed notes(m_kitchen);
    const OpenOrder o = Book().Open(FormOf(), m_strClerk, m_strTable, m_state.extraKey, QDateTime::currentDateTime());

    // Stored (the book told the other pages): now this page follows.
    PutListRow(m_listOrders->GetItemCount(), m_strTable, o.order, o.extras);
    ResetToIdle();
    m_panel->OrderStored(o);
}

void CADDdlg::ShowOrder(const QString &clerk, const COrder &shown)
{
    const BulkWrite bulk(this, shown.Form());
    Dx::showText(m_editClerk, clerk);
    for (int slot = 1; slot <= COrder::kSlots; ++slot) {
        Dx::showText(m_slots[slot].qty, Catalogue::formatQty(shown.Qty(slot)));
        Dx::showValue(m_slots[slot].price, Catalogue::formatAmount(shown.Price(slot)), shown.Price(slot));
    }
}

void CADDdlg::OnListClick()
{
    const int row = m_listOrders->GetFirstSelected();
    if (row < 0)
        return;
    const auto keepSelection = [this] {
        if (m_nSelected >= 0 && m_nSelected < m_listOrders->GetItemCount())
            m_listOrders->SelectRow(m_nSelected);
        else
            m_listOrders->clearSelection();
    };
    if (HasUnsavedChanges()
        && Ui::messageBox(QStringLiteral("当前点菜尚未保存，放弃这些改动吗？"), QMessageBox::Yes | QMessageBox::No, this)
            != QMessageBox::Yes) {
        // The form stays as typed, and so does the list.
        keepSelection();
        return;
    }
    const qint64 id = m_listOrders->GetItemData(row);
    COrderBook::WithExtraKey loaded;
    try {
        loaded = Book().FindWithExtraKey(id);
    } catch (const CDBException &e) {
        // Not read: the page stays on the order it shows, so that what it writes next is that
        // order's, never the clicked one with the shown dishes. A till that goes offline
        // loads the clicked one from its journal instead.
        if (!e.unreachable() || !m_offlineBook)
            keepSelection();
        throw;
    }
    m_nSelected = row;
    // The order clicked is the one written from now on, whatever the books then say.
    m_state.ForgetCorrection();
    if (m_state.mode != COrderingState::Mode::Correcting)
        m_state.id = id;

    const std::optional<OrderRow> &order = loaded.order;
    const qint64 key = loaded.extraKey > 0 ? loaded.extraKey : 0;
    if (!order || order->total != 0.0) {
        m_state.extraKey = key;
        OrderGone(id);
        return;
    }

    COrder shown = COrder::FromBooks(*order);
    shown.SetOtherDishes(shown.Price(kOther));
    m_state.Load(id, ListedTable(id), key, shown);
    m_state.row = *order;
    m_editTableShown->setText(m_state.table);
    m_comboTable->setEditText(m_state.table);
    ShowOrder(order->table, shown);
    m_kitchen->Load(id);
    ClearDiscount();
    ApplyState();
}

void CADDdlg::OnBeginModify()
{
    m_state.Modify();
    ClearDiscount();
    ApplyState();
    MarkFormClean();
    FocusFirstQuantity();
}

// The loaded order is no longer an open order in the books (another till, or the records
// page, got there first): its row goes, and nothing is written.
void CADDdlg::OrderGone(qint64 id)
{
    Ui::messageBox(QStringLiteral("该记录已不存在！"));
    DropListRow(id);
    m_listOrders->clearSelection();
    HideOrderButtons();
    emit openOrdersChanged();
}

void CADDdlg::OnFinishModify()
{
    CCounterKeys::CompleteTable(m_comboTable);
    if (!ReadForm())
        return;
    if (ComputeTotal() == 0.0) {
        Ui::messageBox(QStringLiteral("请重新输入"));
        return;
    }
    // The table the order was loaded with (1544, as just read) passes as it is.
    if (!ConfirmTable(m_strTableShown))
        return;
    const qint64 id = m_state.LoadedId();
    if (id == 0) {
        HideOrderButtons();
        return;
    }
    const COrderKitchen::Armed notes(m_kitchen);
    const std::optional<OpenOrder> o = Book().Modify(id, FormOf(), m_strClerk, m_strTable);
    if (!o) {
        OrderGone(id);
        return;
    }
    ReplaceListRow(*o, m_strTable);
    ResetToIdle();
    m_panel->OrderStored(*o);
}

bool CADDdlg::ConfirmTable(const QString &loaded)
{
    if (m_strTable == loaded || CCounterKeys::IsShopTable(m_comboTable, m_strTable))
        return true;
    if (Ui::messageBox(QStringLiteral("“%1”不是本店的桌台，仍用这个桌号吗？").arg(m_strTable),
                       QMessageBox::Yes | QMessageBox::No, this)
        == QMessageBox::Yes)
        return true;
    m_comboTable->setFocus(Qt::OtherFocusReason);
    m_comboTable->lineEdit()->selectAll();
    return false;
}

void CADDdlg::OnDelete()
{
    const qint64 id = m_state.LoadedId();
    if (id == 0) {
        ResetToIdle();
        return;
    }
    if (!ReadForm())
        return;
    // An order at no table is "这张点菜".
    const QString &table = m_state.table;
    const QString question = QStringLiteral("确定删除%1点菜（编号 %2，金额 %3 元）吗？")
                                 .arg(table.isEmpty() ? QStringLiteral("这张") : table + QStringLiteral("的"),
                                      OrderActions::numberText(id), Catalogue::formatAmount(ComputeTotal()));
    if (!Ui::askNoByDefault(question, this))
        return;
    const COrderKitchen::Armed notes(m_kitchen);
    const bool deleted = Book().Delete(id);
    if (!deleted)
        Ui::messageBox(QStringLiteral("该记录已不存在！"));
    DropListRow(id);
    ResetToIdle();
    if (deleted)
        m_panel->OrderClosed(id);
    else
        emit openOrdersChanged(); // gone elsewhere: more may have changed with it
}

double CADDdlg::SettleOrder()
{
    if (!ReadForm())
        return 0.0;
    const double total = ComputeTotal();
    if (total == 0.0) {
        Ui::messageBox(QStringLiteral("请重新输入"));
        return 0.0;
    }
    const qint64 id = m_state.LoadedId();
    if (id == 0) {
        HideOrderButtons();
        return 0.0;
    }
    const std::optional<COrderBook::Settled> settled = Book().Settle(id, FormOf(), Operator::current(), total);
    if (!settled) {
        OrderGone(id);
        return 0.0;
    }
    // Only a settled order leaves the open-order list.
    DropListRow(id);
    ResetToIdle();
    m_panel->OrderClosed(settled->order.number);
    if (m_fnCheckout)
        m_fnCheckout(*settled);
    return total;
}

void CADDdlg::OnSettle() { SettleOrder(); }

void CADDdlg::LoadSettledOrder(qint64 id)
{
    m_state.ForgetCorrection();
    const std::optional<OrderRow> record = Book().Find(id);
    if (!record) {
        Ui::messageBox(QStringLiteral("该记录不存在！"));
        return;
    }
    // Held by its number from now on, whatever the records page shows or loads meanwhile.
    COrder settled = COrder::FromBooks(*record);
    settled.SetOtherDishes(settled.Price(kOther));
    m_state.Correct(record->number, settled);
    m_strTableShown.clear();
    m_strClerk = record->table;
    WriteForm();
    m_kitchen->Load(record->number);
    ApplyState();
    MarkFormClean();
}

void CADDdlg::ShowFinishCorrection()
{
    m_state.ShowCorrection();
    ApplyState();
}

void CADDdlg::OnFinishCorrection()
{
    if (!ReadForm())
        return;
    const double total = ComputeTotal();
    if (total == 0.0) {
        Ui::messageBox(QStringLiteral("请重新输入"));
        return;
    }
    const COrderKitchen::Armed notes(m_kitchen);
    const std::optional<OrderRow> corrected = Book().Correct(m_state.CorrectionId(), FormOf(), m_strClerk, total);
    if (!corrected) {
        Ui::messageBox(QStringLiteral("该记录已不存在！"));
        ResetToIdle();
        return;
    }
    ResetToIdle();
    emit openOrdersChanged();
}

void CADDdlg::OnOther()
{
    const std::optional<PickedExtras> picked = Caddcd2::Pick(m_state.extraKey);
    if (!picked) {
        if (m_nSelected != -1) {
            m_listOrders->SelectRow(m_nSelected);
            m_listOrders->setFocus();
        }
        return;
    }

    // Modifying a loaded order writes its other-dishes amount at once; entering keeps the
    // pair for "完成点菜" to link.
    const qint64 id = m_state.LoadedId();
    const bool modifying = m_nSelected != -1 && id != 0;
    const std::optional<COrderBook::Pick> pick = Book().PickExtras(
        m_state.extraKey, modifying ? std::optional<qint64>(id) : std::nullopt, *picked, QDateTime::currentDateTime());
    if (!pick) {
        if (modifying && !Book().IsOpen(id))
            OrderGone(id);
        return; // the pair is gone: the pick is dropped
    }

    m_state.order.SetOtherDishes(pick->sum);
    Dx::showValue(m_slots[kOther].price, Catalogue::formatAmount(pick->sum), m_state.order.Price(kOther));
    m_state.extraKey = pick->key;
    if (!modifying)
        return;
    emit openOrdersChanged(); // its other-dishes amount is in the books already

    const int row = m_listOrders->FindItemData(id);
    if (row < 0 || !pick->order)
        return;
    const QString table = ListedTable(id);
    m_listOrders->DeleteItem(row);
    m_nSelected = PutListRow(row, table, *pick->order, pick->extras);
    m_listOrders->SelectRow(m_nSelected);
    m_listOrders->setFocus();
}

bool CADDdlg::UndoSettle(const COrderBook::Settled &settled)
{
    const std::optional<OpenOrder> o = Book().UndoSettle(settled);
    if (!o)
        return false;
    // Back in its place among the open orders, by number.
    int row = 0;
    while (row < m_listOrders->GetItemCount() && m_listOrders->GetItemData(row) < o->order.number)
        ++row;
    PutListRow(row, o->table, o->order, o->extras);
    m_panel->OrderStored(*o); // its table is taken again
    return true;
}

void CADDdlg::StartAtTable(const QString &table)
{
    if (m_state.Offers(COrderingState::Finish)) {
        m_comboTable->setEditText(table);
        return;
    }
    // Modifying or correcting: "开始点菜" is not offered there, so the change on the form
    // is given up only when the cashier says so.
    if (!m_state.Offers(COrderingState::Start) && HasUnsavedChanges()
        && Ui::messageBox(QStringLiteral("当前点菜尚未保存，放弃这些改动吗？"), QMessageBox::Yes | QMessageBox::No, this)
            != QMessageBox::Yes)
        return;
    OnStart();
    m_comboTable->setEditText(table);
    MarkFormClean();
}

void CADDdlg::SetEvents(BooksEvents *events)
{
    m_events = events;
    if (m_book)
        m_book->SetEvents(events);
}
