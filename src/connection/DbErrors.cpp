#include "Database.h"

#include "BooksLocation.h"
#include "DBException.h"
#include "DatabaseInternal.h"

#include <QRegularExpression>
#include <QSqlError>

#include <sqlite3.h>

namespace Database {

namespace {

// The server's error codes are SQLSTATEs of five characters; the file's are numbers.
bool isSqlState(const QString &code) { return code.size() == 5; }

bool isBusy(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (isSqlState(code)) // lock_timeout, a serialization failure or a deadlock: try again
        return code == QLatin1String("55P03") || code == QLatin1String("40001") || code == QLatin1String("40P01");
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok && ((n & 0xff) == SQLITE_BUSY || (n & 0xff) == SQLITE_LOCKED);
}

// What the cashier can do about a server that does not answer, from libpq's text.
QString unreachableAdvice(const QString &text)
{
    if (text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("No such file or directory")))
        return QStringLiteral("放账本的服务器电脑上的账本服务（PostgreSQL）没有在运行，服务器电脑可能正在开机。"
                              "请稍等一会儿再按“重试”；如果还是不行，请联系店主或维护人员在服务器电脑上启动它。");
    if (text.contains(QLatin1String("could not translate host name")))
        return QStringLiteral("找不到服务器电脑：请看一下网络是否连好，然后按“重试”。如果还是不行，请联系店主或维护人员"
                              "（账本位置里的服务器名字可能不对）。");
    return QStringLiteral("请看一下放账本的服务器电脑是否开着、网线或无线网络是否连好，然后按“重试”。"
                          "如果还是不行，请联系店主或维护人员。");
}

} // namespace

// Why the server did not let us in, for a person: the cause, from libpq's text.
QString serverCause(const QString &text)
{
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("no password supplied"))
        || text.contains(QLatin1String("authentication failed")))
        return QStringLiteral("用户名或密码不对");
    if (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有这个用户");
    if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有这个数据库");
    if (text.contains(QLatin1String("permission denied")))
        return QStringLiteral("这个用户没有权限使用这个数据库");
    return {};
}

CDBException serverFault(const QString &path, const QString &cause, const QString &driverText,
                         CDBException::Kind kind)
{
    const BooksLocation location = BooksLocation::parse(path, QString());
    QString text = QStringLiteral("无法使用账本：%1\n\n原因：%2。").arg(location.describe(), cause);
    if (kind == CDBException::Kind::Unreachable)
        text += QLatin1Char('\n') + unreachableAdvice(driverText);
    return CDBException(text, driverText.trimmed(), kind);
}

// The driver's words without what Qt's server driver adds: "(SQLSTATE)", empty when the
// connection is gone.
QString driverWords(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    static const QRegularExpression state(QStringLiteral("\\s*\\([0-9A-Z]{0,5}\\)\\s*$"));
    if (isSqlState(e.nativeErrorCode()) || e.nativeErrorCode().isEmpty())
        text.remove(state);
    return text.trimmed();
}

QString lostText()
{
    return QStringLiteral("与账本服务器的连接断开了，本次操作没有完成，屏幕上填的内容都还在。\n"
                          "请看一下放账本的服务器电脑是否开着、网络是否连好，然后按“重试”再做一次。"
                          "如果还是不行，请联系店主或维护人员。");
}

bool isConnectionLost(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    // The file's driver files its own failures (a read-only file, say) under this type too,
    // with SQLite's numeric codes: only the server's states mean a lost connection.
    if (e.type() == QSqlError::ConnectionError && isSqlState(code))
        return true;
    if (isSqlState(code) && (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
                             || code == QLatin1String("57P02") || code == QLatin1String("57P03")))
        return true;
    const QString text = e.databaseText() + e.driverText();
    return text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("connection to server"));
}

QString busyText()
{
    return QStringLiteral("账本正被其他程序使用，请稍后再试。");
}

QString errorText(const QSqlError &e)
{
    QString text = driverWords(e);
    if (text.isEmpty())
        text = QStringLiteral("数据库错误");
    if (isBusy(e))
        return busyText() + QLatin1Char('\n') + text;
    if (isConnectionLost(e)) // the driver's words go behind the Chinese, see CDBException
        return lostText() + QLatin1Char('\n') + text;
    bool ok = false;
    const int code = isSqlState(e.nativeErrorCode()) ? 0 : e.nativeErrorCode().toInt(&ok);
    // During the run: the same action works once there is room again.
    if (ok && (code & 0xff) == SQLITE_FULL)
        return failureText(diskFullRunText() + QLatin1Char('\n') + text);
    return failureText(text);
}

QString failureText(const QString &driverText)
{
    return QStringLiteral("账本读写出错，本次操作未完成。") + QLatin1Char('\n') + driverText;
}

QString diskFullText()
{
    return QStringLiteral("磁盘已满：账本所在的磁盘没有剩余空间。请腾出空间后再启动。");
}

QString diskFullRunText()
{
    return QStringLiteral("磁盘已满：账本所在的磁盘没有剩余空间。请腾出空间后再做一次。");
}

bool isDiskFull(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_FULL;
}

} // namespace Database
