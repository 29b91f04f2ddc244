#pragma once

#include "DishNotes.h"
#include "KitchenPrint.h"
#include "KitchenSlips.h"
#include "OrderBook.h"

#include <QObject>

#include <map>
#include <vector>

class CADDdlg;
class QBoxLayout;
class QLabel;
class QPushButton;
class QThread;
class QTimer;
struct MenuNames;

// The ordering page's notes and kitchen slips: "备注" of the dish in focus and "整单备注",
// shown beside their slots; written with the order in its own transaction, where the
// kitchen's slips are made from what changed; printed off the window's thread on the
// till's kitchen printers, and those that could not be kept waiting, said at once, and
// printed when their printer takes jobs again or "重打厨房单" is pressed.
class COrderKitchen : public QObject, public OrderCompanion
{
    Q_OBJECT

public:
    explicit COrderKitchen(CADDdlg *page);
    ~COrderKitchen() override;

    // A slot with a note is marked on its "+1" button, the note in the mark's tool tip; the
    // form's notes read in full in the summary beside the order buttons.
    void MarkSlot(int slot, QWidget *button);
    void AddSummary(QBoxLayout *row);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // "备注", "整单备注", the order's note, "重打厨房单" and "厨房单待打 N", in row.
    void AddControls(QBoxLayout *row);
    // The table overview's tool tips name the notes of a table's orders.
    void TellPanel(class CTablePanel *panel);
    QString NotesTip(const std::vector<qint64> &orders);

    // The form's notes: none (a reset), or those of an order loaded from the books.
    void Reset();
    void Load(qint64 order);
    const OrderNotes &Notes() const { return m_notes; }
    QString NotesText() const;
    // An order's notes for the open-order list: from the list's last read, else the books.
    OrderNotes NotesOf(qint64 order);
    // A move wrote the order's notes (none: it is gone).
    void Remember(qint64 order, const OrderNotes &notes);
    void ReadOpenNotes();

    // While one lives, the page's next write of an order takes the form's notes.
    struct Armed
    {
        explicit Armed(COrderKitchen *k);
        ~Armed();
        Armed(const Armed &) = delete;
        Armed &operator=(const Armed &) = delete;
        COrderKitchen *m_k;
        int m_exceptions;
    };

    void OnNote();
    void OnOrderNote();
    void OnReprint();

    // Prints the till's waiting slips, oldest first, off the window's thread.
    void PrintWaiting();
    bool Busy() const { return m_worker != nullptr; }
    int WaitingCount() const { return m_waiting; }

    void Within(Action action, const COrderBook &book, qint64 id) override;

    // What the kitchen now has of an order, as the lines of its slips.
    CKitchenSlips::Order KitchenOrder(const COrderBook &book, qint64 id, const OrderNotes &notes) const;
    static std::vector<KitchenRoute> Routes(const QList<KitchenPrint::Printer> &printers);
    static KitchenPrint::Slip Printed(const KitchenSlip &slip);

signals:
    // A batch of slips went to the printers (or could not).
    void batchDone();

private:
    void showNotes();
    void showWaiting(int count);
    int focusedSlot() const;
    void batchFinished();

    CADDdlg *m_page;
    OrderNotes m_notes;
    int m_armed = 0;
    QLabel *m_labels[OrderNotes::kLastSlot + 1] = {};
    QLabel *m_orderNote = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_waitingLabel = nullptr;
    QPushButton *m_btnNote = nullptr;
    QPushButton *m_btnOrderNote = nullptr;
    QPushButton *m_btnReprint = nullptr;
    int m_lastSlot = 0;
    std::map<qint64, OrderNotes> m_openNotes;
    bool m_openNotesRead = false;

    struct Job
    {
        KitchenSlip slip;
        KitchenPrint::Printer printer;
        bool known = true;
        bool printed = false;
        QString error;
    };
    std::vector<Job> m_jobs;
    QThread *m_worker = nullptr;
    bool m_again = false;
    int m_waiting = 0;
    QTimer *m_retry = nullptr;
};
