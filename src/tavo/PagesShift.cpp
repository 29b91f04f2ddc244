/*
 * Adds a shift hand-over button to the ordering page; each click builds a new dialog on the books'
 * connection and runs it modally over that page.
 */
#include "PagesShift.h"

#include "ADDdlg.h"
#include "OrderBook.h"
#include "Shiftdlg.h"
#include "Ui.h"

#include <QKeySequence>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ShiftButton {

void Add(CADDdlg *ordering)
{
    auto *button = new QPushButton(u"交班"_s);
    button->setObjectName(u"3490"_s);
    button->setAutoDefault(false);
    // F12: the order keys take F2 to F10, 备注 F11.
    button->setShortcut(QKeySequence(Qt::Key_F12));
    button->setToolTip(u"交班（F12）：结束本班，点清现金，打印交班单"_s);
    ordering->AddPageButton(button);
    // With ordering as the context object, the connection ends when the page is destroyed.
    QObject::connect(button, &QPushButton::clicked, ordering, [ordering] {
        Ui::guarded([ordering] {
            CShiftdlg dialog(COrderBook().Connection(), ordering);
            Ui::execModal(&dialog);
        }, ordering);
    });
}

} // namespace ShiftButton
