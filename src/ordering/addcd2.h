#pragma once

#include "XMset.h"
#include "danjiaset.h"

#include <QDialog>

class CADDdlg;
class QComboBox;
class QLineEdit;
class QPushButton;

// "其它菜单": the two further menu pages of 38 slots each. After "确定" the caller reads
// the quantities and prices of both groups from the members.
class Caddcd2 : public QDialog
{
    Q_OBJECT

public:
    explicit Caddcd2(QWidget *parent = nullptr);
    ~Caddcd2() override;

    // Fills the controls; the page reference must be set first.
    void OnInitDialog();

    CADDdlg *m_pOrderPage = nullptr;

    // By group 1..2 and slot 1..38 ([0] unused).
    qint32 m_nQty[3][39] = {};
    double m_dPrice[3][39] = {};
    QString m_strHidden; // edit 1708

    struct Slot
    {
        QPushButton *button = nullptr; // none for group 2's amount lines
        QLineEdit *name = nullptr;     // group 2's amount lines only
        QComboBox *qty = nullptr;
        QLineEdit *price = nullptr;
    };
    Slot m_slots[3][39];

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void OnNameButton(int group, int slot);
    void OnOK();
    bool m_bInitialised = false;

    CXMset m_rsNames;
    Cdanjiaset m_rsPrices;
    QLineEdit *m_editHidden = nullptr;
};
