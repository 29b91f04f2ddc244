#pragma once

#include "PaymentShift.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "交班": the current clerk's shift from their last 交班 (or the day's start) to now: their
// orders, what came in per way of payment, the cash expected, the cash counted and the
// difference. "交班" keeps it like a day close and prints it on the receipt printer.
class CShiftdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CShiftdlg(Database::Handle books, QWidget *parent = nullptr);

    const DayFigures &Figures() const { return m_figures; }
    std::vector<ReportSection> Sections() const;

private:
    QLabel *m_labelExpected = nullptr;   // 3481
    QLineEdit *m_editFloat = nullptr;    // 3482 备用金
    QLineEdit *m_editCounted = nullptr;  // 3483 实点现金
    QLabel *m_labelDifference = nullptr; // 3484
    QTableWidget *m_report = nullptr;    // 3485
    QPushButton *m_btnHandOver = nullptr; // 3486 交班
    QPushButton *m_btnClose = nullptr;    // 2

    void Refresh();
    void ShowCounted();
    void OnHandOver();
    std::optional<double> Counted() const;
    double Float() const;

    Database::Handle m_books;
    CDayClose::Names m_names;
    QDateTime m_from, m_to;
    DayFigures m_figures;
};
