#pragma once

#include "OrderRow.h"
#include "RecordRows.h"
#include "XMset.h"
#include "tavoSet.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class CMyEdit;
class CReportList;
class QLineEdit;
class QPushButton;

// Tab page "营业情况": today's orders, or those of a queried range and clerk with a
// totals row; a clicked order shows slot by slot and can be deleted or sent back to the
// ordering page for correction.
class CJIBENdlg : public QWidget
{
    Q_OBJECT

public:
    explicit CJIBENdlg(QWidget *parent = nullptr);
    ~CJIBENdlg() override;

    // One list row for a 主体表 record: 编号, 日期, 营业员, the quantities of slots 1..36,
    // 其它(元), 打折(元), 合计(元).
    static QStringList FormatRecordRow(const CTavoSet &record);
    static QStringList FormatRecordRow(const OrderRow &order);

    // Fills list 1201 from m_setToday (left alone while a query is shown).
    void FillToday(bool keepPlace = false);
    // Forgets the loaded order: "删除记录" and "修改记录" disabled.
    void ClearLoaded();
    // False while a query's rows are still being read into list 1202.
    bool QueryComplete() const { return !m_bLoading; }
    // The order loaded by the last click, by its 编号 (0: none).
    qint64 LoadedId() const { return m_nLoadedId; }
    // Reads today's orders again (other tills' among them) unless a query is shown; the
    // selected row and the loaded order stay.
    void RefreshToday();
    // A new order of today joins list 1201.
    void AppendToday(const OrderRow &order);
    // A corrected order shows its new values wherever it is listed; the page forgets its
    // loaded order and selections.
    void ReplaceCorrectedRow(const OrderRow &order);
    // An order as the books now hold it (none: gone) takes its place in list 1201: its row
    // shows the new values, joins in 编号 order when it is of today, or leaves.
    void ShowOrder(qint64 id, const std::optional<OrderRow> &order);
    // The same for orders named by another till, read from the books.
    void ReadOrders(const QList<qint64> &ids);
    // Where the page's deletions are told (none: nobody is).
    void SetEvents(class BooksEvents *events) { m_events = events; }

    // What day it is for the list of today (a seam: a test moves the clock).
    void SetToday(std::function<QDate()> today) { m_today = std::move(today); }

    // Which list was clicked last and the rows selected in each.
    bool QueryMode() const { return m_bQueryMode; }
    int ListMode() const { return m_nListMode; } // 2: last click in 1201, 3: in 1202
    int SelectedToday() const { return m_nSelToday; }
    int SelectedQuery() const { return m_nSelQuery; }

    // The main view's operation behind "修改记录": the ordering page loads the order of
    // LoadedId() for correction and comes to the front. Set by the view.
    void SetCorrectOrder(std::function<void()> correct) { m_fnCorrectOrder = std::move(correct); }
    // "补打小票": shows the checkout of the loaded settled order again, to print its receipt.
    void SetReprint(std::function<void(qint64 id)> reprint) { m_fnReprint = std::move(reprint); }
    // Whether the administrator is at the till (set by the view): then "日结报表" shows
    // every clerk's day, else the current operator's own.
    void SetAdminMode(std::function<bool()> adminMode) { m_fnAdminMode = std::move(adminMode); }

private:
    // Today's orders as the page reads them (its filter names the day).
    CTavoSet m_setToday;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    CXMset m_setNames;

    CReportList *m_listToday = nullptr;  // 1201
    CReportList *m_listQuery = nullptr;  // 1202
    QPushButton *m_btnRefresh = nullptr; // 1205 "刷新今日"
    QPushButton *m_btnModify = nullptr;  // 1779 "修改记录"
    QPushButton *m_btnDelete = nullptr;  // 1204 "删除记录"
    QPushButton *m_btnReprint = nullptr; // "补打小票"
    QPushButton *m_btnFind = nullptr;    // 1203 "查找统计"
    QPushButton *m_btnDayClose = nullptr; // "日结报表"
    QLineEdit *m_editCount = nullptr;    // 1206

    bool m_bQueryMode = false;
    int m_nListMode = 0;
    int m_nSelToday = -1;
    int m_nSelQuery = -1;
    qint64 m_nLoadedId = 0;
    bool m_bLoading = false;
    std::shared_ptr<CRecordRows> m_queryRows;
    std::thread m_reader;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_nGeneration = 0;
    QString m_strCategory1, m_strCategory2, m_strCategory3, m_strCategory4;

    // The main view's operation behind "修改记录": the ordering page loads the order of
    // LoadedId() for correction and comes to the front. Set by the view.
    std::function<void()> m_fnCorrectOrder;
    // "补打小票": shows the checkout of the loaded settled order again, to print its receipt.
    std::function<void(qint64 id)> m_fnReprint;

    // Whether the administrator is at the till (set by the view): then "日结报表" shows
    // every clerk's day, else the current operator's own.
    std::function<bool()> m_fnAdminMode;

    class BooksEvents *m_events = nullptr;
    void OnDayClose();
    void BuildForm();
    void OnInitDialog();
    void ShowTotalsFirst();
    void OnClickList(CReportList *list, int mode, int &selection);
    void OnDelete();
    void OnModify();
    void OnFind();
    void OnRefresh();
    // Reads a query's orders in a thread of its own; the list fills as they come.
    void StartQuery(const QDate &from, const QDate &to, const QString &clerk);
    void QueryDone(const QString &error);
    // The last query read again from its start ("重试" after a server that went away).
    void RepeatQuery();
    void StopQuery();
    void ShowRecord(const OrderRow &order);

    // Detail panel boxes of menu slot n at index n - 1.
    QLineEdit *m_editName[38] = {};
    CMyEdit *m_editQty[38] = {};
    QLineEdit *m_editPrice[38] = {};
    QLineEdit *m_editCategory[4] = {}; // 1770, 1772, 1773, 1774
    // The range and clerk of the last query.
    QDate m_queryFrom, m_queryTo;
    QString m_queryClerk;
};
