#pragma once

#include "ADDdlg.h"
#include "Order.h"
#include "addcd2.h"
#include "PageControls.h"
#include "ReportList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>


// The controls of the ordering page "点菜结账" by their object names (resource numbers).
namespace OrderingControls {

using PageControls::control;

// The list of open orders.
template<class P>
CReportList *orderList(const P &page)
{
    return control<CReportList>(page, 1464);
}
// A menu slot's "+1" button, quantity box and price box.
template<class P>
QPushButton *slotButton(const P &page, int slot)
{
    return control<QPushButton>(page, CADDdlg::ButtonId(slot));
}
template<class P>
QComboBox *slotQty(const P &page, int slot)
{
    return control<QComboBox>(page, CADDdlg::QuantityId(slot));
}
template<class P>
QLineEdit *slotPrice(const P &page, int slot)
{
    return control<QLineEdit>(page, CADDdlg::PriceId(slot));
}

// A slot of the extra-dish picker "其它菜单": group 2's amount lines have a name box and no
// button.
struct PickerSlot
{
    QPushButton *button = nullptr;
    QLineEdit *name = nullptr;
    QComboBox *qty = nullptr;
    QLineEdit *price = nullptr;
};
template<class P>
PickerSlot pickerSlot(const P &picker, int group, int slot)
{
    PickerSlot s;
    if (COrder::IsAmountLine(group, slot))
        s.name = control<QLineEdit>(picker, Caddcd2::NameId(slot));
    else
        s.button = control<QPushButton>(picker, Caddcd2::ButtonId(group, slot));
    s.qty = control<QComboBox>(picker, Caddcd2::QtyId(group, slot));
    s.price = control<QLineEdit>(picker, Caddcd2::PriceId(group, slot));
    return s;
}

} // namespace OrderingControls
