#include "DlgPrint.h"

#include "Catalogue.h"
#include "FormExchange.h"
#include "Money.h"
#include "Operator.h"
#include "Order.h"
#include "OrderActions.h"
#include "PrintFrame.h"
#include "PrintView.h"
#include "DishNotes.h"
#include "Receipt.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "ShopBook.h"
#include "Ui.h"

#include <QFont>
#include <QGridLayout>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

CDlgPrint::CDlgPrint(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"192"_s);
    setWindowTitle(u"结账"_s);
    Ui::applyDialogColours(this);
    buildControls();
}

CDlgPrint::~CDlgPrint() = default;

void CDlgPrint::buildControls()
{
    auto readOnlyEdit = [this](QLineEdit *&edit, int number) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::number(number));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus); // Tab goes between the boxes one types in
    };
    auto makeButton = [this](QPushButton *&b, int number, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::number(number));
        b->setAutoDefault(false);
    };
    auto label = [this](const QString &text) { return new QLabel(text, this); };

    readOnlyEdit(m_editClerk, 1276);
    readOnlyEdit(m_editTime, 1277);
    readOnlyEdit(m_editDue, 1526);
    readOnlyEdit(m_editChange, 1279);
    m_editPaid = new QLineEdit(this);
    m_editPaid->setObjectName(u"1278"_s);
    m_listItems = new CReportList(this);
    m_listItems->setObjectName(u"1002"_s);
    makeButton(m_btnChange, 1522, u"找零>>"_s);
    makeButton(m_btnPreview, 1052, u"打印预览"_s);
    makeButton(m_btnPrint, 1053, u"打印"_s);
    m_btnPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_btnPrint->setToolTip(u"打印小票（Ctrl+P）"_s);
    makeButton(m_btnClose, 1, u"关闭"_s);
    // Enter after typing the amount paid works out the change.
    m_btnChange->setDefault(true);

    readOnlyEdit(m_editTable, 0);
    m_editTable->setObjectName(u"table"_s);
    readOnlyEdit(m_editNumber, 0);
    m_editNumber->setObjectName(u"number"_s);
    auto *head = new QHBoxLayout;
    head->addWidget(label(u"桌号："_s));
    head->addWidget(m_editTable);
    head->addWidget(label(u"编号："_s));
    head->addWidget(m_editNumber);
    head->addSpacing(16);
    head->addWidget(label(u"营业员："_s));
    head->addWidget(m_editClerk);
    head->addSpacing(16);
    head->addWidget(label(u"日期："_s));
    head->addWidget(m_editTime);

    auto *money = new QGridLayout;
    money->addWidget(label(u"应付："_s), 0, 0);
    money->addWidget(m_editDue, 0, 1);
    money->addWidget(label(u"元"_s), 0, 2);
    money->addWidget(label(u"实收："_s), 1, 0);
    money->addWidget(m_editPaid, 1, 1);
    money->addWidget(label(u"元"_s), 1, 2);
    money->addWidget(m_btnChange, 1, 3);
    money->addWidget(m_editChange, 1, 4);
    money->addWidget(label(u"元"_s), 1, 5);
    m_labelShortfall = label(QString());
    m_labelShortfall->setObjectName(u"shortfall"_s);
    QPalette red = m_labelShortfall->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_labelShortfall->setPalette(red);
    QFont bold = m_labelShortfall->font();
    bold.setBold(true);
    m_labelShortfall->setFont(bold);
    money->addWidget(m_labelShortfall, 1, 6);
    money->setColumnStretch(7, 1);
    buildTenderRow(money);

    auto *buttons = new QHBoxLayout;
    makeButton(m_btnUndo, 0, u"撤销结账"_s);
    m_btnUndo->setObjectName(u"undoSettle"_s);
    m_btnUndo->setToolTip(u"结账结错了（桌号不对、客人还要加菜）：这张单回到点菜记录表，如同没有结账。关闭本窗口后不能再撤销。"_s);
    m_btnUndo->hide();
    buttons->addWidget(m_btnUndo);
    buttons->addStretch();
    buttons->addWidget(m_btnPreview);
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnClose);

    m_listItems->InsertColumn(0, u"序号"_s, ScreenSize::Scaled(60));
    m_listItems->InsertColumn(1, u"品种"_s, ScreenSize::Scaled(100));
    m_listItems->InsertColumn(2, u"单价"_s, ScreenSize::Scaled(100));
    m_listItems->InsertColumn(3, u"数量"_s, ScreenSize::Scaled(100));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_listItems, 1);
    layout->addLayout(money);
    buildWays(layout);
    layout->addLayout(buttons);
    ScreenSize::FitDialog(this);

    connect(m_btnChange, &QPushButton::clicked, this, [this] { OnChange(); });
    // The shop's details come from the books: a read that fails is said, not thrown on.
    connect(m_btnPreview, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnPreview(); }, this); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnPrint(); }, this); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnUndo, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnUndoSettle(); }, this); });
    // Return presses the button that has the focus; in 实收 it is "找零>>", the default.
    for (QPushButton *b : {m_btnPreview, m_btnPrint, m_btnClose, m_btnPayExact, m_btnPay50, m_btnPay100, m_btnUndo})
        b->setAutoDefault(true);
    // The amount due and the change are what the cashier tells and counts out: large.
    QFont large = m_editChange->font();
    large.setPixelSize(ScreenSize::FontPixels(ScreenSize::Current()) * 2);
    large.setBold(true);
    for (QLineEdit *edit : {m_editDue, m_editChange}) {
        edit->setFont(large);
        edit->setMinimumWidth(ScreenSize::Scaled(120));
    }
    // Typing or clearing 实收 starts the notes again.
    connect(m_editPaid, &QLineEdit::textEdited, this, [this] { m_bAddingNotes = false; });
    for (QPushButton *b : {m_btnChange, m_btnPreview, m_btnPrint, m_btnClose, m_btnPayExact, m_btnPay50, m_btnPay100, m_btnUndo})
        ScreenSize::Touch(b);
}

void CDlgPrint::buildTenderRow(QGridLayout *money)
{
    // Quick tender: the amount due, or a note, as 实收 in one press.
    auto *row = new QHBoxLayout;
    auto tender = [this, row](QPushButton *&b, const QString &name, const QString &text, const QString &tip) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setToolTip(tip);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] {
            // After tenders, what they left.
            if (b == m_btnPayExact)
                OnTender(m_tenders.empty() ? m_strDue : Money::format(StillDue()));
            else
                OnNote(b->text().toDouble());
        });
    };
    tender(m_btnPayExact, u"payExact"_s, u"付清"_s, u"实收 = 应付，找零 0"_s);
    tender(m_btnPay50, u"pay50"_s, u"50"_s, u"实收加 50 元，算出找零"_s);
    tender(m_btnPay100, u"pay100"_s, u"100"_s, u"实收加 100 元，算出找零"_s);
    row->addStretch();
    money->addLayout(row, 2, 1, 1, 6);
}

void CDlgPrint::OnTender(const QString &amount)
{
    m_bAddingNotes = false;
    m_editPaid->setText(amount);
    OnChange();
}

void CDlgPrint::OnNote(double note)
{
    // The notes the customer hands over add up, until 实收 is typed in or cleared.
    double paid = 0.0;
    if (!m_bAddingNotes || !Money::parse(m_editPaid->text(), paid))
        paid = 0.0;
    m_editPaid->setText(Dx::formatDouble(std::min(paid + note, Money::kMaxMagnitude)));
    m_bAddingNotes = true;
    OnChange();
}

void CDlgPrint::OnUndoSettle()
{
    if (!m_fnUndoSettle || m_bReprint)
        return;
    const QString question = u"撤销结账：编号 %1 的点菜（%2，%3 元）回到点菜记录表，如同没有结账。确定吗？"_s
                                 .arg(QString::number(m_settled.order.number),
                                      m_settled.table.isEmpty() ? u"无桌号"_s : m_settled.table, m_strDue);
    if (Ui::messageBox(question, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    if (!m_fnUndoSettle(m_settled)) {
        m_btnUndo->setEnabled(false);
        Ui::messageBox(u"这张单结账后已被修改或删除，不能撤销结账。"_s, QMessageBox::Ok, this);
        return;
    }
    // The order is open again: no receipt of it may be printed from here, nor its tenders kept.
    m_fnUndoSettle = nullptr;
    m_bUndone = true;
    reject();
}

void CDlgPrint::SetOrder(const COrderBook::Settled &settled)
{
    m_settled = settled;
    m_bReprint = false;
    m_bFilled = false;
}

void CDlgPrint::SetReprint(const OrderRow &order)
{
    COrderBook::Settled reprinted;
    reprinted.order = order;
    SetOrder(reprinted);
    m_bReprint = true;
}

void CDlgPrint::setVisible(bool visible)
{
    // The dialog fills itself as it shows, like the framework's dialog initialisation: the
    // caller sets the order before the modal run.
    if (visible && !m_bFilled) {
        m_bFilled = true;
        Ui::guarded([this] { OnInitDialog(); }, this);
    }
    QDialog::setVisible(visible);
}

void CDlgPrint::OnInitDialog()
{
    // Nothing of an order shown before stays: its lines, the amount paid, the change.
    m_strPaid = m_strChange = u"0"_s;
    m_bAddingNotes = false;
    m_tenders.clear();
    m_aaShares.clear();
    m_aaGuests = 0;
    m_bUndone = false;
    m_recorded.reset();
    m_reprinted.reset();
    m_reprintTime.clear();
    Dx::showText(m_editPaid, QString());
    Dx::showText(m_editChange, QString());
    // A label cleared anew asks the dialog to be laid out again as it shows.
    if (!m_labelShortfall->text().isEmpty())
        m_labelShortfall->clear();
    if (!m_bNamesRead) {
        m_names = MenuNames::Read();
        m_bNamesRead = true;
    }

    // The order as it was settled, with the extra dishes it had: settling removed them
    // from the books in the same step.
    const OrderRow &order = m_settled.order;
    m_strTime = Catalogue::formatTime(order.time);
    Dx::showText(m_editTime, m_strTime);
    Dx::showText(m_editClerk, order.table);
    m_amounts.clear();
    // The lines go in as one new set of rows: a row at a time lays the list out at each.
    std::vector<QStringList> rows;
    for (const COrder::Line &line : COrder::CheckoutLines(order, m_settled.extras, m_names)) {
        rows.push_back({QString::number(rows.size() + 1), line.kind, line.price, line.qty});
        m_amounts << line.amount;
    }
    m_amounts << Catalogue::formatAmount(order.total);
    rows.push_back({u"合计"_s, u"总金额"_s, Catalogue::formatAmount(order.total) + u"元"_s, QString()});
    m_listItems->SetRows(std::move(rows), {});

    m_strDue = Catalogue::formatAmount(order.total);
    m_dDue = Money::shown(order.total);
    Dx::showText(m_editDue, m_strDue);
    Dx::showText(m_editTable, m_settled.table);
    Dx::showText(m_editNumber, OrderActions::numberText(order.number));
    m_btnUndo->setVisible(m_fnUndoSettle && !m_bReprint);
    m_btnUndo->setEnabled(true);

    ShowWays();
    if (m_bReprint) {
        // As it was paid: the books' tenders and table; books of before paid in cash.
        m_reprinted = CPayments(COrderBook().Connection()).Of(order.number);
        if (!m_reprinted || m_reprinted->tenders.empty()) {
            OrderPayment cash;
            cash.order = order.number;
            cash.table = m_reprinted ? m_reprinted->table : QString();
            cash.tenders.push_back({CPayments::Cash(), m_dDue, m_dDue, 0.0});
            m_reprinted = cash;
        }
        m_settled.table = m_reprinted->table;
        Dx::showText(m_editTable, m_settled.table);
        m_strPaid = Money::format(m_reprinted->CashReceived());
        m_strChange = Money::format(m_reprinted->Change());
        Dx::showText(m_editPaid, m_strPaid);
        Dx::showText(m_editChange, m_strChange);
        m_listTenders->clear();
        m_listTenders->addItems(TenderLines(*m_reprinted, true));
        m_labelStillDue->setText(u"补打小票"_s);
    } else {
        ShowTenders();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_editPaid, m_btnChange, m_btnPayExact, m_btnPay50, m_btnPay100,
                                                        m_btnAA, m_btnClearTenders})
        w->setEnabled(!m_bReprint);
    for (QPushButton *b : std::as_const(m_wayButtons))
        b->setEnabled(!m_bReprint);

    // The cashier types the amount paid at once; Enter then works out the change.
    m_editPaid->setFocus();
    m_editPaid->selectAll();
}

bool CDlgPrint::ReadPaid()
{
    // 实收 left empty is the amount due, paid as it is.
    if (m_bReprint)
        return true;
    const QString text = m_editPaid->text();
    // After tenders, 实收 is the cash towards what they left.
    const double due = m_tenders.empty() ? m_dDue : StillDue();
    double paid = due;
    if (!text.trimmed().isEmpty() && !Money::parse(text, paid)) {
        m_editChange->clear();
        m_labelShortfall->clear();
        Dx::refuseNumber(m_editPaid);
        return false;
    }
    // What the receipt prints is what the sums are made of.
    paid = Money::shown(paid);
    const double change = Catalogue::roundToCent(paid - due);
    m_strPaid = Money::format(paid);
    m_strChange = Money::format(change);
    if (!m_tenders.empty()) {
        ShowTenders();
        if (change < 0.0)
            m_editChange->clear();
    }
    // Too little paid is said plainly, not shown as a negative change.
    if (change < 0.0) {
        m_editChange->clear();
        m_labelShortfall->setText(u"还差 %1 元"_s.arg(Money::format(-change)));
    } else {
        m_editChange->setText(m_strChange);
        m_labelShortfall->clear();
    }
    return true;
}

void CDlgPrint::OnChange() { ReadPaid(); }

void CDlgPrint::OnPreview()
{
    // The receipt tells what the screen tells: 实收 as it stands now.
    if (!ReadPaid() || !RecordPayment())
        return;
    CPrintFrame frame(u"pay Print Preview"_s);
    frame.m_content = ReceiptContent();
    frame.m_pParent = this;
    frame.m_pView->Preview();
}

void CDlgPrint::OnPrint()
{
    if (!ReadPaid() || !RecordPayment())
        return;
    CPrintFrame frame(u"pay Print"_s);
    frame.m_content = ReceiptContent();
    frame.m_pParent = this;
    frame.m_pView->Print();
}

Receipt::Content CDlgPrint::ReceiptContent() const
{
    Receipt::Content c;
    // The shop's details are the books', the same on every till and account.
    const std::map<QString, QString> shop = CShopBook::OnDataSource().Values();
    const auto detail = [&shop](const QString &column, const QString &fallback) {
        const auto it = shop.find(column);
        return it == shop.end() ? fallback : it->second;
    };
    c.shopName = detail(CShopBook::NameColumn(), CShopBook::DefaultReceiptName());
    c.phone = detail(CShopBook::PhoneColumn(), QString());
    c.welcome = detail(CShopBook::WelcomeColumn(), CShopBook::DefaultWelcome());
    c.web = detail(CShopBook::WebColumn(), CShopBook::DefaultWeb());
    c.cashier = Operator::current();
    c.time = m_strTime;
    c.table = m_settled.table;
    c.number = OrderActions::numberText(m_settled.order.number);
    c.reprint = m_bReprint;
    c.amounts = m_amounts;
    // Column 序号 is not printed; header texts as the list shows them, at most 100 characters.
    for (int column = 1; column <= 3; ++column)
        c.headers << m_listItems->GetColumnHeader(column).left(100);
    for (int row = 0; row < m_listItems->GetItemCount(); ++row)
        c.rows << QStringList{m_listItems->GetItemText(row, 1), m_listItems->GetItemText(row, 2),
                              m_listItems->GetItemText(row, 3)};
    // Each dish's note under it, the order's above the total.
    CDishNotes(COrderBook().Connection()).AddToReceipt(m_settled.order.number, m_settled.order.qty, m_names.main, c.rows, c.amounts);
    c.due = m_strDue;
    c.paid = m_strPaid;
    c.change = m_strChange;
    c.tenders = TenderLines(m_bReprint && m_reprinted ? *m_reprinted : Payment());
    if (m_bReprint)
        c.reprintTime = Catalogue::formatTime(QDateTime::currentDateTime());
    return c;
}
