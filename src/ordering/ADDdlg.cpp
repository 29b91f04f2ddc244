#include "ADDdlg.h"

#include "Catalogue.h"
#include "Operator.h"
#include "FormExchange.h"
#include "JIBENdlg.h"
#include "MyCombo.h"
#include "MyEdit.h"
#include "ReportList.h"
#include "addcd2.h"
#include "TabSheet.h"
#include "Ui.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Resource numbers of each slot's price edit and quantity combo; the "+1" button of
// slot k (1..36) is 1871 + k.
constexpr int kPriceIds[39] = {0,
    1036, 1048, 1074, 1076, 1078, 1080, 1091, 1082,
    1093, 1085, 1087, 1089, 1095, 1096, 1098, 1100,
    1102, 1104, 1106, 1108, 1110, 1112, 1114, 1116,
    1118, 1120, 1122, 1124, 1126, 1128, 1130, 1132,
    1410, 1412, 1414, 1416, 1418, 1420};
constexpr int kQtyIds[39] = {0,
    1484, 1485, 1486, 1487, 1488, 1489, 1490, 1491,
    1494, 1495, 1496, 1497, 1498, 1499, 1500, 1501,
    1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510,
    1513, 1514, 1515, 1516, 1517, 1518, 1519, 1520,
    1492, 1493, 1502, 1511, 1512, 1521};

QString id(int n) { return QString::number(n); }

// Negating a stored zero must not produce "-0.0" on screen.
double negated(double value) { return 0.0 - value; }

} // namespace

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
    for (int slot = 1; slot <= 38; ++slot)
        m_nQty[slot] = slot >= 37 ? 1 : 0;
    buildControls();
    Ui::guarded([this] { OnInitDialog(); }, this);
}

CADDdlg::~CADDdlg() = default;

void CADDdlg::buildControls()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(6);

    // Clerk, table and unit line.
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("营业员："), this));
    m_editClerk = new QLineEdit(this);
    m_editClerk->setObjectName(id(1541));
    m_editClerk->setReadOnly(true);
    m_editClerk->setFixedWidth(110);
    head->addWidget(m_editClerk);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("桌号："), this));
    m_comboTable = new QComboBox(this);
    m_comboTable->setObjectName(id(1543));
    m_comboTable->setEditable(true);
    m_comboTable->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 1; n <= 9; ++n)
        m_comboTable->addItem(QStringLiteral("%1号").arg(n));
    m_comboTable->setFixedWidth(100);
    head->addWidget(m_comboTable);
    m_editTableShown = new QLineEdit(this);
    m_editTableShown->setObjectName(id(1544));
    m_editTableShown->setReadOnly(true);
    m_editTableShown->setFixedWidth(100);
    head->addWidget(m_editTableShown);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("单位（数量：份； 单价：元）"), this));
    head->addStretch();
    top->addLayout(head);

    // The four groups side by side, then the other lines.
    auto *groups = new QHBoxLayout;
    groups->setSpacing(8);
    const QString captions[4] = {m_strCategory1, m_strCategory2, m_strCategory3, m_strCategory4};

    auto makeSlot = [this](int slot, QGridLayout *grid, int row) {
        Slot &s = m_slots[slot];
        s.button = new QPushButton(this);
        s.button->setObjectName(id(1871 + slot));
        s.button->setMinimumWidth(92);
        s.button->setFocusPolicy(Qt::NoFocus);
        connect(s.button, &QPushButton::clicked, this, [this, slot] { OnPlusOne(slot); });
        s.qty = CMyCombo::QuantityBox(this, 58);
        s.qty->setObjectName(id(kQtyIds[slot]));
        s.price = new QLineEdit(this);
        s.price->setObjectName(id(kPriceIds[slot]));
        s.price->setReadOnly(true);
        s.price->setFixedWidth(52);
        grid->addWidget(s.button, row, 0);
        grid->addWidget(s.qty, row, 1);
        grid->addWidget(s.price, row, 2);
    };
    auto makeGroupHeader = [this](QGridLayout *grid, int row) {
        grid->addWidget(new QLabel(QStringLiteral("（点击+1）"), this), row, 0, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QStringLiteral("数量"), this), row, 1, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QStringLiteral("单价"), this), row, 2, Qt::AlignHCenter);
    };

    for (int g = 0; g < 4; ++g) {
        auto *frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setVerticalSpacing(3);
        m_editCaption[g] = new QLineEdit(captions[g], frame);
        m_editCaption[g]->setObjectName(id(1762 + g));
        m_editCaption[g]->setReadOnly(true);
        m_editCaption[g]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_editCaption[g], 0, 0, 1, 3);
        makeGroupHeader(grid, 1);
        for (int k = 0; k < 8; ++k)
            makeSlot(g * 8 + k + 1, grid, k + 2);
        grid->setRowStretch(10, 1);
        groups->addWidget(frame);
    }

    auto *fifth = new QFrame(this);
    fifth->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(fifth);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(3);
    makeGroupHeader(grid, 1);
    for (int k = 0; k < 4; ++k)
        makeSlot(33 + k, grid, k + 2);

    // Slot 37: the other-dishes amount behind "其它".
    m_editName37 = new QLineEdit(this);
    m_editName37->setObjectName(id(1408));
    m_editName37->hide();
    m_btnOther = new QPushButton(QStringLiteral("其它"), this);
    m_btnOther->setObjectName(id(1553));
    connect(m_btnOther, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnOther(); }, this); });
    m_slots[37].price = new QLineEdit(this);
    m_slots[37].price->setObjectName(id(1418));
    m_slots[37].price->setReadOnly(true);
    m_slots[37].price->setFixedWidth(58);
    auto *amount37 = new QHBoxLayout;
    amount37->addWidget(m_slots[37].price);
    amount37->addWidget(new QLabel(QStringLiteral("元"), this));
    grid->addWidget(m_btnOther, 7, 0);
    grid->addLayout(amount37, 7, 1, 1, 2);

    // Slot 38: the deduction, typed or set by the discount.
    m_editName38 = new QLineEdit(this);
    m_editName38->setObjectName(id(1409));
    m_editName38->setReadOnly(true);
    m_editName38->setMinimumWidth(92);
    m_slots[38].price = new CMyEdit(this);
    m_slots[38].price->setObjectName(id(1420));
    m_slots[38].price->setFixedWidth(58);
    auto *amount38 = new QHBoxLayout;
    amount38->addWidget(m_slots[38].price);
    amount38->addWidget(new QLabel(QStringLiteral("元"), this));
    grid->addWidget(m_editName38, 8, 0);
    grid->addLayout(amount38, 8, 1, 1, 2);

    for (int slot : {37, 38}) {
        m_slots[slot].qty = new QComboBox(this);
        m_slots[slot].qty->setEditable(true);
        m_slots[slot].qty->setObjectName(id(kQtyIds[slot]));
        m_slots[slot].qty->hide();
        m_slots[slot].qty->setEnabled(false);
    }

    auto *discount = new QHBoxLayout;
    discount->addWidget(new QLabel(QStringLiteral("（打"), this));
    m_comboDiscount = new QComboBox(this);
    m_comboDiscount->setObjectName(id(1796));
    for (int n = 10; n >= 1; --n)
        m_comboDiscount->addItem(QString::number(n));
    m_comboDiscount->setFixedWidth(58);
    connect(m_comboDiscount, &QComboBox::activated, this, [this](int index) { OnDiscount(index); });
    discount->addWidget(m_comboDiscount);
    discount->addWidget(new QLabel(QStringLiteral("折）"), this));
    discount->addStretch();
    grid->addLayout(discount, 9, 0, 1, 3);
    grid->setRowStretch(10, 1);
    groups->addWidget(fifth);
    groups->addStretch();
    top->addLayout(groups);

    // Order buttons.
    auto *buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](QPushButton *&b, int number, const QString &text, void (CADDdlg::*handler)()) {
        b = new QPushButton(text, this);
        b->setObjectName(id(number));
        b->setMinimumWidth(96);
        connect(b, &QPushButton::clicked, this, [this, handler] { Ui::guarded([this, handler] { (this->*handler)(); }, this); });
        buttons->addWidget(b);
    };
    makeButton(m_btnStart, 1711, QStringLiteral("开始点菜"), &CADDdlg::OnStart);
    makeButton(m_btnFinish, 1030, QStringLiteral("完成点菜"), &CADDdlg::OnFinish);
    makeButton(m_btnFinishCorrection, 1021, QStringLiteral("完成修改>>"), &CADDdlg::OnFinishCorrection);
    makeButton(m_btnBeginModify, 1800, QStringLiteral("开始修改"), &CADDdlg::OnBeginModify);
    makeButton(m_btnFinishModify, 1472, QStringLiteral("完成修改"), &CADDdlg::OnFinishModify);
    makeButton(m_btnDelete, 1473, QStringLiteral("删除点菜"), &CADDdlg::OnDelete);
    makeButton(m_btnShowTotal, 1471, QStringLiteral("查看金额"), &CADDdlg::OnShowTotal);
    makeButton(m_btnSettle, 1522, QStringLiteral("结账打印"), &CADDdlg::OnSettle);
    buttons->addStretch();
    top->addLayout(buttons);

    top->addWidget(new QLabel(QStringLiteral("点菜记录表：(点击选择记录后可结账、修改或删除)"), this));
    m_listOrders = new CReportList(this);
    m_listOrders->setObjectName(id(1464));
    m_listOrders->SetColours(Ui::dialogBackground(), Qt::black);
    connect(m_listOrders, &CReportList::rowClicked, this, [this] { Ui::guarded([this] { OnListClick(); }, this); });
    top->addWidget(m_listOrders, 1);
}

void CADDdlg::OnInitDialog()
{
    m_strExtraKey = QStringLiteral("0");
    m_nSelected = -1;
    ClearDiscount();
    m_rsTables.Open(CRecordset::snapshot, QStringLiteral("select * from PASSWORD"));
    LoadNamesAndPrices();

    m_listOrders->InsertColumn(0, QStringLiteral("桌号"), 60);
    m_listOrders->InsertColumn(1, QStringLiteral("日期"), 110);
    m_listOrders->InsertColumn(2, QStringLiteral("营业员"), 60);
    m_listOrders->InsertColumn(3, QStringLiteral("点菜情况<无单位的数字表示数量>"), 1200);
    m_listOrders->InsertColumn(4, QStringLiteral("编号"), 60);

    FillList();
    ResetToIdle();
}

void CADDdlg::LoadNamesAndPrices()
{
    if (m_rsNames.IsOpen())
        m_rsNames.Close();
    m_rsNames.Open(CRecordset::snapshot, Catalogue::namesStatement());
    // The three menus are read once; the recordset is left on the main name row.
    if (m_rsNames.GetRecordCount() >= 4) {
        Catalogue::moveToFirstExtraNames(m_rsNames);
        for (int slot = 1; slot <= 38; ++slot)
            m_firstExtraNames[slot] = m_rsNames.Name(slot);
    }
    if (m_rsNames.GetRecordCount() >= 1) {
        Catalogue::moveToSecondExtraNames(m_rsNames);
        for (int slot = 1; slot <= 38; ++slot)
            m_secondExtraNames[slot] = m_rsNames.Name(slot);
    }
    Catalogue::moveToMainNames(m_rsNames);
    for (int slot = 1; slot <= 38; ++slot)
        m_mainNames[slot] = m_rsNames.Name(slot);

    for (int slot = 1; slot <= 36; ++slot)
        m_slots[slot].button->setText(m_mainNames[slot]);
    m_editName37->setText(m_mainNames[37]);
    m_editName38->setText(m_mainNames[38]);
    for (int slot = 1; slot <= 38; ++slot) {
        if (!m_mainNames[slot].isEmpty())
            continue;
        // Hidden slots keep their quantity and price and still count in the total.
        if (m_slots[slot].button)
            m_slots[slot].button->hide();
        m_slots[slot].price->hide();
        m_slots[slot].qty->hide();
    }

    if (m_rsPrices.IsOpen())
        m_rsPrices.Close();
    m_rsPrices.Open(CRecordset::snapshot, Catalogue::pricesStatement());
    Catalogue::moveToMainPrices(m_rsPrices);
    for (int slot = 1; slot <= 38; ++slot)
        m_dPrice[slot] = m_rsPrices.Price(slot);
    WriteForm();
}

bool CADDdlg::ReadForm()
{
    QString clerk, table, shown;
    qint32 qty[39] = {};
    double price[39] = {};
    if (!Dx::readText(m_editClerk, clerk) || !Dx::readText(m_comboTable, table)
        || !Dx::readText(m_editTableShown, shown))
        return false;
    for (int slot = 1; slot <= 38; ++slot) {
        if (!Dx::readInt(m_slots[slot].qty, qty[slot]) || !Dx::readDouble(m_slots[slot].price, price[slot]))
            return false;
    }
    m_strClerk = clerk;
    m_strTable = table;
    m_strTableShown = shown;
    std::copy(std::begin(qty), std::end(qty), std::begin(m_nQty));
    std::copy(std::begin(price), std::end(price), std::begin(m_dPrice));
    return true;
}

void CADDdlg::WriteForm()
{
    m_editClerk->setText(m_strClerk);
    m_comboTable->setEditText(m_strTable);
    m_editTableShown->setText(m_strTableShown);
    for (int slot = 1; slot <= 38; ++slot) {
        Dx::writeInt(m_slots[slot].qty, m_nQty[slot]);
        Dx::writeDouble(m_slots[slot].price, m_dPrice[slot]);
    }
}

double CADDdlg::ComputeTotal() const
{
    double total = 0.0;
    for (int slot = 1; slot <= 37; ++slot)
        total += m_nQty[slot] * m_dPrice[slot];
    return total - m_nQty[38] * m_dPrice[38];
}

QString CADDdlg::FormatOrderDescription(const OrderRow &order, const OrderRow *first, const OrderRow *second) const
{
    return MainDescription(order) + ExtrasDescription(first, second);
}

namespace {

void appendByQty(QString &text, const QString &name, qint32 qty)
{
    const QString q = Catalogue::formatQty(qty);
    if (q != QLatin1String("0"))
        text += name + QLatin1Char('<') + q + QStringLiteral("> ");
}

} // namespace

QString CADDdlg::MainDescription(const OrderRow &order) const
{
    QString text;
    for (int slot = 1; slot <= 36; ++slot)
        appendByQty(text, m_mainNames[slot], order.qty[slot]);
    return text;
}

QString CADDdlg::ExtrasDescription(const OrderRow *first, const OrderRow *second) const
{
    QString text;
    if (first) {
        for (int slot = 1; slot <= 38; ++slot)
            appendByQty(text, m_firstExtraNames[slot], first->qty[slot]);
    }
    if (second) {
        for (int slot = 1; slot <= 35; ++slot)
            appendByQty(text, m_secondExtraNames[slot], second->qty[slot]);
        // The free-amount lines show their amount in yuan.
        for (int slot = 36; slot <= 38; ++slot) {
            const QString a = Catalogue::formatAmount(second->price[slot]);
            if (a != QLatin1String("0.0"))
                text += m_secondExtraNames[slot] + QLatin1Char('<') + a + QStringLiteral("元> ");
        }
    }
    return text;
}

void CADDdlg::LookUpExtras(const QString &orderId, OrderRow &first, bool &hasFirst, OrderRow &second, bool &hasSecond)
{
    hasFirst = hasSecond = false;
    if (!OpenExtras(QStringLiteral("桌号 ='") + orderId + QLatin1Char('\'')))
        return;
    m_rsExtras.MoveLast();
    first = OrderRow::from(m_rsExtras);
    hasFirst = true;
    if (!OpenExtras(QStringLiteral("桌号 ='z") + Catalogue::formatQty(first.number) + QLatin1Char('\'')))
        return;
    m_rsExtras.MoveLast();
    second = OrderRow::from(m_rsExtras);
    hasSecond = true;
}

QString CADDdlg::DescriptionOf(const OrderRow &order, const QString &orderId)
{
    OrderRow first, second;
    bool hasFirst = false, hasSecond = false;
    LookUpExtras(orderId, first, hasFirst, second, hasSecond);
    return FormatOrderDescription(order, hasFirst ? &first : nullptr, hasSecond ? &second : nullptr);
}

void CADDdlg::FillList()
{
    m_rsOrders.m_strFilter = QStringLiteral("合计 = 0");
    m_rsOrders.m_strSort = QStringLiteral("编号");
    m_rsOrders.Open();
    int k = 0;
    for (; !m_rsOrders.IsEOF(); m_rsOrders.MoveNext(), ++k) {
        const OrderRow order = OrderRow::from(m_rsOrders);
        const QString orderId = Catalogue::formatQty(order.number);
        const QString table = FindTableMarker(orderId) ? m_rsTables.m_strUser : QString();
        m_listOrders->InsertRow(k, {table, Catalogue::formatTime(order.time), order.table,
                                    DescriptionOf(order, orderId), orderId});
    }
}

void CADDdlg::ClearDiscount() { m_comboDiscount->setCurrentIndex(-1); }

void CADDdlg::ShowTableCombo(bool combo)
{
    m_comboTable->setVisible(combo);
    m_editTableShown->setVisible(!combo);
}

void CADDdlg::EnableInputs(bool slotInputs, bool tableCombo, bool other, bool discount)
{
    for (int slot = 1; slot <= 36; ++slot) {
        m_slots[slot].button->setEnabled(slotInputs);
        m_slots[slot].qty->setEnabled(slotInputs);
    }
    m_slots[38].price->setEnabled(slotInputs);
    m_comboTable->setEnabled(tableCombo);
    m_btnOther->setEnabled(other);
    m_comboDiscount->setEnabled(discount);
}

// The order in the form is gone from the books: its buttons go, and "开始点菜" stays
// offered so that the till is never left without a way on.
void CADDdlg::HideOrderButtons()
{
    m_btnFinishModify->hide();
    m_btnDelete->hide();
    m_btnShowTotal->hide();
    m_btnSettle->hide();
    m_btnStart->show();
}

void CADDdlg::ResetForm()
{
    for (int slot = 1; slot <= 38; ++slot) {
        m_nQty[slot] = slot >= 37 ? 1 : 0;
        m_dPrice[slot] = m_rsPrices.IsOpen() && !m_rsPrices.IsBOF() && !m_rsPrices.IsEOF() ? m_rsPrices.Price(slot) : 0.0;
    }
    m_strClerk = Operator::current();
    m_strTable.clear();
    WriteForm();
}

void CADDdlg::ResetToIdle()
{
    m_nSelected = -1;
    m_strExtraKey = QStringLiteral("0");
    m_btnFinish->hide();
    m_btnFinishCorrection->hide();
    m_btnFinishModify->hide();
    m_btnDelete->hide();
    m_btnShowTotal->hide();
    m_btnSettle->hide();
    m_btnBeginModify->hide();
    ClearDiscount();
    ResetForm();
    ShowTableCombo(true);
    EnableInputs(false, false, false, false);
    m_btnStart->show();
}

void CADDdlg::OnPlusOne(int slot) { CMyCombo::AddOne(m_slots[slot].qty); }

void CADDdlg::OnDiscount(int index)
{
    if (index < 0 || !ReadForm())
        return;
    double gross = 0.0;
    for (int slot = 1; slot <= 37; ++slot)
        gross += m_nQty[slot] * m_dPrice[slot];
    const double deduction = index * gross / 10.0;
    m_slots[38].price->setText(Catalogue::formatAmount(deduction));
}

void CADDdlg::OnShowTotal()
{
    if (!ReadForm())
        return;
    Ui::messageBox(QStringLiteral("总计金额：%1 元").arg(Catalogue::formatAmount(ComputeTotal())));
    const int row = m_listOrders->GetFirstSelected();
    if (row >= 0) {
        m_listOrders->SelectRow(row);
        m_listOrders->setFocus();
    }
}

void CADDdlg::OnStart()
{
    m_nSelected = -1;
    m_strExtraKey = QStringLiteral("0");
    ResetForm();
    ShowTableCombo(true);
    m_btnFinishCorrection->hide();
    m_btnFinishModify->hide();
    m_btnDelete->hide();
    m_btnSettle->hide();
    m_btnBeginModify->hide();
    m_btnStart->hide();
    m_btnFinish->show();
    m_btnShowTotal->show();
    ClearDiscount();
    EnableInputs(true, true, true, true);
}

void CADDdlg::StoreSlots(COrderSet &row) const
{
    for (int slot = 1; slot <= 37; ++slot) {
        row.Qty(slot) = m_nQty[slot];
        row.Price(slot) = m_dPrice[slot];
    }
    row.Qty(38) = m_nQty[38];
    row.Price(38) = negated(m_dPrice[38]);
}

void CADDdlg::SaveNewOrder()
{
    CTavoSet &today = m_pRecordsPage->m_setToday;
    m_pRecordsPage->m_listToday->setEnabled(true);
    today.Requery();
    if (!today.IsEmpty())
        today.MoveLast();
    today.AddNew();
    today.m_time = QDateTime::currentDateTime();
    today.m_strTable = m_strClerk;
    StoreSlots(today);
    today.m_dTotal = 0.0;
    today.Update();
}

void CADDdlg::OnFinish()
{
    if (m_comboTable->isHidden()) {
        Ui::messageBox(QStringLiteral("清空后才能点菜，按确认清空"));
        ResetToIdle();
        return;
    }
    if (!ReadForm())
        return;
    if (ComputeTotal() == 0.0) {
        Ui::messageBox(QStringLiteral("总金额为0，请重新输入！"));
        return;
    }
    SaveNewOrder();

    CTavoSet &today = m_pRecordsPage->m_setToday;
    today.Requery();
    if (!today.IsEmpty())
        today.MoveLast();
    const OrderRow order = OrderRow::from(today);
    const QString orderId = Catalogue::formatQty(order.number);

    m_rsTables.AddNew();
    m_rsTables.m_strPassword = orderId;
    m_rsTables.m_strUser = m_strTable;
    m_rsTables.Update();

    m_pRecordsPage->m_listToday->AppendRow(CJIBENdlg::FormatRecordRow(today));
    const int row = m_listOrders->AppendRow({m_strTable, Catalogue::formatTime(order.time), order.table});

    // Link the extra dishes picked while entering.
    OrderRow first, second;
    bool hasFirst = false, hasSecond = false;
    if (OpenExtras(QStringLiteral("编号 = ") + m_strExtraKey)) {
        m_rsExtras.MoveFirst();
        m_rsExtras.Edit();
        m_rsExtras.m_strTable = orderId;
        m_rsExtras.Update();
        first = OrderRow::from(m_rsExtras);
        hasFirst = true;
        if (OpenExtras(QStringLiteral("桌号 ='z") + Catalogue::formatQty(first.number) + QLatin1Char('\''))) {
            m_rsExtras.MoveFirst();
            second = OrderRow::from(m_rsExtras);
            hasSecond = true;
        }
    }
    m_listOrders->SetItemText(row, 3, FormatOrderDescription(order, hasFirst ? &first : nullptr, hasSecond ? &second : nullptr));
    m_listOrders->SetItemText(row, 4, orderId);

    m_pRecordsPage->ClearLoaded();
    ResetToIdle();
}

void CADDdlg::OnListClick()
{
    const int row = m_listOrders->GetFirstSelected();
    if (row < 0)
        return;
    m_nSelected = row;
    const QString orderId = m_listOrders->GetItemText(row, 4);

    m_rsOrders.m_strFilter = QStringLiteral("编号 =") + orderId;
    m_rsOrders.Requery();

    if (OpenExtras(QStringLiteral("桌号 ='") + orderId + QLatin1Char('\''))) {
        m_rsExtras.MoveLast();
        m_strExtraKey = Catalogue::formatQty(m_rsExtras.m_nNumber);
    } else {
        m_strExtraKey = QStringLiteral("0");
    }

    if (m_rsOrders.IsEmpty()) {
        HideOrderButtons();
        return;
    }

    const QString table = m_listOrders->GetItemText(row, 0);
    m_editTableShown->setText(table);
    m_comboTable->setEditText(table);
    ShowTableCombo(false);

    m_rsOrders.MoveFirst();
    m_editClerk->setText(m_rsOrders.m_strTable);
    for (int slot = 1; slot <= 37; ++slot) {
        m_slots[slot].qty->setEditText(Catalogue::formatQty(m_rsOrders.Qty(slot)));
        m_slots[slot].price->setText(Catalogue::formatAmount(m_rsOrders.Price(slot)));
    }
    m_slots[38].qty->setEditText(Catalogue::formatQty(m_rsOrders.Qty(38)));
    m_slots[38].price->setText(Catalogue::formatAmount(negated(m_rsOrders.Price(38))));

    m_btnFinishModify->hide();
    m_btnFinish->hide();
    m_btnFinishCorrection->hide();
    m_btnDelete->show();
    m_btnShowTotal->show();
    m_btnSettle->show();
    m_btnStart->show();
    m_btnBeginModify->show();
    ClearDiscount();
    EnableInputs(false, false, false, false);
}

void CADDdlg::OnBeginModify()
{
    m_btnFinishModify->show();
    m_btnDelete->hide();
    m_btnShowTotal->hide();
    m_btnSettle->hide();
    m_btnStart->hide();
    m_btnFinish->hide();
    m_btnFinishCorrection->hide();
    m_btnBeginModify->hide();
    ShowTableCombo(true);
    ClearDiscount();
    EnableInputs(true, true, true, true);
}

void CADDdlg::OnFinishModify()
{
    if (!ReadForm())
        return;
    if (ComputeTotal() == 0.0) {
        Ui::messageBox(QStringLiteral("请重新输入"));
        return;
    }
    if (!ReloadOrder())
        return;
    const QString orderId = Catalogue::formatQty(m_rsOrders.m_nNumber);
    if (FindTableMarker(orderId)) {
        m_rsTables.Edit();
        m_rsTables.m_strUser = m_strTable;
        m_rsTables.Update();
    }

    m_rsOrders.Edit();
    m_rsOrders.m_strTable = m_strClerk;
    StoreSlots(m_rsOrders);
    m_rsOrders.m_dTotal = 0.0;
    m_rsOrders.Update();

    const OrderRow order = OrderRow::from(m_rsOrders);
    const QString description = DescriptionOf(order, orderId);
    m_listOrders->DeleteItem(m_nSelected);
    m_listOrders->InsertRow(m_nSelected, {m_strTable, Catalogue::formatTime(order.time), order.table, description, orderId});
    ResetToIdle();
}

void CADDdlg::OnDelete()
{
    if (m_rsOrders.IsEOF()) {
        ResetToIdle();
        return;
    }
    const QString orderId = Catalogue::formatQty(m_rsOrders.m_nNumber);
    if (FindTableMarker(orderId))
        m_rsTables.Delete();

    if (OpenExtras(QStringLiteral("桌号 ='") + orderId + QLatin1Char('\''))) {
        m_rsExtras.MoveLast();
        const QString firstNumber = Catalogue::formatQty(m_rsExtras.m_nNumber);
        m_rsExtras.Delete();
        m_rsExtras.m_strFilter = QStringLiteral("桌号 ='z") + firstNumber + QLatin1Char('\'');
        m_rsExtras.Requery();
        if (!m_rsExtras.IsEmpty()) {
            m_rsExtras.MoveFirst();
            m_rsExtras.Delete();
        }
    }

    m_rsOrders.Delete();
    m_rsOrders.Requery();
    m_listOrders->DeleteItem(m_nSelected);
    ResetToIdle();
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
    if (!ReloadOrder())
        return 0.0;
    m_rsOrders.Edit();
    m_rsOrders.m_strTable = Operator::current();
    StoreSlots(m_rsOrders);
    m_rsOrders.m_dTotal = total;
    m_rsOrders.Update();
    // Only a settled order leaves the open-order list.
    m_listOrders->DeleteItem(m_nSelected);

    if (FindTableMarker(Catalogue::formatQty(m_rsOrders.m_nNumber)))
        m_rsTables.Delete();
    return total;
}

void CADDdlg::OnSettle()
{
    if (SettleOrder() == 0.0)
        return;
    ResetToIdle();
    if (m_fnCheckout)
        m_fnCheckout(this);
}

void CADDdlg::LoadSettledOrder()
{
    CTavoSet &record = m_pRecordsPage->m_setRecord;
    m_strTableShown.clear();
    ShowTableCombo(false);
    m_strClerk = record.m_strTable;
    for (int slot = 1; slot <= 37; ++slot) {
        m_nQty[slot] = record.Qty(slot);
        m_dPrice[slot] = record.Price(slot);
    }
    m_nQty[38] = record.Qty(38);
    m_dPrice[38] = negated(record.Price(38));
    WriteForm();
    EnableInputs(true, false, false, true);
    m_btnStart->hide();
    m_btnFinish->hide();
    m_btnFinishModify->hide();
    m_btnDelete->hide();
    m_btnShowTotal->hide();
    m_btnSettle->hide();
    m_btnBeginModify->hide();
}

void CADDdlg::ShowFinishCorrection() { m_btnFinishCorrection->show(); }

void CADDdlg::OnFinishCorrection()
{
    if (!ReadForm())
        return;
    const double total = ComputeTotal();
    if (total == 0.0) {
        Ui::messageBox(QStringLiteral("请重新输入"));
        return;
    }
    CJIBENdlg *records = m_pRecordsPage;
    if (m_pTabs)
        m_pTabs->SelectPage(1);
    records->m_listToday->setEnabled(true);

    CTavoSet &record = records->m_setRecord;
    record.Edit();
    record.m_strTable = m_strClerk;
    StoreSlots(record);
    record.m_dTotal = total;
    record.Update();

    const QStringList row = CJIBENdlg::FormatRecordRow(record);
    if (records->m_nListMode == 2 && records->m_nSelToday >= 0) {
        records->m_listToday->DeleteItem(records->m_nSelToday);
        records->m_listToday->InsertRow(records->m_nSelToday, row);
    } else if (records->m_nListMode == 3 && records->m_nSelQuery >= 0) {
        records->m_listQuery->DeleteItem(records->m_nSelQuery);
        records->m_listQuery->InsertRow(records->m_nSelQuery, row);
    }

    if (!record.IsEmpty())
        record.MoveLast();
    records->m_nSelToday = -1;
    records->m_nSelQuery = -1;
    m_btnFinishCorrection->hide();
    records->ClearLoaded();
    ResetToIdle();
}

// Positions m_rsExtras on the newest 暂存表 row, if any, without reading the whole table.
void CADDdlg::OpenLastExtraRow()
{
    m_rsExtras.m_strSort = QStringLiteral("编号");
    if (OpenExtras(QStringLiteral("编号 = (select max(编号) from 暂存表)")))
        m_rsExtras.MoveLast();
}

bool CADDdlg::OpenExtras(const QString &filter)
{
    m_rsExtras.m_strFilter = filter;
    if (m_rsExtras.IsOpen())
        m_rsExtras.Close();
    m_rsExtras.Open();
    return !m_rsExtras.IsEmpty();
}

bool CADDdlg::FindTableMarker(const QString &orderId)
{
    m_rsTables.m_strFilter = QStringLiteral("PASSWORD = '") + orderId + QLatin1Char('\'');
    m_rsTables.Requery();
    if (m_rsTables.IsEmpty())
        return false;
    m_rsTables.MoveLast();
    return true;
}

// The loaded order may have been deleted elsewhere since it was listed.
bool CADDdlg::ReloadOrder()
{
    m_rsOrders.Requery();
    if (!m_rsOrders.IsEOF())
        return true;
    HideOrderButtons();
    return false;
}

void CADDdlg::OnOther()
{
    Caddcd2 picker;
    picker.m_pOrderPage = this;
    Ui::guarded([&picker] { picker.OnInitDialog(); }, &picker);
    if (Ui::execModal(&picker) != QDialog::Accepted) {
        if (m_nSelected != -1) {
            m_listOrders->SelectRow(m_nSelected);
            m_listOrders->setFocus();
        }
        return;
    }

    double sum = 0.0;
    for (int group = 1; group <= 2; ++group)
        for (int slot = 1; slot <= 38; ++slot)
            sum += picker.m_nQty[group][slot] * picker.m_dPrice[group][slot];

    const bool modifying = m_nSelected != -1;
    QString orderId;

    auto writeOrderAmount = [this, sum](const QString &id) {
        m_rsOrders.m_strFilter = QStringLiteral("编号 =") + id;
        m_rsOrders.Requery();
        m_rsOrders.Edit();
        m_rsOrders.m_dOther[4] = sum; // 其它5
        m_rsOrders.Update();
        m_rsOrders.Requery();
        if (!m_rsOrders.IsEmpty())
            m_rsOrders.MoveLast();
    };

    // The first group row.
    if (m_strExtraKey == QLatin1String("0")) {
        OpenLastExtraRow();
        m_rsExtras.AddNew();
        if (modifying) {
            orderId = m_listOrders->GetItemText(m_nSelected, 4);
            writeOrderAmount(orderId);
            m_rsExtras.m_strTable = orderId;
        }
    } else {
        m_rsExtras.m_strSort = QStringLiteral("编号");
        if (!OpenExtras(QStringLiteral("编号 = ") + m_strExtraKey))
            return; // the pair is gone: the pick is dropped
        m_rsExtras.MoveLast();
        if (!modifying) {
            // A new pick while entering replaces the pair.
            m_rsExtras.Delete();
            m_rsExtras.Requery();
            m_rsExtras.m_strFilter = QStringLiteral("桌号 ='z") + m_strExtraKey + QLatin1Char('\'');
            m_rsExtras.Requery();
            if (!m_rsExtras.IsEmpty()) {
                m_rsExtras.MoveFirst();
                m_rsExtras.Delete();
            }
            OpenLastExtraRow();
            m_rsExtras.AddNew();
            m_strExtraKey = QStringLiteral("0");
        } else {
            writeOrderAmount(m_rsExtras.m_strTable);
            m_rsExtras.Edit();
        }
    }
    const bool inPlace = !m_strExtraKey.isEmpty() && m_strExtraKey != QLatin1String("0");
    auto fillGroup = [&](int group) {
        m_rsExtras.m_time = QDateTime::currentDateTime();
        for (int slot = 1; slot <= 38; ++slot) {
            m_rsExtras.Qty(slot) = picker.m_nQty[group][slot];
            m_rsExtras.Price(slot) = picker.m_dPrice[group][slot];
        }
        m_rsExtras.m_dTotal = sum;
        m_rsExtras.Update();
    };
    fillGroup(1);

    // The second group row.
    QString firstNumber;
    if (!inPlace) {
        OpenLastExtraRow();
        firstNumber = Catalogue::formatQty(m_rsExtras.m_nNumber);
        m_rsExtras.AddNew();
        m_rsExtras.m_strTable = QLatin1Char('z') + firstNumber;
    } else {
        m_rsExtras.m_strFilter = QStringLiteral("桌号 ='z") + m_strExtraKey + QLatin1Char('\'');
        m_rsExtras.Requery();
        if (m_rsExtras.IsEmpty()) {
            m_rsExtras.AddNew(); // a lost second row is made again
        } else {
            m_rsExtras.MoveLast();
            m_rsExtras.Edit();
        }
        m_rsExtras.m_strTable = QLatin1Char('z') + m_strExtraKey;
    }
    fillGroup(2);

    m_dPrice[37] = sum;
    m_slots[37].price->setText(Catalogue::formatAmount(sum));
    if (!inPlace)
        m_strExtraKey = firstNumber;
    if (!modifying)
        return;

    // Rewrite the selected list row with the order's new description.
    const int row = m_nSelected;
    const QStringList old = m_listOrders->GetRow(row);
    QString description;
    QStringList cells;
    if (!inPlace) {
        cells = {old.value(0), old.value(1), old.value(2)};
        description = old.value(3);
        orderId = old.value(4);
    } else {
        const OrderRow order = OrderRow::from(m_rsOrders);
        cells = {old.value(0), Catalogue::formatTime(order.time), order.table};
        description = MainDescription(order);
        orderId = old.value(4);
    }
    m_listOrders->DeleteItem(row);
    m_listOrders->InsertRow(row, cells);

    m_rsExtras.m_strFilter = QStringLiteral("编号 = ") + m_strExtraKey;
    m_rsExtras.Requery();
    if (!m_rsExtras.IsEmpty()) {
        m_rsExtras.MoveLast();
        const OrderRow first = OrderRow::from(m_rsExtras);
        m_rsExtras.m_strFilter = QStringLiteral("桌号 ='z") + m_strExtraKey + QLatin1Char('\'');
        m_rsExtras.Requery();
        OrderRow second;
        const bool hasSecond = !m_rsExtras.IsEmpty();
        if (hasSecond) {
            m_rsExtras.MoveLast();
            second = OrderRow::from(m_rsExtras);
        }
        description += ExtrasDescription(&first, hasSecond ? &second : nullptr);
    }
    m_listOrders->SetItemText(row, 3, description);
    m_listOrders->SetItemText(row, 4, orderId);
    m_listOrders->SelectRow(m_nSelected);
    m_listOrders->setFocus();
}
