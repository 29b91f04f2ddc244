#pragma once

#include "OrderBook.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "其它菜单": the two further menu pages of 38 slots each, prefilled with the extra-dish
// pair of a key. After "确定" Picked() holds the quantities and prices of both groups.
class Caddcd2 : public QDialog
{
    Q_OBJECT

public:
    explicit Caddcd2(qint64 key = 0, QWidget *parent = nullptr);
    ~Caddcd2() override;

    // Runs the picker on the pair of key: what was picked, nothing after "返回".
    static std::optional<PickedExtras> Pick(qint64 key, QWidget *parent = nullptr);

    // Fills the controls.
    void OnInitDialog();
    PickedExtras Picked() const;

    // What the boxes of group 1..2, slot 1..38 were last read as.
    qint32 Qty(int group, int slot) const { return m_nQty[group][slot]; }
    double Price(int group, int slot) const { return m_dPrice[group][slot]; }
    // Resource numbers (object names) of a slot's "+1" button, quantity box and price box,
    // and of the name box of group 2's amount lines (they have no button).
    static int ButtonId(int group, int slot);
    static int QtyId(int group, int slot);
    static int PriceId(int group, int slot);
    static int NameId(int slot);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The 编号 of the extra-dish pair's first row shown at the start (0: none).
    qint64 m_nKey = 0;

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

    void buildControls();
    void OnNameButton(int group, int slot);
    void OnOK();
    bool m_bInitialised = false;
    QLineEdit *m_editHidden = nullptr;
};
