/*
 * Draws a grid of buttons, one per table, coloured and labelled by the open orders found there,
 * and sets it beside the order list in one area. Orders arrive in full through Follow or
 * refreshOrders, or singly through OrderStored and OrderClosed; each change ends in showHeld,
 * which groups m_open by label and hands the result to build. From there measure finds the size
 * the texts need, showTimes fills the buttons and place lays them out. Entry i of m_tables is
 * shown by entry i of m_buttons, and m_open must stay sorted by number.
 */
#include "TablePanel.h"

#include "Catalogue.h"
#include "Order.h"
#include "OrderBook.h"
#include "TableBook.h"
#include "Ui.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Between the tables: enough to tell them apart under a finger, little enough that a dining
// room stands whole beside the form on a 768-pixel screen.
constexpr int kSpacing = 3;
// The minutes move on while nobody acts; nothing is read for them.
constexpr int kMinuteTickMs = 20000;


QString nameLine(const QString &name, size_t orders)
{
    return orders > 1 ? u"%1（%2单）"_s.arg(name).arg(orders) : name;
}

} // namespace

void CTableButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // Sends the same signal as a right click, with the middle of the button as the position, so
    // build's one handler serves mouse and keyboard.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        emit customContextMenuRequested(rect().center());
        return;
    }
    QPushButton::keyPressEvent(event);
}

QColor CTablePanel::OccupiedColour() { return QColor(255, 204, 128); }
QColor CTablePanel::SeveralColour() { return QColor(244, 150, 120); }

const QString &CTablePanel::NoTableText()
{
    static const QString text = u"无桌号"_s;
    return text;
}

CTablePanel::CTablePanel(QWidget *parent)
    : QWidget(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(u"tablePanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::StyledPanel);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from table to table; the area around them shows no focus, so it takes none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it and the buttons in it.
    m_grid = new QWidget;
    Ui::applyDialogColours(m_grid);
    m_layout = new QGridLayout(m_grid);
    m_layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    m_layout->setSpacing(kSpacing);
    m_scroll->setWidget(m_grid);
    layout->addWidget(m_scroll);
    // A scroll bar that comes or goes changes the width the buttons share.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { place(); }, Qt::QueuedConnection);
    // Room for one row of buttons at the least.
    setMinimumHeight(kButtonHeight + 2 * kSpacing + 2 * m_scroll->frameWidth());

    // With this interval a new minute shows about twenty seconds late at the most, and TakeShown
    // keeps a tick from touching buttons whose minute is the same.
    m_minutes = new QTimer(this);
    m_minutes->setInterval(kMinuteTickMs);
    connect(m_minutes, &QTimer::timeout, this, &CTablePanel::showTimes);
    m_minutes->start();
}

// Defined here and not in the header, since destroying the unique_ptr needs the full COrderBook
// type, which the header only declares.
CTablePanel::~CTablePanel() = default;

// The function must not be empty: showTimes calls it as soon as a table has an order.
void CTablePanel::SetClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    showTimes();
}

// The book is made at the first read and kept, so later reads of orders and table names share its
// connection.
COrderBook &CTablePanel::Book()
{
    if (!m_book)
        m_book = std::make_unique<COrderBook>();
    return *m_book;
}

// Compares names exactly, without trimming, and the first match wins. The search runs over
// m_tables, so a hidden spare button is never returned.
QPushButton *CTablePanel::Button(const QString &name) const
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].name == name)
            return m_buttons[i];
    }
    return nullptr;
}

// The orders are read before the names, and m_open is replaced only after both reads; an exception
// from either leaves the orders shown as they were.
void CTablePanel::refresh()
{
    Ui::guarded([this] { Follow(Book().OpenTables()); }, this);
}

// The names are those of the last Follow, so a table added since then is not yet known here and
// its orders stand under a label of their own.
void CTablePanel::refreshOrders()
{
    Ui::guarded([this] { showOrders(Book().OpenTables()); }, this);
}

void CTablePanel::Follow(const std::vector<OpenOrder> &orders)
{
    const QStringList names = CTableBook(Book().Connection()).Names();
    // The comparison takes in the sequence too: moving a table within the list changes where its
    // button stands and what m_nameIndex must give. Both members are renewed before showOrders,
    // because showHeld uses the index as a position in the names.
    if (names != m_names) {
        m_names = names;
        m_nameIndex.clear();
        // Backwards: the first table of a name wins, as the buttons are searched.
        for (int i = int(m_names.size()) - 1; i >= 0; --i)
            m_nameIndex.insert(m_names[i].trimmed(), i);
        emit namesRead(m_names);
    }
    showOrders(orders);
}

// The label is trimmed just as the keys of m_nameIndex are, so blanks around a name do not split a
// table in two. The total is worked out once here and kept, which lets the panel regroup its
// orders without reading the books.
CTablePanel::Held CTablePanel::held(const OpenOrder &o)
{
    Held h;
    h.number = o.order.number;
    h.label = o.table.trimmed();
    if (h.label.isEmpty())
        h.label = NoTableText();
    h.time = o.order.time;
    h.total = COrder::FromBooks(o.order).Total();
    return h;
}

// Replaces all that is held. The sort by number is also what the binary searches of OrderStored
// and OrderClosed rest on.
void CTablePanel::showOrders(const std::vector<OpenOrder> &orders)
{
    m_open.clear();
    m_open.reserve(orders.size());
    for (const OpenOrder &o : orders)
        m_open.push_back(held(o));
    // Oldest first, as the books give them.
    std::stable_sort(m_open.begin(), m_open.end(), [](const Held &a, const Held &b) { return a.number < b.number; });
    showHeld();
}

void CTablePanel::OrderStored(const OpenOrder &order)
{
    Held h = held(order);
    // Finds the first order whose number is not below the new one. With 3, 5 and 9 held, 5 is
    // replaced in place, while 7 goes in before 9 and keeps the sequence. An order moved to
    // another table needs no more than this, as its new label regroups it.
    auto at = std::lower_bound(m_open.begin(), m_open.end(), h.number,
                               [](const Held &o, qint64 number) { return o.number < number; });
    if (at != m_open.end() && at->number == h.number)
        *at = std::move(h);
    else
        m_open.insert(at, std::move(h));
    showHeld();
}

void CTablePanel::OrderClosed(qint64 number)
{
    auto at = std::lower_bound(m_open.begin(), m_open.end(), number,
                               [](const Held &o, qint64 n) { return o.number < n; });
    // The search may stop at the next higher number or at the end, so the number is checked;
    // closing an order that is not held changes nothing.
    if (at == m_open.end() || at->number != number)
        return;
    m_open.erase(at);
    showHeld();
}

// Regroups everything from m_names and m_open. The tables of the list come first, so position i in
// the names is also position i in the result, even for a table without orders.
void CTablePanel::showHeld()
{
    std::vector<Table> tables;
    tables.reserve(m_names.size() + 1);
    for (const QString &name : std::as_const(m_names))
        tables.push_back({name, true, {}, 0.0, {}});
    for (const Held &h : m_open) {
        size_t at = tables.size();
        if (auto known = m_nameIndex.constFind(h.label); known != m_nameIndex.cend()) {
            at = size_t(*known);
        } else {
            // Labels of no known table follow, in the order they first come.
            for (size_t i = m_names.size(); i < tables.size(); ++i) {
                if (tables[i].name == h.label) {
                    at = i;
                    break;
                }
            }
            if (at == tables.size())
                tables.push_back({h.label, false, {}, 0.0, {}});
        }
        Table &t = tables[at];
        t.orders.push_back(h.number);
        t.amount += h.total;
        // The earliest time is sought explicitly, since the orders come by number and not by time:
        // with 12:05 followed by 12:01, the table counts from 12:01.
        if (!t.since.isValid() || h.time < t.since)
            t.since = h.time;
    }
    // Rounded once after adding up, as sums of binary fractions can carry stray digits that would
    // make equal amounts differ in TakeShown.
    for (Table &t : tables)
        t.amount = Catalogue::roundToCent(t.amount);
    build(std::move(tables));
}

// Takes over the new tables and matches the buttons to them. Both counts are noted first: those
// below shown were in use until now, those from shown up to made were hidden spares.
void CTablePanel::build(std::vector<Table> tables)
{
    const size_t shown = m_tables.size();
    const size_t made = m_buttons.size();
    m_tables = std::move(tables);
    while (m_buttons.size() < m_tables.size()) {
        // Buttons are added at the end and never removed, so the index and pointer caught by the
        // handlers below stay good; the table behind an index may change, and is looked up at the
        // click.
        const int index = int(m_buttons.size());
        auto *b = new CTableButton(m_grid);
        b->setObjectName(u"桌台%1"_s.arg(index + 1));
        b->setFocusPolicy(Qt::StrongFocus);
        if (m_placedSize.isValid())
            b->setFixedSize(m_placedSize);
        connect(b, &QPushButton::clicked, this, [this, index] { chosen(index); });
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, index, b](const QPoint &at) {
            if (index < int(m_tables.size()))
                emit tableMenuAsked(m_tables[index].name, m_tables[index].orders, b->mapToGlobal(at));
        });
        m_buttons.push_back(b);
    }
    // A button no table needs now waits, hidden, for the next one; place() takes it out of the grid.
    for (size_t i = m_tables.size(); i < shown; ++i)
        m_buttons[i]->hide();
    // Only spares need this, having been hidden explicitly. Buttons made just now become visible
    // when place adds them to the layout.
    for (size_t i = shown; i < std::min(m_tables.size(), made); ++i)
        m_buttons[i]->show();
    // The sequence matters: place needs the base size that measure sets.
    measure();
    showTimes();
    place();
}

// The sample amount stands in for the second line, so the width does not shift with each new total
// or minute. Names are measured as if they had at least two orders, so a second order at a table
// does not widen the whole grid.
void CTablePanel::measure()
{
    // One width for all: the longest name, or what an occupied table shows below it.
    int text = textWidth(u"888.8元 999分钟"_s);
    for (const Table &t : m_tables)
        text = std::max(text, textWidth(nameLine(t.name, std::max<size_t>(2, t.orders.size()))));
    if (m_lineHeight == 0) {
        QFont bold = font();
        bold.setBold(true);
        m_lineHeight = QFontMetrics(bold).height();
    }
    // A text of 100 pixels gives a width of 124, and a line height of 20 gives 2 * 20 + 14 = 54;
    // with lines of 18 the sum is 50 and kButtonHeight holds.
    m_baseSize = QSize(std::max(96, text + 24), std::max(kButtonHeight, 2 * m_lineHeight + 14));
}

void CTablePanel::showTimes()
{
    // Read once, and only when a table shows minutes.
    std::optional<QDateTime> now;
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const Table &t = m_tables[i];
        CTableButton *b = m_buttons[i];
        qint64 minutes = 0;
        if (!t.orders.empty()) {
            if (!now)
                now = m_now();
            // Whole minutes, rounded down: 150 seconds show as 2. An order dated later than now,
            // as when clocks differ, shows 0 and not a negative time.
            minutes = std::max<qint64>(0, t.since.secsTo(*now) / 60);
        }
        CTableButton::Shown shown{t.name, t.orders.size(), t.amount, minutes, t.known};
        const QString notes = m_notesTip && !t.orders.empty() ? m_notesTip(t.orders) : QString();
        const auto withNotes = [&notes](const QString &tip) {
            return notes.isEmpty() ? tip : tip.isEmpty() ? notes : tip + u'\n' + notes;
        };
        // The notes are not part of Shown, so an unchanged table still has its tool tip compared
        // and, where the notes differ, set again.
        if (!b->TakeShown(shown)) {
            if (m_notesTip && b->toolTip() != withNotes(t.known ? QString() : u"不在桌台设置的桌台中"_s))
                b->setToolTip(withNotes(t.known ? QString() : u"不在桌台设置的桌台中"_s));
            continue;
        }
        QString text, tip;
        // 0 is a free table, 1 a table with one order, 2 a table with several.
        int colour = 0;
        if (t.orders.empty()) {
            text = t.name;
        } else {
            text = u"%1\n%2元 %3分钟"_s.arg(nameLine(t.name, t.orders.size()), Catalogue::formatAmount(t.amount)).arg(minutes);
            tip = t.known ? QString() : u"不在桌台设置的桌台中"_s;
            colour = t.orders.size() > 1 ? 2 : 1;
        }
        b->setText(text);
        b->setToolTip(withNotes(tip));
        // Starts from the panel's own palette each time, so a table that has become free loses its
        // colour. Black text goes with the two light fills whatever the palette's text colour is.
        QPalette colours = palette();
        if (colour != 0) {
            colours.setColor(QPalette::Button, colour == 2 ? SeveralColour() : OccupiedColour());
            colours.setColor(QPalette::ButtonText, Qt::black);
        }
        b->setPalette(colours);
        QFont f = font();
        f.setBold(!t.orders.empty());
        f.setItalic(!t.known);
        b->setFont(f);
    }
}

// Measured in bold even for free tables, so a name still fits when its table becomes occupied.
int CTablePanel::textWidth(const QString &text)
{
    auto it = m_widths.constFind(text);
    if (it == m_widths.cend()) {
        QFont bold = font();
        bold.setBold(true);
        it = m_widths.insert(text, QFontMetrics(bold).horizontalAdvance(text));
    }
    return *it;
}

void CTablePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The buttons take their colours and font from the panel's, and the widths its font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        // The cached widths and line height belong to the old font. Forgetting what the buttons
        // show makes showTimes set every one in use again, though no table has changed.
        m_widths.clear();
        m_lineHeight = 0;
        for (CTableButton *b : m_buttons)
            b->ForgetShown();
        if (!m_tables.empty()) {
            measure();
            showTimes();
            place();
        }
    }
}

// One spacing is added to the room because n buttons have only n - 1 gaps. With a room of 500 and
// buttons of 120 this gives 503 / 123 = 4, which take 489 pixels; five would need 612. A panel too
// narrow for one button still gets one column.
int CTablePanel::columns(int buttonWidth) const
{
    const int room = m_scroll->viewport()->width() - 2 * kSpacing;
    return std::max(1, (room + kSpacing) / (buttonWidth + kSpacing));
}

void CTablePanel::place()
{
    const int n = int(m_tables.size());
    if (n == 0 || !m_baseSize.isValid()) {
        for (int i = 0; i < m_placedCount; ++i)
            m_layout->removeWidget(m_buttons[i]);
        m_placedCount = 0;
        m_placedColumns = 0;
        return;
    }
    // The buttons share the width of the panel, and grow taller where the room allows,
    // as long as every table stays in view.
    const int cols = std::min(n, columns(m_baseSize.width()));
    // Rounded up, so 10 tables in 4 columns make 3 rows.
    const int rows = (n + cols - 1) / cols;
    const int room = m_scroll->viewport()->width() - 2 * kSpacing;
    const int roomHeight = m_scroll->viewport()->height() - 2 * kSpacing;
    // Spare width is shared out up to 8/5 of the base. In a room of 500, four columns get (500 -
    // 9) / 4 = 122 each; a single button of base 120 stops at 192.
    const int width = std::clamp((room - (cols - 1) * kSpacing) / cols, m_baseSize.width(), m_baseSize.width() * 8 / 5);
    // In a room 300 high, 3 rows could have 303 / 3 - 3 = 98 each, but a base of 54 stops at 81.
    // Where the room is too low the base height holds and the area scrolls.
    const int height = std::clamp((roomHeight + kSpacing) / rows - kSpacing, m_baseSize.height(), m_baseSize.height() * 3 / 2);
    const QSize size(width, height);
    // Resizing the buttons can change the scroll bar's range, which calls this method again;
    // stopping here when nothing differs ends that round.
    if (cols == m_placedColumns && size == m_placedSize && n == m_placedCount)
        return;
    if (size != m_placedSize) {
        // The waiting buttons too, so that one coming back fits at once.
        for (CTableButton *b : m_buttons)
            b->setFixedSize(size);
        m_placedSize = size;
    }
    if (cols == m_placedColumns) {
        if (n == m_placedCount)
            return;
        // The same columns: only the buttons that came or went, and the stretch below the last row.
        for (int i = n; i < m_placedCount; ++i)
            m_layout->removeWidget(m_buttons[i]);
        for (int i = m_placedCount; i < n; ++i)
            m_layout->addWidget(m_buttons[i], i / cols, i % cols);
        // Cleared before the new one is set, since both can be the same row: going from 9 to 10
        // tables in 4 columns, the stretch is in row 3 before and after.
        m_layout->setRowStretch((m_placedCount + cols - 1) / cols, 0);
        m_layout->setRowStretch(rows, 1);
        m_placedCount = n;
        return;
    }
    // With another number of columns every button changes its cell, so the whole grid is taken
    // apart and filled anew.
    for (int i = 0; i < m_placedCount; ++i)
        m_layout->removeWidget(m_buttons[i]);
    // The stretches of the last grid go with it.
    for (int c = 0; c < m_layout->columnCount(); ++c)
        m_layout->setColumnStretch(c, 0);
    for (int r = 0; r < m_layout->rowCount(); ++r)
        m_layout->setRowStretch(r, 0);
    for (int i = 0; i < n; ++i)
        m_layout->addWidget(m_buttons[i], i / cols, i % cols);
    // Buttons keep to the top left, in rows of equal buttons.
    m_layout->setColumnStretch(cols, 1);
    m_layout->setRowStretch(rows, 1);
    m_placedColumns = cols;
    m_placedCount = n;
}

void CTablePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CTablePanel::chosen(int index)
{
    if (index < 0 || index >= int(m_tables.size()))
        return;
    // A copy, because a slot may have the panel refilled, replacing m_tables while the signal's
    // arguments are still in use.
    const Table t = m_tables[index];
    if (t.orders.empty())
        emit freeTableChosen(t.name);
    else
        emit occupiedTableChosen(t.orders);
}

void CTablePanel::OfferNames(QComboBox *box, const QStringList &names)
{
    const QString shown = box->currentText();
    // Clearing and refilling the box would otherwise report changes of text that nobody typed. The
    // blocker holds until the method returns.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    box->setEditText(shown);
    if (QCompleter *c = box->completer()) {
        c->setCompletionMode(QCompleter::PopupCompletion);
        c->setFilterMode(Qt::MatchStartsWith);
        c->setCaseSensitivity(Qt::CaseInsensitive);
    }
}

namespace {

// The panel and the open-order list in one area of the ordering page.
class CTableArea : public QWidget
{
public:
    CTableArea(CTablePanel *panel, QLabel *listCaption, QWidget *list, QWidget *parent)
        : QWidget(parent)
        , m_panel(panel)
        , m_list(list)
    {
        setObjectName(u"tableArea"_s);
        m_panelBox = new QWidget(this);
        auto *panelColumn = new QVBoxLayout(m_panelBox);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        panelColumn->setSpacing(4);
        auto *panelHead = new QHBoxLayout;
        panelHead->addWidget(new QLabel(u"桌台一览：(点空桌开始点菜，点有单的桌台调出它的点菜)"_s, m_panelBox), 1);
        m_toList = new QPushButton(u"点菜记录表 (F7)"_s, m_panelBox);
        m_toList->setObjectName(u"showOrderList"_s);
        panelHead->addWidget(m_toList);
        panelColumn->addLayout(panelHead);
        panelColumn->addWidget(panel, 1);

        m_listBox = new QWidget(this);
        auto *listColumn = new QVBoxLayout(m_listBox);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(4);
        auto *listHead = new QHBoxLayout;
        listCaption->setParent(m_listBox);
        listHead->addWidget(listCaption, 1);
        m_toPanel = new QPushButton(u"桌台一览 (F7)"_s, m_listBox);
        m_toPanel->setObjectName(u"showTablePanel"_s);
        listHead->addWidget(m_toPanel);
        listColumn->addLayout(listHead);
        list->setParent(m_listBox);
        listColumn->addWidget(list, 1);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(m_panelBox, 5);
        row->addWidget(m_listBox, 7);

        connect(m_toList, &QPushButton::clicked, this, [this] { showPart(false); });
        connect(m_toPanel, &QPushButton::clicked, this, [this] { showPart(true); });
        // Several orders at one table are chosen from the list.
        connect(panel, &CTablePanel::occupiedTableChosen, this, [this](const std::vector<qint64> &orders) {
            if (orders.size() > 1 && !m_wide)
                showPart(false);
        });
        // Attached to the parent and not to this area, so F7 also works while the focus is
        // elsewhere within the parent.
        auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), parent);
        f7->setContext(Qt::WidgetWithChildrenShortcut);
        connect(f7, &QShortcut::activated, this, [this] { switchOver(); });
        // With m_arranged still false this first call goes through whatever the width, so the
        // parts are set before any resize.
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    // Side by side where both have room: the list keeps its columns readable beside the panel.
    static constexpr int kWideEnough = 1200;

    // Acts only when the width crosses the limit or showPart has cleared m_arranged. The part
    // chosen is remembered while both are in view, so a page made narrow again returns to it.
    void arrange()
    {
        const bool wide = width() >= kWideEnough;
        if (wide == m_wide && m_arranged)
            return;
        m_wide = wide;
        m_arranged = true;
        m_toList->setVisible(!wide);
        m_toPanel->setVisible(!wide);
        m_panelBox->setVisible(wide || m_panelShown);
        m_listBox->setVisible(wide || !m_panelShown);
    }

    void showPart(bool panel)
    {
        m_panelShown = panel;
        // Makes arrange run although the width is the same. It has to come before setFocus, as a
        // hidden widget cannot take the focus.
        m_arranged = false;
        arrange();
        QWidget *target = panel ? static_cast<QWidget *>(m_panel) : m_list;
        // The first table's button takes the focus, ready for Enter or Tab; without tables there
        // is no front to ask for, and the panel itself is the target.
        if (panel && m_panel->ButtonCount() > 0)
            target = m_panel->Button(m_panel->Tables().front().name);
        target->setFocus();
    }

    // F7: the other of the two, shown and with the focus.
    void switchOver()
    {
        // Side by side nothing is hidden, so only the focus moves: to the list if the area's focus
        // widget lies in the panel, else to the panel.
        if (m_wide)
            showPart(!m_panel->isAncestorOf(QWidget::focusWidget()));
        else
            showPart(!m_panelShown);
    }

    CTablePanel *m_panel;
    QWidget *m_list;
    QWidget *m_panelBox = nullptr;
    QWidget *m_listBox = nullptr;
    QPushButton *m_toList = nullptr;
    QPushButton *m_toPanel = nullptr;
    bool m_wide = false;
    bool m_arranged = false;
    bool m_panelShown = true;
};

} // namespace

// The panel, the caption and the list become children of the new area and go when it goes; the
// area itself belongs to parent, which must not be null, as the shortcut is attached to it.
QWidget *CTablePanel::Beside(CTablePanel *panel, QLabel *listCaption, QWidget *list, QWidget *parent)
{
    return new CTableArea(panel, listCaption, list, parent);
}
