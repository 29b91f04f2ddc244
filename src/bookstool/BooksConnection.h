#pragma once

#include "BooksLocation.h"
#include "BooksTool.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <stdexcept>

// What the copy and the check of tavo-books share: one connection to a set of books and how
// a refusal is said.
namespace BooksTool {

// Inside the tool only, which spells its texts this way throughout.
using namespace Qt::StringLiterals;

// How long a file's writer is waited for.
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

inline QString driverText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    return text.isEmpty() ? QStringLiteral("数据库错误") : text;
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


// What is wrong with the tables, columns, keys and indexes of books; empty when nothing.
QStringList structureProblems(const Books &books);

} // namespace BooksTool
