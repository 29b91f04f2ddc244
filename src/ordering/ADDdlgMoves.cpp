// The ordering page's "换桌", "并单" and "分单": the loaded order moves to another table, joins
// another open order, or gives part of its dishes to a new one; from the page's buttons, their
// keys, or the menu of a table on the overview. What is written is in COrderMoves.
#include "ADDdlg.h"

#include "CounterKeys.h"
#include "KitchenPrint.h"
#include "MoveDialogs.h"
#include "OrderKitchen.h"
#include "ReportList.h"
#include "ScreenSize.h"
#include "TablePanel.h"
#include "Ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct MoveButton
{
    int id;
    const char16_t *caption;
    const char16_t *key;
    void (CADDdlg::*handler)();
};
// Pinyin initials: 换 Huan, 并 Bing, 分 Fen.
const MoveButton kMoveButtons[3] = {
    {3601, u"换桌", u"Ctrl+H", &CADDdlg::OnMoveTable},
    {3602, u"并单", u"Ctrl+B", &CADDdlg::OnJoin},
    {3603, u"分单", u"Ctrl+F", &CADDdlg::OnSplit},
};

// The moves of the book, telling this till's kitchen printers.
COrderMoves movesOf(COrderBook &book)
{
    COrderMoves moves(book);
    moves.SetKitchen(COrderKitchen::Routes(KitchenPrint::load()), KitchenPrint::till());
    return moves;
}

} // namespace

void CADDdlg::buildMoveControls(QHBoxLayout *buttons)
{
    for (int i = 0; i < 3; ++i) {
        const MoveButton &m = kMoveButtons[i];
        auto *b = new QPushButton(QString::fromUtf16(m.caption), this);
        b->setObjectName(QString::number(m.id));
        b->setMinimumWidth(ScreenSize::Scaled(72));
        b->setToolTip(u"%1（快捷键 %2）"_s.arg(b->text(), QString::fromUtf16(m.key)));
        b->setAutoDefault(true);
        ScreenSize::Touch(b);
        connect(b, &QPushButton::clicked, this, [this, h = m.handler] { Ui::guarded([this, h] { (this->*h)(); }, this); });
        // After the order buttons, before the total.
        buttons->insertWidget(COrderingState::kButtons + i, b);
        m_btnMoves[i] = b;

        auto *key = new QShortcut(QKeySequence(QString::fromUtf16(m.key)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, b] {
            // A row chosen in the list but not loaded is the order the key means.
            const QModelIndexList rows = m_listOrders->selectionModel()->selectedRows();
            if (rows.size() == 1 && m_listOrders->GetItemData(rows.first().row()) != m_state.LoadedId())
                Ui::guarded([this] { OnListClick(); }, this);
            if (b->isVisible() && b->isEnabled())
                b->click();
        });
    }
    connect(m_panel, &CTablePanel::tableMenuAsked, this,
            [this](const QString &table, const std::vector<qint64> &orders, const QPoint &at) { TableMenu(table, orders, at); });
    ApplyMoveButtons();
}

bool CADDdlg::MovesOffered() const
{
    return m_state.mode == COrderingState::Mode::Loaded && !m_state.gone && m_state.LoadedId() != 0;
}

void CADDdlg::ApplyMoveButtons()
{
    for (QPushButton *b : m_btnMoves) {
        if (b)
            b->setVisible(MovesOffered());
    }
}

LoadedOrder CADDdlg::Loaded() const
{
    LoadedOrder l;
    l.id = m_state.LoadedId();
    l.row = m_state.row;
    l.table = m_state.table;
    l.extraKey = m_state.extraKey;
    return l;
}

bool CADDdlg::Moved(const MoveOutcome &out)
{
    if (out.Done()) {
        // The notes as the move left them, for the list and the overview.
        for (size_t i = 0; i < out.stored.size() && i < out.notes.size(); ++i)
            m_kitchen->Remember(out.stored[i].order.number, out.notes[i]);
        if (out.gone != 0)
            m_kitchen->Remember(out.gone, OrderNotes());
        return true;
    }
    using R = MoveOutcome::Refusal;
    switch (out.refusal) {
    case R::Gone:
        OrderGone(m_state.LoadedId());
        break;
    case R::Changed:
        // Shown again as the books now hold it, for the cashier to load and look at anew.
        Ui::messageBox(out.Message(), QMessageBox::Ok, this, QMessageBox::Warning);
        ResetToIdle();
        RefreshOpenOrders();
        break;
    case R::TargetGone:
        Ui::messageBox(out.Message(), QMessageBox::Ok, this, QMessageBox::Warning);
        RefreshOpenOrders();
        break;
    default:
        Ui::messageBox(out.Message(), QMessageBox::Ok, this, QMessageBox::Warning);
        break;
    }
    return false;
}

void CADDdlg::ShowStored(const OpenOrder &o)
{
    if (m_listOrders->FindItemData(o.order.number) >= 0) {
        ReplaceListRow(o, o.table);
    } else {
        // In its place among the open orders, by number.
        int row = 0;
        while (row < m_listOrders->GetItemCount() && m_listOrders->GetItemData(row) < o.order.number)
            ++row;
        PutListRow(row, o.table, o.order, o.extras);
    }
    m_panel->OrderStored(o);
}

bool CADDdlg::ConfirmOtherTable(const QString &table, const QStringList &tables)
{
    if (table.isEmpty() || tables.isEmpty() || tables.contains(table, Qt::CaseInsensitive))
        return true;
    return Ui::messageBox(u"“%1”不是本店的桌台，仍用这个桌号吗？"_s.arg(table), QMessageBox::Yes | QMessageBox::No, this)
           == QMessageBox::Yes;
}

void CADDdlg::OnMoveTable()
{
    if (!MovesOffered())
        return;
    CMoveTabledlg dialog(m_state.table, m_state.LoadedId(), m_panel->Names(), this);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return;
    const QString table = dialog.Table();
    if (!ConfirmOtherTable(table, m_panel->Names()))
        return;
    MoveTableTo(table);
}

void CADDdlg::MoveTableTo(const QString &table)
{
    if (!MovesOffered())
        return;
    const MoveOutcome out = movesOf(Book()).MoveTable(Loaded(), table);
    if (!Moved(out))
        return;
    ResetToIdle();
    ShowStored(out.stored.front());
    m_kitchen->PrintWaiting();
}

void CADDdlg::OnJoin()
{
    if (!MovesOffered())
        return;
    std::vector<OpenOrder> others;
    for (OpenOrder &o : Book().OpenTables()) {
        if (o.order.number != m_state.LoadedId())
            others.push_back(std::move(o));
    }
    if (others.empty()) {
        Ui::messageBox(u"没有别的未结账点菜可以并入。"_s, QMessageBox::Ok, this);
        return;
    }
    CJoindlg dialog(m_state.table, m_state.LoadedId(), others, m_names, this);
    if (Ui::execModal(&dialog) != QDialog::Accepted || dialog.Chosen() == 0)
        return;
    JoinInto(dialog.Chosen());
}

void CADDdlg::JoinInto(qint64 id)
{
    if (!MovesOffered())
        return;
    const MoveOutcome out = movesOf(Book()).Join(Loaded(), id, m_names);
    if (!Moved(out))
        return;
    DropListRow(out.gone);
    m_panel->OrderClosed(out.gone);
    ResetToIdle();
    ShowStored(out.stored.front());
    m_kitchen->PrintWaiting();
}

void CADDdlg::OnSplit()
{
    if (!MovesOffered())
        return;
    const LoadedOrder loaded = Loaded();
    // Changed or gone already: said before the cashier picks anything.
    MoveOutcome checked;
    checked.refusal = COrderMoves(Book()).Check(loaded);
    if (!Moved(checked))
        return;
    // The extra dishes as they stand now; the split is refused should they change meanwhile.
    const ExtraPair extras = Book().PairAt(loaded.extraKey);
    CSplitdlg dialog(loaded, extras, m_names, m_panel->Names(), this);
    if (Ui::execModal(&dialog) != QDialog::Accepted)
        return;
    const QString table = dialog.Table();
    if (!ConfirmOtherTable(table, m_panel->Names()))
        return;
    const MoveOutcome out = movesOf(Book()).Split(loaded, extras, dialog.Pick(), table);
    if (!Moved(out))
        return;
    ResetToIdle();
    for (const OpenOrder &o : out.stored)
        ShowStored(o);
    m_kitchen->PrintWaiting();
}

void CADDdlg::TableMenu(const QString &table, const std::vector<qint64> &orders, const QPoint &global)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"3650"_s);
    // The menu goes once it has let go of the click that chose its item.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const auto add = [this, menu](int id, const QString &text, const std::function<void()> &act) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::number(id));
        // After the menu's own handling of the click: a dialog the item opens must not
        // close the menu under it.
        connect(a, &QAction::triggered, this, [this, act] { QTimer::singleShot(0, this, [this, act] { Ui::guarded(act, this); }); });
        return a;
    };
    const qint64 loaded = MovesOffered() ? m_state.LoadedId() : 0;
    const bool mine = loaded != 0 && std::find(orders.begin(), orders.end(), loaded) != orders.end();
    if (loaded != 0 && !mine) {
        // The order loaded on the form goes to this table, or into its order.
        const QString from = m_state.table.isEmpty() ? u"编号 %1"_s.arg(loaded) : m_state.table;
        add(3651, u"把%1的点菜换到%2"_s.arg(from, table), [this, table] { MoveTableTo(table); });
        if (orders.size() == 1)
            add(3652, u"把%1的点菜并入%2的点菜"_s.arg(from, table), [this, into = orders.front()] { JoinInto(into); });
        menu->addSeparator();
    }
    if (orders.size() == 1) {
        // This table's order: loaded, then moved as its buttons move it.
        const qint64 id = orders.front();
        const auto onThis = [this, id](void (CADDdlg::*action)()) {
            return [this, id, action] {
                if (m_state.LoadedId() != id || !MovesOffered())
                    ShowOrders({id});
                if (m_state.LoadedId() == id && MovesOffered())
                    (this->*action)();
            };
        };
        add(3653, u"%1的点菜：换桌…"_s.arg(table), onThis(&CADDdlg::OnMoveTable));
        add(3654, u"%1的点菜：并单…"_s.arg(table), onThis(&CADDdlg::OnJoin));
        add(3655, u"%1的点菜：分单…"_s.arg(table), onThis(&CADDdlg::OnSplit));
    } else if (orders.size() > 1) {
        QAction *hint = menu->addAction(u"本桌有%1张点菜：请在点菜记录表中选一张"_s.arg(orders.size()));
        hint->setEnabled(false);
        add(3656, u"在点菜记录表中选择"_s, [this, orders] { ShowOrders(orders); });
    } else if (loaded == 0) {
        add(3657, u"在这里开始点菜"_s, [this, table] { StartAtTable(table); });
    }
    menu->popup(global);
}
