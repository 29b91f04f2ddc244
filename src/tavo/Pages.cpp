#include "Pages.h"

#include "ADDdlg.h"
#include "ADDdlg1.h"
#include "BooksChanges.h"
#include "BooksEvents.h"
#include "Conflictsdlg.h"
#include "DBException.h"
#include "DlgPrint.h"
#include "JIBENdlg.h"
#include "JIBENdlg1.h"
#include "Manualdlg.h"
#include "OfflineStart.h"
#include "OfflineTill.h"
#include "OrderBook.h"
#include "PagesShift.h"
#include "TabSheet.h"
#include "Ui.h"
#include "denglu.h"
#include "TablePanel.h"
#include "tongji.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace Pages {

namespace {

// Nobody asked for this read: a connection lost meanwhile (a server restarted) is made
// again for it; any other failure is not shown, the list stays as it was and the
// cashier's next action says what is wrong.
void readQuietly(const Database::Handle &books, const std::function<void()> &read)
{
    try {
        read();
    } catch (const CDBException &) {
        try {
            if (books->reconnectIfLost())
                read();
        } catch (const CDBException &) {
        }
    }
}

} // namespace

CBooksChanges *linkOrdering(CADDdlg *ordering, CJIBENdlg *records, CTabSheet *tabs, BooksEvents *events)
{
    if (!events)
        events = new BooksEvents(ordering);
    ordering->SetEvents(events);
    records->SetEvents(events);
    QObject::connect(events, &BooksEvents::orderOpened, records, [records](const OrderRow &order) {
        records->AppendToday(order);
        records->ClearLoaded();
    });
    QObject::connect(events, &BooksEvents::orderCorrected, records, [records, tabs](const OrderRow &order) {
        if (tabs)
            tabs->SelectPage(CTavoView::Records);
        records->ReplaceCorrectedRow(order);
    });
    const auto showOrder = [records](const OrderRow &order) { records->ShowOrder(order.number, order); };
    // A modified open order waits for "刷新今日" there, as it always has.
    QObject::connect(events, &BooksEvents::orderSettled, records, showOrder);
    QObject::connect(events, &BooksEvents::orderUndone, records, showOrder);
    QObject::connect(events, &BooksEvents::orderDeleted, records,
                     [records](qint64 id) { records->ShowOrder(id, std::nullopt); });
    // One checkout dialog serves every settle of the page: built at the first, filled anew
    // at each; it goes with the page.
    auto checkout = std::make_shared<std::unique_ptr<CDlgPrint>>();
    ordering->SetCheckout([checkout, ordering, events](const COrderBook::Settled &settled) {
        if (!*checkout) {
            *checkout = std::make_unique<CDlgPrint>();
            QObject::connect(events, &BooksEvents::namesChanged, checkout->get(), &CDlgPrint::NamesChanged);
        }
        CDlgPrint &dialog = **checkout;
        dialog.SetOrder(settled);
        dialog.SetUndoSettle([ordering](const COrderBook::Settled &s) { return ordering->UndoSettle(s); });
        Ui::execModal(&dialog);
        dialog.hide(); // as after a modal run, whatever answered it
    });
    ShiftButton::Add(ordering);
    QObject::connect(events, &BooksEvents::pricesChanged, ordering,
                     [ordering] { Ui::guarded([ordering] { ordering->ReloadPrices(); }, ordering); });
    QObject::connect(events, &BooksEvents::tablesChanged, ordering->TablePanel(), &CTablePanel::refresh);

    const Database::Handle books = ordering->Book().Connection();
    auto *changes = new CBooksChanges(books->path(), ordering);
    QObject::connect(changes, &CBooksChanges::booksChanged, events, &BooksEvents::booksChangedElsewhere);
    QObject::connect(changes, &CBooksChanges::ordersChanged, events, &BooksEvents::ordersChangedElsewhere);
    const auto quietly = [books](const std::function<void()> &read) { readQuietly(books, read); };
    QObject::connect(events, &BooksEvents::booksChangedElsewhere, ordering,
                     [ordering, quietly] { quietly([ordering] { ordering->RefreshOpenOrders(); }); });
    QObject::connect(events, &BooksEvents::booksChangedElsewhere, records,
                     [records, quietly] { quietly([records] { records->RefreshToday(); }); });
    // Another till named the orders it wrote: the open orders are read again (a few), and
    // of today's list only those rows.
    QObject::connect(events, &BooksEvents::ordersChangedElsewhere, ordering,
                     [ordering, quietly] { quietly([ordering] { ordering->RefreshOpenOrders(); }); });
    QObject::connect(events, &BooksEvents::ordersChangedElsewhere, records, [records, quietly](const QList<qint64> &ids) {
        quietly([records, ids] { records->ReadOrders(ids); });
    });
    return changes;
}

COfflineTill *linkOffline(CADDdlg *ordering, QMainWindow *window, BooksEvents *events, std::function<bool()> isOwner)
{
    // A till started offline works on its journal: the books are the server's all the same.
    const QString books = OfflineStart::Server().isEmpty() ? ordering->Book().Connection()->path() : OfflineStart::Server();
    if (!COfflineTill::Applies(books))
        return nullptr;
    COfflineTill *till = nullptr;
    try {
        till = new COfflineTill(books, events, ordering);
    } catch (const CDBException &e) {
        Ui::messageBox(u"本机的离线账无法建立，服务器连不上时不能离线记账：\n"_s + e.m_strError);
        return nullptr;
    }
    if (!OfflineStart::Server().isEmpty()) {
        till->StartOffline();
        // The watch of other tills began on the journal: once back, it watches the server.
        QObject::connect(till, &COfflineTill::cameBack, ordering, [till, ordering, events] {
            if (ordering->findChild<CBooksChanges *>(u"server-watch"_s))
                return;
            auto *changes = new CBooksChanges(till->Server(), ordering);
            changes->setObjectName(u"server-watch"_s);
            QObject::connect(changes, &CBooksChanges::booksChanged, events, &BooksEvents::booksChangedElsewhere);
            QObject::connect(changes, &CBooksChanges::ordersChanged, events, &BooksEvents::ordersChangedElsewhere);
        });
    }
    ordering->SetOfflineBook([till] { return till->Book(); });
    Ui::setGoOffline([till] { return till->GoOffline(); });
    QObject::connect(till, &QObject::destroyed, [] { Ui::setGoOffline({}); });
    // The journal's orders are given their numbers while the page holds none of them.
    till->SetMayComeBack([ordering] { return ordering->State().Idle(); });
    QObject::connect(till, &COfflineTill::cameBack, ordering, [ordering] { readQuietly(ordering->Book().Connection(), [ordering] { ordering->RefreshOpenOrders(); }); });

    auto *status = new QPushButton(window);
    status->setObjectName(u"3801"_s);
    status->setFlat(true);
    status->setToolTip(u"离线冲突：点这里查看并处理"_s);
    const auto show = [till, status] {
        const QString text = till->StatusText();
        status->setText(text);
        status->setVisible(!text.isEmpty());
        status->setStyleSheet(till->Offline() ? u"color: rgb(200, 0, 0); font-weight: bold;"_s : QString());
    };
    QObject::connect(till, &COfflineTill::statusChanged, status, show);
    QObject::connect(status, &QPushButton::clicked, status, [till, window, isOwner] {
        if (isOwner && !isOwner()) {
            if (till->Conflicts() > 0)
                Ui::messageBox(u"离线冲突请管理员登录后在“系统设置”→“离线冲突”里处理。"_s, QMessageBox::Ok, window);
            return;
        }
        Ui::guarded([till, window] {
            COfflineConflictsDlg dialog(till->Journal(), Database::open(till->Server()), window);
            Ui::execModal(&dialog);
        }, window);
        emit till->statusChanged();
    });
    if (window && window->statusBar())
        window->statusBar()->addPermanentWidget(status);
    show();

    // What this till opens it may change offline too.
    QObject::connect(events, &BooksEvents::orderOpened, till, [till](const OrderRow &order) { till->NoteOwn(order.number); });
    // Whatever changed, here or on another till, goes into the copy kept for the next time.
    const auto copy = [till] { till->TakeCopySoon(); };
    for (auto signal : {&BooksEvents::pricesChanged, &BooksEvents::namesChanged, &BooksEvents::tablesChanged,
                        &BooksEvents::shopChanged, &BooksEvents::booksChangedElsewhere})
        QObject::connect(events, signal, till, copy);
    for (auto signal : {&BooksEvents::orderOpened, &BooksEvents::orderModified, &BooksEvents::orderSettled,
                        &BooksEvents::orderUndone, &BooksEvents::orderCorrected})
        QObject::connect(events, signal, till, copy);
    QObject::connect(events, &BooksEvents::orderDeleted, till, copy);
    QObject::connect(events, &BooksEvents::ordersChangedElsewhere, till, copy);
    till->TakeCopySoon();
    return till;
}

void linkExpenses(CJIBENdlg1 *expenses, BooksEvents *events)
{
    // Another till's orders alone leave the expenses as they are.
    QObject::connect(events, &BooksEvents::booksChangedElsewhere, expenses, [expenses] {
        try {
            readQuietly(expenses->Books(), [expenses] { expenses->RefreshMonth(); });
        } catch (const CDBException &) { // the books could not be reached at all: as above
        }
    });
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
        // F1 opens the manual from any window of the program.
        CManualdlg::InstallF1(*qApp);
        auto *ordering = static_cast<CADDdlg *>(view->page(CTavoView::Ordering));
        auto *records = static_cast<CJIBENdlg *>(view->page(CTavoView::Records));
        // The program's one hub of what changed in the books.
        auto *events = new BooksEvents(view);
        linkOrdering(ordering, records, view->tabSheet(), events);
        COfflineTill *offline = linkOffline(ordering, qobject_cast<QMainWindow *>(view->window()), events,
                                            [view] { return view->adminMode(); });
        // "修改记录" on the records page: the ordering page loads the selected settled order
        // and comes to the front in its correcting state.
        records->SetCorrectOrder([view, ordering, records] {
            Ui::guarded([ordering, records] { ordering->LoadSettledOrder(records->LoadedId()); });
            view->tabSheet()->SelectPage(CTavoView::Ordering);
            ordering->ShowFinishCorrection();
        });
        records->SetAdminMode([view] { return view->adminMode(); });
        records->SetReprint([records](qint64 id) {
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
        });
        auto *settings = static_cast<Cdenglu *>(view->page(CTavoView::Settings));
        settings->SetLoginSteps([view](bool admin) { view->setAdminMode(admin); },
                                [view] { view->tabSheet()->SelectPage(view->lastSelectedTab()); });
        settings->SetEvents(events);
        if (offline)
            settings->SetOfflineConflicts([offline, settings] {
                COfflineConflictsDlg dialog(offline->Journal(), Database::open(offline->Server()), settings);
                Ui::execModal(&dialog);
                emit offline->statusChanged();
            });

        auto *expenseEntry = static_cast<CADDdlg1 *>(view->page(CTavoView::ExpenseEntry));
        auto *expenses = static_cast<CJIBENdlg1 *>(view->page(CTavoView::ExpenseRecords));
        expenses->SetEvents(events);
        expenseEntry->SetWrites([expenses](const ExpenseForm &form) { return expenses->RecordExpense(form); },
                                [expenses] { return expenses->SelectedExpense(); },
                                [expenses](qint64 number, const ExpenseForm &form) {
                                    return expenses->ModifyExpense(number, form);
                                });
        // A modification finished on the entry page is shown where the expenses are listed.
        QObject::connect(events, &BooksEvents::expenseChanged, view,
                         [view] { view->tabSheet()->SelectPage(CTavoView::ExpenseRecords); });
        // "修改记录" on the expense records page: the entry page loads the selected record and
        // comes to the front ready to finish the modification.
        expenses->SetModify([view, expenseEntry] {
            Ui::guarded([expenseEntry] { expenseEntry->LoadSelectedExpense(); });
            view->tabSheet()->SelectPage(CTavoView::ExpenseEntry);
            expenseEntry->EnterModifyMode();
        });
        linkExpenses(expenses, events);
    };
    return f;
}

} // namespace Pages
