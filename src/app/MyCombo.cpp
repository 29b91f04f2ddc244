#include "MyCombo.h"

#include "FormExchange.h"
#include "MyEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <climits>

namespace {
const QColor kZero(0, 255, 0);
const QColor kNonZero(255, 255, 0);
} // namespace

CShutListCombo::CShutListCombo(QWidget *parent)
    : QComboBox(parent)
{
    // Kept off while shut, which Qt then passes by when the box is switched.
    view()->window()->setEnabled(false);
}

void CShutListCombo::showPopup()
{
    view()->window()->setEnabled(true);
    QComboBox::showPopup();
}

void CShutListCombo::hidePopup()
{
    QComboBox::hidePopup();
    view()->window()->setEnabled(false);
}

CMyCombo::CMyCombo(QWidget *parent)
    : CShutListCombo(parent)
{
    // The list would inherit the box's colours; pin the normal ones of the roles we change.
    QPalette normal = QApplication::palette(view());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Text, QPalette::ButtonText})
            normal.setBrush(group, role, normal.brush(group, role));
    view()->setPalette(normal);
    // Neither does the list window follow each change of the box's colours, which the box
    // would otherwise pass it twice (inherited and set): it takes them when it opens.
    view()->window()->setAttribute(Qt::WA_WindowPropagation, false);
    connect(this, &QComboBox::currentTextChanged, this, &CMyCombo::recolour);
    connect(this, &QComboBox::editTextChanged, this, &CMyCombo::recolour);
    recolour();
}

CMyCombo *CMyCombo::QuantityBox(QWidget *parent, int width)
{
    auto *box = new CMyCombo(parent);
    box->setEditable(true);
    box->recolour();
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 0; n <= 9; ++n)
        box->addItem(QString::number(n));
    box->setFixedWidth(width);
    Dx::numberFont(box);
    return box;
}

void CMyCombo::AddOne(QComboBox *box)
{
    // Added in 64 bits so that the largest int stays at INT_MAX instead of overflowing; "3"
    // becomes 4, and a text without a number becomes 1.
    const qint64 next = qMin<qint64>(qint64(Dx::decimalPrefix(box->currentText())) + 1, INT_MAX);
    box->setEditText(QString::number(next));
}

QColor CMyCombo::currentBrushColor() const
{
    return isEditable() ? lineEdit()->palette().color(QPalette::Base) : palette().color(QPalette::Button);
}

QPalette CMyCombo::coloured(QPalette p) const
{
    // Base colours the edit part, Button the face of the box.
    p.setColor(QPalette::Base, m_brush);
    p.setColor(QPalette::Button, m_brush);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    return p;
}

void CMyCombo::recolour()
{
    m_strText = currentText();
    const QColor brush = CMyEdit::IsZero(m_strText) ? kZero : kNonZero;
    QLineEdit *edit = lineEdit();
    if (brush == m_brush && edit == m_colouredEdit)
        return;
    m_brush = brush;
    m_bListPaletteStale = true;
    if (!edit) {
        setPalette(coloured(palette()));
        return;
    }
    // An editable box: its edit part carries the colours, and the face takes them as it is
    // painted. A palette of the box's own would pass each change through the edit part
    // and the drop-down list a second time.
    if (edit != m_colouredEdit) {
        m_colouredEdit = edit;
        if (testAttribute(Qt::WA_SetPalette))
            setPalette(QPalette());
    }
    edit->setPalette(coloured(palette()));
    update();
}

void CMyCombo::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (m_colouredEdit)
        option->palette = coloured(option->palette);
}

void CMyCombo::showPopup()
{
    // The list window takes the box's palette now, as the box would have given it at
    // each change of colour.
    if (m_bListPaletteStale) {
        m_bListPaletteStale = false;
        QEvent change(QEvent::PaletteChange);
        QComboBox::changeEvent(&change);
        if (QLineEdit *edit = lineEdit()) {
            edit->setPalette(coloured(palette()));
            QStyleOptionComboBox option;
            initStyleOption(&option);
            if (!style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this))
                view()->window()->setPalette(coloured(palette()));
        }
    }
    CShutListCombo::showPopup();
}

void CMyCombo::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::PaletteChange) {
        QComboBox::changeEvent(event);
        return;
    }
    // The edit part, which is seen, follows at once; the drop-down list when it opens.
    m_bListPaletteStale = true;
    if (QLineEdit *edit = lineEdit())
        edit->setPalette(m_colouredEdit ? coloured(palette()) : palette());
    QWidget::changeEvent(event);
}

void CMyCombo::paintEvent(QPaintEvent *event)
{
    if (currentText() != m_strText)
        recolour();
    QComboBox::paintEvent(event);
    if (hasFocus())
        FocusFrame::paint(this);
}

void CMyCombo::focusInEvent(QFocusEvent *event)
{
    CShutListCombo::focusInEvent(event);
    update();
}

void CMyCombo::focusOutEvent(QFocusEvent *event)
{
    CShutListCombo::focusOutEvent(event);
    update();
}
