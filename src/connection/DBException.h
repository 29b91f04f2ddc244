#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error type of the database layer: every driver error and every move beyond
// the data. Carries the person's text for the till and, apart, the technical text behind it.
class CDBException : public std::exception
{
public:
    enum class Kind {
        Other,
        // The server could not be reached, or the connection to it went: trying again may do.
        Unreachable,
    };

    // A text of the database layer; one that says the server connection went is split
    // into its Chinese line and the driver's text behind it.
    explicit CDBException(const QString &text);
    CDBException(const QString &text, const QString &details, Kind kind);

    const char *what() const noexcept override { return m_utf8.constData(); }
    bool unreachable() const { return m_kind == Kind::Unreachable; }

    QString m_strError;
    QString m_strDetails;

private:
    Kind m_kind = Kind::Other;
    QByteArray m_utf8;
};
