#include "CleanClose.h"
#include "TestFail.h"
#include "MainFrm.h"
#include "Profile.h"
#include "TestEnv.h"
#include "tavo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failTest(QString::asprintf("cannot write %s", qPrintable(path)));
    f.write(bytes);
}

QByteArray fingerprint(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// What happened to the books between two runs.
enum class Between { Nothing, Killed, ChangedByAnother, DayPassed, DamagedPage };

int login(QDialog *dlg)
{
    const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
    edits.value(0)->setText(u"Admin"_s);
    edits.value(1)->setText(u"pw"_s);
    dlg->findChild<QPushButton *>(u"1"_s)->click();
    return dlg->result();
}

CTavoView::PageFactory plainPages()
{
    CTavoView::PageFactory pages;
    pages.create = [](int, CTavoView *view) { return new QWidget(view); };
    pages.link = [](CTavoView *) {};
    return pages;
}

} // namespace

Q_DECLARE_METATYPE(Between)

// Every page of years of books is read at a start only when something may have happened to
// them since the last run closed them; books that fail are refused before any write.
class tst_StartCheck : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void fullCheckOnlyWhenNeeded_data();
    void fullCheckOnlyWhenNeeded();
    void firstStartReadsEveryPage();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_StartCheck::fullCheckOnlyWhenNeeded_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<bool>("fullCheck");
    QTest::addColumn<QString>("refusal"); // empty: the window opens

    QTest::newRow("closed cleanly") << Between::Nothing << false << QString();
    QTest::newRow("killed") << Between::Killed << true << QString();
    QTest::newRow("changed by another program") << Between::ChangedByAnother << true << QString();
    QTest::newRow("last full check a day ago") << Between::DayPassed << true << QString();
    QTest::newRow("damaged page") << Between::DamagedPage << true << u"数据库文件已损坏"_s;
}

void tst_StartCheck::fullCheckOnlyWhenNeeded()
{
    QFETCH(Between, between);
    QFETCH(bool, fullCheck);
    QFETCH(QString, refusal);
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    const QString db = m_env->dbPath();
    const QString record = CleanClose::recordPath(db);

    // A first run, which reads every page (nothing is known of the books yet).
    QByteArray whileRunning;
    {
        CTavoApp first(plainPages(), m_env->dir());
        m_env->onModal(login);
        QVERIFY2(first.InitInstance(), qPrintable(m_env->messages().join(u'\n')));
        QVERIFY(first.fullCheck());
        QTRY_VERIFY(!first.checking());
        QTRY_VERIFY(!first.backingUp());
        QVERIFY(first.mainFrame()->centralWidget()->isEnabled());
        whileRunning = readFile(record);
    }
    QCOMPARE(m_env->takeMessages(), QStringList());

    switch (between) {
    case Between::Nothing:
        break;
    case Between::Killed:
        // A run that was killed never wrote its close: the record stays as that run left it.
        writeFile(record, whileRunning);
        break;
    case Between::ChangedByAnother: {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        other.setDatabaseName(db);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(u"insert into [支出表] ([名称B],[其它13]) values ('2025-01-01 12:00:00', 5)"_s));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_s);
        break;
    }
    case Between::DayPassed:
        CleanClose::checked(db, QDateTime::currentDateTime().addSecs(-24 * 3600 - 60));
        break;
    case Between::DamagedPage: {
        QByteArray damaged = readFile(db);
        const int pageSize = (uchar(damaged[16]) << 8) | uchar(damaged[17]);
        for (int i = 0; i < 64; ++i)
            damaged[pageSize + i] = char(0xA5 ^ i);
        writeFile(db, damaged);
        break;
    }
    }
    const QByteArray before = fingerprint(db);
    const QByteArray logBefore = readFile(db + u"-wal"_s);

    {
        CTavoApp second(plainPages(), m_env->dir());
        m_env->onModal(login);
        const bool running = second.InitInstance();
        QCOMPARE(second.fullCheck(), fullCheck);
        if (refusal.isEmpty()) {
            QVERIFY2(running, qPrintable(m_env->messages().join(u'\n')));
            // Without a full check the window is open to actions at once.
            if (!fullCheck)
                QVERIFY(!second.checking());
            QTRY_VERIFY(!second.checking());
            QVERIFY(second.mainFrame()->centralWidget()->isEnabled());
            QCOMPARE(m_env->takeMessages(), QStringList());
        } else {
            if (running)
                QTRY_VERIFY(!second.checking());
            QCOMPARE(second.exitCode(), 2);
            QVERIFY(!second.mainFrame());
            const QStringList said = m_env->takeMessages();
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().contains(refusal), qPrintable(said.first()));
            // Refused before anything was written.
            QCOMPARE(fingerprint(db), before);
            QCOMPARE(readFile(db + u"-wal"_s), logBefore);
            QVERIFY(logBefore.isEmpty());
        }
    }
    m_env->dropModals();
}

// Books no run has closed yet (the first start, or books put in place by hand) are read whole.
void tst_StartCheck::firstStartReadsEveryPage()
{
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"Admin"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, TestEnv::md5(u"pw"_s));
    QCOMPARE(CleanClose::fullCheckNeeded(m_env->dbPath(), QDateTime::currentDateTime()), CleanClose::Need::NoRecord);
    {
        CTavoApp app(plainPages(), m_env->dir());
        m_env->onModal(login);
        QVERIFY(app.InitInstance());
        QVERIFY(app.fullCheck());
        QTRY_VERIFY(!app.checking());
        // While it runs, a start would have to read every page.
        QCOMPARE(CleanClose::fullCheckNeeded(m_env->dbPath(), QDateTime::currentDateTime()), CleanClose::Need::NotClosed);
    }
    // The backup at exit checked a copy: the record says so.
    QCOMPARE(CleanClose::fullCheckNeeded(m_env->dbPath(), QDateTime::currentDateTime()), CleanClose::Need::None);
    QCOMPARE(CleanClose::fullCheckNeeded(m_env->dbPath(), QDateTime::currentDateTime().addDays(2)), CleanClose::Need::Stale);
}

TAVO_TEST_MAIN(tst_StartCheck)

#include "tst_startcheck.moc"
