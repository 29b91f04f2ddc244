/*
 * Carries out the commands that set up, copy and check books, and reports through the callbacks
 * given to run(). Both init and copy go through copyBooks, init with the delivered database as its
 * source. The copy moves each table in pages ordered by key, then sets the target's numbering, all
 * within one transaction on the target. A file target is built under a temporary name and renamed
 * at the end, so a failed copy leaves no file under the final name. Refusals are thrown as Refused
 * and become a Result in guarded.
 */
#include "BooksTool.h"

#include "BooksConnection.h"
#include "BooksSchema.h"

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

// The next number the key of table hands out, as far as books know it.
qint64 nextNumber(const Books &books, const Table &table)
{
    // PostgreSQL reads the first argument as an identifier, which needs quoting to keep its case,
    // but takes the column name literally.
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
    // SQLite stores the last number used, and has no row before the first insert: none gives 1, 41
    // gives 42.
    const QVariant seq = books.scalar(u"select seq from sqlite_sequence where name = ?"_s, {table.name});
    return seq.isNull() ? 1 : seq.toLongLong() + 1;
}

// Counterpart of nextNumber: next is the number the following insert receives. A hidden key in a
// file needs nothing, as the rowid follows the rows.
void setNextNumber(const Books &books, const Table &table, qint64 next)
{
    if (books.isServer()) {
        // False as the last argument makes the sequence hand out next itself, not the number after
        // it.
        books.run(u"select setval(pg_get_serial_sequence(?, ?), ?, false)"_s, {quoted(table.name), table.key, next});
    } else if (!table.hiddenKey) {
        // sqlite_sequence has no unique constraint, so the old row is deleted instead of replaced.
        // The stored value is next - 1, and for next = 1 no row is needed.
        books.run(u"delete from sqlite_sequence where name = ?"_s, {table.name});
        if (next > 1)
            books.run(u"insert into sqlite_sequence (name, seq) values (?, ?)"_s, {table.name, next - 1});
    }
}

// Builds one insert for several rows. The column order, hidden key first and then the table's own,
// must match the order in which copyRows gathers its values. A hidden key with 2 columns and 3
// rows gives three groups of 3 marks, 9 values to bind.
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
    // The key is always selected first, to mark where the next page starts. When it is also one of
    // the table's columns it appears a second time among them.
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
    // Values per row to insert. With 5 columns including the key, 6 are selected and 5 inserted;
    // with a hidden key and 2 columns, all 3 are inserted.
    const int width = int(select.size()) - (table.hiddenKey ? 0 : 1);
    const int keyColumn = table.keyIndex();

    // Prepared once and used again for each full page; only a shorter last page needs a statement
    // of its own.
    QSqlQuery fullInsert(to.db());
    fullInsert.prepare(insertStatement(table, kBatch));
    qint64 count = 0;
    // Empty until a row has been read, so the first page has no lower bound and keys of 0 or below
    // are copied too.
    std::optional<qint64> after;
    for (;;) {
        QSqlQuery rows = after ? from.run(head + u"where %1 > ?"_s.arg(quoted(table.key)) + tail, {*after})
                               : from.run(head + tail);
        QVariantList values;
        values.reserve(kBatch * width);
        int n = 0;
        while (rows.next()) {
            after = rows.value(0).toLongLong();
            // Starts at 1 for a visible key, which skips the leading copy that serves only for
            // paging.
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
        // Reached for an empty table or when the count is a multiple of the batch: 200 rows take
        // two full pages and an empty third, 250 rows end with the page of 50.
        if (n == 0)
            break;
        QSqlQuery partInsert(to.db());
        QSqlQuery &insert = n == kBatch ? fullInsert : partInsert;
        if (n < kBatch)
            insert.prepare(insertStatement(table, n));
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        if (!insert.exec()) {
            // The error text is taken before the rollback, which uses the same connection.
            const QString text = driverText(insert.lastError());
            to.rollback();
            throw Refused(u"写入 %1 的表 %2 时出错：\n%3"_s.arg(to.what(), table.name, text));
        }
        count += n;
        if (n < kBatch)
            break;
    }
    // An empty table leaves *lastKey as the caller set it.
    if (after)
        *lastKey = *after;
    return count;
}

// Whether the target database holds any of the tables, and if it does, rows in them.
void refuseUnlessEmpty(const Books &to, bool *makeTables)
{
    // Three cases: none of the tables present, and the caller is to make them; only some, which is
    // refused; all of them, which must then have the right structure and no rows. Other tables in
    // the database do not matter.
    const QStringList present = to.tableNames();
    QStringList ours;
    for (const Table &table : BooksSchema::tables()) {
        if (present.contains(table.name))
            ours << table.name;
    }
    *makeTables = ours.isEmpty();
    if (ours.isEmpty())
        return;
    // The full set is required here, including the till tables whose absence structureProblems
    // accepts.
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
    // The user is not compared, so two accounts on one database count as the same books.
    return a.host == b.host && a.port == b.port && a.database == b.database;
}

// The order matters: all tests on the addresses and the source come before anything is written,
// and a file gets its final name only after the commit and the closing of its connection.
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
    // Deletes the unfinished file on any exit by exception. It is declared before the target
    // connection, so that connection is closed by the time the file is removed.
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
        // One transaction covers making the tables, the rows and the numbering. PostgreSQL rolls
        // back created tables as well, so a failure leaves the server database as it was.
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
            // Clears the numbering left by the delivered rows; setNextNumber writes it anew for
            // each table.
            to.run(u"delete from sqlite_sequence"_s);
        }

        // The pages of copyRows are separate queries, and this transaction makes them all see the
        // same state of the source.
        from.begin(true);
        const QStringList present = from.tableNames();
        // A table the program makes when missing gets what the program would give it: the
        // delivered rows (the shop's tables), so that the copy shows what the source showed.
        QTemporaryDir deliveredDir;
        // Opened at the first missing table and then shared by the others. Declared after its
        // folder, so the connection closes before the folder is deleted.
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
            // Takes the higher of the two: 60 with last key 50 stays 60, so numbers of deleted
            // rows are not given out again, and 42 with last key 50 becomes 51. An empty table
            // gets 1 if its source had no higher number.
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
        // QFile::rename does not overwrite, so a file that appeared under this name during the
        // copy is kept and the copy is refused.
        if (!QFile::rename(part, toLocation.filePath))
            throw Refused(u"无法把文件 %1 改名为 %2。"_s.arg(part, toLocation.filePath));
        // Disarms the clean-up, as nothing is left under the temporary name.
        removePart.path.clear();
    }
    return {true, summary.join(u"，"_s)};
}

} // namespace

// The target must satisfy the same conditions as for a copy, and it receives the delivered rows
// along with the tables.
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

// Expects the arguments without the program's name. Returns 0 on success and 2 for a refusal, a
// failed check or wrong usage. For init and copy, out receives a line per table before the final
// message.
int run(const QStringList &arguments, const std::function<void(const QString &)> &out,
        const std::function<void(const QString &)> &err)
{
    const QString usage = u"用法：\n"
                          "  tavo-books init 地址          在空数据库上建好账本的表\n"
                          "  tavo-books copy 来源 目标     把整本账复制过去（目标须为空）\n"
                          "  tavo-books check 地址         检查账本的表是否齐全、正确\n"
                          "地址是账本文件的路径，或 postgresql://用户@主机:端口/数据库名（不写密码）。"_s;
    // value(0) gives an empty string for an empty list, so a call without arguments falls through
    // to the usage text.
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
