// The ordering page's list of open orders: filled from the books, kept in step row by row as
// orders are opened, changed and settled, and the way a table's orders are picked from it.
#include "ADDdlg.h"

#include "Catalogue.h"
#include "OrderKitchen.h"
#include "ReportList.h"
#include "TablePanel.h"
#include "Ui.h"

QStringList CADDdlg::ListRow(const QString &table, const OrderRow &order, const ExtraPair &extras) const
{
    const COrder o = COrder::FromBooks(order);
    QStringList row = o.OpenListRow(table, m_names, extras) << Catalogue::formatAmount(o.Total());
    row[3] = CDishNotes::Described(row[3], m_names.main, order.qty, m_kitchen->NotesOf(order.number));
    return row;
}

void CADDdlg::FillList(bool keepPlace)
{
    const std::vector<OpenOrder> orders = Book().OpenOrders();
    m_kitchen->ReadOpenNotes();
    std::vector<QStringList> rows;
    std::vector<qint64> ids;
    for (const OpenOrder &o : orders) {
        rows.push_back(ListRow(o.table, o.order, o.extras));
        ids.push_back(o.order.number);
    }
    if (keepPlace)
        m_listOrders->RefreshRows(std::move(rows), std::move(ids), &m_nSelected);
    else
        m_listOrders->SetRows(std::move(rows), std::move(ids));
    m_listedTables.clear();
    for (const OpenOrder &o : orders)
        m_listedTables[o.order.number] = o.table;
    // One read of the open orders serves the list and the overview of the tables.
    m_panel->Follow(orders);
}

void CADDdlg::RefreshOpenOrders() { FillList(true); }

int CADDdlg::PutListRow(int row, const QString &table, const OrderRow &order, const ExtraPair &extras)
{
    row = m_listOrders->InsertRow(row, ListRow(table, order, extras));
    m_listOrders->SetItemData(row, order.number);
    m_listedTables[order.number] = table;
    return row;
}

void CADDdlg::DropListRow(qint64 id)
{
    m_listOrders->DeleteItem(m_listOrders->FindItemData(id));
    m_listedTables.erase(id);
}

QString CADDdlg::ListedTable(qint64 id) const
{
    const auto it = m_listedTables.find(id);
    return it == m_listedTables.end() ? QString() : it->second;
}

void CADDdlg::ReplaceListRow(const OpenOrder &o, const QString &table)
{
    const int row = m_listOrders->FindItemData(o.order.number);
    if (row < 0)
        return;
    m_listOrders->DeleteItem(row);
    PutListRow(row, table, o.order, o.extras);
}

int CADDdlg::ListRowOf(qint64 id)
{
    const int row = m_listOrders->FindItemData(id);
    if (row >= 0)
        return row;
    // Opened where this list did not see it (another till): listed as the books hold it.
    const std::optional<OrderRow> order = Book().Find(id);
    if (!order || order->total != 0.0)
        return -1;
    return PutListRow(m_listOrders->GetItemCount(), Book().TableOf(id), *order, Book().ExtrasOf(id));
}

void CADDdlg::ShowOrders(const std::vector<qint64> &orders)
{
    std::vector<int> rows;
    for (qint64 id : orders) {
        if (const int row = ListRowOf(id); row >= 0)
            rows.push_back(row);
    }
    if (rows.empty()) {
        Ui::messageBox(QStringLiteral("该记录已不存在！"));
        emit openOrdersChanged();
        return;
    }
    if (rows.size() == 1) {
        m_listOrders->SelectRow(rows.front());
        OnListClick();
        return;
    }
    // Several at one table: the cashier picks one of them in the list.
    m_listOrders->clearSelection();
    for (int row : rows)
        m_listOrders->selectionModel()->select(m_listOrders->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_listOrders->scrollTo(m_listOrders->model()->index(rows.front(), 0));
    m_listOrders->setFocus();
}
