/*
 * Shows rows of text in a table that can keep its first columns in place while the others scroll.
 * The model either stores the rows itself, with a key for each, or asks a shared ReportRows source
 * for them; setting one drops the other. CReportList's row calls mostly check the range and pass
 * the work to the model, whose begin and end calls keep the views in step. The frozen columns are
 * a second table view over the same model and selection, laid out anew by placeFrozen when sizes,
 * order or columns change. A source that gains rows must be followed by SourceGrew before they
 * show.
 */
#include "ReportList.h"

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <optional>

// Each row is one string with the cells joined by a unit separator: a fraction of the
// memory of one QString per cell, and only visible cells are ever split.
class ReportModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // join replaces this character inside a cell with a space, so a separator in a stored row
    // always marks a cell's end.
    static constexpr QChar kSep = QChar(0x1f);

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        // The count last announced is given, not the source's own: a view must not meet rows
        // before beginInsertRows has told it of them.
        return m_source ? m_shown : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A cell too narrow for its text ends in "…" and shows it whole as a tool tip.
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid())
            return {};
        return cell(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_headers.size()))
            return m_headers[section];
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

    QString cell(int row, int column) const
    {
        if (m_source)
            return m_source->Cell(row, column);
        const QString &r = m_rows[size_t(row)];
        int start = 0;
        // Each turn passes one separator. In "a|b|c", with | for the separator, column 2 moves
        // start from 0 to 2 to 4 and yields "c". A row with fewer cells gives an empty text.
        for (int c = 0; c < column; ++c) {
            start = r.indexOf(kSep, start);
            if (start < 0)
                return {};
            ++start;
        }
        const int end = r.indexOf(kSep, start);
        return end < 0 ? r.mid(start) : r.mid(start, end - start);
    }

    static QString join(const QStringList &cells)
    {
        QString r;
        for (int i = 0; i < cells.size(); ++i) {
            if (i)
                r += kSep;
            // The replacement works in place, so it is done on a copy.
            QString c = cells.at(i);
            r += c.replace(kSep, QLatin1Char(' '));
        }
        return r;
    }

    QStringList rowCells(int row) const
    {
        if (m_source) {
            QStringList cells;
            for (int c = 0; c < int(m_headers.size()); ++c)
                cells << m_source->Cell(row, c);
            return cells;
        }
        // A row may have been stored with fewer cells than there are columns; callers get at least
        // one per header.
        QStringList cells = m_rows[size_t(row)].split(kSep);
        while (cells.size() < int(m_headers.size()))
            cells << QString();
        return cells;
    }

    void insertColumn(int column, const QString &header)
    {
        // A place below 0 means the first and one past the end means the last.
        column = qBound(0, column, int(m_headers.size()));
        beginInsertColumns({}, column, column);
        m_headers.insert(m_headers.begin() + column, header);
        for (QString &r : m_rows) {
            QStringList cells = r.split(kSep);
            // A short row is filled up first so that the new cell lands in its column: "a" with a
            // column inserted at 2 becomes "a", "", "". With a source there are no stored rows,
            // and just the header is added.
            while (cells.size() < column)
                cells << QString();
            cells.insert(column, QString());
            r = join(cells);
        }
        endInsertColumns();
    }

    int insertRow(int row, const QStringList &cells)
    {
        if (m_source)
            return -1; // a source's rows come from the source
        // The row is clamped, so a large number appends. The place really used is returned.
        row = qBound(0, row, int(m_rows.size()));
        beginInsertRows({}, row, row);
        m_rows.insert(m_rows.begin() + row, join(cells));
        // Keys and rows must keep the same length and order; a new row has the key 0 until
        // SetItemData gives it one.
        m_data.insert(m_data.begin() + row, 0);
        endInsertRows();
        return row;
    }

    void setRows(std::vector<QStringList> &&rows, std::vector<qint64> &&data)
    {
        beginResetModel();
        m_source.reset();
        m_shown = 0;
        m_rows.clear();
        m_rows.reserve(rows.size());
        for (const QStringList &cells : rows)
            m_rows.push_back(join(cells));
        // Missing keys become 0 and surplus ones are cut, so that m_data matches the rows whatever
        // was passed.
        data.resize(m_rows.size());
        m_data = std::move(data);
        endResetModel();
    }

    void setCell(int row, int column, const QString &text)
    {
        if (m_source)
            return;
        QStringList cells = rowCells(row);
        // The row grows as far as the column asked for, even past the headers.
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
        m_rows[size_t(row)] = join(cells);
        emit dataChanged(index(row, column), index(row, column));
    }

    void removeRow(int row)
    {
        beginRemoveRows({}, row, row);
        if (m_source) {
            // The source drops the row between the begin and end calls, as the model contract
            // requires, and the count is then read afresh.
            m_source->Remove(row);
            m_shown = m_source->Count();
            endRemoveRows();
            return;
        }
        m_rows.erase(m_rows.begin() + row);
        m_data.erase(m_data.begin() + row);
        endRemoveRows();
    }

    void clear()
    {
        // The headers stay; rows, keys and source go.
        beginResetModel();
        m_source.reset();
        m_shown = 0;
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_data.clear();
        m_data.shrink_to_fit();
        endResetModel();
    }

    std::vector<QString> m_headers;
    std::vector<QString> m_rows;
    std::vector<qint64> m_data; // per row: the key of what it shows

    void setSource(std::shared_ptr<ReportRows> source)
    {
        // A null source leaves an empty list that can take stored rows again. The reset makes the
        // views forget their selection.
        beginResetModel();
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_data.clear();
        m_data.shrink_to_fit();
        m_source = std::move(source);
        m_shown = m_source ? m_source->Count() : 0;
        endResetModel();
    }

    void sourceGrew()
    {
        // Growth is taken to be at the end: with 100 rows shown and 130 in the source, rows 100 to
        // 129 are announced. A count that is equal or smaller changes nothing.
        const int count = m_source ? m_source->Count() : 0;
        if (count <= m_shown)
            return;
        beginInsertRows({}, m_shown, count - 1);
        m_shown = count;
        endInsertRows();
    }

    // Shared with whoever set it, who may go on adding rows while the list shows them.
    std::shared_ptr<ReportRows> m_source;
    int m_shown = 0; // rows of the source the view knows of
};

namespace {

// The column headers' height, measured again only when what it depends on changes: Qt
// forgets it whenever the sections are laid out, which a list with a stretched column does
// at each row added or taken, and measures every header text anew for it.
class ReportHeader : public QHeaderView
{
public:
    explicit ReportHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        // A column added or removed may bring a taller or shorter header text.
        connect(this, &QHeaderView::sectionCountChanged, this, &ReportHeader::forget);
    }

    void setModel(QAbstractItemModel *model) override
    {
        QHeaderView::setModel(model);
        forget();
        // A new set of rows leaves the columns and their headers as they were.
        if (model) {
            // These two signals can change the header texts without changing the number of
            // sections, so they need their own connections.
            connect(model, &QAbstractItemModel::headerDataChanged, this, &ReportHeader::forget);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ReportHeader::forget);
        }
    }

    QSize sizeHint() const override
    {
        // The base class measures each header, which is the cost being saved; this happens once
        // after each forget().
        if (!m_hint)
            m_hint = QHeaderView::sizeHint();
        return *m_hint;
    }

    void forget() { m_hint.reset(); }

protected:
    // Where Qt itself forgets its measure on a change of font or style.
    bool viewportEvent(QEvent *e) override
    {
        // The old measure is dropped before the base class handles the event, so that a layout
        // started from there measures with the new font or style.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            forget();
        return QHeaderView::viewportEvent(e);
    }

private:
    // Mutable because sizeHint() is const and fills it on demand; empty means not measured.
    mutable std::optional<QSize> m_hint;
};

} // namespace

CReportList::CReportList(QWidget *parent)
    : QTableView(parent)
    , m_model(new ReportModel(this))
{
    // The header is exchanged before it is set up: replacing it later would lose the alignment,
    // resize mode and minimum size given below.
    setHorizontalHeader(new ReportHeader(this));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height, so no cell has to be measured: a font 16 pixels high gives rows
    // of 22.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTableView::clicked, this, [this] { emit rowClicked(); });
    // Tab leaves the list for the next control; arrows move within it.
    setTabKeyNavigation(false);
}

void CReportList::keyPressEvent(QKeyEvent *event)
{
    // Enter counts as choosing the current row. The event is accepted and kept from the base
    // class; without a current row it takes the usual way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        SelectRow(currentIndex().row());
        emit rowEntered();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CReportList::MoveColumnInView(int column, int place)
{
    QHeaderView *header = horizontalHeader();
    // The column is a model number and place is a position on screen. Just the display order
    // changes, so cell calls go on using the same column numbers.
    header->moveSection(header->visualIndex(column), place);
}

void CReportList::SetFrozenColumns(int count)
{
    // The second view is built at the first call and kept; later calls change the count and lay it
    // out again, and 0 hides it.
    m_nFrozen = count;
    if (!m_frozen) {
        // A second view over the same rows and selection, laid over the left edge.
        m_frozen = new QTableView(this);
        m_frozen->setObjectName(objectName() + QStringLiteral("-frozen"));
        m_frozen->setModel(model());
        // This has to follow setModel, which gives a view a selection model of its own. Sharing
        // one makes a click in either part mark the whole row.
        m_frozen->setSelectionModel(selectionModel());
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The keyboard stays with the list itself, even after a click on a frozen column.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setShowGrid(true);
        m_frozen->setWordWrap(false);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
        m_frozen->horizontalHeader()->setHighlightSections(false);
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setTabKeyNavigation(false);
        connect(m_frozen, &QTableView::clicked, this, [this] { emit rowClicked(); });
        // The two scroll bars drive each other. It does not go round for ever because setValue
        // emits nothing when the value is unchanged.
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFrozen(); });
        connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { placeFrozen(); });
        connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { placeFrozen(); });
        connect(model(), &QAbstractItemModel::modelReset, this, [this] { placeFrozen(); });
    }
    placeFrozen();
}

void CReportList::placeFrozen()
{
    // Resizing and geometry updates come here whether or not columns were ever frozen.
    if (!m_frozen)
        return;
    QHeaderView *header = horizontalHeader();
    m_frozen->setPalette(palette());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    int width = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        // The place on screen decides, not the model column: with a count of 2, a column moved to
        // place 0 is frozen and the one pushed to place 2 scrolls.
        const bool frozen = header->visualIndex(c) < m_nFrozen;
        m_frozen->setColumnHidden(c, !frozen || isColumnHidden(c));
        // A hidden column uses up one of the frozen places but adds no width.
        if (frozen && !isColumnHidden(c)) {
            m_frozen->setColumnWidth(c, columnWidth(c));
            width += columnWidth(c);
        }
        // The same order as shown in the list itself.
        QHeaderView *fh = m_frozen->horizontalHeader();
        if (fh->visualIndex(c) != header->visualIndex(c))
            fh->moveSection(fh->visualIndex(c), header->visualIndex(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(header->height());
    // Frozen columns of 80 and 120 pixels give a view 200 wide, set just inside the frame and as
    // tall as header and rows together. The equal header height above keeps the rows of both views
    // level.
    m_frozen->setGeometry(frameWidth(), frameWidth(), width, viewport()->height() + header->height());
    m_frozen->setVisible(m_nFrozen > 0 && width > 0);
    m_frozen->raise();
    // The views may have drifted apart while rows or sizes changed, so the position is copied as
    // well.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

int CReportList::FirstScrolledColumnInView() const
{
    // The column at the left edge of the part that scrolls.
    int frozenWidth = 0;
    for (int v = 0; v < m_nFrozen; ++v)
        frozenWidth += columnWidth(horizontalHeader()->logicalIndex(v));
    // The frozen part covers the left of the viewport, so the search begins one pixel beyond it:
    // widths of 80 and 120 ask for x = 201. The answer is -1 if no column lies there.
    return columnAt(frozenWidth + 1);
}

void CReportList::resizeEvent(QResizeEvent *event)
{
    // The base class goes first because placeFrozen reads the viewport's height, which is settled
    // only afterwards.
    QTableView::resizeEvent(event);
    placeFrozen();
}

void CReportList::updateGeometries()
{
    // Qt calls this when headers or scroll bars change the room for the rows, which can happen
    // without a resize of the list.
    QTableView::updateGeometries();
    placeFrozen();
}

void CReportList::InsertColumn(int column, const QString &header, int width)
{
    m_model->insertColumn(column, header);
    SetColumnWidth(column, width);
}

int CReportList::GetColumnCount() const { return m_model->columnCount(); }

QString CReportList::GetColumnHeader(int column) const
{
    return column >= 0 && column < int(m_model->m_headers.size()) ? m_model->m_headers[size_t(column)] : QString();
}

void CReportList::SetColumnWidth(int column, int width)
{
    // A width of 0 or less hides the column and leaves its former size alone; a positive one shows
    // it again. GetColumnWidth reports hidden columns as 0.
    setColumnHidden(column, width <= 0);
    if (width > 0)
        setColumnWidth(column, width);
}

void CReportList::SetStretchColumn(int column)
{
    // The column must have been inserted already, as the mode belongs to its section. From then on
    // the free room sets its width.
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void CReportList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A click on a wide cell must not carry the first columns out of sight: only rows
    // scroll into view.
    const int x = horizontalScrollBar()->value();
    // The base class may scroll both ways; putting the horizontal value back leaves just the
    // vertical move.
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(x);
}

int CReportList::GetColumnWidth(int column) const { return isColumnHidden(column) ? 0 : columnWidth(column); }

// The text fills the first cell; the others read as empty until they are set.
int CReportList::InsertItem(int row, const QString &text) { return m_model->insertRow(row, {text}); }
int CReportList::InsertRow(int row, const QStringList &cells) { return m_model->insertRow(row, cells); }
void CReportList::SetRows(std::vector<QStringList> &&rows, std::vector<qint64> &&data)
{
    m_model->setRows(std::move(rows), std::move(data));
}

void CReportList::RefreshRows(std::vector<QStringList> &&rows, std::vector<qint64> &&data, int *follow)
{
    // Rows are remembered by key because their numbers may change: if the selected row 3 has key
    // 42 and the new rows have 42 at row 5, row 5 is selected. All this must be read before
    // setRows replaces the keys.
    const int selected = GetFirstSelected();
    const qint64 key = selected >= 0 ? GetItemData(selected) : 0;
    const bool following = follow && *follow >= 0 && *follow < GetItemCount();
    const qint64 followed = following ? GetItemData(*follow) : 0;
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    m_model->setRows(std::move(rows), std::move(data));
    if (selected >= 0) {
        // If the key is gone, nothing is selected. Where several rows share a key, the first is
        // taken.
        const int row = FindItemData(key);
        if (row >= 0)
            selectRow(row);
    }
    // The caller's row number is moved to where its key now is, or set to -1 if it is gone. A null
    // pointer or a number out of range is left alone.
    if (following)
        *follow = FindItemData(followed);
    // The scroll bars come last, since the reset and the selection can both move them. A value
    // beyond a shorter list is cut to its end.
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
}

void CReportList::SetSource(std::shared_ptr<ReportRows> rows) { m_model->setSource(std::move(rows)); }
void CReportList::SourceGrew() { m_model->sourceGrew(); }

void CReportList::SourceRowChanged(int row)
{
    // The range spans the whole row, so both views draw each of its cells again from the source.
    if (row >= 0 && row < GetItemCount())
        emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
}

void CReportList::SetItemData(int row, qint64 data)
{
    // A source supplies its own keys, so the call is ignored then.
    if (!m_model->m_source && row >= 0 && row < GetItemCount())
        m_model->m_data[size_t(row)] = data;
}

qint64 CReportList::GetItemData(int row) const
{
    // A row out of range gives 0, which is also the key of a row that was given none.
    if (row < 0 || row >= GetItemCount())
        return 0;
    return m_model->m_source ? m_model->m_source->Key(row) : m_model->m_data[size_t(row)];
}

int CReportList::FindItemData(qint64 data) const
{
    // The search goes row by row and asks the source for each key, so its cost grows with the
    // list.
    if (m_model->m_source) {
        for (int r = 0; r < GetItemCount(); ++r) {
            if (m_model->m_source->Key(r) == data)
                return r;
        }
        return -1;
    }
    const auto &d = m_model->m_data;
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == data)
            return int(i);
    }
    return -1;
}

void CReportList::SetItemText(int row, int column, const QString &text)
{
    if (row >= 0 && row < GetItemCount())
        m_model->setCell(row, column, text);
}

QString CReportList::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount())
        return {};
    return m_model->cell(row, column);
}

QStringList CReportList::GetRow(int row) const
{
    return row >= 0 && row < GetItemCount() ? m_model->rowCells(row) : QStringList();
}

void CReportList::DeleteItem(int row)
{
    // The rows below move up by one, so a caller deleting several should go from the last to the
    // first.
    if (row >= 0 && row < GetItemCount())
        m_model->removeRow(row);
}

void CReportList::DeleteAllItems() { m_model->clear(); }
int CReportList::GetItemCount() const { return m_model->rowCount(); }

int CReportList::GetFirstSelected() const
{
    // Qt promises no order for the selected rows, so the lowest is looked for; -1 means none.
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex &i : rows) {
        if (first < 0 || i.row() < first)
            first = i.row();
    }
    return first;
}

void CReportList::SelectRow(int row)
{
    if (row >= 0 && row < GetItemCount()) {
        // A row out of range leaves the present selection as it is.
        selectRow(row);
        scrollTo(m_model->index(row, 0));
    }
}

void CReportList::SetColours(const QColor &background, const QColor &text)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    // Both backgrounds get the same colour, so alternating rows would show no stripes.
    p.setColor(QPalette::AlternateBase, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
}
