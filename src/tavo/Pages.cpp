#include "Pages.h"

#include "ADDdlg.h"
#include "ADDdlg1.h"
#include "DlgPrint.h"
#include "JIBENdlg.h"
#include "JIBENdlg1.h"
#include "OrderBook.h"
#include "TabSheet.h"
#include "Ui.h"
#include "danjia.h"
#include "denglu.h"
#include "TablePanel.h"
#include "tongji.h"
#include "zhuotai.h"

using namespace Qt::StringLiterals;

namespace Pages {

void linkOrdering(CADDdlg *ordering, CJIBENdlg *records, CTabSheet *tabs)
{
    QObject::connect(ordering, &CADDdlg::orderOpened, records, [records](const OrderRow &order) {
        records->AppendToday(order);
        records->ClearLoaded();
    });
    QObject::connect(ordering, &CADDdlg::orderCorrected, records, [records, tabs](const OrderRow &order) {
        if (tabs)
            tabs->SelectPage(CTavoView::Records);
        records->ReplaceCorrectedRow(order);
    });
    ordering->m_fnCheckout = [](const COrderBook::Settled &settled) {
        CDlgPrint dialog;
        dialog.SetOrder(settled);
        Ui::execModal(&dialog);
    };
    QObject::connect(Cdanjia::notice(), &CPriceNotice::pricesChanged, ordering,
                     [ordering] { Ui::guarded([ordering] { ordering->ReloadPrices(); }, ordering); });
    QObject::connect(Czhuotai::notice(), &CTableNotice::tablesChanged, ordering->TablePanel(), &CTablePanel::refresh);
}

CTavoView::PageFactory factory()
{
    CTavoView::PageFactory f;
    f.create = [](int tab, CTavoView *view) -> QWidget * {
        switch (tab) {
        case CTavoView::Ordering:
            return new CADDdlg(view);
        case CTavoView::Records:
            return new CJIBENdlg(view);
        case CTavoView::ExpenseEntry:
            return new CADDdlg1(view);
        case CTavoView::ExpenseRecords:
            return new CJIBENdlg1(view);
        case CTavoView::Statistics:
            return new Ctongji(view);
        case CTavoView::Settings:
            return new Cdenglu(view);
        }
        return new QWidget(view); // no such tab
    };
    f.link = [](CTavoView *view) {
        auto *ordering = static_cast<CADDdlg *>(view->page(CTavoView::Ordering));
        auto *records = static_cast<CJIBENdlg *>(view->page(CTavoView::Records));
        linkOrdering(ordering, records, view->tabSheet());
        records->m_fnCorrectOrder = [view] { view->ShowOrderCorrection(); };
        records->m_fnAdminMode = [view] { return view->adminMode(); };
        records->m_fnReprint = [records](qint64 id) {
            Ui::guarded([records, id] {
                const std::optional<OrderRow> order = COrderBook().Find(id);
                if (!order || order->total == 0.0) {
                    Ui::messageBox(u"该记录不存在！"_s, QMessageBox::Ok, records);
                    return;
                }
                CDlgPrint dialog;
                dialog.SetReprint(*order);
                Ui::execModal(&dialog);
            }, records);
        };
        static_cast<Cdenglu *>(view->page(CTavoView::Settings))->setMainView(view);

        auto *expenseEntry = static_cast<CADDdlg1 *>(view->page(CTavoView::ExpenseEntry));
        auto *expenses = static_cast<CJIBENdlg1 *>(view->page(CTavoView::ExpenseRecords));
        expenseEntry->m_pRecordsPage = expenses;
        expenseEntry->m_pTabs = view->tabSheet();
        expenses->m_fnModify = [view] { view->ShowExpenseModification(); };

        CTavoView::Hooks hooks;
        hooks.loadSettledOrder = [ordering, records] {
            Ui::guarded([ordering, records] { ordering->LoadSettledOrder(records->LoadedId()); });
        };
        hooks.showFinishCorrection = [ordering] { ordering->ShowFinishCorrection(); };
        hooks.loadSelectedExpense = [expenseEntry] { Ui::guarded([expenseEntry] { expenseEntry->LoadSelectedExpense(); }); };
        hooks.enterExpenseModify = [expenseEntry] { expenseEntry->EnterModifyMode(); };
        view->setHooks(std::move(hooks));
    };
    return f;
}

} // namespace Pages
