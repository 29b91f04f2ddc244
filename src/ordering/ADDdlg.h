#pragma once

#include "Order.h"
#include "OrderBook.h"
#include "OrderMoves.h"
#include "OrderRow.h"
#include "OrderingState.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class BooksEvents;
class COrderKitchen;
class CReportList;
class CTablePanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Tab page "点菜结账": one order at a time in 38 menu slots; open orders are stored,
// listed, loaded, modified, deleted and settled here.
class CADDdlg : public QWidget
{
    Q_OBJECT

public:
    explicit CADDdlg(QWidget *parent = nullptr);
    ~CADDdlg() override;

    // Form exchange: controls to members (false, with the standard prompt, when a text
    // does not parse) and members to controls.
    bool ReadForm();
    void WriteForm();
    // The total of the form as last read.
    double ComputeTotal() const { return m_state.order.Total(); }
    void ResetToIdle();
    // The total of the form as it stands, shown beside the buttons at every change.
    void UpdateLiveTotal();
    // The form differs from what was loaded or started, and is not yet stored.
    bool HasUnsavedChanges() const;
    double SettleOrder();
    // Loads a settled order for correction.
    void LoadSettledOrder(qint64 id);
    // Reads the main price row again: the next order takes the new prices, an order on the
    // form keeps those it was entered with.
    void ReloadPrices();
    // Reads the open orders again (other tills' among them) for the list and the overview
    // of the tables: the row of the loaded order stays selected, the form stays as typed.
    void RefreshOpenOrders();
    // Shows "完成修改>>" once the view has brought the page to the front.
    void ShowFinishCorrection();
    // From the overview of the tables: "开始点菜" at a free table (an order being entered
    // takes the table), and the open orders of a table, loaded as a click on the list
    // loads one, or selected in the list to choose from.
    void StartAtTable(const QString &table);
    void ShowOrders(const std::vector<qint64> &orders);
    CTablePanel *TablePanel() const { return m_panel; }
    COrderKitchen *Kitchen() const { return m_kitchen; }
    // A button of another part of the program in the row of the order buttons.
    void AddPageButton(QPushButton *button);

    // What the page stands at: the state, the order in the form and the order of the books.
    const COrderingState &State() const { return m_state; }
    // The names of the three menus and the main price row, read when the page is built.
    const MenuNames &Names() const { return m_names; }
    double MainPrice(int slot) const { return m_mainPrices[slot]; }
    // The row of the open-order list the page works on; -1: none.
    int SelectedRow() const { return m_nSelected; }
    // Resource numbers (object names) of a slot's "+1" button, quantity box and price box.
    static int ButtonId(int slot);
    static int QuantityId(int slot);
    static int PriceId(int slot);

    // How orders are kept in the books.
    COrderBook &Book();
    // The store the page works on while the till is offline (null: the books'); set by the program.
    void SetOfflineBook(std::function<COrderBook *()> book) { m_offlineBook = std::move(book); }
    // Where the page's changes to the books are told, after each commit (set by the program).
    void SetEvents(BooksEvents *events);
    BooksEvents *Events() const { return m_events; }

    // Runs the checkout of an order just settled, with the extra dishes it had; set by the program.
    void SetCheckout(std::function<void(const COrderBook::Settled &)> checkout) { m_fnCheckout = std::move(checkout); }

    void ShowLiveTotal(COrder shown);

    void OnPlusOne(int slot);
    void OnDiscount(int index);
    void OnShowTotal();
    void OnStart();
    void OnFinish();
    void OnListClick();
    void OnBeginModify();
    void OnFinishModify();
    void OnDelete();
    void OnSettle();
    void OnFinishCorrection();
    void OnOther();
    // "撤销结账" of the checkout: the order settled goes back into the books and the list as
    // it was; false when it changed meanwhile.
    bool UndoSettle(const COrderBook::Settled &settled);
    // "换桌", "并单" and "分单" of the loaded order (ADDdlgMoves.cpp); from the overview of
    // the tables the order moves to a table, or joins the order there, at once.
    void OnMoveTable();
    void OnJoin();
    void OnSplit();
    void MoveTableTo(const QString &table);
    void JoinInto(qint64 id);

signals:
    // This page wrote or found changed open orders without knowing them as the books hold
    // them now: the overview of the tables reads them again. (Actions that know exactly what
    // they changed tell the overview directly.)
    void openOrdersChanged();

private:
    // The keyboard of the counter works the page's own controls.
    friend class CCounterKeys;
    // Notes and kitchen slips work the slots and the order in the form.
    friend class COrderKitchen;
    COrderKitchen *m_kitchen = nullptr;

    // Form members.
    QString m_strClerk;
    QString m_strTable;
    QString m_strTableShown;
    QString m_strCategory1, m_strCategory2, m_strCategory3, m_strCategory4;

    int m_nSelected = -1;
    // The state, the order in the form and the order of the books it is; shown by ApplyState.
    COrderingState m_state;
    // The names of the three menus and the main price row, read when the page is built.
    MenuNames m_names;
    double m_mainPrices[39] = {};

    // Runs the checkout of an order just settled (set by the program).
    std::function<void(const COrderBook::Settled &)> m_fnCheckout;

    // Controls, by resource number.
    struct Slot
    {
        QPushButton *button = nullptr; // "+1" with the slot's name; none for 37, 38
        QLineEdit *price = nullptr;
        QComboBox *qty = nullptr;
    };
    Slot m_slots[39];
    QLineEdit *m_editClerk = nullptr;      // 1541
    QComboBox *m_comboTable = nullptr;     // 1543
    QLineEdit *m_editTableShown = nullptr; // 1544
    QLineEdit *m_editName37 = nullptr;     // 1408 (hidden)
    QLineEdit *m_editName38 = nullptr;     // 1409
    QLineEdit *m_editCaption[4] = {};      // 1762..1765
    QComboBox *m_comboDiscount = nullptr;  // 1796
    QPushButton *m_btnStart = nullptr;     // 1711 开始点菜
    QPushButton *m_btnFinish = nullptr;    // 1030 完成点菜
    QPushButton *m_btnFinishCorrection = nullptr; // 1021 完成修改>>
    QPushButton *m_btnOther = nullptr;     // 1553 其它
    QPushButton *m_btnBeginModify = nullptr; // 1800 开始修改
    QPushButton *m_btnFinishModify = nullptr; // 1472 完成修改
    QPushButton *m_btnDelete = nullptr;    // 1473 删除点菜
    QPushButton *m_btnShowTotal = nullptr; // 1471 查看金额
    QPushButton *m_btnSettle = nullptr;    // 1522 结账打印
    // The same, by the state's names for them.
    QPushButton *m_buttons[COrderingState::kButtons] = {};
    CReportList *m_listOrders = nullptr;   // 1464
    CTablePanel *m_panel = nullptr;        // 桌台一览
    class QHBoxLayout *m_layoutButtons = nullptr; // the order buttons' row
    QLabel *m_labelTotal = nullptr;
    int m_nBulkWrites = 0;
    // While one lives, the live total waits for the last box of the form; it is then the
    // total of the form written, which the boxes now show exactly.
    struct BulkWrite
    {
        BulkWrite(CADDdlg *page, const OrderForm &written);
        ~BulkWrite();
        BulkWrite(const BulkWrite &) = delete;
        BulkWrite &operator=(const BulkWrite &) = delete;
        CADDdlg *m_page;
        const OrderForm &m_written;
    };

    struct OrderButton
    {
        int id;
        const char16_t *caption;
        void (CADDdlg::*handler)();
        QPushButton *CADDdlg::*member;
    };
    // By the state's names, in their places from left to right.
    static const OrderButton kButtons[COrderingState::kButtons];

    void buildControls();
    void OnInitDialog();
    void LoadNamesAndPrices();
    void FillList(bool keepPlace = false);
    void ResetForm();
    bool Idle() const;
    OrderForm FormOf() const;
    QStringList ListRow(const QString &table, const OrderRow &order, const ExtraPair &extras) const;
    void ReplaceListRow(const OpenOrder &o, const QString &table);
    int ListRowOf(qint64 id);
    void ShowOrder(const QString &clerk, const COrder &shown);
    void EnableInputs(bool slotInputs, bool tableCombo, bool other, bool discount);
    // Shows the state: the buttons it offers, its inputs and where the table stands.
    void ApplyState();
    void HideOrderButtons();
    void OrderGone(qint64 id);
    // Rows of the open-order list, with the table each shows.
    int PutListRow(int row, const QString &table, const OrderRow &order, const ExtraPair &extras);
    void DropListRow(qint64 id);
    QString ListedTable(qint64 id) const;
    void ClearDiscount();
    void ShowTableCombo(bool combo);
    void FocusFirstQuantity();
    // The table typed is one of the shop's, or the one loaded, or the cashier says to use it
    // all the same; else the focus goes back to 桌号.
    bool ConfirmTable(const QString &loaded);
    QStringList FormTexts() const;
    void MarkFormClean();

    // The moves: their buttons beside the order buttons, the overview's menu of a table.
    void buildMoveControls(class QHBoxLayout *buttons);
    void ApplyMoveButtons();
    bool MovesOffered() const;
    LoadedOrder Loaded() const;
    // False, with the cashier told why, for a refused move.
    bool Moved(const MoveOutcome &out);
    void ShowStored(const OpenOrder &o);
    bool ConfirmOtherTable(const QString &table, const QStringList &tables);
    void TableMenu(const QString &table, const std::vector<qint64> &orders, const QPoint &global);
    QPushButton *m_btnMoves[3] = {};

    QStringList m_formAtStart;
    // The table label each listed order shows, by 编号.
    std::map<qint64, QString> m_listedTables;

    std::unique_ptr<COrderBook> m_book;
    std::function<COrderBook *()> m_offlineBook;
    BooksEvents *m_events = nullptr;
};
