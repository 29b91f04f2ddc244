#include "DataSource.h"

#include "Database.h"

#include <QHash>
#include <QList>

#include <odbcinst.h>

namespace DataSource {

namespace {

QHash<QString, QString> &registry()
{
    static QHash<QString, QString> map;
    return map;
}

QString key(const QString &dsn) { return dsn.toCaseFolded(); }

// The driver that stands in for the Access driver: SQLite3 through sqliteodbc.
constexpr char kDriver[] = "SQLite3";

} // namespace

QByteArray attributeList(const QString &dsn, const QString &dbPath, const QString &dir)
{
    QString text = QStringLiteral("DSN=%1? DESCRIPTION=TOC support source? DBQ=%2? FIL=MicrosoftAccess? DEFAULTDIR=%3?? ")
                       .arg(dsn, dbPath, dir);
    QByteArray bytes = text.toLocal8Bit();
    bytes.replace('?', '\0');
    return bytes;
}

void registerUserDsn(const QString &dsn, const QString &dbPath, const QString &dir)
{
    registry().insert(key(dsn), dbPath);
    // ODBC tools reach a file through the SQLite driver; books on a server are theirs to
    // reach with the server's own driver and password.
    if (Database::isServerPath(dbPath))
        return;

    const QByteArray attrs = attributeList(dsn, dbPath, dir);
    // Split into keyword=value pairs; a blank follows each NUL in the template.
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (QByteArray entry : attrs.split('\0')) {
        entry = entry.trimmed();
        const int eq = entry.indexOf('=');
        if (eq > 0)
            pairs.append({entry.left(eq), entry.mid(eq + 1)});
    }

    UWORD oldMode = ODBC_BOTH_DSN;
    SQLGetConfigMode(&oldMode);
    SQLSetConfigMode(ODBC_USER_DSN);
    const QByteArray name = dsn.toLocal8Bit();
    if (SQLWriteDSNToIni(name.constData(), kDriver)) {
        for (const auto &[k, v] : pairs) {
            if (k == "DSN")
                continue;
            SQLWritePrivateProfileString(name.constData(), k.constData(), v.constData(), "ODBC.INI");
            if (k == "DBQ") // the SQLite driver reads its file from "Database"
                SQLWritePrivateProfileString(name.constData(), "Database", v.constData(), "ODBC.INI");
        }
    }
    SQLSetConfigMode(oldMode);
}

void useInThisProcess(const QString &dsn, const QString &dbPath) { registry().insert(key(dsn), dbPath); }

QString databasePath(const QString &dsn)
{
    const auto it = registry().constFind(key(dsn));
    if (it != registry().constEnd())
        return *it;

    const QByteArray name = dsn.toLocal8Bit();
    char buf[4096] = {};
    UWORD oldMode = ODBC_BOTH_DSN;
    SQLGetConfigMode(&oldMode);
    SQLSetConfigMode(ODBC_BOTH_DSN);
    int n = SQLGetPrivateProfileString(name.constData(), "Database", "", buf, sizeof buf, "ODBC.INI");
    if (n <= 0)
        n = SQLGetPrivateProfileString(name.constData(), "DBQ", "", buf, sizeof buf, "ODBC.INI");
    SQLSetConfigMode(oldMode);
    return n > 0 ? QString::fromLocal8Bit(buf, n) : QString();
}

} // namespace DataSource
