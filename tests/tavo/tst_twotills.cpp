// Two tavos at once on one set of books on a server, each its own process with the
// program's start-up and pages and its own account: both take orders at the same moment,
// and each settles from its own open-order list what the other took.

#include "AccountBook.h"
#include "BooksTool.h"
#include "Database.h"
#include "Digest.h"
#include "PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A guard against a hang, not a measure of speed.
constexpr int kGuardMs = 120000;
constexpr int kOrders = 6;

} // namespace

class tst_TwoTills : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void takeAndSettleAtOnce();

private:
    PgServer m_server;
};

void tst_TwoTills::takeAndSettleAtOnce()
{
    REQUIRE_PG(m_server);
    const QString url = m_server.createDatabase(u"twotills"_s);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    QVERIFY(CAccountBook(Database::open(url)).AddAdministrator({u"Admin"_s, Digest::digest(u"pw"_s)}));
    CAccountBook(Database::open(url)).SetClerk(u"小王"_s, Digest::digest(u"123"_s));
    const QString accounts[2][2] = {{u"Admin"_s, u"pw"_s}, {u"小王"_s, u"123"_s}};

    QTemporaryDir work;
    const QString go = work.filePath(u"go"_s);
    QProcess tills[2];
    QString folders[2];
    for (int t = 0; t < 2; ++t) {
        // Each till a machine of its own: its program folder and its person's home.
        folders[t] = work.filePath(u"till%1"_s.arg(t));
        QVERIFY(QDir().mkpath(folders[t] + u"/home"_s));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TAVO_BOOKS"_s, url);
        env.insert(u"TAVO_TILL_GO"_s, go);
        env.insert(u"TAVO_TILL_ACCOUNT"_s, accounts[t][0]);
        env.insert(u"TAVO_TILL_PASSWORD"_s, accounts[t][1]);
        env.insert(u"HOME"_s, folders[t] + u"/home"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, folders[t] + u"/home/.config"_s);
        env.insert(u"ODBCINI"_s, folders[t] + u"/home/.odbc.ini"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        tills[t].setProcessEnvironment(env);
        tills[t].start(QCoreApplication::applicationDirPath() + u"/tavo_tillapp"_s, {folders[t], QString::number(kOrders)});
    }
    for (QProcess &p : tills) {
        QVERIFY(p.waitForReadyRead(kGuardMs));
        while (!p.canReadLine() && p.waitForReadyRead(kGuardMs)) {
        }
        QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    }
    QFile(go).open(QIODevice::WriteOnly);

    QSet<qint64> opened[2];
    QSet<qint64> settled[2];
    for (int t = 0; t < 2; ++t) {
        QVERIFY(tills[t].waitForFinished(kGuardMs));
        const QByteArray out = tills[t].readAllStandardOutput();
        QVERIFY2(tills[t].exitCode() == 0, out.constData());
        QVERIFY2(out.endsWith("done\n"), out.constData());
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("opened "))
                opened[t] << line.mid(7).toLongLong();
            else if (line.startsWith("settled "))
                settled[t] << line.mid(8).toLongLong();
            else
                QVERIFY2(line.isEmpty() || line == "done", line.constData());
        }
    }
    // Distinct numbers from the inserts, and each till settled exactly what the other took.
    QCOMPARE(opened[0].size(), kOrders);
    QCOMPARE(opened[1].size(), kOrders);
    QVERIFY(!opened[0].intersects(opened[1]));
    QCOMPARE(settled[0], opened[1]);
    QCOMPARE(settled[1], opened[0]);
    // Each order in the books under the account of the till that settled it.
    for (int t = 0; t < 2; ++t)
        for (const qint64 id : settled[t])
            QCOMPARE(m_server.scalar(u"twotills"_s, u"select \"桌号\" from \"主体表\" where \"编号\" = %1"_s.arg(id)).toString(),
                     accounts[t][0]);

    // Each order once, settled at its amount (i + 1 of the first dish at 3.0, as the form
    // showed them), none left open; the tills wrote nothing beside themselves.
    QCOMPARE(m_server.scalar(u"twotills"_s, u"select count(*) from \"主体表\""_s).toInt(), 2 * kOrders);
    QCOMPARE(m_server.scalar(u"twotills"_s, u"select count(*) from \"主体表\" where \"合计\" = 0"_s).toInt(), 0);
    const double price = m_server.scalar(u"twotills"_s, u"select \"单价1\" from \"单价表\" order by \"编号\" desc limit 1 offset 1"_s).toDouble();
    QCOMPARE(m_server.scalar(u"twotills"_s, u"select sum(\"合计\") from \"主体表\""_s).toDouble(),
             2 * price * kOrders * (kOrders + 1) / 2);
    for (const QString &folder : folders)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"home"_s});
}

QTEST_GUILESS_MAIN(tst_TwoTills)
#include "tst_twotills.moc"
