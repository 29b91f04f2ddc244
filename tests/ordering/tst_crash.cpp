#include "BooksLocation.h"
#include "TestFail.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "Database.h"
#include "PgServer.h"
#include "TestEnv.h"

#include <QDir>

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the acknowledgements say of one order.
struct Known
{
    enum State { Open, Settled, Deleted } state = Open;
    // Empty until an acknowledgement states it; the check then skips the comparison instead of
    // expecting an empty value.
    std::optional<QString> table;
    std::optional<int> qty1;
    qint64 key = 0; // its pair's first row, 0: none known
    // Killed while an action on it ran: done or not done, and nothing acknowledged since.
    bool uncertain = false;
};

// The books on a connection of the test's own: the file, or the server a URI names.
// Statements are written for the file; on the server they go through its dialect.
class Books
{
public:
    explicit Books(const QString &path)
        : m_server(Database::isServerPath(path))
    {
        m_db = QSqlDatabase::addDatabase(m_server ? u"QPSQL"_s : u"QSQLITE"_s, u"tst-crash"_s);
        if (m_server)
            BooksLocation::parse(path, QDir::currentPath()).configure(m_db);
        else
            m_db.setDatabaseName(path);
        if (!m_db.open())
            failTest(QString::asprintf("cannot open %s: %s", qPrintable(path), qPrintable(m_db.lastError().text())));
    }
    ~Books()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"tst-crash"_s);
    }
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery q(m_db);
        if (!q.exec(m_server ? Database::serverSql(sql) : sql))
            failTest(QString::asprintf("%s failed: %s", qPrintable(sql), qPrintable(q.lastError().text())));
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }
    QVariant one(const QString &sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

private:
    bool m_server;
    QSqlDatabase m_db;
};

} // namespace

// A till killed with SIGKILL at random moments, again and again, on one set of books (a file,
// or a server whose transaction the kill cuts off): every action it acknowledged is found
// whole, and no action is ever found half done.
class tst_Crash : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void acknowledgedActionsSurviveKills_data();
    void acknowledgedActionsSurviveKills();

private:
    PgServer m_server;

    // Problems with the books against what was acknowledged; empty when all is well.
    QStringList check(const QString &path, const QHash<qint64, Known> &known) const;
};

QStringList tst_Crash::check(const QString &path, const QHash<qint64, Known> &known) const
{
    QStringList problems;
    Books books(path);
    const QString qty1 = Catalogue::qtyColumn(1);

    // Whole: markers only for open orders, one each; pairs complete, owned by open orders.
    for (const auto &r : books.rows(u"select [PASSWORD], count(*) from [PASSWORD] group by [PASSWORD]"_s)) {
        const QVariant total = books.one(u"select 合计 from 主体表 where 编号 = %1"_s.arg(r[0].toString()));
        if (!total.isValid() || total.toDouble() != 0.0)
            problems << u"marker of order %1 that is not open"_s.arg(r[0].toString());
        if (r[1].toInt() != 1)
            problems << u"order %1 has %2 markers"_s.arg(r[0].toString()).arg(r[1].toInt());
    }
    for (const auto &r : books.rows(u"select 编号 from 主体表 where 合计 = 0 and cast(编号 as text) not in (select [PASSWORD] from [PASSWORD])"_s))
        problems << u"open order %1 without marker"_s.arg(r[0].toLongLong());
    for (const auto &r : books.rows(u"select 编号, 桌号 from 暂存表"_s)) {
        const QString owner = r[1].toString();
        if (owner.startsWith(u'z')) {
            if (!books.one(u"select count(*) from 暂存表 where 编号 = %1"_s.arg(owner.mid(1))).toInt())
                problems << u"second group row %1 without its first"_s.arg(r[0].toLongLong());
            continue;
        }
        if (books.one(u"select count(*) from 暂存表 where 桌号 = 'z%1'"_s.arg(r[0].toLongLong())).toInt() != 1)
            problems << u"first group row %1 without one second row"_s.arg(r[0].toLongLong());
        if (!owner.isEmpty()) {
            const QVariant total = books.one(u"select 合计 from 主体表 where 编号 = %1"_s.arg(owner));
            if (!total.isValid() || total.toDouble() != 0.0)
                problems << u"pair %1 of order %2 that is not open"_s.arg(r[0].toLongLong()).arg(owner);
        }
    }

    // Acknowledged: each order as its last acknowledgement left it.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const qint64 id = it.key();
        const Known &k = it.value();
        if (k.uncertain)
            continue; // before or after, as the checks above say
        const QVariant total = books.one(u"select 合计 from 主体表 where 编号 = %1"_s.arg(id));
        const int markers = books.one(u"select count(*) from [PASSWORD] where [PASSWORD] = '%1'"_s.arg(id)).toInt();
        const int pairRows = k.key ? books.one(u"select count(*) from 暂存表 where 编号 = %1 or 桌号 = 'z%1'"_s.arg(k.key)).toInt() : 0;
        switch (k.state) {
        case Known::Open:
            if (!total.isValid() || total.toDouble() != 0.0)
                problems << u"acknowledged open order %1 lost"_s.arg(id);
            if (k.table && books.one(u"select [USER] from [PASSWORD] where [PASSWORD] = '%1'"_s.arg(id)).toString() != *k.table)
                problems << u"order %1 lost its table %2"_s.arg(id).arg(*k.table);
            if (k.qty1 && books.one(u"select [%1] from 主体表 where 编号 = %2"_s.arg(qty1).arg(id)).toInt() != *k.qty1)
                problems << u"order %1 lost its modification"_s.arg(id);
            if (k.key && (pairRows != 2 || books.one(u"select 桌号 from 暂存表 where 编号 = %1"_s.arg(k.key)).toString() != QString::number(id)))
                problems << u"order %1 lost its extra dishes %2"_s.arg(id).arg(k.key);
            break;
        case Known::Settled:
            if (!total.isValid() || total.toDouble() != 26.0 || markers || pairRows)
                problems << u"acknowledged settlement of %1 not whole"_s.arg(id);
            break;
        case Known::Deleted:
            if (total.isValid() || markers || pairRows)
                problems << u"acknowledged deletion of %1 came back"_s.arg(id);
            break;
        }
    }
    return problems;
}

void tst_Crash::acknowledgedActionsSurviveKills_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("server") << u"server"_s;
}

void tst_Crash::acknowledgedActionsSurviveKills()
{
    QFETCH(QString, backend);
    const QString child = TestEnv::buildFile(u"tavo_crashchild"_s);
    QVERIFY(QFile::exists(child));
    TestEnv env;
    QString books = env.dbPath();
    if (backend == u"server"_s) {
        REQUIRE_PG(m_server);
        books = m_server.createDatabase(u"crash"_s);
        const BooksTool::Result made = BooksTool::init(BooksLocation::parse(books, QDir::currentPath()));
        QVERIFY2(made.ok, qPrintable(made.message));
    }
    const int runs = qEnvironmentVariableIntValue("TAVO_CRASH_RUNS") > 0 ? qEnvironmentVariableIntValue("TAVO_CRASH_RUNS") : 25;
    QRandomGenerator rng(20261215);

    QHash<qint64, Known> known;
    int acknowledged = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess till;
        till.start(child, {books, QString::number(run + 1)});
        QVERIFY(till.waitForStarted());
        QByteArray out;
        // Let it work for a while from its first action, then pull the plug.
        while (!out.contains('\n') && till.waitForReadyRead(30000))
            out += till.readAllStandardOutput();
        QVERIFY2(out.contains('\n'), qPrintable(QString::fromLocal8Bit(till.readAllStandardError())));
        QTest::qWait(int(rng.bounded(5, 250)));
        till.kill();
        QVERIFY(till.waitForFinished(30000));
        out += till.readAllStandardOutput();

        qint64 inFlight = 0;
        int inFlightVerb = 0;
        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
        for (const QByteArray &line : lines) {
            const QStringList w = QString::fromUtf8(line).split(u' ');
            const qint64 id = w.value(1).toLongLong();
            if (w[0] == u"do"_s) {
                inFlightVerb = w.value(1).toInt();
                inFlight = w.value(2).toLongLong();
                continue;
            }
            inFlight = 0;
            ++acknowledged;
            Known &k = known[id];
            k.uncertain = false;
            if (w[0] == u"open"_s) {
                k.table = w.value(2);
                k.key = w.value(3).toLongLong();
            } else if (w[0] == u"modify"_s) {
                k.table = w.value(2);
                k.qty1 = w.value(3).toInt();
            } else if (w[0] == u"pick"_s) {
                k.key = w.value(2).toLongLong();
            } else if (w[0] == u"settle"_s) {
                k.state = Known::Settled;
            } else if (w[0] == u"delete"_s) {
                k.state = Known::Deleted;
            }
        }
        if (inFlight) {
            // Killed between its commit and its acknowledgement, the action may be done. A
            // later acknowledgement of another kind says the order is still open, but not
            // what this one changed: that stays unknown.
            Known &k = known[inFlight];
            k.uncertain = true;
            if (inFlightVerb == 1) {
                k.table.reset();
                k.qty1.reset();
            } else if (inFlightVerb == 2) {
                k.key = 0;
            }
        }
        const QStringList problems = check(books, known);
        QVERIFY2(problems.isEmpty(), qPrintable(u"after kill %1: "_s.arg(run + 1) + problems.mid(0, 10).join(u"; "_s)));
    }
    QVERIFY(acknowledged > runs);
    qInfo("%s: %d kills, %d acknowledged actions, none lost or half done", qPrintable(backend), runs, acknowledged);
}

TAVO_TEST_MAIN(tst_Crash)

#include "tst_crash.moc"
