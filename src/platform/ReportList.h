#pragma once

#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class ReportModel;

// Rows a page keeps in their own types; the list asks for a cell's text only when it paints
// it, so a year of orders costs a fraction of their texts.
class ReportRows
{
public:
    virtual ~ReportRows() = default;
    virtual int Count() const = 0;
    virtual QString Cell(int row, int column) const = 0;
    virtual qint64 Key(int row) const = 0;
    virtual void Remove(int row) = 0;
};

// The report-style list view the pages use: text rows in columns with headers, full-row
// select and grid lines. Rows are kept compactly so that a year of orders lists at once.
class CReportList : public QTableView
{
    Q_OBJECT

public:
    explicit CReportList(QWidget *parent = nullptr);

    void InsertColumn(int column, const QString &header, int width);
    int GetColumnCount() const;
    QString GetColumnHeader(int column) const;
    // A width of 0 hides the column while it keeps its place.
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // The column takes the room the others leave, so the list never scrolls sideways.
    void SetStretchColumn(int column);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Shows a column at another place; what the list holds, and every column number the
    // pages use, stay as they are.
    void MoveColumnInView(int column, int place);
    // The first count columns as shown stay in view while the list scrolls sideways.
    void SetFrozenColumns(int count);
    // The leftmost column in view beside the frozen ones, for the eye of a test.
    int FirstScrolledColumnInView() const;

    // Inserts a row whose first column is text and the others empty; returns its index.
    int InsertItem(int row, const QString &text);
    // Inserts a whole row at once.
    int InsertRow(int row, const QStringList &cells);
    int AppendRow(const QStringList &cells) { return InsertRow(GetItemCount(), cells); }
    // Replaces all rows at once, far faster than row by row; data holds each row's key.
    void SetRows(std::vector<QStringList> &&rows, std::vector<qint64> &&data = {});
    // The same, for rows read again while a person works in the list: the selected row
    // stays selected by its key (none when it is gone), and the list does not scroll. A
    // page's own row number (follow, when given and a row) moves with its key, -1 once gone.
    void RefreshRows(std::vector<QStringList> &&rows, std::vector<qint64> &&data, int *follow = nullptr);
    // Shows the rows of a source in place of text rows, until SetRows or DeleteAllItems.
    void SetSource(std::shared_ptr<ReportRows> rows);
    // The source got rows at its end, or changed one.
    void SourceGrew();
    void SourceRowChanged(int row);
    // The key of what a row shows (an order's 编号), kept as a number beside its texts.
    void SetItemData(int row, qint64 data);
    qint64 GetItemData(int row) const;
    // First row with this key, -1 when none.
    int FindItemData(qint64 data) const;
    void SetItemText(int row, int column, const QString &text);
    QString GetItemText(int row, int column) const;
    QStringList GetRow(int row) const;
    void DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const;

    // First selected row, -1 when none.
    int GetFirstSelected() const;
    void SelectRow(int row);

    // Background and text colours of the rows.
    void SetColours(const QColor &background, const QColor &text);

signals:
    // A click in the list, as the list-view's click notification: the selection is
    // already updated.
    void rowClicked();
    // Return or Enter on a row: the selection is the row that has the focus.
    void rowEntered();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void placeFrozen();

    ReportModel *m_model;
    QTableView *m_frozen = nullptr;
    int m_nFrozen = 0;
};
