#pragma once

#include <QMargins>
#include <QString>

#include <array>
#include <functional>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QWidget;

// The slot grids of the pages: 38 slots in five framed groups side by side, eight to a group
// (1..8, 9..16, 17..24, 25..32), the fifth holding 33..38. Each group has its caption, a row
// of column headers, then a line a slot; the page makes the controls of a slot.
namespace SlotGrid {

constexpr int kGroups = 5;
constexpr int kPerGroup = 8;

// How a page lays its groups out.
struct Shape
{
    QMargins margins;           // inside each frame
    int horizontalSpacing = -1; // -1: the style's
    int verticalSpacing = -1;
    int spacing = 6;            // between the frames
    int frameStretch = 0;       // 1: the frames share the row's width
    bool trailingStretch = false; // the frames keep their width, at the left
    bool stretchNames = false;  // the name column takes a frame's spare width
    bool captionAbove = false;  // the caption has a row of its own above the headers
    QString headers[3];         // by column; an empty one is left out
    Qt::Alignment headerAlignment = Qt::AlignCenter;
};

// The order side (ordering page, picker): names or "+1" buttons, then 数量 and 单价.
Shape orderShape(const QMargins &margins, int verticalSpacing, int spacing);
// The records and expense pages: names, then the columns headed second and third, the
// frames sharing the row's width.
Shape detailShape(const QMargins &margins, const QString &second, const QString &third);

// One group as it is built.
struct Group
{
    int index = 0;      // 0..4
    int first = 0;      // its slots, first..last
    int last = 0;
    QFrame *frame = nullptr;
    QGridLayout *grid = nullptr;
    int headerRow = 0;  // the row of the headers; slot first stands in the row below it

    int row(int slot) const { return headerRow + 1 + slot - first; }
};
using Groups = std::array<Group, kGroups>;

// Puts a group's caption into its grid at row 0 (or leaves it without one).
using CaptionMaker = std::function<void(const Group &group)>;
// Makes the controls of one slot and puts them in group.row(slot) of the group's grid.
using SlotMaker = std::function<void(const Group &group, int slot)>;

// The captions of the records and expense pages, on the headers' row: groups 1..4 named by
// read-only edits numbered ids (kept in edits), the fifth by a label fifth as tall as they are.
// alignment, when given, places the caption texts. The arrays are read while build runs.
CaptionMaker captionRow(const QString (&captions)[4], const int (&ids)[4], QLineEdit *(&edits)[4],
                        const QString &fifth, Qt::Alignment alignment = {});

// Builds the five groups, in order, into a row. groups, when given, receive them, so that
// the page may add lines of its own below the slots of a group.
QHBoxLayout *build(QWidget *page, const Shape &shape, const CaptionMaker &makeCaption, const SlotMaker &makeSlot,
                   Groups *groups = nullptr);

// A read-only edit that takes no focus, numbered id: a slot's name, caption or shown value.
QLineEdit *readOnly(QLineEdit *edit, int id);

} // namespace SlotGrid
