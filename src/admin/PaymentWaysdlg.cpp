/*
 * Shows the ways of payment and changes them in the books one button press at a time; closing the
 * dialog undoes nothing. An action finds the chosen way, calls m_book, lets Said report a refusal,
 * and on success has Reload read the books again. m_ways matches the list row for row, so both are
 * replaced together. The constructor reads nothing: call OnInitDialog before showing the dialog.
 */
#include "PaymentWaysdlg.h"

#include "FormExchange.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CPaymentWaysdlg::CPaymentWaysdlg(Database::Handle books, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget)
    , m_editName(new QLineEdit)
    , m_btnAdd(new QPushButton(u"添加"_s))
    , m_btnRename(new QPushButton(u"改名"_s))
    , m_btnUp(new QPushButton(u"上移"_s))
    , m_btnDown(new QPushButton(u"下移"_s))
    , m_btnHide(new QPushButton(u"隐藏"_s))
    , m_btnRemove(new QPushButton(u"删除"_s))
    , m_book(std::move(books))
{
    setObjectName(u"收款方式设置"_s);
    setWindowTitle(u"收款方式设置"_s);
    Ui::applyDialogColours(this);
    m_list->setObjectName(u"3461"_s);
    m_editName->setObjectName(u"3462"_s);
    int id = 3463;
    // The ids follow the order of this list, 3463 for adding up to 3468 for removing.
    for (QPushButton *b : {m_btnAdd, m_btnRename, m_btnUp, m_btnDown, m_btnHide, m_btnRemove})
        b->setObjectName(QString::number(id++));
    auto *close = new QPushButton(u"关闭"_s);
    close->setObjectName(u"2"_s);
    m_list->setMinimumSize(220, 260);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(u"收款方式："_s));
    nameRow->addWidget(m_editName);
    buttons->addLayout(nameRow);
    for (QPushButton *b : {m_btnAdd, m_btnRename, m_btnUp, m_btnDown, m_btnHide, m_btnRemove}) {
        // Keeps Enter in the name field from setting off one of these changes.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 30);
        ScreenSize::Touch(b);
        buttons->addWidget(b);
    }
    m_btnHide->setToolTip(u"隐藏的收款方式结账时不再显示，已收的款照旧记在账上"_s);
    m_btnRemove->setToolTip(u"只有从未收过款的收款方式可以删除；用过的请隐藏"_s);
    buttons->addStretch();
    auto *note = new QLabel(u"结账窗口按这个次序显示收款按钮，\n前四个依次用 F9 至 F12。现金总在最前。"_s);
    buttons->addWidget(note);
    buttons->addWidget(close, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Follows the user's choice with the name and the caption of the hide button. Reload blocks
    // this signal and sets both itself.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = ChosenRow();
        if (row < 0)
            return;
        m_editName->setText(m_ways[size_t(row)].name);
        m_btnHide->setText(m_ways[size_t(row)].hidden ? u"显示"_s : u"隐藏"_s);
    });
    // Wraps an action without arguments so that what it throws ends in Ui::guarded and not in the
    // event loop. OnMove takes a direction and gets lambdas of its own.
    const auto guard = [this](void (CPaymentWaysdlg::*action)()) {
        return [this, action] { Ui::guarded([this, action] { (this->*action)(); }, this); };
    };
    connect(m_btnAdd, &QPushButton::clicked, this, guard(&CPaymentWaysdlg::OnAdd));
    connect(m_btnRename, &QPushButton::clicked, this, guard(&CPaymentWaysdlg::OnRename));
    connect(m_btnHide, &QPushButton::clicked, this, guard(&CPaymentWaysdlg::OnHide));
    connect(m_btnRemove, &QPushButton::clicked, this, guard(&CPaymentWaysdlg::OnRemove));
    connect(m_btnUp, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnMove(-1); }, this); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { Ui::guarded([this] { OnMove(1); }, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ScreenSize::FitDialog(this);
}

// Ensure comes first, so that books without a list have one by the time Reload reads it.
void CPaymentWaysdlg::OnInitDialog()
{
    m_book.Ensure();
    Reload(0);
}

// Reads the ways again and selects the one numbered choose; 0 selects none. The selection goes by
// number because the row may have changed: a way moved up from row 3 is found again at row 2.
// Pointers into the old m_ways are invalid afterwards.
void CPaymentWaysdlg::Reload(qint64 choose)
{
    m_ways = m_book.Ways();
    // Clearing and filling the list would otherwise call the selection handler while the rows and
    // m_ways do not match.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    int chosen = -1;
    for (int i = 0; i < int(m_ways.size()); ++i) {
        const PaymentWay &w = m_ways[size_t(i)];
        m_list->addItem(w.hidden ? u"%1（已隐藏）"_s.arg(w.name) : w.name);
        if (choose != 0 && w.number == choose)
            chosen = i;
    }
    if (chosen >= 0) {
        m_list->setCurrentRow(chosen);
        m_editName->setText(m_ways[size_t(chosen)].name);
        m_btnHide->setText(m_ways[size_t(chosen)].hidden ? u"显示"_s : u"隐藏"_s);
    } else {
        // Also reached when the number asked for is no longer among the ways.
        m_list->clearSelection();
        m_editName->clear();
        m_btnHide->setText(u"隐藏"_s);
    }
}

// Goes by the selection and not the current row, which can remain after the selection is cleared.
// Gives -1 for no selection or a row beyond m_ways.
int CPaymentWaysdlg::ChosenRow() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.front());
    return row < int(m_ways.size()) ? row : -1;
}

// The pointer leads into m_ways and lasts until the next Reload, so the actions copy the number
// before they change the books.
const PaymentWay *CPaymentWaysdlg::Chosen()
{
    const int row = ChosenRow();
    if (row < 0) {
        Ui::messageBox(u"请先在左边选择一个收款方式！"_s, QMessageBox::Ok, this);
        return nullptr;
    }
    return &m_ways[size_t(row)];
}

// True for Done alone; the other outcomes are put to the user here, and the caller leaves the list
// as it is.
bool CPaymentWaysdlg::Said(CPayments::Outcome outcome, const QString &name)
{
    switch (outcome) {
    case CPayments::Outcome::Done:
        return true;
    case CPayments::Outcome::Empty:
        Ui::messageBox(u"请填入收款方式的名称！"_s, QMessageBox::Ok, this);
        break;
    case CPayments::Outcome::Taken:
        // Taken has two meanings, told apart by the name: adding and renaming pass the name that
        // clashed, removing passes an empty one because the way has been used.
        Ui::messageBox(name.isEmpty() ? u"这个收款方式已经收过款，不能删除，可以隐藏。"_s
                                      : u"已有收款方式“%1”，请换一个名称！"_s.arg(name.trimmed()),
                       QMessageBox::Ok, this);
        break;
    case CPayments::Outcome::Cash:
        Ui::messageBox(u"现金总在最前，不能改名、移动、隐藏或删除。"_s, QMessageBox::Ok, this);
        break;
    case CPayments::Outcome::Gone:
        Ui::messageBox(u"该收款方式已不存在！"_s, QMessageBox::Ok, this);
        // The list on show is out of date, so it is read again and the missing way drops out.
        Reload(0);
        break;
    }
    return false;
}

void CPaymentWaysdlg::OnAdd()
{
    QString name;
    if (!Dx::readText(m_editName, name, CPayments::kNameBytes))
        return;
    qint64 number = 0;
    // AddWay reports the new way's number, by which Reload selects it.
    if (Said(m_book.AddWay(name, &number), name))
        Reload(number);
}

void CPaymentWaysdlg::OnRename()
{
    const PaymentWay *way = Chosen();
    QString name;
    // The choice is tested before the name is read, so with nothing selected the user gets that
    // one message.
    if (!way || !Dx::readText(m_editName, name, CPayments::kNameBytes))
        return;
    const qint64 number = way->number;
    if (Said(m_book.RenameWay(number, name), name))
        Reload(number);
}

// -1 moves the way up and 1 moves it down, as the two buttons pass it.
void CPaymentWaysdlg::OnMove(int steps)
{
    const PaymentWay *way = Chosen();
    if (!way)
        return;
    const qint64 number = way->number;
    if (Said(m_book.MoveWay(number, steps), QString()))
        Reload(number);
}

void CPaymentWaysdlg::OnHide()
{
    const PaymentWay *way = Chosen();
    if (!way)
        return;
    const qint64 number = way->number;
    // Turns the state last read around, the same state the button's caption was taken from.
    if (Said(m_book.HideWay(number, !way->hidden), QString()))
        Reload(number);
}

void CPaymentWaysdlg::OnRemove()
{
    const PaymentWay *way = Chosen();
    if (!way)
        return;
    const qint64 number = way->number;
    if (Ui::messageBox(u"确定删除收款方式“%1”吗？"_s.arg(way->name), QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    // The way is gone, so nothing is selected afterwards and the name field is cleared.
    if (Said(m_book.RemoveWay(number), QString()))
        Reload(0);
}
