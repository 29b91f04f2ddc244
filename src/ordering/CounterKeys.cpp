#include "CounterKeys.h"

#include "ADDdlg.h"
#include "FormExchange.h"
#include "ReportList.h"
#include "Ui.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// A button's key: pressed only while the button is offered, as a click would be.
bool press(QPushButton *b)
{
    if (!b || b->isHidden() || !b->isEnabled())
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
    bind(Qt::Key_Escape, &CCounterKeys::OnClearKey);

    tip(page->m_btnStart, u"F2"_s);
    tip(page->m_btnFinish, u"F3"_s);
    tip(page->m_btnFinishModify, u"F3"_s);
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
        box->setToolTip(u"键入数字替换数量，+ / - 加减一份，Tab 到下一个"_s);
    }
    page->m_comboTable->setToolTip(u"桌号：键入 5 即为“5号”，Tab 到第一个数量"_s);
}

void CCounterKeys::bind(int key, void (CCounterKeys::*action)())
{
    auto *shortcut = new QShortcut(QKeySequence(key), m_page);
    // The page's keys, while the page is the one shown.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] { (this->*action)(); });
}

void CCounterKeys::OnStartKey() { press(m_page->m_btnStart); }

void CCounterKeys::OnFinishKey()
{
    if (!press(m_page->m_btnFinish))
        press(m_page->m_btnFinishModify);
}

void CCounterKeys::OnSettleKey() { press(m_page->m_btnSettle); }
void CCounterKeys::OnOtherKey() { press(m_page->m_btnOther); }
void CCounterKeys::OnDeleteKey() { press(m_page->m_btnDelete); }

void CCounterKeys::OnListKey()
{
    CReportList *list = m_page->m_listOrders;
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
    auto *box = qobject_cast<QComboBox *>(watched);
    if (box && event->type() == QEvent::KeyPress)
        return QuantityKey(box, static_cast<QKeyEvent *>(event));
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
    QLineEdit *edit = box->lineEdit();
    if (!edit || !box->isEnabled() || (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
        return false;
    const QString text = key->text();
    if (text == u"+"_s || text == u"-"_s) {
        const qint64 next = qint64(Dx::decimalPrefix(box->currentText())) + (text == u"+"_s ? 1 : -1);
        box->setEditText(QString::number(qBound(qint64(INT_MIN), next, qint64(INT_MAX))));
        edit->selectAll();
        return true;
    }
    if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        // A digit on a shown "0" or on the selected quantity replaces it; after that, digits add up.
        if (edit->text() == u"0"_s || edit->selectedText() == edit->text()) {
            box->setEditText(text);
            return true;
        }
    }
    return false;
}
