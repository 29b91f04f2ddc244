#pragma once

#include "Database.h"
#include "TableBook.h"

#include <QDialog>

#include <vector>

class BooksEvents;
class QLineEdit;
class QListWidget;
class QPushButton;

// "桌台设置": the shop's tables, in the order the ordering page shows them. Each button is
// one change of the books, done at once: add, rename, move up or down, remove.
class CTableSetupdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CTableSetupdlg(Database::Handle books, QWidget *parent = nullptr);

    // Gives books without the list the delivered tables and reads them. Throws CDBException.
    bool OnInitDialog();

    // Where each change is told, after its commit (none: nobody is).
    void SetEvents(BooksEvents *events) { m_events = events; }

private:
    // The tables as last read, in order, as the list shows them.
    std::vector<ShopTable> m_tables;

    QListWidget *m_list;
    QLineEdit *m_editName;
    QPushButton *m_btnAdd;
    QPushButton *m_btnRename;
    QPushButton *m_btnUp;
    QPushButton *m_btnDown;
    QPushButton *m_btnRemove;

    BooksEvents *m_events = nullptr;
    void OnAdd();
    void OnRename();
    void OnMove(int steps);
    void OnRemove();
    // The name typed, or false after the prompt.
    bool ReadName(QString &name);
    // The table chosen in the list, or 0 after saying that none is.
    qint64 Chosen();
    int ChosenRow() const;
    // Says what stopped a change; true when it was done.
    bool Said(CTableBook::Outcome outcome, const QString &name);
    // Reads the list again and chooses the table with this number.
    void Reload(qint64 choose);
    void Changed(qint64 choose);

    CTableBook m_book;
};
