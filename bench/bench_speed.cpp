// The speed figures of tavo on years of books, each as a ratio against its reference
// measured in the same run: start-up on the books against start-up on the delivered file;
// finishing and settling an order, and a year's records query, against the SQLite C API doing
// the same writes and reads; the longest stall of the window during a query; resident memory.
// Usage: tavo_bench_speed <delivered.uvu> <books.uvu> [runs=5]
// Both files are copied to temp dirs first; the originals are never written.

#include "ADDdlg.h"
#include "Pages.h"
#include "Catalogue.h"
#include "DataSource.h"
#include "Digest.h"
#include "FINDdlg.h"
#include "JIBENdlg.h"
#include "MainFrm.h"
#include "Operator.h"
#include "Pages.h"
#include "Profile.h"
#include "ReportList.h"
#include "Ui.h"
#include "tavo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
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

// A fresh copy of a database as devov.uvu in a temp dir of its own.
struct Copy
{
    explicit Copy(const QString &from)
    {
        path = dir.path() + u"/devov.uvu"_s;
        if (!QFile::copy(from, path))
            qFatal("cannot copy %s", qPrintable(from));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QTemporaryDir dir;
    QString path;
};

// Start-up to the main window, the login answered at once.
double startUp(const QString &database)
{
    Copy copy(database);
    Ui::setModalHandler([](QDialog *d) {
        const QList<QLineEdit *> edits = d->findChildren<QLineEdit *>();
        edits.value(0)->setText(u"bench"_s);
        edits.value(1)->setText(u"pw"_s);
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    QElapsedTimer t;
    t.start();
    CTavoApp app(Pages::factory(), copy.dir.path());
    if (!app.InitInstance())
        qFatal("start-up failed");
    QApplication::processEvents();
    const double elapsed = ms(t);
    Ui::setModalHandler({});
    return elapsed;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", sql, error);
}

// The writes of "完成点菜" and "结账打印" done by bare SQLite with the same durability.
double bareFinishAndSettle(const QString &database)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "pragma journal_mode=wal");
    exec(db, "pragma synchronous=full");
    QStringList columns, marks, sets;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        for (const QString &c : {Catalogue::qtyColumn(slot), Catalogue::priceColumn(slot)}) {
            columns << u"["_s + c + u"]"_s;
            marks << u"1"_s;
            sets << u"["_s + c + u"]=2"_s;
        }
    }
    const QByteArray insert = u"insert into 主体表 (时间, 桌号, 合计, %1) values ('2026-12-15 12:00:00', 'bench', 0, %2)"_s
                                  .arg(columns.join(u','), marks.join(u','))
                                  .toUtf8();
    QElapsedTimer t;
    t.start();
    exec(db, "begin immediate");
    exec(db, insert.constData());
    const QByteArray id = QByteArray::number(sqlite3_last_insert_rowid(db));
    exec(db, ("insert into PASSWORD (USER, PASSWORD, ID) values ('1号', '" + id + "', '')").constData());
    exec(db, "commit");
    exec(db, "begin immediate");
    exec(db, (u"update 主体表 set 桌号='bench', 合计=20, %1 where 编号="_s.arg(sets.join(u',')).toUtf8() + id).constData());
    exec(db, ("delete from PASSWORD where PASSWORD='" + id + "'").constData());
    exec(db, "commit");
    const double elapsed = ms(t);
    sqlite3_close(db);
    return elapsed;
}

// The records query of a range read by bare SQLite: every column of its orders in order,
// and their totals.
double bareQuery(const QString &database, const QDate &from)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray range = "where 时间>='" + from.toString(u"yyyy-MM-dd"_s).toUtf8() + "' and 时间<'"
                             + QDate::currentDate().addDays(1).toString(u"yyyy-MM-dd"_s).toUtf8() + "'";
    QElapsedTimer t;
    t.start();
    for (const QByteArray &sql : {"select rowid, * from 主体表 " + range + " order by 编号",
                                  "select count(*), sum(合计), sum(其它5), sum(其它6) from 主体表 " + range}) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        double sink = 0.0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sink += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                    : sqlite3_column_double(stmt, c);
        }
        sqlite3_finalize(stmt);
        if (sink < 0)
            std::puts("");
    }
    const double elapsed = ms(t);
    sqlite3_close(db);
    return elapsed;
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
    QTimer::singleShot(0, records.m_btnFind, [&records] { records.m_btnFind->click(); });
    QApplication::processEvents();
    while (!records.QueryComplete())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    f.ms = ms(t);
    f.longestStall = std::max(f.longestStall, ms(sinceTick));
    ticker.stop();
    f.rows = records.m_listQuery->GetItemCount();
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
    Profile::setApplication(u"tavo"_s);
    Profile::WriteProfileInt(u"xxx"_s, u"initdata"_s, 2);
    Profile::WriteProfileString(u"xxx"_s, u"name"_s, u"bench"_s);
    Profile::WriteProfileString(u"xxx"_s, u"mima"_s, Digest::digest(u"pw"_s));
    const QDate yearFrom = QDate::currentDate().addYears(-1).addDays(1);
    const QDate fiveYearsFrom = QDate::currentDate().addYears(-5);

    std::vector<double> startBooks, startDelivered, settlePage, settleBare, queryPage, queryBare, stall;
    QueryFigures five;
    double rssYear = 0.0;
    int yearRows = 0;
    startUp(delivered); // warms the libraries and fonts for both
    for (int run = 0; run < runs; ++run) {
        startDelivered.push_back(startUp(delivered));
        startBooks.push_back(startUp(books));

        Copy pageCopy(books);
        DataSource::registerUserDsn(u"rovaze"_s, pageCopy.path, pageCopy.dir.path());
        Operator::set(u"bench"_s);
        auto records = std::make_unique<CJIBENdlg>();
        auto page = std::make_unique<CADDdlg>();
        Pages::linkOrdering(page.get(), records.get(), nullptr);

        auto finishAndSettle = [&page] {
            page->findChild<QPushButton *>(u"1711"_s)->click();
            page->m_slots[1].qty->setEditText(u"2"_s);
            page->findChild<QPushButton *>(u"1030"_s)->click();
            page->m_listOrders->SelectRow(page->m_listOrders->GetItemCount() - 1);
            emit page->m_listOrders->rowClicked();
            page->findChild<QPushButton *>(u"1522"_s)->click();
        };
        // The page serves the whole day: its first order prepares what the others reuse.
        finishAndSettle();
        QElapsedTimer t;
        t.start();
        finishAndSettle();
        settlePage.push_back(ms(t));
        Copy bareCopy(books);
        settleBare.push_back(bareFinishAndSettle(bareCopy.path));

        const QueryFigures year = pageQuery(*records, yearFrom);
        queryPage.push_back(year.ms);
        stall.push_back(year.longestStall);
        yearRows = year.rows;
        rssYear = std::max(rssYear, memoryMb("VmRSS:"));
        queryBare.push_back(bareQuery(pageCopy.path, yearFrom));
        if (run == 0)
            five = pageQuery(*records, fiveYearsFrom);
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
    row(u"start-up to the main window, books / delivered"_s, median(startBooks), median(startDelivered), u"<= 1.2x"_s);
    row(u"finish + settle, page / bare SQLite"_s, median(settlePage), median(settleBare), u"<= 2x"_s);
    row(u"one-year records query, page / bare SQLite"_s, median(queryPage), median(queryBare), u"<= 2x"_s);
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
