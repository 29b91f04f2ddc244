/*
 * Builds the widgets the administration dialogs have in common. The free functions make numbered
 * edits, the button row and the scrolling form, and open the names only when the row layout check
 * finds no problem. CSlotColumns spreads the lines of a slot list over five frames, taking each
 * line's widgets from the caller's factory; heads and extra widgets are added once the lines
 * stand. CScrollPane wraps a large form and sets its own scroll steps again after events in which
 * the base class may replace them.
 */
#include "AdminParts.h"

#include "Catalogue.h"
#include "ScreenSize.h"
#include "Ui.h"
#include "XMset.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace AdminParts {

QLineEdit *edit(int id, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    return e;
}

QLineEdit *passwordEdit(int id, QWidget *parent)
{
    QLineEdit *e = edit(id, parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QLineEdit *nameEdit(int id, int width, QWidget *parent)
{
    QLineEdit *e = edit(id, parent);
    e->setFixedWidth(width);
    return e;
}

QLineEdit *captionEdit(int id, const QString &text, QWidget *parent)
{
    QLineEdit *e = edit(id, parent);
    e->setText(text);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

void keepPlace(QWidget *w)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

QPushButton *addOkCancel(QDialog *dialog, QBoxLayout *into, const QString &okText)
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    into->addLayout(Ui::okCancelRow(dialog, ok, okText, cancel, u"取消"_s));
    return ok;
}

bool openNames(QDialog *dialog, CXMset &names)
{
    // Checked before the set is touched: on a refusal names stays as it was. A set still open from
    // an earlier call is closed below, so the same one can be passed again.
    const QString problem = Catalogue::checkLayout();
    if (!problem.isEmpty()) {
        Ui::messageBox(problem, QMessageBox::Ok, dialog);
        return false;
    }
    if (names.IsOpen())
        names.Close();
    names.Open(CRecordset::snapshot, Catalogue::namesStatement());
    return true;
}

CScrollPane *scrolledForm(QDialog *dialog, QWidget *content, const QString &okText, std::function<void()> onOk)
{
    // The dialog must not have a layout yet, as Qt installs only the first.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(6, 6, 6, 8);
    auto *scroll = new CScrollPane(content, dialog);
    layout->addWidget(scroll, 1);
    QPushButton *ok = addOkCancel(dialog, layout, okText);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, onOk = std::move(onOk)] { Ui::guarded(onOk, dialog); });
    // Comes last, when the pane and the buttons already count in the dialog's size.
    fitScreen(dialog);
    return scroll;
}

void fitScreen(QDialog *dialog) { ScreenSize::FitDialog(dialog); }

} // namespace AdminParts

CSlotColumns::CSlotColumns(const LineFactory &line, QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(2);
    for (int c = 0; c < kColumns; ++c) {
        auto *frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *lines = new QVBoxLayout(frame);
        lines->setContentsMargins(4, 4, 4, 4);
        lines->setSpacing(2);
        m_frames[c] = frame;
        m_lines[c] = lines;
        m_grid->addWidget(frame, 1, c);
    }
    // The frames must exist by now, because the factory gets one as parent. Ascending slots stack
    // from top to bottom in their column.
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        const int c = columnOf(slot);
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (QWidget *w : line(slot, m_frames[c]))
            row->addWidget(w);
        m_lines[c]->addLayout(row);
    }
    for (QVBoxLayout *lines : m_lines)
        lines->addStretch();
    // Column 5, one past the frames, takes the spare width and keeps the frames together at the
    // left.
    m_grid->setColumnStretch(kColumns, 1);
}

// Groups 1 to 4 become columns 0 to 3; group 0 becomes column 4.
int CSlotColumns::columnOf(int slot)
{
    const int group = Catalogue::groupOf(slot);
    return group == 0 ? 4 : group - 1;
}

// Slot 12 gives 11 % 8 = 3, slot 35 gives 35 - 33 = 2.
int CSlotColumns::lineOf(int slot) { return slot <= 32 ? (slot - 1) % 8 : slot - 33; }

void CSlotColumns::setHead(int column, QWidget *head)
{
    head->setParent(this);
    m_grid->addWidget(head, 0, column);
}

void CSlotColumns::insertAbove(int slot, QWidget *widget)
{
    const int c = columnOf(slot);
    widget->setParent(m_frames[c]);
    // Earlier inserts stand above earlier lines: count them in.
    int index = 0;
    for (int line = 0; index < m_lines[c]->count() && line < lineOf(slot); ++index) {
        if (m_lines[c]->itemAt(index)->layout())
            ++line;
    }
    m_lines[c]->insertWidget(index, widget);
}

CScrollPane::CScrollPane(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The dialog's colours show through.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The area takes ownership of content and filters its events, which brings content's resizes
    // to eventFilter().
    setWidget(content);
    verticalScrollBar()->setSingleStep(kLineStep);
    keepSteps();
}

// The width includes the vertical bar, so that its appearing does not call for a horizontal one as
// well.
QSize CScrollPane::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return content + QSize(frame + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), frame);
}

bool CScrollPane::event(QEvent *e)
{
    // The base class goes first, since handling a layout request resets the page step: a view 400
    // high would leave it at 400.
    const bool done = QScrollArea::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::StyleChange)
        keepSteps();
    return done;
}

bool CScrollPane::eventFilter(QObject *watched, QEvent *e)
{
    const bool done = QScrollArea::eventFilter(watched, e);
    if (e->type() == QEvent::Resize)
        keepSteps();
    return done;
}

void CScrollPane::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    keepSteps();
}

void CScrollPane::keepSteps()
{
    verticalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setPageStep(kPageStep);
}
