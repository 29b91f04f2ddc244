#include "Database.h"

#include "DBException.h"

#include <QSqlError>
#include <QSqlQuery>

CTransaction::CTransaction(Database::Handle connection)
    : m_connection(std::move(connection))
{
    if (m_connection->m_depth++ > 0) {
        ++m_connection->m_scopes;
        return;
    }
    m_connection->m_abort = false;
    m_connection->m_touched.clear();
    m_connection->m_scopes = 1;
    m_connection->m_naming = 0;
    // Take the file's write lock at once: a busy file is reported before anything is done.
    // On the server each action locks the rows it decides on instead.
    const QString begin = m_connection->isServer() ? QStringLiteral("begin") : QStringLiteral("begin immediate");
    QSqlError error;
    {
        QSqlQuery q(m_connection->db());
        if (q.exec(begin))
            return;
        error = q.lastError();
    }
    if (m_connection->isServer() && (Database::isConnectionLost(error) || !m_connection->db().isOpen())) {
        // The connection was lost since the last action: this one makes it again.
        try {
            m_connection->reconnect();
        } catch (...) {
            m_connection->m_depth = 0;
            throw;
        }
        ++m_connection->m_depth;
        QSqlQuery q(m_connection->db());
        if (q.exec(begin))
            return;
        error = q.lastError();
    }
    --m_connection->m_depth;
    throw CDBException(Database::errorText(error));
}

CTransaction::~CTransaction()
{
    if (m_done)
        return;
    if (--m_connection->m_depth > 0) {
        m_connection->m_abort = true;
        return;
    }
    QSqlQuery(m_connection->db()).exec(QStringLiteral("rollback"));
}

void CTransaction::Commit()
{
    if (m_done)
        return;
    if (m_connection->m_depth > 1) {
        --m_connection->m_depth;
        m_done = true;
        return;
    }
    if (m_connection->m_abort)
        throw CDBException(QStringLiteral("操作未完成，已撤销。")); // the destructor rolls back
    QSqlQuery q(m_connection->db());
    // Delivered to the other tills with the commit, and only if it commits.
    if (m_connection->isServer()
        && !q.exec(QStringLiteral("notify %1, '%2'")
                       .arg(Database::changesChannel(),
                            Database::changesPayload(m_connection->m_naming == m_connection->m_scopes
                                                         ? m_connection->m_touched
                                                         : QList<qint64>()))))
        throw CDBException(Database::errorText(q.lastError()));
    if (!q.exec(QStringLiteral("commit")))
        throw CDBException(Database::errorText(q.lastError())); // the destructor rolls back
    m_connection->m_depth = 0;
    m_done = true;
    Database::committed().fetch_add(1);
}

void CTransaction::Touches(qint64 order)
{
    if (!m_naming) {
        m_naming = true;
        ++m_connection->m_naming;
    }
    if (!m_connection->m_touched.contains(order))
        m_connection->m_touched << order;
}
