#pragma once

#include "ExpenseBook.h"
#include "XMset.h"
#include "tavoSet1.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CMyEdit;
class CReportList;
class QLineEdit;
class QPushButton;

// Tab page "支出情况": this month's expenses, or those of a queried range; a clicked
// expense shows item by item and can be deleted or sent to the entry page to be modified.
// The page owns the 支出表 set through which both expense pages read and write.
class CJIBENdlg1 : public QWidget
{
    Q_OBJECT

public:
    // The list never holds more rows.
    static constexpr int kMaxRows = 3000;

    explicit CJIBENdlg1(QWidget *parent = nullptr);
    ~CJIBENdlg1() override;

    // One list row: 序号, 日期, 备注, the amounts of items 1..38, 合计.
    static QStringList FormatRow(CtavoSet1 &record);
    static QStringList FormatRow(const ExpenseRow &row);

    // Lists the expenses dated first 00:00 up to the end of last.
    void ListRange(const QDate &first, const QDate &last);
    // The list shows the current month ("刷新本月"), not a query's range.
    bool MonthListed() const { return m_bMonthListed; }
    // Other tills changed the books: the month's list is read again without moving, the
    // selected record stays selected and shows as the books hold it now (nothing selected
    // once it is gone). A query's list is left as the person asked for it.
    void RefreshMonth();

    // The record of the selected row, as the books hold it now (none without a selection,
    // or when the record is gone).
    std::optional<ExpenseRow> SelectedExpense();
    qint64 SelectedNumber() const { return m_nSelected; }
    // No selection: "删除记录" and "修改记录" disabled.
    void ClearSelection();

    // "记入数据" on the entry page: the expense joins the books (the list shows it at its
    // next listing) and the selection is cleared. Returns its 名称A.
    qint64 RecordExpense(const ExpenseForm &form);
    // "完成修改>>" on the entry page: the record numbered number takes the form's values
    // and its row, if listed, shows them in place; the selection is cleared. Empty, with
    // nothing written or changed, when that record is gone.
    std::optional<ExpenseRow> ModifyExpense(qint64 number, const ExpenseForm &form);

    // Where the page's writes are told, after each commit (set by the program).
    void SetEvents(class BooksEvents *events) { m_events = events; }

    // The books the expenses are read from.
    Database::Handle Books() { return m_setExpense.Connection(); }
    // The main view's operation behind "修改记录". Set by the view.
    void SetModify(std::function<void()> modify) { m_fnModify = std::move(modify); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_bMonthListed = false;
    CtavoSet1 m_setExpense;
    CXMset m_setNames;
    CExpenseBook m_book{m_setExpense};

    CReportList *m_list = nullptr;        // 1005
    QPushButton *m_btnRefresh = nullptr;  // 1016 "刷新本月"
    QPushButton *m_btnModify = nullptr;   // 1780 "修改记录"
    QPushButton *m_btnDelete = nullptr;   // 1014 "删除记录"
    QPushButton *m_btnFind = nullptr;     // 1012 "查找记录"
    QLineEdit *m_editCount = nullptr;     // 1048
    QString m_strCaption[4];

    std::function<void()> m_fnModify;

    class BooksEvents *m_events = nullptr;
    void BuildForm();
    void OnInitDialog();
    void OnRefresh();
    // Reads the range into the list (in place: keeping its selection and place); the count.
    int ReadRange(const QDate &first, const QDate &last, bool inPlace);
    void OnFind();
    void OnClickList();
    void OnDelete();
    void OnModify();
    void ShowRecord(const ExpenseRow &row);

    qint64 m_nSelected = 0; // 名称A of the selected row's record, 0: none

    // Detail area of item n at index n.
    QLineEdit *m_editName[39] = {};
    CMyEdit *m_editItemAmount[39] = {};
    CMyEdit *m_editItemCount[39] = {};
    QLineEdit *m_editCaption[4] = {}; // 1775..1778
};
