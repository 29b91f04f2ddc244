#include "BooksLock.h"
#include "TestFail.h"
#include "BookAccounts.h"
#include "Digest.h"
#include "MainFrm.h"
#include "Profile.h"
#include "TestEnv.h"
#include "tavo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file's bytes as a digest, "missing" or "directory".
QByteArray fingerprint(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return "directory";
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failTest(QString::asprintf("cannot write %s", qPrintable(path)));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr uid_t kOther = 65534;   // nobody
constexpr uid_t kThird = 65533;   // an account with no name, in the same group
constexpr gid_t kGroup = 65534;   // nogroup
constexpr int kGuardMs = 60000;   // a guard against a hang, not a measure of speed
const bool kRoot = geteuid() == 0;

// What goes wrong before the till may start.
enum class Fault { DamagedFirstRun, EarlierLayout, Missing, Directory, Empty, ReadOnlyFile, RandomBytes, Truncated, DamagedPage, ForeignDatabase, Locked,
                   CorruptProfile, GarbledInitdata, UnreadableProfile };

} // namespace

Q_DECLARE_METATYPE(Fault)

// Books or a profile that cannot be trusted end start-up at once: one message naming the
// file and the cause, exit code 2, no dialog, no window, and nothing written.
class tst_StartupFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Digest::useTestCost(); }
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        for (auto &p : m_children) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kGuardMs);
            }
        }
        m_children.clear();
        ::chmod(QFile::encodeName(m_env->dir()).constData(), 0700); // the temp dir goes
        m_env.reset();
        if (QFileInfo(Profile::fileName()).isDir())
            QDir(Profile::fileName()).removeRecursively();
    }

    void refused_data();
    void refused();
    void secondTillRefusedWhileFirstRuns();
    void refusalNamesPermission_data();
    void refusalNamesPermission();
    void refusalThroughALinkNamesTheRealFolder();
    void refusedStartLeavesNoLogBehind();
    void badLockFileNeverBlocks_data();
    void badLockFileNeverBlocks();
    void killedHolderNeverBlocks();
    void liveHolderOfAnotherAccountRefuses();
    void fullDiskIsNamed();
    void booksThroughALinkInAReadOnlyFolder();
    void abandonedExtraPairsGoAtStart();

private:
    // A start of tavo (or update) in a process of its own, as another account when the
    // suite runs as root (uid, with gid as its only group). Messages said, and its exit code.
    struct ChildRun
    {
        QStringList messages;
        QList<int> icons; // of the message boxes, in order
        QStringList dialogs;
        int exitCode = -1;
    };
    // On the books in folder (default: the test's).
    ChildRun runChild(const QString &mode, uid_t uid, gid_t gid, const QString &folder = QString());
    QProcess *startChild(const QString &mode, uid_t uid, gid_t gid, const QString &folder = QString());
    // Lets every account reach the test's folder and books (group gid, setgid folder).
    void shareFolder(gid_t gid);
    void adminProfile();

    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_childHome;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

namespace {

auto loginAsAdmin()
{
    return [](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"Admin"_s);
        edits.value(1)->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    };
}

CTavoView::PageFactory emptyPages()
{
    CTavoView::PageFactory pages;
    pages.create = [](int, CTavoView *view) { return new QWidget(view); };
    pages.link = [](CTavoView *) {};
    return pages;
}

} // namespace

void tst_StartupFaults::adminProfile()
{
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
}

void tst_StartupFaults::shareFolder(gid_t gid)
{
    const QByteArray dir = QFile::encodeName(m_env->dir());
    const QByteArray db = QFile::encodeName(m_env->dbPath());
    if (kRoot) {
        QVERIFY(::chown(dir.constData(), 0, gid) == 0);
        QVERIFY(::chown(db.constData(), 0, gid) == 0);
    }
    QVERIFY(::chmod(dir.constData(), 02770) == 0);
    QVERIFY(::chmod(db.constData(), 0660) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_childHome.path()).constData(), 0777) == 0);
}

QProcess *tst_StartupFaults::startChild(const QString &mode, uid_t uid, gid_t gid, const QString &folder)
{
    const QString where = folder.isEmpty() ? m_env->dir() : folder;
    auto p = std::make_unique<QProcess>();
    // Each account a home of its own, as at a shop: one's profile is not another's to write.
    const QString home = m_childHome.path() + u"/"_s + QString::number(uid);
    QDir().mkpath(home);
    ::chmod(QFile::encodeName(home).constData(), 0777);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"ODBCINI"_s, home + u"/.odbc.ini"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"XDG_RUNTIME_DIR"_s);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    const QString child = QStringLiteral(TAVO_STARTCHILD);
    // The umask of a login shell: the lock must be shared whatever it is.
    const QString script = u"umask 022; exec \"$0\" \"$@\""_s;
    if (kRoot) {
        p->start(u"setpriv"_s, {u"--reuid=%1"_s.arg(uid), u"--regid=%1"_s.arg(gid), u"--groups=%1"_s.arg(gid), u"--"_s,
                               u"sh"_s, u"-c"_s, script, child, mode, where});
    } else {
        p->start(u"sh"_s, {u"-c"_s, script, child, mode, where});
    }
    p->waitForStarted(kGuardMs);
    m_children.push_back(std::move(p));
    return m_children.back().get();
}

tst_StartupFaults::ChildRun tst_StartupFaults::runChild(const QString &mode, uid_t uid, gid_t gid,
                                                        const QString &folder)
{
    QProcess *p = startChild(mode, uid, gid, folder);
    ChildRun run;
    if (!p->waitForFinished(kGuardMs)) {
        p->kill();
        p->waitForFinished();
        return run;
    }
    for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
        if (line.startsWith("message "))
            run.messages << QString::fromUtf8(QByteArray::fromBase64(line.mid(8)));
        else if (line.startsWith("icon "))
            run.icons << line.mid(5).toInt();
        else if (line.startsWith("dialog "))
            run.dialogs << QString::fromLatin1(line.mid(7));
    }
    run.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    if (run.exitCode < 0 || run.exitCode == 64)
        qWarning("child: %s", p->readAllStandardError().constData());
    return run;
}

void tst_StartupFaults::refused_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("namesProfile");
    QTest::addColumn<QString>("cause");
    QTest::newRow("damaged page, first run") << Fault::DamagedFirstRun << false << u"数据库文件已损坏"_s;
    QTest::newRow("earlier layout") << Fault::EarlierLayout << false << u"update"_s;
    QTest::newRow("missing") << Fault::Missing << false << u"文件不存在"_s;
    QTest::newRow("a directory") << Fault::Directory << false << u"文件无法读取：这是一个文件夹"_s;
    QTest::newRow("empty") << Fault::Empty << false << u"文件是空的"_s;
    QTest::newRow("file marked read-only") << Fault::ReadOnlyFile << false << u"没有权限写入文件"_s;
    QTest::newRow("random bytes") << Fault::RandomBytes << false << u"文件不是有效的数据库"_s;
    QTest::newRow("truncated") << Fault::Truncated << false << u"数据库文件已损坏"_s;
    QTest::newRow("damaged page") << Fault::DamagedPage << false << u"数据库文件已损坏"_s;
    QTest::newRow("another database") << Fault::ForeignDatabase << false << u"不是本系统的账本"_s;
    QTest::newRow("locked") << Fault::Locked << false << u"已被另一个 tavo 打开"_s;
    QTest::newRow("corrupt profile") << Fault::CorruptProfile << true << u"文件已损坏"_s;
    QTest::newRow("garbled initdata") << Fault::GarbledInitdata << true << u"文件已损坏"_s;
    QTest::newRow("unreadable profile") << Fault::UnreadableProfile << true << u"文件无法读取"_s;
}

void tst_StartupFaults::refused()
{
    QFETCH(Fault, fault);
    QFETCH(bool, namesProfile);
    QFETCH(QString, cause);

    // A shop with an administrator and a clerk in its books, and a name in the profile.
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    BookAccounts::setClerk(m_env->dbPath(), u"小王"_s, u"123"_s);
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"小店"_s);

    const QString db = m_env->dbPath();
    const QString profile = Profile::fileName();
    const QByteArray books = readFile(db);
    std::unique_ptr<BooksLock> otherTill;
    switch (fault) {
    case Fault::EarlierLayout:
        QFile::remove(db);
        QVERIFY(QFile::copy(TestEnv::buildFile(u"old-layout.uvu"_s), db));
        break;
    case Fault::Missing:
        QFile::remove(db);
        break;
    case Fault::Directory:
        QFile::remove(db);
        QDir().mkdir(db);
        break;
    case Fault::Empty:
        writeFile(db, {});
        break;
    case Fault::ReadOnlyFile:
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        break;
    case Fault::RandomBytes: {
        QByteArray noise(8192, '\0');
        QRandomGenerator rng(7);
        for (char &c : noise)
            c = char(rng.bounded(256));
        writeFile(db, noise);
        break;
    }
    case Fault::Truncated:
        writeFile(db, books.left(books.size() / 2));
        break;
    case Fault::DamagedFirstRun:
        QFile::remove(profile);
        Q_FALLTHROUGH();
    case Fault::DamagedPage: {
        QByteArray damaged = books;
        const int pageSize = (uchar(books[16]) << 8) | uchar(books[17]);
        // The table of contents of the file's second page: its b-tree header is garbled.
        for (int i = 0; i < 64; ++i)
            damaged[pageSize + i] = char(0xA5 ^ i);
        writeFile(db, damaged);
        break;
    }
    case Fault::ForeignDatabase:
        QFile::remove(db);
        m_env->exec(u"create table something (a integer)"_s); // a new file of another kind
        break;
    case Fault::Locked:
        otherTill = std::make_unique<BooksLock>(QFileInfo(db).canonicalFilePath() + u".lock"_s);
        QVERIFY(otherTill->tryLock() == BooksLock::Status::Taken);
        break;
    case Fault::CorruptProfile:
        writeFile(profile, readFile(profile) + QByteArray("\n\x01\xfe garbage ]]] \n", 17));
        break;
    case Fault::GarbledInitdata:
        Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2); // as an earlier version left it
        writeFile(profile, readFile(profile).replace("initdata=2", "initdata=zwei"));
        QVERIFY(readFile(profile).contains("initdata=zwei"));
        break;
    case Fault::UnreadableProfile:
        QFile::remove(profile);
        QDir().mkdir(profile);
        break;
    }
    const QByteArray dbBefore = fingerprint(db);
    const QByteArray profileBefore = fingerprint(profile);
    const QStringList dirBefore = QDir(m_env->dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    // The integrity of every page is checked beside the login: only those faults let the
    // login show. Any other dialog would be answered "cancel" and end with code 1, not 2.
    m_env->onModal([](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"Admin"_s);
        edits.value(1)->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    });
    {
        CTavoApp app({}, m_env->dir());
        // A check still reading when the window is ready ends it once it is done.
        if (app.InitInstance()) {
            QVERIFY(fault == Fault::DamagedPage);
            QVERIFY(!app.mainFrame()->centralWidget()->isEnabled());
            QTRY_VERIFY(!app.checking());
        }
        QCOMPARE(app.exitCode(), 2);
        QVERIFY(!app.mainFrame());
    }
    QCOMPARE(m_env->pendingModals() == 0, fault == Fault::DamagedPage || fault == Fault::DamagedFirstRun);
    const QStringList messages = m_env->takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QDir::toNativeSeparators(namesProfile ? profile : db)), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(cause), qPrintable(messages.first()));

    QCOMPARE(fingerprint(db), dbBefore);
    QCOMPARE(fingerprint(profile), profileBefore);
    QCOMPARE(QDir(m_env->dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), dirBefore);
}

// The first till holds the books for its whole run; a second one started meanwhile is
// refused, and a third after the first has ended is not.
void tst_StartupFaults::secondTillRefusedWhileFirstRuns()
{
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    auto login = [](QDialog *dlg) {
        const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
        edits[0]->setText(u"Admin"_s);
        edits[1]->setText(u"pw"_s);
        dlg->findChild<QPushButton *>(u"1"_s)->click();
        return dlg->result();
    };
    CTavoView::PageFactory pages;
    pages.create = [](int, CTavoView *view) { return new QWidget(view); };
    pages.link = [](CTavoView *) {};

    auto first = std::make_unique<CTavoApp>(pages, m_env->dir());
    m_env->onModal(login);
    QVERIFY2(first->InitInstance(), qPrintable(m_env->messages().join(u'\n')));
    QTRY_VERIFY(!first->checking()); // its window opens once the books passed their check
    {
        CTavoApp second(pages, m_env->dir());
        QVERIFY(!second.InitInstance());
        QCOMPARE(second.exitCode(), 2);
    }
    QCOMPARE(m_env->takeMessages().size(), 1);
    first.reset();

    CTavoApp third(pages, m_env->dir());
    m_env->onModal(login);
    QVERIFY(third.InitInstance());
    QCOMPARE(m_env->takeMessages(), QStringList());
}

// Each refusal names its real cause, also to an account that may not read or write what
// the suite's own account may: run as nobody when the suite runs as root.
void tst_StartupFaults::refusalNamesPermission_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("dirRights");  // the starter's rights on the folder, rwx as 4 2 1
    QTest::addColumn<int>("fileRights"); // on the books; -1: no books
    QTest::addColumn<QString>("cause");
    for (const QString &program : {u"tavo"_s, u"update"_s}) {
        const QByteArray p = program.toLatin1();
        QTest::newRow(p + ", missing") << program << 7 << -1
                                       << (program == u"tavo"_s ? u"文件不存在"_s : u"找不到数据库文件"_s);
        QTest::newRow(p + ", folder may not be entered") << program << 0 << 6 << u"没有权限读取账本所在的文件夹"_s;
        QTest::newRow(p + ", file may not be read") << program << 7 << 0 << u"没有权限读取文件"_s;
    }
    QTest::newRow("tavo, folder read-only") << u"tavo"_s << 5 << 6 << u"没有权限写入账本所在的文件夹"_s;
    QTest::newRow("tavo, file read-only") << u"tavo"_s << 7 << 4 << u"没有权限写入文件"_s;
    // update reads books in a read-only folder; "开始升级" then names what stops the writing.
    QTest::newRow("update's press, folder read-only") << u"upgrade"_s << 5 << 6 << u"没有权限写入账本所在的文件夹"_s;
    QTest::newRow("update's press, read-only file in a read-only folder")
        << u"upgrade"_s << 5 << 4 << u"没有权限写入账本所在的文件夹"_s;
}

void tst_StartupFaults::refusalNamesPermission()
{
    QFETCH(QString, program);
    QFETCH(int, dirRights);
    QFETCH(int, fileRights);
    QFETCH(QString, cause);
    if (kRoot && QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        QSKIP("as root, these need setpriv (util-linux) to start as another account");

    const QByteArray dir = QFile::encodeName(m_env->dir());
    const QByteArray db = QFile::encodeName(m_env->dbPath());
    if (fileRights < 0)
        QVERIFY(QFile::remove(m_env->dbPath()));
    if (program == u"upgrade"_s) {
        QVERIFY(QFile::remove(m_env->dbPath()));
        QVERIFY(QFile::copy(TestEnv::buildFile(u"old-layout.uvu"_s), m_env->dbPath()));
    }
    // As every run leaves them: in write-ahead-log mode, whose reader wants an index beside.
    if (fileRights >= 0)
        m_env->exec(u"pragma journal_mode=wal"_s);
    const QByteArray before = fingerprint(m_env->dbPath());
    const QStringList beside = QDir(m_env->dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(::chmod(QFile::encodeName(m_childHome.path()).constData(), 0777) == 0);
    // As root the starter is "other" to the root-owned folder and books; else it is their owner.
    auto mode = [](int rights, mode_t ownerFull) { return kRoot ? ownerFull | mode_t(rights) : mode_t(rights) << 6; };
    if (fileRights >= 0)
        QVERIFY(::chmod(db.constData(), mode(fileRights, 0600)) == 0);
    QVERIFY(::chmod(dir.constData(), mode(dirRights, 0700)) == 0);

    const ChildRun run = runChild(program, kOther, kGroup);
    ::chmod(dir.constData(), 0700);
    if (fileRights >= 0)
        ::chmod(db.constData(), 0600); // for the suite's own reading below

    QCOMPARE(run.dialogs, QStringList());
    QCOMPARE(run.messages.size(), 1);
    const QString text = run.messages.first();
    QVERIFY2(text.contains(m_env->dbPath()), qPrintable(text));
    QVERIFY2(text.contains(cause), qPrintable(text));
    // The advice about update's folder only when the books are truly not there.
    QCOMPARE(text.contains(u"升级程序要放在数据库"_s), program == u"update"_s && fileRights < 0);
    QVERIFY2(!text.contains(u"只读"_s) || program == u"tavo"_s, qPrintable(text));
    QCOMPARE(run.exitCode, program == u"tavo"_s ? 2 : 0);
    if (program == u"tavo"_s)
        QCOMPARE(run.icons, QList<int>{int(QMessageBox::Warning)});
    QCOMPARE(fingerprint(m_env->dbPath()), before);
    QVERIFY(!QFileInfo::exists(m_env->dbPath() + u".lock"_s));
    // A refused start leaves nothing beside the books: no log, no index, no lock.
    QCOMPARE(QDir(m_env->dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), beside);
}

// The package's books are reached through a link: an account outside the books' group is
// told the folder that stops it, not the link, and what the administrator does about it.
void tst_StartupFaults::refusalThroughALinkNamesTheRealFolder()
{
    if (!kRoot || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        QSKIP("needs root and setpriv to start as an account outside the books' group");
    const QString real = m_env->dir() + u"/var-lib-tavo"_s;
    const QString opt = m_env->dir() + u"/opt-tavo"_s;
    QVERIFY(QDir().mkdir(real) && QDir().mkdir(opt));
    QVERIFY(QFile::rename(m_env->dbPath(), real + u"/devov.uvu"_s));
    QVERIFY(QFile::link(real + u"/devov.uvu"_s, opt + u"/devov.uvu"_s));
    // The books' folder: its group only (root's here), as the package's is tavo's.
    QVERIFY(::chmod(QFile::encodeName(real).constData(), 02770) == 0);
    QVERIFY(::chmod(QFile::encodeName(opt).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_env->dir()).constData(), 0711) == 0);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(real).constData(), &st) == 0);
    const QString group = QString::fromLocal8Bit(getgrgid(st.st_gid)->gr_name);
    const QString user = QString::fromLocal8Bit(getpwuid(kOther)->pw_name);

    for (const QString &program : {u"tavo"_s, u"update"_s}) {
        const ChildRun run = runChild(program, kOther, kGroup, opt);
        QCOMPARE(run.messages.size(), 1);
        const QString text = run.messages.first();
        QVERIFY2(text.contains(u"没有权限读取账本所在的文件夹：%1/"_s.arg(real)), qPrintable(text));
        QVERIFY2(text.contains(u"请管理员运行 adduser %1 %2，然后重新登录"_s.arg(user, group)), qPrintable(text));
        if (program == u"tavo"_s) {
            QCOMPARE(run.exitCode, 2);
            QCOMPARE(run.icons, QList<int>{int(QMessageBox::Warning)});
        }
    }
}

// A start refused because the books may not be written leaves no log or index of its own
// beside them (they would keep that account's rights); once the owner mends the books the
// next member starts. A log index another account did leave is named with its cause.
void tst_StartupFaults::refusedStartLeavesNoLogBehind()
{
    if (!kRoot || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        QSKIP("needs root and setpriv to start as two members of the books' group");
    BookAccounts::setAdministrator(m_env->dbPath(), u"Admin"_s, u"pw"_s);
    m_env->exec(u"pragma journal_mode=wal"_s);
    shareFolder(kGroup);
    const QByteArray db = QFile::encodeName(m_env->dbPath());
    const QString wal = m_env->dbPath() + u"-wal"_s;
    const QString shm = m_env->dbPath() + u"-shm"_s;
    QVERIFY(::chmod(db.constData(), 0640) == 0); // the owner's slip: the group may only read

    const ChildRun refused = runChild(u"tavo"_s, kOther, kGroup);
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.messages.size(), 1);
    QVERIFY2(refused.messages.first().contains(u"没有权限写入文件"_s), qPrintable(refused.messages.first()));
    QVERIFY(!QFileInfo::exists(wal));
    QVERIFY(!QFileInfo::exists(shm));

    QVERIFY(::chmod(db.constData(), 0660) == 0);
    const ChildRun next = runChild(u"tavo"_s, kThird, kGroup);
    QCOMPARE(next.messages, QStringList());
    QCOMPARE(next.dialogs, QStringList{u"CLogin"_s}); // its checks passed; the login is cancelled
    QCOMPARE(next.exitCode, 1);

    // An index left by the first member with narrower rights, as an earlier version did.
    writeFile(shm, QByteArray());
    QVERIFY(::chown(QFile::encodeName(shm).constData(), kOther, kGroup) == 0);
    QVERIFY(::chmod(QFile::encodeName(shm).constData(), 0640) == 0);
    const ChildRun named = runChild(u"tavo"_s, kThird, kGroup);
    QCOMPARE(named.exitCode, 2);
    QCOMPARE(named.messages.size(), 1);
    const QString text = named.messages.first();
    QVERIFY2(text.contains(u"没有权限写入账本的日志文件 %1"_s.arg(shm)), qPrintable(text));
    QVERIFY2(text.contains(u"640"_s) && text.contains(u"chmod 660"_s), qPrintable(text));
}

// Whatever lies under the lock's name, left by a dead program or put there, never keeps
// the till from starting, and nothing is followed or written through a link.
void tst_StartupFaults::badLockFileNeverBlocks_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"empty", "garbage", "old lock of a dead program", "read-only leftover", "link to a file",
                             "dangling link", "pipe"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void tst_StartupFaults::badLockFileNeverBlocks()
{
    QFETCH(QString, kind);
    adminProfile();
    const QString lock = QFileInfo(m_env->dbPath()).canonicalFilePath() + u".lock"_s;
    const QByteArray lockName = QFile::encodeName(lock);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + u"/target"_s;
    if (kind == u"empty"_s) {
        writeFile(lock, {});
    } else if (kind == u"garbage"_s) {
        writeFile(lock, QByteArray("\xff\xfe\x00garbage\npid=abc\nuser=\n", 26));
    } else if (kind == u"old lock of a dead program"_s) {
        writeFile(lock, "999999999\ntavo\nlocalhost\n");
    } else if (kind == u"read-only leftover"_s) {
        writeFile(lock, "pid=1\nuser=root\n");
        QVERIFY(::chmod(lockName.constData(), 0444) == 0);
    } else if (kind == u"link to a file"_s) {
        writeFile(target, "precious");
        QVERIFY(QFile::link(target, lock));
    } else if (kind == u"dangling link"_s) {
        QVERIFY(QFile::link(target, lock));
    } else if (kind == u"pipe"_s) {
        QVERIFY(::mkfifo(lockName.constData(), 0644) == 0);
    }
    const QByteArray targetBefore = fingerprint(target);

    m_env->onModal(loginAsAdmin());
    {
        CTavoApp app(emptyPages(), m_env->dir());
        QVERIFY2(app.InitInstance(), qPrintable(m_env->messages().join(u'\n')));
        QTRY_VERIFY(!app.checking());
        QCOMPARE(m_env->takeMessages(), QStringList());
        // In its place, a plain file every member of the group may lock.
        struct stat st;
        QVERIFY(::lstat(lockName.constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0660));
        QCOMPARE(fingerprint(target), targetBefore);
        // A second start meanwhile is refused: the lock holds.
        CTavoApp second(emptyPages(), m_env->dir());
        QVERIFY(!second.InitInstance());
        QCOMPARE(second.exitCode(), 2);
        const QStringList messages = m_env->takeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(u"进程 %1"_s.arg(::getpid())), qPrintable(messages.first()));
    }
    QVERIFY(!QFileInfo::exists(lock));
    QCOMPARE(QFileInfo(lock).isSymLink(), false);
    QCOMPARE(fingerprint(target), targetBefore);
}

// A holder killed outright (the lock file stays behind, another account's) never keeps the
// next member of the group from starting.
void tst_StartupFaults::killedHolderNeverBlocks()
{
    shareFolder(kGroup);
    QProcess *holder = startChild(u"hold"_s, kOther, kGroup);
    QVERIFY(holder->waitForReadyRead(kGuardMs));
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    const QString lock = m_env->dbPath() + u".lock"_s;
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(lock).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0660));
    if (kRoot) {
        QCOMPARE(st.st_uid, kOther);
        QCOMPARE(st.st_gid, kGroup); // the setgid folder's group
    }
    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(kGuardMs));
    QVERIFY(QFileInfo::exists(lock));

    if (kRoot) {
        // A third account of the group gets as far as its first run.
        const ChildRun third = runChild(u"tavo"_s, kThird, kGroup);
        QCOMPARE(third.messages, QStringList());
        QCOMPARE(third.dialogs, QStringList{u"Cadmininit"_s});
        QCOMPARE(third.exitCode, 1);
    }
    adminProfile();
    m_env->onModal(loginAsAdmin());
    CTavoApp app(emptyPages(), m_env->dir());
    QVERIFY2(app.InitInstance(), qPrintable(m_env->messages().join(u'\n')));
    QCOMPARE(m_env->takeMessages(), QStringList());
}

// A live holder always refuses the next start, whoever started either, and is named.
void tst_StartupFaults::liveHolderOfAnotherAccountRefuses()
{
    shareFolder(kGroup);
    QProcess *holder = startChild(u"hold"_s, kOther, kGroup);
    QVERIFY(holder->waitForReadyRead(kGuardMs));
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    const QString named = u"进程 %1"_s.arg(holder->processId());

    {
        CTavoApp app(emptyPages(), m_env->dir());
        QVERIFY(!app.InitInstance());
        QCOMPARE(app.exitCode(), 2);
    }
    const QStringList messages = m_env->takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(u"已被另一个 tavo 打开"_s), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(m_env->dbPath()), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(named), qPrintable(messages.first()));
    if (kRoot) {
        QVERIFY2(messages.first().contains(u"用户 nobody"_s), qPrintable(messages.first()));
        const ChildRun third = runChild(u"tavo"_s, kThird, kGroup);
        QCOMPARE(third.exitCode, 2);
        QCOMPARE(third.messages.size(), 1);
        QVERIFY2(third.messages.first().contains(named), qPrintable(third.messages.first()));
    }

    ::kill(pid_t(holder->processId()), SIGTERM);
    QVERIFY(holder->waitForFinished(kGuardMs));
    adminProfile();
    m_env->onModal(loginAsAdmin());
    CTavoApp app(emptyPages(), m_env->dir());
    QVERIFY2(app.InitInstance(), qPrintable(m_env->messages().join(u'\n')));
}

// Books on a disk without room left are refused as such, not as an unwritable folder.
void tst_StartupFaults::fullDiskIsNamed()
{
    if (!kRoot)
        QSKIP("a full disk is made by mounting a small file system, which needs root");
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    if (::mount("tavo-full", where.constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("tmpfs cannot be mounted here");
    struct Unmount
    {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};

    const QString db = mountPoint.path() + u"/devov.uvu"_s;
    QVERIFY(QFile::copy(m_env->dbPath(), db));
    {
        QFile filler(mountPoint.path() + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    const QByteArray before = fingerprint(db);
    {
        CTavoApp app({}, mountPoint.path());
        QVERIFY(!app.InitInstance());
        QCOMPARE(app.exitCode(), 2);
    }
    const QStringList messages = m_env->takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(u"磁盘已满"_s), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(db), qPrintable(messages.first()));
    QVERIFY2(!messages.first().contains(u"不能写入"_s), qPrintable(messages.first()));
    QCOMPARE(fingerprint(db), before);
}

// The package's programs reach the books through a link in their own read-only folder:
// what must be writable is the folder of the books themselves.
void tst_StartupFaults::booksThroughALinkInAReadOnlyFolder()
{
    shareFolder(kGroup);
    QTemporaryDir programs;
    QVERIFY(QFile::link(m_env->dbPath(), programs.path() + u"/devov.uvu"_s));
    QVERIFY(::chmod(QFile::encodeName(programs.path()).constData(), 0555) == 0);
    const ChildRun run = runChild(u"tavo"_s, kOther, kGroup, programs.path());
    ::chmod(QFile::encodeName(programs.path()).constData(), 0755);
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'|')));
    QCOMPARE(run.dialogs, QStringList{u"Cadmininit"_s}); // as far as its first run
    QCOMPARE(run.exitCode, 1);
}

// Pairs picked for an entry never finished before this start belong to nobody: they go.
// Pairs of orders, and one picked after the start, stay.
void tst_StartupFaults::abandonedExtraPairsGoAtStart()
{
    const QString later = QDateTime::currentDateTime().addSecs(3600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    auto pair = [this](const QString &time, const QString &owner) {
        m_env->exec(u"insert into 暂存表 (时间, 桌号, 合计) values ('%1', %2, 3.5)"_s.arg(time, owner));
        const qint64 first = m_env->scalar(u"select max(编号) from 暂存表"_s).toLongLong();
        m_env->exec(u"insert into 暂存表 (时间, 桌号, 合计) values ('%1', 'z%2', 3.5)"_s.arg(time).arg(first));
        return first;
    };
    const qint64 emptyOwner = pair(u"2024-03-01 12:00:00"_s, u"''"_s);
    const qint64 nullOwner = pair(u"2024-03-02 12:00:00"_s, u"null"_s);
    const qint64 ofOrder = pair(u"2024-03-03 12:00:00"_s, u"'4711'"_s);
    const qint64 afterStart = pair(later, u"''"_s);
    Q_UNUSED(emptyOwner);
    Q_UNUSED(nullOwner);

    adminProfile();
    m_env->onModal(loginAsAdmin());
    {
        CTavoApp app(emptyPages(), m_env->dir());
        QVERIFY(app.InitInstance());
        QTRY_VERIFY(!app.checking());
        QCOMPARE(m_env->takeMessages(), QStringList());
    }
    QStringList left;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"left"_s);
        db.setDatabaseName(m_env->dbPath());
        QVERIFY(db.open());
        QSqlQuery q(u"select 编号, 桌号 from 暂存表 order by 编号"_s, db);
        while (q.next())
            left << q.value(0).toString() + u':' + q.value(1).toString();
    }
    QSqlDatabase::removeDatabase(u"left"_s);
    QCOMPARE(left, (QStringList{u"%1:4711"_s.arg(ofOrder), u"%1:z%2"_s.arg(ofOrder + 1).arg(ofOrder),
                                u"%1:"_s.arg(afterStart), u"%1:z%2"_s.arg(afterStart + 1).arg(afterStart)}));
}

TAVO_TEST_MAIN(tst_StartupFaults)

#include "tst_startupfaults.moc"
