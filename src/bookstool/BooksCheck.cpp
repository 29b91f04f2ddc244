/*
 * Compares a set of books, in a file or on a server, with the layout that BooksSchema reads from
 * the built-in database, and says what differs. The check opens the books read only, gathers one
 * line per problem from structureProblems and the row counts of two tables, and answers with
 * either those lines or the row count of each table present. Column descriptions from both sides
 * are brought to one form, ColumnSeen, so one comparison serves both engines. For healthy server
 * books the answer also tells what the local offline journal still holds, found through a file
 * name derived from the server's address.
 */
#include "BooksTool.h"

#include "BooksConnection.h"
#include "BooksSchema.h"
#include "Profile.h"
#include "RowLayout.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using BooksSchema::Kind;
using BooksSchema::quoted;
using BooksSchema::Table;

namespace BooksTool {

namespace {

// The type as columnsSeen reports it from a file, in upper case. Keys and plain integers share
// INTEGER, so only the key flag tells them apart, and times are TEXT because the file has no type
// for them.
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

// One column in the form both sides of the comparison use; key means that the column numbers the
// rows by itself.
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
            // Counts the key's columns while reading, since the first part of a combined key also
            // has position 1 and would pass for a numbering key.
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
QString layoutProblem(const Books &books)
{
    // Both tables must exist, as a count on a missing one throws Refused; check looks for them
    // first.
    const int names = books.scalar(u"select count(*) from %1"_s.arg(quoted(u"项目表"_s))).toInt();
    const int prices = books.scalar(u"select count(*) from %1"_s.arg(quoted(u"单价表"_s))).toInt();
    if (RowLayout::isCurrent(names, prices))
        return {};
    QString text = u"项目表有 %1 行，单价表有 %2 行（本版本要 %3 行和 %4 行）。"_s.arg(names)
                       .arg(prices)
                       .arg(RowLayout::kNameRows)
                       .arg(RowLayout::kPriceRows);
    // The hint to upgrade is added only for row counts that RowLayout knows as upgradable; other
    // counts get the bare numbers.
    if (RowLayout::isUpgradable(names, prices))
        text += u"这是旧版式，请先用升级程序 update 升级。"_s;
    return text;
}

} // namespace

// What the journal of this account's till holds for these books, read only; empty without one.
QString tillJournalText(const BooksLocation &location)
{
    if (!location.isServer())
        return QString();
    const QString path = tillJournalPath(location.uri());
    if (!QFileInfo::exists(path))
        return QString();
    // Qt keeps connections by name for the whole process, so a counter gives each call its own.
    static std::atomic<int> counter{0};
    const QString name = u"tavo-books-journal-%1"_s.arg(++counter);
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        // Read only also keeps SQLite from creating a file if the journal vanishes after the test
        // above.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (!db.open() || !q.exec(u"select [状态], count(*) from [离线日志表] group by [状态]"_s)) {
            // An unreadable journal only changes this text; check still reports the books
            // themselves as in order.
            text = u"\n本机的离线账 %1 无法读取。"_s.arg(path);
        } else {
            // A state without rows yields no group, so both counts start at 0. Rows in other
            // states are not counted here.
            int waiting = 0, conflicts = 0;
            while (q.next()) {
                if (q.value(0).toString() == u"待交"_s)
                    waiting = q.value(1).toInt();
                else if (q.value(0).toString() == u"冲突"_s)
                    conflicts = q.value(1).toInt();
            }
            text = waiting == 0 && conflicts == 0
                       ? u"\n本机的离线账已全部补交。"_s
                       : u"\n本机的离线账（%1）：%2 笔待补交，%3 笔离线冲突待处理。"_s.arg(path).arg(waiting).arg(conflicts);
        }
        db.close();
    }
    // Comes after the inner block, because the query and the database handle must be gone before
    // Qt can drop the connection cleanly.
    QSqlDatabase::removeDatabase(name);
    return text;
}

QStringList structureProblems(const Books &books)
{
    QStringList problems;
    const QStringList present = books.tableNames();
    for (const Table &table : BooksSchema::tables()) {
        if (!present.contains(table.name)) {
            // A missing till table is accepted on either engine, other tables made on demand only
            // in a file. On a server their absence is a problem.
            if (!(BooksSchema::madeOnDemand(table.name) && !books.isServer()) && !BooksSchema::madeByTills(table.name))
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
        // Runs to the longer list so that a surplus on either side shows: with 5 columns expected
        // and 6 seen, i = 5 reports column 6 as extra. Each table stops at its first difference,
        // since one shifted column would make those after it differ too.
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
        // Indexes are matched by name alone, and additional ones are not reported.
        const QStringList indexes = indexesSeen(books, table.name);
        for (const BooksSchema::Index &index : table.indexes) {
            if (!indexes.contains(index.name))
                problems << u"表 %1 缺少索引 %2。"_s.arg(table.name, index.name);
        }
    }
    return problems;
}

Result check(const BooksLocation &location)
{
    // Whatever is thrown inside, from an invalid address to a failed query, comes back from
    // guarded as a Result that is not ok.
    return guarded([&] {
        if (!location.isValid())
            throw Refused(location.error);
        Books books(location, Books::Open::Read);
        QStringList problems = structureProblems(books);
        const QStringList present = books.tableNames();
        // If either table is missing, structureProblems has already said so and the row counts are
        // left out.
        if (present.contains(u"项目表"_s) && present.contains(u"单价表"_s)) {
            if (const QString layout = layoutProblem(books); !layout.isEmpty())
                problems << layout;
        }
        if (!problems.isEmpty())
            return Result{false, u"%1 有问题：\n%2"_s.arg(books.what(), problems.join(u'\n'))};
        // Tables that may be missing are simply left out of the summary, so the count query is
        // never run on them.
        QStringList counts;
        for (const Table &table : BooksSchema::tables()) {
            if (present.contains(table.name))
                counts << u"%1 %2 行"_s.arg(table.name).arg(books.scalar(u"select count(*) from %1"_s.arg(quoted(table.name))).toLongLong());
        }
        return Result{true, u"%1 正常：%2。"_s.arg(books.what(), counts.join(u"，"_s)) + tillJournalText(location)};
    });
}

QString tillJournalPath(const QString &server)
{
    const QString folder = QFileInfo(Profile::fileName()).absolutePath();
    // The first 8 of the 40 hex digits, taken over the exact text: the same address gives the same
    // file each time, while another spelling of it gives another file.
    const QByteArray hash = QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return folder + u"/tavo-offline-"_s + QString::fromLatin1(hash) + u".uvu"_s;
}

} // namespace BooksTool
