#pragma once

#include "ADDdlg.h"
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

} // namespace OrderingControls
