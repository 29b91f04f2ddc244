#pragma once

#include "Order.h"
#include "OrderMoves.h"
#include "OrderRow.h"

#include <QDialog>

#include <vector>

class CReportList;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "换桌": the table a loaded order moves to, typed or chosen from the shop's tables.
class CMoveTabledlg : public QDialog
{
    Q_OBJECT

public:
    CMoveTabledlg(const QString &from, qint64 id, const QStringList &tables, QWidget *parent = nullptr);

    // The table as typed, "12" taken as "12号".
    QString Table() const;
    const QComboBox *TableBox() const { return m_comboTable; }

private:
    QComboBox *m_comboTable = nullptr; // 3611
};

// "并单": the open order the loaded one joins, chosen in a list of the others.
class CJoindlg : public QDialog
{
    Q_OBJECT

public:
    // orders: the other open orders as the books hold them now.
    CJoindlg(const QString &from, qint64 id, const std::vector<OpenOrder> &orders, const MenuNames &names,
             QWidget *parent = nullptr);

    // The order chosen; 0 for none.
    qint64 Chosen() const { return m_chosen; }

private:
    void accept() override;

    CReportList *m_list = nullptr; // 3621
    qint64 m_chosen = 0;
};

// "分单": the dishes of the loaded order with their quantities; a click on a dish takes one
// more portion of it to the new order, "减一" one back, "全部" all of it, "清零" none.
class CSplitdlg : public QDialog
{
    Q_OBJECT

public:
    CSplitdlg(const LoadedOrder &loaded, const ExtraPair &extras, const MenuNames &names, const QStringList &tables,
              QWidget *parent = nullptr);

    SplitPick Pick() const;
    // The table of the new order ("12" taken as "12号"); the loaded order's at first.
    QString Table() const;
    const QComboBox *TableBox() const { return m_comboTable; }

    // One line of the list: a dish of the order or of a group of its extra dishes.
    struct Line
    {
        int group = 0; // 0: the order's own slots; 1, 2: the extra-dish groups
        int slot = 0;
        QString name;
        qint32 qty = 0;    // what the order holds (an amount line: 1)
        double price = 0.0; // its price (an amount line: the amount)
        bool amountLine = false;
        qint32 taken = 0;
    };
    const std::vector<Line> &Lines() const { return m_lines; }

private:
    void accept() override;
    void take(int row, qint32 taken);
    void showTotals();
    // What the new order and the rest come to, as the books will work them out.
    double takenTotal() const;

    LoadedOrder m_loaded;
    std::vector<Line> m_lines;
    QTableWidget *m_table = nullptr;   // 3631
    QComboBox *m_comboTable = nullptr; // 3635
    QLabel *m_labelRest = nullptr;     // 3636
    QLabel *m_labelTaken = nullptr;    // 3637
};
