#pragma once

#include "KitchenPrint.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "厨房打印机": this till's kitchen printers, each a CUPS queue with its paper and way, and
// the menu groups whose dishes it prints; a test slip for each.
class CKitchenPrintersdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CKitchenPrintersdlg(QWidget *parent = nullptr);

    const QList<KitchenPrint::Printer> &Printers() const { return m_printers; }
    bool WriteProfile() const;
    void accept() override;

private:
    void showPrinter(int row);
    void takeEdits();
    void addPrinter();
    void removePrinter();
    void testSlip();
    void refreshList();

    QList<KitchenPrint::Printer> m_printers;
    int m_row = -1;
    bool m_showing = false;
    QListWidget *m_list;
    QLineEdit *m_name;
    QComboBox *m_queue;
    QComboBox *m_paper;
    QComboBox *m_way;
    QCheckBox *m_all;
    QList<QCheckBox *> m_groups;
    QPushButton *m_test;
};
