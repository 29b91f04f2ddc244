#pragma once

#include "PageControls.h"
#include "ReportList.h"

#include <QLineEdit>
#include <QPushButton>

// The controls of the records page "营业情况" by their object names (resource numbers).
namespace RecordsControls {

using PageControls::control;

// Today's orders (1201) and the orders of a query (1202).
template<class P>
CReportList *todayList(const P &page)
{
    return control<CReportList>(page, 1201);
}
template<class P>
CReportList *queryList(const P &page)
{
    return control<CReportList>(page, 1202);
}
template<class P>
QPushButton *button(const P &page, int id)
{
    return control<QPushButton>(page, id);
}
template<class P>
QPushButton *button(const P &page, const char *name)
{
    return control<QPushButton>(page, name);
}
// The count of the listed orders.
template<class P>
QLineEdit *countBox(const P &page)
{
    return control<QLineEdit>(page, 1206);
}

} // namespace RecordsControls
