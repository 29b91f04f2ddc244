#pragma once

#include "tavoView.h"

#include <functional>

class BooksEvents;
class CADDdlg;
class CBooksChanges;
class CJIBENdlg;
class CJIBENdlg1;
class CTabSheet;
class COfflineTill;
class QMainWindow;

// The program's assembly: which page stands under each tab of the main view, and how the
// pages tell one another what changed.
namespace Pages {

CTavoView::PageFactory factory();

// The ordering page beside the records page, both on events (none: a hub of the ordering
// page's own): every order opened, settled, undone, corrected or deleted reaches
// today's list at once (a corrected one brings the records page to the front of tabs, when
// given), a settled order goes to the checkout, and a new price row and a changed list of
// tables reach the ordering page. Other tills' changes to the books (a server's) come to
// the hub from the watch returned (owned by the ordering page): the orders they name, or
// all; they reach the open-order list, the table overview and today's list.
CBooksChanges *linkOrdering(CADDdlg *ordering, CJIBENdlg *records, CTabSheet *tabs, BooksEvents *events = nullptr);

// The expense records page follows other tills' changes to the books that name no orders.
void linkExpenses(CJIBENdlg1 *expenses, BooksEvents *events);

// A till on a server goes on without it: the ordering page writes into the till's journal
// while offline, window's status bar says so and opens the list of conflicts, and every
// change takes a new copy of the books for the next time. Null for books on a file (or a
// journal that cannot be made, said once).
// The list of conflicts opens from the status bar for the owner (isOwner; none: anyone).
COfflineTill *linkOffline(CADDdlg *ordering, QMainWindow *window, BooksEvents *events,
                          std::function<bool()> isOwner = {});

} // namespace Pages
