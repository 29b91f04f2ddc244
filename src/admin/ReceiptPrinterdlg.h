#pragma once

#include "Printing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// "小票打印机": which printer the receipts go to, on what paper, and whether through its
// driver or straight as ESC/POS to a raw queue (自动: as the queue is); a test page shows the
// choice before it is kept. A way that cannot work on the queue is warned of at the test page
// and at "确定". The settings page writes the choice into the profile once it returns Accepted.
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
    // "确定": accepts, unless the way does not suit the queue and the person keeps to the
    // dialog to change it.
    void OnOK();

private:
    QComboBox *m_comboPrinter = nullptr;  // 2021
    QComboBox *m_comboPaper = nullptr;    // 2022
    QRadioButton *m_radioAuto = nullptr;   // 2027
    QRadioButton *m_radioDriver = nullptr; // 2023
    QRadioButton *m_radioEscPos = nullptr; // 2024
    QCheckBox *m_checkDrawer = nullptr;   // 2025
    QPushButton *m_btnTest = nullptr;     // 2026
    void Show(const Printing::ReceiptPrinter &setting);
    // False when the way of the choice does not suit its queue and the person, warned, does
    // not go on with doing (a question ending "…吗？").
    bool WayAgreed(const QString &doing);
};
