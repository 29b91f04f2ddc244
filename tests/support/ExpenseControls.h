#pragma once

#include "ADDdlg1.h"
#include "PageControls.h"
#include "ReportList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

// The controls of the expense pages "支出记账" and "支出情况" by their object names.
namespace ExpenseControls {

using PageControls::control;

// The records page's list of expenses.
template<class P>
CReportList *expenseList(const P &page)
{
    return control<CReportList>(page, 1005);
}
template<class P>
QPushButton *button(const P &page, int id)
{
    return control<QPushButton>(page, id);
}
// The records page's count of listed expenses.
template<class P>
QLineEdit *countBox(const P &page)
{
    return control<QLineEdit>(page, 1048);
}
// The entry page's day and note.
template<class P>
QDateEdit *dateBox(const P &page)
{
    return control<QDateEdit>(page, 1753);
}
template<class P>
QLineEdit *noteBox(const P &page)
{
    return control<QLineEdit>(page, 1271);
}

} // namespace ExpenseControls
