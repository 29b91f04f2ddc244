/*
 * Runs one SQL statement through a QSqlQuery or, when the connection exposes an sqlite3 handle,
 * straight through SQLite's C interface. Construction picks the path, and the other methods branch
 * on m_query to follow it. On the SQLite path bindValue() only stores values, exec() binds them
 * and takes the first step, next() hands out that row and then steps on, and columns are readable
 * only while m_onRow is set. A failed prepare throws; later failures make exec() or next() return
 * false, with the cause in lastError().
 */
#include "Database.h"

#include "DBException.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace Database {

Statement::Statement(Handle db, const QString &sql)
    : m_db(std::move(db))
{
    prepare(m_db->db(), m_db->isServer(), sql);
}

// Keeps no Handle, so the caller must hold the connection open for as long as the statement lives.
Statement::Statement(const QSqlDatabase &db, const QString &sql)
{
    prepare(db, db.driverName() == QLatin1String("QPSQL"), sql);
}

void Statement::prepare(const QSqlDatabase &qdb, bool server, const QString &sql)
{
    const QVariant handle = server ? QVariant() : qdb.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle) {
        QSqlQuery q(qdb);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw CDBException(errorText(q.lastError()));
        m_query.emplace(std::move(q));
        return;
    }
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A throwing constructor runs no destructor, so cleanup happens here. Finalizing null does
        // nothing, which leaves the prepare's message in place for fail().
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail("Unable to execute statement", QSqlError::StatementError, rc);
        throw CDBException(errorText(m_error));
    }
}

Statement::~Statement()
{
    // Before the connection can close: SQLite keeps a file with statements open.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// SQLite's message describes the connection's latest call, so this must run before anything else
// uses the handle.
bool Statement::fail(const char *what, QSqlError::ErrorType type, int code)
{
    // As Qt's driver words it: its text, SQLite's message, the code.
    m_error = QSqlError(QString::fromLatin1(what), QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle))),
                        type, QString::number(code));
    m_pending = m_onRow = false;
    return false;
}

void Statement::bindValue(int i, const QVariant &value)
{
    if (m_query) {
        m_query->bindValue(i, value);
        return;
    }
    // Indexes count from 0: binding 2 first grows the list to three, and slots 0 and 1 stay
    // invalid variants, which exec() binds as null. Values survive exec(), so a rerun needs only
    // the changed ones.
    if (i >= m_values.size())
        m_values.resize(i + 1);
    m_values[i] = value;
}

namespace {

// Whether Qt's driver binds the value as null: an invalid or null variant, or a null string,
// byte array or time.
bool bindsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    // In Qt 6 a variant's isNull() does not ask the value inside it, so without this a null
    // QString would be stored as empty text.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *stmt, int at, const QString &text)
{
    return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

} // namespace

bool Statement::exec()
{
    if (m_query) {
        const bool ok = m_query->exec();
        m_error = m_query->lastError();
        return ok;
    }
    m_error = QSqlError();
    m_pending = m_onRow = false;
    m_changes = 0;
    // SQLite refuses to bind while a statement is in the middle of its rows, so a rerun resets
    // first.
    int rc = sqlite3_reset(m_stmt);
    if (rc != SQLITE_OK)
        return fail("Unable to reset statement", QSqlError::StatementError, rc);
    if (m_values.size() != sqlite3_bind_parameter_count(m_stmt)) {
        m_error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    for (int i = 0; i < m_values.size() && rc == SQLITE_OK; ++i) {
        const QVariant &v = m_values.at(i);
        const int at = i + 1;
        if (bindsNull(v)) {
            rc = sqlite3_bind_null(m_stmt, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, at, v.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, at, v.toDouble());
            break;
        // An unsigned 3000000000 does not fit the 32-bit bind, so it goes in as 64 bits.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
            break;
        case QMetaType::QDateTime:
            rc = bindText(m_stmt, at, v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QTime:
            rc = bindText(m_stmt, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        default:
            rc = bindText(m_stmt, at, v.toString());
            break;
        }
    }
    if (rc != SQLITE_OK)
        return fail("Unable to bind parameters", QSqlError::StatementError, rc);
    // A statement that yields no rows does all its work in this step. The change count belongs to
    // the connection's latest completed write, so it is read at once.
    rc = sqlite3_step(m_stmt);
    m_changes = sqlite3_changes(m_handle);
    if (rc == SQLITE_ROW) {
        m_pending = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return true;
    }
    // The reset returns the failed step's own error code and also clears the way for the next
    // exec(), whose opening reset would otherwise report this failure again.
    return fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(m_stmt));
}

bool Statement::next()
{
    if (m_query)
        return m_query->next();
    // With two rows, the first call only hands over the one exec() fetched, the second steps, and
    // the third meets SQLITE_DONE and returns false.
    if (m_pending) {
        m_pending = false;
        m_onRow = true;
        return true;
    }
    // After SQLITE_DONE another step would run the statement again from the start, so calls past
    // the end stop here.
    if (!m_onRow)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_onRow = false;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return false;
    }
    return fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(m_stmt));
}

QVariant Statement::value(int i) const
{
    if (m_query)
        return m_query->value(i);
    if (!m_onRow || i < 0 || i >= sqlite3_column_count(m_stmt))
        return QVariant();
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i));
    default:
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, i)),
                                  sqlite3_column_bytes16(m_stmt, i) / qsizetype(sizeof(char16_t)));
    }
}

// On the SQLite path NULL and a missing row both read as 0, and the column number is not checked
// as it is in value().
qint64 Statement::integer(int i) const
{
    if (m_query)
        return m_query->value(i).toLongLong();
    return m_onRow ? sqlite3_column_int64(m_stmt, i) : 0;
}

double Statement::real(int i) const
{
    if (m_query)
        return m_query->value(i).toDouble();
    return m_onRow ? sqlite3_column_double(m_stmt, i) : 0.0;
}

QString Statement::text(int i) const
{
    if (m_query)
        return m_query->value(i).toString();
    if (!m_onRow)
        return {};
    // The text is fetched first because that may convert the column to UTF-8, and the byte count
    // must be that of the converted text. NULL gives a null string.
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, i));
}

int Statement::numRowsAffected() const { return m_query ? m_query->numRowsAffected() : m_changes; }

// The query's own: a row that fails to arrive (a connection lost) fails after exec().
QSqlError Statement::lastError() const { return m_query ? m_query->lastError() : m_error; }

void Statement::finish()
{
    if (m_query) {
        m_query->finish();
        return;
    }
    // Ends the read, so the statement no longer holds its lock on the file; the bound values stay
    // for another exec().
    sqlite3_reset(m_stmt);
    m_pending = m_onRow = false;
}

} // namespace Database

