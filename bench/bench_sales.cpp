// The sales lists of the statistics page (菜品销售统计, 时段统计, 营业员统计) and its
// 开始统计 against the bare SQL that computes the same sums on the same books.
// Usage: tavo_bench_sales <books.uvu> [runs=5] [days=365]
// With BENCH_SERVER (bench/ServerBooks.h) the same on the server, against psql.
// The books are copied to a temp dir first; the original is never written.

#include "BenchBooks.h"
#include "DailyTotals.h"
#include "Payment.h"
#include "PaymentTotals.h"
#include "Database.h"
#include "ReportList.h"
#include "SalesStats.h"
#include "SalesTotals.h"
#include "ServerBooks.h"
#include "Ui.h"
#include "tongji.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Measures the statistics page and its separate readers against the same statements run bare, and
// prints the ratio of the medians. Small builders turn a date range into lists of Sql, which go to
// Bare::run for the file or to psqlRun for the server. pair() alternates the two sides, and
// readers() adds five figures behind that of the whole page. The ratio only means something while
// the builders produce the same statements, over the same days, as the program's side runs. The
// server half needs both a server address and a psql executable.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Year first with fixed widths, so comparing these texts as strings orders them by date.
QString day(const QDate &d) { return d.toString(u"yyyy-MM-dd"_s); }

// One statement with its values: what a list runs, and what the reference runs bare.
struct Sql
{
    QString text;
    // In the order of the statement's placeholders; nothing else ties a value to its place.
    QStringList values;
};

// The statements of each figure over first..last, as the page runs them on the file.
std::vector<Sql> dayTables(const QDate &first, const QDate &last)
{
    std::vector<Sql> out;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // The upper value is the day after, so an order at 23:30 on 31 March still sorts below
        // "2024-04-01". Each day has its own pair of statements: 365 days make 730.
        out.push_back({CDailyTotals::TurnoverStatement(), {day(d), day(d.addDays(1))}});
        out.push_back({CDailyTotals::ExpenseStatement(), {day(d), day(d.addDays(1))}});
    }
    return out;
}

std::vector<Sql> dayTablesGrouped(const QDate &first, const QDate &last, bool server)
{
    // Two statements for the whole range, however many days it has, in place of two for each day.
    return {{CDailyTotals::TurnoverByDayStatement(server), {day(first), day(last.addDays(1))}},
            {CDailyTotals::ExpenseByDayStatement(server), {day(first), day(last.addDays(1))}}};
}

std::vector<Sql> dishes(const QDate &first, const QDate &last)
{
    // last is included in the range, hence the upper value one day beyond it.
    return {{CSalesTotals::DishStatement(), {day(first), day(last.addDays(1))}},
            {CSalesTotals::ExtraStatement(), {day(first), day(last.addDays(1))}}};
}

std::vector<Sql> hours(const QDate &first, const QDate &last, bool server)
{
    return {{CSalesTotals::HourStatement(server), {day(first), day(last.addDays(1))}}};
}

std::vector<Sql> clerks(const QDate &first, const QDate &last)
{
    return {{CSalesTotals::ClerkStatement(), {day(first), day(last.addDays(1))}},
            {CSalesTotals::ChangeStatement(), {day(first), day(last.addDays(1))}}};
}

std::vector<Sql> payments(const QDate &first, const QDate &last, bool server)
{
    // The pending way is a bound value too, and its place differs: first for the tender
    // statements, last for the untendered ones. Swapping them would bind a date where the way
    // belongs.
    const QString pending = CPayments::PendingWay();
    if (server)
        return {{PaymentTotals::TenderByDayStatement(), {pending, day(first), day(last.addDays(1))}},
                {PaymentTotals::UntenderedByDayStatement(), {day(first), day(last.addDays(1)), pending}}};
    std::vector<Sql> out;
    // On the file the payments are read day by day, like the day tables; the server gets one
    // grouped pair.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        out.push_back({PaymentTotals::TenderStatement(), {pending, day(d), day(d.addDays(1))}});
        out.push_back({PaymentTotals::UntenderedStatement(), {day(d), day(d.addDays(1)), pending}});
    }
    return out;
}

// The bare SQL on the file: SQLite's own calls on a read-only connection kept open (warm,
// as the page's thread reads a cached file), every column of every row stepped and read.
class Bare
{
public:
    explicit Bare(const QString &path)
    {
        // Read-only, so the reference cannot change the books it shares with the page. qFatal ends
        // the program, as there is nothing to compare without the file.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Bare() { sqlite3_close(m_db); }

    // Times the whole list as one figure. A statement's text is prepared when first met and reused
    // later, so pair()'s untimed first call takes that cost.
    double run(const std::vector<Sql> &statements)
    {
        QElapsedTimer t;
        t.start();
        // One read transaction around the list, so SQLite does not take and drop its lock for each
        // statement.
        sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr);
        // Adds up each value read, a text by its byte length and a number by its value, so that
        // each column is really fetched.
        double check = 0.0;
        for (const Sql &s : statements) {
            sqlite3_stmt *stmt = prepared(s.text);
            for (int i = 0; i < s.values.size(); ++i) {
                const QByteArray v = s.values.at(i).toUtf8();
                // Parameters count from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the
                // bytes, since v is gone at the end of this turn of the loop.
                sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    check += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                          : sqlite3_column_double(stmt, c);
            }
            // A stepped statement must be reset before it can be bound again, and the next day
            // often uses the same one.
            sqlite3_reset(stmt);
        }
        // Nothing was written; this only ends the read transaction.
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        m_check = check;
        return ms(t);
    }
    double check() const { return m_check; }

private:
    sqlite3_stmt *prepared(const QString &text)
    {
        // A linear search is enough for the few different texts: statements that differ only in
        // their dates share one entry.
        for (auto &[t, stmt] : m_prepared) {
            if (t == text)
                return stmt;
        }
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = text.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            qFatal("prepare: %s", sqlite3_errmsg(m_db));
        m_prepared.emplace_back(text, stmt);
        return stmt;
    }

    sqlite3 *m_db = nullptr;
    std::vector<std::pair<QString, sqlite3_stmt *>> m_prepared;
    double m_check = 0.0;
};

// The same statements in psql on the server, each timed by psql itself (\timing): the sum
// of its times, without psql's start.
double psqlRun(const QString &psql, const QString &url, const std::vector<Sql> &statements)
{
    // With timing on, psql prints a time after each statement; sending the rows to /dev/null
    // leaves those times on standard output to be parsed.
    QByteArray script = "\\timing on\n\\o /dev/null\n";
    for (const Sql &s : statements) {
        QString text = Database::serverSql(s.text);
        // The script has no bound parameters, so each value replaces the first ? still left.
        // Values a and b turn the first mark into 'a' and the second into 'b', which is why their
        // order must match the statement.
        for (const QString &v : s.values)
            text.replace(text.indexOf(u'?'), 1, u'\'' + v + u'\'');
        script += text.toUtf8() + ";\n";
    }
    QProcess p;
    // -X skips the user's psqlrc, whose settings could alter the output; -f - reads the script
    // from standard input.
    p.start(psql, {u"-X"_s, u"-q"_s, u"-d"_s, url, u"-f"_s, u"-"_s});
    p.write(script);
    // psql ends at the end of its input. Without this the wait below, which has no time limit,
    // would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
    double total = 0.0;
    // Long statements are printed as "Time: 1234.567 ms (00:01.235)"; only the milliseconds are
    // captured.
    static const QRegularExpression time(u"Time: ([0-9.]+) ms"_s);
    for (auto it = time.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

// The page's run from 开始统计 (a queued click) to its filled lists, and the longest time the
// window's event loop could not run meanwhile.
double pageRun(Ctongji &page, const QDate &first, const QDate &last, double *stall)
{
    page.findChild<QDateEdit *>(u"1523"_s)->setDate(first);
    page.findChild<QDateEdit *>(u"1524"_s)->setDate(last);
    double longest = 0.0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    // A tick is due every 2 ms, so a longer gap between two ticks shows how long the event loop
    // was held up. A gap of 60 ms means some 58 ms of delay.
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, ms(sinceTick));
        sinceTick.restart();
    });
    QEventLoop loop;
    // Connected before the click is queued, so the signal cannot come unheard.
    const QMetaObject::Connection done = QObject::connect(&page, &Ctongji::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    ticker.start();
    QPushButton *start = page.findChild<QPushButton *>(u"1479"_s);
    // Queued so that the click runs inside loop.exec(). Clicked directly, a finished signal sent
    // during the click would quit a loop not yet running, and exec() would then wait for one that
    // had already passed.
    QTimer::singleShot(0, start, [start] { start->click(); });
    loop.exec();
    const double elapsed = ms(t);
    QObject::disconnect(done);
    // Counts the gap since the last tick as well; a stall that lasts right up to the finish has no
    // tick after it.
    if (stall)
        *stall = std::max(longest, ms(sinceTick));
    return elapsed;
}

// One figure: the program's way and the bare SQL's, paired and interleaved.
struct Figure
{
    QString what;
    std::vector<double> program, reference;
    // Milliseconds, filled in only for the whole-page figures; the readers have no window to hold
    // up.
    double stall = 0.0;
};

// reference is the label of the other side. Medians of 120 ms and 100 ms print as 1.20x; a
// reference of 0 prints 0.00 instead of dividing by it.
void print(QTextStream &out, const Figure &f, const QString &reference)
{
    const double p = median(f.program), r = median(f.reference);
    out << QStringLiteral("  %1 %2 ms / %3 %4 ms = %5x   (goal <= 1.2x)\n")
               .arg(f.what, -30)
               .arg(p, 8, 'f', 1)
               .arg(reference)
               .arg(r, 8, 'f', 1)
               .arg(r > 0 ? p / r : 0.0, 0, 'f', 2);
}

template<class Program, class Reference>
void pair(Figure &f, int runs, Program program, Reference reference)
{
    // One untimed call of each side first, so both start with warm caches.
    program();
    reference();
    for (int i = 0; i < runs; ++i) {
        // Switching who goes first spreads drift and cache effects over both sides: with 5 runs
        // the program leads in runs 0, 2 and 4, the reference in 1 and 3.
        if (i % 2) {
            f.reference.push_back(reference());
            f.program.push_back(program());
        } else {
            f.program.push_back(program());
            f.reference.push_back(reference());
        }
    }
}

// The lists' readers on a read-only connection of their own to the books, kept open.
template<class Read>
double timed(const QSqlDatabase &db, Read read)
{
    QElapsedTimer t;
    t.start();
    read(db);
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    BenchBooks books;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <books.uvu> [runs=5] [days=365]\n", argv[0]);
        return 2;
    }
    Ui::setMessageHandler([](const QString &text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int days = argc > 3 ? std::max(1, atoi(argv[3])) : 365;
    if (!books.Copy(QString::fromLocal8Bit(argv[1])))
        return 1;
    const QDate last = QDate::currentDate();
    // Both ends count, so 365 days go back 364, and 1 day makes first equal to last.
    const QDate first = last.addDays(1 - days);
    QTextStream out(stdout);

    // Everything one press of 开始统计 is compared with. For 365 days this is 1465 statements on the
    // file (730 for the day tables, 730 for payments, 5 for the lists) but 9 on the server.
    const auto allSql = [&](bool server) {
        std::vector<Sql> all = server ? dayTablesGrouped(first, last, true) : dayTables(first, last);
        for (auto part : {payments(first, last, server), dishes(first, last), hours(first, last, server), clerks(first, last)})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    // Each reader on the same kind of connection the page's thread reads on.
    const auto readers = [&](const QString &path, std::vector<Figure> &figures,
                             const std::function<double(const std::vector<Sql> &)> &bare, bool server) {
        Database::onReadOnly(path, u"bench-sales"_s, [&](QSqlDatabase &db) {
            // One transaction over all five pairs, as Bare::run puts one around its statements.
            db.transaction();
            Figure tables{u"开始统计 (day tables) sums"_s, {}, {}};
            // The sums are thrown away; only the reading is timed. Each figure below pairs one
            // reader with just the statements of its own list.
            pair(tables, runs, [&] { return timed(db, [&](const QSqlDatabase &d) { CDailyTotals(d).Range(first, last); }); },
                 [&] { return bare(server ? dayTablesGrouped(first, last, true) : dayTables(first, last)); });
            Figure pay{u"收款方式统计表 sums"_s, {}, {}};
            pair(pay, runs, [&] { return timed(db, [&](const QSqlDatabase &d) { PaymentTotals::Read(d, first, last); }); },
                 [&] { return bare(payments(first, last, server)); });
            Figure dish{u"菜品销售统计 sums"_s, {}, {}};
            pair(dish, runs, [&] { return timed(db, [&](const QSqlDatabase &d) { CSalesTotals(d).Dishes(first, last); }); },
                 [&] { return bare(dishes(first, last)); });
            Figure hour{u"时段统计 sums"_s, {}, {}};
            pair(hour, runs, [&] { return timed(db, [&](const QSqlDatabase &d) { CSalesTotals(d).Hours(first, last); }); },
                 [&] { return bare(hours(first, last, server)); });
            Figure clerk{u"营业员统计 sums"_s, {}, {}};
            pair(clerk, runs, [&] { return timed(db, [&](const QSqlDatabase &d) { CSalesTotals(d).Clerks(first, last); }); },
                 [&] { return bare(clerks(first, last)); });
            // Appended behind the whole-page figure, which has to stay at the front for the stall
            // lines printed later.
            figures.insert(figures.end(), {tables, pay, dish, hour, clerk});
            return QString();
        });
    };

    std::vector<Figure> file;
    {
        Bare bare(books.Path());
        const auto onFile = [&](const std::vector<Sql> &s) { return bare.run(s); };
        Ctongji page;
        Figure whole{u"开始统计 with every list, page"_s, {}, {}};
        std::vector<double> stalls;
        pair(whole, runs,
             [&] {
                 double stall = 0.0;
                 const double t = pageRun(page, first, last, &stall);
                 // pair() calls this for its warm-up too, so stalls holds one value more than the
                 // runs: six for 5 runs.
                 stalls.push_back(stall);
                 return t;
             },
             [&] { return bare.run(allSql(false)); });
        whole.stall = median(stalls);
        file.push_back(whole);
        readers(books.Path(), file, onFile, false);
    }
    out << "books: " << argv[1] << ", " << days << " days to " << day(last) << ", " << runs << " paired runs, medians\n";
    out << "on the file, against the same statements through SQLite's own calls (warm, read-only):\n";
    for (const Figure &f : file)
        print(out, f, u"SQL"_s);
    out << QStringLiteral("  longest stall of the window during 开始统计: %1 ms (goal <= 50 ms)\n").arg(file.front().stall, 0, 'f', 1);
    {
        // Five years on the page, for the stall.
        Ctongji page;
        double stall = 0.0;
        // A single run on a new page with no reference beside it, so its time includes whatever is
        // slow the first time.
        const double t = pageRun(page, last.addYears(-5).addDays(1), last, &stall);
        out << QStringLiteral("  five years on the page: %1 ms, longest stall %2 ms\n").arg(t, 0, 'f', 0).arg(stall, 0, 'f', 1);
    }
    // Puts the file's results out before the server part, which can take long, begins.
    out.flush();

    const QString server = BenchServer::books(books.Path());
    const QString psql = QStandardPaths::findExecutable(u"psql"_s);
    if (!server.isEmpty() && !psql.isEmpty()) {
        std::vector<Figure> onServer;
        const auto viaPsql = [&](const std::vector<Sql> &s) { return psqlRun(psql, server, s); };
        // Points the data source name at the server before the next page is built; the pages on
        // the file are gone by then.
        DataSource::registerUserDsn(u"rovaze"_s, server, QDir::tempPath());
        {
            Ctongji page;
            Figure whole{u"开始统计 with every list, page"_s, {}, {}};
            std::vector<double> stalls;
            pair(whole, runs,
                 [&] {
                     double stall = 0.0;
                     const double t = pageRun(page, first, last, &stall);
                     stalls.push_back(stall);
                     return t;
                 },
                 [&] { return viaPsql(allSql(true)); });
            whole.stall = median(stalls);
            onServer.push_back(whole);
        }
        // The same five readers, now with the grouped statements the server flag selects.
        readers(server, onServer, viaPsql, true);
        out << "on the server, against the same statements in psql (its \\timing, without its start):\n";
        for (const Figure &f : onServer)
            print(out, f, u"psql"_s);
        out << QStringLiteral("  longest stall of the window during 开始统计: %1 ms\n").arg(onServer.front().stall, 0, 'f', 1);
    }
    return 0;
}
