#pragma once

#include "Order.h"
#include "OrderBook.h"
#include "Payment.h"
#include "Receipt.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CReportList;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;

// "结账": a settled order, line by line with its total; takes the amount paid, works out the
// change, and prints or previews the receipt. Run it modally after SetOrder; it fills
// itself as it shows. One dialog may serve order after order: each SetOrder starts afresh.
class CDlgPrint : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPrint(QWidget *parent = nullptr);
    ~CDlgPrint() override;

    void setVisible(bool visible) override;

    // What the receipt shows, as the printer and the preview draw it.
    Receipt::Content ReceiptContent() const;

    // The order just settled, with the extra dishes it had.
    void SetOrder(const COrderBook::Settled &settled);
    // "补打小票": a settled order from the books; its extra dishes are gone.
    void SetReprint(const OrderRow &order);
    // The dish names in the books were changed: the next fill reads them again.
    void NamesChanged() { m_bNamesRead = false; }
    // 应付, 实收, 找零 and the time as the dialog holds them.
    QString Due() const { return m_strDue; }
    QString Paid() const { return m_strPaid; }
    QString Change() const { return m_strChange; }
    QString Time() const { return m_strTime; }

    // Puts the order just settled back among the open orders; false when it changed
    // meanwhile. Set by the program for a fresh checkout; "撤销结账" is offered only then.
    void SetUndoSettle(std::function<bool(const COrderBook::Settled &)> undo) { m_fnUndoSettle = std::move(undo); }

    // What was paid as the dialog holds it now: the tenders taken, and the cash typed in 实收
    // (or, with nothing taken, the amount due in cash).
    OrderPayment Payment() const;
    // Closing records what was paid; a reprint and an undone settle record nothing.
    void done(int result) override;

private:
    QString m_strDue = QStringLiteral("0");
    QString m_strPaid = QStringLiteral("0");
    QString m_strChange = QStringLiteral("0");
    QString m_strTime;
    CReportList *m_listItems = nullptr; // 1002

    QLineEdit *m_editClerk = nullptr;  // 1276
    QLineEdit *m_editTime = nullptr;   // 1277
    QLineEdit *m_editDue = nullptr;    // 1526
    QLineEdit *m_editPaid = nullptr;   // 1278
    QLineEdit *m_editChange = nullptr; // 1279
    QPushButton *m_btnChange = nullptr;  // 1522 找零>>
    QPushButton *m_btnPreview = nullptr; // 1052 打印预览
    QPushButton *m_btnPrint = nullptr;   // 1053 打印
    QPushButton *m_btnClose = nullptr;   // 1 关闭
    QLabel *m_labelShortfall = nullptr;
    QLineEdit *m_editTable = nullptr;   // the order's table
    QLineEdit *m_editNumber = nullptr;  // its 编号
    QPushButton *m_btnPayExact = nullptr; // 付清
    QPushButton *m_btnPay50 = nullptr;
    QPushButton *m_btnPay100 = nullptr;
    QPushButton *m_btnUndo = nullptr;   // 撤销结账

    std::function<bool(const COrderBook::Settled &)> m_fnUndoSettle;

    void buildControls();
    void OnInitDialog();
    void OnChange();
    // Reads 实收 into m_strPaid and m_strChange and shows the change; false (with the
    // prompt) when it is not a number.
    bool ReadPaid();
    void OnNote(double note);
    void OnPreview();
    void OnPrint();
    void OnTender(const QString &amount);
    void OnUndoSettle();
    void buildTenderRow(class QGridLayout *money);

    // Ways of payment: one button each (F9 to F12 for the first four), the tenders taken.
    void buildWays(class QVBoxLayout *layout);
    void ShowWays();
    void OnWay(const QString &way);
    void OnClearTenders();
    void OnAA();
    void ShowTenders();
    // What is still due after the tenders taken (0 when they cover it).
    double StillDue() const;
    // Stores Payment() for the order unless it is stored as it stands; false (said) when the
    // books refused it.
    bool RecordPayment();
    // The receipt's lines of a payment that is not plain cash: one per tender.
    static QStringList TenderLines(const OrderPayment &payment, bool always = false);
    QWidget *m_wayRow = nullptr;
    QList<QPushButton *> m_wayButtons;  // 3401...: the ways shown, cash first
    QListWidget *m_listTenders = nullptr; // 3420
    QLabel *m_labelStillDue = nullptr;    // 3421
    QPushButton *m_btnClearTenders = nullptr; // 3422 重新收款
    QPushButton *m_btnAA = nullptr;           // 3423 AA
    QStringList m_ways;
    std::vector<Tender> m_tenders;
    std::vector<double> m_aaShares; // the guests' shares still to pay, in turn
    int m_aaGuests = 0;
    bool m_bUndone = false;
    std::optional<OrderPayment> m_recorded; // as last stored
    std::optional<OrderPayment> m_reprinted; // a reprint's, from the books
    QString m_reprintTime;

    bool m_bFilled = false; // with the order last set
    double m_dDue = 0.0;    // the amount due as shown
    bool m_bAddingNotes = false; // 实收 holds the notes pressed so far
    COrderBook::Settled m_settled;
    bool m_bReprint = false;
    QStringList m_amounts; // each list row's amount for the receipt, the total last
    // The names the lines are given, read at the first fill and again after a change.
    MenuNames m_names;
    bool m_bNamesRead = false;
};
