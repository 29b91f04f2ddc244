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

constexpr int kSpacing = 6;
// The minutes move on while nobody acts; nothing is read for them.
constexpr int kMinuteTickMs = 20000;


QString nameLine(const CTablePanel::Table &t)
{
    return t.orders.size() > 1 ? u"%1（%2单）"_s.arg(t.name).arg(t.orders.size()) : t.name;
}

} // namespace

void CTableButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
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

    m_minutes = new QTimer(this);
    m_minutes->setInterval(kMinuteTickMs);
    connect(m_minutes, &QTimer::timeout, this, &CTablePanel::showTimes);
    m_minutes->start();
}

CTablePanel::~CTablePanel() = default;

void CTablePanel::SetClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    showTimes();
}

COrderBook &CTablePanel::Book()
{
    if (!m_book)
        m_book = std::make_unique<COrderBook>();
    return *m_book;
}

QPushButton *CTablePanel::Button(const QString &name) const
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].name == name)
            return m_buttons[i];
    }
    return nullptr;
}

void CTablePanel::refresh()
{
    Ui::guarded([this] { Follow(Book().OpenTables()); }, this);
}

void CTablePanel::refreshOrders()
{
    Ui::guarded([this] { showOrders(Book().OpenTables()); }, this);
}

void CTablePanel::Follow(const std::vector<OpenOrder> &orders)
{
    const QStringList names = CTableBook(Book().Connection()).Names();
    if (names != m_names) {
        m_names = names;
        emit namesRead(m_names);
    }
    showOrders(orders);
}

void CTablePanel::showOrders(const std::vector<OpenOrder> &orders)
{
    std::vector<Table> tables;
    for (const QString &name : std::as_const(m_names))
        tables.push_back({name, true, {}, 0.0, {}});
    const auto find = [&tables](const QString &label) {
        return std::find_if(tables.begin(), tables.end(), [&](const Table &t) { return t.name.trimmed() == label; });
    };
    // Oldest first: the books give open orders by 编号.
    for (const OpenOrder &o : orders) {
        QString label = o.table.trimmed();
        if (label.isEmpty())
            label = NoTableText();
        auto it = find(label);
        if (it == tables.end()) {
            tables.push_back({label, false, {}, 0.0, {}});
            it = tables.end() - 1;
        }
        it->orders.push_back(o.order.number);
        it->amount += COrder::FromBooks(o.order).Total();
        if (!it->since.isValid() || o.order.time < it->since)
            it->since = o.order.time;
    }
    for (Table &t : tables)
        t.amount = Catalogue::roundToCent(t.amount);
    build(tables);
}

void CTablePanel::build(const std::vector<Table> &tables)
{
    const bool sameButtons = tables.size() == m_buttons.size();
    m_tables = tables;
    while (m_buttons.size() < m_tables.size()) {
        const int index = int(m_buttons.size());
        auto *b = new CTableButton(m_grid);
        b->setObjectName(u"桌台%1"_s.arg(index + 1));
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QPushButton::clicked, this, [this, index] { chosen(index); });
        m_buttons.push_back(b);
    }
    while (m_buttons.size() > m_tables.size()) {
        delete m_buttons.back();
        m_buttons.pop_back();
    }
    // One width for all: the longest name, or what an occupied table shows below it.
    int text = textWidth(u"888.8元 999分钟"_s);
    for (const Table &t : m_tables) {
        Table several = t;
        several.orders.resize(std::max<size_t>(2, t.orders.size()));
        text = std::max(text, textWidth(nameLine(several)));
    }
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    m_baseSize = QSize(std::max(96, text + 24), std::max(kButtonHeight, 2 * metrics.height() + 14));
    showTimes();
    if (!sameButtons)
        m_placedColumns = 0;
    m_placedSize = QSize();
    place();
}

void CTablePanel::showTimes()
{
    const QDateTime now = m_now();
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const Table &t = m_tables[i];
        CTableButton *b = m_buttons[i];
        QString text, tip;
        int colour = 0;
        if (t.orders.empty()) {
            text = t.name;
        } else {
            const qint64 minutes = std::max<qint64>(0, t.since.secsTo(now) / 60);
            text = u"%1\n%2元 %3分钟"_s.arg(nameLine(t), Catalogue::formatAmount(t.amount)).arg(minutes);
            tip = t.known ? QString() : u"不在桌台设置的桌台中"_s;
            colour = t.orders.size() > 1 ? 2 : 1;
        }
        const QString shown = text + QChar(0x1f) + tip + QChar(0x1f) + QChar(u'0' + colour) + QChar(t.known ? u'k' : u'u');
        if (shown == b->m_strShown)
            continue;
        b->m_strShown = shown;
        b->setText(text);
        b->setToolTip(tip);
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
        m_widths.clear();
        for (CTableButton *b : m_buttons)
            b->m_strShown.clear();
        if (!m_tables.empty())
            build(std::vector<Table>(m_tables));
    }
}

int CTablePanel::columns(int buttonWidth) const
{
    const int room = m_scroll->viewport()->width() - 2 * kSpacing;
    return std::max(1, (room + kSpacing) / (buttonWidth + kSpacing));
}

void CTablePanel::place()
{
    if (m_buttons.empty() || !m_baseSize.isValid())
        return;
    // The buttons share the width of the panel, and grow taller where the room allows,
    // as long as every table stays in view.
    const int n = int(m_buttons.size());
    const int cols = std::min(n, columns(m_baseSize.width()));
    const int rows = (n + cols - 1) / cols;
    const int room = m_scroll->viewport()->width() - 2 * kSpacing;
    const int roomHeight = m_scroll->viewport()->height() - 2 * kSpacing;
    const int width = std::clamp((room - (cols - 1) * kSpacing) / cols, m_baseSize.width(), m_baseSize.width() * 8 / 5);
    const int height = std::clamp((roomHeight + kSpacing) / rows - kSpacing, m_baseSize.height(), m_baseSize.height() * 3 / 2);
    const QSize size(width, height);
    if (cols == m_placedColumns && size == m_placedSize)
        return;
    if (size != m_placedSize) {
        for (CTableButton *b : m_buttons)
            b->setFixedSize(size);
        m_placedSize = size;
    }
    if (cols == m_placedColumns)
        return;
    m_placedColumns = cols;
    for (CTableButton *b : m_buttons)
        m_layout->removeWidget(b);
    // The stretches of the last grid go with it.
    for (int c = 0; c < m_layout->columnCount(); ++c)
        m_layout->setColumnStretch(c, 0);
    for (int r = 0; r < m_layout->rowCount(); ++r)
        m_layout->setRowStretch(r, 0);
    for (int i = 0; i < int(m_buttons.size()); ++i)
        m_layout->addWidget(m_buttons[i], i / cols, i % cols);
    // Buttons keep to the top left, in rows of equal buttons.
    m_layout->setColumnStretch(cols, 1);
    m_layout->setRowStretch(int(m_buttons.size() + cols - 1) / cols, 1);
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
    const Table t = m_tables[index];
    if (t.orders.empty())
        emit freeTableChosen(t.name);
    else
        emit occupiedTableChosen(t.orders);
}

void CTablePanel::OfferNames(QComboBox *box, const QStringList &names)
{
    const QString shown = box->currentText();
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
        auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), parent);
        f7->setContext(Qt::WidgetWithChildrenShortcut);
        connect(f7, &QShortcut::activated, this, [this] { switchOver(); });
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
        m_arranged = false;
        arrange();
        QWidget *target = panel ? static_cast<QWidget *>(m_panel) : m_list;
        if (panel) {
            const auto buttons = m_panel->findChildren<CTableButton *>();
            if (!buttons.isEmpty())
                target = buttons.front();
        }
        target->setFocus();
    }

    // F7: the other of the two, shown and with the focus.
    void switchOver()
    {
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

QWidget *CTablePanel::Beside(CTablePanel *panel, QLabel *listCaption, QWidget *list, QWidget *parent)
{
    return new CTableArea(panel, listCaption, list, parent);
}
