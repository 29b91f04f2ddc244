#pragma once

#include "DayClose.h"
#include "DayClosePrint.h"
#include "PaymentShift.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "日结报表": one day's close on one screen, for the whole shop or one clerk. The figures
// come from CDayClose; the person types the cash counted, records the close, prints it on
// the receipt printer ("小票打印机", its paper as the receipt's) or saves it as PDF or a
// workbook sheet.
class CDayClosedlg : public QDialog
{
    Q_OBJECT

public:
    // everyone: the administrator, who may read every clerk's day or the whole shop's; else
    // the report is the current operator's own.
    CDayClosedlg(Database::Handle books, bool everyone, QWidget *parent = nullptr);

    // Reads the figures of the chosen day and clerk again.
    void Refresh();
    const DayFigures &Figures() const { return m_figures; }
    // The report as shown (the counted cash where one is typed).
    std::vector<ReportSection> Sections() const;
    // The report as printed: the shop, the title, when and by whom, then Sections().
    DayClosePrint::Content Printed() const;
    // What a print that failed for reason says; the close stands whatever the printer did.
    static QString PrintFailureText(const QString &reason);

private:
    // Controls, by object name.
    QDateEdit *m_dateDay = nullptr;     // "day"
    QComboBox *m_comboClerk = nullptr;  // "clerk": empty for every clerk
    QPushButton *m_btnRead = nullptr;   // "read" 查看
    QTableWidget *m_report = nullptr;   // "report": the figures, cash, expenses and clerks
    QTableWidget *m_details = nullptr;  // "details": open orders, deletions and corrections
    QLabel *m_labelTurnover = nullptr;  // "turnover"
    QLabel *m_labelExpected = nullptr;  // "expected"
    QLineEdit *m_editCounted = nullptr; // "counted"
    QLineEdit *m_editFloat = nullptr;   // 3450 备用金
    QLabel *m_labelDifference = nullptr; // "difference"
    QLabel *m_labelLastClose = nullptr; // "lastClose"
    QPushButton *m_btnRecord = nullptr; // "record" 记入日结
    QPushButton *m_btnPrint = nullptr;  // "print" 打印
    QPushButton *m_btnSave = nullptr;   // "save" 另存为

    void OnRecord();
    void OnPrint();
    void OnSave();
    // The counted cash and its difference; the lists of what was open, deleted or
    // corrected (withDetails) change with a read only, not with each key typed.
    void ShowCounted(bool withDetails = false);
    void ShowReport(bool withDetails);
    static void Fill(QTableWidget *table, const std::vector<const ReportSection *> &sections);
    std::optional<double> Counted() const;
    double Float() const;    // 备用金 typed, 0 without
    double Expected() const; // the cash expected with the float
    QString Clerk() const;

    Database::Handle m_books;
    bool m_everyone;
    CDayClose::Names m_names;
    DayFigures m_figures;
    std::optional<DayCloseRow> m_lastClose; // of the day and clerk shown
    std::vector<DayCloseRow> m_closes;      // every close of the day
    ReportSection m_bestDishes;             // the day's ten best dishes
    std::vector<ShiftRow> m_shifts;         // the day's 交班
};
