#pragma once

#include "Database.h"
#include "Payment.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// "收款方式设置": the ways of payment the checkout offers, in its order. Each button is one
// change of the books, done at once: add, rename, move up or down, hide or show again, and
// remove a way no tender was ever taken in. Cash stays, first and shown.
class CPaymentWaysdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPaymentWaysdlg(Database::Handle books, QWidget *parent = nullptr);

    // Gives books without the list the delivered ways and reads them. Throws CDBException.
    void OnInitDialog();

private:
    std::vector<PaymentWay> m_ways; // as the list shows them

    QListWidget *m_list;      // 3461
    QLineEdit *m_editName;    // 3462
    QPushButton *m_btnAdd;    // 3463
    QPushButton *m_btnRename; // 3464
    QPushButton *m_btnUp;     // 3465
    QPushButton *m_btnDown;   // 3466
    QPushButton *m_btnHide;   // 3467 隐藏 / 显示
    QPushButton *m_btnRemove; // 3468

    void OnAdd();
    void OnRename();
    void OnMove(int steps);
    void OnHide();
    void OnRemove();
    int ChosenRow() const;
    // The way chosen, or nullptr after saying that none is.
    const PaymentWay *Chosen();
    bool Said(CPayments::Outcome outcome, const QString &name);
    void Reload(qint64 choose);

    CPayments m_book;
};
