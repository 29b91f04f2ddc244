#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QPushButton;

// "查询窗口" of the expense records page: the first and the last day of a listing.
// Read From() and To() after the dialog returns QDialog::Accepted. Nothing is checked: a first
// day after the last simply finds nothing.
class Cfindzc : public QDialog
{
    Q_OBJECT

public:
    explicit Cfindzc(QWidget *parent = nullptr);

    QDateTime From() const { return m_dateFrom; }
    QDateTime To() const { return m_dateTo; }

private:
    QDateTime m_dateFrom;
    QDateTime m_dateTo;
    void OnOK();

    QDateEdit *m_dateEditFrom; // 1550
    QDateEdit *m_dateEditTo;   // 1551
    QPushButton *m_btnOK;      // 1 "查询"
    QPushButton *m_btnCancel;  // 2 "取消"
};
