#pragma once

#include "ExpenseBook.h"
#include "XMset.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CMyCombo;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Tab page "支出记账": one expense, its day, a note and the amount and count of each of the
// 38 expense items, recorded as a new row of 支出表; also the editor of an expense that
// the records page sends here with "修改记录". Writes go through the records page.
class CADDdlg1 : public QWidget
{
    Q_OBJECT

public:
    explicit CADDdlg1(QWidget *parent = nullptr);
    ~CADDdlg1() override;

    // The main view's steps behind "修改记录" on the records page: load its selected
    // expense, then, once this page is in front, enter the modifying state.
    void LoadSelectedExpense();
    void EnterModifyMode();
    // 名称A of the expense being modified, 0 in new-entry mode.
    qint64 LoadedNumber() const { return m_nLoaded; }
    // Resource numbers (object names) of item n's amount and count boxes.
    static int AmountId(int item);
    static int CountId(int item);

    // Where the writes go, set by the program (the records page keeps the expenses): a
    // new expense stored (its 名称A); the record the records page has selected, as the
    // books hold it; a record numbered so takes a form's values (empty: it is gone).
    void SetWrites(std::function<qint64(const ExpenseForm &)> record, std::function<std::optional<ExpenseRow>()> selected,
                   std::function<std::optional<ExpenseRow>(qint64 number, const ExpenseForm &)> modify)
    {
        m_fnRecord = std::move(record);
        m_fnSelected = std::move(selected);
        m_fnModifyExpense = std::move(modify);
    }

private:
    std::function<qint64(const ExpenseForm &)> m_fnRecord;
    std::function<std::optional<ExpenseRow>()> m_fnSelected;
    std::function<std::optional<ExpenseRow>(qint64 number, const ExpenseForm &)> m_fnModifyExpense;

    CXMset m_setNames;

    QDateEdit *m_dateEdit = nullptr;     // 1753
    QLineEdit *m_editNote = nullptr;     // 1271
    QPushButton *m_btnFinish = nullptr;  // 1275 "完成修改>>"
    QPushButton *m_btnClear = nullptr;   // 1272 "清空输入框"
    QPushButton *m_btnRecord = nullptr;  // 1273 "记入数据"
    // Controls of item n at index n.
    QLineEdit *m_editName[39] = {};
    CMyCombo *m_comboAmount[39] = {};
    CMyCombo *m_comboCount[39] = {};
    QLineEdit *m_editCaption[4] = {};    // 1766..1769

    // Page state, exchanged with the controls.
    QDateTime m_date; // the picker's day at the time of day of the last clear or load
    QString m_strNote;
    qint32 m_nCount[39] = {};
    double m_dAmount[39] = {};
    QString m_strCaption[4];

    void BuildForm();
    void OnInitDialog();
    // Controls to members (false, with the prompt shown, at the first box that does not
    // parse) or members to controls.
    bool UpdateData(bool saveAndValidate = true);
    ExpenseForm Form() const;
    void SetModifying(bool modifying);

    void OnRecord();
    void OnClear();
    void OnFinish();

    qint64 m_nLoaded = 0;
};
