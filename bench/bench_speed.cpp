// The speed figures of tavo on years of books, each as a ratio against its reference
// measured in the same run: start-up on the books against start-up on the delivered file;
// finishing and settling an order, and a year's records query, against the SQLite C API doing
// the same writes and reads; the longest stall of the window during a query; resident memory.
// Usage: tavo_bench_speed <delivered.uvu> <books.uvu> [runs=5]
// Both files are copied to temp dirs first; the originals are never written.

#include "ADDdlg.h"
#include "BenchAccounts.h"
#include "BenchStart.h"
#include "Catalogue.h"
#include "DataSource.h"
#include "FINDdlg.h"
#include "JIBENdlg.h"
#include "MainFrm.h"
#include "OrderBook.h"
#include "Operator.h"
#include "Pages.h"
#include "ReportList.h"
#include "ServerBooks.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QSqlDriver>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QString loadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// VmRSS or VmHWM of this process in MB.
double memoryMb(const char *field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

// A fresh copy of a database as devov.uvu in a temp dir of its own, with the accounts of a
// shop's books.
struct Copy
{
    explicit Copy(const QString &from)
    {
        path = dir.path() + u"/devov.uvu"_s;
        if (!QFile::copy(from, path))
            qFatal("cannot copy %s", qPrintable(from));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        BenchAccounts::add(path);
    }
    QTemporaryDir dir;
    QString path;
};

// A shop's usual start: the books were closed cleanly by the run before (on a fresh copy,
// one untimed start that reads every page), so their check is spared.
double startUp(const QString &database)
{
    Copy copy(database);
    bool full = false;
    BenchStart::usableAfterStart(copy.dir.path(), &full);
    if (!full)
        qFatal("a fresh copy was not read whole");
    const double elapsed = BenchStart::usableAfterStart(copy.dir.path(), &full);
    if (full)
        qFatal("a clean close was not trusted");
    return elapsed;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", sql, error);
}

// What SQLite does during one action of the page, from its own trace: statements run and
// the time SQLite spent in them.
// Installed on every connection the process opens (Qt's driver uses the same SQLite), so
// that it sees the page's own statements, also on connections of its threads.
struct Trace
{
    std::mutex lock;
    bool on = false;
    int statements = 0;
    int commits = 0;
    double sqliteMs = 0.0;
    QStringList texts;    // the statements run, as prepared
    QStringList expanded; // the same with their bound values written in
};
Trace g_trace;

int traced(unsigned type, void *, void *p, void *x)
{
    std::lock_guard<std::mutex> hold(g_trace.lock);
    if (!g_trace.on)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    if (type == SQLITE_TRACE_PROFILE) {
        g_trace.sqliteMs += double(*static_cast<sqlite3_int64 *>(x)) / 1e6;
        return 0;
    }
    ++g_trace.statements;
    const QString sql = QString::fromUtf8(sqlite3_sql(stmt)).simplified();
    if (sql.compare(u"commit"_s, Qt::CaseInsensitive) == 0)
        ++g_trace.commits;
    g_trace.texts << sql;
    char *full = sqlite3_expanded_sql(stmt);
    g_trace.expanded << QString::fromUtf8(full);
    sqlite3_free(full);
    return 0;
}

int installTrace(sqlite3 *db, const char **, const void *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, traced, nullptr);
    return SQLITE_OK;
}

void traceOn()
{
    std::lock_guard<std::mutex> hold(g_trace.lock);
    g_trace.on = true;
    g_trace.statements = g_trace.commits = 0;
    g_trace.sqliteMs = 0.0;
    g_trace.texts.clear();
    g_trace.expanded.clear();
}

void traceOff()
{
    std::lock_guard<std::mutex> hold(g_trace.lock);
    g_trace.on = false;
}

// The fair reference of "完成点菜" then "结账打印": the SQLite C API running the statements
// the page's path runs against the books, with the page's durability (WAL,
// synchronous=FULL), prepared once with the same columns bound and read, and warm: one
// untimed round first, as the page has served an order before. Opening: in one
// transaction, the order inserted with its 79 columns (its number returned) and its table
// marker. Loading it from the list: its row and its extra-dish key in one read. Settling:
// in one transaction, the order read as it stands (kept for an undo), its columns written
// while it is still open (the returned time tells that it was), its marker deleted (its
// label returned) and its extra-dish pair looked up.
class FairSettle
{
public:
    explicit FairSettle(const QString &database)
    {
        if (sqlite3_open_v2(database.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(database));
        sqlite3_busy_timeout(m_db, 3000);
        exec(m_db, "pragma journal_mode=wal");
        exec(m_db, "pragma synchronous=full");
        QStringList columns, marks, sets;
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            for (const QString &c : {Catalogue::qtyColumn(slot), Catalogue::priceColumn(slot)}) {
                columns << u"["_s + c + u"]"_s;
                marks << u"?"_s;
                sets << u"["_s + c + u"]=?"_s;
            }
        }
        const QString row = u"[编号],[时间],[桌号],"_s + columns.join(u',') + u",[合计]"_s;
        m_insert = prepare(u"insert into [主体表] ([时间],[桌号],%1,[合计]) values (?,?,%2,?) returning [编号]"_s.arg(
            columns.join(u','), marks.join(u',')));
        m_mark = prepare(u"insert into [PASSWORD] ([USER],[PASSWORD],[ID]) values (?,?,'')"_s);
        m_load = prepare(u"select %1,(select [编号] from [暂存表] where [桌号]=? order by [编号] desc limit 1) "
                         "from (select 1 as [one]) as [k] left join [主体表] on [编号]=?"_s.arg(row));
        m_before = prepare(u"select %1 from [主体表] where [编号]=? order by [编号] desc limit 1"_s.arg(row));
        m_settle = prepare(u"update [主体表] set [桌号]=?,%1,[合计]=? where [编号]=? and ifnull([合计],0)=0 returning [时间]"_s.arg(
            sets.join(u',')));
        m_unmark = prepare(u"delete from [PASSWORD] where [PASSWORD]=? returning [USER]"_s);
        m_extras = prepare(u"select [编号] from [暂存表] where [桌号]=? order by [编号] desc limit 1"_s);
        m_begin = prepare(u"begin immediate"_s);
        m_commit = prepare(u"commit"_s);
        round(); // warm
    }
    ~FairSettle()
    {
        for (sqlite3_stmt *s : {m_insert, m_mark, m_load, m_before, m_settle, m_unmark, m_extras, m_begin, m_commit})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    double timed()
    {
        QElapsedTimer t;
        t.start();
        round();
        return ms(t);
    }

private:
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
        return s;
    }
    // Steps through the rows and reads every column, as the page reads what it asked for;
    // the rows stepped.
    int step(sqlite3_stmt *s)
    {
        int rc, rows = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                m_sink += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_double(s, c);
        }
        if (rc != SQLITE_DONE)
            qFatal("%s", sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        return rows;
    }
    void text(sqlite3_stmt *s, int i, const QByteArray &v) { sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void bindSlots(sqlite3_stmt *s, int from, int qty)
    {
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            sqlite3_bind_int(s, from++, slot == 2 ? qty : 0);
            sqlite3_bind_double(s, from++, slot == 2 ? 6.0 : 0.0);
        }
    }
    __attribute__((noinline)) void round()
    {
        step(m_begin);
        text(m_insert, 1, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8());
        text(m_insert, 2, "bench");
        bindSlots(m_insert, 3, 2);
        sqlite3_bind_double(m_insert, 3 + 2 * Catalogue::kSlots, 0.0);
        if (sqlite3_step(m_insert) != SQLITE_ROW)
            qFatal("%s", sqlite3_errmsg(m_db));
        const qint64 number = sqlite3_column_int64(m_insert, 0);
        step(m_insert);
        const QByteArray id = QByteArray::number(number);
        text(m_mark, 1, "1号");
        text(m_mark, 2, id);
        step(m_mark);
        step(m_commit);

        text(m_load, 1, id);
        sqlite3_bind_int64(m_load, 2, number);
        step(m_load);

        step(m_begin);
        sqlite3_bind_int64(m_before, 1, number);
        if (step(m_before) != 1)
            qFatal("the order is not in the books");
        text(m_settle, 1, "bench");
        bindSlots(m_settle, 2, 2);
        sqlite3_bind_double(m_settle, 2 + 2 * Catalogue::kSlots, 12.0);
        sqlite3_bind_int64(m_settle, 3 + 2 * Catalogue::kSlots, number);
        if (step(m_settle) != 1)
            qFatal("the order was not open");
        text(m_unmark, 1, id);
        step(m_unmark);
        text(m_extras, 1, id);
        step(m_extras);
        step(m_commit);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert, *m_mark, *m_load, *m_before, *m_settle, *m_unmark, *m_extras, *m_begin, *m_commit;
    double m_sink = 0.0;
};

// The fair reference of a records query: the page's own read statements, as its trace
// shows them with their values, prepared once on a read-only connection and run warm (one
// untimed round first), every column of every row stepped and read.
class FairQuery
{
public:
    FairQuery(const QString &database, const QStringList &statements)
    {
        sqlite3_open_v2(database.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        for (const QString &sql : statements) {
            if (!sql.startsWith(u"select"_s, Qt::CaseInsensitive) && !sql.startsWith(u"with"_s, Qt::CaseInsensitive))
                continue;
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
            m_statements.push_back(stmt);
        }
        round();
    }
    ~FairQuery()
    {
        for (sqlite3_stmt *s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    int count() const { return int(m_statements.size()); }
    double timed()
    {
        QElapsedTimer t;
        t.start();
        round();
        return ms(t);
    }

private:
    void round()
    {
        double sink = 0.0;
        for (sqlite3_stmt *stmt : m_statements) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sink += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                        : sqlite3_column_double(stmt, c);
            }
            sqlite3_reset(stmt);
        }
        if (sink < 0)
            std::puts("");
    }

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// One order on the ordering page: "开始点菜", a quantity, "完成点菜", the order clicked in the
// list, "结账打印", and the checkout dialog the modal seam answers. Kept out of line so that
// callgrind counts it as one function.
__attribute__((noinline)) void pageRound(CADDdlg &page)
{
    page.findChild<QPushButton *>(u"1711"_s)->click();
    page.findChild<QComboBox *>(QString::number(CADDdlg::QuantityId(1)))->setEditText(u"2"_s);
    page.findChild<QPushButton *>(u"1030"_s)->click();
    CReportList *orders = page.findChild<CReportList *>(u"1464"_s);
    orders->SelectRow(orders->GetItemCount() - 1);
    emit orders->rowClicked();
    page.findChild<QPushButton *>(u"1522"_s)->click();
}

struct QueryFigures
{
    double ms = 0.0;
    double longestStall = 0.0;
    int rows = 0;
};

// "查找统计" over the range on the records page, until the list is complete, with the longest
// time the event loop could not run meanwhile.
QueryFigures pageQuery(CJIBENdlg &records, const QDate &from)
{
    Ui::setModalHandler([from](QDialog *d) {
        d->findChild<QDateEdit *>(u"1025"_s)->setDate(from);
        d->findChild<QDateEdit *>(u"1026"_s)->setDate(QDate::currentDate());
        d->findChild<QLineEdit *>(u"1546"_s)->clear();
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    QueryFigures f;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        f.longestStall = std::max(f.longestStall, ms(sinceTick));
        sinceTick.restart();
    });
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    ticker.start();
    // The click arrives as a queued event, as a person's click does.
    QPushButton *find = records.findChild<QPushButton *>(u"1203"_s);
    QTimer::singleShot(0, find, [find] { find->click(); });
    // A real event loop, which sleeps between events as the program's does (processEvents
    // with a time limit spins, and would take a core from the page's query thread).
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&records, &loop] {
        if (records.QueryComplete())
            loop.quit();
    });
    poll.start();
    loop.exec();
    f.ms = ms(t);
    f.longestStall = std::max(f.longestStall, ms(sinceTick));
    ticker.stop();
    f.rows = records.findChild<CReportList *>(u"1202"_s)->GetItemCount();
    Ui::setModalHandler({});
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("ODBCINI", (home.path() + u"/.odbc.ini"_s).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tavo"_s);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <delivered.uvu> <books.uvu> [runs=5]\n", argv[0]);
        return 2;
    }
    const QString delivered = QString::fromLocal8Bit(argv[1]);
    const QString books = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    QStringList messages;
    Ui::setMessageHandler([&](const QString &text, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    const QDate yearFrom = QDate::currentDate().addYears(-1).addDays(1);
    const QDate fiveYearsFrom = QDate::currentDate().addYears(-5);

    // BENCH_SETTLE_ROUNDS=n: n finish + settle rounds of the page and of its reference, nothing else.
    const int settleRounds = qEnvironmentVariableIntValue("BENCH_SETTLE_ROUNDS");
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installTrace));
    std::vector<double> startBooks, startDelivered, settlePage, settleFair, queryPage, queryFair, stall;
    std::vector<double> settleBook, settleFair2;
    QueryFigures five;
    double rssYear = 0.0;
    int yearRows = 0;
    int fairQueryStatements = 0;
    Trace settleTrace, queryTrace;
    if (settleRounds == 0)
        startUp(delivered); // warms the libraries and fonts for both
    for (int run = 0; run < runs; ++run) {
        // Paired and interleaved: which goes first alternates.
        if (settleRounds > 0) {
        } else if (run % 2 == 0) {
            startDelivered.push_back(startUp(delivered));
            startBooks.push_back(startUp(books));
        } else {
            startBooks.push_back(startUp(books));
            startDelivered.push_back(startUp(delivered));
        }

        Copy pageCopy(books);
        DataSource::registerUserDsn(u"rovaze"_s, pageCopy.path, pageCopy.dir.path());
        Operator::set(BenchAccounts::clerk());
        auto records = std::make_unique<CJIBENdlg>();
        auto page = std::make_unique<CADDdlg>();
        Pages::linkOrdering(page.get(), records.get(), nullptr);

        auto finishAndSettle = [&page] { pageRound(*page); };
        // The checkout dialog fills as it shows and is closed at once, as by the cashier.
        Ui::setModalHandler([](QDialog *d) {
            d->show();
            d->findChild<QPushButton *>(u"1"_s)->click();
            return d->result();
        });
        // The page serves the whole day: its first order prepares what the others reuse.
        finishAndSettle();
        Copy fairCopy(books);
        FairSettle fair(fairCopy.path); // warm: its first round is done
        if (settleRounds > 0) {
            // Only the rounds, for an instruction count: under callgrind, each function's
            // inclusive cost divided by the rounds.
            for (int n = 0; n < settleRounds; ++n) {
                finishAndSettle();
                fair.timed();
            }
            Ui::setModalHandler({});
            return messages.isEmpty() ? 0 : 1;
        }
        if (run == 0) {
            traceOn();
            finishAndSettle();
            traceOff();
            std::lock_guard<std::mutex> hold(g_trace.lock);
            settleTrace.statements = g_trace.statements;
            settleTrace.commits = g_trace.commits;
            settleTrace.sqliteMs = g_trace.sqliteMs;
            settleTrace.texts = g_trace.texts;
        }
        for (int pair = 0; pair < 9; ++pair) {
            const bool pageFirst = (run + pair) % 2 == 0;
            if (!pageFirst)
                settleFair.push_back(fair.timed());
            QElapsedTimer t;
            t.start();
            finishAndSettle();
            settlePage.push_back(ms(t));
            if (pageFirst)
                settleFair.push_back(fair.timed());
        }
        Ui::setModalHandler({});
        // The books' part alone: the order book's open, load and settle on a connection of its
        // own, warm, paired with the reference; the rest of the page's time is the page's.
        {
            COrderBook book(std::make_shared<Database::Connection>(fairCopy.path));
            OrderForm form;
            form.qty[2] = 2;
            form.price[2] = 6.0;
            const auto bookRound = [&] {
                const OpenOrder o = book.Open(form, u"bench"_s, u"1号"_s, 0, QDateTime::currentDateTime());
                if (!book.FindWithExtraKey(o.order.number).order)
                    qFatal("the order is not in the books");
                if (!book.Settle(o.order.number, form, u"bench"_s, 12.0))
                    qFatal("settle refused");
            };
            bookRound();
            for (int pair = 0; pair < 9; ++pair) {
                const bool bookFirst = (run + pair) % 2 == 0;
                if (!bookFirst)
                    settleFair2.push_back(fair.timed());
                QElapsedTimer t;
                t.start();
                bookRound();
                settleBook.push_back(ms(t));
                if (bookFirst)
                    settleFair2.push_back(fair.timed());
            }
        }

        // The page's statements of a year's query, from its trace; the reference runs them.
        traceOn();
        const QueryFigures first = pageQuery(*records, yearFrom);
        traceOff();
        QStringList statements;
        {
            std::lock_guard<std::mutex> hold(g_trace.lock);
            statements = g_trace.expanded;
            if (run == 0) {
                queryTrace.statements = g_trace.statements;
                queryTrace.sqliteMs = g_trace.sqliteMs;
                queryTrace.texts = g_trace.texts;
            }
        }
        yearRows = first.rows;
        FairQuery fairQuery(pageCopy.path, statements); // warm: its first round is done
        fairQueryStatements = fairQuery.count();
        for (int pair = 0; pair < 3; ++pair) {
            const bool pageFirst = (run + pair) % 2 == 0;
            if (!pageFirst)
                queryFair.push_back(fairQuery.timed());
            const QueryFigures year = pageQuery(*records, yearFrom);
            queryPage.push_back(year.ms);
            stall.push_back(year.longestStall);
            if (pageFirst)
                queryFair.push_back(fairQuery.timed());
        }
        rssYear = std::max(rssYear, memoryMb("VmRSS:"));
        if (run == 0)
            five = pageQuery(*records, fiveYearsFrom);
    }

    // The same page on the same books on a server, each round beside one on the file.
    std::vector<double> serverPage, serverFilePage, serverBook, serverQuery, serverFileQuery;
    int serverQueryRows = 0, serverFileQueryRows = 0;
    if (const QString server = BenchServer::books(books); !server.isEmpty()) {
        Copy pageCopy(books);
        const auto pageOn = [](const QString &where, const QString &dir) {
            DataSource::registerUserDsn(u"rovaze"_s, where, dir);
            auto records = std::make_unique<CJIBENdlg>();
            auto page = std::make_unique<CADDdlg>();
            Pages::linkOrdering(page.get(), records.get(), nullptr);
            return std::make_pair(std::move(records), std::move(page));
        };
        auto onServer = pageOn(server, pageCopy.dir.path());
        auto onFile = pageOn(pageCopy.path, pageCopy.dir.path());
        const auto round = [](CADDdlg &page) {
            QElapsedTimer t;
            t.start();
            pageRound(page);
            return ms(t);
        };
        Ui::setModalHandler([](QDialog *d) {
            d->show();
            d->findChild<QPushButton *>(u"1"_s)->click();
            return d->result();
        });
        round(*onServer.second);
        round(*onFile.second);
        for (int pair = 0; pair < 9 * runs; ++pair) {
            if (pair % 2) {
                serverPage.push_back(round(*onServer.second));
                serverFilePage.push_back(round(*onFile.second));
            } else {
                serverFilePage.push_back(round(*onFile.second));
                serverPage.push_back(round(*onServer.second));
            }
        }
        Ui::setModalHandler({});
        // The one-year query on the server's records page beside the file's (each warm).
        pageQuery(*onServer.first, yearFrom);
        pageQuery(*onFile.first, yearFrom);
        for (int pair = 0; pair < 3 * runs; ++pair) {
            const auto one = [&](CJIBENdlg &records, std::vector<double> &into, int &rows) {
                const QueryFigures f = pageQuery(records, yearFrom);
                into.push_back(f.ms);
                rows = f.rows;
            };
            if (pair % 2) {
                one(*onServer.first, serverQuery, serverQueryRows);
                one(*onFile.first, serverFileQuery, serverFileQueryRows);
            } else {
                one(*onFile.first, serverFileQuery, serverFileQueryRows);
                one(*onServer.first, serverQuery, serverQueryRows);
            }
        }
        COrderBook book(Database::open(server));
        OrderForm form;
        form.qty[2] = 2;
        form.price[2] = 6.0;
        for (int i = 0; i < 9 * runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            const OpenOrder o = book.Open(form, u"bench"_s, u"1号"_s, 0, QDateTime::currentDateTime());
            if (!book.Settle(o.order.number, form, u"bench"_s, 12.0))
                qFatal("settle refused on the server");
            if (i > 0)
                serverBook.push_back(ms(t));
        }
    }

    QTextStream out(stdout);
    auto row = [&](const QString &what, double value, double reference, const QString &goal) {
        out << QStringLiteral("  %1  %2 ms / %3 ms = %4x   (goal %5)\n")
                   .arg(what, -44)
                   .arg(value, 8, 'f', 1)
                   .arg(reference, 8, 'f', 1)
                   .arg(reference > 0 ? value / reference : 0.0, 0, 'f', 2)
                   .arg(goal);
    };
    out << "books: " << books << ", " << runs << " paired runs, medians; one-year query " << yearRows << " rows\n";
    out << "load average at the end: " << loadAverage() << "\n";
    row(u"start-up to a usable window, books / delivered"_s, median(startBooks), median(startDelivered), u"<= 1.1x"_s);
    row(u"finish + settle, page / fair SQLite reference"_s, median(settlePage), median(settleFair), u"<= 1.5x"_s);
    row(u"finish + settle, order book alone / fair reference"_s, median(settleBook), median(settleFair2), u""_s);
    row(u"one-year records query, page / fair reference"_s, median(queryPage), median(queryFair), u"<= 1.2x"_s);
    if (!serverPage.empty()) {
        row(u"finish + settle, page on the server / on the file"_s, median(serverPage), median(serverFilePage), u""_s);
        row(u"finish + settle, order book on the server / on the file"_s, median(serverBook), median(settleBook), u""_s);
        row(u"one-year records query, server / file"_s, median(serverQuery), median(serverFileQuery), u""_s);
        out << QStringLiteral("  one-year query rows listed: %1 on the server, %2 on the file\n")
                   .arg(serverQueryRows)
                   .arg(serverFileQueryRows);
    }
    out << QStringLiteral("  finish + settle on the page: %1 statements, %2 commits, %3 ms inside SQLite\n")
               .arg(settleTrace.statements)
               .arg(settleTrace.commits)
               .arg(settleTrace.sqliteMs, 0, 'f', 2);
    if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
        for (const QString &t : std::as_const(settleTrace.texts))
            out << "    " << t.left(100) << "\n";
    }
    out << QStringLiteral("  one-year query on the page: %1 statements (%2 reads replayed by the reference), %3 ms inside SQLite\n")
               .arg(queryTrace.statements)
               .arg(fairQueryStatements)
               .arg(queryTrace.sqliteMs, 0, 'f', 1);
    if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
        for (const QString &t : std::as_const(queryTrace.texts))
            out << "    " << t.left(160) << "\n";
    }
    out << QStringLiteral("  %1  %2 ms   (goal <= 100 ms)\n").arg(u"longest stall of the window, one-year query"_s, -44).arg(median(stall), 8, 'f', 1);
    out << QStringLiteral("  %1  %2 ms   (%3 rows in %4 ms)\n")
               .arg(u"longest stall of the window, five-year query"_s, -44)
               .arg(five.longestStall, 8, 'f', 1)
               .arg(five.rows)
               .arg(five.ms, 0, 'f', 0);
    out << QStringLiteral("  %1  %2 MB   (goal <= 150 MB)\n").arg(u"resident memory with a year listed"_s, -44).arg(rssYear, 8, 'f', 1);
    out << QStringLiteral("  %1  %2 MB\n").arg(u"peak resident memory of the whole run"_s, -44).arg(memoryMb("VmHWM:"), 8, 'f', 1);
    if (!messages.isEmpty())
        out << "messages: " << messages.join(u" | "_s) << "\n";
    return messages.isEmpty() ? 0 : 1;
}
