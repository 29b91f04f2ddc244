/*
 * Checks the row of framed slot groups that SlotGrid::build lays out, and the captions that
 * SlotGrid::captionRow puts over them. Qt Test runs groups() once for each shape that
 * groups_data() adds, and each run hands build two callbacks that note the order of calls and put
 * marker widgets into the grids. The finished layout is then read back through Qt's own parent,
 * layout and item queries and compared with the shape. captionRow() does the same with the
 * ready-made caption callback, with and without an explicit alignment.
 */
#include "SlotGrid.h"
#include "TestEnv.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Where the builder put a slot's marker: its frame and its place in the frame's grid.
struct Place
{
    QFrame *frame = nullptr;
    // Stays -1 when the widget is in no grid, so a misplaced marker can't match a real row or
    // column.
    int row = -1;
    int column = -1;
};

// Finds a widget from its parent rather than from the group, so a marker put into the wrong frame
// shows up. A parent that isn't a QFrame gives a null frame; a frame whose grid doesn't hold the
// widget gives the frame with row and column -1.
Place placeOf(QWidget *w)
{
    Place p;
    p.frame = qobject_cast<QFrame *>(w->parentWidget());
    if (!p.frame)
        return p;
    auto *grid = qobject_cast<QGridLayout *>(p.frame->layout());
    const int index = grid ? grid->indexOf(w) : -1;
    if (index >= 0) {
        // getItemPosition() fills in all four values; the spans are not used.
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(index, &p.row, &p.column, &rowSpan, &columnSpan);
    }
    return p;
}

// An empty cell, a cell with another kind of widget and a label without text all give an empty
// string. To prove a cell empty, ask itemAtPosition() itself.
QString labelAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

Q_DECLARE_METATYPE(SlotGrid::Shape)

class tst_SlotGrid : public QObject
{
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void captionRow();
};

void tst_SlotGrid::groups_data()
{
    QTest::addColumn<SlotGrid::Shape>("shape");
    SlotGrid::Shape detail = SlotGrid::detailShape(QMargins(6, 4, 6, 4), u"数量"_s, u"单价(元)"_s);
    QTest::newRow("records") << detail;
    SlotGrid::Shape ordering = SlotGrid::orderShape(QMargins(6, 6, 6, 6), 3, 8);
    // With a caption above, the headers are expected in row 1 instead of row 0, and the slots
    // start in row 2.
    ordering.captionAbove = true;
    ordering.headers[0] = u"（点击+1）"_s;
    QTest::newRow("ordering") << ordering;
    SlotGrid::Shape picker = SlotGrid::orderShape(QMargins(4, 4, 4, 4), 2, 6);
    picker.trailingStretch = true;
    QTest::newRow("picker") << picker;
    // A default Shape, to check what build does when the caller sets nothing.
    SlotGrid::Shape bare;
    QTest::newRow("no headers") << bare;
}

// Eight slots a group, 33..38 in the fifth, each on its line below the headers, in groups
// framed and laid out as the shape says.
void tst_SlotGrid::groups()
{
    QFETCH(SlotGrid::Shape, shape);
    QWidget page;
    std::vector<int> madeInOrder;
    // Indexed by slot number, 1 to 38; entry 0 stays null.
    QWidget *marker[39] = {};
    int captions = 0;
    SlotGrid::Groups groups;
    auto makeCaption = [&](const SlotGrid::Group &group) {
        ++captions;
        // QVERIFY returns from this lambda only: a failure is recorded, but build carries on
        // without this caption. For the second group, first is 9, so eight slots must have been
        // made by now.
        QVERIFY(madeInOrder.size() == size_t(group.first - 1)); // before the group's slots
        group.grid->addWidget(new QLabel(u"caption %1"_s.arg(group.index), group.frame), 0, 0);
    };
    auto makeSlot = [&](const SlotGrid::Group &group, int slot) {
        madeInOrder.push_back(slot);
        marker[slot] = new QLineEdit(QString::number(slot), group.frame);
        group.grid->addWidget(marker[slot], group.row(slot), 1);
    };
    auto *row = SlotGrid::build(&page, shape, makeCaption, makeSlot, &groups);
    page.setLayout(row);

    std::vector<int> all(38);
    std::iota(all.begin(), all.end(), 1);
    QCOMPARE(madeInOrder, all);
    QCOMPARE(captions, SlotGrid::kGroups);

    const int headerRow = shape.captionAbove ? 1 : 0;
    const int firsts[SlotGrid::kGroups] = {1, 9, 17, 25, 33};
    const int lasts[SlotGrid::kGroups] = {8, 16, 24, 32, 38};
    for (int g = 0; g < SlotGrid::kGroups; ++g) {
        const SlotGrid::Group &group = groups[size_t(g)];
        QCOMPARE(group.index, g);
        QCOMPARE(group.first, firsts[g]);
        QCOMPARE(group.last, lasts[g]);
        QCOMPARE(group.headerRow, headerRow);
        QCOMPARE(group.frame->parentWidget(), &page);
        QCOMPARE(group.frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(group.frame->layout(), group.grid);
        QCOMPARE(row->itemAt(g)->widget(), group.frame);
        QCOMPARE(row->stretch(g), shape.frameStretch);

        QCOMPARE(group.grid->contentsMargins(), shape.margins);
        // A negative spacing means the shape asks for none, so there is no value to compare.
        if (shape.verticalSpacing >= 0)
            QCOMPARE(group.grid->verticalSpacing(), shape.verticalSpacing);
        if (shape.horizontalSpacing >= 0)
            QCOMPARE(group.grid->horizontalSpacing(), shape.horizontalSpacing);
        QCOMPARE(group.grid->columnStretch(0), shape.stretchNames ? 1 : 0);
        // The spare height goes below a full group's lines, in every group.
        for (int r = 0; r <= headerRow + 9; ++r)
            QCOMPARE(group.grid->rowStretch(r), r == headerRow + 9 ? 1 : 0);

        QCOMPARE(labelAt(group.grid, 0, 0), u"caption %1"_s.arg(g));
        for (int column = 0; column < 3; ++column) {
            if (shape.headers[column].isEmpty()) {
                // Without a caption row of its own, the caption sits in row 0, column 0, the very
                // cell of the first header, so that cell is filled although the header is empty.
                if (column > 0 || headerRow > 0)
                    QVERIFY(!group.grid->itemAtPosition(headerRow, column));
                continue;
            }
            QCOMPARE(labelAt(group.grid, headerRow, column), shape.headers[column]);
            QCOMPARE(group.grid->itemAtPosition(headerRow, column)->alignment(), shape.headerAlignment);
        }
        for (int slot = group.first; slot <= group.last; ++slot) {
            const Place p = placeOf(marker[slot]);
            QCOMPARE(p.frame, group.frame);
            // Slot 20 is in the group that starts at 17: row 1 + 1 + 20 - 17 = 5 with a caption
            // row, 4 without.
            QCOMPARE(p.row, headerRow + 1 + slot - group.first);
            QCOMPARE(group.row(slot), p.row);
        }
    }
    QCOMPARE(row->spacing(), shape.spacing);
    // The trailing stretch is a layout item too, which makes six items instead of five.
    QCOMPARE(row->count(), SlotGrid::kGroups + (shape.trailingStretch ? 1 : 0));
    if (shape.trailingStretch)
        QVERIFY(row->itemAt(SlotGrid::kGroups)->spacerItem());
}

// The records and expense pages' captions: numbered read-only edits over groups 1..4, a
// label as tall over the fifth, placed as asked.
void tst_SlotGrid::captionRow()
{
    // An empty alignment converts to false, and the checks below then expect the widget's own
    // default.
    for (const Qt::Alignment alignment : {Qt::Alignment(), Qt::Alignment(Qt::AlignCenter)}) {
        QWidget page;
        const QString captions[4] = {u"早点"_s, u"面类"_s, u"汤类"_s, u"其它类"_s};
        const int ids[4] = {1770, 1772, 1773, 1774};
        QLineEdit *edits[4] = {};
        SlotGrid::Groups groups;
        page.setLayout(SlotGrid::build(&page, SlotGrid::detailShape(QMargins(4, 4, 4, 4), u"金额"_s, u"数量"_s),
                                       SlotGrid::captionRow(captions, ids, edits, u"《记录清单》"_s, alignment),
                                       [](const SlotGrid::Group &, int) {}, &groups));
        // Untouched widgets supply the default alignments, so the test doesn't fix Qt's values
        // itself.
        const QLineEdit defaults;
        const QLabel defaultLabel;
        for (int g = 0; g < 4; ++g) {
            QVERIFY(edits[g]);
            QCOMPARE(edits[g]->objectName(), QString::number(ids[g]));
            QCOMPARE(edits[g]->text(), captions[g]);
            QVERIFY(edits[g]->isReadOnly());
            QCOMPARE(edits[g]->focusPolicy(), Qt::NoFocus);
            QCOMPARE(edits[g]->alignment(), alignment ? alignment : defaults.alignment());
            QCOMPARE(placeOf(edits[g]).frame, groups[size_t(g)].frame);
            QCOMPARE(placeOf(edits[g]).row, 0);
            QCOMPARE(placeOf(edits[g]).column, 0);
        }
        auto *fifth = qobject_cast<QLabel *>(groups[4].grid->itemAtPosition(0, 0)->widget());
        QVERIFY(fifth);
        QCOMPARE(fifth->text(), u"《记录清单》"_s);
        QCOMPARE(fifth->alignment(), alignment ? alignment : defaultLabel.alignment());
        // So that the lines of the fifth group stand level with the others'.
        QCOMPARE(fifth->minimumHeight(), edits[0]->sizeHint().height());
        // The captions take column 0 of the header row, so the headers of columns 1 and 2 stay
        // beside them in row 0.
        QCOMPARE(labelAt(groups[4].grid, 0, 1), u"金额"_s);
        QCOMPARE(labelAt(groups[4].grid, 0, 2), u"数量"_s);
    }
}

TAVO_TEST_MAIN(tst_SlotGrid)
#include "tst_slotgrid.moc"
