/*
 * Colours a number field by its text and by whether it can be typed in, and draws the frame that
 * marks the focus. Text, read-only and enabled changes all lead to recolour(), which sets the
 * palette only when the colour differs. Painting compares the text once more, then draws the frame
 * on top.
 */
#include "MyEdit.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
const QColor kZeroEditable(0, 255, 0);
const QColor kNonZeroEditable(255, 255, 0);
const QColor kZeroReadOnly(100, 200, 100);
const QColor kNonZeroReadOnly(200, 200, 100);
} // namespace

namespace FocusFrame {

QColor colour() { return QColor(0, 0, 200); }

void paint(QWidget *w)
{
    QPainter painter(w);
    painter.setPen(QPen(colour(), kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // With kWidth 3 the inset is 1: on a 100 by 30 box the line runs from (1, 1) to (98, 28), so
    // the pen's outer pixels still fall inside the widget.
    const int inset = kWidth / 2;
    painter.drawRect(QRectF(w->rect()).adjusted(inset, inset, -inset - 1, -inset - 1));
}

} // namespace FocusFrame

CMyEdit::CMyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CMyEdit::recolour);
    recolour();
}

bool CMyEdit::IsZero(const QString &text)
{
    return text == u"0"_s || text == u"0.0"_s;
}

void CMyEdit::recolour()
{
    // Recorded before the early return, or paintEvent would call this again at each repaint.
    m_strText = text();
    const bool zero = IsZero(m_strText);
    const QColor brush = (isReadOnly() || !isEnabled()) ? (zero ? kZeroReadOnly : kNonZeroReadOnly)
                                                        : (zero ? kZeroEditable : kNonZeroEditable);
    if (brush == m_brush)
        return;
    m_brush = brush;
    QPalette p = palette();
    // Every colour group: the brush already tells editable from read-only or disabled.
    p.setColor(QPalette::Base, brush);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void CMyEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange)
        recolour();
}

void CMyEdit::paintEvent(QPaintEvent *event)
{
    // A text set with signals blocked still gets its colour before it is seen.
    if (text() != m_strText)
        recolour();
    QLineEdit::paintEvent(event);
    if (hasFocus() && !isReadOnly())
        FocusFrame::paint(this);
}
