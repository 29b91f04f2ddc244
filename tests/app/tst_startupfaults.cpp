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
#include <QLockFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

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
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What goes wrong before the till may start.
enum class Fault { DamagedFirstRun, EarlierLayout, Missing, Directory, Empty, RandomBytes, Truncated, DamagedPage, ForeignDatabase, Locked,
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
        m_env.reset();
        if (QFileInfo(Profile::fileName()).isDir())
            QDir(Profile::fileName()).removeRecursively();
    }

    void refused_data();
    void refused();
    void secondTillRefusedWhileFirstRuns();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_StartupFaults::refused_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("namesProfile");
    QTest::addColumn<QString>("cause");
    QTest::newRow("damaged page, first run") << Fault::DamagedFirstRun << false << u"数据库文件已损坏"_s;
    QTest::newRow("earlier layout") << Fault::EarlierLayout << false << u"update"_s;
    QTest::newRow("missing") << Fault::Missing << false << u"文件不存在"_s;
    QTest::newRow("a directory") << Fault::Directory << false << u"文件无法读取"_s;
    QTest::newRow("empty") << Fault::Empty << false << u"文件是空的"_s;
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
    std::unique_ptr<QLockFile> otherTill;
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
        otherTill = std::make_unique<QLockFile>(QFileInfo(db).canonicalFilePath() + u".lock"_s);
        QVERIFY(otherTill->tryLock(0));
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

TAVO_TEST_MAIN(tst_StartupFaults)

#include "tst_startupfaults.moc"
