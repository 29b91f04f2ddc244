#pragma once

#include "OrderRow.h"

#include <QList>
#include <QObject>

// What changed in the books, said once by whoever committed it, right after the commit:
// the one way a page hears of another page's change, and of another till's. One hub serves
// the whole program; the pages are connected to it where the program is put together.
class BooksEvents : public QObject
{
    Q_OBJECT

public:
    explicit BooksEvents(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    // Orders, with the row as the books now hold it.
    void orderOpened(const OrderRow &order);
    void orderModified(const OrderRow &order);
    void orderSettled(const OrderRow &order);
    void orderUndone(const OrderRow &order);
    void orderCorrected(const OrderRow &order);
    // An open order ("删除点菜") or a settled one ("删除记录") is gone.
    void orderDeleted(qint64 id);

    void pricesChanged();
    void namesChanged();
    void tablesChanged();
    void shopChanged();

    void expenseRecorded(qint64 id);
    void expenseChanged(qint64 id);
    void expenseDeleted(qint64 id);

    // Another till committed: the orders its transactions touched, to be read again.
    void ordersChangedElsewhere(const QList<qint64> &ids);
    // Another till committed something that names no orders, or changes may have been
    // missed (a lost server came back): whatever a page lists is to be read again.
    void booksChangedElsewhere();
};
