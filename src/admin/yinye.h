#pragma once

#include "Catalogue.h"
#include "XMset.h"

#include <QDialog>
#include <QString>

class BooksEvents;
class CScrollPane;
class QLineEdit;

// "小吃品种设置" (dialog 135): the dish names of the main menu and of the two extra-dish
// groups, each saved into its own row of 项目表 in place.
class Cyinye : public QDialog
{
    Q_OBJECT

public:
    // In the catalogue's order of the menus.
    enum List { Main = Catalogue::MainMenu, FirstExtra = Catalogue::FirstExtraMenu, SecondExtra = Catalogue::SecondExtraMenu, kLists };

    explicit Cyinye(QWidget *parent = nullptr);

    // Reads the three name rows into the edits. False, after saying why, when the books
    // do not hold the current rows: the dialog must not open. Throws CDBException.
    bool OnInitDialog();

    // Where each save is told, after its commit (none: nobody is).
    void SetEvents(BooksEvents *events) { m_events = events; }

private:
    QString m_strName[kLists][39]; // by list and slot 1..38
    QString m_strCategory[4];
    CXMset m_rsNames;
    BooksEvents *m_events = nullptr;
    void OnSaveMain();
    void OnSaveExtras();
    void OnOK();
    void UpdateData(bool save);
    // Edits the list's row in place; the main row always gets the fixed names of 37 and 38.
    void WriteRow(List list);

    QLineEdit *m_editName[kLists][39] = {};
    CScrollPane *m_scroll = nullptr;
};
