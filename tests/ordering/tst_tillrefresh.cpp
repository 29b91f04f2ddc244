// Two tills on one set of books on a server: what another till (a process of its own)
// writes reaches this till's open-order list and today's list, wired as the program wires
// them, without losing the cashier's selection or the form being typed.

#include "ADDdlg.h"
#include "ExpenseControls.h"
#include "RecordsControls.h"
#include "OrderingControls.h"
#include "BooksChanges.h"
#include "BooksEvents.h"
#include "BooksTool.h"
#include "DataSource.h"
#include "JIBENdlg.h"
#include "JIBENdlg1.h"
#include "Operator.h"
#include "Pages.h"
#include "PgServer.h"
#include "ReportList.h"
#include "TablePanel.h"
#include "TestEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A guard against a hang, not a measure of speed.
constexpr int kGuardMs = 20000;

} // namespace

class tst_TillRefresh : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void init();
    void cleanup();

    void loadedOrderStaysSelected();
    void typedFormStays();
    void overviewSameAsAFreshRead();
    void todaysListKeepsTheLoadedOrder();
    void otherTillsSettleReadsThatRowOnly();
    void expenseRecordsFollowOtherTills();
    void otherTillsMoveFollows();
    void moveRefusedAfterOtherTillsChange();
    void cutConnectionsComeBack_data();
    void cutConnectionsComeBack();

private:
    // The other till: one action through the class the pages use; its output lines.
    QStringList otherTill(const QStringList &args);
    qint64 openedByOther();
    void build();
    void click(int id) const
    {
        auto *b = m_page->findChild<QPushButton *>(QString::number(id));
        QVERIFY2(b && b->isVisibleTo(m_page.get()) && b->isEnabled(), qPrintable(QString::number(id)));
        b->click();
    }
    void enterOrder(const QString &table, int qty)
    {
        click(1711);
        m_page->findChild<QComboBox *>(u"1543"_s)->setEditText(table);
        OrderingControls::slotQty(m_page, 1)->setEditText(QString::number(qty));
        click(1030);
    }
    // The open orders the overview of the tables shows at a table (none: no such button).
    std::vector<qint64> panelOrders(const QString &table) const
    {
        for (const CTablePanel::Table &t : m_page->TablePanel()->Tables()) {
            if (t.name == table)
                return t.orders;
        }
        return {};
    }
    double totalOf(qint64 id) const
    {
        return m_server.scalar(u"tills"_s, u"select \"合计\" from \"主体表\" where \"编号\" = %1"_s.arg(id)).toDouble();
    }

    PgServer m_server;
    QString m_url;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CJIBENdlg> m_records;
    std::unique_ptr<CADDdlg> m_page;
    CBooksChanges *m_changes = nullptr;
};

void tst_TillRefresh::init()
{
    REQUIRE_PG(m_server);
    m_env = std::make_unique<TestEnv>();
    m_url = m_server.createDatabase(u"tills"_s);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(m_url, QDir::currentPath()));
    QVERIFY2(made.ok, qPrintable(made.message));
    m_server.exec(u"tills"_s, u"update \"单价表\" set \"单价1\" = 3.0 where \"编号\" = "
                              "(select \"编号\" from \"单价表\" order by \"编号\" desc limit 1 offset 1)"_s);
    // The pages reach the books through the data source, as in the program.
    DataSource::registerUserDsn(u"rovaze"_s, m_url, m_env->dir());
    Operator::set(u"小王"_s);
}

void tst_TillRefresh::cleanup()
{
    m_page.reset();
    m_records.reset();
    m_env.reset();
}

void tst_TillRefresh::build()
{
    m_records = std::make_unique<CJIBENdlg>();
    m_page = std::make_unique<CADDdlg>();
    m_changes = Pages::linkOrdering(m_page.get(), m_records.get(), nullptr);
    QVERIFY(m_changes);
    QVERIFY(m_changes->watching());
    QSignalSpy ready(m_changes, &CBooksChanges::listening);
    QVERIFY(ready.wait(kGuardMs));
    m_page->resize(1340, 680);
}

QStringList tst_TillRefresh::otherTill(const QStringList &args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + u"/tavo_tillchild"_s, QStringList{m_url} + args);
    if (!p.waitForFinished(kGuardMs) || p.exitCode() != 0)
        qWarning("other till: %s", p.readAllStandardOutput().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

qint64 tst_TillRefresh::openedByOther()
{
    const QStringList said = otherTill({u"open"_s, u"1"_s});
    return said.value(1).startsWith(u"opened "_s) ? said.value(1).mid(7).toLongLong() : 0;
}

// The order the cashier has loaded stays the selected row while other tills' orders come
// and go; once another till has settled it, it leaves the list and the form cannot settle
// it again.
void tst_TillRefresh::loadedOrderStaysSelected()
{
    build();
    enterOrder(u"1号桌"_s, 2);
    CReportList *list = OrderingControls::orderList(m_page);
    QCOMPARE(list->GetItemCount(), 1);
    const qint64 mine = list->GetItemData(0);
    list->SelectRow(0);
    emit list->rowClicked();
    QCOMPARE(m_page->State().LoadedId(), mine);

    const qint64 first = openedByOther();
    const qint64 second = openedByOther();
    QVERIFY(first > mine && second > first);
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), 3, kGuardMs);
    QVERIFY(list->FindItemData(first) >= 0 && list->FindItemData(second) >= 0);
    QCOMPARE(list->GetItemData(list->GetFirstSelected()), mine);
    QCOMPARE(list->GetItemData(m_page->SelectedRow()), mine);
    QCOMPARE(m_page->State().LoadedId(), mine);
    QCOMPARE(OrderingControls::slotQty(m_page, 1)->currentText(), u"2"_s);
    // The overview of the tables follows from the same read.
    QCOMPARE(panelOrders(u"外卖"_s), (std::vector<qint64>{first, second}));
    QCOMPARE(panelOrders(u"1号桌"_s), std::vector<qint64>{mine});

    // Another till settles the loaded order: gone from the list, the form as it was.
    QCOMPARE(otherTill({u"settle"_s, QString::number(mine)}).value(1), u"settled %1"_s.arg(mine));
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), 2, kGuardMs);
    QCOMPARE(list->FindItemData(mine), -1);
    QVERIFY(panelOrders(u"1号桌"_s).empty());
    QCOMPARE(panelOrders(u"外卖"_s), (std::vector<qint64>{first, second}));
    QCOMPARE(list->GetFirstSelected(), -1);
    QCOMPARE(m_page->SelectedRow(), -1);
    QCOMPARE(OrderingControls::slotQty(m_page, 1)->currentText(), u"2"_s);
    m_env->takeMessages();
    click(1522);
    QCOMPARE(m_env->takeMessages(), QStringList{u"该记录已不存在！"_s});
    QCOMPARE(totalOf(mine), 13.0); // the other till's settle stands
}

// An order being typed stays as typed through a refresh, and is then stored as typed.
void tst_TillRefresh::typedFormStays()
{
    build();
    click(1711);
    m_page->findChild<QComboBox *>(u"1543"_s)->setEditText(u"7号桌"_s);
    OrderingControls::slotQty(m_page, 1)->setEditText(u"4"_s);
    QVERIFY(m_page->HasUnsavedChanges());

    const qint64 other = openedByOther();
    QTRY_COMPARE_WITH_TIMEOUT(OrderingControls::orderList(m_page)->GetItemCount(), 1, kGuardMs);
    QCOMPARE(OrderingControls::orderList(m_page)->GetItemData(0), other);
    QCOMPARE(OrderingControls::slotQty(m_page, 1)->currentText(), u"4"_s);
    QCOMPARE(m_page->findChild<QComboBox *>(u"1543"_s)->currentText(), u"7号桌"_s);
    QVERIFY(m_page->HasUnsavedChanges());
    click(1030);
    QCOMPARE(OrderingControls::orderList(m_page)->GetItemCount(), 2);
    const qint64 mine = OrderingControls::orderList(m_page)->GetItemData(1);
    QVERIFY(mine > other);
    QCOMPARE(m_server.scalar(u"tills"_s, u"select \"扁肉数量\" from \"主体表\" where \"编号\" = %1"_s.arg(mine)).toInt(), 4);
}

// The overview follows this till's own actions without a read and another till's by the
// notice, and shows what a new panel reading the same server shows.
void tst_TillRefresh::overviewSameAsAFreshRead()
{
    build();
    const QDateTime now = QDateTime::currentDateTime().addSecs(3600);
    CTablePanel *panel = m_page->TablePanel();
    panel->SetClock([now] { return now; });
    const auto shown = [](const CTablePanel *p) {
        QStringList out;
        for (const CTablePanel::Table &t : p->Tables()) {
            QStringList orders;
            for (qint64 id : t.orders)
                orders << QString::number(id);
            out << u"%1 %2 [%3] %4 %5: %6"_s.arg(t.name, t.known ? u"known"_s : u"unknown"_s, orders.join(u','))
                       .arg(t.amount)
                       .arg(t.since.toString(Qt::ISODateWithMs), p->Button(t.name)->text());
        }
        return out;
    };
    const auto freshRead = [now, shown] {
        CTablePanel fresh;
        fresh.SetClock([now] { return now; });
        fresh.refresh();
        return shown(&fresh);
    };
    CReportList *list = OrderingControls::orderList(m_page);
    enterOrder(u"1号桌"_s, 2);
    enterOrder(QString(), 3);
    // A label of no table is asked about (and taken); no table at all is not.
    QCOMPARE(m_env->takeMessages(), QStringList{u"“1号桌”不是本店的桌台，仍用这个桌号吗？"_s});
    QCOMPARE(shown(panel), freshRead());
    const qint64 mine = list->GetItemData(0);
    const qint64 atNoTable = list->GetItemData(1);

    // Another till opens one and settles this till's first.
    const qint64 other = openedByOther();
    QVERIFY(other > 0);
    QCOMPARE(otherTill({u"settle"_s, QString::number(mine)}).value(1), u"settled %1"_s.arg(mine));
    QTRY_VERIFY_WITH_TIMEOUT(list->FindItemData(mine) < 0 && list->FindItemData(other) >= 0, kGuardMs);
    QCOMPARE(shown(panel), freshRead());
    QCOMPARE(panelOrders(u"外卖"_s), std::vector<qint64>{other});

    // This till settles its order at no table.
    m_env->onModal([](QDialog *) { return int(QDialog::Rejected); });
    list->SelectRow(list->FindItemData(atNoTable));
    emit list->rowClicked();
    QCOMPARE(m_page->State().LoadedId(), atNoTable);
    click(1522);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(shown(panel), freshRead());
    QVERIFY(panelOrders(CTablePanel::NoTableText()).empty());
}

// Today's list on the records page takes other tills' orders and keeps the order loaded
// from it; a query's list is left alone.
void tst_TillRefresh::todaysListKeepsTheLoadedOrder()
{
    const qint64 settled = [&] {
        const qint64 id = openedByOther();
        otherTill({u"settle"_s, QString::number(id)});
        return id;
    }();
    build();
    CReportList *today = RecordsControls::todayList(m_records);
    QCOMPARE(today->GetItemCount(), 1);
    today->SelectRow(0);
    emit today->rowClicked();
    QCOMPARE(m_records->LoadedId(), settled);

    const qint64 other = openedByOther();
    QTRY_COMPARE_WITH_TIMEOUT(today->GetItemCount(), 2, kGuardMs);
    QVERIFY(today->FindItemData(other) >= 0);
    QCOMPARE(today->GetItemData(today->GetFirstSelected()), settled);
    QCOMPARE(today->GetItemData(m_records->SelectedToday()), settled);
    QCOMPARE(m_records->LoadedId(), settled);
    QVERIFY(RecordsControls::button(m_records, 1204)->isEnabled());
}

// Another till's settle names its order: this till's list of today shows that row as the
// books now hold it and reads no other (one changed behind every till's back stays as shown);
// an expense, which names no order, reads the whole day again.
void tst_TillRefresh::otherTillsSettleReadsThatRowOnly()
{
    build();
    enterOrder(u"1号桌"_s, 2);
    enterOrder(u"2号桌"_s, 1);
    CReportList *today = RecordsControls::todayList(m_records);
    const qint64 mine = OrderingControls::orderList(m_page)->GetItemData(0);
    const qint64 untouched = OrderingControls::orderList(m_page)->GetItemData(1);
    const auto row = [today](qint64 id) { return today->GetRow(today->FindItemData(id)); };
    QCOMPARE(row(mine).value(41), u"0.0"_s);
    QCOMPARE(row(untouched).value(3), u"1"_s);
    // Written with no till's word: only a whole read of the day would show it.
    m_server.exec(u"tills"_s, u"update \"主体表\" set \"扁肉数量\" = 9 where \"编号\" = %1"_s.arg(untouched));

    QSignalSpy named(m_page->Events(), &BooksEvents::ordersChangedElsewhere);
    QSignalSpy all(m_page->Events(), &BooksEvents::booksChangedElsewhere);
    QCOMPARE(otherTill({u"settle"_s, QString::number(mine)}).value(1), u"settled %1"_s.arg(mine));
    QTRY_COMPARE_WITH_TIMEOUT(row(mine).value(41), u"13.0"_s, kGuardMs);
    QCOMPARE(row(mine).value(2), u"乙"_s);
    QCOMPARE(named.size(), 1);
    QCOMPARE(named.first().first().value<QList<qint64>>(), QList<qint64>{mine});
    QCOMPARE(all.size(), 0);
    QCOMPARE(row(untouched).value(3), u"1"_s);
    QCOMPARE(OrderingControls::orderList(m_page)->GetItemCount(), 1);

    // A deletion, written with its change record, names its order too: the row leaves.
    enterOrder(u"3号桌"_s, 1);
    const qint64 gone = OrderingControls::orderList(m_page)->GetItemData(1);
    QVERIFY(today->FindItemData(gone) >= 0);
    QCOMPARE(otherTill({u"delete"_s, QString::number(gone)}).value(1), u"deleted %1"_s.arg(gone));
    QTRY_COMPARE_WITH_TIMEOUT(today->FindItemData(gone), -1, kGuardMs);
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.last().first().value<QList<qint64>>(), QList<qint64>{gone});
    QCOMPARE(all.size(), 0);
    QCOMPARE(row(untouched).value(3), u"1"_s);

    // An expense names no order: the whole day is read, the hidden change with it.
    QVERIFY(otherTill({u"spend"_s, u"5"_s}).value(1).startsWith(u"spent "_s));
    QTRY_COMPARE_WITH_TIMEOUT(row(untouched).value(3), u"9"_s, kGuardMs);
    QCOMPARE(all.size(), 1);
    QCOMPARE(row(mine).value(41), u"13.0"_s);
}

// The expense records page takes other tills' expenses into this month's list and keeps the
// selected expense; one deleted elsewhere leaves the list and the selection. A query's list
// is left as it is.
void tst_TillRefresh::expenseRecordsFollowOtherTills()
{
    build();
    CJIBENdlg1 expenses;
    Pages::linkExpenses(&expenses, m_page->Events());
    CReportList *list = ExpenseControls::expenseList(expenses);
    const int before = list->GetItemCount();
    const auto spentByOther = [&](int yuan) {
        const QString said = otherTill({u"spend"_s, QString::number(yuan)}).value(1);
        return said.startsWith(u"spent "_s) ? said.mid(6).toLongLong() : 0;
    };

    const qint64 mine = spentByOther(5);
    QVERIFY(mine > 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), before + 1, kGuardMs);
    const int at = list->FindItemData(mine);
    QVERIFY(at >= 0);
    list->SelectRow(at);
    emit list->rowClicked();
    QCOMPARE(expenses.SelectedNumber(), mine);

    const qint64 other = spentByOther(7);
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), before + 2, kGuardMs);
    QVERIFY(list->FindItemData(other) >= 0);
    QCOMPARE(list->GetItemData(list->GetFirstSelected()), mine);
    QCOMPARE(expenses.SelectedNumber(), mine);
    QVERIFY(ExpenseControls::button(expenses, 1014)->isEnabled() && ExpenseControls::button(expenses, 1780)->isEnabled());
    QCOMPARE(ExpenseControls::countBox(expenses)->text(), u"%1条记录"_s.arg(before + 2));

    // Deleted by the other till: gone from the list, nothing selected, nothing to delete.
    QCOMPARE(otherTill({u"unspend"_s, QString::number(mine)}).value(1), u"unspent %1"_s.arg(mine));
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), before + 1, kGuardMs);
    QCOMPARE(list->FindItemData(mine), -1);
    QCOMPARE(list->GetFirstSelected(), -1);
    QCOMPARE(expenses.SelectedNumber(), qint64(0));
    QVERIFY(!ExpenseControls::button(expenses, 1014)->isEnabled() && !ExpenseControls::button(expenses, 1780)->isEnabled());

    // A query of January 2000 shown: another till's expense of today does not come into it.
    m_env->onModal([](QDialog *dialog) {
        dialog->findChild<QDateEdit *>(u"1550"_s)->setDate(QDate(2000, 1, 1));
        dialog->findChild<QDateEdit *>(u"1551"_s)->setDate(QDate(2000, 1, 31));
        dialog->findChild<QPushButton *>(u"1"_s)->click();
        return dialog->result();
    });
    ExpenseControls::button(expenses, 1012)->click();
    QVERIFY(!expenses.MonthListed());
    QCOMPARE(list->GetItemCount(), 0);
    QSignalSpy changed(m_changes, &CBooksChanges::booksChanged);
    QVERIFY(spentByOther(9) > 0);
    QVERIFY(changed.wait(kGuardMs));
    QCOMPARE(list->GetItemCount(), 0);
    QCOMPARE(ExpenseControls::countBox(expenses)->text(), u"0条记录"_s);
}

// Another till's "换桌" reaches this till's list and overview by its notice.
void tst_TillRefresh::otherTillsMoveFollows()
{
    build();
    enterOrder(u"1号"_s, 2);
    CReportList *list = OrderingControls::orderList(m_page);
    const qint64 mine = list->GetItemData(0);
    QCOMPARE(panelOrders(u"1号"_s), std::vector<qint64>{mine});
    QCOMPARE(otherTill({u"move"_s, QString::number(mine)}).value(1), u"moved %1"_s.arg(mine));
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemText(list->FindItemData(mine), 0), u"9号"_s, kGuardMs);
    QCOMPARE(panelOrders(u"9号"_s), std::vector<qint64>{mine});
    QVERIFY(panelOrders(u"1号"_s).empty());
    QCOMPARE(m_env->takeMessages(), QStringList());
}

// The order loaded here is changed by another till: its notice comes, the form stays as
// loaded, and "换桌" here writes nothing and says why.
void tst_TillRefresh::moveRefusedAfterOtherTillsChange()
{
    build();
    enterOrder(u"1号"_s, 2);
    CReportList *list = OrderingControls::orderList(m_page);
    const qint64 mine = list->GetItemData(0);
    list->SelectRow(0);
    emit list->rowClicked();
    QCOMPARE(m_page->State().LoadedId(), mine);
    QSignalSpy named(m_page->Events(), &BooksEvents::ordersChangedElsewhere);
    QCOMPARE(otherTill({u"modify"_s, QString::number(mine)}).value(1), u"modified %1"_s.arg(mine));
    QVERIFY(named.wait(kGuardMs));
    QCOMPARE(OrderingControls::slotQty(m_page, 1)->currentText(), u"2"_s);
    const auto toTable3 = [](QDialog *d) {
        d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"3号"_s);
        d->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    };
    m_env->onModal(toTable3);
    click(3601);
    QCOMPARE(m_env->takeMessages(), QStringList{u"这张点菜刚在别处改过，请重新选择后再操作。"_s});
    QCOMPARE(m_server.scalar(u"tills"_s, u"select \"USER\" from \"PASSWORD\" where \"PASSWORD\" = '%1'"_s.arg(mine)).toString(),
             u"1号"_s);
    QCOMPARE(m_server.scalar(u"tills"_s, u"select \"扁肉数量\" from \"主体表\" where \"编号\" = %1"_s.arg(mine)).toInt(), 5);
    // Read again, it moves.
    list->SelectRow(list->FindItemData(mine));
    emit list->rowClicked();
    m_env->onModal(toTable3);
    click(3601);
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(m_server.scalar(u"tills"_s, u"select \"USER\" from \"PASSWORD\" where \"PASSWORD\" = '%1'"_s.arg(mine)).toString(),
             u"3号"_s);
}

void tst_TillRefresh::cutConnectionsComeBack_data()
{
    QTest::addColumn<QString>("cut"); // which of this till's connections the server ends
    QTest::newRow("the watch's") << u"query like 'LISTEN %'"_s;
    QTest::newRow("all (a server restart)") << u"pid <> pg_backend_pid()"_s;
    QTest::newRow("the server switched off a while") << QString();
}

// Connections of this till cut by the server: the watch comes back by itself, the lists read
// what they may have missed (making their connection again if it went too) and follow the
// other till again without any action of the cashier; the next action works.
void tst_TillRefresh::cutConnectionsComeBack()
{
    QFETCH(QString, cut);
    // Each attempt in vain drops its connection cleanly, not one still in use.
    QTest::failOnWarning(QRegularExpression(u"still in use"_s));
    build();
    enterOrder(u"1号桌"_s, 1);
    QSignalSpy ready(m_changes, &CBooksChanges::listening);
    if (cut.isEmpty()) {
        QString failure;
        QVERIFY2(m_server.pause(&failure), qPrintable(failure));
        // Long enough for the watch to try the server twice in vain.
        QTest::qWait(4500);
        QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    } else {
        m_server.exec(u"tavo"_s, u"select pg_terminate_backend(pid) from pg_stat_activity where datname = 'tills' and "_s + cut);
    }
    const qint64 missed = openedByOther();
    QVERIFY(ready.wait(kGuardMs));
    QTRY_VERIFY_WITH_TIMEOUT(OrderingControls::orderList(m_page)->FindItemData(missed) >= 0, kGuardMs);
    const qint64 next = openedByOther();
    QTRY_VERIFY_WITH_TIMEOUT(OrderingControls::orderList(m_page)->FindItemData(next) >= 0, kGuardMs);
    QCOMPARE(OrderingControls::orderList(m_page)->GetItemCount(), 3);
    enterOrder(u"2号桌"_s, 2);
    QCOMPARE(OrderingControls::orderList(m_page)->GetItemCount(), 4);
    QCOMPARE(m_server.scalar(u"tills"_s, u"select count(*) from \"主体表\""_s).toInt(), 4);
}

TAVO_TEST_MAIN(tst_TillRefresh)
#include "tst_tillrefresh.moc"
