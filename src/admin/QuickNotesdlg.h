#pragma once

#include "Database.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "口味备注设置": the quick notes the cashier ticks for a dish or an order, kept in the
// books for every till, in the administrator's order.
class CQuickNotesdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CQuickNotesdlg(Database::Handle books, QWidget *parent = nullptr);

    QStringList Notes() const;
    // The notes into the books; false (said) when a note is too long.
    bool WriteBooks();
    void accept() override;

private:
    void add();
    void remove();
    void move(int by);

    Database::Handle m_books;
    QListWidget *m_list;
    QLineEdit *m_edit;
};
