#pragma once

#include "Backup.h"

#include <QDialog>
#include <QString>

#include <vector>

class CReportList;
class QPlainTextEdit;
class QPushButton;

// "备份与恢复": the copies of the books with their date, size and counts of orders and
// expenses; a copy made now; and the restore of a chosen copy, which the next start puts in
// place after it has copied the books aside. Books on a server are backed up by the server:
// the dialog says so and shows the commands for them instead.
class CBackupdlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBackupdlg(const QString &books, QWidget *parent = nullptr);

    // Lists the copies anew.
    void Refresh();
    // A restore waits for the next start: the program should end now.
    bool restartRequested() const { return m_bRestart; }

private:
    CReportList *m_list;             // 2001
    QPushButton *m_btnBackup;        // 2002
    QPushButton *m_btnRestore;       // 2003
    // Books on a server: the dump and restore commands (else null).
    QPlainTextEdit *m_editCommands = nullptr; // 2004

    void BuildServerNote(const Backup::ServerCommands &server, QPushButton *close);
    void OnBackupNow();
    void OnRestore();

    QString m_strBooks;
    bool m_bServer = false;
    std::vector<Backup::Copy> m_copies;
    bool m_bRestart = false;
};
