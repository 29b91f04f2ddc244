/*
 * Works out where the books are kept, a local file or a PostgreSQL database, and turns that into
 * what the rest needs: database settings, a readable description, a URI and backup commands.
 * resolve() picks the source text and passes it to parse(), which fills in either a file path or
 * the server fields. Problems are not thrown but stored in the error field, so callers check it
 * before using the result. A password in the location is refused, which keeps the URI and the
 * shell commands built from it free of one.
 */
#include "BooksLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Percent decoding leaves a plus sign alone: "a+b%20c" becomes "a+b c".
QString decode(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

QString encode(const QString &text, const QByteArray &keep = {})
{
    // The encoded bytes are pure ASCII, so Latin-1 loses nothing. Characters in keep stay as they
    // are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

// libpq takes a host that starts with a slash as the directory of a Unix socket.
bool isPath(const QString &host) { return host.startsWith(u'/'); }

// One word for a POSIX shell, whatever it holds.
QString shellWord(const QString &text)
{
    QString quoted = text;
    // Within single quotes only the quote itself is special, so each one closes the word, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

// Works on a copy, so the parts read before the failure are returned along with the message.
BooksLocation fail(BooksLocation location, const QString &why)
{
    location.error = why;
    return location;
}

// The server parts of a libpq URI; location already carries the origin.
BooksLocation parseUri(BooksLocation location, const QString &line, int schemeLength)
{
    location.engine = BooksLocation::Engine::Server;
    QString rest = line.mid(schemeLength);
    QString query;
    // The query goes first, so that the slashes in "?host=/run/postgresql" are not taken for the
    // start of the database name.
    if (const int q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString netloc = rest;
    if (const int slash = rest.indexOf(u'/'); slash >= 0) {
        netloc = rest.left(slash);
        location.database = decode(rest.mid(slash + 1));
    }
    // The last @ separates user from host: "a@b@db1" gives user "a@b" and host "db1".
    if (const int at = netloc.lastIndexOf(u'@'); at >= 0) {
        const QString userSpec = netloc.left(at);
        netloc = netloc.mid(at + 1);
        // Tested before decoding, so a colon written as %3A is part of the user name.
        if (userSpec.contains(u':'))
            return fail(location, u"账本位置里不能写密码：密码请放在 ~/.pgpass 或环境变量 PGPASSWORD 里。"_s);
        location.user = decode(userSpec);
    }
    if (netloc.contains(u','))
        return fail(location, u"账本位置只能写一台服务器。"_s);
    QString portText;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:5433" gives host
    // "::1" and port text "5433".
    if (netloc.startsWith(u'[')) {
        const int close = netloc.indexOf(u']');
        if (close < 0)
            return fail(location, u"服务器地址写得不对：%1"_s.arg(netloc));
        location.host = netloc.mid(1, close - 1);
        const QString after = netloc.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return fail(location, u"服务器地址写得不对：%1"_s.arg(netloc));
            portText = after.mid(1);
        }
    } else if (const int colon = netloc.lastIndexOf(u':'); colon >= 0) {
        location.host = decode(netloc.left(colon));
        portText = netloc.mid(colon + 1);
    } else {
        location.host = decode(netloc);
    }

    QStringList options;
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(u'=');
        if (eq <= 0)
            return fail(location, u"账本位置的参数写得不对：%1"_s.arg(pair));
        const QString key = decode(pair.left(eq));
        const QString value = decode(pair.mid(eq + 1));
        if (key == u"password"_s)
            return fail(location, u"账本位置里不能写密码：密码请放在 ~/.pgpass 或环境变量 PGPASSWORD 里。"_s);
        // hostaddr shares the single-server check but then falls through to the options below,
        // while host has a field of its own.
        if (key == u"host"_s || key == u"hostaddr"_s) {
            if (value.contains(u','))
                return fail(location, u"账本位置只能写一台服务器。"_s);
            if (key == u"host"_s) {
                location.host = value;
                continue;
            }
        }
        if (key == u"port"_s) {
            portText = value;
        } else if (key == u"dbname"_s) {
            location.database = value;
        } else if (key == u"user"_s) {
            location.user = value;
        } else {
            // Qt hands the options to libpq with ';' turned into blanks.
            for (const QChar c : key + value) {
                // These characters separate or quote settings in the connection string, so a value
                // holding one would be read as something else.
                if (c == u';' || c == u'\'' || c == u'\\' || c.isSpace())
                    return fail(location, u"账本位置的参数 %1 含有不能用的字符。"_s.arg(key));
            }
            if (key.isEmpty() || value.isEmpty())
                return fail(location, u"账本位置的参数写得不对：%1"_s.arg(pair));
            options << key + u'=' + value;
        }
    }
    // An empty port text, as in "db1:", counts as no port given.
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return fail(location, u"服务器端口写得不对：%1"_s.arg(portText));
        location.port = port;
    }
    // Semicolons are the separator Qt expects in connect options; uri() splits at them again.
    location.options = options.join(u';');
    return location;
}

} // namespace

QString BooksLocation::defaultFileName() { return u"devov.uvu"_s; }

QString BooksLocation::defaultConfFile(const QString &programDir)
{
#ifdef TAVO_BOOKS_CONF
    // The package names its own file (a conffile) at build time.
    if (const QString packaged = QStringLiteral(TAVO_BOOKS_CONF); !packaged.isEmpty())
        return packaged;
#endif
    return QDir(programDir).filePath(u"tavo-books.conf"_s);
}

BooksLocation BooksLocation::parse(const QString &line, const QString &programDir)
{
    BooksLocation location;
    const QString value = line.trimmed();
    for (const QLatin1StringView scheme : {"postgresql://"_L1, "postgres://"_L1}) {
        if (value.startsWith(scheme, Qt::CaseInsensitive))
            return parseUri(location, value, int(scheme.size()));
    }
    if (value.contains(u"://"_s))
        return fail(location, u"账本位置只能是一个文件，或 postgresql:// 开头的服务器地址：%1"_s.arg(value));
    const QString name = value.isEmpty() ? defaultFileName() : value;
    // A relative name is resolved against the program directory, not the current one; an absolute
    // path stays as it is. With "/opt/tavo", "../data/a.uvu" becomes "/opt/data/a.uvu".
    location.filePath = QDir::cleanPath(QDir(programDir).absoluteFilePath(name));
    return location;
}

// The environment variable wins over the configuration file, and the default file name is used
// when neither exists. The origin is set after parse(), which starts from a fresh location.
BooksLocation BooksLocation::resolve(const QString &programDir, const QString &confFile)
{
    const QString env = qEnvironmentVariable("TAVO_BOOKS").trimmed();
    if (!env.isEmpty()) {
        BooksLocation location = parse(env, programDir);
        location.origin = u"TAVO_BOOKS"_s;
        return location;
    }
    if (!confFile.isEmpty() && QFileInfo::exists(confFile)) {
        QFile file(confFile);
        // A file that exists but cannot be opened is an error; falling back to the default would
        // open other books than the configured ones.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            BooksLocation location;
            location.origin = confFile;
            return fail(location, u"无法读取账本位置文件 %1：%2"_s.arg(confFile, file.errorString()));
        }
        QString line;
        while (!file.atEnd()) {
            const QString l = QString::fromUtf8(file.readLine()).trimmed();
            // The first line that is neither blank nor a # comment decides, and later ones are
            // ignored. With none, parse() gets an empty text and chooses the default file.
            if (!l.isEmpty() && !l.startsWith(u'#')) {
                line = l;
                break;
            }
        }
        BooksLocation location = parse(line, programDir);
        location.origin = confFile;
        return location;
    }
    return parse(QString(), programDir);
}

QString BooksLocation::describe() const
{
    if (!isServer())
        return filePath;
    const QString where = host.isEmpty() ? u"本机"_s : host;
    const QString at = port > 0 ? u"（端口 %1）"_s.arg(port) : u" "_s;
    // libpq connects to the database named after the user when none is given, so the user name is
    // shown in its place.
    const QString db = database.isEmpty() ? (user.isEmpty() ? u"（默认）"_s : user) : database;
    return u"PostgreSQL 服务器 %1%2上的数据库 %3"_s.arg(where, at, db);
}

QString BooksLocation::uri() const
{
    if (!isServer())
        return filePath;
    QString text = u"postgresql://"_s;
    if (!user.isEmpty())
        text += encode(user) + u'@';
    QStringList query;
    if (isPath(host))
        query << u"host="_s + encode(host, "/");
    else if (host.contains(u':'))
        text += u'[' + host + u']';
    else
        text += encode(host);
    if (port > 0) {
        if (isPath(host))
            query << u"port=%1"_s.arg(port);
        else
            text += u":%1"_s.arg(port);
    }
    text += u'/' + encode(database);
    // Splitting here is unambiguous because parseUri() refuses a semicolon in an option's key or
    // value.
    for (const QString &option : options.split(u';', Qt::SkipEmptyParts)) {
        const int eq = option.indexOf(u'=');
        query << encode(option.left(eq)) + u'=' + encode(option.mid(eq + 1), "/");
    }
    if (!query.isEmpty())
        text += u'?' + query.join(u'&');
    return text;
}

QString BooksLocation::dumpCommand() const
{
    // The shell fills in the date when the command runs; arg() replaces only %1, since %Y, %m and
    // %d are not numbered markers.
    return u"pg_dump --format=custom --file=\"tavo-books-$(date +%Y%m%d).dump\" %1"_s.arg(shellWord(uri()));
}

QString BooksLocation::restoreCommand() const
{
    // Existing objects are dropped before they are recreated, all in one transaction, so a failed
    // restore leaves the database as it was. The user puts the dump's date in place of 日期.
    return u"pg_restore --clean --if-exists --single-transaction --dbname=%1 tavo-books-日期.dump"_s.arg(shellWord(uri()));
}

// Only fills in the settings; opening the connection is left to the caller. Without a port the
// driver's default applies.
void BooksLocation::configure(QSqlDatabase &db) const
{
    if (!isServer()) {
        db.setDatabaseName(filePath);
        return;
    }
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setConnectOptions(options);
}
