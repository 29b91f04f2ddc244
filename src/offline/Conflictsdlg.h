#pragma once

#include "Database.h"

#include <QDialog>

class COfflineJournal;
class CReportList;
class QLabel;
class QPushButton;

// "离线冲突": the actions a till took offline that the books could not take as they were
// (another till settled, changed or deleted the order meanwhile): what the till did and what
// the books hold. The owner applies one anyway or drops it; both go to the change record.
class COfflineConflictsDlg : public QDialog
{
    Q_OBJECT

public:
    COfflineConflictsDlg(COfflineJournal &journal, Database::Handle server, QWidget *parent = nullptr);

    // Reads the conflicts again.
    void Fill();
    int Count() const;

private:
    void resolve(bool apply);

    COfflineJournal &m_journal;
    Database::Handle m_server;
    CReportList *m_list = nullptr; // 3811
    QLabel *m_label = nullptr;     // 3815
    QPushButton *m_btnApply = nullptr; // 3812 照样应用
    QPushButton *m_btnDrop = nullptr;  // 3813 放弃
};
