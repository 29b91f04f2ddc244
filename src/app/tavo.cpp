#include "tavo.h"

#include "AbandonedExtras.h"
#include "AccountBook.h"
#include "Accounts.h"
#include "BooksLocation.h"
#include "BooksLock.h"
#include "BooksWatch.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "ScreenSize.h"
#include "ShopBook.h"
#include "CleanClose.h"
#include "DBException.h"
#include "DataSource.h"
#include "Database.h"
#include "Digest.h"
#include "ExitSignals.h"
#include "Login.h"
#include "MainFrm.h"
#include "OfflineStart.h"
#include "Operator.h"
#include "Profile.h"
#include "Ui.h"
#include "admininit.h"
#include "tavoDoc.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <QStringList>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString kDsn = u"rovaze"_s;
// Cancelling the first-run or the login dialog ends the process with this code.
constexpr int kCancelled = 1;
// Books or profile that cannot be used end it with this one, before anything is built.
constexpr int kUnusable = 2;
// On books shared by several tills, an extra-dish pair without an order is another till's
// entry in progress unless it is older than this (seconds).
constexpr qint64 kTillsMargin = 3600;

// Without a window manager nobody hands the keyboard back when a dialog closes: the keys
// after a checkout would go nowhere until the cashier clicks. The window it belongs to (else
// the main window) takes them again, as a window manager would give them to it.
class KeysBack : public QObject
{
public:
    explicit KeysBack(QWidget *main)
        : QObject(main)
        , m_main(main)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto *closed = static_cast<QWidget *>(watched);
        if (!closed->isWindow() || closed == m_main || closed->windowType() == Qt::Popup ||
            closed->windowType() == Qt::ToolTip)
            return false;
        QPointer<QWidget> back = closed->parentWidget() ? closed->parentWidget()->window() : m_main.data();
        QTimer::singleShot(0, this, [back] {
            const QWidget *active = QApplication::activeWindow();
            if (back && back->isVisible() && (!active || !active->isVisible()))
                back->activateWindow();
        });
        return false;
    }

private:
    QPointer<QWidget> m_main;
};

void installColoursOnce()
{
    static bool installed = false;
    if (!installed) {
        Ui::installDialogColours(*qApp);
        installed = true;
    }
}

// Shown once, after the first run has stored the administrator account.
QString welcomeText()
{
    return QStringList{
        QString(),
        u"您好，管理员!"_s,
        QString(),
        u"您是初次登录本系统，点击\"确认\"后您将进入系统主界面"_s,
        QString(),
        u"请选择系统主界面的\"系统设置\"标签，进入\"管理员登录\"页面"_s,
        QString(),
        u"输入您刚才设置的账号，登录后即可进行各项系统初始设置"_s,
    }.join(u'\n');
}

// The shop's details an earlier version kept in this profile go into the books once, in one
// transaction; details the books have already stay. False when the books refused them (said).
bool moveShopDetails(const Database::Handle &books)
{
    try {
        CShopBook(books).Import(CShopBook::FromProfile());
    } catch (const CDBException &e) {
        Ui::messageBox(u"本机设置中的店铺资料未能迁入账本：\n%1"_s.arg(Database::failureText(e.m_strError)), QMessageBox::Ok);
        return false;
    }
    // A profile that keeps its copies is only told about: the books' values win from now on.
    if (!CShopBook::ForgetProfile())
        Ui::messageBox(Accounts::profileNotWrittenText(), QMessageBox::Ok);
    return true;
}

} // namespace

CTavoApp::CTavoApp(CTavoView::PageFactory pages, QString programDir)
    : m_pages(std::move(pages))
    , m_strProgramDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : std::move(programDir))
    , m_location(BooksLocation::resolve(m_strProgramDir, BooksLocation::defaultConfFile(m_strProgramDir)))
    , m_strBooks(m_location.uri())
{
}

CTavoApp::~CTavoApp()
{
    if (m_integrity.valid())
        m_integrity.wait();
    // The window and its pages let go of the books before the lock does.
    m_pMainWnd.reset();
    m_pDoc.reset();
    if (m_backup.valid())
        BackupDone();
    const bool clean = m_booksChecked && !m_vanished && m_books;
    if (clean) {
        // After the last transaction: the file alone is the whole books, whatever is copied
        // of it and whoever reads it next.
        m_books->Checkpoint();
        // The day's work is copied once more while the lock still keeps another tavo off,
        // through this connection, so that nothing of the copy stays beside the books.
        const QSqlDatabase db = m_books->db();
        SayBackupFailure(Backup::make(m_strBooks, QDateTime::currentDateTime(), &db));
    }
    m_books.reset();
    if (clean)
        CleanClose::closed(m_strBooks);
}

void CTavoApp::StartBackup()
{
    const QString database = m_strBooks;
    m_backup = std::async(std::launch::async, [database] {
        // The copy yields the two cores to the pages and the person at the till.
        [[maybe_unused]] const int rc = ::setpriority(PRIO_PROCESS, 0, 10);
        return Backup::make(database, QDateTime::currentDateTime());
    });
}

void CTavoApp::BackupDone() { SayBackupFailure(m_backup.get()); }

void CTavoApp::SayBackupFailure(const Backup::Result &result)
{
    // Books that vanished were said once, with their rescue; after a logout or shutdown
    // nobody is there to read it, and it would hold the end.
    if (result.error.isEmpty() || m_backupFailureSaid || m_vanished || ExitSignals::received())
        return;
    m_backupFailureSaid = true;
    Ui::messageBox(u"账本未能备份（以前的备份都还在）：\n%1\n\n原因：%2"_s.arg(
                       QDir::toNativeSeparators(Backup::folder(m_strBooks)), result.error),
                   QMessageBox::Ok);
}

// What the last run saved of books that vanished under it is offered before anything else:
// yes stages it like a copy chosen for restoring.
void CTavoApp::OfferRescue(const QString &database)
{
    const QString rescued = Backup::rescueOffered(database);
    if (rescued.isEmpty())
        return;
    Backup::forgetRescue(database);
    if (Ui::messageBox(u"上次运行时账本文件被删除或替换，tavo 已把当时的全部账目抢救到：\n%1\n\n现在用它恢复账本吗？"_s.arg(
                           QDir::toNativeSeparators(rescued)),
                       QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QString error = Backup::stageRestore(database, rescued);
    if (!error.isEmpty())
        Ui::messageBox(u"抢救出的账本无法使用，未恢复：\n%1"_s.arg(error), QMessageBox::Ok);
}

// The books or their log are no longer the files this run opened: nothing more is taken,
// and what the open connection still holds is saved for the next start to restore.
void CTavoApp::BooksVanished()
{
    if (m_vanished)
        return;
    m_vanished = true;
    const QString database = m_strBooks;
    m_pMainWnd->centralWidget()->setEnabled(false);
    const Backup::Result saved = Backup::rescue(database, m_books->db(), QDateTime::currentDateTime());
    if (saved.error.isEmpty())
        Ui::messageBox(u"账本文件已被删除或替换，tavo 不再记账。\n本次运行的全部账目已抢救到：\n%1\n\n程序现在退出；下次启动时可以用它恢复账本。"_s.arg(
                           QDir::toNativeSeparators(saved.path)),
                       QMessageBox::Ok);
    else
        Ui::messageBox(u"账本文件已被删除或替换，tavo 不再记账。\n抢救账目失败：%1\n\n请不要关闭本窗口，先联系维护人员。"_s.arg(saved.error),
                       QMessageBox::Ok);
    if (saved.error.isEmpty())
        QCoreApplication::exit(kUnusable);
}

// A copy chosen in the last run takes the place of the books before anything opens them.
bool CTavoApp::ApplyStagedRestore(const QString &database)
{
    if (!Backup::restorePending(database))
        return true;
    QString aside;
    const QString error = Backup::applyRestore(database, QDateTime::currentDateTime(), &aside);
    if (!error.isEmpty())
        Ui::messageBox(error, QMessageBox::Ok); // the books stay as they were and serve
    else if (aside.isEmpty())
        Ui::messageBox(u"已用选定的备份恢复账本。"_s, QMessageBox::Ok);
    else
        Ui::messageBox(u"已用选定的备份恢复账本。\n原来的账本保存在：\n%1"_s.arg(QDir::toNativeSeparators(aside)),
                       QMessageBox::Ok);
    // The books, restored or not, go through every check of the start.
    QString driver;
    const QString cause = Database::checkFile(database, &driver);
    if (!cause.isEmpty())
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：%2\n%3"_s.arg(QDir::toNativeSeparators(database), cause, driver));
    const QString layout = Catalogue::layoutProblem(database);
    if (!layout.isEmpty())
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(QDir::toNativeSeparators(database), layout));
    return true;
}

void CTavoApp::UseChinese()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Standard buttons, the calendar, the print preview and the file dialog read Chinese
    // like the rest of the program. Kept for the whole run.
    static QTranslator qtbase;
    if (qtbase.isEmpty()
        && qtbase.load(QLocale(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
}

QString CTavoApp::databasePath(const QString &programDir)
{
    return programDir + u"/"_s + BooksLocation::defaultFileName();
}

bool CTavoApp::Refuse(const QString &text, const QString &details)
{
    Ui::messageBox(text, details, QMessageBox::Ok, {}, nullptr, QMessageBox::Warning);
    m_nExitCode = kUnusable;
    return false;
}

// One tavo at a time on the books; the kernel lets go of the lock when a tavo ends,
// however it ends.
bool CTavoApp::TakeLock(const QString &database)
{
    const QString canonical = Backup::realPath(database);
    m_lock = std::make_unique<BooksLock>(canonical + u".lock"_s);
    const BooksLock::Status status = m_lock->tryLock();
    if (status == BooksLock::Status::Taken)
        return true;
    const QString lockPath = QDir::toNativeSeparators(m_lock->path());
    const QString holder = m_lock->holder();
    const QString error = m_lock->errorText();
    m_lock.reset();
    const QString file = QDir::toNativeSeparators(database);
    switch (status) {
    case BooksLock::Status::Taken:
        break;
    case BooksLock::Status::Held: {
        QString text = u"账本已被另一个 tavo 打开：\n%1\n\n同一账本同时只能由一个 tavo 使用。"_s.arg(file);
        if (!holder.isEmpty())
            text += u"\n正在使用它的是：%1。"_s.arg(holder);
        return Refuse(text);
    }
    case BooksLock::Status::NoPermission:
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：没有权限写入账本所在的文件夹（锁文件 %2）"_s.arg(file, lockPath));
    case BooksLock::Status::ReadOnlyDisk:
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：账本所在的磁盘是只读的"_s.arg(file));
    case BooksLock::Status::DiskFull:
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(file, Database::diskFullText()));
    case BooksLock::Status::Failed:
        break;
    }
    return Refuse(u"无法使用账本文件：\n%1\n\n原因：锁文件 %2 无法建立：%3"_s.arg(file, lockPath, error));
}

// Before anything is built or written: the books are there, are a database of this system
// and pass the integrity check; no other tavo has them open; the profile can be trusted.
bool CTavoApp::CheckBooksAndProfile(const QString &database)
{
    if (!m_location.isValid()) {
        const QString origin = m_location.origin.isEmpty() ? QString() : u"（%1）"_s.arg(QDir::toNativeSeparators(m_location.origin));
        return Refuse(u"账本位置%1无法使用：\n%2"_s.arg(origin, m_location.error));
    }
    if (m_location.isServer())
        return CheckServerAndProfile(database);
    OfferRescue(database);
    // Books about to be replaced (or gone) are checked once the copy is in their place.
    if (!Backup::restorePending(database)) {
        QString driver;
        const QString cause = Database::checkFile(database, &driver);
        if (!cause.isEmpty()) {
            QString text = u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(QDir::toNativeSeparators(database), cause);
            if (!driver.isEmpty())
                text += u"\n"_s + driver;
            return Refuse(text);
        }

        // Menus are found by row position: books of another layout would sell the wrong dishes.
        const QString layout = Catalogue::layoutProblem(database);
        if (!layout.isEmpty())
            return Refuse(u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(QDir::toNativeSeparators(database), layout));

        const QString writable = Database::checkWritable(database);
        if (!writable.isEmpty())
            return Refuse(u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(QDir::toNativeSeparators(database), writable));
    }

    if (!TakeLock(database))
        return false;
    if (!ApplyStagedRestore(database))
        return false;
    if (!CheckProfile())
        return false;

    try {
        // Nothing is written into the file (not even its journal mode) before its check passed.
        m_books = Database::open(database, Database::JournalMode::Keep);
    } catch (const CDBException &e) {
        return Refuse(u"无法使用账本文件：\n%1\n\n原因：文件无法打开\n%2"_s.arg(QDir::toNativeSeparators(database), e.m_strError));
    }
    return true;
}

// Books on a server are shared by several tills: no lock, no file of ours beside them; the
// server says at the first connection whether it can be reached, lets us in and holds the
// tables of this layout.
bool CTavoApp::CheckServerAndProfile(const QString &database)
{
    if (!CheckProfile())
        return false;
    for (;;) {
        try {
            m_books = Database::open(database);
            break;
        } catch (const CDBException &e) {
            if (!e.unreachable())
                return Refuse(e.m_strError, e.m_strDetails);
            // The server computer may just be starting: the cashier tries again when it is up,
            // or starts offline on the copy this till kept at its last start.
            const QString copy = OfflineStart::CopyTaken(database);
            const auto answer = Ui::messageBox(
                copy.isEmpty() ? e.m_strError : e.m_strError + OfflineStart::OfferText(copy), e.m_strDetails,
                QMessageBox::Retry | QMessageBox::Abort | (copy.isEmpty() ? QMessageBox::NoButton : QMessageBox::Yes),
                {{QMessageBox::Retry, u"重试"_s}, {QMessageBox::Yes, u"离线开始"_s}, {QMessageBox::Abort, u"退出"_s}});
            if (answer == QMessageBox::Yes) {
                try {
                    m_books = OfflineStart::Begin(database);
                    return true; // the copy came from books that passed their checks
                } catch (const CDBException &again) {
                    return Refuse(again.m_strError);
                }
            }
            if (answer != QMessageBox::Retry) {
                m_nExitCode = ExitSignals::received() ? 0 : kUnusable;
                return false;
            }
        }
    }
    // Menus are found by row position, on the server as in a file.
    const QString layout = Catalogue::layoutProblem(database);
    if (!layout.isEmpty()) {
        m_books.reset();
        return Refuse(u"无法使用账本：%1\n\n原因：%2"_s.arg(m_location.describe(), layout));
    }
    return true;
}

bool CTavoApp::CheckProfile()
{
    switch (Profile::state()) {
    case Profile::State::Missing:
    case Profile::State::Good:
        break;
    case Profile::State::Unreadable:
        return Refuse(u"无法读取本系统的设置文件：\n%1\n\n原因：文件无法读取。请恢复该文件后再启动。"_s
                          .arg(QDir::toNativeSeparators(Profile::fileName())));
    case Profile::State::Corrupt:
        return Refuse(u"无法读取本系统的设置文件：\n%1\n\n原因：文件已损坏。请恢复该文件后再启动。"_s
                          .arg(QDir::toNativeSeparators(Profile::fileName())));
    }
    return true;
}

bool CTavoApp::InitInstance()
{
    // Hosting ActiveX controls and the 3D control look have no counterpart here.
    installColoursOnce();
    Ui::useProgramIcon(u"tavo"_s);

    const QString database = m_strBooks;
    m_started = QDateTime::currentDateTime();
    // Logout, shutdown and Ctrl+C end the run like closing the window: every loop, the
    // modal ones too, returns, and the exit backup is made as the application object goes.
    ExitSignals::watch([](int) {
        QCoreApplication::exit(0);
        // Again once the main loop runs, for a signal taken in a loop of the start-up.
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    Profile::setApplication(u"tavo"_s);
    // Nobody is admitted yet.
    Operator::set(QString());
    CChangeLog::SetActor(&Operator::current);
    if (!CheckBooksAndProfile(database))
        return false;
    // Reading every page of years of books takes a while: it runs beside the login and the
    // building of the pages, and the window shows only once it has passed. Books closed
    // cleanly, untouched since and checked within a day are not read again.
    m_fullCheck = !m_location.isServer()
        && CleanClose::fullCheckNeeded(database, QDateTime::currentDateTime()) != CleanClose::Need::None;
    if (m_fullCheck) {
        m_integrity = std::async(std::launch::async, [database] {
            QString driver;
            const QString cause = Database::checkIntegrity(database, &driver);
            return std::make_pair(cause, driver);
        });
    }
    DataSource::registerUserDsn(kDsn, database, m_strProgramDir);
    // Started offline: the pages read the till's kept copy until the server is back.
    if (!OfflineStart::Server().isEmpty())
        DataSource::useInThisProcess(kDsn, m_books->path());

    // Text and touch sizes follow the screen the window is made for, the login's already.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        ScreenSize::Apply(ScreenSize::Of(screen->size()));

    // The accounts are the books': a first run only for books without an administrator.
    const Accounts::Start start = Accounts::prepare(m_books, [this] { return IntegrityPassed(); });
    if (start == Accounts::Start::Refused) {
        m_nExitCode = kUnusable;
        return false;
    }
    const bool admitted = start == Accounts::Start::FirstRun ? FirstRunSetup() : Login();
    if (!admitted) {
        if (ExitSignals::received())
            m_nExitCode = 0;
        else if (m_nExitCode == 0)
            m_nExitCode = kCancelled;
        return false;
    }
    // The shop's details an earlier version kept in this profile go into the books before the
    // pages read them; nothing goes into books that have not passed their check.
    if (!CShopBook::FromProfile().empty() && (!IntegrityPassed() || !moveShopDetails(m_books))) {
        m_nExitCode = kUnusable;
        return false;
    }

    // A damaged file's errors while the pages are built are not the news.
    m_hold = std::make_unique<Ui::MessageHold>();
    m_pDoc = std::make_unique<CTavoDoc>();
    m_pMainWnd = std::make_unique<CMainFrame>(m_pDoc.get(), m_pages);
    if (!m_integrity.valid() || m_integrity.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return ChecksDone();

    // Still reading years of books: the window shows, closed to every action until the
    // check has passed; nothing is written before.
    m_pMainWnd->centralWidget()->setEnabled(false);
    m_pMainWnd->statusBar()->showMessage(u"正在检查账本，请稍候……"_s);
    ShowMainWindow();
    auto *poll = new QTimer(m_pMainWnd.get());
    QObject::connect(poll, &QTimer::timeout, m_pMainWnd.get(), [this, poll] {
        if (m_integrity.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        poll->stop();
        poll->deleteLater();
        if (!ChecksDone())
            QCoreApplication::exit(m_nExitCode);
    });
    poll->start(20);
    return true;
}

void CTavoApp::ShowMainWindow()
{
    // Without a window manager nobody maximises the window: give it the screen first.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_pMainWnd->setGeometry(screen->availableGeometry());
    m_pMainWnd->showMaximized();
    // Nor does it give the window the keys: the cashier's first F2 would go nowhere.
    m_pMainWnd->activateWindow();
    qApp->installEventFilter(new KeysBack(m_pMainWnd.get()));
    m_pMainWnd->update();
}

bool CTavoApp::ChecksDone()
{
    if (m_integrity.valid())
        m_integrityResult = m_integrity.get();
    if (!m_integrityResult.first.isEmpty()) {
        m_hold->Drop();
        m_pMainWnd.reset();
        m_pDoc.reset();
        return IntegrityPassed(); // says why
    }
    const QString database = m_strBooks;
    if (m_location.isServer()) {
        // The server keeps the books whole and backs them up; other tills' entries in
        // progress are younger than an hour.
        Ui::guarded([this] { RemoveAbandonedExtras(m_books, m_started.addSecs(-kTillsMargin)); });
        return OpenToActions();
    }
    if (m_fullCheck)
        CleanClose::checked(database, QDateTime::currentDateTime());
    // From the first write on, a start that finds no clean close reads every page.
    CleanClose::opened(database);
    try {
        m_books->UseWal();
    } catch (const CDBException &) {
        // Another program reads the books just now: the rollback journal is as safe, if slower.
    }
    m_booksChecked = true;
    // A first read opens the log, so that the watch knows the log this run writes.
    QSqlQuery(m_books->db()).exec(u"select count(*) from sqlite_master"_s);
    Backup::shareLogsLikeBooks(database);
    m_watch = std::make_unique<CBooksWatch>(database);
    QObject::connect(m_watch.get(), &CBooksWatch::vanished, m_pMainWnd.get(), [this] { BooksVanished(); });
    // Pairs picked for an entry that was never finished before this run have no owner.
    Ui::guarded([this] { RemoveAbandonedExtras(m_books, m_started); });
    // Only books that passed their checks are copied: a copy never stands in for good books.
    StartBackup();
    auto *poll = new QTimer(m_pMainWnd.get());
    QObject::connect(poll, &QTimer::timeout, m_pMainWnd.get(), [this, poll] {
        if (m_backup.valid() && m_backup.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        poll->stop();
        poll->deleteLater();
        if (m_backup.valid())
            BackupDone();
    });
    poll->start(200);
    return OpenToActions();
}

bool CTavoApp::OpenToActions()
{
    m_hold->Release();
    m_pMainWnd->centralWidget()->setEnabled(true);
    m_pMainWnd->statusBar()->clearMessage();
    if (!m_pMainWnd->isVisible())
        ShowMainWindow();
    return true;
}

bool CTavoApp::IntegrityPassed()
{
    if (m_integrity.valid())
        m_integrityResult = m_integrity.get();
    const auto &[cause, driver] = m_integrityResult;
    if (cause.isEmpty())
        return true;
    QString text = u"无法使用账本文件：\n%1\n\n原因：%2"_s.arg(QDir::toNativeSeparators(m_strBooks), cause);
    if (!driver.isEmpty())
        text += u"\n"_s + driver;
    return Refuse(text);
}

bool CTavoApp::FirstRunSetup()
{
    Cadmininit dlg;
    if (Ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // The administrator is stored only for books that can be used.
    if (!IntegrityPassed())
        return false;
    try {
        // Another till may have set one up meanwhile: then its administrator logs in.
        if (!CAccountBook(m_books).AddAdministrator({dlg.name(), Digest::digest(dlg.password())}))
            return Login();
    } catch (const CDBException &e) {
        return Refuse(Database::failureText(e.m_strError));
    }
    Ui::messageBox(welcomeText(), QMessageBox::Ok);
    Operator::set(dlg.name());
    return true;
}

bool CTavoApp::Login()
{
    CLogin dlg;
    for (;;) {
        if (Ui::execModal(&dlg) != QDialog::Accepted)
            return false;
        Accounts::Admission admission;
        try {
            admission = Accounts::admit(m_books, dlg.account(), dlg.password());
        } catch (const CDBException &e) {
            return Refuse(Database::failureText(e.m_strError));
        }
        if (admission.admitted) {
            // A digest of the earlier form is replaced, in books that passed their check.
            if (admission.upgrade) {
                if (!IntegrityPassed())
                    return false;
                admission.upgrade();
            }
            Operator::set(dlg.account());
            return true;
        }
        Ui::messageBox(u"你的输入有误，请重新登录！"_s, QMessageBox::Ok);
    }
}
