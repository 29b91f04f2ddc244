#pragma once

#include "Backup.h"
#include "BooksLocation.h"
#include "Database.h"
#include "Ui.h"
#include "tavoView.h"

#include <QDateTime>
#include <QString>

#include <future>
#include <memory>
#include <utility>

class CBooksWatch;
class CMainFrame;
class BooksLock;
class CTavoDoc;

// The application object of tavo: start-up, then the main window for the rest of the run.
class CTavoApp
{
public:
    // programDir is where the program and its database lie.
    explicit CTavoApp(CTavoView::PageFactory pages, QString programDir = QString());
    ~CTavoApp();

    // Registers the data source, admits one user and shows the main window. True: run the
    // event loop. False: the process ends now, with exitCode().
    bool InitInstance();
    int exitCode() const { return m_nExitCode; }
    // True while the books' integrity is still being checked behind a shown, closed window.
    bool checking() const { return m_integrity.valid(); }
    // Whether this start read every page of the books (else their clean close was trusted).
    bool fullCheck() const { return m_fullCheck; }
    // True while a copy of the books is being written.
    bool backingUp() const { return m_backup.valid(); }

    CMainFrame *mainFrame() const { return m_pMainWnd.get(); }

    // The books' file of the default place, devov.uvu in programDir.
    static QString databasePath(const QString &programDir);
    // Where this run's books are (TAVO_BOOKS, the configuration file, or beside the program).
    const BooksLocation &location() const { return m_location; }
    // Chinese throughout: the locale of dates, numbers and calendars, and Qt's own texts of
    // the standard dialogs and buttons.
    static void UseChinese();

private:
    bool CheckBooksAndProfile(const QString &database);
    bool CheckServerAndProfile(const QString &database);
    bool CheckProfile();
    // Says why the books cannot be used (the technical text behind "详细信息") and ends the start.
    bool Refuse(const QString &text, const QString &details = QString());
    bool TakeLock(const QString &database);
    // The integrity check has ended: the window opens, or goes with the message said.
    bool ChecksDone();
    void ShowMainWindow();
    // The books passed their checks: messages held meanwhile are shown, the window takes actions.
    bool OpenToActions();
    // Waits for the integrity check; false, with the message said, when the file failed it.
    bool IntegrityPassed();
    // A copy of the books, written in a thread of its own; a failure is said once a run.
    void StartBackup();
    void BackupDone();
    void SayBackupFailure(const Backup::Result &result);
    bool ApplyStagedRestore(const QString &database);
    void OfferRescue(const QString &database);
    void BooksVanished();
    bool FirstRunSetup();
    bool Login();

    CTavoView::PageFactory m_pages;
    QString m_strProgramDir;
    BooksLocation m_location;
    QString m_strBooks; // the file's path or the server's URI, for Database::open
    std::unique_ptr<BooksLock> m_lock;
    QDateTime m_started;
    Database::Handle m_books;
    std::future<std::pair<QString, QString>> m_integrity; // cause and driver text
    std::pair<QString, QString> m_integrityResult;
    std::future<Backup::Result> m_backup;
    bool m_backupFailureSaid = false;
    bool m_booksChecked = false;
    bool m_fullCheck = true;
    bool m_vanished = false;
    std::unique_ptr<CBooksWatch> m_watch;
    std::unique_ptr<Ui::MessageHold> m_hold;
    std::unique_ptr<CTavoDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    int m_nExitCode = 0;
};
