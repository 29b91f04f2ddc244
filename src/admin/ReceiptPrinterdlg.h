#pragma once

#include "Printing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// "小票打印机": which printer the receipts go to, on what paper, and whether through its
// driver or straight as ESC/POS to a raw queue; a test page shows the choice before it is
// kept. The settings page writes the choice into the profile once it returns Accepted.
class CReceiptPrinterdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CReceiptPrinterdlg(QWidget *parent = nullptr);

    // The choice as the controls show it.
    Printing::ReceiptPrinter Choice() const;
    // Into the profile, checked.
    bool WriteProfile() const { return Choice().save(); }

    // "打印测试页": a sample receipt on the printer as chosen now, its outcome said.
    void OnTestPrint();

    QComboBox *m_comboPrinter = nullptr;  // 2021
    QComboBox *m_comboPaper = nullptr;    // 2022
    QRadioButton *m_radioDriver = nullptr; // 2023
    QRadioButton *m_radioEscPos = nullptr; // 2024
    QCheckBox *m_checkDrawer = nullptr;   // 2025
    QPushButton *m_btnTest = nullptr;     // 2026

private:
    void Show(const Printing::ReceiptPrinter &setting);
};
