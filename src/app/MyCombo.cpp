#include "MyCombo.h"

#include "FormExchange.h"
#include "MyEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>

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
    // Nor does the list window follow each change of the box's colours, which the box would
    // otherwise pass it twice (inherited and set): it takes them when it opens.
    view()->window()->setAttribute(Qt::WA_WindowPropagation, false);
    connect(this, &QComboBox::currentTextChanged, this, &CMyCombo::recolour);
    connect(this, &QComboBox::editTextChanged, this, &CMyCombo::recolour);
    recolour();
}

CMyCombo *CMyCombo::QuantityBox(QWidget *parent, int width)
{
    auto *box = new CMyCombo(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 0; n <= 9; ++n)
        box->addItem(QString::number(n));
    box->setFixedWidth(width);
    Dx::numberFont(box);
    return box;
}

void CMyCombo::AddOne(QComboBox *box)
{
    const qint64 next = qMin<qint64>(qint64(Dx::decimalPrefix(box->currentText())) + 1, INT_MAX);
    box->setEditText(QString::number(next));
}

QColor CMyCombo::currentBrushColor() const
{
    return isEditable() ? lineEdit()->palette().color(QPalette::Base) : palette().color(QPalette::Button);
}

void CMyCombo::recolour()
{
    m_strText = currentText();
    const QColor brush = CMyEdit::IsZero(m_strText) ? kZero : kNonZero;
    if (brush == m_brush)
        return;
    m_brush = brush;
    QPalette p = palette();
    // Base colours the edit part, Button the face of a box that cannot be typed in.
    p.setColor(QPalette::Base, brush);
    p.setColor(QPalette::Button, brush);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    setPalette(p);
}

void CMyCombo::showPopup()
{
    // The list window takes the box's palette now, as the box would have given it at
    // each change of colour.
    if (m_bListPaletteStale) {
        m_bListPaletteStale = false;
        QEvent change(QEvent::PaletteChange);
        QComboBox::changeEvent(&change);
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
        edit->setPalette(palette());
    QWidget::changeEvent(event);
}

void CMyCombo::paintEvent(QPaintEvent *event)
{
    if (currentText() != m_strText)
        recolour();
    QComboBox::paintEvent(event);
}
