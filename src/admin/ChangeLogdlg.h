#pragma once

#include "ChangeLog.h"

#include <QDialog>

#include <vector>

class CReportList;
class QDateEdit;
class QPushButton;

// "操作记录": the recorded corrections and deletions of a date range, newest first, with the
// amount before and after side by side and what changed.
class CChangeLogdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CChangeLogdlg(Database::Handle books, QWidget *parent = nullptr);

    // Lists the changes of the range the two dates give.
    void OnQuery();

private:
    QDateEdit *m_dateFirst;
    QDateEdit *m_dateLast;
    QPushButton *m_btnQuery;
    CReportList *m_list;

    Database::Handle m_books;
};
