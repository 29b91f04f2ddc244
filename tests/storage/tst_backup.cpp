#include "Backup.h"
#include "TestFail.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Rows of a table, read on a connection of the test's own.
qint64 count(const QString &path, const QString &table) { return Backup::countRows(path, table); }

// An empty file under a backup's name: the keeping rule reads names only.
void touch(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        failTest(QString::asprintf("cannot make %s", qPrintable(path)));
}

QString copyName(const QDateTime &t, const QString &prefix = QString())
{
    return prefix + u"devov-"_s + t.toString(u"yyyy-MM-dd-HHmmss"_s) + u".uvu"_s;
}

QStringList names(const QString &dir)
{
    QStringList out = QDir(dir).entryList(QDir::Files, QDir::Name);
    return out;
}

// Bytes of a file overwritten from offset on with a pattern no page holds.
void damage(const QString &path, qint64 offset, qint64 length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        failTest(QString::asprintf("cannot open %s", qPrintable(path)));
    f.seek(offset);
    f.write(QByteArray(int(length), '\x5a'));
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT

private slots:
    void copyWhileOrdersAreWrittenHoldsWholeOrders();
    void copyGoesBesideTheRealFile();
    void keepsFourteenDailyAndTwelveMonthly_data();
    void keepsFourteenDailyAndTwelveMonthly();
    void failedCopyLeavesTheGoodOnes();
    void damagedCopyIsNeverStaged_data();
    void damagedCopyIsNeverStaged();
    void restorePutsTheCopyInPlaceAndKeepsTheBooks();
    void copiesAreCompressedAndRestoreByHand();
    void plainCopiesOfEarlierRunsStillRestore();
    void halfMadeCopiesGoAtTheNextCopy_data();
    void halfMadeCopiesGoAtTheNextCopy();
    void restoreKeepsTheShopsOwnerGroupAndMode();
};

// A writer adds orders of 40 rows each, one transaction an order, while copies are made: every
// copy holds whole orders only.
void tst_Backup::copyWhileOrdersAreWrittenHoldsWholeOrders()
{
    TestEnv env;
    env.exec(u"pragma journal_mode=wal"_s);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<bool> opened{false};
    std::thread writer([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
            db.setDatabaseName(env.dbPath());
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
            opened = db.open();
            QSqlQuery q(db);
            while (opened && !stop) {
                // A busy file refuses the transaction: the rows would go one by one.
                if (!q.exec(u"begin immediate"_s))
                    continue;
                bool whole = true;
                for (int i = 0; i < 40 && whole; ++i)
                    whole = q.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','w',1.5)"_s);
                if (whole && q.exec(u"commit"_s))
                    ++written;
                else
                    q.exec(u"rollback"_s);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"writer"_s);
    });
    const qint64 before = count(env.dbPath(), u"主体表"_s);
    QStringList copies;
    for (int i = 0; i < 8; ++i) {
        const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 1, 1 + i), QTime(12, 0)));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        copies << r.path;
        QTest::qWait(20);
    }
    stop = true;
    writer.join();
    QVERIFY2(opened, "writer cannot open");
    QVERIFY(written > 0);
    for (const QString &copy : std::as_const(copies)) {
        const qint64 rows = count(copy, u"主体表"_s) - before;
        QVERIFY2(rows >= 0 && rows % 40 == 0, qPrintable(u"%1 holds %2 rows"_s.arg(copy).arg(rows)));
        QVERIFY(!QFileInfo::exists(copy + u"-wal"_s));
        QCOMPARE(Backup::check(copy), QString());
    }
}

// Installed, the program dir links to the books elsewhere: the copies go beside the books.
void tst_Backup::copyGoesBesideTheRealFile()
{
    TestEnv env;
    const QString programDir = env.dir() + u"/opt"_s;
    QVERIFY(QDir().mkpath(programDir));
    const QString link = programDir + u"/devov.uvu"_s;
    QVERIFY(QFile::link(env.dbPath(), link));
    const Backup::Result r = Backup::make(link, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 5)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.path, env.dir() + u"/backups/devov-2025-03-01-093005.uvu.zst"_s);
    QVERIFY(!QFileInfo::exists(programDir + u"/backups"_s));
    QCOMPARE(Backup::list(link).size(), size_t(1));
}

void tst_Backup::keepsFourteenDailyAndTwelveMonthly_data()
{
    QTest::addColumn<QList<QDateTime>>("copies");
    QTest::addColumn<QList<QDateTime>>("kept");

    // Two copies a day (start and end) for 20 days of one month: the later of each of the
    // last 14 days.
    QList<QDateTime> twice, twiceKept;
    for (int day = 1; day <= 20; ++day) {
        twice << QDateTime(QDate(2025, 6, day), QTime(8, 0)) << QDateTime(QDate(2025, 6, day), QTime(22, 0));
        if (day > 6)
            twiceKept << QDateTime(QDate(2025, 6, day), QTime(22, 0));
    }
    QTest::newRow("twice a day") << twice << twiceKept;

    // One a day for 400 days up to 30 June: 17..30 June, then the last of each of the 11
    // months before.
    QList<QDateTime> daily, dailyKept;
    const QDate last(2025, 6, 30);
    for (int back = 0; back < 400; ++back)
        daily << QDateTime(last.addDays(-back), QTime(12, 0));
    for (int day = 17; day <= 30; ++day)
        dailyKept << QDateTime(QDate(2025, 6, day), QTime(12, 0));
    for (int m = 1; m <= 11; ++m) {
        const QDate first = QDate(2025, 6, 1).addMonths(-m);
        dailyKept << QDateTime(QDate(first.year(), first.month(), first.daysInMonth()), QTime(12, 0));
    }
    QTest::newRow("daily for 400 days") << daily << dailyKept;

    // A few copies months apart: all kept.
    const QList<QDateTime> sparse{QDateTime(QDate(2024, 1, 5), QTime(9, 0)), QDateTime(QDate(2024, 7, 5), QTime(9, 0)),
                                  QDateTime(QDate(2025, 1, 5), QTime(9, 0))};
    QTest::newRow("sparse") << sparse << sparse;
}

void tst_Backup::keepsFourteenDailyAndTwelveMonthly()
{
    QFETCH(QList<QDateTime>, copies);
    QFETCH(QList<QDateTime>, kept);
    TestEnv env;
    const QString dir = Backup::folder(env.dbPath());
    QVERIFY(QDir().mkpath(dir));
    for (const QDateTime &t : std::as_const(copies))
        touch(dir + u'/' + copyName(t));
    // Books a restore replaced are the owner's to delete.
    touch(dir + u'/' + copyName(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), u"replaced-"_s));
    // Neither is anything not named as a copy.
    touch(dir + u"/notes.txt"_s);

    QCOMPARE(Backup::prune(env.dbPath()), int(copies.size() - kept.size()));
    QStringList expected{copyName(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), u"replaced-"_s), u"notes.txt"_s};
    for (const QDateTime &t : std::as_const(kept))
        expected << copyName(t);
    expected.sort();
    QCOMPARE(names(dir), expected);
    QVERIFY(size_t(kept.size()) <= size_t(Backup::kDaily + Backup::kMonthly));
}

// Books that fail their check give no copy: the copies made before stay, and no half-made
// file is left.
void tst_Backup::failedCopyLeavesTheGoodOnes()
{
    TestEnv env;
    const Backup::Result good = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    QVERIFY2(good.error.isEmpty(), qPrintable(good.error));
    const QByteArray goodBytes = [&] {
        QFile f(good.path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    damage(env.dbPath(), 4096 * 2, 4096 * 3);
    const Backup::Result bad = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
    QVERIFY(!bad.error.isEmpty());
    QVERIFY(bad.path.isEmpty());
    QCOMPARE(names(Backup::folder(env.dbPath())), QStringList{QFileInfo(good.path).fileName()});
    QFile f(good.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), goodBytes);
}

void tst_Backup::damagedCopyIsNeverStaged_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::newRow("header") << qint64(0) << qint64(100);
    QTest::newRow("pages inside") << qint64(4096 * 2) << qint64(4096 * 3);
    QTest::newRow("cut short") << qint64(-1) << qint64(0);
}

void tst_Backup::damagedCopyIsNeverStaged()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    TestEnv env;
    const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    if (offset < 0)
        QVERIFY(QFile::resize(r.path, QFileInfo(r.path).size() / 2));
    else
        damage(r.path, offset, length);

    QVERIFY(!Backup::stageRestore(env.dbPath(), r.path).isEmpty());
    QVERIFY(!Backup::restorePending(env.dbPath()));
    QCOMPARE(Backup::applyRestore(env.dbPath(), QDateTime::currentDateTime()), QString());
    QCOMPARE(Backup::check(env.dbPath()), QString());
}

// The staged copy replaces the books at the next start; the books it replaced are kept, with
// what was written after the copy.
void tst_Backup::restorePutsTheCopyInPlaceAndKeepsTheBooks()
{
    TestEnv env;
    env.exec(u"pragma journal_mode=wal"_s);
    env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','a',10)"_s);
    const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const qint64 inCopy = count(r.path, u"主体表"_s);
    for (int i = 0; i < 3; ++i)
        env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-02 12:00:00','b',20)"_s);
    QCOMPARE(count(env.dbPath(), u"主体表"_s), inCopy + 3);

    QCOMPARE(Backup::stageRestore(env.dbPath(), r.path), QString());
    QVERIFY(Backup::restorePending(env.dbPath()));
    // The chosen copy may go before the next start: what waits is a copy of its own.
    QVERIFY(QFile::remove(r.path));

    QString aside;
    QCOMPARE(Backup::applyRestore(env.dbPath(), QDateTime(QDate(2025, 5, 2), QTime(9, 0)), &aside), QString());
    QVERIFY(!Backup::restorePending(env.dbPath()));
    QCOMPARE(count(env.dbPath(), u"主体表"_s), inCopy);
    QCOMPARE(Backup::check(env.dbPath()), QString());
    QCOMPARE(aside, Backup::folder(env.dbPath()) + u"/replaced-devov-2025-05-02-090000.uvu.zst"_s);
    QCOMPARE(count(aside, u"主体表"_s), inCopy + 3);
    const std::vector<Backup::Copy> copies = Backup::list(env.dbPath());
    QCOMPARE(copies.size(), size_t(1));
    QVERIFY(copies.front().replaced);
    // The restored books take writes again.
    env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-03 12:00:00','c',30)"_s);
    QCOMPARE(count(env.dbPath(), u"主体表"_s), inCopy + 1);
}

// A copy is a zstd file a sixth of the books' size or less; the zstd tool alone gives back a
// file that passes its check with the same rows, as the hand restore in the README does.
void tst_Backup::copiesAreCompressedAndRestoreByHand()
{
    TestEnv env;
    for (int i = 0; i < 200; ++i)
        env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','a',%1)"_s.arg(i + 1));
    const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY(r.path.endsWith(u".uvu.zst"_s));
    QVERIFY(Backup::isCompressed(r.path));
    QVERIFY(QFileInfo(r.path).size() * 6 < QFileInfo(env.dbPath()).size());
    const std::vector<Backup::Copy> copies = Backup::list(env.dbPath());
    QCOMPARE(copies.size(), size_t(1));
    QVERIFY(copies.front().compressed);
    // Counted from what was stored with the copy.
    QCOMPARE(Backup::countRows(r.path, u"主体表"_s), count(env.dbPath(), u"主体表"_s));
    QCOMPARE(Backup::countRows(r.path, u"支出表"_s), count(env.dbPath(), u"支出表"_s));
    // No temporary file is left beside it.
    QCOMPARE(names(Backup::folder(env.dbPath())), QStringList{QFileInfo(r.path).fileName()});

    const QString zstd = QStandardPaths::findExecutable(u"zstd"_s);
    if (zstd.isEmpty())
        QSKIP("needs the zstd tool (scripts/setup-debian.sh installs it)");
    const QString restored = env.dir() + u"/by-hand.uvu"_s;
    QProcess tool;
    tool.start(zstd, {u"-q"_s, u"-d"_s, r.path, u"-o"_s, restored});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(Backup::check(restored), QString());
    QCOMPARE(count(restored, u"主体表"_s), count(env.dbPath(), u"主体表"_s));
}

// Copies made before compression are plain SQLite files: listed, counted and restored.
void tst_Backup::plainCopiesOfEarlierRunsStillRestore()
{
    TestEnv env;
    env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','a',10)"_s);
    const QString plain = Backup::folder(env.dbPath()) + u'/' + copyName(QDateTime(QDate(2024, 12, 1), QTime(21, 0)));
    QVERIFY(QDir().mkpath(Backup::folder(env.dbPath())));
    QCOMPARE(Backup::copyFile(env.dbPath(), plain), QString());
    const qint64 inPlain = count(plain, u"主体表"_s);
    env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-02 12:00:00','b',20)"_s);
    const Backup::Result newer = Backup::make(env.dbPath(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    QVERIFY2(newer.error.isEmpty(), qPrintable(newer.error));

    const std::vector<Backup::Copy> copies = Backup::list(env.dbPath());
    QCOMPARE(copies.size(), size_t(2));
    QCOMPARE(copies.back().path, plain);
    QVERIFY(!copies.back().compressed);
    QVERIFY(copies.front().compressed);
    QCOMPARE(Backup::countRows(plain, u"主体表"_s), inPlain);

    QCOMPARE(Backup::stageRestore(env.dbPath(), plain), QString());
    QCOMPARE(Backup::applyRestore(env.dbPath(), QDateTime(QDate(2025, 1, 3), QTime(9, 0))), QString());
    QCOMPARE(count(env.dbPath(), u"主体表"_s), inPlain);
}

void tst_Backup::halfMadeCopiesGoAtTheNextCopy_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("compressed part") << QStringList{u"devov-2025-01-01-080000.uvu.zst.part"_s} << QStringList{};
    QTest::newRow("plain part and its journal")
        << QStringList{u"devov-2025-01-01-080000.uvu.part"_s, u"devov-2025-01-01-080000.uvu.part-journal"_s} << QStringList{};
    QTest::newRow("check and rescue parts")
        << QStringList{u"check-a1B2c3.part"_s, u"rescue-devov-2025-01-01-080000.uvu.part"_s} << QStringList{};
    // Another program's files, and finished copies, stay.
    QTest::newRow("not ours")
        << QStringList{u"other-2025-01-01-080000.uvu.part"_s, u"notes.txt"_s, u"devov-2024-01-01-080000.uvu.zst"_s}
        << QStringList{u"devov-2024-01-01-080000.uvu.zst"_s, u"notes.txt"_s, u"other-2025-01-01-080000.uvu.part"_s};
}

void tst_Backup::halfMadeCopiesGoAtTheNextCopy()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, kept);
    TestEnv env;
    const QString dir = Backup::folder(env.dbPath());
    QVERIFY(QDir().mkpath(dir));
    for (const QString &name : std::as_const(left))
        touch(dir + u'/' + name);
    touch(Backup::stagedPath(env.dbPath()) + u".part"_s);
    const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 6, 1), QTime(8, 0)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QStringList expected = kept;
    expected << QFileInfo(r.path).fileName();
    expected.sort();
    QCOMPARE(names(dir), expected);
    QVERIFY(!QFileInfo::exists(Backup::stagedPath(env.dbPath()) + u".part"_s));
}

// Books of the shop's group and mode stay so through a restore by anyone, and their copies
// are readable by the group whatever the umask. Needs root, to give files away.
void tst_Backup::restoreKeepsTheShopsOwnerGroupAndMode()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give files to another owner and group");
    const struct passwd *nobody = ::getpwnam("nobody");
    const struct group *nogroup = ::getgrnam("nogroup");
    if (!nobody || !nogroup)
        QSKIP("needs the user nobody and the group nogroup");
    const uid_t shopUser = nobody->pw_uid;
    const gid_t shopGroup = nogroup->gr_gid;
    TestEnv env;
    const QByteArray books = QFile::encodeName(env.dbPath());
    QCOMPARE(::chown(books.constData(), shopUser, shopGroup), 0);
    QCOMPARE(::chmod(books.constData(), 0660), 0);
    auto attributes = [](const QString &path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QString();
        return u"%1:%2:%3"_s.arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 4, 8, QChar(u'0'));
    };
    const QString shop = u"%1:%2:0660"_s.arg(shopUser).arg(shopGroup);

    const mode_t oldMask = ::umask(077);
    const Backup::Result r = Backup::make(env.dbPath(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    ::umask(oldMask);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    struct stat copy {};
    QCOMPARE(::stat(QFile::encodeName(r.path).constData(), &copy), 0);
    QCOMPARE(copy.st_gid, shopGroup);
    QVERIFY(copy.st_mode & S_IRGRP);

    QCOMPARE(Backup::stageRestore(env.dbPath(), r.path), QString());
    QVERIFY(attributes(Backup::stagedPath(env.dbPath())) != shop); // made by root
    QCOMPARE(Backup::applyRestore(env.dbPath(), QDateTime(QDate(2025, 5, 2), QTime(8, 0))), QString());
    QCOMPARE(attributes(env.dbPath()), shop);

    // The log and shared memory a root run makes are the shop's too.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"root-run"_s);
        db.setDatabaseName(env.dbPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"pragma journal_mode=wal"_s));
        QVERIFY(q.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','a',10)"_s));
        Backup::shareLogsLikeBooks(env.dbPath());
        QCOMPARE(attributes(env.dbPath() + u"-wal"_s).section(u':', 1), shop.section(u':', 1));
        QCOMPARE(attributes(env.dbPath() + u"-shm"_s).section(u':', 1), shop.section(u':', 1));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"root-run"_s);
}

TAVO_TEST_MAIN(tst_Backup)

#include "tst_backup.moc"
