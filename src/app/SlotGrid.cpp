/*
 * Lays the slots of a page out as a row of framed grids, with a Shape for the measures and headers
 * and callbacks for the contents. For each group in turn, build() fills in a Group, then has the
 * caption made, adds the headers and asks for one line of controls per slot. Finished groups are
 * copied out to the caller on request. captionRow() supplies a ready caption callback, which
 * depends on that order.
 */
#include "SlotGrid.h"

#include "Catalogue.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace SlotGrid {

Shape orderShape(const QMargins &margins, int verticalSpacing, int spacing)
{
    Shape shape;
    shape.margins = margins;
    shape.verticalSpacing = verticalSpacing;
    shape.spacing = spacing;
    // Column 0 keeps its empty header, so its cell on the header row stays free for a caption.
    shape.headers[1] = QStringLiteral("数量");
    shape.headers[2] = QStringLiteral("单价");
    shape.headerAlignment = Qt::AlignHCenter;
    return shape;
}

Shape detailShape(const QMargins &margins, const QString &second, const QString &third)
{
    Shape shape;
    shape.margins = margins;
    shape.horizontalSpacing = 4;
    shape.verticalSpacing = 3;
    shape.frameStretch = 1;
    shape.stretchNames = true;
    shape.headers[1] = second;
    shape.headers[2] = third;
    return shape;
}

// The frames belong to page, but the returned row has no parent until the caller puts it into a
// layout.
QHBoxLayout *build(QWidget *page, const Shape &shape, const CaptionMaker &makeCaption, const SlotMaker &makeSlot,
                   Groups *groups)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(shape.spacing);
    for (int index = 0; index < kGroups; ++index) {
        Group group;
        group.index = index;
        group.first = index * kPerGroup + 1;
        // Index 1 gives 9..16; the last group starts at 4 * 8 + 1 = 33 and ends at the catalogue's
        // slot count instead of a full eight.
        group.last = index < kGroups - 1 ? group.first + kPerGroup - 1 : Catalogue::kSlots;
        group.headerRow = shape.captionAbove ? 1 : 0;
        group.frame = new QFrame(page);
        group.frame->setFrameShape(QFrame::StyledPanel);
        group.grid = new QGridLayout(group.frame);
        group.grid->setContentsMargins(shape.margins);
        group.grid->setHorizontalSpacing(shape.horizontalSpacing);
        group.grid->setVerticalSpacing(shape.verticalSpacing);
        if (makeCaption)
            makeCaption(group);
        for (int column = 0; column < 3; ++column) {
            if (!shape.headers[column].isEmpty())
                group.grid->addWidget(new QLabel(shape.headers[column], group.frame), group.headerRow, column,
                                      shape.headerAlignment);
        }
        // Without a caption row, slot 12 of group 9..16 lands in row 0 + 1 + 12 - 9 = 4.
        for (int slot = group.first; slot <= group.last; ++slot)
            makeSlot(group, slot);
        if (shape.stretchNames)
            group.grid->setColumnStretch(0, 1);
        // Below a full group's lines, so that short groups keep their lines at the top.
        group.grid->setRowStretch(group.headerRow + 1 + kPerGroup, 1);
        row->addWidget(group.frame, shape.frameStretch);
        if (groups)
            (*groups)[size_t(index)] = group;
    }
    if (shape.trailingStretch)
        row->addStretch();
    return row;
}

CaptionMaker captionRow(const QString (&captions)[4], const int (&ids)[4], QLineEdit *(&edits)[4],
                        const QString &fifth, Qt::Alignment alignment)
{
    // The arrays are captured by reference and must outlive the callback; fifth and alignment are
    // copied.
    return [&captions, &ids, &edits, fifth, alignment](const Group &group) {
        if (group.index < 4) {
            QLineEdit *edit = readOnly(new QLineEdit(captions[group.index], group.frame), ids[group.index]);
            if (alignment)
                edit->setAlignment(alignment);
            // Stored at once, because the fifth group's label takes its height from edits[0];
            // groups must therefore be built in ascending order.
            edits[group.index] = edit;
            group.grid->addWidget(edit, 0, 0);
        } else {
            auto *caption = new QLabel(fifth, group.frame);
            if (alignment)
                caption->setAlignment(alignment);
            // As tall as a caption edit, so that the lines of all groups stand level.
            caption->setMinimumHeight(edits[0]->sizeHint().height());
            group.grid->addWidget(caption, 0, 0);
        }
    };
}

// The id becomes the object name in decimal. Returning the same edit lets a caller create, mark
// and place it in one expression.
QLineEdit *readOnly(QLineEdit *edit, int id)
{
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

} // namespace SlotGrid
