#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error type of the database layer: every driver error and every move beyond
// the data. Carries the driver's text for the person at the till.
class CDBException : public std::exception
{
public:
    explicit CDBException(const QString &text);

    const char *what() const noexcept override { return m_utf8.constData(); }

    QString m_strError;

private:
    QByteArray m_utf8;
};
