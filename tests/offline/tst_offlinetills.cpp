// Two tills as two processes of the program's start-up and pages on one server, the server
// stopped in the middle of a rush on both: each till goes on offline, and once the server is
// back every action either till acknowledged is in the books exactly once, with nothing else;
// the same with one till killed (SIGKILL) during its hand-over and started again.

#include "AccountBook.h"
#include "BooksTool.h"
#include "Database.h"
#include "Digest.h"
#include "PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGuardMs = 120000;

QByteArray readLine(QProcess &p)
{
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(kGuardMs))
            return QByteArray("(nothing: ") + p.readAllStandardError().right(400) + ")";
    }
    return p.readLine().trimmed();
}

} // namespace

class tst_OfflineTills : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { m_server.stop(); }
    void rushWithTheServerStopped_data();
    void rushWithTheServerStopped();

private:
    void startTill(int t, const QString &phase);

    PgServer m_server;
    QString m_url;
    QTemporaryDir m_work;
    QProcess m_tills[2];
    QString m_folders[2];
};

void tst_OfflineTills::startTill(int t, const QString &phase)
{
    const QString accounts[2][2] = {{u"Admin"_s, u"pw"_s}, {u"小王"_s, u"123"_s}};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TAVO_BOOKS"_s, m_url);
    env.insert(u"TAVO_TILL_GO"_s, m_work.filePath(u"go"_s));
    env.insert(u"TAVO_TILL_GO2"_s, m_work.filePath(u"go2"_s));
    env.insert(u"TAVO_TILL_ACCOUNT"_s, accounts[t][0]);
    env.insert(u"TAVO_TILL_PASSWORD"_s, accounts[t][1]);
    env.insert(u"HOME"_s, m_folders[t] + u"/home"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, m_folders[t] + u"/home/.config"_s);
    env.insert(u"ODBCINI"_s, m_folders[t] + u"/home/.odbc.ini"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_tills[t].setProcessEnvironment(env);
    m_tills[t].start(QCoreApplication::applicationDirPath() + u"/tavo_offlinetill"_s,
                     {m_folders[t], QString::number(t + 1), phase});
}

void tst_OfflineTills::rushWithTheServerStopped_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("both hand over") << false;
    QTest::newRow("one killed during its hand-over") << true;
}

void tst_OfflineTills::rushWithTheServerStopped()
{
    QFETCH(bool, killed);
    REQUIRE_PG(m_server);
    for (QProcess &p : m_tills) { // what a failed row left running
        p.kill();
        p.waitForFinished(kGuardMs);
    }
    m_url = m_server.createDatabase(u"rush"_s);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(m_url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    m_server.exec(u"rush"_s, u"update \"单价表\" set \"单价1\" = 3.0, \"单价2\" = 5.0"_s);
    QVERIFY(CAccountBook(Database::open(m_url)).AddAdministrator({u"Admin"_s, Digest::digest(u"pw"_s)}));
    CAccountBook(Database::open(m_url)).SetClerk(u"小王"_s, Digest::digest(u"123"_s));
    QFile::remove(m_work.filePath(u"go"_s));
    QFile::remove(m_work.filePath(u"go2"_s));
    for (int t = 0; t < 2; ++t) {
        m_folders[t] = m_work.filePath(u"%1till%2"_s.arg(killed ? u"k"_s : QString()).arg(t));
        QVERIFY(QDir().mkpath(m_folders[t] + u"/home"_s));
        startTill(t, u"rush"_s);
    }
    for (QProcess &p : m_tills)
        QCOMPARE(readLine(p), QByteArray("ready"));
    QFile(m_work.filePath(u"go"_s)).open(QIODevice::WriteOnly);
    for (QProcess &p : m_tills) {
        for (int i = 0; i < 5; ++i)
            QVERIFY(readLine(p).startsWith("opened "));
        QCOMPARE(readLine(p), QByteArray("online"));
    }
    // The rush begins, and the server goes in the middle of it.
    QFile(m_work.filePath(u"go2"_s)).open(QIODevice::WriteOnly);
    QTest::qWait(300);
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    int acked[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        for (;;) {
            const QByteArray line = readLine(m_tills[t]);
            if (line.startsWith("ack "))
                ++acked[t];
            else {
                QVERIFY2(line.startsWith("rushed"), line.constData());
                break;
            }
        }
        QCOMPARE(acked[t], 20);
    }
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    if (killed) {
        // Till 1 is killed as its hand-over runs (its check comes every few seconds), then
        // started again: it hands over what is left.
        QTest::qWait(2900 + int(QRandomGenerator::global()->bounded(300)));
        // Only a till still running (a pid of 0 would name this whole group).
        if (const qint64 pid = m_tills[0].processId(); pid > 0 && m_tills[0].state() == QProcess::Running) {
            ::kill(pid_t(pid), SIGKILL);
            if (m_tills[0].state() != QProcess::NotRunning)
                QVERIFY(m_tills[0].waitForFinished(kGuardMs));
            startTill(0, u"resume"_s);
            QCOMPARE(readLine(m_tills[0]), QByteArray("ready"));
        }
    }
    for (QProcess &p : m_tills) {
        const QByteArray line = readLine(p);
        QCOMPARE(line, QByteArray("handed 0"));
        if (p.state() != QProcess::NotRunning)
            QVERIFY(p.waitForFinished(kGuardMs));
        QCOMPARE(p.exitCode(), 0);
    }
    // Every order of either till once: i + 1 of the first dish, till + 1 of the second (the
    // tills are numbered from 1); the
    // first five of each settled, the fifteen of the rush open.
    const QList<QVariantList> rows = m_server.rows(u"rush"_s, u"select \"扁肉数量\", \"蒸饺数量\", \"合计\" from \"主体表\" "
                                                            "order by \"蒸饺数量\", \"扁肉数量\""_s);
    QCOMPARE(rows.size(), 40);
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 20; ++i) {
            const QVariantList &row = rows.at(t * 20 + i);
            QCOMPARE(row.at(1).toInt(), t + 2);
            QCOMPARE(row.at(0).toInt(), i + 1);
            QCOMPARE(row.at(2).toDouble(), i < 5 ? 3.0 * (i + 1) + 5.0 * (t + 2) : 0.0);
        }
    }
    QCOMPARE(m_server.scalar(u"rush"_s, u"select count(*) from \"PASSWORD\""_s).toInt(), 30);
    // What went over offline, each once; nothing in conflict.
    const int offline = m_server.scalar(u"rush"_s, u"select count(*) from \"离线交接表\""_s).toInt();
    QVERIFY2(offline > 0 && offline <= 40, qPrintable(QString::number(offline)));
    QCOMPARE(m_server.scalar(u"rush"_s, u"select count(distinct \"交接号\") from \"离线交接表\""_s).toInt(), offline);
    QCOMPARE(m_server.scalar(u"rush"_s, u"select count(*) from \"离线交接表\" where \"方式\" <> '补交'"_s).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_OfflineTills)
#include "tst_offlinetills.moc"
