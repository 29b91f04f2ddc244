/*
 * Lays out the expense items in five framed grids and leaves the making of each item's controls to
 * a callback, so that two pages can share the layout while using different widgets. The callback
 * is called in item order with the frame that should be the parent. The finished row has no
 * parent, and the caller has to add it to a layout of its own.
 */
#include "ExpenseGroups.h"

#include "Catalogue.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace ExpenseGroups {

QLineEdit *readOnly(QLineEdit *edit, int id)
{
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    // Keeps the tab key and clicks from stopping at a box that cannot be edited.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QHBoxLayout *build(QWidget *page, const QString (&captions)[4], const int (&captionIds)[4],
                   QLineEdit *(&captionEdits)[4], const QString &amountHeader, const ItemMaker &makeItem)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (int group = 0; group < kGroups; ++group) {
        auto *frame = new QFrame(page);
        frame->setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(3);
        if (group < 4) {
            captionEdits[group] = readOnly(new QLineEdit(captions[group], frame), captionIds[group]);
            captionEdits[group]->setAlignment(Qt::AlignCenter);
            grid->addWidget(captionEdits[group], 0, 0);
        } else {
            auto *caption = new QLabel(u"其它"_s, frame);
            // The first caption edit exists by now because the captioned groups are built before
            // this one.
            caption->setAlignment(Qt::AlignCenter);
            // As tall as a caption edit, so that the lines of all groups stand level.
            caption->setMinimumHeight(captionEdits[0]->sizeHint().height());
            grid->addWidget(caption, 0, 0);
        }
        grid->addWidget(new QLabel(amountHeader, frame), 0, 1, Qt::AlignCenter);
        grid->addWidget(new QLabel(u"数量"_s, frame), 0, 2, Qt::AlignCenter);

        // Groups take eight items each: group 2 starts at 17 and ends at 24. The last group starts
        // at 33 and runs to the final slot.
        const int first = group * 8 + 1;
        const int last = group < 4 ? first + 7 : Catalogue::kSlots;
        for (int item = first; item <= last; ++item) {
            const Item controls = makeItem(item, frame);
            const int line = item - first + 1;
            grid->addWidget(controls.name, line, 0);
            grid->addWidget(controls.amount, line, 1);
            grid->addWidget(controls.count, line, 2);
        }
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(9, 1);
        row->addWidget(frame, 1);
    }
    return row;
}

} // namespace ExpenseGroups
