#pragma once

#include "tavoView.h"

class CADDdlg;
class CBooksChanges;
class CJIBENdlg;
class CJIBENdlg1;
class CTabSheet;

// The program's assembly: which page stands under each tab of the main view, and how the
// pages tell one another what changed.
namespace Pages {

CTavoView::PageFactory factory();

// The ordering page beside the records page: new and corrected orders reach the records
// page (a corrected one brings it to the front of tabs, when given), a settled order goes
// to the checkout, and a new price row and a changed list of tables reach the ordering page.
// Other tills' changes to the books (a server's) reach the open-order list, the table
// overview and today's list; the watch that reports them is returned (owned by the ordering
// page), for whatever else lists the books to follow.
CBooksChanges *linkOrdering(CADDdlg *ordering, CJIBENdlg *records, CTabSheet *tabs);

// The expense records page follows other tills' changes to the books as today's list does.
void linkExpenses(CJIBENdlg1 *expenses, CBooksChanges *changes);

} // namespace Pages
