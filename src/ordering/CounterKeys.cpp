#include "CounterKeys.h"

#include "ADDdlg.h"
#include "FormExchange.h"
#include "ReportList.h"
#include "Ui.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// A button's key: pressed only while the button is offered, as a click would be.
bool pressOffered(QPushButton *b, bool offered)
{
    if (!offered || !b->isEnabled())
        return false;
    b->click();
    return true;
}

void tip(QPushButton *b, const QString &key)
{
    b->setToolTip(u"%1（快捷键 %2）"_s.arg(b->text(), key));
}

} // namespace

CCounterKeys::CCounterKeys(CADDdlg *page)
    : QObject(page)
    , m_page(page)
{
    bind(Qt::Key_F2, &CCounterKeys::OnStartKey);
    bind(Qt::Key_F3, &CCounterKeys::OnFinishKey);
    bind(Qt::Key_F4, &CCounterKeys::OnSettleKey);
    bind(Qt::Key_F5, &CCounterKeys::OnOtherKey);
    bind(Qt::Key_F6, &CCounterKeys::OnListKey);
    bind(Qt::Key_F8, &CCounterKeys::OnDeleteKey);
    bind(Qt::Key_F9, &CCounterKeys::OnBeginModifyKey);
    bind(Qt::Key_F10, &CCounterKeys::OnShowTotalKey);
    bind(Qt::Key_Escape, &CCounterKeys::OnClearKey);

    tip(page->m_btnStart, u"F2"_s);
    tip(page->m_btnFinish, u"F3"_s);
    tip(page->m_btnFinishModify, u"F3"_s);
    tip(page->m_btnFinishCorrection, u"F3"_s);
    tip(page->m_btnBeginModify, u"F9"_s);
    tip(page->m_btnShowTotal, u"F10"_s);
    tip(page->m_btnSettle, u"F4"_s);
    tip(page->m_btnOther, u"F5"_s);
    tip(page->m_btnDelete, u"F8"_s);
    page->m_listOrders->setToolTip(u"点菜记录表（快捷键 F6）：方向键选择，Enter 或双击载入"_s);
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        // Return presses the button that has the focus.
        if (b->focusPolicy() != Qt::NoFocus)
            b->setAutoDefault(true);
    }
    for (int slot = 1; slot <= COrder::kLastDish; ++slot) {
        QComboBox *box = page->m_slots[slot].qty;
        box->installEventFilter(this);
        box->setToolTip(u"键入数字替换数量（-3 为负数），+ / - 或 ↑ / ↓ 加减一份，Tab 到下一个"_s);
    }
    page->m_comboTable->setToolTip(u"桌号：键入 5 即为“5号”，Tab 到第一个数量"_s);
    page->m_comboTable->installEventFilter(this);
}

void CCounterKeys::WatchTablePopup(QComboBox *box)
{
    // Tab while the box offers its tables goes on to the first quantity, taking the table.
    QCompleter *completer = box->completer();
    if (!completer || completer->completionMode() == QCompleter::InlineCompletion)
        return;
    QAbstractItemView *popup = completer->popup(); // made now if need be: this filter then runs before the completer's
    if (popup == m_tablePopup)
        return;
    m_tablePopup = popup;
    // A click outside the offer is not swallowed with it: this filter hands it on itself.
    popup->setAttribute(Qt::WA_NoMouseReplay);
    popup->installEventFilter(this);
}

void CCounterKeys::TakeOfferedTable()
{
    QComboBox *table = m_page->m_comboTable;
    const QModelIndex chosen = m_tablePopup->currentIndex();
    m_tablePopup->hide();
    if (chosen.isValid())
        table->setEditText(chosen.data().toString());
    CompleteTable(table);
}

bool CCounterKeys::ClickPastOffer(QMouseEvent *press)
{
    if (m_tablePopup->rect().contains(press->position().toPoint()))
        return false; // a table of the offer: the completer takes it
    const QPoint global = press->globalPosition().toPoint();
    TakeOfferedTable();
    QWidget *top = m_page->window();
    QWidget *target = top->childAt(top->mapFromGlobal(global));
    if (!target || !target->isEnabled() || !top->windowHandle())
        return true;
    // The focus follows the click as the click would have given it.
    for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    // Through the window, as the windowing system gives a press: the release that follows
    // then goes where the press went.
    const QPointF at = top->windowHandle()->mapFromGlobal(press->globalPosition());
    QMouseEvent replay(QEvent::MouseButtonPress, at, at, press->globalPosition(), press->button(), press->buttons(),
                       press->modifiers(), press->pointingDevice());
    QCoreApplication::sendEvent(top->windowHandle(), &replay);
    return true;
}

void CCounterKeys::CompleteTable(QComboBox *box)
{
    // What is typed stands for the table it names: "12" is "12号", and otherwise the first
    // table whose name begins with it, as the box's inline completion gave it ("5" is "5号").
    // A name of no table is kept as typed.
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty() || box->findText(typed, Qt::MatchFixedString) >= 0) {
        if (typed != box->currentText())
            box->setEditText(typed);
        return;
    }
    int found = box->findText(typed + u"号"_s, Qt::MatchFixedString);
    if (found < 0)
        found = box->findText(typed, Qt::MatchStartsWith);
    if (found >= 0)
        box->setEditText(box->itemText(found));
}

bool CCounterKeys::IsShopTable(const QComboBox *box, const QString &table)
{
    // With no table list at all there is nothing to hold a name against.
    return table.isEmpty() || box->count() == 0 || box->findText(table, Qt::MatchFixedString) >= 0;
}

void CCounterKeys::bind(int key, void (CCounterKeys::*action)())
{
    auto *shortcut = new QShortcut(QKeySequence(key), m_page);
    // The page's keys, while the page is the one shown.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] { (this->*action)(); });
}

bool CCounterKeys::press(COrderingState::Button b)
{
    return pressOffered(m_page->m_buttons[b], m_page->m_state.Offers(b));
}

void CCounterKeys::OnStartKey() { press(COrderingState::Start); }

void CCounterKeys::OnFinishKey()
{
    if (!press(COrderingState::Finish) && !press(COrderingState::FinishModify))
        press(COrderingState::FinishCorrection);
}

void CCounterKeys::LoadHighlighted()
{
    // A row chosen in the list by the arrows is the order the key means: loaded first, as
    // Enter or a click loads it. Several chosen (the orders of one table) leave it to the cashier.
    CReportList *list = m_page->m_listOrders;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.size() != 1 || list->GetItemData(rows.first().row()) == m_page->m_state.LoadedId())
        return;
    Ui::guarded([this] { m_page->OnListClick(); }, m_page);
}

void CCounterKeys::OnSettleKey()
{
    LoadHighlighted();
    press(COrderingState::Settle);
}

void CCounterKeys::OnOtherKey() { pressOffered(m_page->m_btnOther, m_page->m_state.Row().other); }

void CCounterKeys::OnDeleteKey()
{
    LoadHighlighted();
    press(COrderingState::Delete);
}

void CCounterKeys::OnBeginModifyKey()
{
    LoadHighlighted();
    press(COrderingState::BeginModify);
}

void CCounterKeys::OnShowTotalKey()
{
    LoadHighlighted();
    press(COrderingState::ShowTotal);
}

void CCounterKeys::OnListKey()
{
    CReportList *list = m_page->m_listOrders;
    // Where the tables panel stands in its place, the list comes forward first.
    if (!list->isVisible()) {
        if (auto *toList = m_page->findChild<QPushButton *>(u"showOrderList"_s); toList && toList->isVisible())
            toList->click();
    }
    list->setFocus(Qt::ShortcutFocusReason);
    // With none chosen, the order taken last: the one most often settled next.
    if (list->GetItemCount() > 0 && list->GetFirstSelected() < 0)
        list->setCurrentIndex(list->model()->index(list->GetItemCount() - 1, 0));
}

void CCounterKeys::OnClearKey()
{
    if (m_page->HasUnsavedChanges()
        && Ui::messageBox(u"清空表单吗？当前点菜尚未保存，改动将放弃。"_s, QMessageBox::Yes | QMessageBox::No, m_page)
            != QMessageBox::Yes)
        return;
    Ui::guarded([this] { m_page->ResetToIdle(); }, m_page);
    m_page->m_btnStart->setFocus(Qt::ShortcutFocusReason);
}

bool CCounterKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tablePopup && event->type() == QEvent::MouseButtonPress)
        return ClickPastOffer(static_cast<QMouseEvent *>(event));
    if (watched == m_tablePopup && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            QComboBox *table = m_page->m_comboTable;
            TakeOfferedTable();
            QCoreApplication::postEvent(table, new QKeyEvent(QEvent::KeyPress, key, static_cast<QKeyEvent *>(event)->modifiers()));
            return true;
        }
        return false;
    }
    auto *box = qobject_cast<QComboBox *>(watched);
    if (box && box == m_page->m_comboTable) {
        if (event->type() == QEvent::FocusIn)
            WatchTablePopup(box);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                if (m_tablePopup && m_tablePopup->isVisible())
                    m_tablePopup->hide();
                CompleteTable(box);
            }
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && box->isEnabled())
                CompleteTable(box);
        }
        return QObject::eventFilter(watched, event);
    }
    if (box && event->type() == QEvent::KeyPress)
        return QuantityKey(box, static_cast<QKeyEvent *>(event));
    if (box && event->type() == QEvent::FocusOut && m_afterMinus == box)
        m_afterMinus = nullptr;
    if (box && event->type() == QEvent::FocusIn && box->lineEdit()) {
        // Reached by Tab, the box shows its quantity selected: the next digit replaces it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
            || reason == Qt::OtherFocusReason)
            box->lineEdit()->selectAll();
    }
    return QObject::eventFilter(watched, event);
}

bool CCounterKeys::QuantityKey(QComboBox *box, QKeyEvent *key)
{
    // A minus just pressed in this box: a digit now begins a negative quantity ("-3").
    const bool afterMinus = m_afterMinus == box;
    m_afterMinus = nullptr;
    QLineEdit *edit = box->lineEdit();
    if (!edit || !box->isEnabled() || (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
        return false;
    const QString text = key->text();
    int step = 0;
    if (text == u"+"_s || key->key() == Qt::Key_Up)
        step = 1;
    else if (text == u"-"_s || key->key() == Qt::Key_Down)
        step = -1;
    if (step != 0) {
        // Up and Down too, which would otherwise take the list's next entry for the quantity.
        const qint64 next = qint64(Dx::decimalPrefix(box->currentText())) + step;
        box->setEditText(QString::number(qBound(qint64(INT_MIN), next, qint64(INT_MAX))));
        edit->selectAll();
        if (text == u"-"_s)
            m_afterMinus = box;
        return true;
    }
    if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        if (afterMinus) {
            box->setEditText(u"-"_s + text);
            return true;
        }
        // A digit on a shown "0" or on the selected quantity replaces it; after that, digits add up.
        if (edit->text() == u"0"_s || edit->selectedText() == edit->text()) {
            box->setEditText(text);
            return true;
        }
    }
    return false;
}
