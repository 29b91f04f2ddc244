/*
 * Checks how one line of text becomes the place of the books, a database file or a PostgreSQL
 * server, and how that place is written back as a URI, a description, connection settings and
 * shell commands. Qt Test runs a test once per row of the _data method of the same name, and the
 * columns named there must match the QFETCH lines. The configuration test needs the QPSQL and
 * QSQLITE drivers but opens no connection. The command test needs bash and cuts off the program
 * names, so neither program is started.
 */
#include "BooksLocation.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Where the books are: the one line, how it is read, and where it comes from.
class TestBooksLocation : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void resolve_data();
    void resolve();
    void configure();
    void commandsNameTheBooks_data();
    void commandsNameTheBooks();

private:
    // The program folder handed to parse(); a relative path or an empty line is placed under it.
    // The tests do not create it, so expected paths must not depend on its existence.
    static const QString kProgramDir;
};

const QString TestBooksLocation::kProgramDir = u"/opt/tavo"_s;

void TestBooksLocation::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("error"); // a word the refusal must contain; empty: accepted

    // A null string, which compares equal to an empty one. In the error column it marks a row that
    // must be accepted.
    const QString none;
    // Port -1 means that the line names no port.
    QTest::newRow("empty: the file beside the programs")
        << u""_s << false << u"/opt/tavo/devov.uvu"_s << none << -1 << none << none << none << none;
    QTest::newRow("blanks only") << u"  \t "_s << false << u"/opt/tavo/devov.uvu"_s << none << -1 << none << none
                                 << none << none;
    // The path is joined to the program folder and then tidied: /opt/tavo/books/../shop.uvu
    // becomes /opt/tavo/shop.uvu.
    QTest::newRow("relative file") << u"books/../shop.uvu"_s << false << u"/opt/tavo/shop.uvu"_s << none << -1 << none
                                   << none << none << none;
    QTest::newRow("absolute file") << u" /var/lib/tavo/devov.uvu "_s << false << u"/var/lib/tavo/devov.uvu"_s << none
                                   << -1 << none << none << none << none;
    // Parts left out stay empty, or -1 for the port, instead of being filled with guessed values.
    QTest::newRow("server, everything libpq's default")
        << u"postgresql://"_s << true << none << none << -1 << none << none << none << none;
    QTest::newRow("user, host, port, database")
        << u"postgresql://kasse@db.shop.lan:5433/tavo"_s << true << none << u"db.shop.lan"_s << 5433 << u"tavo"_s
        << u"kasse"_s << none << none;
    QTest::newRow("short scheme, capitals")
        << u"POSTGRES://db.shop.lan/tavo"_s << true << none << u"db.shop.lan"_s << -1 << u"tavo"_s << none << none
        << none;
    // Three slashes leave the host part empty, so the host and port come from the parameters
    // alone.
    QTest::newRow("socket folder as a parameter")
        << u"postgresql:///tavo?host=/run/postgresql&port=5433"_s << true << none << u"/run/postgresql"_s << 5433
        << u"tavo"_s << none << none << none;
    // The slashes must be encoded here, since a plain one would end the host part.
    QTest::newRow("socket folder percent-encoded")
        << u"postgresql://%2Frun%2Fpostgresql/tavo"_s << true << none << u"/run/postgresql"_s << -1 << u"tavo"_s
        << none << none << none;
    // The brackets keep the colons of the address apart from the one before the port; the host is
    // stored without them.
    QTest::newRow("IPv6 address") << u"postgresql://[::1]:5432/tavo"_s << true << none << u"::1"_s << 5432
                                  << u"tavo"_s << none << none << none;
    QTest::newRow("Chinese database name")
        << u"postgresql://db/%E8%B4%A6%E6%9C%AC"_s << true << none << u"db"_s << -1 << u"账本"_s << none << none
        << none;
    // User a gives way to kasse, database x to tavo and port 1 to 5434. The host stays db because
    // no parameter names another.
    QTest::newRow("parameters override the parts")
        << u"postgresql://a@db:1/x?user=kasse&dbname=tavo&port=5434"_s << true << none << u"db"_s << 5434
        << u"tavo"_s << u"kasse"_s << none << none;
    // Parameters without a field of their own are kept in their order and joined by semicolons,
    // the form QSqlDatabase takes for connect options.
    QTest::newRow("further libpq parameters")
        << u"postgresql://kasse@db/tavo?sslmode=require&connect_timeout=5"_s << true << none << u"db"_s << -1
        << u"tavo"_s << u"kasse"_s << u"sslmode=require;connect_timeout=5"_s << none;
    // In refused server rows the fields after the server column are fillers: parse() returns
    // before it compares them.
    QTest::newRow("password in the user part")
        << u"postgresql://kasse:geheim@db/tavo"_s << true << none << none << -1 << none << none << none << u"密码"_s;
    QTest::newRow("password as a parameter")
        << u"postgresql://db/tavo?password=geheim"_s << true << none << none << -1 << none << none << none << u"密码"_s;
    QTest::newRow("port not a number") << u"postgresql://db:abc/tavo"_s << true << none << none << -1 << none << none
                                       << none << u"端口"_s;
    // 65535 is the highest port, so a number can be well formed and still be refused.
    QTest::newRow("port out of range") << u"postgresql://db:70000/tavo"_s << true << none << none << -1 << none
                                       << none << none << u"端口"_s;
    // libpq itself accepts a comma list of hosts, but here a line may name just one.
    QTest::newRow("several hosts") << u"postgresql://a,b/tavo"_s << true << none << none << -1 << none << none << none
                                   << u"一台"_s;
    QTest::newRow("blank in a parameter")
        << u"postgresql://db/tavo?application_name=a%20b"_s << true << none << none << -1 << none << none << none
        << u"application_name"_s;
    QTest::newRow("parameter without value")
        << u"postgresql://db/tavo?sslmode"_s << true << none << none << -1 << none << none << none << u"sslmode"_s;
    // An unknown scheme must be refused, not taken for a relative file name.
    QTest::newRow("another engine") << u"mysql://db/tavo"_s << false << none << none << -1 << none << none << none
                                    << u"postgresql://"_s;
}

// Refused rows are checked for the word in their message and end there. Accepted rows have each
// field compared, and server rows are then written out with uri() and parsed again, so parse() and
// uri() must change together.
void TestBooksLocation::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, server);
    QFETCH(QString, file);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, options);
    QFETCH(QString, error);

    const BooksLocation l = BooksLocation::parse(line, kProgramDir);
    if (!error.isEmpty()) {
        QVERIFY2(!l.isValid(), qPrintable(line));
        QVERIFY2(l.error.contains(error), qPrintable(l.error));
        // A refused password is never repeated back.
        QVERIFY(!l.error.contains(u"geheim"_s));
        return;
    }
    QVERIFY2(l.isValid(), qPrintable(l.error));
    QCOMPARE(l.isServer(), server);
    QCOMPARE(l.filePath, file);
    QCOMPARE(l.host, host);
    QCOMPARE(l.port, port);
    QCOMPARE(l.database, database);
    QCOMPARE(l.user, user);
    QCOMPARE(l.options, options);
    // For a file, the URI and the description are both the bare path, so there is nothing further
    // to read back.
    if (!server) {
        QCOMPARE(l.uri(), file);
        QCOMPARE(l.describe(), file);
        return;
    }
    // Every string contains the empty string, so without this condition the check would prove
    // nothing for rows that name no database.
    if (!database.isEmpty())
        QVERIFY2(l.describe().contains(database), qPrintable(l.describe()));
    if (!host.isEmpty())
        QVERIFY2(l.describe().contains(host), qPrintable(l.describe()));
    // The URI written back names the same books.
    const BooksLocation again = BooksLocation::parse(l.uri(), u"/elsewhere"_s);
    QVERIFY2(again.isValid(), qPrintable(l.uri() + u": "_s + again.error));
    // The second parse was given another program folder, which must not matter for a server.
    QVERIFY(again.isServer());
    QCOMPARE(again.host, host);
    QCOMPARE(again.port, port);
    QCOMPARE(again.database, database);
    QCOMPARE(again.user, user);
    QCOMPARE(again.options, options);
}

void TestBooksLocation::resolve_data()
{
    QTest::addColumn<QVariant>("env");      // null: unset
    QTest::addColumn<QVariant>("conf");     // null: no file; a list: a folder in its place
    QTest::addColumn<QString>("expected");  // the URI or file path resolved, or "error:<word>"
    QTest::addColumn<QString>("origin");    // "env", "conf" or empty

    // An invalid QVariant: isNull() is true and its type is neither of the two that resolve()
    // creates something for.
    const QVariant unset;
    // %dir% stands for the temporary folder, whose name is known only while the row runs.
    QTest::newRow("nothing: devov.uvu beside the programs") << unset << unset << u"%dir%/devov.uvu"_s << QString();
    QTest::newRow("the file names a server")
        << unset << QVariant(u"postgresql://db/tavo\n"_s) << u"postgresql://db/tavo"_s << u"conf"_s;
    QTest::newRow("comments and blank lines before the line")
        << unset << QVariant(u"# where the books are\n\n   postgresql://kasse@db:5433/tavo  \r\n"_s)
        << u"postgresql://kasse@db:5433/tavo"_s << u"conf"_s;
    // The default file is used, yet the origin is still the configuration file, because that file
    // was found and read.
    QTest::newRow("an empty file") << unset << QVariant(u"\n# nothing\n"_s) << u"%dir%/devov.uvu"_s << u"conf"_s;
    QTest::newRow("the environment first")
        << QVariant(u"postgresql://other/books"_s) << QVariant(u"postgresql://db/tavo"_s)
        << u"postgresql://other/books"_s << u"env"_s;
    // A variable holding only blanks must not hide the configuration file.
    QTest::newRow("an empty variable counts as none")
        << QVariant(u"  "_s) << QVariant(u"postgresql://db/tavo"_s) << u"postgresql://db/tavo"_s << u"conf"_s;
    QTest::newRow("a file from the environment")
        << QVariant(u"/srv/books.uvu"_s) << unset << u"/srv/books.uvu"_s << u"env"_s;
    // Falling back to the default here would open other books than the ones configured. A folder
    // cannot be read as a file even by root, so the row works for any user.
    QTest::newRow("an unreadable file is no default")
        << unset << QVariant(QVariantList{}) << u"error:无法读取"_s << u"conf"_s;
    QTest::newRow("a bad line is reported")
        << unset << QVariant(u"postgresql://kasse:pw@db/tavo"_s) << u"error:密码"_s << u"conf"_s;
}

// Sets up one mix of variable and configuration file per row, each in a fresh temporary folder,
// and checks both the location and where it came from.
void TestBooksLocation::resolve()
{
    QFETCH(QVariant, env);
    QFETCH(QVariant, conf);
    QFETCH(QString, expected);
    QFETCH(QString, origin);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString confFile = BooksLocation::defaultConfFile(dir.path());
    QCOMPARE(confFile, dir.filePath(u"tavo-books.conf"_s));
    if (conf.typeId() == QMetaType::QString) {
        QFile f(confFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, which writes out the buffered bytes before
        // resolve() reads them.
        f.write(conf.toString().toUtf8());
    } else if (conf.typeId() == QMetaType::QVariantList) {
        QVERIFY(QDir().mkpath(confFile));
    }
    // A variable inherited from the shell that started the test would otherwise win over the file.
    if (env.isNull())
        qunsetenv("TAVO_BOOKS");
    else
        qputenv("TAVO_BOOKS", env.toString().toUtf8());
    const BooksLocation l = BooksLocation::resolve(dir.path(), confFile);
    // Cleared before the first check, because a failing check returns at once and would leave the
    // variable set for the rows after it.
    qunsetenv("TAVO_BOOKS");

    if (expected.startsWith(u"error:"_s)) {
        QVERIFY(!l.isValid());
        // mid(6) drops the six characters of "error:" and leaves the word to look for.
        QVERIFY2(l.error.contains(expected.mid(6)), qPrintable(l.error));
    } else {
        QVERIFY2(l.isValid(), qPrintable(l.error));
        QCOMPARE(l.uri(), QString(expected).replace(u"%dir%"_s, dir.path()));
    }
    // The origin is the name of the variable, the full path of the file, or empty for the default.
    // It is compared for refused lines too, so an error can be traced to its source.
    const QString wantedOrigin = origin == u"env"_s ? u"TAVO_BOOKS"_s : origin == u"conf"_s ? confFile : QString();
    QCOMPARE(l.origin, wantedOrigin);
}

void TestBooksLocation::configure()
{
    {
        // The inner block ends the life of both handles before removeDatabase() below; Qt warns
        // that a connection is still in use when a handle to it remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"configure-server"_s);
        QVERIFY2(db.isValid(), "the QPSQL driver is missing (libqt6sql6-psql)");
        BooksLocation::parse(u"postgresql://kasse@db.shop.lan:5433/tavo?sslmode=require"_s, kProgramDir).configure(db);
        QCOMPARE(db.hostName(), u"db.shop.lan"_s);
        QCOMPARE(db.port(), 5433);
        QCOMPARE(db.databaseName(), u"tavo"_s);
        QCOMPARE(db.userName(), u"kasse"_s);
        QCOMPARE(db.password(), QString());
        QCOMPARE(db.connectOptions(), u"sslmode=require"_s);

        QSqlDatabase file = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"configure-file"_s);
        // A null line counts as empty and gives the default file.
        BooksLocation::parse(QString(), kProgramDir).configure(file);
        QCOMPARE(file.databaseName(), u"/opt/tavo/devov.uvu"_s);
    }
    QSqlDatabase::removeDatabase(u"configure-server"_s);
    QSqlDatabase::removeDatabase(u"configure-file"_s);
}

void TestBooksLocation::commandsNameTheBooks_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("host and port") << u"postgresql://tavo@dbhost:5433/tavo"_s;
    QTest::newRow("socket folder") << u"postgresql:///shop?host=/run/postgresql&port=5432"_s;
    // Decoded, the user is o'brien and the database is it's $HOME `x`: a quote, blanks, a variable
    // and a command substitution, which the shell would act on if they reached it unquoted.
    QTest::newRow("awkward names") << u"postgresql://o%27brien@dbhost/it%27s%20%24HOME%20%60x%60?sslmode=require"_s;
}

// The dump and restore commands of 备份与恢复 hand the shell the books' address as one word,
// whatever the names hold, and never a password.
void TestBooksLocation::commandsNameTheBooks()
{
    QFETCH(QString, line);
    const BooksLocation location = BooksLocation::parse(line, QDir::currentPath());
    QVERIFY2(location.isValid(), qPrintable(location.error));
    for (const QString &command : {location.dumpCommand(), location.restoreCommand()}) {
        // The shell's own reading of the words: each printed on a line of its own.
        QProcess shell;
        // section() drops the program name, set -- turns the rest into positional parameters, and
        // printf repeats its format for each: a 'b c' comes out as the two lines a and b c.
        shell.start(u"bash"_s, {u"-c"_s, u"set -- "_s + command.section(u' ', 1) + u"; printf '%s\\n' \"$@\""_s});
        QVERIFY(shell.waitForFinished(10000));
        // Skipping empty parts removes the piece after the last line break; an empty argument
        // would vanish with it.
        const QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The dump command must end with the address. The restore command must carry it as the
        // fourth word after the program name, behind --dbname=. Moving an option there means
        // changing the index here; value() gives an empty string when the word is absent, so the
        // comparison fails without a crash.
        const QString uri = command.startsWith(u"pg_dump"_s) ? words.value(words.size() - 1)
                                                             : words.value(3).mid(QStringLiteral("--dbname=").size());
        QCOMPARE(uri, location.uri());
        QCOMPARE(BooksLocation::parse(uri, QDir::currentPath()).describe(), location.describe());
        QVERIFY(!command.contains(u"password"_s));
    }
}

TAVO_TEST_MAIN(TestBooksLocation)
#include "tst_bookslocation.moc"
