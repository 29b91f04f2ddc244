#include "DlgPrint.h"

#include "ADDdlg.h"
#include "Catalogue.h"
#include "Operator.h"
#include "PrintFrame.h"
#include "PrintView.h"
#include "Profile.h"
#include "Receipt.h"
#include "ReportList.h"
#include "Ui.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A number as the C library's atof reads it: the longest leading decimal, 0 when there is none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"_s);
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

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
    makeButton(m_btnClose, 1, u"关闭"_s);
    // Enter after typing the amount paid works out the change.
    m_btnChange->setDefault(true);

    auto *head = new QHBoxLayout;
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

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnPreview);
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_listItems, 1);
    layout->addLayout(money);
    layout->addLayout(buttons);
    resize(696, 552);

    connect(m_btnChange, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(m_btnPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void CDlgPrint::SetReprint(const OrderRow &order)
{
    m_pOrderPage = nullptr;
    m_reprint = COrderBook::Settled{order, {}};
}

void CDlgPrint::setVisible(bool visible)
{
    // The dialog fills itself as it first shows, like the framework's dialog initialisation:
    // the caller sets m_pOrderPage between construction and the modal run.
    if (visible && !m_bInitialised) {
        m_bInitialised = true;
        Ui::guarded([this] { OnInitDialog(); }, this);
    }
    QDialog::setVisible(visible);
}

void CDlgPrint::AddRow(const QString &kind, const QString &price, const QString &qty)
{
    m_listItems->InsertRow(m_nRows, {QString::number(m_nRows + 1), kind, price, qty});
    ++m_nRows;
}

void CDlgPrint::OnInitDialog()
{
    m_listItems->InsertColumn(0, u"序号"_s, 60);
    m_listItems->InsertColumn(1, u"品种"_s, 100);
    m_listItems->InsertColumn(2, u"单价"_s, 100);
    m_listItems->InsertColumn(3, u"数量"_s, 100);

    // The order as it was settled, with the extra dishes it had: settling removed them
    // from the books in the same step.
    const bool reprint = !m_pOrderPage;
    const COrderBook::Settled &settled = reprint ? m_reprint : m_pOrderPage->m_settled;
    const OrderRow &order = settled.order;
    const ExtraPair &extras = settled.extras;
    if (reprint && !m_rsNames.IsOpen())
        m_rsNames.Open(CRecordset::snapshot, Catalogue::namesStatement());
    CXMset &names = reprint ? m_rsNames : m_pOrderPage->m_rsNames;
    m_nRows = 0;

    Catalogue::moveToMainNames(names);
    m_strTime = Catalogue::formatTime(order.time);
    m_editTime->setText(m_strTime);
    m_editClerk->setText(order.table);

    // Slots 37 (the extra dishes' sum) and 38 (the discount) are listed apart.
    auto listByQuantity = [&](const OrderRow &row, int lastSlot) {
        for (int slot = 1; slot <= lastSlot; ++slot) {
            const QString qty = Catalogue::formatQty(row.qty[slot]);
            if (qty != u"0"_s)
                AddRow(names.Name(slot), Catalogue::formatAmount(row.price[slot]), qty);
        }
    };
    listByQuantity(order, 36);

    if (extras.first) {
        Catalogue::moveToFirstExtraNames(names);
        listByQuantity(*extras.first, Catalogue::kSlots);
        // Second group: slots 36..38 are amounts.
        if (extras.second) {
            Catalogue::moveToSecondExtraNames(names);
            listByQuantity(*extras.second, 35);
            for (int slot = 36; slot <= 38; ++slot) {
                const QString amount = Catalogue::formatAmount(extras.second->price[slot]);
                if (amount != u"0.0"_s)
                    AddRow(names.Name(slot), amount, QString());
            }
        }
    }
    if (!reprint)
        m_pOrderPage->m_strExtraKey = u"0"_s;

    // A settled order's extra dishes are no longer in the books: a reprint lists their sum.
    Catalogue::moveToMainNames(names);
    const QString others = Catalogue::formatAmount(order.price[37]);
    if (reprint && !extras.first && others != u"0.0"_s)
        AddRow(names.Name(37), others, QString());

    // The discount is stored negative and listed so.
    Catalogue::moveToMainNames(names);
    const QString discount = Catalogue::formatAmount(order.price[38]);
    if (discount != u"0.0"_s)
        AddRow(names.Name(38), discount, QString());

    m_listItems->InsertRow(m_nRows, {u"合计"_s, u"总金额"_s, Catalogue::formatAmount(order.total) + u"元"_s, QString()});

    m_strDue = Catalogue::formatAmount(order.total);
    m_editDue->setText(m_strDue);

    // The cashier types the amount paid at once; Enter then works out the change.
    m_editPaid->setFocus();
    m_editPaid->selectAll();
}

void CDlgPrint::OnChange()
{
    m_strPaid = m_editPaid->text();
    const double change = Catalogue::roundToCent(leadingNumber(m_strPaid) - leadingNumber(m_strDue));
    m_strChange = Catalogue::formatAmount(change);
    // Too little paid is said plainly, not shown as a negative change.
    if (change < 0.0) {
        m_editChange->clear();
        m_labelShortfall->setText(u"还差 %1 元"_s.arg(Catalogue::formatAmount(-change)));
    } else {
        m_editChange->setText(m_strChange);
        m_labelShortfall->clear();
    }
}

void CDlgPrint::OnPreview()
{
    CPrintFrame frame(u"pay Print Preview"_s);
    frame.m_pDlg = this;
    frame.m_pView->Preview();
}

void CDlgPrint::OnPrint()
{
    CPrintFrame frame(u"pay Print"_s);
    frame.m_pDlg = this;
    frame.m_pView->Print();
}

void CDlgPrint::OnDrawReceipt(QPainter &painter) const
{
    Receipt::Content c;
    c.shopName = Profile::GetProfileString(u"xxx"_s, u"dpname"_s, u"鹿鸣小吃店管理系统"_s);
    c.phone = Profile::GetProfileString(u"xxx"_s, u"dpdh"_s, QString());
    c.web = Profile::GetProfileString(u"xxx"_s, u"dpweb"_s, QString());
    c.cashier = Operator::current();
    c.time = m_strTime;
    // Column 序号 is not printed; header texts as the list shows them, at most 100 characters.
    for (int column = 1; column <= 3; ++column)
        c.headers << m_listItems->GetColumnHeader(column).left(100);
    for (int row = 0; row < m_listItems->GetItemCount(); ++row)
        c.rows << QStringList{m_listItems->GetItemText(row, 1), m_listItems->GetItemText(row, 2),
                              m_listItems->GetItemText(row, 3)};
    c.due = m_strDue;
    c.paid = m_strPaid;
    c.change = m_strChange;
    Receipt::draw(painter, c);
}
