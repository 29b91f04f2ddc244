#include "BooksSchema.h"
#include "TestFail.h"
#include "BooksTool.h"
#include "Columns.h"
#include "FileSizeLimit.h"
#include "PgServer.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

const QStringList kTables{u"主体表"_s, u"暂存表"_s, u"支出表"_s, u"单价表"_s, u"项目表"_s, u"PASSWORD"_s, u"操作记录表"_s, u"售出加菜表"_s, u"账户表"_s, u"日结表"_s, u"桌台表"_s, u"点菜备注表"_s, u"口味备注表"_s, u"厨房单表"_s, u"厨房已送表"_s, u"店铺表"_s, u"收款方式表"_s, u"收款表"_s, u"交班表"_s, u"离线交接表"_s, u"离线单号表"_s};

// Every row of table in a file, each value with its storage type, doubles to the last bit.
QStringList fileRows(const QString &path, const QString &table)
{
    static std::atomic<int> counter{0};
    const QString name = u"rows-%1"_s.arg(++counter);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(path);
        if (!db.open())
            failTest(QString::asprintf("%s", qPrintable(db.lastError().text())));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = table == u"sqlite_sequence"_s ? u"select * from sqlite_sequence order by name"_s
                                                          : u"select rowid, * from \"%1\" order by rowid"_s.arg(table);
        if (!q.exec(sql))
            failTest(QString::asprintf("%s: %s", qPrintable(sql), qPrintable(q.lastError().text())));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    values << u"null"_s;
                else if (v.typeId() == QMetaType::Double)
                    values << u"real:"_s + QString::number(v.toDouble(), 'g', 17);
                else
                    values << QString::fromLatin1(v.typeName()) + u':' + v.toString();
            }
            rows << values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The command line, in this process.
Run tool(const QStringList &arguments)
{
    Run r;
    r.code = BooksTool::run(
        arguments, [&r](const QString &line) { r.out += line + u'\n'; },
        [&r](const QString &line) { r.err += line + u'\n'; });
    return r;
}

// The program itself.
Run program(const QStringList &arguments)
{
    QProcess p;
    p.start(TestEnv::buildFile(u"tavo-books"_s), arguments);
    if (!p.waitForFinished(300000))
        failTest(QString::asprintf("tavo-books did not finish"));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Books with a bit of everything a copy could get wrong.
void arrangeBooks(const TestEnv &env)
{
    env.exec(u"insert into 主体表 (时间, 桌号, 扁肉单价, 扁肉数量, 其它5, 其它5数量, 其它6, 其它6数量, 合计) "
             "values ('2024-02-29 23:59:59', '小王', 6.1, 3, 0.30000000000000004, 1, -0.1, 1, 18.5)"_s);
    env.exec(u"insert into 主体表 (时间, 桌号, 蒸饺单价, 蒸饺数量, 合计) values ('2025-01-01 00:00:00', '老板', 6, 2, 12)"_s);
    env.exec(u"insert into 主体表 (时间, 桌号, 合计) values (null, '', 0)"_s);
    env.exec(u"insert into 主体表 (时间, 桌号, 合计) values ('2025-06-30 12:00:01', '小李', 0)"_s);
    // The last order deleted: its number must not come back.
    env.exec(u"insert into 主体表 (时间, 桌号, 合计) values ('2025-07-01 08:00:00', '小李', 7)"_s);
    env.exec(u"delete from 主体表 where 编号 = (select max(编号) from 主体表)"_s);
    env.exec(u"insert into 暂存表 (时间, 桌号, 扁肉单价, 扁肉数量, 合计) values ('2025-06-30 12:00:00', '4', 5.5, 2, 11)"_s);
    env.exec(u"insert into 暂存表 (时间, 桌号, 合计) values ('2025-06-30 12:00:00', 'z1', 11)"_s);
    env.exec(u"insert into 支出表 (名称B, 名称C, 名称1, 名称33, 其它13) values ('2025-03-15 09:30:00', '买菜 ''早市''', 2, 35.7, 35.7)"_s);
    env.exec(u"insert into 支出表 (名称B, 名称C, 其它6, 其它12, 其它13) values ('2025-03-16 10:00:00', '', 1, 1e-9, 1e-9)"_s);
    // Table labels keep their order of arrival, which is no order of their own.
    env.exec(u"insert into PASSWORD (rowid, USER, PASSWORD, ID) values (7, '3号', '4', '')"_s);
    env.exec(u"insert into PASSWORD (rowid, USER, PASSWORD, ID) values (3, '外卖', '3', null)"_s);
    env.exec(u"insert into PASSWORD (rowid, USER, PASSWORD) values (12, '3号', '4')"_s);
    env.exec(u"insert into 操作记录表 (时间, 操作员, 操作, 表名, 记录, 修改前金额, 修改后金额, 修改前, 修改后) values "
             "('2025-06-30 13:00:00', '老板', '修改', '主体表', 2, 12, 13.5, '{\"合计\":12}', '{\"合计\":13.5}')"_s);
    env.exec(u"insert into 操作记录表 (时间, 操作员, 操作, 表名, 记录, 修改前金额, 修改后金额, 修改前, 修改后) values "
             "('2025-06-30 13:05:00', '老板', '删除', '支出表', 9, null, null, '{}', '')"_s);
    env.exec(u"insert into 日结表 (日期, 营业员, 时间, 操作员, 单数, 营业额, 支出, 应有现金, 实点现金, 差额) values "
             "('2025-06-30', '', '2025-06-30 21:00:05', '老板', 2, 30.1, 35.7, 30.1, 30.0, -0.1)"_s);
    env.exec(u"insert into 日结表 (日期, 营业员, 时间, 操作员, 单数, 营业额, 支出, 应有现金, 实点现金, 差额) values "
             "('2025-06-30', '小王''s', '2025-06-30 21:10:00', '小王''s', 1, 0.30000000000000004, 0, 0.3, 1e-9, null)"_s);
    // What was paid, a way renamed and one hidden, and a 交班.
    env.exec(u"insert into 收款表 (单号, 桌位, 方式, 金额, 实收, 找零, 操作员, 时间) values "
             "(2, '3号', '现金', 5.0, 10.0, 5.0, '小王', '2025-06-30 12:01:00'), (2, '3号', '微信', 8.5, 8.5, 0, '小王', "
             "'2025-06-30 12:01:00'), (3, '外卖', '-', 0, 0, 0, '小李', '2025-06-30 12:30:00')"_s);
    env.exec(u"update 收款方式表 set 名称 = '刷卡', 隐藏 = 1 where 名称 = '银行卡'"_s);
    env.exec(u"insert into 交班表 (日期, 营业员, 开始, 时间, 单数, 营业额, 其它收款, 应有现金, 实点现金, 差额) values "
             "('2025-06-30', '小王', '2025-06-30 00:00:00', '2025-06-30 15:00:00', 1, 13.5, 8.5, 5.0, 5.0, 0)"_s);
    env.exec(u"update 单价表 set 单价5 = 2.675 where 编号 = 1"_s);
    // The shop's details travel too: a detail never set stays unset, an emptied one empty.
    env.exec(u"insert into 店铺表 (店名, 电话, 欢迎语, 菜单分类2) values ('柳塘巷''小馆', '0591-8765', '', '面')"_s);
    // The accounts travel with the books: without them the first start would make anyone
    // the administrator.
    env.exec(u"insert into 账户表 (账号, 键, 口令, 管理员) values ('Boss', 'Boss', '$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA', 1)"_s);
    env.exec(u"insert into 账户表 (账号, 键, 口令, 管理员) values ('小王', '小王', 'md5$argon2id$x', 0)"_s);
    env.exec(u"insert into 账户表 (账号, 键, 口令, 管理员) values ('Boss', 'boss', 'md5x', 0)"_s);
}

} // namespace

// tavo-books: the books' tables on a server, copies both ways, refusals and the check.
class TestBooksTool : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_pg.stop(); }
    void schemaIsTheFilesLayout();
    void initThenCheck();
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void failedCopyWritesNothing();
    void checkFindsWhatIsWrong_data();
    void checkFindsWhatIsWrong();
    void checkFiles();
    void copyGivesTheTablesAnOlderFileLacks();

private:
    PgServer m_pg;
};

void TestBooksTool::schemaIsTheFilesLayout()
{
    const QList<BooksSchema::Table> &tables = BooksSchema::tables();
    QStringList names;
    for (const auto &t : tables)
        names << t.name;
    QCOMPARE(names, kTables);

    const auto columnNames = [](const BooksSchema::Table &t) {
        QStringList list;
        for (const auto &c : t.columns)
            list << c.name;
        return list;
    };
    QStringList orderColumns, expenseColumns, prices{u"编号"_s}, items{u"序号"_s};
    for (int i = 0; i < 80; ++i) {
        orderColumns << Columns::orderColumn(i);
        expenseColumns << Columns::expenseColumn(i);
    }
    for (int i = 1; i <= 38; ++i) {
        prices << u"单价%1"_s.arg(i);
        items << u"项目%1"_s.arg(i);
    }
    QCOMPARE(columnNames(tables.at(0)), orderColumns);
    QCOMPARE(columnNames(tables.at(1)), orderColumns);
    QCOMPARE(columnNames(tables.at(2)), expenseColumns);
    QCOMPARE(columnNames(tables.at(3)), prices);
    QCOMPARE(columnNames(tables.at(4)), items);
    QCOMPARE(columnNames(tables.at(5)), (QStringList{u"USER"_s, u"PASSWORD"_s, u"ID"_s}));

    using BooksSchema::Kind;
    const auto kind = [&](int table, const QString &column) {
        for (const auto &c : tables.at(table).columns) {
            if (c.name == column)
                return c.kind;
        }
        failTest(QString::asprintf("no column %s", qPrintable(column)));
        return Kind{};
    };
    QCOMPARE(kind(0, u"编号"_s), Kind::Key);
    QCOMPARE(kind(0, u"时间"_s), Kind::Time);
    QCOMPARE(kind(0, u"桌号"_s), Kind::Text);
    QCOMPARE(kind(0, u"扁肉单价"_s), Kind::Real);
    QCOMPARE(kind(0, u"扁肉数量"_s), Kind::Integer);
    QCOMPARE(kind(1, u"时间"_s), Kind::Time);
    QCOMPARE(kind(2, u"名称A"_s), Kind::Key);
    QCOMPARE(kind(2, u"名称B"_s), Kind::Time);
    QCOMPARE(kind(2, u"名称1"_s), Kind::Integer);
    QCOMPARE(kind(2, u"名称33"_s), Kind::Real);
    QCOMPARE(kind(2, u"其它1"_s), Kind::Integer);
    QCOMPARE(kind(2, u"其它7"_s), Kind::Real);
    QCOMPARE(kind(4, u"序号"_s), Kind::Key);
    QCOMPARE(kind(6, u"时间"_s), Kind::Time);
    QVERIFY(tables.at(5).hiddenKey);
    QCOMPARE(tables.at(5).keyIndex(), -1);
    QCOMPARE(tables.at(0).keyIndex(), 0);

    QStringList orderIndexes;
    for (const auto &i : tables.at(0).indexes)
        orderIndexes << i.name + u'(' + i.columns.join(u',') + u')';
    QCOMPARE(orderIndexes, (QStringList{u"主体表_合计(合计)"_s, u"主体表_时间(时间)"_s}));

    const QStringList password = BooksSchema::serverStatements(tables.at(5));
    QCOMPARE(password.size(), 2);
    QVERIFY2(password.at(0).endsWith(u"\"rowid\" integer generated by default as identity primary key)"_s),
             qPrintable(password.at(0)));
    QCOMPARE(password.at(1), u"create index \"PASSWORD_PASSWORD\" on \"PASSWORD\" (\"PASSWORD\")"_s);
}

void TestBooksTool::initThenCheck()
{
    REQUIRE_PG(m_pg);
    const QString url = m_pg.createDatabase(u"init"_s);

    const Run init = program({u"init"_s, url});
    QVERIFY2(init.code == 0, qPrintable(init.err));
    QVERIFY2(init.out.contains(u"建好"_s), qPrintable(init.out));
    const Run check = program({u"check"_s, url});
    QVERIFY2(check.code == 0, qPrintable(check.err));
    QVERIFY2(check.out.contains(u"正常"_s) && check.out.contains(u"项目表 4 行"_s), qPrintable(check.out));

    // The delivered names and prices, to the last bit.
    const TestEnv env;
    for (const QString &table : {u"项目表"_s, u"单价表"_s}) {
        const QString key = table == u"项目表"_s ? u"序号"_s : u"编号"_s;
        const QList<QVariantList> server = m_pg.rows(u"init"_s, u"select * from \"%1\" order by \"%2\""_s.arg(table, key));
        const QStringList file = fileRows(env.dbPath(), table);
        QCOMPARE(server.size(), file.size());
        for (int r = 0; r < server.size(); ++r) {
            QStringList values{u"qlonglong:"_s + server.at(r).at(0).toString()};
            for (const QVariant &v : server.at(r))
                values << (v.typeId() == QMetaType::Double ? u"real:"_s + QString::number(v.toDouble(), 'g', 17)
                                                           : u"QString:"_s + v.toString());
            values[1] = u"qlonglong:"_s + server.at(r).at(0).toString();
            QCOMPARE(values.join(u'|'), file.at(r));
        }
    }
    // New rows are numbered by the server, from the start.
    QCOMPARE(m_pg.scalar(u"init"_s, u"insert into \"主体表\" (\"时间\") values ('2025-01-01 12:00:00') returning \"编号\""_s)
                 .toInt(),
             1);
    QCOMPARE(m_pg.scalar(u"init"_s, u"insert into \"PASSWORD\" (\"USER\", \"PASSWORD\") values ('1号', '1') returning rowid"_s)
                 .toInt(),
             1);
    QCOMPARE(m_pg.scalar(u"init"_s, u"select count(*) from pg_indexes where indexname in "
                                    "('主体表_时间', '主体表_合计', '暂存表_桌号', '支出表_名称B', 'PASSWORD_PASSWORD', '操作记录表_时间', '日结表_日期')"_s)
                 .toInt(),
             7);

    // A second init finds the books there and leaves them.
    const Run again = program({u"init"_s, url});
    QCOMPARE(again.code, 2);
    QVERIFY2(again.err.contains(u"不是空的"_s), qPrintable(again.err));
    QCOMPARE(m_pg.scalar(u"init"_s, u"select count(*) from \"主体表\""_s).toInt(), 1);

    const Run usage = program({u"copy"_s, url});
    QCOMPARE(usage.code, 2);
    QVERIFY(usage.err.contains(u"用法"_s));
}

void TestBooksTool::roundTrip_data()
{
    QTest::addColumn<bool>("arranged");
    QTest::newRow("the delivered books") << false;
    QTest::newRow("books with orders, labels and changes") << true;
}

void TestBooksTool::roundTrip()
{
    QFETCH(bool, arranged);
    REQUIRE_PG(m_pg);
    const TestEnv env;
    if (arranged)
        arrangeBooks(env);
    const QString url = m_pg.createDatabase(u"roundtrip"_s);
    const QString back = env.dir() + u"/back.uvu"_s;

    const Run up = tool({u"copy"_s, env.dbPath(), url});
    QVERIFY2(up.code == 0, qPrintable(up.err));
    QVERIFY2(tool({u"check"_s, url}).code == 0, "the copied books do not pass the check");
    // The server plans from statistics of the copied rows at once, not after autovacuum.
    for (const QString &table : kTables) {
        const QVariantList seen = m_pg.rows(u"roundtrip"_s, u"select s.last_analyze is not null, c.reltuples from pg_stat_user_tables s "
                                                              "join pg_class c on c.oid = s.relid where s.relname = '%1'"_s.arg(table)).value(0);
        QVERIFY2(seen.value(0).toBool(), qPrintable(table));
        QCOMPARE(seen.value(1).toDouble(), fileRows(env.dbPath(), table).size() * 1.0);
    }
    const Run down = tool({u"copy"_s, url, back});
    QVERIFY2(down.code == 0, qPrintable(down.err));
    QVERIFY(!QFile::exists(back + u".part"_s));

    for (const QString &table : kTables + QStringList{u"sqlite_sequence"_s}) {
        const QStringList before = fileRows(env.dbPath(), table);
        const QStringList after = fileRows(back, table);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after.at(i), before.at(i));
    }
    if (!arranged)
        return;

    // On the server the times are timestamps and the amounts doubles.
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"select count(*) from \"主体表\" where \"时间\" = timestamp '2024-02-29 23:59:59' "
                                         "and \"其它5\" = 0.30000000000000004::float8 and \"其它6\" = -0.1::float8"_s)
                 .toInt(),
             1);
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"select count(*) from \"主体表\" where \"时间\" is null"_s).toInt(), 1);
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"select string_agg(rowid::text, ',' order by rowid) from \"PASSWORD\""_s).toString(),
             u"3,7,12"_s);
    // The numbers go on after the last one ever given, the deleted order's included.
    const qint64 lastOrder = env.scalar(u"select seq from sqlite_sequence where name = '主体表'"_s).toLongLong();
    QCOMPARE(env.scalar(u"select max(编号) from 主体表"_s).toLongLong(), lastOrder - 1);
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"insert into \"主体表\" (\"合计\") values (0) returning \"编号\""_s).toLongLong(),
             lastOrder + 1);
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"insert into \"PASSWORD\" (\"USER\") values ('x') returning rowid"_s).toInt(), 13);
    QCOMPARE(m_pg.scalar(u"roundtrip"_s, u"insert into \"支出表\" (\"其它13\") values (1) returning \"名称A\""_s).toInt(),
             env.scalar(u"select seq from sqlite_sequence where name = '支出表'"_s).toInt() + 1);
}

void TestBooksTool::refused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("word"); // the message must contain it

    QTest::newRow("a server that holds books") << u"server not empty"_s << u"不是空的"_s;
    QTest::newRow("a server with one of the tables") << u"server partly made"_s << u"部分表"_s;
    QTest::newRow("a file that exists") << u"file exists"_s << u"已经存在"_s;
    QTest::newRow("a database that does not exist") << u"missing database"_s << u"没有这个库"_s;
    QTest::newRow("no server at that socket") << u"no server"_s << u"/nonexistent/socket"_s;
    QTest::newRow("a source file that does not exist") << u"missing source"_s << u"nosuch.uvu"_s;
    QTest::newRow("the same books twice") << u"same books"_s << u"同一个"_s;
    QTest::newRow("a password in the URL") << u"password"_s << u"密码"_s;
}

void TestBooksTool::refused()
{
    QFETCH(QString, situation);
    QFETCH(QString, word);
    REQUIRE_PG(m_pg);
    const TestEnv env;
    arrangeBooks(env);
    QString from = env.dbPath();
    QString to = m_pg.createDatabase(u"refused"_s);
    std::function<void()> unchanged = [] {};

    if (situation == u"server not empty"_s) {
        QCOMPARE(tool({u"init"_s, to}).code, 0);
        unchanged = [this] {
            QCOMPARE(m_pg.scalar(u"refused"_s, u"select count(*) from \"主体表\""_s).toInt(), 0);
            QCOMPARE(m_pg.scalar(u"refused"_s, u"select count(*) from \"项目表\""_s).toInt(), 4);
        };
    } else if (situation == u"server partly made"_s) {
        m_pg.exec(u"refused"_s, u"create table \"主体表\" (x integer)"_s);
        unchanged = [this] {
            QCOMPARE(m_pg.scalar(u"refused"_s, u"select count(*) from information_schema.tables "
                                               "where table_schema = 'public'"_s)
                         .toInt(),
                     1);
        };
    } else if (situation == u"file exists"_s) {
        to = env.dir() + u"/other.uvu"_s;
        QVERIFY(QFile::copy(TestEnv::buildFile(u"devov-delivered.uvu"_s), to));
        const QByteArray bytes = fileBytes(to);
        unchanged = [to, bytes] {
            QCOMPARE(fileBytes(to), bytes);
            QVERIFY(!QFile::exists(to + u".part"_s));
        };
    } else if (situation == u"missing database"_s) {
        to = m_pg.url(u"没有这个库"_s);
    } else if (situation == u"no server"_s) {
        to = u"postgresql:///tavo?host=/nonexistent/socket"_s;
    } else if (situation == u"missing source"_s) {
        from = env.dir() + u"/nosuch.uvu"_s;
        unchanged = [this] {
            QCOMPARE(m_pg.scalar(u"refused"_s, u"select count(*) from information_schema.tables "
                                               "where table_schema = 'public'"_s)
                         .toInt(),
                     0);
        };
    } else if (situation == u"same books"_s) {
        to = QDir(env.dir()).relativeFilePath(env.dbPath()).prepend(env.dir() + u"/./"_s);
        const QByteArray bytes = fileBytes(from);
        unchanged = [from, bytes] { QCOMPARE(fileBytes(from), bytes); };
    } else if (situation == u"password"_s) {
        to = u"postgresql://kasse:geheim@localhost/refused"_s;
    } else {
        QFAIL("unknown situation");
    }

    const Run r = tool({u"copy"_s, from, to});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(word), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    unchanged();
}

void TestBooksTool::failedCopyWritesNothing()
{
    REQUIRE_PG(m_pg);
    const TestEnv env;
    // Enough good rows to fill several statements before the one that cannot go in.
    env.exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 450) "
             "insert into 主体表 (时间, 桌号, 合计) select '2025-05-01 10:00:00', '小王', i from n"_s);
    env.exec(u"update 主体表 set 时间 = '2025-13-45 99:00:00' where 编号 = 420"_s);
    const QString url = m_pg.createDatabase(u"failed"_s);

    const Run r = tool({u"copy"_s, env.dbPath(), url});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(u"主体表"_s), qPrintable(r.err));
    // The tables made for the copy went with it.
    QCOMPARE(m_pg.scalar(u"failed"_s, u"select count(*) from information_schema.tables where table_schema = 'public'"_s)
                 .toInt(),
             0);
    // A file that cannot be written to the end (a full disk) is not left behind.
    env.exec(u"update 主体表 set 时间 = '2025-05-01 10:00:00' where 编号 = 420"_s);
    const QString ok = m_pg.createDatabase(u"failed"_s);
    QCOMPARE(tool({u"copy"_s, env.dbPath(), ok}).code, 0);
    const QString file = env.dir() + u"/from-server.uvu"_s;
    Run down;
    {
        const FileSizeLimit full(QFileInfo(TestEnv::buildFile(u"devov-delivered.uvu"_s)).size() + 16384);
        down = tool({u"copy"_s, ok, file});
    }
    QCOMPARE(down.code, 2);
    QVERIFY2(down.err.contains(u"from-server.uvu"_s), qPrintable(down.err));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(file + u".part"_s));
    QVERIFY(!QFile::exists(file + u".part-journal"_s));
    // With room enough, the same copy goes through.
    QCOMPARE(tool({u"copy"_s, ok, file}).code, 0);
    QCOMPARE(fileRows(file, u"主体表"_s), fileRows(env.dbPath(), u"主体表"_s));
}

void TestBooksTool::checkFindsWhatIsWrong_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("word");

    QTest::newRow("a column missing") << u"alter table \"主体表\" drop column \"合计\""_s << u"合计"_s;
    QTest::newRow("a time kept as text") << u"alter table \"支出表\" alter column \"名称B\" type text"_s << u"名称B"_s;
    QTest::newRow("an amount kept as integer")
        << u"alter table \"暂存表\" alter column \"扁肉单价\" type integer"_s << u"扁肉单价"_s;
    QTest::newRow("a column too many") << u"alter table \"单价表\" add column \"单价39\" float8"_s << u"单价39"_s;
    QTest::newRow("an index missing") << u"drop index \"主体表_时间\""_s << u"主体表_时间"_s;
    QTest::newRow("the change record missing") << u"drop table \"操作记录表\""_s << u"缺少表 操作记录表"_s;
    QTest::newRow("the day closes missing") << u"drop table \"日结表\""_s << u"缺少表 日结表"_s;
    QTest::newRow("a key not numbered by the server")
        << u"alter table \"单价表\" alter column \"编号\" drop identity"_s << u"自动编号"_s;
    QTest::newRow("the table labels without their key") << u"alter table \"PASSWORD\" drop column rowid"_s << u"rowid"_s;
    QTest::newRow("the earlier row layout")
        << u"delete from \"项目表\" where \"序号\" = 4; delete from \"单价表\" where \"编号\" = 3"_s << u"update"_s;
    QTest::newRow("a row layout of no version") << u"delete from \"项目表\" where \"序号\" > 2"_s << u"项目表有 2 行"_s;
}

void TestBooksTool::checkFindsWhatIsWrong()
{
    QFETCH(QString, sql);
    QFETCH(QString, word);
    REQUIRE_PG(m_pg);
    const QString url = m_pg.createDatabase(u"check"_s);
    QCOMPARE(tool({u"init"_s, url}).code, 0);
    QCOMPARE(tool({u"check"_s, url}).code, 0);
    for (const QString &statement : sql.split(u"; "_s))
        m_pg.exec(u"check"_s, statement);

    const Run r = program({u"check"_s, url});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(word), qPrintable(r.err));
    QVERIFY2(r.err.contains(u"check"_s), "the message names the database");
}

void TestBooksTool::checkFiles()
{
    const TestEnv env;
    const Run good = tool({u"check"_s, env.dbPath()});
    QVERIFY2(good.code == 0, qPrintable(good.err));
    // A file from before the change record is fine: the program makes the table itself.
    env.exec(u"drop table 操作记录表"_s);
    QCOMPARE(tool({u"check"_s, env.dbPath()}).code, 0);
    env.exec(u"drop table 日结表"_s); // and so does the table of day closes
    QCOMPARE(tool({u"check"_s, env.dbPath()}).code, 0);

    const Run old = tool({u"check"_s, TestEnv::buildFile(u"old-layout.uvu"_s)});
    QCOMPARE(old.code, 2);
    QVERIFY2(old.err.contains(u"update"_s), qPrintable(old.err));

    env.exec(u"drop index 支出表_名称B"_s);
    const Run index = tool({u"check"_s, env.dbPath()});
    QCOMPARE(index.code, 2);
    QVERIFY2(index.err.contains(u"支出表_名称B"_s), qPrintable(index.err));
}

void TestBooksTool::copyGivesTheTablesAnOlderFileLacks()
{
    // A file from before the list of tables shows the delivered ones; so does its copy.
    const TestEnv env;
    env.exec(u"drop table 桌台表"_s);
    const QString file = env.dir() + u"/copy.uvu"_s;
    const Run down = tool({u"copy"_s, env.dbPath(), file});
    QVERIFY2(down.code == 0, qPrintable(down.err));
    QVERIFY2(down.out.contains(u"桌台表：13 行"_s), qPrintable(down.out));
    QCOMPARE(fileRows(file, u"桌台表"_s), fileRows(TestEnv::buildFile(u"devov-delivered.uvu"_s), u"桌台表"_s));
    // The next table added is numbered after the delivered ones.
    QCOMPARE(fileRows(file, u"sqlite_sequence"_s).filter(u"桌台表"_s), (QStringList{u"QString:桌台表|qlonglong:13"_s}));

    REQUIRE_PG(m_pg);
    const QString url = m_pg.createDatabase(u"oldertables"_s);
    const Run up = tool({u"copy"_s, env.dbPath(), url});
    QVERIFY2(up.code == 0, qPrintable(up.err));
    QCOMPARE(m_pg.scalar(u"oldertables"_s, u"select string_agg(\"桌名\", ',' order by \"次序\") from \"桌台表\""_s).toString(),
             u"1号,2号,3号,4号,5号,6号,7号,8号,9号,10号,11号,12号,外卖"_s);
    QCOMPARE(m_pg.scalar(u"oldertables"_s, u"insert into \"桌台表\" (\"桌名\", \"次序\") values ('门口', 14) returning \"编号\""_s)
                 .toInt(),
             14);
    QCOMPARE(tool({u"check"_s, url}).code, 0);
}

TAVO_TEST_MAIN(TestBooksTool)
#include "tst_bookstool.moc"
