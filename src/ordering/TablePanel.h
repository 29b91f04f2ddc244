#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class COrderBook;
struct OpenOrder;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;

// One table of the overview: Enter on it acts as a click.
class CTableButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    // What the button was last given to show, so that an unchanged table is not given its
    // texts, colours and font again: the panel follows every action.
    struct Shown
    {
        QString name;
        size_t orders = 0;
        double amount = 0.0;
        qint64 minutes = 0;
        bool known = true;
        bool operator==(const Shown &o) const
        {
            return name == o.name && orders == o.orders && amount == o.amount && minutes == o.minutes && known == o.known;
        }
    };
    // Takes shown as what the button shows; false when it shows that already.
    bool TakeShown(const Shown &shown)
    {
        if (m_shown == shown)
            return false;
        m_shown = shown;
        return true;
    }
    // Its texts are given again at the next fill (the font or colours changed).
    void ForgetShown() { m_shown.reset(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<Shown> m_shown;
};

// "桌台一览": one button per table of the shop, in the administrator's order, showing which
// tables have open orders, what they come to and since when. Open orders at a label that is
// no table of the list follow as buttons of their own. It reads the books, never the
// ordering page's list, so that it shows what the books hold.
class CTablePanel : public QWidget
{
    Q_OBJECT

public:
    // What one button stands for.
    // What the cook was told of a table's orders, for its tool tip; set by the page.
    void SetNotesTip(std::function<QString(const std::vector<qint64> &orders)> tip) { m_notesTip = std::move(tip); }

    struct Table
    {
        QString name;               // the table's name, or the label of orders at no known table
        bool known = true;          // one of the administrator's tables
        std::vector<qint64> orders; // its open orders by 编号, oldest first
        double amount = 0.0;        // what they come to together
        QDateTime since;            // when the oldest was opened
    };

    // The label given to orders stored without one.
    static const QString &NoTableText();
    // A table with one open order, and one with several.
    static QColor OccupiedColour();
    static QColor SeveralColour();
    // Buttons are never lower than this, so that a finger finds them.
    static constexpr int kButtonHeight = 52;

    explicit CTablePanel(QWidget *parent = nullptr);
    ~CTablePanel() override;

    // Where "now" comes from when the minutes are worked out (a test sets its own).
    void SetClock(std::function<QDateTime()> now);

    const std::vector<Table> &Tables() const { return m_tables; }
    const QStringList &Names() const { return m_names; }
    // The button of the table with this name (as the button shows it first), or none.
    QPushButton *Button(const QString &name) const;
    int ButtonCount() const { return int(m_tables.size()); }

    // Offers names in the table box of the ordering form, keeping what it shows; typing
    // pops up the names that begin with what is typed.
    static void OfferNames(QComboBox *box, const QStringList &names);

    // Places the panel and the open-order list (with its caption) in one area of the page:
    // side by side where the page is wide, else one of them at a time, F7 or the area's
    // button showing the other.
    static QWidget *Beside(CTablePanel *panel, QLabel *listCaption, QWidget *list, QWidget *parent);

    // Shows these open orders, just read by the ordering page, and reads the table list
    // again (another till may have changed it); a failed read is the caller's to handle.
    void Follow(const std::vector<OpenOrder> &orders);
    // The ordering page's own actions, which know what they changed: an open order as the
    // books returned it (new, put back, or in place of the one with its number), and an
    // order no longer open. Nothing is read.
    void OrderStored(const OpenOrder &order);
    void OrderClosed(qint64 number);

public slots:
    // Reads the table list and the open orders again (the administrator changed the tables).
    void refresh();
    // Reads the open orders again (after an action of this page).
    void refreshOrders();

signals:
    // The table list as read, whenever it differs from the one before.
    void namesRead(const QStringList &names);
    // A free table was chosen: an order is to start there.
    void freeTableChosen(const QString &name);
    // A table with open orders was chosen: one to load, or several to choose from.
    void occupiedTableChosen(const std::vector<qint64> &orders);
    // The menu of a table was asked for (right button, the menu key or Shift+F10), to be
    // shown at global.
    void tableMenuAsked(const QString &name, const std::vector<qint64> &orders, const QPoint &global);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    COrderBook &Book();
    // The width of text in the bold font of an occupied table, measured once per text.
    int textWidth(const QString &text);
    // An open order as the panel keeps it: what its table's button shows of it.
    struct Held
    {
        qint64 number = 0;
        QString label; // trimmed; the no-table text for none
        QDateTime time;
        double total = 0.0;
    };
    static Held held(const OpenOrder &o);
    void showOrders(const std::vector<OpenOrder> &orders);
    void showHeld();
    void build(std::vector<Table> tables);
    void measure();
    void place();
    void showTimes();
    void chosen(int index);
    int columns(int buttonWidth) const;

    std::unique_ptr<COrderBook> m_book;
    std::function<QDateTime()> m_now;
    QStringList m_names;
    QHash<QString, int> m_nameIndex; // trimmed name to the first table of that name
    std::vector<Held> m_open;        // by 编号
    std::vector<Table> m_tables;
    // Every button made so far: those past the tables shown are hidden and out of the grid,
    // kept for a label that comes back (such as "无桌号").
    std::vector<CTableButton *> m_buttons;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_layout = nullptr;
    QTimer *m_minutes = nullptr;
    int m_placedColumns = 0;
    int m_placedCount = 0; // the buttons in the grid
    int m_lineHeight = 0; // of the bold font, 0 until measured
    QSize m_baseSize;   // what the texts need
    QSize m_placedSize; // what the buttons have now
    QHash<QString, int> m_widths;
    std::function<QString(const std::vector<qint64> &)> m_notesTip;
};
