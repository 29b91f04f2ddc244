// A till on a server that keeps selling when the server is gone: the ordering page as the
// program wires it, the server stopped under it (scripts/start-postgres.sh pause), the
// journal handed over when it is back; conflicts listed for the owner; the hand-over killed
// midway (the till with kill -9, or the server stopped) neither doubles nor drops.

#include "ADDdlg.h"
#include "BooksEvents.h"
#include "BooksTool.h"
#include "Conflictsdlg.h"
#include "DataSource.h"
#include "DBException.h"
#include "DayClose.h"
#include "DishNotes.h"
#include "DlgPrint.h"
#include "ExpenseBook.h"
#include "ExpenseControls.h"
#include "HandOver.h"
#include "JIBENdlg.h"
#include "JIBENdlg1.h"
#include "KeptCopy.h"
#include "KitchenSlips.h"
#include "Journal.h"
#include "OfflineTill.h"
#include "Operator.h"
#include "OrderActions.h"
#include "OrderingControls.h"
#include "Payment.h"
#include "PaymentShift.h"
#include "Pages.h"
#include "PgServer.h"
#include "Profile.h"
#include "RecordsControls.h"
#include "ReportList.h"
#include "TabSheet.h"
#include "TestEnv.h"
#include "tavoSet1.h"
#include "tavoView.h"

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// A guard against a hang, not a measure of speed.
constexpr int kGuardMs = 30000;
const QString kDb = u"offline"_s;

void removeFile(const QString &path)
{
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

} // namespace

class tst_Offline : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { m_server.stop(); }
    void init();
    void cleanup();

    void sellsOfflineAndHandsOver();
    void conflictsListedAndResolved();
    void everyKindHandedOverAsDone();
    void tendersAndNotesHandedOverMovesRefused();
    void tendersOfAChangedOrderAreAConflict();
    void expenseKeptOfflineHandedOverOnce();
    void journalOfAnEarlierVersionTakesExpenses();
    void killedHandOverNeitherDoublesNorDrops_data();
    void killedHandOverNeitherDoublesNorDrops();

private:
    void build();
    void click(QWidget *in, int id) const
    {
        auto *b = in->findChild<QPushButton *>(QString::number(id));
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(QString::number(id)));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void enterOrder(const QString &table, int qty)
    {
        click(m_page, 1711);
        m_page->findChild<QComboBox *>(u"1543"_s)->setEditText(table);
        OrderingControls::slotQty(m_page, 1)->setEditText(QString::number(qty));
        click(m_page, 1030);
    }
    // Settles the listed order from the list, as a cashier does; the checkout's number.
    QString settle(qint64 id)
    {
        CReportList *list = OrderingControls::orderList(m_page);
        const int row = list->FindItemData(id);
        if (row < 0)
            return u"not listed"_s;
        list->SelectRow(row);
        emit list->rowClicked();
        QString number;
        m_env->onModal([&](QDialog *d) {
            d->show(); // the checkout fills itself as it shows
            number = d->findChild<QLineEdit *>(u"number"_s)->text();
            d->hide();
            return int(QDialog::Rejected);
        });
        click(m_page, 1522);
        return number;
    }
    int journalCount(const QString &sql) const
    {
        QSqlQuery q = Database::run(*m_till->Journal().Connection(), sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
    int serverCount(const QString &sql) const { return m_server.scalar(kDb, sql).toInt(); }
    void shots(const QString &name, QWidget *w)
    {
        const QByteArray folder = qgetenv("TAVO_SHOTS");
        if (folder.isEmpty())
            return;
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            if (w->isWindow() && (w == m_window || w == m_view.get()))
                w->resize(size);
            w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(u"%1-%2x%3.png"_s.arg(name).arg(size.width()).arg(size.height())));
        }
    }

    PgServer m_server;
    QString m_url;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CJIBENdlg> m_records;
    std::unique_ptr<CTavoView> m_view; // the whole program's pages, for the expense pages
    QMainWindow *m_window = nullptr;
    CADDdlg *m_page = nullptr;
    COfflineTill *m_till = nullptr;
};

void tst_Offline::init()
{
    REQUIRE_PG(m_server);
    m_env = std::make_unique<TestEnv>();
    m_url = m_server.createDatabase(kDb);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(m_url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    m_server.exec(kDb, u"update \"单价表\" set \"单价1\" = 3.0"_s);
    DataSource::registerUserDsn(u"rovaze"_s, m_url, m_env->dir());
    Operator::set(u"小王"_s);
    QVERIFY(Profile::WriteProfileString(u"离线"_s, u"收银台"_s, u"3"_s));
    removeFile(COfflineJournal::PathFor(m_url));
    // The numbers an earlier test's books gave are none of these books'.
    OrderActions::setProvisionalNumbers({});
}

void tst_Offline::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_page = nullptr;
    m_till = nullptr;
    m_records.reset();
    m_view.reset();
    m_env.reset();
    QString failure;
    m_server.resume(&failure); // a test that failed while it was stopped
}

void tst_Offline::build()
{
    m_window = new QMainWindow;
    m_window->setStatusBar(new QStatusBar(m_window));
    m_page = new CADDdlg(m_window);
    m_window->setCentralWidget(m_page);
    m_records = std::make_unique<CJIBENdlg>();
    auto *events = new BooksEvents(m_page);
    Pages::linkOrdering(m_page, m_records.get(), nullptr, events);
    m_till = Pages::linkOffline(m_page, m_window, events);
    QVERIFY(m_till);
    m_till->SetCheckInterval(500);
    m_window->resize(1366, 768);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// The server stops in the middle of the day: the till says so once and goes on taking and
// settling orders, its own under provisional numbers; once the server is back every action is
// in the books once, each offline order under a server number with its provisional one beside.
void tst_Offline::sellsOfflineAndHandsOver()
{
    build();
    QSignalSpy copied(m_till, &COfflineTill::copyTaken);
    enterOrder(u"1号"_s, 2);
    CReportList *list = OrderingControls::orderList(m_page);
    QCOMPARE(list->GetItemCount(), 1);
    const qint64 online = list->GetItemData(0);
    QVERIFY(!OrderActions::isLocal(online));
    // The copy kept for the next time holds the open order.
    QTRY_COMPARE_WITH_TIMEOUT(journalCount(u"select count(*) from [主体表] where [编号]=%1"_s.arg(online)), 1, kGuardMs);
    // Another till's order, as this till's list shows it.
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + u"/tavo_tillchild"_s, {m_url, u"open"_s, u"1"_s});
    QVERIFY(other.waitForFinished(kGuardMs));
    const QStringList said = QString::fromUtf8(other.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(said.value(1).startsWith(u"opened "_s), qPrintable(said.join(u" / "_s)));
    const qint64 others = said.value(1).mid(7).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(list->FindItemData(others) >= 0, kGuardMs);
    QTRY_COMPARE_WITH_TIMEOUT(journalCount(u"select count(*) from [主体表] where [编号]=%1"_s.arg(others)), 1, kGuardMs);
    QTRY_COMPARE_WITH_TIMEOUT(journalCount(u"select count(*) from [离线本机单] where [编号]=%1"_s.arg(online)), 1, kGuardMs);
    auto *status = m_window->findChild<QPushButton *>(u"3801"_s);
    QVERIFY(status);
    QVERIFY(!status->isVisible());
    m_env->takeMessages();

    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    enterOrder(u"2号"_s, 3);
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::OfflineText()});
    QVERIFY(m_till->Offline());
    QCOMPARE(list->GetItemCount(), 3);
    const qint64 first = list->GetItemData(2);
    QVERIFY(OrderActions::isLocal(first));
    QCOMPARE(list->GetItemText(2, 4), u"离线单 L3-1"_s);
    enterOrder(u"5号"_s, 1);
    QCOMPARE(m_env->takeMessages(), QStringList()); // said once
    QCOMPARE(list->GetItemCount(), 4);
    const qint64 second = list->GetItemData(3);
    QCOMPARE(list->GetItemText(3, 4), u"离线单 L3-2"_s);
    // Another till's order is shown, not changed.
    QCOMPARE(settle(others), QString());
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::OtherTillText()});
    QVERIFY(list->FindItemData(others) >= 0);
    // An order of the server's this till opened, as last seen, and one of the journal's.
    QCOMPARE(settle(online), QString::number(online));
    QCOMPARE(settle(first), u"离线单 L3-1"_s);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(list->GetItemCount(), 2);
    QVERIFY(status->isVisible());
    QTRY_COMPARE(status->text(), u"离线（待补交 4 笔）"_s);
    shots(u"offline-status"_s, m_window);
    // Nothing of it reached the server.
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QCOMPARE(serverCount(u"select count(*) from \"主体表\""_s), 2);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\" where \"合计\" = 0"_s), 2);

    QTRY_VERIFY_WITH_TIMEOUT(!m_till->Offline(), kGuardMs);
    QCOMPARE(m_till->Waiting(), 0);
    QCOMPARE(m_till->Conflicts(), 0);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\""_s), 4);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\" where \"合计\" = 0"_s), 2);
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(online)).toDouble(), 6.0);
    QCOMPARE(serverCount(u"select count(*) from \"离线交接表\""_s), 4);
    const QList<QVariantList> numbers =
        m_server.rows(kDb, u"select m.\"离线单号\", o.\"扁肉数量\", o.\"合计\" from \"离线单号表\" m join \"主体表\" o "
                           "on o.\"编号\" = m.\"编号\" order by m.\"离线单号\""_s);
    QCOMPARE(numbers.size(), 2);
    QCOMPARE(numbers[0][0].toString(), u"L3-1"_s);
    QCOMPARE(numbers[0][1].toInt(), 3);
    QCOMPARE(numbers[0][2].toDouble(), 9.0);
    QCOMPARE(numbers[1][0].toString(), u"L3-2"_s);
    QCOMPARE(numbers[1][2].toDouble(), 0.0);
    // The open orders are listed under their server numbers now, the one opened offline with
    // its provisional number beside; so are today's orders on the records page.
    const auto serverNumber = [&](const QString &provisional) {
        return m_server.scalar(kDb, u"select \"编号\" from \"离线单号表\" where \"离线单号\" = '%1'"_s.arg(provisional)).toLongLong();
    };
    const qint64 secondOnServer = serverNumber(u"L3-2"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), 2, kGuardMs);
    QCOMPARE(list->GetItemData(0), others);
    QCOMPARE(list->GetItemText(0, 4), QString::number(others));
    QCOMPARE(list->GetItemData(1), secondOnServer);
    QCOMPARE(list->GetItemText(1, 4), u"%1（离线单 L3-2）"_s.arg(secondOnServer));
    QVERIFY(second != secondOnServer);
    CReportList *today = RecordsControls::todayList(m_records.get());
    QTRY_VERIFY_WITH_TIMEOUT(today->FindItemData(serverNumber(u"L3-1"_s)) >= 0, kGuardMs);
    QCOMPARE(today->GetItemText(today->FindItemData(serverNumber(u"L3-1"_s)), 0),
             u"%1（离线单 L3-1）"_s.arg(serverNumber(u"L3-1"_s)));
    QTRY_VERIFY(!status->isVisible());
    // The day close too: the open order handed over with its provisional number beside.
    const DayFigures day = CDayClose(Database::open(m_url)).Read(QDate::currentDate(), QString(), CDayClose::ReadNames());
    QStringList openNumbers;
    for (const ReportSection &section : CDayClose::Report(day, std::nullopt, std::nullopt))
        if (section.title == u"未结账"_s)
            for (const auto &row : section.rows)
                openNumbers << row.at(1).text;
    QVERIFY2(openNumbers.contains(u"%1（离线单 L3-2）"_s.arg(secondOnServer)), qPrintable(openNumbers.join(u" / "_s)));
    QVERIFY2(openNumbers.contains(QString::number(others)), qPrintable(openNumbers.join(u" / "_s)));
}

// The books changed an order while the till settled it offline: the action is not forced
// but listed, with what the till did and what the books hold; the owner applies one anyway
// and drops the other, and both are in the change record.
void tst_Offline::conflictsListedAndResolved()
{
    build();
    enterOrder(u"1号"_s, 1);
    enterOrder(u"2号"_s, 2);
    enterOrder(u"3号"_s, 3);
    CReportList *list = OrderingControls::orderList(m_page);
    const qint64 a = list->GetItemData(0), b = list->GetItemData(1), c = list->GetItemData(2);
    QTRY_COMPARE_WITH_TIMEOUT(journalCount(u"select count(*) from [主体表]"_s), 3, kGuardMs);
    m_till->SetCheckInterval(3600000);
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    QCOMPARE(settle(a), QString::number(a));
    QCOMPARE(settle(b), QString::number(b));
    QCOMPARE(settle(c), QString::number(c));
    QVERIFY(m_till->Offline());
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::OfflineText()});
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    // Meanwhile another till settled a and changed b.
    QVERIFY(m_server.exec(kDb, u"update \"主体表\" set \"合计\" = 4.5, \"桌号\" = '老板' where \"编号\" = %1"_s.arg(a)));
    QVERIFY(m_server.exec(kDb, u"update \"主体表\" set \"扁肉数量\" = 7 where \"编号\" = %1"_s.arg(b)));
    // tavo-books check on this till's account says what waits.
    const BooksLocation books = BooksLocation::parse(m_url, QDir::currentPath());
    BooksTool::Result checked = BooksTool::check(books);
    QVERIFY2(checked.ok && checked.message.contains(u"3 笔待补交，0 笔离线冲突待处理"_s), qPrintable(checked.message));
    m_till->CheckNow();
    QTRY_VERIFY_WITH_TIMEOUT(!m_till->Offline(), kGuardMs);
    QCOMPARE(m_till->Conflicts(), 2);
    checked = BooksTool::check(books);
    QVERIFY2(checked.ok && checked.message.contains(u"0 笔待补交，2 笔离线冲突待处理"_s), qPrintable(checked.message));
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(c)).toDouble(), 9.0);
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(a)).toDouble(), 4.5);
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(b)).toDouble(), 0.0);
    auto *status = m_window->findChild<QPushButton *>(u"3801"_s);
    QTRY_VERIFY(status->isVisible());
    QVERIFY2(status->text().contains(u"离线冲突 2 笔"_s), qPrintable(status->text()));

    QStringList listed;
    m_env->onModal([&](QDialog *d) {
        auto *dialog = qobject_cast<COfflineConflictsDlg *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        d->show();
        auto *rows = d->findChild<CReportList *>(u"3811"_s);
        for (int r = 0; r < rows->GetItemCount(); ++r)
            listed << rows->GetItemText(r, 1) + u" | "_s + rows->GetItemText(r, 2);
        shots(u"offline-conflicts"_s, d);
        // b: as the till did it; a: dropped.
        rows->SelectRow(rows->FindItemData(rows->GetItemData(1)));
        click(d, 3812);
        rows->SelectRow(0);
        click(d, 3813);
        listed << QString::number(rows->GetItemCount());
        click(d, 3814);
        return d->result();
    });
    QTest::mouseClick(status, Qt::LeftButton);
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(listed.size(), 3);
    QVERIFY2(listed[0].startsWith(u"结账 编号 %1"_s.arg(a)) && listed[0].contains(u"已结账，合计 4.5 元"_s), qPrintable(listed[0]));
    QVERIFY2(listed[1].startsWith(u"结账 编号 %1"_s.arg(b)) && listed[1].contains(u"已被别的收银台改过"_s), qPrintable(listed[1]));
    QCOMPARE(listed[2], u"0"_s);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(m_till->Conflicts(), 0);
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(b)).toDouble(), 6.0);
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(a)).toDouble(), 4.5);
    QCOMPARE(m_server.rows(kDb, u"select \"操作\", \"记录\" from \"操作记录表\" where \"操作\" like '离线冲突%' order by \"编号\""_s),
             (QList<QVariantList>{{u"离线冲突：照样应用"_s, b}, {u"离线冲突：放弃"_s, a}}));
    QCOMPARE(serverCount(u"select count(*) from \"离线交接表\""_s), 3);
    QTRY_VERIFY(!status->isVisible());
    checked = BooksTool::check(books);
    QVERIFY2(checked.ok && checked.message.contains(u"本机的离线账已全部补交"_s), qPrintable(checked.message));
}

// Every kind of action on the orders, taken offline on the journal's own orders and on one
// of the server's (extra dishes picked before and while modifying, a settle undone, a
// correction, both deletions): after the hand-over the books hold what the journal holds,
// each order under its server number.
void tst_Offline::everyKindHandedOverAsDone()
{
    // One open order of the server's, in the copy the till keeps.
    const Database::Handle server = Database::open(m_url);
    COrderBook online(server);
    OrderForm form;
    form.qty[1] = 1;
    form.price[1] = 3.0;
    const qint64 serverOrder = online.Open(form, u"小王"_s, u"9号"_s, 0, QDateTime::currentDateTime()).order.number;
    const QString path = QDir(m_env->dir()).filePath(u"kinds.uvu"_s);
    COfflineJournal journal(COfflineJournal::OpenFile(path, true));
    QVERIFY(KeptCopy::Take(server, journal.Connection()));
    COrderBook book(journal.Connection());
    book.SetJournal([&](const QString &kind, const QJsonObject &action) { journal.Append(kind, action); });
    const QDateTime now = QDateTime::currentDateTime();

    PickedExtras picked;
    picked.qty[1][2] = 2;
    picked.price[1][2] = 1.5;
    picked.qty[2][5] = 1;
    picked.price[2][5] = 4.0;
    const auto pick = book.PickExtras(0, std::nullopt, picked, now); // while entering
    QVERIFY(pick && OrderActions::isLocal(pick->key));
    OrderForm withExtras = form;
    withExtras.qty[1] = 2;
    withExtras.price[37] = pick->sum;
    const qint64 first = book.Open(withExtras, u"小王"_s, u"1号"_s, pick->key, now).order.number;
    auto settled = book.Settle(first, withExtras, u"小李"_s, 13.0);
    QVERIFY(settled);
    QVERIFY(book.UndoSettle(*settled)); // back, with its extra dishes under their numbers
    picked.qty[1][2] = 3; // modifying: the pair in place, the order's other-dishes amount
    QVERIFY(book.PickExtras(pick->key, first, picked, now));
    form.qty[1] = 5;
    QVERIFY(book.Modify(first, form, u"小李"_s, u"2号"_s));
    const qint64 second = book.Open(form, u"小王"_s, u"3号"_s, 0, now).order.number;
    QVERIFY(book.Delete(second));
    const qint64 third = book.Open(form, u"小王"_s, u"4号"_s, 0, now).order.number;
    QVERIFY(book.Settle(third, form, u"小王"_s, 15.0));
    form.qty[1] = 6;
    QVERIFY(book.Correct(third, form, u"小王"_s, 18.0));
    const qint64 fourth = book.Open(form, u"小王"_s, u"5号"_s, 0, now).order.number;
    QVERIFY(book.Settle(fourth, form, u"小王"_s, 18.0));
    QVERIFY(book.DeleteSettled(fourth));
    form.qty[1] = 7;
    QVERIFY(book.Modify(serverOrder, form, u"小王"_s, u"10号"_s));
    QCOMPARE(journal.Count(COfflineJournal::kWaiting), 15);

    const HandOver::Result r = HandOver::Run(journal, server);
    QCOMPARE(r.applied, 15);
    QCOMPARE(r.conflicts, 0);
    QVERIFY(r.finished);
    // The books hold what the journal holds, order by order.
    const auto number = [&](qint64 local) { return journal.ServerNumber(u"order"_s, local); };
    QVERIFY(number(first) > 0 && number(second) > 0 && number(third) > 0 && number(fourth) > 0);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\""_s), 3);
    for (const auto &[local, onServer] : {std::pair{first, number(first)}, {third, number(third)}, {serverOrder, serverOrder}}) {
        const std::optional<OrderRow> mine = book.Find(local);
        const std::optional<OrderRow> theirs = online.Find(onServer);
        QVERIFY(mine && theirs);
        QCOMPARE(theirs->table, mine->table);
        QCOMPARE(theirs->total, mine->total);
        for (int slot = 1; slot <= 38; ++slot) {
            QCOMPARE(theirs->qty[slot], mine->qty[slot]);
            QCOMPARE(theirs->price[slot], mine->price[slot]);
        }
        QCOMPARE(online.TableOf(onServer), book.TableOf(local));
    }
    QCOMPARE(online.TableOf(number(first)), u"2号"_s);
    QCOMPARE(online.TableOf(serverOrder), u"10号"_s);
    const ExtraPair extras = online.ExtrasOf(number(first));
    QVERIFY(extras.first && extras.second);
    QCOMPARE(extras.first->qty[2], 3);
    QCOMPARE(extras.second->qty[5], 1);
    QCOMPARE(online.Find(number(first))->price[37], book.Find(first)->price[37]);
    QVERIFY(!online.Find(number(second)) && !online.Find(number(fourth)));
    QCOMPARE(online.Find(number(third))->total, 18.0);
    QCOMPARE(serverCount(u"select count(*) from \"暂存表\""_s), 2);
    // The change record has the modifications, the undo, the correction and both deletions.
    QCOMPARE(serverCount(u"select count(*) from \"操作记录表\""_s), 6);
}

// Offline the checkout takes cash 20 and the rest by 微信, a dish is noted, and a move of an
// order is refused with its reason (never kept in the journal alone); once
// the server is back the tenders and the note are in the books once, under the server's
// number, and nothing is left behind as "未记收款".
void tst_Offline::tendersAndNotesHandedOverMovesRefused()
{
    build();
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    // 2号 with a note on its first dish.
    click(m_page, 1711);
    m_page->findChild<QComboBox *>(u"1543"_s)->setEditText(u"2号"_s);
    OrderingControls::slotQty(m_page, 1)->setEditText(u"3"_s);
    QTest::mouseClick(OrderingControls::slotQty(m_page, 1)->lineEdit(), Qt::LeftButton);
    m_env->onModal([](QDialog *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>())
            box->setChecked(box->text() == u"不要辣"_s);
        d->findChild<QLineEdit *>(u"3506"_s)->setText(u"少盐"_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        return d->result();
    });
    click(m_page, 3501);
    QCOMPARE(m_env->pendingModals(), 0);
    click(m_page, 1030);
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::OfflineText()});
    QVERIFY(m_till->Offline());
    enterOrder(u"5号"_s, 10); // 30 元
    CReportList *list = OrderingControls::orderList(m_page);
    QCOMPARE(list->GetItemCount(), 2);
    const qint64 noted = list->GetItemData(0), paid = list->GetItemData(1);
    QVERIFY(OrderActions::isLocal(noted) && OrderActions::isLocal(paid));
    QCOMPARE(CDishNotes(m_till->Journal().Connection()).Read(noted).slot[1], u"不要辣，少盐"_s);

    // A move of the noted order: refused, the books of the journal as they were.
    list->SelectRow(list->FindItemData(noted));
    emit list->rowClicked();
    m_env->onModal([](QDialog *d) {
        d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"7号"_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
        return d->result();
    });
    click(m_page, 3601);
    QCOMPARE(m_env->pendingModals(), 0);
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::MoveRefusedText()});
    QCOMPARE(journalCount(u"select count(*) from [PASSWORD] where [USER]='7号'"_s), 0);
    QCOMPARE(journalCount(u"select count(*) from [离线日志表] where [种类]='move'"_s), 0);
    click(m_page, 1711); // leave the loaded order

    // The administrator's lists of the books, kept as the server last showed them: a way of
    // payment or a quick note changed here would never reach the books, so it is refused too.
    const Database::Handle journal = m_till->Journal().Connection();
    for (const auto &change : std::vector<std::function<void()>>{
             [&] { CPayments(journal).AddWay(u"美团"_s); },
             [&] { CDishNotes(journal).SetQuickNotes({u"少冰"_s}); }}) {
        try {
            change();
            QFAIL("a list of the books was changed offline");
        } catch (const CDBException &e) {
            QVERIFY2(e.m_strError.contains(COfflineJournal::RefusedText()), qPrintable(e.m_strError));
        }
    }
    QCOMPARE(journalCount(u"select count(*) from [收款方式表] where [名称]='美团'"_s), 0);
    QCOMPARE(journalCount(u"select count(*) from [口味备注表] where [备注]='少冰'"_s), 0);

    // The checkout: 20 in cash, the rest by 微信.
    list->SelectRow(list->FindItemData(paid));
    emit list->rowClicked();
    bool ran = false;
    m_env->onModal([&](QDialog *dialog) {
        auto *d = qobject_cast<CDlgPrint *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        ran = true;
        d->show();
        QTest::keyClicks(d->findChild<QLineEdit *>(u"1278"_s), u"20"_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3401"_s), Qt::LeftButton); // 现金
        QTest::mouseClick(d->findChild<QPushButton *>(u"3402"_s), Qt::LeftButton); // 微信
        QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);    // 关闭
        return d->result();
    });
    click(m_page, 1522);
    QVERIFY(ran);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(journalCount(u"select count(*) from [离线日志表] where [种类]='tenders' and [状态]='待交'"_s), 1);
    QCOMPARE(m_till->Waiting(), 4);

    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(!m_till->Offline(), kGuardMs);
    QCOMPARE(m_till->Waiting(), 0);
    QCOMPARE(m_till->Conflicts(), 0);
    const qint64 paidOnServer = m_till->Journal().ServerNumber(u"order"_s, paid);
    const qint64 notedOnServer = m_till->Journal().ServerNumber(u"order"_s, noted);
    QVERIFY(paidOnServer > 0 && notedOnServer > 0 && !OrderActions::isLocal(paidOnServer));
    QCOMPARE(m_server.rows(kDb, u"select \"单号\", \"方式\", \"金额\", \"实收\", \"找零\", \"桌位\" from \"收款表\" order by \"编号\""_s),
             (QList<QVariantList>{{paidOnServer, u"现金"_s, 20.0, 20.0, 0.0, u"5号"_s},
                                  {paidOnServer, u"微信"_s, 10.0, 10.0, 0.0, u"5号"_s}}));
    QCOMPARE(m_server.rows(kDb, u"select \"单号\", \"位置\", \"备注\" from \"点菜备注表\" order by \"位置\""_s),
             (QList<QVariantList>{{notedOnServer, 1, u"不要辣，少盐"_s}}));
    QCOMPARE(m_server.scalar(kDb, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(paidOnServer)).toDouble(), 30.0);
    QCOMPARE(serverCount(u"select count(*) from \"离线交接表\""_s), 4);
    // Read back as the checkout's record: paid in full.
    const auto record = CPayments(Database::open(m_url)).Of(paidOnServer);
    QVERIFY(record);
    QCOMPARE(record->Paid(), 30.0);
}

// The books changed an order the till settled and took tenders for offline: neither the
// settle nor its tenders is forced; both are listed, and applied when the owner says so, the
// tenders against the server's order. A 交班 offline is refused with its reason.
void tst_Offline::tendersOfAChangedOrderAreAConflict()
{
    const Database::Handle server = Database::open(m_url);
    COrderBook online(server);
    OrderForm form;
    form.qty[1] = 4;
    form.price[1] = 3.0;
    const qint64 order = online.Open(form, u"小王"_s, u"6号"_s, 0, QDateTime::currentDateTime()).order.number;
    const QString path = QDir(m_env->dir()).filePath(u"tenders.uvu"_s);
    COfflineJournal journal(COfflineJournal::OpenFile(path, true));
    QVERIFY(KeptCopy::Take(server, journal.Connection()));
    COrderBook book(journal.Connection());
    book.SetJournal([&](const QString &kind, const QJsonObject &action) { journal.Append(kind, action); });
    const Database::Connection *journalDb = journal.Connection().get();
    OrderActions::setJournalHook([&](const Database::Connection &db, const QString &kind, const QJsonObject &action) {
        if (&db == journalDb)
            journal.Append(kind, action);
    });
    QVERIFY(book.Settle(order, form, u"小李"_s, 12.0));
    OrderPayment paid;
    paid.order = order;
    paid.table = u"6号"_s;
    paid.who = u"小李"_s;
    paid.time = QDateTime::currentDateTime();
    paid.tenders = {{u"现金"_s, 5.0, 10.0, 5.0}, {u"微信"_s, 7.0, 7.0, 0.0}};
    QVERIFY(CPayments(journal.Connection()).Record(paid));
    OrderActions::setJournalHook({});
    QCOMPARE(journal.Count(COfflineJournal::kWaiting), 2);
    // Meanwhile another till added a dish.
    form.qty[1] = 5;
    QVERIFY(online.Modify(order, form, u"小王"_s, u"6号"_s));

    const HandOver::Result r = HandOver::Run(journal, server);
    QCOMPARE(r.applied, 0);
    QCOMPARE(r.conflicts, 2);
    QCOMPARE(serverCount(u"select count(*) from \"收款表\""_s), 0);
    const std::vector<COfflineJournal::Entry> conflicts = journal.Entries(COfflineJournal::kConflict);
    QCOMPARE(conflicts.size(), size_t(2));
    QCOMPARE(conflicts[1].kind, OrderActions::kTenders);
    const QString described = HandOver::Describe(conflicts[1]);
    QVERIFY2(described.startsWith(u"收款 编号 %1"_s.arg(order)) && described.contains(u"现金 5.0 元、微信 7.0 元"_s),
             qPrintable(described));
    QVERIFY2(conflicts[1].note.contains(u"已被别的收银台改过"_s), qPrintable(conflicts[1].note));
    // The tenders before their settle: still nothing to pay.
    QString why;
    QVERIFY(!HandOver::ApplyAnyway(journal, server, conflicts[1].seq, &why));
    QCOMPARE(serverCount(u"select count(*) from \"收款表\""_s), 0);
    QVERIFY(HandOver::ApplyAnyway(journal, server, conflicts[0].seq, &why));
    QVERIFY2(HandOver::ApplyAnyway(journal, server, conflicts[1].seq, &why), qPrintable(why));
    QCOMPARE(m_server.rows(kDb, u"select \"单号\", \"方式\", \"金额\", \"实收\", \"找零\" from \"收款表\" order by \"编号\""_s),
             (QList<QVariantList>{{order, u"现金"_s, 5.0, 10.0, 5.0}, {order, u"微信"_s, 7.0, 7.0, 0.0}}));
    QCOMPARE(journal.Count(COfflineJournal::kConflict), 0);

    // A shift handed over offline never stays in the journal alone.
    build();
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    enterOrder(u"1号"_s, 1);
    QVERIFY(m_till->Offline());
    try {
        CShifts(m_till->Journal().Connection()).Record(u"小王"_s, 0.0, 0.0, QDateTime::currentDateTime(), CDayClose::Names());
        QFAIL("a shift was kept offline");
    } catch (const CDBException &e) {
        QCOMPARE(e.m_strError, COfflineTill::ShiftRefusedText());
    }
    QCOMPARE(journalCount(u"select count(*) from [离线日志表] where [种类]='shift'"_s), 0);
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(!m_till->Offline(), kGuardMs);
}

// An expense entered on "支出记账" while the server is away is kept in the journal with its
// entry and shown on "支出情况"; a change or deletion of it is refused with its reason; once the
// server is back the expense is in the books once, with its amounts, under the server's number.
void tst_Offline::expenseKeptOfflineHandedOverOnce()
{
    m_view = std::make_unique<CTavoView>(Pages::factory());
    m_view->resize(1366, 740);
    m_view->OnInitialUpdate();
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_till = m_view->page(CTavoView::Ordering)->findChild<COfflineTill *>();
    QVERIFY(m_till);
    m_till->SetCheckInterval(500);
    auto *entry = static_cast<CADDdlg1 *>(m_view->page(CTavoView::ExpenseEntry));
    auto *records = static_cast<CJIBENdlg1 *>(m_view->page(CTavoView::ExpenseRecords));
    const auto type = [](QComboBox *box, const QString &text) {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    };
    const auto amountBox = [&](int item) { return ExpenseControls::control<QComboBox>(entry, CADDdlg1::AmountId(item)); };
    const auto countBox = [&](int item) { return ExpenseControls::control<QComboBox>(entry, CADDdlg1::CountId(item)); };
    const auto press = [](QWidget *page, int id) {
        QPushButton *b = ExpenseControls::button(page, id);
        QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(QString::number(id)));
        QTest::mouseClick(b, Qt::LeftButton);
    };

    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    m_view->tabSheet()->SelectPage(CTavoView::ExpenseEntry);
    QTest::mouseClick(ExpenseControls::noteBox(entry), Qt::LeftButton);
    ExpenseControls::noteBox(entry)->insert(u"早市进货"_s); // as an input method hands it over
    type(amountBox(1), u"12.5"_s);
    type(countBox(1), u"3"_s);
    type(amountBox(33), u"7.3"_s);
    press(entry, 1273);
    QCOMPARE(m_env->takeMessages(), QStringList{COfflineTill::OfflineText()});
    QVERIFY(m_till->Offline());
    QCOMPARE(journalCount(u"select count(*) from [离线日志表] where [种类]='expense' and [状态]='待交'"_s), 1);
    QCOMPARE(journalCount(u"select count(*) from [支出表]"_s), 1);
    const qint64 local = journalCount(u"select [名称A] from [支出表]"_s);
    QCOMPARE(journalCount(u"select count(*) from [支出表] where [名称1]=3 and [名称33]=12.5 and [其它7]=7.3 and [其它13]=19.8"_s), 1);
    const COfflineJournal::Entry kept = m_till->Journal().Entries(COfflineJournal::kWaiting).at(0);
    QCOMPARE(HandOver::Describe(kept).left(4), u"记入支出"_s);
    QVERIFY2(HandOver::Describe(kept).contains(u"19.8 元，早市进货"_s), qPrintable(HandOver::Describe(kept)));
    // Shown where the expenses are listed, as the journal holds it.
    m_view->tabSheet()->SelectPage(CTavoView::ExpenseRecords);
    CReportList *list = ExpenseControls::expenseList(records);
    QCOMPARE(list->GetItemCount(), 1);
    QCOMPARE(list->GetItemText(0, 0).toLongLong(), local);
    shots(u"offline-expenses"_s, m_view.get());

    // Changing it: refused with the reason, the row as it was.
    {
        const QModelIndex index = list->model()->index(0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    press(records, 1780);
    QCOMPARE(m_view->tabSheet()->currentPage(), int(CTavoView::ExpenseEntry));
    type(amountBox(1), u"20"_s);
    press(entry, 1275);
    QStringList said = m_env->takeMessages();
    QVERIFY2(said.size() == 1 && said.at(0).contains(COfflineJournal::ExpenseRefusedText()), qPrintable(said.join(u'|')));
    // And deleting it.
    m_view->tabSheet()->SelectPage(CTavoView::ExpenseRecords);
    {
        const QModelIndex index = list->model()->index(0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    press(records, 1014);
    said = m_env->takeMessages();
    QVERIFY2(said.size() == 1 && said.at(0).contains(COfflineJournal::ExpenseRefusedText()), qPrintable(said.join(u'|')));
    QCOMPARE(journalCount(u"select count(*) from [支出表] where [名称33]=12.5 and [其它13]=19.8"_s), 1);
    // A row written beside the expense book carries no entry: refused as well.
    try {
        Database::run(*m_till->Journal().Connection(), u"update [支出表] set [其它13]=1"_s);
        QFAIL("an expense was changed offline");
    } catch (const CDBException &e) {
        QVERIFY2(e.m_strError.contains(COfflineJournal::ExpenseRefusedText()), qPrintable(e.m_strError));
    }
    // And a new one written without its entry, alone or in a transaction: refused at its
    // commit, never kept alone.
    const Database::Handle journalDb = m_till->Journal().Connection();
    const QString bare = u"insert into [支出表] ([名称B],[其它13]) values ('2027-01-04 10:00:00', 5)"_s;
    for (const bool inTransaction : {false, true}) {
        try {
            if (inTransaction) {
                CTransaction tx(journalDb);
                Database::run(*journalDb, bare);
                tx.Commit();
            } else {
                Database::run(*journalDb, bare);
            }
            QFAIL("an expense was kept offline without its entry");
        } catch (const CDBException &e) {
            QVERIFY2(e.m_strError.contains(u"FOREIGN KEY"_s), qPrintable(e.m_strError));
        }
    }
    QCOMPARE(journalCount(u"select count(*) from [支出表]"_s), 1);
    QCOMPARE(m_till->Waiting(), 1);

    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(!m_till->Offline(), kGuardMs);
    QCOMPARE(m_till->Waiting(), 0);
    QCOMPARE(m_till->Conflicts(), 0);
    const qint64 onServer = m_till->Journal().ServerNumber(u"expense"_s, local);
    QVERIFY(onServer > 0);
    QCOMPARE(m_server.rows(kDb, u"select \"名称A\", \"名称C\", \"名称1\", \"名称33\", \"其它1\", \"其它7\", \"其它13\" from \"支出表\""_s),
             (QList<QVariantList>{{onServer, u"早市进货"_s, 3, 12.5, 0, 7.3, 19.8}}));
    QCOMPARE(m_server.scalar(kDb, u"select cast(\"名称B\" as date) from \"支出表\""_s).toDate(), QDate::currentDate());
    QCOMPARE(serverCount(u"select count(*) from \"离线交接表\""_s), 1);
    // Back on the server, "刷新本月" lists the books' expense under its number.
    m_view->tabSheet()->SelectPage(CTavoView::ExpenseRecords);
    press(records, 1016);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(list->GetItemCount(), 1);
    QCOMPARE(list->GetItemText(0, 0).toLongLong(), onServer);
    // The next copy kept for offline no longer holds it: it is in the books.
    QTRY_COMPARE_WITH_TIMEOUT(journalCount(u"select count(*) from [支出表]"_s), 0, kGuardMs);
}

// A journal made when every expense was refused offline takes a new one, with its entry, once
// it is opened again; a change is refused with the expense's own reason.
void tst_Offline::journalOfAnEarlierVersionTakesExpenses()
{
    const QString path = QDir(m_env->dir()).filePath(u"earlier.uvu"_s);
    {
        const Database::Handle db = COfflineJournal::OpenFile(path, true);
        for (const QString &sql : {u"drop trigger [离线记支出]"_s, u"drop trigger [离线记支出_日志]"_s, u"drop table [离线支出表]"_s,
                                   u"drop trigger [离线不记_支出表_update]"_s, u"drop trigger [离线不记_支出表_delete]"_s})
            Database::run(*db, sql);
        for (const QString &event : {u"insert"_s, u"update"_s, u"delete"_s})
            Database::run(*db, u"create trigger [离线不记_支出表_%1] before %1 on [支出表] begin select raise(abort, '%2'); end"_s
                                   .arg(event, COfflineJournal::RefusedText()));
    }
    COfflineJournal journal(COfflineJournal::OpenFile(path));
    const Database::Connection *journalDb = journal.Connection().get();
    OrderActions::setJournalHook([&](const Database::Connection &db, const QString &kind, const QJsonObject &action) {
        if (&db == journalDb)
            journal.Append(kind, action);
    });
    DataSource::useInThisProcess(u"rovaze"_s, path);
    {
        CtavoSet1 set;
        CExpenseBook book(set);
        ExpenseForm form;
        form.time = QDateTime::currentDateTime();
        form.amount[2] = 8.5;
        const qint64 number = book.Add(form);
        QVERIFY(number > 0);
        QCOMPARE(journal.Count(COfflineJournal::kWaiting), 1);
        QCOMPARE(CExpenseBook::RowFrom(journal.Entries(COfflineJournal::kWaiting).at(0).action).amount[2], 8.5);
        form.amount[2] = 9.0;
        try {
            book.Modify(number, form);
            QFAIL("an expense was changed offline");
        } catch (const CDBException &e) {
            QVERIFY2(e.m_strError.contains(COfflineJournal::ExpenseRefusedText()), qPrintable(e.m_strError));
        }
        QCOMPARE(book.Find(number)->amount[2], 8.5);
    }
    OrderActions::setJournalHook({});
    DataSource::useInThisProcess(u"rovaze"_s, m_url);
    const HandOver::Result r = HandOver::Run(journal, Database::open(m_url));
    QCOMPARE(r.applied, 1);
    QCOMPARE(m_server.rows(kDb, u"select \"名称34\", \"其它13\" from \"支出表\""_s), (QList<QVariantList>{{8.5, 8.5}}));
}

void tst_Offline::killedHandOverNeitherDoublesNorDrops_data()
{
    QTest::addColumn<QString>("killed");
    QTest::newRow("till killed") << u"till"_s;
    QTest::newRow("server stopped") << u"server"_s;
}

// Eighty actions of a till (thirty orders opened offline, twenty of them settled with their
// tenders, ten expenses) handed over by a process that is killed with SIGKILL, or whose server is stopped, at moments spread
// over the hand-over, and started again until it finishes: the books hold each once.
void tst_Offline::killedHandOverNeitherDoublesNorDrops()
{
    QFETCH(QString, killed);
    const QString path = QDir(m_env->dir()).filePath(u"journal.uvu"_s);
    {
        // The shared connection, that the expense book's recordset finds too.
        COfflineJournal journal(COfflineJournal::OpenFile(path));
        COrderBook book(journal.Connection());
        book.SetJournal([&](const QString &kind, const QJsonObject &action) { journal.Append(kind, action); });
        // Each order with a note of its own, as the ordering page's companion writes it.
        struct Noting : OrderCompanion
        {
            void Within(Action action, const COrderBook &on, qint64 id) override
            {
                if (action != Action::Opened)
                    return;
                const qint32 qty = on.Find(id)->qty[1];
                OrderNotes notes;
                notes.slot[1] = u"份%1"_s.arg(qty);
                CDishNotes(on.Connection()).Write(id, notes);
                // What the kitchen was sent, and a slip the printer has not taken yet.
                KitchenLine line;
                line.place = 1;
                line.name = u"扁肉"_s;
                line.qty = line.change = qty;
                const CKitchenSlips kitchen(on.Connection());
                kitchen.SetSent(id, {line}, QString());
                KitchenSlip slip;
                slip.order = id;
                slip.till = u"3"_s;
                slip.printer = u"厨房"_s;
                slip.lines = {line};
                kitchen.Queue(slip);
            }
        } noting;
        book.SetCompanion(&noting);
        const Database::Connection *journalDb = journal.Connection().get();
        OrderActions::setJournalHook([&](const Database::Connection &db, const QString &kind, const QJsonObject &action) {
            if (&db == journalDb)
                journal.Append(kind, action);
        });
        // The expense book writes where the data source points: the journal, as offline.
        DataSource::useInThisProcess(u"rovaze"_s, path);
        CtavoSet1 expenseSet;
        CExpenseBook expenses(expenseSet);
        QCOMPARE(expenseSet.Connection().get(), journalDb);
        std::vector<qint64> opened;
        for (int i = 0; i < 30; ++i) {
            OrderForm form;
            form.qty[1] = i + 1;
            form.price[1] = 3.0;
            opened.push_back(book.Open(form, u"小王"_s, u"%1号"_s.arg(i % 12 + 1), 0, QDateTime::currentDateTime()).order.number);
            if (i % 3 != 2) {
                QVERIFY(book.Settle(opened.back(), form, u"小王"_s, 3.0 * (i + 1)));
                // Two tenders: 2 in cash, the rest by 微信.
                OrderPayment paid;
                paid.order = opened.back();
                paid.table = u"%1号"_s.arg(i % 12 + 1);
                paid.who = u"小王"_s;
                paid.time = QDateTime::currentDateTime();
                paid.tenders = {{u"现金"_s, 2.0, 2.0, 0.0}, {u"微信"_s, 3.0 * (i + 1) - 2.0, 3.0 * (i + 1) - 2.0, 0.0}};
                QVERIFY(CPayments(journal.Connection()).Record(paid));
            }
            // Every third action an expense of i + 1 元 for i + 1 of item 1.
            if (i % 3 == 0) {
                ExpenseForm spent;
                spent.time = QDateTime::currentDateTime();
                spent.note = u"进货%1"_s.arg(i + 1);
                spent.count[1] = i + 1;
                spent.amount[1] = i + 1;
                QVERIFY(expenses.Add(spent) > 0);
            }
        }
        OrderActions::setJournalHook({});
        DataSource::useInThisProcess(u"rovaze"_s, m_url);
        QCOMPARE(journal.Count(COfflineJournal::kWaiting), 80);
    }
    int midway = 0; // runs that ended with part of the journal handed over
    bool finished = false;
    QRandomGenerator random(killed.size());
    for (int round = 0; round < 60 && !finished; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + u"/tavo_handoverchild"_s, {m_url, path});
        QVERIFY(child.waitForStarted(kGuardMs));
        QTest::qWait(killed == u"till"_s ? 20 + int(random.bounded(200)) : 5 + int(random.bounded(120)));
        if (killed == u"till"_s) {
            // Only a child still running (a pid of 0 would name this whole group).
            if (const qint64 pid = child.processId(); pid > 0 && child.state() == QProcess::Running)
                ::kill(pid_t(pid), SIGKILL);
        } else {
            QString failure;
            QVERIFY2(m_server.pause(&failure), qPrintable(failure));
        }
        if (child.state() != QProcess::NotRunning)
            QVERIFY(child.waitForFinished(kGuardMs));
        if (killed == u"server"_s) {
            QString failure;
            QVERIFY2(m_server.resume(&failure), qPrintable(failure));
        }
        finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        COfflineJournal journal(COfflineJournal::OpenFile(path, true));
        const int waiting = journal.Count(COfflineJournal::kWaiting);
        if (!finished && waiting > 0 && waiting < 80)
            ++midway;
        if (waiting == 0)
            finished = true;
    }
    QVERIFY(finished);
    QVERIFY2(midway >= 1, qPrintable(QString::number(midway)));
    // Once more, for good measure: nothing is applied again.
    QProcess again;
    again.start(QCoreApplication::applicationDirPath() + u"/tavo_handoverchild"_s, {m_url, path});
    QVERIFY(again.waitForFinished(kGuardMs));
    QCOMPARE(again.readAllStandardOutput().trimmed(), QByteArray("done 0 0 0"));

    QCOMPARE(serverCount(u"select count(*) from \"主体表\""_s), 30);
    QCOMPARE(serverCount(u"select count(distinct \"扁肉数量\") from \"主体表\""_s), 30);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\" where \"合计\" = 3.0 * \"扁肉数量\""_s), 20);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\" where \"合计\" = 0"_s), 10);
    QCOMPARE(serverCount(u"select count(*) from \"PASSWORD\""_s), 10);
    QCOMPARE(serverCount(u"select count(*) from \"离线交接表\""_s), 110); // and the 30 slips
    // Each expense once, with its amounts, under a number of the server's.
    QCOMPARE(serverCount(u"select count(*) from \"支出表\""_s), 10);
    QCOMPARE(serverCount(u"select count(distinct \"名称1\") from \"支出表\" where \"名称33\" = \"名称1\" "
                         "and \"其它13\" = \"名称33\" and \"名称C\" = '进货' || \"名称1\""_s),
             10);
    QCOMPARE(serverCount(u"select count(distinct \"离线单号\") from \"离线单号表\""_s), 30);
    // Each settled order's two tenders once, against its server number; no settle left unpaid.
    QCOMPARE(serverCount(u"select count(*) from \"收款表\""_s), 40);
    QCOMPARE(serverCount(u"select count(*) from \"收款表\" where \"方式\" = '现金' and \"金额\" = 2"_s), 20);
    QCOMPARE(serverCount(u"select count(*) from \"主体表\" o where o.\"合计\" > 0 and o.\"合计\" = "
                         "(select sum(t.\"金额\") from \"收款表\" t where t.\"单号\" = o.\"编号\")"_s),
             20);
    // Each order's note once, against its server number.
    QCOMPARE(serverCount(u"select count(*) from \"点菜备注表\""_s), 30);
    QCOMPARE(serverCount(u"select count(*) from \"点菜备注表\" n join \"主体表\" o on o.\"编号\" = n.\"单号\" "
                         "where n.\"位置\" = 1 and n.\"备注\" = '份' || o.\"扁肉数量\""_s),
             30);
    // Each unprinted slip once, for this till, against the server number; what the kitchen
    // was sent likewise.
    QCOMPARE(serverCount(u"select count(*) from \"厨房单表\" where \"终端\" = '3' and \"状态\" = 0"_s), 30);
    QCOMPARE(serverCount(u"select count(distinct k.\"单号\") from \"厨房单表\" k join \"主体表\" o on o.\"编号\" = k.\"单号\""_s), 30);
    QCOMPARE(serverCount(u"select count(*) from \"厨房已送表\" k join \"主体表\" o on o.\"编号\" = k.\"单号\" "
                         "where k.\"位置\" = 1 and k.\"数量\" = o.\"扁肉数量\""_s),
             30);
    COfflineJournal journal(COfflineJournal::OpenFile(path, true));
    QCOMPARE(journal.Count(COfflineJournal::kDone), 80);
    for (const COfflineJournal::Entry &e : journal.Entries(COfflineJournal::kDone)) {
        if (e.kind == OrderActions::kExpense)
            QCOMPARE(m_server.scalar(kDb, u"select \"名称1\" from \"支出表\" where \"名称A\" = %1"_s
                                             .arg(journal.ServerNumber(u"expense"_s, e.action.value(u"id"_s).toInteger())))
                         .toInt(),
                     e.action.value(u"count"_s).toArray().at(0).toInt());
    }
    QCOMPARE(CKitchenSlips(journal.Connection()).WaitingCount(u"3"_s), 0);
}

TAVO_TEST_MAIN(tst_Offline)
#include "tst_offline.moc"
