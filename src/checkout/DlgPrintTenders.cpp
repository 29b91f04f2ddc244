// The checkout's ways of payment: the tenders a guest's money is taken in, and what the
// books keep of them when the checkout closes.
#include "DlgPrint.h"

#include "Catalogue.h"
#include "FormExchange.h"
#include "Money.h"
#include "Operator.h"
#include "ScreenSize.h"
#include "Ui.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

double cent(double value) { return Catalogue::roundToCent(value); }

// The keys of the first ways: the function keys right of the others, free in the dialog
// and where a cashier's hand finds them without looking.
const Qt::Key kWayKeys[] = {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};

// Order counts, and lists of different length are unequal. Amounts are compared as whole cents, so
// rounding noise in a double does not make two payments differ.
bool sameTenders(const std::vector<Tender> &a, const std::vector<Tender> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Tender &x, const Tender &y) {
        return x.way == y.way && cent(x.amount) == cent(y.amount) && cent(x.received) == cent(y.received)
               && cent(x.change) == cent(y.change);
    });
}

} // namespace

// Runs once, while the dialog is built. The buttons for the ways themselves are not made here:
// ShowWays puts them between the label and the stretch at each fill.
void CDlgPrint::buildWays(QVBoxLayout *layout)
{
    m_wayRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_wayRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"收款："_s, m_wayRow));
    row->addStretch();
    m_btnAA = new QPushButton(u"AA"_s, m_wayRow);
    m_btnAA->setObjectName(u"3423"_s);
    m_btnAA->setAutoDefault(false);
    m_btnAA->setShortcut(QKeySequence(Qt::Key_F8));
    m_btnAA->setToolTip(u"AA（F8）：键入人数，按人分摊应付，再逐人收款"_s);
    m_btnClearTenders = new QPushButton(u"重新收款"_s, m_wayRow);
    m_btnClearTenders->setObjectName(u"3422"_s);
    m_btnClearTenders->setAutoDefault(false);
    m_btnClearTenders->setToolTip(u"清掉已收的各笔，从头收款"_s);
    row->addWidget(m_btnAA);
    row->addWidget(m_btnClearTenders);
    ScreenSize::Touch(m_btnAA);
    ScreenSize::Touch(m_btnClearTenders);
    layout->addWidget(m_wayRow);

    auto *tenders = new QHBoxLayout;
    m_listTenders = new QListWidget(this);
    m_listTenders->setObjectName(u"3420"_s);
    m_listTenders->setFocusPolicy(Qt::NoFocus);
    m_listTenders->setMaximumHeight(ScreenSize::Scaled(84));
    m_labelStillDue = new QLabel(this);
    m_labelStillDue->setObjectName(u"3421"_s);
    m_labelStillDue->setWordWrap(true);
    QFont bold = m_labelStillDue->font();
    bold.setBold(true);
    m_labelStillDue->setFont(bold);
    tenders->addWidget(m_listTenders, 2);
    tenders->addWidget(m_labelStillDue, 1);
    layout->addLayout(tenders);

    connect(m_btnClearTenders, &QPushButton::clicked, this, [this] { OnClearTenders(); });
    connect(m_btnAA, &QPushButton::clicked, this, [this] { OnAA(); });
}

void CDlgPrint::ShowWays()
{
    // The ways are the books': another till's administrator may have changed them.
    const QStringList ways = CPayments(COrderBook().Connection()).ShownWays();
    // An unchanged list keeps its buttons, so a dialog serving order after order does not rebuild
    // them each time.
    if (ways == m_ways && !m_wayButtons.isEmpty())
        return;
    m_ways = ways;
    // A deleted widget leaves its layout by itself, so the row is back to the label, the stretch
    // and the two fixed buttons before new ones go in.
    qDeleteAll(m_wayButtons);
    m_wayButtons.clear();
    auto *row = static_cast<QHBoxLayout *>(m_wayRow->layout());
    for (int i = 0; i < m_ways.size(); ++i) {
        const QString way = m_ways.at(i);
        const bool keyed = i < int(std::size(kWayKeys));
        auto *b = new QPushButton(keyed ? u"%1 %2"_s.arg(way, QKeySequence(kWayKeys[i]).toString()) : way, m_wayRow);
        b->setObjectName(QString::number(3401 + i));
        b->setAutoDefault(false);
        if (keyed)
            b->setShortcut(QKeySequence(kWayKeys[i]));
        const QString key = keyed ? u"（%1）"_s.arg(QKeySequence(kWayKeys[i]).toString()) : QString();
        b->setToolTip(way == CPayments::Cash()
                          ? u"收现金%1：先在实收键入客人给的钱再按，算出找零；不键入则收还差的全部"_s.arg(key)
                          : u"收%1%2：先在实收键入金额再按则收该金额，不键入则收还差的全部"_s.arg(way, key));
        ScreenSize::Touch(b);
        // Position 0 is the label, so way i goes to 1 + i, left of the stretch.
        row->insertWidget(1 + i, b);
        m_wayButtons << b;
        connect(b, &QPushButton::clicked, this, [this, way] { Ui::guarded([this, way] { OnWay(way); }, this); });
    }
}

double CDlgPrint::StillDue() const
{
    double paid = 0.0;
    for (const Tender &t : m_tenders)
        paid += t.amount;
    // Cash typed but not yet taken is not counted here; Payment() adds that. Rounding to the cent
    // removes the noise of summing doubles, which could otherwise leave a tiny rest and keep the
    // bill open.
    return std::max(0.0, cent(m_dDue - paid));
}

// Takes one tender. The amount is what is typed in 实收, else the next AA share, else all that is
// still due; a refusal returns before anything is changed, so the cashier can correct and press
// again.
void CDlgPrint::OnWay(const QString &way)
{
    if (m_bReprint)
        return;
    const double still = m_tenders.empty() ? m_dDue : StillDue();
    if (!m_tenders.empty() && still <= 0.0) {
        Ui::messageBox(u"已经收齐，不用再收。"_s, QMessageBox::Ok, this);
        return;
    }
    double amount = still;
    const QString typed = m_editPaid->text().trimmed();
    if (!typed.isEmpty()) {
        if (!Money::parse(typed, amount)) {
            Dx::refuseNumber(m_editPaid);
            return;
        }
        amount = Money::shown(amount);
    } else if (!m_aaShares.empty()) {
        // The share was worked out when AA was pressed, and tenders since may have left less than
        // that, so the rest due caps it.
        amount = std::min(m_aaShares.front(), still);
    }
    if (amount <= 0.0) {
        Ui::messageBox(u"收款金额要大于 0。"_s, QMessageBox::Ok, this);
        return;
    }
    Tender t;
    t.way = way;
    t.received = amount;
    if (way == CPayments::Cash()) {
        // Change comes out of the notes only; a guest of an AA pays their share.
        const double share = m_aaShares.empty() ? still : std::min(m_aaShares.front(), still);
        // With 86 due and 100 typed, amount is 86 and change 14. With an AA share of 30 and 50
        // typed, amount is 30 and change 20, even if 90 is still due.
        t.amount = std::min(amount, share);
        t.change = cent(amount - t.amount);
    } else {
        // The small margin lets an exact payment through when the doubles differ by less than a
        // cent.
        if (amount > still + 0.001) {
            Ui::messageBox(u"%1 收 %2 元，多于还差的 %3 元：找零只能找现金。"_s.arg(way, Money::format(amount), Money::format(still)),
                           QMessageBox::Ok, this);
            return;
        }
        t.amount = amount;
    }
    m_tenders.push_back(t);
    // One tender uses up one share, whatever its amount; the shares behind it are not worked out
    // again.
    if (!m_aaShares.empty())
        m_aaShares.erase(m_aaShares.begin());
    m_bAddingNotes = false;
    // Must come before ShowTenders: Payment() would count the typed text as further cash on top of
    // the tender just taken.
    m_editPaid->clear();
    m_labelShortfall->clear();
    ShowTenders();
    m_editPaid->setFocus();
}

void CDlgPrint::OnClearTenders()
{
    if (m_bReprint)
        return;
    m_tenders.clear();
    m_aaShares.clear();
    m_aaGuests = 0;
    m_editPaid->clear();
    m_editChange->clear();
    m_labelShortfall->clear();
    // ShowTenders leaves these two and the change box alone when no tender is taken, so the old
    // figures have to be reset here.
    m_strPaid = m_strChange = u"0"_s;
    ShowTenders();
    m_editPaid->setFocus();
}

void CDlgPrint::OnAA()
{
    if (m_bReprint)
        return;
    QInputDialog ask(this);
    ask.setObjectName(u"3424"_s);
    ask.setWindowTitle(u"AA"_s);
    ask.setLabelText(u"几位客人分摊？"_s);
    ask.setInputMode(QInputDialog::IntInput);
    ask.setIntRange(2, 50);
    ask.setIntValue(std::max(2, m_aaGuests));
    Ui::applyDialogColours(&ask);
    if (Ui::execModal(&ask) != QDialog::Accepted)
        return;
    const int guests = ask.intValue();
    // Each share rounded to 0.1, the last taking what is left.
    const double due = m_tenders.empty() ? m_dDue : StillDue();
    const double share = std::round(due / guests * 10.0) / 10.0;
    m_aaShares.assign(size_t(guests), share);
    // The last share absorbs the rounding, so the shares add up to the amount due: 100 among 3
    // gives 33.3, 33.3 and 33.4.
    m_aaShares.back() = cent(due - share * (guests - 1));
    m_aaGuests = guests;
    ShowTenders();
    m_editPaid->setFocus();
}

// Redraws the list and the text beside it from m_tenders and m_aaShares. Once a tender is taken it
// also sets m_strPaid and m_strChange, which the receipt prints; before that they are left to
// ReadPaid.
void CDlgPrint::ShowTenders()
{
    m_listTenders->clear();
    for (const QString &line : TenderLines(OrderPayment{0, QString(), m_tenders, QString(), QDateTime()}, true))
        m_listTenders->addItem(line);
    QStringList said;
    if (!m_aaShares.empty()) {
        QStringList shares;
        for (double s : m_aaShares)
            shares << Money::format(s);
        // The guest's turn follows from the shares left: of 3 guests with 2 shares left, the
        // second is next.
        said << u"AA %1 人：第 %2 位付 %3 元（还有 %4）"_s.arg(m_aaGuests)
                    .arg(m_aaGuests - int(m_aaShares.size()) + 1)
                    .arg(Money::format(m_aaShares.front()), shares.join(u" / "_s));
    }
    if (!m_tenders.empty()) {
        // With the cash typed in 实收 that has no way pressed yet.
        const OrderPayment p = Payment();
        const double still = std::max(0.0, cent(m_dDue - p.Paid()));
        said << (still > 0.0 ? u"还差 %1 元"_s.arg(Money::format(still)) : u"已收齐"_s);
        m_strPaid = Money::format(p.CashReceived());
        m_strChange = Money::format(p.Change());
        if (still <= 0.0)
            m_editChange->setText(m_strChange);
        else
            m_editChange->clear();
    }
    m_labelStillDue->setText(said.join(u"\n"_s));
}

// Builds the payment afresh from the tenders and the text in 实收 without changing the dialog, so it
// can be called for display, receipt and books alike. With tenders taken and nothing typed it
// holds just those, even if they do not cover the bill.
OrderPayment CDlgPrint::Payment() const
{
    OrderPayment p;
    p.order = m_settled.order.number;
    p.table = m_settled.table;
    p.who = Operator::current();
    p.time = QDateTime::currentDateTime();
    p.tenders = m_tenders;
    const double still = m_tenders.empty() ? m_dDue : StillDue();
    double cash = 0.0;
    const QString typed = m_editPaid->text().trimmed();
    // Text that is no number, or comes to zero, adds nothing, and neither does cash typed after
    // the tenders have covered the bill.
    if (!typed.isEmpty() && Money::parse(typed, cash) && Money::shown(cash) > 0.0 && still > 0.0) {
        cash = Money::shown(cash);
        // With 40 still due and 50 typed, 40 is applied and 10 is change; with 30 typed, all 30 is
        // applied and 10 stays due.
        const double applied = std::min(cash, still);
        p.tenders.push_back({CPayments::Cash(), applied, cash, cent(cash - applied)});
    } else if (m_tenders.empty()) {
        // Nothing typed, nothing taken: the amount due, paid as it is.
        p.tenders.push_back({CPayments::Cash(), m_dDue, m_dDue, 0.0});
    }
    return p;
}

// An empty result means there is nothing to tell beyond the usual paid and change figures; the
// dialog's own list passes always to see a single cash tender too.
QStringList CDlgPrint::TenderLines(const OrderPayment &p, bool always)
{
    QStringList lines;
    // Plain cash is told by 实收 and 找零 as ever.
    if (!always && (p.tenders.empty() || (p.tenders.size() == 1 && p.tenders.front().way == CPayments::Cash())))
        return lines;
    for (const Tender &t : p.tenders) {
        if (t.way == CPayments::Cash())
            lines << u"现金 实收 %1 元 找零 %2 元"_s.arg(Money::format(t.received), Money::format(t.change));
        else
            lines << u"%1 %2 元"_s.arg(t.way, Money::format(t.amount));
    }
    return lines;
}

// True also when there is nothing to store, since the preview and print handlers go on only after
// true.
bool CDlgPrint::RecordPayment()
{
    if (m_bReprint || m_bUndone || !m_bFilled)
        return true;
    const OrderPayment p = Payment();
    // Printing and then closing stores the payment once. A tender added in between makes the lists
    // differ, and the whole payment is recorded again. The time is left out of the comparison
    // because Payment() takes a new one at each call.
    if (m_recorded && sameTenders(m_recorded->tenders, p.tenders))
        return true;
    if (!CPayments(COrderBook().Connection()).Record(p)) {
        Ui::messageBox(u"编号 %1 的单已不是已结账的单（在别处撤销或删除了），收款没有记入账本。"_s.arg(p.order),
                       QMessageBox::Ok, this);
        return false;
    }
    // Set only after the books accepted it, so a refused payment is tried again at the next print
    // or close.
    m_recorded = p;
    return true;
}

// OnUndoSettle sets m_bUndone before it calls reject(), which ends up here, so the reopened order
// gets no payment.
void CDlgPrint::done(int result)
{
    // Closing is when the money is in: what was taken goes into the books with the order.
    if (isVisible() && !m_bReprint && !m_bUndone)
        Ui::guarded([this] { RecordPayment(); }, this);
    // The dialog closes whether or not the payment was stored; a refusal or error has been told by
    // then.
    QDialog::done(result);
}
