#include "BooksTool.h"

#include "BooksSchema.h"
#include "RowLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using BooksSchema::Kind;
using BooksSchema::quoted;
using BooksSchema::Table;

namespace BooksTool {

namespace {

// Rows read and written per statement.
constexpr int kBatch = 100;
constexpr int kWaitMs = 3000;

// A refusal or failure, said once by the command.
struct Refused : std::runtime_error
{
    explicit Refused(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
    QString text() const { return QString::fromStdString(what()); }
};

QString driverText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    return text.isEmpty() ? u"数据库错误"_s : text;
}

// One connection to a set of books, closed and forgotten when it goes.
class Books
{
public:
    enum class Open { Read, Write };

    Books(const BooksLocation &location, Open mode, const QString &fileOverride = {})
        : m_location(location)
    {
        static std::atomic<int> counter{0};
        m_name = u"tavo-books-tool-%1"_s.arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(location.isServer() ? u"QPSQL"_s : u"QSQLITE"_s, m_name);
        if (!db.isValid())
            throw Refused(u"本机没有 %1 数据库驱动（Debian 软件包 libqt6sql6-psql）。"_s.arg(db.driverName()));
        if (location.isServer()) {
            location.configure(db);
        } else {
            const QString path = fileOverride.isEmpty() ? location.filePath : fileOverride;
            if (!QFileInfo(path).isFile())
                throw Refused(u"账本文件 %1 不存在。"_s.arg(path));
            QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kWaitMs);
            if (mode == Open::Read)
                options += u";QSQLITE_OPEN_READONLY"_s;
            db.setConnectOptions(options);
            db.setDatabaseName(path);
        }
        if (!db.open())
            throw Refused(u"无法打开 %1：\n%2"_s.arg(what(), driverText(db.lastError())));
    }

    ~Books()
    {
        {
            QSqlDatabase d = db();
            if (d.isOpen()) {
                if (m_inTransaction)
                    d.rollback();
                d.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    Books(const Books &) = delete;
    Books &operator=(const Books &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isServer() const { return m_location.isServer(); }
    const BooksLocation &location() const { return m_location; }
    // "PostgreSQL 服务器……上的数据库 x" or "账本文件 x", for messages.
    QString what() const
    {
        return isServer() ? m_location.describe() : u"账本文件 %1"_s.arg(m_location.filePath);
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (values.isEmpty()) {
            // Statements such as begin cannot be prepared on a server.
            if (!q.exec(sql))
                fail(q);
            return q;
        }
        if (!q.prepare(sql))
            fail(q);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            fail(q);
        return q;
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q = run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    void begin(bool readOnly)
    {
        if (isServer()) {
            // A copy from a server that is in use reads one consistent moment of it.
            run(readOnly ? u"begin isolation level repeatable read read only"_s : u"begin"_s);
        } else {
            run(readOnly ? u"begin"_s : u"begin immediate"_s);
        }
        m_inTransaction = true;
    }

    void commit()
    {
        run(u"commit"_s);
        m_inTransaction = false;
    }

    // Gives up the transaction at once, so that statements still prepared can be freed.
    void rollback() const
    {
        if (m_inTransaction)
            db().rollback();
        m_inTransaction = false;
    }

    QStringList tableNames() const
    {
        QSqlQuery q = isServer() ? run(u"select table_name from information_schema.tables "
                                       "where table_schema = current_schema() and table_type = 'BASE TABLE'"_s)
                                 : run(u"select name from sqlite_master where type = 'table'"_s);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private:
    [[noreturn]] void fail(const QSqlQuery &q) const
    {
        throw Refused(u"%1 读写出错：\n%2"_s.arg(what(), driverText(q.lastError())));
    }

    BooksLocation m_location;
    QString m_name;
    mutable bool m_inTransaction = false;
};

QString fileType(Kind kind)
{
    switch (kind) {
    case Kind::Key:
    case Kind::Integer:
        return u"INTEGER"_s;
    case Kind::Real:
        return u"REAL"_s;
    case Kind::Text:
    case Kind::Time:
        return u"TEXT"_s;
    }
    return {};
}

struct ColumnSeen
{
    QString name;
    QString type;
    bool key = false;
};

QList<ColumnSeen> columnsSeen(const Books &books, const QString &table)
{
    QList<ColumnSeen> seen;
    if (books.isServer()) {
        QSqlQuery q = books.run(u"select column_name, data_type, is_identity from information_schema.columns "
                                "where table_schema = current_schema() and table_name = ? order by ordinal_position"_s,
                                {table});
        while (q.next())
            seen << ColumnSeen{q.value(0).toString(), q.value(1).toString(), q.value(2).toString() == u"YES"_s};
    } else {
        QSqlQuery q = books.run(u"pragma table_info(%1)"_s.arg(quoted(table)));
        int keyParts = 0;
        while (q.next()) {
            keyParts += q.value(5).toInt() > 0 ? 1 : 0;
            seen << ColumnSeen{q.value(1).toString(), q.value(2).toString().toUpper(), q.value(5).toInt() == 1};
        }
        // A key of several columns numbers nothing.
        if (keyParts > 1)
            for (ColumnSeen &c : seen)
                c.key = false;
    }
    return seen;
}

QStringList indexesSeen(const Books &books, const QString &table)
{
    QSqlQuery q = books.isServer()
                    ? books.run(u"select indexname from pg_indexes where schemaname = current_schema() and tablename = ?"_s,
                                {table})
                    : books.run(u"select name from sqlite_master where type = 'index' and tbl_name = ?"_s, {table});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// What is wrong with the tables of books, one line each. Tables made on demand may be
// missing from a file.
QStringList structureProblems(const Books &books)
{
    QStringList problems;
    const QStringList present = books.tableNames();
    for (const Table &table : BooksSchema::tables()) {
        if (!present.contains(table.name)) {
            if (!(BooksSchema::madeOnDemand(table.name) && !books.isServer()))
                problems << u"缺少表 %1。"_s.arg(table.name);
            continue;
        }
        QList<ColumnSeen> expected;
        for (const BooksSchema::Column &c : table.columns) {
            expected << ColumnSeen{c.name, books.isServer() ? BooksSchema::serverType(c.kind) : fileType(c.kind),
                                   c.kind == Kind::Key};
        }
        if (table.hiddenKey && books.isServer())
            expected << ColumnSeen{table.key, BooksSchema::serverType(Kind::Key), true};
        const QList<ColumnSeen> seen = columnsSeen(books, table.name);
        for (int i = 0; i < std::max(expected.size(), seen.size()); ++i) {
            if (i >= seen.size()) {
                problems << u"表 %1 少了第 %2 列 %3。"_s.arg(table.name).arg(i + 1).arg(expected.at(i).name);
                break;
            }
            if (i >= expected.size()) {
                problems << u"表 %1 多了第 %2 列 %3。"_s.arg(table.name).arg(i + 1).arg(seen.at(i).name);
                break;
            }
            const ColumnSeen &e = expected.at(i);
            const ColumnSeen &s = seen.at(i);
            if (e.name != s.name || e.type != s.type) {
                problems << u"表 %1 的第 %2 列应是 %3（%4），实际是 %5（%6）。"_s.arg(table.name)
                                .arg(i + 1)
                                .arg(e.name, e.type, s.name, s.type);
                break;
            }
            if (e.key != s.key) {
                problems << (e.key ? u"表 %1 的列 %2 应自动编号，实际不是。"_s : u"表 %1 的列 %2 不应自动编号。"_s)
                                .arg(table.name, e.name);
                break;
            }
        }
        const QStringList indexes = indexesSeen(books, table.name);
        for (const BooksSchema::Index &index : table.indexes) {
            if (!indexes.contains(index.name))
                problems << u"表 %1 缺少索引 %2。"_s.arg(table.name, index.name);
        }
    }
    return problems;
}

QString layoutProblem(const Books &books)
{
    const int names = books.scalar(u"select count(*) from %1"_s.arg(quoted(u"项目表"_s))).toInt();
    const int prices = books.scalar(u"select count(*) from %1"_s.arg(quoted(u"单价表"_s))).toInt();
    if (RowLayout::isCurrent(names, prices))
        return {};
    QString text = u"项目表有 %1 行，单价表有 %2 行（本版本要 %3 行和 %4 行）。"_s.arg(names)
                       .arg(prices)
                       .arg(RowLayout::kNameRows)
                       .arg(RowLayout::kPriceRows);
    if (RowLayout::isUpgradable(names, prices))
        text += u"这是旧版式，请先用升级程序 update 升级。"_s;
    return text;
}

// The next number the key of table hands out, as far as books know it.
qint64 nextNumber(const Books &books, const Table &table)
{
    if (books.isServer()) {
        const QString sequence =
            books.scalar(u"select pg_get_serial_sequence(?, ?)"_s, {quoted(table.name), table.key}).toString();
        if (sequence.isEmpty())
            throw Refused(u"%1 的表 %2 的列 %3 不是自动编号的。"_s.arg(books.what(), table.name, table.key));
        // The server's own quoting of the name it gave.
        return books.scalar(u"select case when is_called then last_value + 1 else last_value end from %1"_s.arg(sequence))
            .toLongLong();
    }
    if (table.hiddenKey)
        return 1; // the rowid follows the rows
    const QVariant seq = books.scalar(u"select seq from sqlite_sequence where name = ?"_s, {table.name});
    return seq.isNull() ? 1 : seq.toLongLong() + 1;
}

void setNextNumber(const Books &books, const Table &table, qint64 next)
{
    if (books.isServer()) {
        books.run(u"select setval(pg_get_serial_sequence(?, ?), ?, false)"_s, {quoted(table.name), table.key, next});
    } else if (!table.hiddenKey) {
        books.run(u"delete from sqlite_sequence where name = ?"_s, {table.name});
        if (next > 1)
            books.run(u"insert into sqlite_sequence (name, seq) values (?, ?)"_s, {table.name, next - 1});
    }
}

QString insertStatement(const Table &table, int rows)
{
    QStringList columns;
    if (table.hiddenKey)
        columns << quoted(table.key);
    for (const BooksSchema::Column &c : table.columns)
        columns << quoted(c.name);
    QStringList marks(columns.size(), u"?"_s);
    const QString row = u'(' + marks.join(u',') + u')';
    QStringList values(rows, row);
    return u"insert into %1 (%2) values %3"_s.arg(quoted(table.name), columns.join(u','), values.join(u','));
}

// Copies the rows of table in key order; returns how many, and the greatest key in *lastKey.
qint64 copyRows(const Books &from, const Books &to, const Table &table, qint64 *lastKey)
{
    QStringList select{quoted(table.key)};
    for (const BooksSchema::Column &c : table.columns) {
        // Times travel as the file's text, whatever the engine's own type and time zone.
        if (c.kind == Kind::Time && from.isServer())
            select << u"to_char(%1, 'YYYY-MM-DD HH24:MI:SS')"_s.arg(quoted(c.name));
        else
            select << quoted(c.name);
    }
    const QString head = u"select %1 from %2 "_s.arg(select.join(u','), quoted(table.name));
    const QString tail = u" order by %1 limit %2"_s.arg(quoted(table.key)).arg(kBatch);
    const int width = int(select.size()) - (table.hiddenKey ? 0 : 1);
    const int keyColumn = table.keyIndex();

    QSqlQuery fullInsert(to.db());
    fullInsert.prepare(insertStatement(table, kBatch));
    qint64 count = 0;
    std::optional<qint64> after;
    for (;;) {
        QSqlQuery rows = after ? from.run(head + u"where %1 > ?"_s.arg(quoted(table.key)) + tail, {*after})
                               : from.run(head + tail);
        QVariantList values;
        values.reserve(kBatch * width);
        int n = 0;
        while (rows.next()) {
            after = rows.value(0).toLongLong();
            for (int i = table.hiddenKey ? 0 : 1; i < select.size(); ++i) {
                QVariant v = rows.value(i);
                // A key from a server's integer column goes into the file as the file keeps it.
                if (i - 1 == keyColumn || (table.hiddenKey && i == 0))
                    v = QVariant(v.toLongLong());
                values << v;
            }
            ++n;
        }
        rows.finish();
        if (n == 0)
            break;
        QSqlQuery partInsert(to.db());
        QSqlQuery &insert = n == kBatch ? fullInsert : partInsert;
        if (n < kBatch)
            insert.prepare(insertStatement(table, n));
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        if (!insert.exec()) {
            const QString text = driverText(insert.lastError());
            to.rollback();
            throw Refused(u"写入 %1 的表 %2 时出错：\n%3"_s.arg(to.what(), table.name, text));
        }
        count += n;
        if (n < kBatch)
            break;
    }
    if (after)
        *lastKey = *after;
    return count;
}

// Whether the target database holds any of the tables, and if it does, rows in them.
void refuseUnlessEmpty(const Books &to, bool *makeTables)
{
    const QStringList present = to.tableNames();
    QStringList ours;
    for (const Table &table : BooksSchema::tables()) {
        if (present.contains(table.name))
            ours << table.name;
    }
    *makeTables = ours.isEmpty();
    if (ours.isEmpty())
        return;
    if (ours.size() != BooksSchema::tables().size())
        throw Refused(u"%1 里已有账本的部分表（%2），不是空的数据库，未写入任何内容。"_s.arg(to.what(), ours.join(u"、"_s)));
    const QStringList problems = structureProblems(to);
    if (!problems.isEmpty())
        throw Refused(u"%1 里的表结构不对，未写入任何内容：\n%2"_s.arg(to.what(), problems.join(u'\n')));
    for (const Table &table : BooksSchema::tables()) {
        if (to.scalar(u"select count(*) from %1"_s.arg(quoted(table.name))).toLongLong() > 0)
            throw Refused(u"%1 不是空的（表 %2 里已有数据），未写入任何内容。"_s.arg(to.what(), table.name));
    }
}

bool sameBooks(const BooksLocation &a, const BooksLocation &b)
{
    if (a.isServer() != b.isServer())
        return false;
    if (!a.isServer())
        return QFileInfo(a.filePath).absoluteFilePath() == QFileInfo(b.filePath).absoluteFilePath();
    return a.host == b.host && a.port == b.port && a.database == b.database;
}

Result copyBooks(const BooksLocation &fromLocation, const BooksLocation &toLocation, const Progress &progress)
{
    for (const BooksLocation *l : {&fromLocation, &toLocation}) {
        if (!l->isValid())
            throw Refused(l->error);
    }
    if (sameBooks(fromLocation, toLocation))
        throw Refused(u"来源和目标是同一个账本，未复制。"_s);

    Books from(fromLocation, Books::Open::Read);
    {
        const QStringList problems = structureProblems(from);
        if (!problems.isEmpty())
            throw Refused(u"%1 的表结构不对，未复制：\n%2"_s.arg(from.what(), problems.join(u'\n')));
    }

    // A file is made under a name of its own and takes its name only when it is complete.
    QString part;
    if (!toLocation.isServer()) {
        if (QFileInfo::exists(toLocation.filePath))
            throw Refused(u"目标文件 %1 已经存在，不会覆盖已有的文件，未写入任何内容。"_s.arg(toLocation.filePath));
        part = toLocation.filePath + u".part"_s;
        QString error;
        if (!BooksSchema::writeDelivered(part, &error))
            throw Refused(error);
    }
    struct RemovePart
    {
        QString path;
        ~RemovePart()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removePart{part};

    QStringList summary;
    {
        Books to(toLocation, Books::Open::Write, part);
        to.begin(false);
        if (to.isServer()) {
            bool makeTables = false;
            refuseUnlessEmpty(to, &makeTables);
            if (makeTables) {
                for (const Table &table : BooksSchema::tables()) {
                    for (const QString &sql : BooksSchema::serverStatements(table))
                        to.run(sql);
                }
            }
        } else {
            // The new file has the delivered tables; their rows give way to the copied ones.
            for (const Table &table : BooksSchema::tables())
                to.run(u"delete from %1"_s.arg(quoted(table.name)));
            to.run(u"delete from sqlite_sequence"_s);
        }

        from.begin(true);
        const QStringList present = from.tableNames();
        // A table the program makes when missing gets what the program would give it: the
        // delivered rows (the shop's tables), so that the copy shows what the source showed.
        QTemporaryDir deliveredDir;
        std::unique_ptr<Books> delivered;
        for (const Table &table : BooksSchema::tables()) {
            qint64 rows = 0;
            qint64 lastKey = 0;
            qint64 next = 1;
            if (present.contains(table.name)) {
                next = nextNumber(from, table);
                rows = copyRows(from, to, table, &lastKey);
            } else if (BooksSchema::madeOnDemand(table.name)) {
                if (!delivered) {
                    BooksLocation location;
                    location.filePath = deliveredDir.filePath(u"devov-delivered.uvu"_s);
                    QString error;
                    if (!deliveredDir.isValid() || !BooksSchema::writeDelivered(location.filePath, &error))
                        throw Refused(error.isEmpty() ? u"无法建立临时文件夹。"_s : error);
                    delivered = std::make_unique<Books>(location, Books::Open::Read);
                }
                next = nextNumber(*delivered, table);
                rows = copyRows(*delivered, to, table, &lastKey);
            }
            setNextNumber(to, table, std::max(next, lastKey + 1));
            const QString line = u"%1：%2 行"_s.arg(table.name).arg(rows);
            summary << line;
            if (progress)
                progress(line);
        }
        to.commit();
        if (to.isServer()) {
            // Until autovacuum gets to them the server knows nothing of the rows just put
            // in, and plans the settle's lookups as walks of whole tables.
            QStringList names;
            for (const Table &table : BooksSchema::tables())
                names << quoted(table.name);
            to.run(u"analyze %1"_s.arg(names.join(u", "_s)));
        }
    }
    if (!part.isEmpty()) {
        if (!QFile::rename(part, toLocation.filePath))
            throw Refused(u"无法把文件 %1 改名为 %2。"_s.arg(part, toLocation.filePath));
        removePart.path.clear();
    }
    return {true, summary.join(u"，"_s)};
}

template<typename F>
Result guarded(F &&f)
{
    try {
        return f();
    } catch (const Refused &e) {
        return {false, e.text()};
    } catch (const std::exception &e) {
        return {false, QString::fromStdString(e.what())};
    }
}

} // namespace

Result init(const BooksLocation &target, const Progress &progress)
{
    return guarded([&] {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw Refused(u"无法建立临时文件夹。"_s);
        BooksLocation delivered;
        delivered.filePath = dir.filePath(u"devov-delivered.uvu"_s);
        QString error;
        if (!BooksSchema::writeDelivered(delivered.filePath, &error))
            throw Refused(error);
        Result r = copyBooks(delivered, target, progress);
        r.message = u"已在 %1 建好账本的表（%2）。"_s.arg(target.isServer() ? target.describe() : target.filePath, r.message);
        return r;
    });
}

Result copy(const BooksLocation &from, const BooksLocation &to, const Progress &progress)
{
    return guarded([&] {
        Result r = copyBooks(from, to, progress);
        r.message = u"已把账本从 %1 复制到 %2（%3）。"_s.arg(from.isServer() ? from.describe() : from.filePath,
                                                    to.isServer() ? to.describe() : to.filePath, r.message);
        return r;
    });
}

Result check(const BooksLocation &location)
{
    return guarded([&] {
        if (!location.isValid())
            throw Refused(location.error);
        Books books(location, Books::Open::Read);
        QStringList problems = structureProblems(books);
        const QStringList present = books.tableNames();
        if (present.contains(u"项目表"_s) && present.contains(u"单价表"_s)) {
            if (const QString layout = layoutProblem(books); !layout.isEmpty())
                problems << layout;
        }
        if (!problems.isEmpty())
            return Result{false, u"%1 有问题：\n%2"_s.arg(books.what(), problems.join(u'\n'))};
        QStringList counts;
        for (const Table &table : BooksSchema::tables()) {
            if (present.contains(table.name))
                counts << u"%1 %2 行"_s.arg(table.name).arg(books.scalar(u"select count(*) from %1"_s.arg(quoted(table.name))).toLongLong());
        }
        return Result{true, u"%1 正常：%2。"_s.arg(books.what(), counts.join(u"，"_s))};
    });
}

int run(const QStringList &arguments, const std::function<void(const QString &)> &out,
        const std::function<void(const QString &)> &err)
{
    const QString usage = u"用法：\n"
                          "  tavo-books init 地址          在空数据库上建好账本的表\n"
                          "  tavo-books copy 来源 目标     把整本账复制过去（目标须为空）\n"
                          "  tavo-books check 地址         检查账本的表是否齐全、正确\n"
                          "地址是账本文件的路径，或 postgresql://用户@主机:端口/数据库名（不写密码）。"_s;
    const QString command = arguments.value(0);
    const QString here = QDir::currentPath();
    Result result;
    if (command == u"init"_s && arguments.size() == 2) {
        result = init(BooksLocation::parse(arguments.at(1), here), out);
    } else if (command == u"copy"_s && arguments.size() == 3) {
        result = copy(BooksLocation::parse(arguments.at(1), here), BooksLocation::parse(arguments.at(2), here), out);
    } else if (command == u"check"_s && arguments.size() == 2) {
        result = check(BooksLocation::parse(arguments.at(1), here));
    } else {
        err(usage);
        return 2;
    }
    (result.ok ? out : err)(result.message);
    return result.ok ? 0 : 2;
}

} // namespace BooksTool
