#include "BooksSchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace BooksSchema {

namespace {

const QString kDelivered = u":/tavo-books/devov-delivered.uvu"_s;

// The file keeps date-times as text 'yyyy-MM-dd HH:mm:ss'; they are these columns.
struct TimeColumn
{
    const char16_t *table;
    const char16_t *column;
};
constexpr TimeColumn kTimeColumns[] = {
    {u"主体表", u"时间"},
    {u"暂存表", u"时间"},
    {u"支出表", u"名称B"},
    {u"操作记录表", u"时间"},
    {u"收款表", u"时间"},
    {u"交班表", u"开始"},
    {u"交班表", u"时间"},
};

bool isTime(const QString &table, const QString &column)
{
    for (const TimeColumn &t : kTimeColumns) {
        if (table == QString::fromUtf16(t.table) && column == QString::fromUtf16(t.column))
            return true;
    }
    return false;
}

// Does not return, so callers need no path for a failure. BooksTool::guarded turns the exception
// into a message for the user.
[[noreturn]] void broken(const QString &what)
{
    throw std::runtime_error(u"程序内置的账本结构无法读取：%1"_s.arg(what).toStdString());
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        broken(q.lastError().text());
    return q;
}

// Builds each Table in passes: first the primary key's parts, then the columns with their kinds,
// then the indexes. The kinds depend on the first pass, because a column numbers the rows only if
// it is the whole key.
QList<Table> read(const QSqlDatabase &db)
{
    QList<Table> result;
    // An underscore is a wildcard in LIKE, hence the escape; the filter drops SQLite's own tables
    // such as sqlite_sequence. Ordering by rowid follows the stored order of the schema entries.
    QSqlQuery list = run(db, u"select name from sqlite_master where type='table' and name not like 'sqlite\\_%' "
                             "escape '\\' order by rowid"_s);
    QStringList names;
    while (list.next())
        names << list.value(0).toString();
    for (const QString &name : std::as_const(names)) {
        Table table;
        table.name = name;
        QSqlQuery info = run(db, u"pragma table_info(%1)"_s.arg(quoted(name)));
        QList<std::pair<int, QString>> keyParts;
        while (info.next())
            if (info.value(5).toInt() > 0)
                keyParts.append({info.value(5).toInt(), info.value(1).toString()});
        std::sort(keyParts.begin(), keyParts.end());
        if (keyParts.size() > 1)
            for (const auto &part : std::as_const(keyParts))
                table.primaryKey << part.second;
        // The query is forward only, so a second pass over the columns needs a fresh run.
        info = run(db, u"pragma table_info(%1)"_s.arg(quoted(name)));
        while (info.next()) {
            Column c;
            c.name = info.value(1).toString();
            const QString type = info.value(2).toString().toUpper();
            c.defaultSql = info.value(4).toString();
            c.notNull = info.value(3).toInt() != 0;
            // Position 1 alone is not enough, as the first part of a combined key has it too; a
            // filled primaryKey rules that out. The parts of such a key keep their ordinary kinds.
            if (info.value(5).toInt() == 1 && table.primaryKey.isEmpty()) {
                if (type != u"INTEGER"_s)
                    broken(u"%1 的键不是整数"_s.arg(name));
                c.kind = Kind::Key;
                table.key = c.name;
            } else if (isTime(name, c.name)) {
                c.kind = Kind::Time;
            } else if (type == u"INTEGER"_s) {
                c.kind = Kind::Integer;
            } else if (type == u"REAL"_s) {
                c.kind = Kind::Real;
            } else if (type == u"TEXT"_s) {
                c.kind = Kind::Text;
            } else {
                broken(u"%1.%2 的类型 %3"_s.arg(name, c.name, type));
            }
            table.columns << c;
        }
        // Without a single key column the rows are numbered by SQLite's rowid, which copying uses
        // for its order and a server table gets as a real column.
        if (table.key.isEmpty()) {
            table.key = u"rowid"_s;
            table.hiddenKey = true;
        }
        QSqlQuery indexes = run(db, u"pragma index_list(%1)"_s.arg(quoted(name)));
        QList<Index> found;
        while (indexes.next()) {
            // Origin "c" marks indexes made by a create index statement. Those SQLite makes itself
            // for unique and primary key constraints are skipped.
            if (indexes.value(3).toString() == u"c"_s)
                found << Index{indexes.value(1).toString(), {}};
        }
        for (Index &index : found) {
            QSqlQuery columns = run(db, u"pragma index_info(%1)"_s.arg(quoted(index.name)));
            while (columns.next())
                index.columns << columns.value(2).toString();
        }
        std::sort(found.begin(), found.end(), [](const Index &a, const Index &b) { return a.name < b.name; });
        table.indexes = found;
        result << table;
    }
    // Guards the time list against a renamed table or column, which would otherwise silently turn
    // a time into text.
    for (const TimeColumn &t : kTimeColumns) {
        bool present = false;
        for (const Table &table : std::as_const(result)) {
            for (const Column &c : table.columns)
                present = present || (table.name == QString::fromUtf16(t.table) && c.name == QString::fromUtf16(t.column));
        }
        if (!present)
            broken(u"没有时间列 %1.%2"_s.arg(QString::fromUtf16(t.table), QString::fromUtf16(t.column)));
    }
    return result;
}

} // namespace

int Table::keyIndex() const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).kind == Kind::Key)
            return i;
    }
    return -1;
}

// Includes the till tables, so a caller that asks only this still covers them.
bool madeOnDemand(const QString &table)
{
    return table == u"操作记录表"_s || table == u"账户表"_s || table == u"日结表"_s || table == u"桌台表"_s
           || table == u"店铺表"_s || table == u"售出加菜表"_s || table == u"点菜备注表"_s || table == u"口味备注表"_s
           || table == u"厨房单表"_s || table == u"厨房已送表"_s || table == u"收款方式表"_s || table == u"收款表"_s
           || table == u"交班表"_s || madeByTills(table);
}

bool madeByTills(const QString &table) { return table == u"离线交接表"_s || table == u"离线单号表"_s; }

bool writeDelivered(const QString &path, QString *error)
{
    // QFile::copy refuses to overwrite, so whatever is at path is deleted first. Pass only a path
    // whose contents may be lost.
    QFile::remove(path);
    if (!QFile::copy(kDelivered, path)) {
        if (error)
            *error = u"无法写文件 %1"_s.arg(path);
        return false;
    }
    // A copy out of the program's resources is read-only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    return true;
}

const QList<Table> &tables()
{
    // Initialised once, also with several threads; if it throws, the next call tries again. The
    // temporary folder exists only during this read, and the returned reference stays valid until
    // the program ends.
    static const QList<Table> result = [] {
        QTemporaryDir dir;
        if (!dir.isValid())
            broken(u"没有临时文件夹"_s);
        QString error;
        const QString path = dir.filePath(u"delivered.uvu"_s);
        if (!writeDelivered(path, &error))
            broken(error);
        static std::atomic<int> counter{0};
        const QString name = u"tavo-books-schema-%1"_s.arg(++counter);
        QList<Table> tables;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            db.setDatabaseName(path);
            if (!db.open())
                broken(db.lastError().text());
            tables = read(db);
            db.close();
        }
        // The inner block has ended the last handle on the connection by now, which Qt requires
        // before removal.
        QSqlDatabase::removeDatabase(name);
        return tables;
    }();
    return result;
}

// A quote inside the name is doubled, so a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString text = name;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

// Without a precision, since information_schema reports none in the type name; serverStatements
// writes timestamp(0) itself.
QString serverType(Kind kind)
{
    switch (kind) {
    case Kind::Key:
    case Kind::Integer:
        return u"integer"_s;
    case Kind::Real:
        return u"double precision"_s;
    case Kind::Text:
        return u"text"_s;
    case Kind::Time:
        return u"timestamp without time zone"_s;
    }
    return {};
}

QStringList serverStatements(const Table &table)
{
    QStringList columns;
    // "By default" rather than "always" lets a copy insert the rows under their existing numbers.
    const QString identity = u" generated by default as identity primary key"_s;
    for (const Column &c : table.columns) {
        // Times to the second, as the file keeps them.
        QString line = quoted(c.name) + u' ' + (c.kind == Kind::Time ? u"timestamp(0) without time zone"_s : serverType(c.kind));
        if (c.kind == Kind::Key)
            line += identity;
        else if (!c.defaultSql.isEmpty())
            line += u" default "_s + c.defaultSql;
        if (c.notNull && c.kind != Kind::Key)
            line += u" not null"_s;
        columns << line;
    }
    // The combined key stays the primary key, so the numbering column can only be unique beside
    // it.
    if (table.hiddenKey && !table.primaryKey.isEmpty()) {
        columns << quoted(table.key) + u" integer generated by default as identity unique"_s;
        QStringList parts;
        for (const QString &c : table.primaryKey)
            parts << quoted(c);
        columns << u"primary key (%1)"_s.arg(parts.join(u", "_s));
    } else if (table.hiddenKey) {
        columns << quoted(table.key) + u" integer"_s + identity;
    }
    QStringList statements;
    // The table comes first because the indexes after it refer to it; run the statements in this
    // order.
    statements << u"create table %1 (%2)"_s.arg(quoted(table.name), columns.join(u", "_s));
    for (const Index &index : table.indexes) {
        QStringList cols;
        for (const QString &c : index.columns)
            cols << quoted(c);
        statements << u"create index %1 on %2 (%3)"_s.arg(quoted(index.name), quoted(table.name), cols.join(u", "_s));
    }
    return statements;
}

} // namespace BooksSchema
