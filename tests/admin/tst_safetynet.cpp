/*
 * Opens the backup dialog (1809) and the change list (1810), works their controls and compares
 * what they show and say with the books and with the copies on disk. Each test gets its own
 * AdminFixture, which supplies the books file, SQL on it, prepared answers and the messages
 * collected so far. Dialog work happens in the lambda given to open(), and the messages are taken
 * once open() has returned. The PostgreSQL server is shared by the whole run, and only the last
 * test asks for it.
 */
#include "AdminFixture.h"
#include "PageControls.h"

#include "Backup.h"
#include "Backupdlg.h"
#include "ChangeLog.h"
#include "ChangeLogdlg.h"
#include "Order.h"
#include "OrderBook.h"
#include "BooksTool.h"
#include "DataSource.h"
#include "PgServer.h"
#include "ReportList.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The owner's safety net in administrator mode: the copies of the books and their restore,
// and the record of corrections and deletions.
class tst_SafetyNet : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    // Runs before each test and each data row. The tests count copies and messages exactly, so
    // nothing may carry over.
    void init() { f = std::make_unique<AdminFixture>(); }
    // Destroyed here and not by the next init(): make_unique would build the new fixture before
    // the assignment let go of the old one.
    void cleanup() { f.reset(); }

    void listsCopiesAndMakesOneNow();
    void restoreStagesTheChosenCopy();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void readOnlyFolderOfCopiesIsNamed();
    void changeListShowsBeforeAndAfter();
    void backupsOnServerAreTheServers();

private:
    // Reads the current fixture, so it may be called only between init() and cleanup().
    QString books() const { return f->env.dbPath(); }
    std::unique_ptr<AdminFixture> f;
    PgServer m_server;
};

void tst_SafetyNet::listsCopiesAndMakesOneNow()
{
    // One expense, put in before either copy is made: the expenses cell of every row is later
    // expected to be 1.
    f->env.exec(u"insert into [支出表] ([名称B],[其它13]) values ('2025-01-01 12:00:00', 5)"_s);
    // A plain copy an earlier version made, beside the compressed ones of now.
    const QString plain = Backup::folder(books()) + u"/devov-2024-12-31-210000.uvu"_s;
    QVERIFY(QDir().mkpath(Backup::folder(books())));
    // The return value is the error text, so an empty string means success.
    QCOMPARE(Backup::copyFile(books(), plain), QString());
    // The time given here is the one the list shows, so a fixed date gives the copy a known place
    // between the plain copy and the one made today.
    const Backup::Result first = Backup::make(books(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    // No order is added after this, so the one number fits all three copies.
    const int orders = f->env.scalar(u"select count(*) from [主体表]"_s).toInt();

    QStringList rows;
    // A failing check in here returns from the lambda only, not from the test.
    QVERIFY(f->open(1809, [&](QDialog *d) {
        auto *dlg = qobject_cast<CBackupdlg *>(d);
        QVERIFY(dlg);
        QCOMPARE(PageControls::control<CReportList>(dlg, 2001)->GetItemCount(), 2);
        // The click returns when the copy is made and listed, so the count can be checked at once.
        PageControls::control<QPushButton>(dlg, 2002)->click();
        QCOMPARE(PageControls::control<CReportList>(dlg, 2001)->GetItemCount(), 3);
        // Each row becomes time|size|orders|expenses|kind, which the checks below match at its
        // ends and then split again.
        for (int r = 0; r < PageControls::control<CReportList>(dlg, 2001)->GetItemCount(); ++r)
            rows << PageControls::control<CReportList>(dlg, 2001)->GetRow(r).join(u'|');
    }));
    const QStringList said = f->env.takeMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(u"备份成功"_s), qPrintable(said.first()));
    // Newest first: the copy of now, then the one of January, then the plain one.
    QVERIFY2(rows.at(1).startsWith(u"2025-01-02 08:00:00|"_s), qPrintable(rows.at(1)));
    QVERIFY2(rows.at(1).endsWith(u"|自动备份（压缩）"_s), qPrintable(rows.at(1)));
    // The file was written a moment ago, so this time can only come from its name,
    // devov-2024-12-31-210000.
    QVERIFY2(rows.last().startsWith(u"2024-12-31 21:00:00|"_s), qPrintable(rows.last()));
    // With the bar in front the whole last cell has to match, so the longer text of a compressed
    // copy would fail here.
    QVERIFY2(rows.last().endsWith(u"|自动备份"_s), qPrintable(rows.last()));
    for (const QString &row : std::as_const(rows)) {
        const QStringList cells = row.split(u'|');
        QCOMPARE(cells.at(2), QString::number(orders));
        QCOMPARE(cells.at(3), u"1"_s);
        QVERIFY(cells.at(1).endsWith(u"KB"_s) || cells.at(1).endsWith(u"MB"_s));
    }
}

// The chosen copy waits beside the books, checked, and the program is asked to end; the next
// start puts it in place.
void tst_SafetyNet::restoreStagesTheChosenCopy()
{
    // The copies are taken on either side of one insert, so they differ by exactly one order and
    // the count tells which of them was restored.
    const Backup::Result older = Backup::make(books(), QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    f->env.exec(u"insert into [主体表] ([时间],[桌号],[合计]) values ('2025-01-01 12:00:00','a',10)"_s);
    const Backup::Result newer = Backup::make(books(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    QVERIFY(older.error.isEmpty() && newer.error.isEmpty());
    const qint64 inOlder = Backup::countRows(older.path, u"主体表"_s);

    // Queued before the dialog opens, because the question comes while the lambda is still
    // running.
    f->env.answerNext(QMessageBox::Yes);
    QVERIFY(f->open(1809, [&](QDialog *d) {
        auto *dlg = qobject_cast<CBackupdlg *>(d);
        PageControls::control<CReportList>(dlg, 2001)->SelectRow(1); // the older one
        PageControls::control<QPushButton>(dlg, 2003)->click();
    }));
    const QStringList said = f->env.takeMessages();
    // First the question, which names the time of the chosen copy, then the notice about starting
    // again.
    QCOMPARE(said.size(), 2);
    QVERIFY(said.at(0).contains(u"2025-01-01 08:00:00"_s));
    QVERIFY(said.at(1).contains(u"重新启动"_s));
    QVERIFY(Backup::restorePending(books()));
    QVERIFY(!f->view->isVisible()); // the program ends

    // The window goes first, so that the books are replaced with no view of them left, as at the
    // next start.
    f->view.reset();
    QString aside;
    // Puts the waiting copy in place and fills aside with the path where the replaced books are
    // kept.
    QCOMPARE(Backup::applyRestore(books(), QDateTime::currentDateTime(), &aside), QString());
    QCOMPARE(Backup::countRows(books(), u"主体表"_s), inOlder);
    // If the older copy holds n orders, the books are back at n and the file set aside has n + 1:
    // the order made since is not lost.
    QCOMPARE(Backup::countRows(aside, u"主体表"_s), inOlder + 1);
}

// The two kinds are found out at different moments: a compressed copy already in the list, a plain
// one only when it is chosen for restoring.
void tst_SafetyNet::damagedCopyIsRefused_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("compressed") << true;
    QTest::newRow("plain") << false;
}

void tst_SafetyNet::damagedCopyIsRefused()
{
    QFETCH(bool, compressed);
    Backup::Result r;
    if (compressed) {
        r = Backup::make(books(), QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    } else {
        // The name has to follow the pattern of the copies, or the list would not have this file
        // as its row 0.
        r.path = Backup::folder(books()) + u"/devov-2025-01-01-080000.uvu"_s;
        QVERIFY(QDir().mkpath(Backup::folder(books())));
        r.error = Backup::copyFile(books(), r.path);
    }
    QVERIFY(r.error.isEmpty());
    QFile file(r.path);
    // ReadWrite keeps the contents; WriteOnly alone would empty the file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Inside the compressed data; the pages after the first of a plain copy.
    file.seek(compressed ? file.size() / 2 : 4096);
    // In a plain copy this overwrites bytes 4096 to 12287 and leaves the first 4096 as they were;
    // in a compressed one it overwrites 64 bytes from the middle on.
    file.write(QByteArray(compressed ? 64 : 4096 * 2, '\x5a'));
    file.close();

    f->env.answerNext(QMessageBox::Yes);
    QVERIFY(f->open(1809, [&](QDialog *d) {
        auto *dlg = qobject_cast<CBackupdlg *>(d);
        // A compressed copy is read against its checksum as it is listed: shown as damaged,
        // not with the counts it had when it was made.
        const QStringList row = PageControls::control<CReportList>(dlg, 2001)->GetRow(0);
        // Comparing with the flag covers both rows: the cells must say unreadable for the
        // compressed copy and must not for the plain one.
        QCOMPARE(row.at(2) == u"无法读取"_s && row.at(3) == u"无法读取"_s, compressed);
        QCOMPARE(row.at(4).startsWith(u"已损坏，不能恢复"_s), compressed);
        PageControls::control<CReportList>(dlg, 2001)->SelectRow(0);
        PageControls::control<QPushButton>(dlg, 2003)->click();
        QVERIFY(dlg->isVisible());
    }));
    const QStringList said = f->env.takeMessages();
    // The question still comes first and is answered with yes; the refusal follows it.
    QCOMPARE(said.size(), 2);
    QVERIFY2(said.at(1).startsWith(u"该备份无法使用"_s), qPrintable(said.at(1)));
    QVERIFY(!Backup::restorePending(books()));
    // After an accepted restore the window would be closed; a refused one leaves the program
    // running.
    QVERIFY(f->view->isVisible());
}

// A folder of copies that cannot be written is named, with why, not the driver's words.
void tst_SafetyNet::readOnlyFolderOfCopiesIsNamed()
{
    const QString folder = Backup::folder(books());
    QVERIFY(QDir().mkpath(folder));
    // Takes the mount away however the test is left, since QVERIFY, QCOMPARE and QSKIP return from
    // the middle of it. It runs before cleanup() destroys the fixture. An empty path means nothing
    // was mounted.
    struct Unmount
    {
        QByteArray where;
        ~Unmount()
        {
            if (!where.isEmpty())
                ::umount2(where.constData(), MNT_DETACH);
        }
    } unmount;
    if (::geteuid() == 0) {
        // Root writes through any mode: a read-only mount of the folder stops it.
        const QByteArray where = QFile::encodeName(folder);
        // Binding the folder onto itself makes it a mount of its own, which can be made read-only
        // without touching the rest of the disk. That takes a second call, because the first bind
        // ignores the read-only flag.
        if (::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("the folder cannot be mounted read-only here");
        // Set between the two calls, so that a failed remount is undone as well.
        unmount.where = where;
        if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            QSKIP("the folder cannot be mounted read-only here");
    } else {
        // Reading and entering stay allowed: the folder can be listed, but no file can be made in
        // it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    QVERIFY(f->open(1809, [&](QDialog *d) {
        auto *dlg = qobject_cast<CBackupdlg *>(d);
        QCOMPARE(PageControls::control<CReportList>(dlg, 2001)->GetItemCount(), 0);
        PageControls::control<QPushButton>(dlg, 2002)->click();
        // The failed attempt leaves nothing behind that the list would take for a copy.
        QCOMPARE(PageControls::control<CReportList>(dlg, 2001)->GetItemCount(), 0);
    }));
    // Gives the write permission back so that the folder can be removed. Under root the read-only
    // mount is still there and this changes nothing.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList said = f->env.takeMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(u"备份失败（以前的备份都还在）"_s), qPrintable(said.first()));
    QVERIFY2(said.first().contains(u"备份目录 %1/ 不能写入"_s.arg(QDir::toNativeSeparators(folder))), qPrintable(said.first()));
    QVERIFY2(!said.first().contains(u"unable to open"_s), qPrintable(said.first()));
}

// Corrects one order and then deletes it, and expects one record for each, the later one on top.
void tst_SafetyNet::changeListShowsBeforeAndAfter()
{
    CChangeLog::SetActor([] { return u"老板"_s; });
    f->env.exec(u"insert into [主体表] ([时间],[桌号],[扁肉数量],[扁肉单价],[合计]) values ('2025-01-01 12:00:00','老板',2,6,12)"_s);
    const qint64 id = f->env.scalar(u"select max([编号]) from [主体表]"_s).toLongLong();
    OrderForm form;
    // 3 × 6 = 18, the total handed to Correct(). The price stays at 6, so the record names only
    // the quantity and the total.
    form.qty[1] = 3;
    form.price[1] = 6;
    {
        COrderBook book;
        QVERIFY(book.Correct(id, form, u"老板"_s, 18.0));
        // Deleted after the correction, so its record carries the corrected values: 18.0 and three
        // of the dish.
        QVERIFY(book.DeleteSettled(id));
    }

    QStringList rows;
    QVERIFY(f->open(1810, [&](QDialog *d) {
        QVERIFY(qobject_cast<CChangeLogdlg *>(d));
        auto *list = PageControls::control<CReportList>(d, 2014);
        auto *first = PageControls::control<QDateEdit>(d, 2011);
        auto *last = PageControls::control<QDateEdit>(d, 2012);
        auto *query = PageControls::control<QPushButton>(d, 2013);
        QVERIFY(list && first && last && query);
        // The first cell is the time of the change, which differs from run to run, so it is left
        // out.
        for (int r = 0; r < list->GetItemCount(); ++r)
            rows << list->GetRow(r).mid(1).join(u'|');
        // A range of days before today holds none of them.
        first->setDate(QDate::currentDate().addDays(-10));
        // Both records were made today, so a range ending yesterday must be empty.
        last->setDate(QDate::currentDate().addDays(-1));
        query->click();
        QCOMPARE(list->GetItemCount(), 0);
    }));
    // What changed in the shop's words: the dish by its menu name, amounts with one decimal.
    const QString dish = MenuNames::Read().main[1];
    // Index 1 is the dish set in form.qty[1].
    QVERIFY(!dish.isEmpty());
    // The cells are who, what was done, the order's number, the total before, the total after and
    // the details. A deletion has no total after, hence the empty cell.
    QCOMPARE(rows, (QStringList{u"老板|删除记录|%1|18.0||删除：%2×3"_s.arg(id).arg(dish),
                                u"老板|完成修改>>|%1|12.0|18.0|%2数量: 2 → 3；合计: 12.0 → 18.0"_s.arg(id).arg(dish)}));
}

// Books on a server: nothing is copied beside the program; the dialog says the server keeps
// the backups and gives the commands for these books, and they work as given.
void tst_SafetyNet::backupsOnServerAreTheServers()
{
    REQUIRE_PG(m_server);
    const QString url = m_server.createDatabase(u"safetynet"_s);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    // From here on the program's data source is the server's database, so this has to come before
    // the dialog is opened.
    DataSource::registerUserDsn(u"rovaze"_s, url, f->env.dir());
    // Asks the server anew at each call, so the counts before and after the restore are both
    // current.
    const auto orders = [&] { return m_server.scalar(u"safetynet"_s, u"select count(*) from \"主体表\""_s).toInt(); };
    m_server.exec(u"safetynet"_s, u"insert into \"主体表\" (\"时间\", \"桌号\", \"合计\") values ('2026-01-02 12:00:00', '甲', 12)"_s);

    QString commands;
    QVERIFY(f->open(1809, [&](QDialog *d) {
        auto *dlg = qobject_cast<CBackupdlg *>(d);
        QVERIFY(dlg);
        QVERIFY(PageControls::control<QPlainTextEdit>(dlg, 2004));
        QVERIFY(PageControls::control<QPlainTextEdit>(dlg, 2004)->isVisible());
        QVERIFY(!PageControls::control<CReportList>(dlg, 2001)->isVisible());
        QVERIFY(!PageControls::control<QPushButton>(dlg, 2002)->isVisible());
        QVERIFY(!PageControls::control<QPushButton>(dlg, 2003)->isVisible());
        const QString note = dlg->findChild<QLabel *>(u"2005"_s)->text();
        QVERIFY2(note.contains(BooksLocation::parse(url, QString()).describe()), qPrintable(note));
        QVERIFY(note.contains(u"备份由服务器负责"_s));
        commands = PageControls::control<QPlainTextEdit>(dlg, 2004)->toPlainText();
    }));
    QVERIFY(f->env.takeMessages().isEmpty());
    // Opening the dialog must not even create the folder.
    QVERIFY(!QDir(Backup::folder(books())).exists());
    const QStringList lines = commands.split(u'\n');
    // A missing heading gives -1 + 1 = 0, so the first line is taken and the checks on its
    // beginning decide. Past the end value() gives an empty string.
    const QString dump = lines.value(lines.indexOf(u"备份："_s) + 1);
    QString restore = lines.value(lines.indexOf(u"恢复："_s) + 1);
    QVERIFY2(dump.startsWith(u"pg_dump "_s), qPrintable(commands));
    QVERIFY2(restore.startsWith(u"pg_restore "_s), qPrintable(commands));
    QVERIFY(!commands.contains(u"password"_s, Qt::CaseInsensitive));

    // Run as shown, in a shell, the dump holds the books; loaded back, they are as dumped.
    QTemporaryDir work;
    QProcess shell;
    // The commands name the dump without a folder, so it is written to and read from this one.
    shell.setWorkingDirectory(work.path());
    shell.start(u"bash"_s, {u"-c"_s, dump});
    QVERIFY(shell.waitForFinished(60000));
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    const QStringList dumps = QDir(work.path()).entryList({u"tavo-books-*.dump"_s});
    QCOMPARE(dumps.size(), 1);
    // On 2 January 2026, for example, tavo-books-20260102.dump.
    QCOMPARE(dumps.first(), u"tavo-books-%1.dump"_s.arg(QDate::currentDate().toString(u"yyyyMMdd"_s)));
    const int dumped = orders();
    m_server.exec(u"safetynet"_s, u"insert into \"主体表\" (\"时间\", \"桌号\", \"合计\") values ('2026-01-03 12:00:00', '乙', 8)"_s);
    QCOMPARE(orders(), dumped + 1);
    // The command as shown has the word 日期 where the date belongs; the user puts in the real one,
    // as is done here.
    restore.replace(u"tavo-books-日期.dump"_s, dumps.first());
    shell.start(u"bash"_s, {u"-c"_s, restore});
    QVERIFY(shell.waitForFinished(60000));
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    // One order was added after the dump, so n + 1 must fall back to n: the restore replaces the
    // rows and does not add to them.
    QCOMPARE(orders(), dumped);
    // The newest order is the one from before the dump; 乙 is gone.
    QCOMPARE(m_server.scalar(u"safetynet"_s, u"select \"桌号\" from \"主体表\" order by \"编号\" desc limit 1"_s).toString(), u"甲"_s);
}

TAVO_TEST_MAIN(tst_SafetyNet)

#include "tst_safetynet.moc"
