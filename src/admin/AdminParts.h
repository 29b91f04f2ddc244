#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class CScrollPane;
class CXMset;
class QBoxLayout;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What the administration dialogs share: their edits and buttons, the five columns of a
// 38-slot list and the scrolling pane of the large ones.
namespace AdminParts {

// An edit named by its resource number.
QLineEdit *edit(int id, QWidget *parent);
QLineEdit *passwordEdit(int id, QWidget *parent);
// A name of a slot list, as wide as its column allows.
QLineEdit *nameEdit(int id, int width, QWidget *parent);
// A read-only edit that shows a group caption.
QLineEdit *captionEdit(int id, const QString &text, QWidget *parent);

// A hidden control keeps its place, as the controls of a dialog do.
void keepPlace(QWidget *w);

// Buttons 1 (default, okText) and 2 "取消" at the right of a new row of into; 2 rejects
// the dialog. Returns button 1 for the caller to connect.
QPushButton *addOkCancel(QDialog *dialog, QBoxLayout *into, const QString &okText);

// Refuses books of another row layout with its message, else opens names on the 项目表 rows.
// False when refused.
bool openNames(QDialog *dialog, CXMset &names);

// Sizes a large dialog to its content, no larger than the screen it opens on.
void fitScreen(QDialog *dialog);

// The body of a large dialog: its content in a scrolling pane above buttons 1 (okText,
// running onOk with database errors shown) and 2 "取消", the whole sized to the screen.
CScrollPane *scrolledForm(QDialog *dialog, QWidget *content, const QString &okText, std::function<void()> onOk);

} // namespace AdminParts

// The five framed columns of one 38-slot list, side by side: slots 1-8, 9-16, 17-24 and
// 25-32 under the heads of the four groups, slots 33-38 in the fifth column.
class CSlotColumns : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    // Makes the widgets of one slot's line, left to right, as children of parent.
    using LineFactory = std::function<QList<QWidget *>(int slot, QWidget *parent)>;

    explicit CSlotColumns(const LineFactory &line, QWidget *parent = nullptr);

    // Column 0..4 of a slot, and its line 0..7 in that column.
    static int columnOf(int slot);
    static int lineOf(int slot);

    // A widget above the frame of a column (a caption edit, a label).
    void setHead(int column, QWidget *head);
    // A widget in the slot's column just above its line.
    void insertAbove(int slot, QWidget *widget);

private:
    std::array<QWidget *, kColumns> m_frames{};
    std::array<QVBoxLayout *, kColumns> m_lines{};
    QGridLayout *m_grid;
};

// The scrolling content of a large dialog: 10 pixels a line and 50 a page, and no further
// than the content goes.
class CScrollPane : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kLineStep = 10;
    static constexpr int kPageStep = 50;

    explicit CScrollPane(QWidget *content, QWidget *parent = nullptr);

    // The whole content and the scroll bar: the dialog is made no larger than the screen.
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The area sets its page step to the view's height at every layout; ours stays 50.
    void keepSteps();
};
