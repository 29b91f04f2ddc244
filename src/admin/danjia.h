#pragma once

#include "Catalogue.h"
#include "XMset.h"
#include "danjiaset.h"

#include <QDialog>
#include <QString>

class BooksEvents;
class CMyEdit;
class CScrollPane;
class QLineEdit;

// "单价设置" (dialog 143): the unit prices of the main menu and of the two extra-dish
// groups, in three bands, each saved into its own row of 单价表 in place.
class Cdanjia : public QDialog
{
    Q_OBJECT

public:
    // In the catalogue's order of the menus.
    enum Band { Main = Catalogue::MainMenu, FirstExtra = Catalogue::FirstExtraMenu, SecondExtra = Catalogue::SecondExtraMenu, kBands };

    explicit Cdanjia(QWidget *parent = nullptr);

    // Reads the names and prices of the three bands into the edits. False, after saying
    // why, when the books do not hold the current rows: the dialog must not open.
    // Throws CDBException.
    bool OnInitDialog();

    // Where each save is told, after its commit (none: nobody is).
    void SetEvents(BooksEvents *events) { m_events = events; }

private:
    double m_dPrice[kBands][39] = {}; // by band and slot 1..38
    QString m_strName[kBands][39];
    QString m_strCategory[4];
    Cdanjiaset m_rsPrices;
    CXMset m_rsNames;
    BooksEvents *m_events = nullptr;
    void OnOK();
    void UpdateData();
    // Controls to prices; false, with the prompt and the focus on the edit, for a text
    // that is not a number.
    bool ReadPrices();
    void WriteRow(Band band);

    QLineEdit *m_editName[kBands][39] = {};
    CMyEdit *m_editPrice[kBands][39] = {};
    // The text each price edit was given: an edit that still shows it keeps the stored
    // price exactly, not its 15-digit display.
    QString m_strShown[kBands][39];
    CScrollPane *m_scroll = nullptr;
};
