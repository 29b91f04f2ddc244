#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QDateEdit;
class QLineEdit;
class QPushButton;

// "查询窗口": the date range and, optionally, the clerk of a query on the records page.
// Read the members after the dialog returns QDialog::Accepted.
class CFINDdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CFINDdlg(QWidget *parent = nullptr);

    // What was asked for: the clerk (empty: all clerks) and the first and last day.
    QString Clerk() const { return m_strClerk; }
    QDateTime From() const { return m_dateFrom; }
    QDateTime To() const { return m_dateTo; }

private:
    QString m_strClerk;
    QDateTime m_dateFrom;
    QDateTime m_dateTo;
    void OnOK();

    QLineEdit *m_editClerk;  // 1546
    QDateEdit *m_dateEditFrom; // 1025
    QDateEdit *m_dateEditTo;   // 1026
    QPushButton *m_btnOK;      // 1 "查询"
    QPushButton *m_btnCancel;  // 2 "取消"
};
