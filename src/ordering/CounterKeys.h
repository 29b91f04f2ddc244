#pragma once

#include "OrderingState.h"

#include <QObject>
#include <QPointer>

class CADDdlg;
class QComboBox;

// The ordering page from the keyboard, at the pace of a queue: F2 开始点菜, F3 完成点菜,
// 完成修改 or 完成修改>>, F4 结账打印, F5 其它, F6 the open-order list, F8 删除点菜,
// F9 开始修改, F10 查看金额, Esc clears the form (asking first when it holds changes); F4, F8,
// F9 and F10 on a row chosen in the list but not loaded load it first; in a quantity box a digit replaces what the box
// shows, + or - (Up or Down) change it by one, and a minus followed by digits types a
// negative quantity. Each key does what its button does, and only while
// that button is offered.
class CCounterKeys : public QObject
{
    Q_OBJECT

public:
    explicit CCounterKeys(CADDdlg *page);

    // The table box's text as the table it names ("12" is "12号"); a name of no table stays.
    static void CompleteTable(QComboBox *box);
    // One of the tables the box offers (or no table named, or none offered).
    static bool IsShopTable(const QComboBox *box, const QString &table);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(int key, void (CCounterKeys::*action)());
    // Clicks the button while the page's state offers it.
    bool press(COrderingState::Button b);
    void OnStartKey();
    void OnFinishKey();
    void OnSettleKey();
    void OnOtherKey();
    void OnListKey();
    void OnDeleteKey();
    void OnBeginModifyKey();
    void OnShowTotalKey();
    void LoadHighlighted();
    void OnClearKey();
    bool QuantityKey(QComboBox *box, class QKeyEvent *key);
    void WatchTablePopup(QComboBox *box);
    // The table as Tab takes it from the offer, the offer closed.
    void TakeOfferedTable();
    // A press outside the offer of tables: the table is taken and the press goes on to what
    // lies under it, as if there had been no offer. False for a press on the offer itself.
    bool ClickPastOffer(class QMouseEvent *press);

    CADDdlg *m_page;
    QPointer<class QAbstractItemView> m_tablePopup;
    QComboBox *m_afterMinus = nullptr; // compared only, never followed
};
