/*
 * Places three controls per item, made by the page's makeItem, into the grid that SlotGrid::build
 * lays out.
 */
#include "ExpenseGroups.h"

#include "SlotGrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace ExpenseGroups {

QHBoxLayout *build(QWidget *page, const QString (&captions)[4], const int (&captionIds)[4],
                   QLineEdit *(&captionEdits)[4], const QString &amountHeader, const ItemMaker &makeItem)
{
    const SlotGrid::Shape shape = SlotGrid::detailShape(QMargins(4, 4, 4, 4), amountHeader, u"数量"_s);
    // The lambda holds makeItem by reference, so it must not outlive this call. Controls are
    // created with group.frame as parent before they enter the grid, and group.row turns the item
    // number into the grid line they share.
    auto makeSlot = [&makeItem](const SlotGrid::Group &group, int item) {
        const Item controls = makeItem(item, group.frame);
        const int line = group.row(item);
        group.grid->addWidget(controls.name, line, 0);
        group.grid->addWidget(controls.amount, line, 1);
        group.grid->addWidget(controls.count, line, 2);
    };
    const auto makeCaption = SlotGrid::captionRow(captions, captionIds, captionEdits, u"其它"_s, Qt::AlignCenter);
    return SlotGrid::build(page, shape, makeCaption, makeSlot);
}

} // namespace ExpenseGroups
