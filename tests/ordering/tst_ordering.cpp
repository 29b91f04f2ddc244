#include "OrderingFixture.h"
#include "RecordsControls.h"
#include "OrderingControls.h"

#include "Catalogue.h"
#include "MyCombo.h"
#include "MyEdit.h"
#include "danjia.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollBar>

using namespace Qt::StringLiterals;

class tst_Ordering : public QObject
{
    Q_OBJECT

private slots:
    void todayFollowsEveryChange();
    void newPriceReachesTheNextOrder_data();
    void newPriceReachesTheNextOrder();
    void init()
    {
        f = std::make_unique<OrderingFixture>();
        f->build();
    }
    void cleanup() { f.reset(); }

    void slotsShowMainMenu();
    void plusOneUsesDecimalPrefix_data();
    void plusOneUsesDecimalPrefix();
    void discountAndTotal_data();
    void discountAndTotal();
    void zeroTotalIsRefused();
    void badInputStopsBeforeStoring_data();
    void badInputStopsBeforeStoring();
    void buttonsPerState();
    void stateOffers_data();
    void stateOffers();
    void loadedTableIsTheListedOne();
    void finishModifySettle();
    void openOrderWithoutTableMarker();
    void orderDeletedElsewhere();
    void unreadClickKeepsTheShownOrder();
    void deleteOpenOrder_data();
    void deleteOpenOrder();
    void keyboardAfterStart();
    void liveTotal_data();
    void liveTotal();
    void liveTotalOfLoadedOrder_data();
    void liveTotalOfLoadedOrder();
    void unsavedFormAsksBeforeLoading_data();
    void unsavedFormAsksBeforeLoading();
    void listStaysPut();
    void descriptionOfExtraGroups();
    void correctSettledOrder();
    void listsOpenAfterSwitching_data();
    void listsOpenAfterSwitching();
    void numberBoxesLookShaped_data();
    void numberBoxesLookShaped();

private:
    // "q<slot>=text" types a quantity, "p<slot>=text" a price, in turn.
    void applyEdits(const QStringList &edits) const;

    // Holds the database, the page and the records list for one test. Calling build() again within
    // a test stands for a restart of the program on the same data.
    std::unique_ptr<OrderingFixture> f;
};

void tst_Ordering::slotsShowMainMenu()
{
    QCOMPARE(f->button(1872)->text(), f->page->Names().main[1]);
    QVERIFY(!f->page->Names().main[1].isEmpty());
    QCOMPARE(f->price(2)->text(), QStringLiteral("10"));
    QCOMPARE(f->edit(1409)->text(), QStringLiteral("折让"));
    QCOMPARE(f->edit(1762)->text(), QStringLiteral("分类1"));
    QCOMPARE(f->edit(1763)->text(), QStringLiteral("粉面类"));

    // An empty name hides the slot but keeps it in the total.
    f->env.exec(QStringLiteral("update 项目表 set 项目12='' where 序号=(select 序号 from 项目表 order by 序号 desc limit 1 offset 1)"));
    f->build();
    QVERIFY(f->button(1883)->isHidden());
    QVERIFY(f->qty(12)->isHidden());
    QVERIFY(f->price(12)->isHidden());
    QVERIFY(!f->button(1882)->isHidden());
    f->click(1711);
    f->qty(12)->setEditText(QStringLiteral("2"));
    f->price(12)->setText(QStringLiteral("4.5"));
    QVERIFY(f->page->ReadForm());
    QCOMPARE(f->page->ComputeTotal(), 9.0);
}

void tst_Ordering::plusOneUsesDecimalPrefix_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Text without a leading number counts as 0, so one click gives 1.
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("1");
    QTest::newRow("number") << QStringLiteral("12") << QStringLiteral("13");
    QTest::newRow("nine") << QStringLiteral("9") << QStringLiteral("10");
    // Leading blanks are skipped and reading stops at the first character that is no digit: " -3x"
    // is read as -3 and becomes -2.
    QTest::newRow("prefix") << QStringLiteral(" -3x") << QStringLiteral("-2");
    QTest::newRow("empty") << QString() << QStringLiteral("1");
}

void tst_Ordering::plusOneUsesDecimalPrefix()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    f->click(1711);
    f->setQty(4, before);
    f->click(1875);
    QCOMPARE(f->qty(4)->currentText(), after);
}

// The discount is the number of tenths still to be paid, so the deduction is total × (10 -
// discount) / 10.
void tst_Ordering::discountAndTotal_data()
{
    QTest::addColumn<int>("qty1");
    QTest::addColumn<int>("qty2");
    QTest::addColumn<int>("qty3");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("message");
    // slot 1 = 3.0, slot 2 = 10.0, slot 3 = 12.3
    QTest::newRow("8 on 33.0") << 1 << 3 << 0 << QStringLiteral("8") << QStringLiteral("6.6") << QStringLiteral("总计金额：26.4 元");
    // One tenth of 12.3 is 1.23, which is rounded to 1.2 before it is subtracted. The total is
    // therefore 11.1 and agrees with the deduction on the screen.
    QTest::newRow("9 on 12.3") << 0 << 0 << 1 << QStringLiteral("9") << QStringLiteral("1.2") << QStringLiteral("总计金额：11.1 元");
    QTest::newRow("10 takes nothing") << 1 << 0 << 0 << QStringLiteral("10") << QStringLiteral("0.0") << QStringLiteral("总计金额：3.0 元");
    QTest::newRow("1 takes 90%") << 0 << 1 << 0 << QStringLiteral("1") << QStringLiteral("9.0") << QStringLiteral("总计金额：1.0 元");
}

void tst_Ordering::discountAndTotal()
{
    QFETCH(int, qty1);
    QFETCH(int, qty2);
    QFETCH(int, qty3);
    QFETCH(QString, discount);
    QFETCH(QString, deduction);
    QFETCH(QString, message);
    f->click(1711);
    f->setQty(1, QString::number(qty1));
    f->setQty(2, QString::number(qty2));
    f->setQty(3, QString::number(qty3));
    QComboBox *d = f->combo(1796);
    const int index = d->findText(discount);
    d->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which Qt reserves for a choice by the
    // user, so the test emits it itself.
    emit d->activated(index);
    // Slot 38 shows the deduction as a positive amount, and the total subtracts it.
    QCOMPARE(f->price(38)->text(), deduction);
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{message});
}

// Walks one order through all three refusals. Each part relies on the state the one before it left
// behind.
void tst_Ordering::zeroTotalIsRefused()
{
    f->click(1711);
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("总金额为0，请重新输入！")});
    QCOMPARE(f->count(QStringLiteral("select count(*) from 主体表")), 0);
    QVERIFY(f->button(1030)->isVisibleTo(f->page.get())); // still entering

    // A deduction that cancels the dishes exactly is a zero total too.
    f->setQty(1, QStringLiteral("2"));
    f->price(38)->setText(QStringLiteral("6"));
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("总金额为0，请重新输入！")});

    // Modify and settle refuse it with their own message.
    f->price(38)->setText(QStringLiteral("0"));
    f->click(1030);
    f->clickOrder(0);
    f->click(1800);
    f->setQty(1, QStringLiteral("0"));
    f->click(1472);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("请重新输入")});
    f->clickOrder(0);
    QCOMPARE(f->env.takeMessages().size(), 1); // whether to drop the typed change: yes
    // The quantity box is disabled for the cashier in this state, but a change from code still
    // goes through, and checkout reads the form instead of the stored row.
    f->setQty(1, QStringLiteral("0"));
    f->click(1522);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("请重新输入")});
    // Neither refusal wrote anything: the order is still open and still has its two portions.
    QCOMPARE(f->count(QStringLiteral("select 合计 from 主体表")), 0);
    QCOMPARE(f->count(QStringLiteral("select 扁肉数量 from 主体表")), 2);
}

void tst_Ordering::badInputStopsBeforeStoring_data()
{
    QTest::addColumn<int>("field"); // slot, or 0 for the deduction
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("letter quantity") << 5 << QStringLiteral("x") << QStringLiteral("请键入一个整数。");
    QTest::newRow("decimal quantity") << 1 << QStringLiteral("1.5") << QStringLiteral("请键入一个整数。");
    // An empty quantity is an error, not a silent 0.
    QTest::newRow("empty quantity") << 9 << QString() << QStringLiteral("请键入一个整数。");
    QTest::newRow("letter deduction") << 0 << QStringLiteral("abc") << QStringLiteral("请键入一个数。");
}

void tst_Ordering::badInputStopsBeforeStoring()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    f->page->show();
    // Without an active window no control would hold the focus, and the check on the bad field
    // could not succeed.
    QVERIFY(QTest::qWaitForWindowActive(f->page.get()));
    f->click(1711);
    // One valid portion makes the total nonzero, so the refusal can come only from the bad field
    // and not from the zero-total rule.
    f->setQty(2, QStringLiteral("1"));
    // The cast gives both branches a common type, since a combo box pointer and a line edit
    // pointer do not convert to each other.
    QWidget *bad = field ? static_cast<QWidget *>(f->qty(field)) : f->price(38);
    if (field)
        f->setQty(field, text);
    else
        f->price(38)->setText(text);
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList{prompt});
    QVERIFY(bad->hasFocus() || bad->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(f->count(QStringLiteral("select count(*) from 主体表")), 0);
    // The order and its table marker are stored in two tables, so both have to be empty after a
    // stop.
    QCOMPARE(f->count(QStringLiteral("select count(*) from PASSWORD")), 0);
    QVERIFY(f->button(1030)->isVisibleTo(f->page.get()));
    // "查看金额" shows only the prompt.
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{prompt});
}

// Goes through idle, entering, loaded and modifying in one run, because each state is reached from
// the one before.
void tst_Ordering::buttonsPerState()
{
    const QList<int> all{1711, 1030, 1021, 1800, 1472, 1473, 1471, 1522};
    // The result keeps the order of the list above, so the expected lists must be written in that
    // order too. isVisibleTo() tells what would show if the page were shown, and this page never
    // is.
    auto visible = [&] {
        QList<int> out;
        for (int id : all)
            if (f->button(id)->isVisibleTo(f->page.get()))
                out << id;
        return out;
    };
    auto inputs = [&] {
        return QList<bool>{f->button(1872)->isEnabled(), f->qty(1)->isEnabled(), f->price(38)->isEnabled(),
                           f->combo(1543)->isEnabled(), f->button(1553)->isEnabled(), f->combo(1796)->isEnabled()};
    };
    const QList<bool> off{false, false, false, false, false, false};
    const QList<bool> on{true, true, true, true, true, true};

    // idle
    QCOMPARE(visible(), QList<int>{1711});
    QCOMPARE(inputs(), off);
    // The table number has two controls: 1543 to type or pick it, and 1544 to display that of a
    // loaded order. One of them is hidden in each state checked here.
    QVERIFY(!f->combo(1543)->isHidden());
    QVERIFY(f->edit(1544)->isHidden());
    // entering
    f->click(1711);
    QCOMPARE(visible(), (QList<int>{1030, 1471}));
    QCOMPARE(inputs(), on);
    // No discount is preselected, so one used for an earlier order is not carried over.
    QCOMPARE(f->combo(1796)->currentIndex(), -1);
    f->combo(1543)->setEditText(QStringLiteral("3号"));
    f->setQty(1, QStringLiteral("1"));
    f->click(1030);
    // back to idle
    QCOMPARE(visible(), QList<int>{1711});
    QCOMPARE(f->combo(1543)->currentText(), QString());
    // loaded
    f->clickOrder(0);
    QCOMPARE(visible(), (QList<int>{1711, 1800, 1473, 1471, 1522}));
    QCOMPARE(inputs(), off);
    QVERIFY(f->combo(1543)->isHidden());
    QCOMPARE(f->edit(1544)->text(), QStringLiteral("3号"));
    // modifying
    f->click(1800);
    QCOMPARE(visible(), QList<int>{1472});
    QCOMPARE(inputs(), on);
    QVERIFY(!f->combo(1543)->isHidden());
    QCOMPARE(f->combo(1543)->currentText(), QStringLiteral("3号"));
    // a click drops the change and loads again
    f->setQty(1, QStringLiteral("7"));
    f->clickOrder(0);
    QCOMPARE(visible(), (QList<int>{1711, 1800, 1473, 1471, 1522}));
    // The stored quantity is back, so the dropped 7 never reached the books.
    QCOMPARE(f->qty(1)->currentText(), QStringLiteral("1"));
}

void tst_Ordering::stateOffers_data()
{
    using S = COrderingState;
    QTest::addColumn<QList<int>>("steps"); // 0 enter, 1 load, 2 modify, 3 correct, 4 view shows it, 5 lost, 6 idle
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<bool>("idle");
    QTest::newRow("idle") << QList<int>{6} << QList<int>{S::Start} << true;
    QTest::newRow("entering") << QList<int>{0} << QList<int>{S::Finish, S::ShowTotal} << false;
    QTest::newRow("loaded") << QList<int>{1} << QList<int>{S::Start, S::BeginModify, S::Delete, S::ShowTotal, S::Settle} << false;
    QTest::newRow("modifying") << QList<int>{1, 2} << QList<int>{S::FinishModify} << false;
    QTest::newRow("correcting, not yet in front") << QList<int>{3} << QList<int>{} << false;
    QTest::newRow("correcting") << QList<int>{3, 4} << QList<int>{S::FinishCorrection} << false;
    QTest::newRow("another correction keeps 完成修改>>") << QList<int>{3, 4, 3} << QList<int>{S::FinishCorrection} << false;
    QTest::newRow("a load after a correction drops it") << QList<int>{3, 4, 1} << QList<int>{S::Start, S::BeginModify, S::Delete, S::ShowTotal, S::Settle} << false;
    // An order gone from the books takes its buttons with it; "开始点菜" is always left.
    QTest::newRow("loaded, gone") << QList<int>{1, 5} << QList<int>{S::Start, S::BeginModify} << true;
    QTest::newRow("entering, gone") << QList<int>{0, 5} << QList<int>{S::Start, S::Finish} << false;
    QTest::newRow("modifying, gone") << QList<int>{1, 2, 5} << QList<int>{S::Start} << true;
    QTest::newRow("modifying what was gone") << QList<int>{1, 5, 2} << QList<int>{S::FinishModify} << false;
}

// What each state offers, apart from any widget.
void tst_Ordering::stateOffers()
{
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, offered);
    QFETCH(bool, idle);
    COrderingState s;
    for (int step : steps) {
        switch (step) {
        case 0: s.Enter(); break;
        case 1: s.Load(7, u"3号"_s, 0, COrder()); break;
        case 2: s.Modify(); break;
        case 3: s.Correct(9, COrder()); break;
        case 4: s.ShowCorrection(); break;
        case 5: s.Lost(); break;
        default: s.ToIdle(); break;
        }
    }
    QList<int> shown;
    for (int b = 0; b < COrderingState::kButtons; ++b)
        if (s.Offers(COrderingState::Button(b)))
            shown << b;
    QCOMPARE(shown, offered);
    QCOMPARE(s.Idle(), idle);
}

// The table a loaded order shows is the one its row shows, also after the list was read
// again with another till's change.
void tst_Ordering::loadedTableIsTheListedOne()
{
    f->enterOrder(u"3号"_s, {{1, 1}});
    f->enterOrder(u"4号"_s, {{2, 1}});
    f->env.exec(u"update PASSWORD set USER='9号' where USER='3号'"_s);
    f->page->RefreshOpenOrders();
    CReportList *list = OrderingControls::orderList(f->page);
    QCOMPARE(list->GetItemText(0, 0), u"9号"_s);
    f->clickOrder(0);
    QCOMPARE(f->edit(1544)->text(), u"9号"_s);
    f->click(1800);
    QCOMPARE(f->combo(1543)->currentText(), u"9号"_s);
    f->click(1472);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->env.scalar(u"select count(*) from PASSWORD where USER='9号'"_s).toInt(), 1);
    f->clickOrder(1);
    QCOMPARE(f->edit(1544)->text(), u"4号"_s);
}

void tst_Ordering::finishModifySettle()
{
    f->enterOrder(QStringLiteral("3号"), {{1, 2}, {2, 1}});
    QCOMPARE(f->count(QStringLiteral("select count(*) from 主体表 where 合计 = 0")), 1);
    const int id = f->count(QStringLiteral("select 编号 from 主体表"));
    QCOMPARE(f->env.scalar(QStringLiteral("select 桌号 from 主体表")).toString(), QStringLiteral("小王"));
    QCOMPARE(f->count(QStringLiteral("select 扁肉数量 from 主体表")), 2);
    QCOMPARE(f->env.scalar(QStringLiteral("select 蒸饺单价 from 主体表")).toDouble(), 10.0);
    QCOMPARE(f->count(QStringLiteral("select 其它5数量 from 主体表")), 1);
    QCOMPARE(f->count(QStringLiteral("select 其它6数量 from 主体表")), 1);
    QCOMPARE(f->env.scalar(QStringLiteral("select USER from PASSWORD where PASSWORD='%1'").arg(id)).toString(), QStringLiteral("3号"));

    CReportList *open = OrderingControls::orderList(f->page);
    QCOMPARE(open->GetItemCount(), 1);
    QCOMPARE(open->GetItemText(0, 0), QStringLiteral("3号"));
    QCOMPARE(open->GetItemText(0, 2), QStringLiteral("小王"));
    QCOMPARE(open->GetItemText(0, 3), f->page->Names().main[1] + QStringLiteral("<2> ") + f->page->Names().main[2] + QStringLiteral("<1> "));
    QCOMPARE(open->GetItemText(0, 4), QString::number(id));
    // The row shows the time the books hold (a minute may turn while the test runs).
    const QDateTime stored = QDateTime::fromString(f->env.scalar(QStringLiteral("select 时间 from 主体表")).toString(),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(stored.secsTo(QDateTime::currentDateTime()) < 120);
    QCOMPARE(open->GetItemText(0, 1), stored.toString(QStringLiteral("yy-MM-dd HH:mm")));
    CReportList *today = RecordsControls::todayList(f->records);
    QCOMPARE(today->GetItemCount(), 1);
    QCOMPARE(today->GetItemText(0, 0), QString::number(id));
    QCOMPARE(today->GetItemText(0, 3), QStringLiteral("2"));
    QCOMPARE(today->GetItemText(0, 41), QStringLiteral("0.0"));

    // Modify: another table and one more portion.
    f->clickOrder(0);
    f->click(1800);
    f->combo(1543)->setEditText(QStringLiteral("5号"));
    f->click(1872);
    f->click(1472);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->env.scalar(QStringLiteral("select USER from PASSWORD where PASSWORD='%1'").arg(id)).toString(), QStringLiteral("5号"));
    QCOMPARE(f->count(QStringLiteral("select 扁肉数量 from 主体表")), 3);
    QCOMPARE(f->count(QStringLiteral("select 合计 from 主体表")), 0);
    QCOMPARE(open->GetItemCount(), 1);
    QCOMPARE(open->GetItemText(0, 0), QStringLiteral("5号"));
    QVERIFY(open->GetItemText(0, 3).startsWith(f->page->Names().main[1] + QStringLiteral("<3> ")));
    QCOMPARE(today->GetItemText(0, 3), QStringLiteral("2")); // the records list waits for a refresh

    // Settle with a deduction, by another cashier.
    Operator::set(QStringLiteral("老板"));
    f->clickOrder(0);
    OrderingControls::slotPrice(f->page, 38)->setText(QStringLiteral("1.5"));
    f->click(1522);
    QCOMPARE(f->env.scalar(QStringLiteral("select 合计 from 主体表")).toDouble(), 3 * 3.0 + 10.0 - 1.5);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它6 from 主体表")).toDouble(), -1.5);
    QCOMPARE(f->env.scalar(QStringLiteral("select 桌号 from 主体表")).toString(), QStringLiteral("老板"));
    QCOMPARE(f->count(QStringLiteral("select count(*) from PASSWORD")), 0);
    QCOMPARE(open->GetItemCount(), 0);
    QCOMPARE(f->button(1711)->isVisibleTo(f->page.get()), true);

    // Not listed as open at the next start.
    f->build();
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 0);
}

void tst_Ordering::openOrderWithoutTableMarker()
{
    f->env.exec(QStringLiteral("insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 其它5数量, 其它6数量, 合计) "
                               "values ('2026-12-15 08:00:00', '阿姨', 2, 3.0, 1, 1, 0)"));
    f->build();
    CReportList *open = OrderingControls::orderList(f->page);
    QCOMPARE(open->GetItemCount(), 1);
    QCOMPARE(open->GetItemText(0, 0), QString());
    QCOMPARE(open->GetItemText(0, 1), QStringLiteral("26-12-15 08:00"));
    QCOMPARE(open->GetItemText(0, 2), QStringLiteral("阿姨"));
    f->clickOrder(0);
    QCOMPARE(f->qty(1)->currentText(), QStringLiteral("2"));
    QCOMPARE(f->price(1)->text(), QStringLiteral("3.0"));
    QCOMPARE(f->price(38)->text(), QStringLiteral("0.0"));
    f->click(1522);
    QCOMPARE(f->env.scalar(QStringLiteral("select 合计 from 主体表")).toDouble(), 6.0);
    QCOMPARE(open->GetItemCount(), 0);
}

void tst_Ordering::orderDeletedElsewhere()
{
    f->enterOrder(QStringLiteral("3号"), {{1, 1}});
    f->enterOrder(QStringLiteral("4号"), {{2, 1}});
    const QList<int> orderButtons{1472, 1473, 1471, 1522};
    auto anyOrderButton = [&] {
        for (int id : orderButtons)
            if (f->button(id)->isVisibleTo(f->page.get()))
                return true;
        return false;
    };

    const QString gone = QStringLiteral("该记录已不存在！");

    // Gone before the click: said once, its stale row goes.
    f->env.exec(QStringLiteral("delete from 主体表 where 编号 = (select min(编号) from 主体表)"));
    f->clickOrder(0);
    QVERIFY(!anyOrderButton());
    QCOMPARE(f->env.takeMessages(), QStringList{gone});
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);

    // Gone between the click and "完成修改": nothing is written.
    f->clickOrder(0);
    f->click(1800);
    f->combo(1543)->setEditText(QStringLiteral("8号"));
    f->env.exec(QStringLiteral("delete from 主体表"));
    f->click(1472);
    QVERIFY(!anyOrderButton());
    QVERIFY(f->button(1711)->isVisibleTo(f->page.get())); // the till can carry on
    QCOMPARE(f->env.scalar(QStringLiteral("select count(*) from PASSWORD where USER='8号'")).toInt(), 0);
    QCOMPARE(f->env.takeMessages(), QStringList{gone});
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 0);

    // Settled elsewhere (another till) between the click and "结账打印": not settled twice.
    f->enterOrder(QStringLiteral("6号"), {{3, 1}});
    f->clickOrder(0);
    f->env.exec(QStringLiteral("update 主体表 set 合计 = 12.3, 桌号 = '别人'"));
    f->click(1522);
    QVERIFY(!anyOrderButton());
    QCOMPARE(f->env.scalar(QStringLiteral("select 桌号 from 主体表")).toString(), QStringLiteral("别人"));
    QCOMPARE(f->env.takeMessages(), QStringList{gone});
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 0);
}

// A click whose order cannot be read leaves the page on the order it shows: what 结账打印
// then settles is that order, with its own dishes, and the clicked one stays open as it was.
void tst_Ordering::unreadClickKeepsTheShownOrder()
{
    f->enterOrder(QStringLiteral("3号"), {{1, 1}});
    f->enterOrder(QStringLiteral("4号"), {{1, 5}});
    const qint64 first = f->env.scalar(QStringLiteral("select min(编号) from 主体表")).toLongLong();
    const qint64 second = f->env.scalar(QStringLiteral("select max(编号) from 主体表")).toLongLong();
    f->clickOrder(0);
    QCOMPARE(f->qty(1)->currentText(), QStringLiteral("1"));

    f->env.exec(QStringLiteral("alter table 暂存表 rename to 暂存表_away"));
    f->clickOrder(1);
    QCOMPARE(f->env.takeMessages().size(), 1);
    f->env.exec(QStringLiteral("alter table 暂存表_away rename to 暂存表"));
    QCOMPARE(f->qty(1)->currentText(), QStringLiteral("1"));
    QCOMPARE(OrderingControls::orderList(f->page)->GetFirstSelected(), 0);

    f->click(1522);
    const auto row = [&](qint64 id, const QString &column) {
        return f->env.scalar(QStringLiteral("select %1 from 主体表 where 编号 = %2").arg(column).arg(id));
    };
    QVERIFY(row(first, QStringLiteral("合计")).toDouble() > 0.0);
    QCOMPARE(row(first, QStringLiteral("扁肉数量")).toInt(), 1);
    QCOMPARE(row(second, QStringLiteral("合计")).toDouble(), 0.0);
    QCOMPARE(row(second, QStringLiteral("扁肉数量")).toInt(), 5);
}

void tst_Ordering::deleteOpenOrder_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

// Today's list on the records page follows a settle, its undoing and a deletion on the
// ordering page at once, without "刷新今日": the row shows the total the books hold.
void tst_Ordering::todayFollowsEveryChange()
{
    f->page->show();
    f->records->show();
    CReportList *today = RecordsControls::todayList(f->records);
    const auto totalShown = [&](qint64 id) {
        const int row = today->FindItemData(id);
        return row < 0 ? QStringLiteral("gone") : today->GetItemText(row, 41);
    };
    const auto press = [&](int id) {
        QPushButton *b = f->button(id);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(QString::number(id)));
        QTest::mouseClick(b, Qt::LeftButton);
    };
    f->enterOrder(QStringLiteral("3号"), {{1, 2}});
    f->enterOrder(QStringLiteral("4号"), {{1, 1}});
    const qint64 first = f->count(QStringLiteral("select min(编号) from 主体表"));
    const qint64 second = f->count(QStringLiteral("select max(编号) from 主体表"));
    QCOMPARE(totalShown(first), QStringLiteral("0.0"));

    // Settled, then undone from the checkout: the row follows each step.
    QStringList seen;
    f->env.onModal([&](QDialog *checkout) {
        seen << totalShown(first);
        checkout->show();
        auto *undo = checkout->findChild<QPushButton *>(QStringLiteral("undoSettle"));
        if (!undo || !undo->isVisible())
            return int(QDialog::Rejected);
        f->env.answerNext(QMessageBox::Yes);
        QTest::mouseClick(undo, Qt::LeftButton);
        seen << totalShown(first);
        return int(QDialog::Rejected);
    });
    f->clickOrder(0);
    press(1522);
    f->env.takeMessages();
    QCOMPARE(seen, (QStringList{QStringLiteral("6.0"), QStringLiteral("0.0")}));
    QCOMPARE(f->count(QStringLiteral("select count(*) from 主体表 where 合计 = 0")), 2);

    // Settled for good.
    f->env.onModal([](QDialog *) { return int(QDialog::Rejected); });
    f->clickOrder(OrderingControls::orderList(f->page)->FindItemData(first));
    press(1522);
    QCOMPARE(totalShown(first), QStringLiteral("6.0"));
    QCOMPARE(today->GetItemText(today->FindItemData(first), 2), Operator::current());
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty()) {
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            f->records->resize(size);
            QCoreApplication::processEvents();
            f->records->grab().save(QStringLiteral("%1/records-settled-%2x%3.png")
                                        .arg(QString::fromLocal8Bit(shots)).arg(size.width()).arg(size.height()));
        }
    }

    // "删除点菜": the row leaves.
    f->clickOrder(OrderingControls::orderList(f->page)->FindItemData(second));
    f->env.answerNext(QMessageBox::Yes);
    press(1473);
    f->env.takeMessages();
    QCOMPARE(totalShown(second), QStringLiteral("gone"));
    QCOMPARE(today->GetItemCount(), 1);

    // What "刷新今日" reads shows the same.
    const QStringList before = today->GetRow(0);
    f->records->RefreshToday();
    QCOMPARE(today->GetRow(0), before);
}

// "删除点菜" asks first, naming the table, the order and its amount; on no nothing goes.
void tst_Ordering::deleteOpenOrder()
{
    QFETCH(QMessageBox::StandardButton, answer);
    f->enterOrder(QStringLiteral("2号"), {{1, 1}, {2, 1}});
    const int id = f->count(QStringLiteral("select 编号 from 主体表"));
    // An extra-dish pair linked to the order goes with it.
    f->env.exec(QStringLiteral("insert into 暂存表 (时间, 桌号, 合计) values ('2026-12-15 08:00:00', '%1', 2.0)").arg(id));
    f->env.exec(QStringLiteral("insert into 暂存表 (时间, 桌号, 合计) select '2026-12-15 08:00:00', 'z' || max(编号), 2.0 from 暂存表"));
    f->clickOrder(0);
    f->env.answerNext(answer);
    f->click(1473);
    const QStringList asked = f->env.takeMessages();
    QCOMPARE(asked.size(), 1);
    for (const QString &part : {QStringLiteral("2号"), QString::number(id), QStringLiteral("13.0 元")})
        QVERIFY2(asked.first().contains(part), qPrintable(asked.first()));
    const int left = answer == QMessageBox::Yes ? 0 : 1;
    QCOMPARE(f->count(QStringLiteral("select count(*) from 主体表")), left);
    QCOMPARE(f->count(QStringLiteral("select count(*) from PASSWORD")), left);
    QCOMPARE(f->count(QStringLiteral("select count(*) from 暂存表")), 2 * left);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), left);
    // Kept: still loaded, ready to be deleted or settled.
    QCOMPARE(f->button(1473)->isVisibleTo(f->page.get()), answer == QMessageBox::No);
    QCOMPARE(OrderingControls::orderList(f->page)->GetFirstSelected(), left - 1);
}

// After "开始点菜" the cashier types at once: the table has the focus, "5" completes to
// "5号", Tab goes to the first quantity and on to the next, past the read-only price.
void tst_Ordering::keyboardAfterStart()
{
    f->page->show();
    QApplication::setActiveWindow(f->page.get());
    QVERIFY(QTest::qWaitForWindowActive(f->page.get()));
    f->click(1711);
    QCOMPARE(QApplication::focusWidget(), f->combo(1543));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f->combo(1543)->currentText(), QStringLiteral("5号"));
    QCOMPARE(QApplication::focusWidget(), f->qty(1));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->qty(2));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QCOMPARE(f->qty(1)->currentText(), QStringLiteral("2"));
    QCOMPARE(f->qty(2)->currentText(), QStringLiteral("1"));
    QCOMPARE(f->page->findChild<QLabel *>(QStringLiteral("liveTotal"))->text(), QStringLiteral("总计金额：16.0 元"));
    // Nothing read-only takes the focus.
    for (QLineEdit *e : f->page->findChildren<QLineEdit *>()) {
        if (e->isReadOnly())
            QVERIFY2(e->focusPolicy() == Qt::NoFocus, qPrintable(e->objectName()));
    }
}

void tst_Ordering::applyEdits(const QStringList &edits) const
{
    for (const QString &e : edits) {
        const int slot = e.mid(1).section(QLatin1Char('='), 0, 0).toInt();
        const QString text = e.section(QLatin1Char('='), 1);
        if (e.startsWith(QLatin1Char('q')))
            f->setQty(slot, text);
        else
            f->price(slot)->setText(text);
    }
}

// Each edit works on the state left by those before it, so a row can also check a correction.
void tst_Ordering::liveTotal_data()
{
    // Edits in turn: a control's resource number (or slot for a quantity) and its text.
    QTest::addColumn<QStringList>("edits"); // "q<slot>=text" quantity, "p<slot>=text" price
    QTest::addColumn<QString>("shown");
    // Prices: slot 1 = 3.0, slot 2 = 10.0, slot 3 = 12.3.
    QTest::newRow("nothing") << QStringList() << QStringLiteral("0.0");
    QTest::newRow("one quantity") << QStringList{QStringLiteral("q1=2")} << QStringLiteral("6.0");
    QTest::newRow("three slots") << QStringList{QStringLiteral("q1=1"), QStringLiteral("q2=2"), QStringLiteral("q3=3")}
                                 << QStringLiteral("59.9");
    // The second edit replaces the first, so a total that merely added changes up would show 60.0
    // instead of 10.0.
    QTest::newRow("quantity lowered") << QStringList{QStringLiteral("q2=5"), QStringLiteral("q2=1")} << QStringLiteral("10.0");
    QTest::newRow("deduction") << QStringList{QStringLiteral("q2=3"), QStringLiteral("p38=4.5")} << QStringLiteral("25.5");
    QTest::newRow("extra dishes") << QStringList{QStringLiteral("q1=1"), QStringLiteral("p37=8.5")} << QStringLiteral("11.5");
    // 3 × 12.3 is not exact in binary, so the difference from 36.9 may be a tiny remainder, which
    // has to read as a plain "0.0".
    QTest::newRow("to zero") << QStringList{QStringLiteral("q3=3"), QStringLiteral("p38=36.9")} << QStringLiteral("0.0");
    // One unreadable quantity makes the whole total unknown. Showing 6.0 for the readable part
    // would mislead the cashier.
    QTest::newRow("unreadable quantity") << QStringList{QStringLiteral("q1=2"), QStringLiteral("q2=x")} << QStringLiteral("--");
    QTest::newRow("unreadable then fixed") << QStringList{QStringLiteral("q2=x"), QStringLiteral("q2=2")} << QStringLiteral("20.0");
}

// The total beside the form follows every edit, as "查看金额" would show it.
void tst_Ordering::liveTotal()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, shown);
    f->click(1711);
    applyEdits(edits);
    QCOMPARE(f->page->findChild<QLabel *>(QStringLiteral("liveTotal"))->text(), QStringLiteral("总计金额：%1 元").arg(shown));
    if (shown == QStringLiteral("--"))
        return;
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("总计金额：%1 元").arg(shown)});
}

void tst_Ordering::liveTotalOfLoadedOrder_data()
{
    QTest::addColumn<QStringList>("edits"); // as in liveTotal
    QTest::addColumn<QString>("shown");
    QTest::newRow("one quantity") << QStringList{u"q1=2"_s} << u"6.0"_s;
    QTest::newRow("three slots") << QStringList{u"q1=1"_s, u"q2=2"_s, u"q3=3"_s} << u"59.9"_s;
    QTest::newRow("deduction") << QStringList{u"q2=3"_s, u"p38=4.5"_s} << u"25.5"_s;
    QTest::newRow("extra dishes") << QStringList{u"q1=1"_s, u"p37=8.5"_s} << u"11.5"_s;
    QTest::newRow("price typed") << QStringList{u"q3=2"_s, u"p3=7.25"_s} << u"14.5"_s;
}

// A form written whole (an order loaded, the form cleared after it) shows the total of what
// it now shows, as "查看金额" reads it.
void tst_Ordering::liveTotalOfLoadedOrder()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, shown);
    QLabel *total = f->page->findChild<QLabel *>(u"liveTotal"_s);
    f->click(1711);
    f->combo(1543)->setEditText(u"3号"_s);
    applyEdits(edits);
    f->click(1030);
    QCOMPARE(total->text(), u"总计金额：0.0 元"_s);
    f->clickOrder(OrderingControls::orderList(f->page)->GetItemCount() - 1);
    QCOMPARE(total->text(), u"总计金额：%1 元"_s.arg(shown));
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{total->text()});
    // Settled: the cleared form totals nothing again.
    f->env.onModal([](QDialog *d) { return d->findChild<QPushButton *>(u"1"_s)->click(), d->result(); });
    f->click(1522);
    QCOMPARE(total->text(), u"总计金额：0.0 元"_s);
}

void tst_Ordering::unsavedFormAsksBeforeLoading_data()
{
    QTest::addColumn<bool>("modifying"); // else entering a new order
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("entering, drop it") << false << QMessageBox::Yes;
    QTest::newRow("entering, keep it") << false << QMessageBox::No;
    QTest::newRow("modifying, drop it") << true << QMessageBox::Yes;
    QTest::newRow("modifying, keep it") << true << QMessageBox::No;
}

// A click on an open order while the form holds typed changes asks before they go.
void tst_Ordering::unsavedFormAsksBeforeLoading()
{
    QFETCH(bool, modifying);
    QFETCH(QMessageBox::StandardButton, answer);
    f->enterOrder(QStringLiteral("1号"), {{1, 1}});
    f->enterOrder(QStringLiteral("2号"), {{2, 1}});
    if (modifying) {
        f->clickOrder(0);
        f->click(1800);
    } else {
        f->click(1711);
    }
    // Unchanged: nothing to lose, nothing asked.
    f->clickOrder(1);
    QCOMPARE(f->env.takeMessages(), QStringList());
    if (modifying)
        f->click(1800);
    else
        f->click(1711);
    f->setQty(3, QStringLiteral("4"));

    f->env.answerNext(answer);
    f->clickOrder(modifying ? 1 : 0);
    QCOMPARE(f->env.takeMessages().size(), 1);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(f->edit(1544)->text(), modifying ? QStringLiteral("2号") : QStringLiteral("1号"));
        QCOMPARE(f->qty(3)->currentText(), QStringLiteral("0"));
        QVERIFY(f->button(1522)->isVisibleTo(f->page.get()));
    } else {
        QCOMPARE(f->qty(3)->currentText(), QStringLiteral("4"));
        QVERIFY(f->button(modifying ? 1472 : 1030)->isVisibleTo(f->page.get()));
        QCOMPARE(OrderingControls::orderList(f->page)->GetFirstSelected(), modifying ? 1 : -1);
    }
    // Nothing was written by the question.
    const std::vector<OpenOrder> stored = f->page->Book().OpenOrders();
    QCOMPARE(int(stored.size()), 2);
    for (const OpenOrder &o : stored)
        QCOMPARE(o.order.qty[3], 0);
}

// A click on the long description selects without carrying 桌号 and 日期 out of sight; the
// description is cut with its whole text as a tool tip; after the order is stored again
// no row stays highlighted.
void tst_Ordering::listStaysPut()
{
    f->page->resize(1000, 700);
    f->page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->page.get()));
    f->click(1711);
    f->combo(1543)->setEditText(QStringLiteral("3号"));
    for (int slot = 1; slot <= 32; ++slot)
        f->setQty(slot, QStringLiteral("2"));
    f->click(1030);
    CReportList *list = OrderingControls::orderList(f->page);
    const QModelIndex description = list->model()->index(0, 3);
    const QString text = description.data().toString();
    QVERIFY(list->fontMetrics().horizontalAdvance(text) > list->columnWidth(3)); // too long to show whole
    QCOMPARE(description.data(Qt::ToolTipRole).toString(), text);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(description).center());
    QCOMPARE(list->GetFirstSelected(), 0);
    QCOMPARE(list->horizontalScrollBar()->value(), 0);
    QCOMPARE(list->columnViewportPosition(0), 0);
    QVERIFY(f->button(1522)->isVisibleTo(f->page.get())); // the order is loaded

    f->click(1800);
    f->setQty(1, QStringLiteral("1"));
    f->click(1472);
    QCOMPARE(list->GetItemCount(), 1);
    QCOMPARE(list->GetFirstSelected(), -1);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
}

void tst_Ordering::descriptionOfExtraGroups()
{
    OrderRow order, first, second;
    order.qty[1] = 2;
    order.qty[9] = 1;
    order.qty[37] = 1; // the other-dishes amount never shows
    order.qty[38] = 1;
    first.qty[38] = 3;
    second.qty[2] = 1;
    second.price[36] = 12.5;
    second.price[37] = 0.04;
    second.price[38] = 7.33;
    const QString *main = f->page->Names().main.name;
    const QString *one = f->page->Names().first.name;
    const QString *two = f->page->Names().second.name;
    const MenuNames &names = f->page->Names();
    QCOMPARE(COrder::FromBooks(order).Description(names, {}),
             main[1] + QStringLiteral("<2> ") + main[9] + QStringLiteral("<1> "));
    QCOMPARE(COrder::FromBooks(order).Description(names, {first, second}),
             main[1] + QStringLiteral("<2> ") + main[9] + QStringLiteral("<1> ") + one[38] + QStringLiteral("<3> ")
                 + two[2] + QStringLiteral("<1> ") + two[36] + QStringLiteral("<12.5元> ") + two[38] + QStringLiteral("<7.3元> "));
    QCOMPARE(COrder::FromBooks(OrderRow()).Description(names, {}), QString());
}

void tst_Ordering::correctSettledOrder()
{
    // A settled order of today with a deduction of 5.0.
    f->env.exec(QStringLiteral("insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 蒸饺数量, 蒸饺单价, 其它5数量, 其它6数量, 其它6, 合计) "
                               "values ('%1', '阿姨', 2, 3.0, 1, 10.0, 1, 1, -5.0, 11.0)")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 00:00:01"))));
    f->build();
    f->records->SetCorrectOrder([this] {
        f->page->LoadSettledOrder(f->records->LoadedId());
        f->page->ShowFinishCorrection();
    });
    CReportList *today = RecordsControls::todayList(f->records);
    QCOMPARE(today->GetItemCount(), 1);
    today->SelectRow(0);
    emit today->rowClicked();
    RecordsControls::button(f->records, 1779)->click();

    QCOMPARE(f->price(38)->text(), QStringLiteral("5"));
    QVERIFY(f->button(1021)->isVisibleTo(f->page.get()));
    QVERIFY(!f->button(1711)->isVisibleTo(f->page.get()));
    QVERIFY(!f->edit(1544)->isHidden());
    QCOMPARE(f->edit(1544)->text(), QString());
    QVERIFY(!f->button(1553)->isEnabled());
    QVERIFY(f->combo(1796)->isEnabled());

    f->click(1873); // one more 蒸饺
    f->click(1021);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->env.scalar(QStringLiteral("select 合计 from 主体表")).toDouble(), 2 * 3.0 + 2 * 10.0 - 5.0);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它6 from 主体表")).toDouble(), -5.0);
    QCOMPARE(f->env.scalar(QStringLiteral("select 桌号 from 主体表")).toString(), QStringLiteral("阿姨"));
    QVERIFY(f->env.scalar(QStringLiteral("select 时间 from 主体表")).toString().endsWith(QStringLiteral("00:00:01")));
    QCOMPARE(f->count(QStringLiteral("select count(*) from PASSWORD")), 0);
    QCOMPARE(today->GetItemCount(), 1);
    QCOMPARE(today->GetItemText(0, 4), QStringLiteral("2"));
    QCOMPARE(today->GetItemText(0, 41), QStringLiteral("21.0"));
    QCOMPARE(today->GetItemText(0, 2), QStringLiteral("阿姨"));
    QVERIFY(!RecordsControls::button(f->records, 1779)->isEnabled());
    QVERIFY(!f->button(1021)->isVisibleTo(f->page.get()));
    QVERIFY(f->button(1711)->isVisibleTo(f->page.get()));
}

void tst_Ordering::newPriceReachesTheNextOrder_data()
{
    QTest::addColumn<QString>("state"); // of the page when the price is set
    QTest::addColumn<double>("stored"); // slot 1's price of the order then finished
    QTest::newRow("idle") << u"idle"_s << 4.5;
    // An order keeps the prices it was started with, so a change in mid-entry cannot alter what
    // the guest was told.
    QTest::newRow("order being entered keeps its prices") << u"entering"_s << 3.0;
    QTest::newRow("loaded open order keeps its prices") << u"loaded"_s << 3.0;
}

void tst_Ordering::newPriceReachesTheNextOrder()
{
    QFETCH(QString, state);
    QFETCH(double, stored);
    QCOMPARE(f->price(1)->text(), u"3"_s);
    if (state == u"entering"_s) {
        f->click(1711);
        f->setQty(1, u"2"_s);
    } else if (state == u"loaded"_s) {
        f->enterOrder(u"1号"_s, {{1, 2}});
        f->clickOrder(0);
    }

    // "单价设置" → "确定" with slot 1 of the main menu at 4.5.
    Cdanjia prices;
    prices.SetEvents(f->page->Events());
    QVERIFY(prices.OnInitDialog());
    auto *edit = prices.findChild<QLineEdit *>(u"1276"_s); // slot 1 of the main menu
    QVERIFY(edit);
    edit->setText(u"4.5"_s);
    prices.findChild<QPushButton *>(u"1"_s)->click();
    QVERIFY(f->env.takeMessages().isEmpty());
    QCOMPARE(f->env.scalar(u"select 单价1 from 单价表 order by 编号 desc limit 1 offset 1"_s).toDouble(), 4.5);

    if (state == u"idle"_s) {
        QCOMPARE(f->price(1)->text(), u"4.5"_s);
        f->enterOrder(u"1号"_s, {{1, 2}});
    } else if (state == u"entering"_s) {
        QCOMPARE(f->price(1)->text(), u"3"_s);
        f->click(1030);
    } else {
        QCOMPARE(f->price(1)->text(), u"3.0"_s);
        f->click(1800);
        f->click(1472);
    }
    QVERIFY(f->env.takeMessages().isEmpty());
    QCOMPARE(f->env.scalar(u"select %1 from 主体表 order by 编号 desc limit 1"_s.arg(Catalogue::priceColumn(1))).toDouble(), stored);

    // Whatever the state was, the next order takes the new price.
    f->enterOrder(u"2号"_s, {{1, 1}});
    QCOMPARE(f->env.scalar(u"select %1 from 主体表 order by 编号 desc limit 1"_s.arg(Catalogue::priceColumn(1))).toDouble(), 4.5);
}

void tst_Ordering::listsOpenAfterSwitching_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("orders"); // orders entered first: the page switched its inputs off and on
    for (int box : {1796, 1543, 1484})
        for (int orders : {0, 1, 2})
            QTest::addRow("%d after %d", box, orders) << box << orders;
}

// The discount, table and quantity lists are kept off while shut: each still opens enabled
// on an order being entered, however often the page switched its inputs, and takes the
// row taken.
void tst_Ordering::listsOpenAfterSwitching()
{
    QFETCH(int, box);
    QFETCH(int, orders);
    f->page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->page.get()));
    for (int n = 0; n < orders; ++n)
        f->enterOrder(u"%1号"_s.arg(n + 1), {{1, 1}});
    f->click(1711);
    QComboBox *combo = f->combo(box);
    QVERIFY(combo->isEnabled());
    QVERIFY(combo->count() >= 2);
    QAbstractItemView *list = combo->view();
    combo->showPopup();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(list->isEnabled());
    // Arrowed to the second row and taken with Enter.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), combo->itemText(1));
}

void tst_Ordering::numberBoxesLookShaped_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"0", "0.0", "6", "6.0", "10", "12.3", "1234.5", "-3.5", "888.8", "99999.9", "7.25"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

// The price and quantity boxes draw their numbers unshaped: pixel for pixel as a box of the
// same kind with the shaped font, idle and while an order is typed.
void tst_Ordering::numberBoxesLookShaped()
{
    QFETCH(QString, text);
    f->page->resize(1024, 768);
    f->page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->page.get()));
    auto shaped = [](QWidget *w) {
        QFont font = w->font();
        font.setStyleStrategy(QFont::PreferDefault);
        w->setFont(font);
    };
    for (bool entering : {false, true}) {
        if (entering)
            f->click(1711);
        QLineEdit *price = f->price(1);
        QVERIFY(price->font().styleStrategy() & QFont::PreferNoShaping);
        auto *plainPrice = new QLineEdit(price->parentWidget());
        plainPrice->setReadOnly(true);
        plainPrice->setFocusPolicy(Qt::NoFocus);
        shaped(plainPrice);
        plainPrice->setGeometry(price->geometry().translated(0, 400));
        plainPrice->show();
        price->setText(text);
        plainPrice->setText(text);
        const QImage priceShown = price->grab().toImage();
        QVERIFY(priceShown == plainPrice->grab().toImage());

        QComboBox *qty = f->qty(1);
        CMyCombo *plainQty = CMyCombo::QuantityBox(qty->parentWidget(), qty->width());
        shaped(plainQty);
        plainQty->setGeometry(qty->geometry().translated(0, 400));
        plainQty->setEnabled(qty->isEnabled());
        plainQty->show();
        qty->setEditText(text);
        plainQty->setEditText(text);
        // Neither holds the focus while seen.
        f->page->setFocus();
        const QImage qtyShown = qty->grab().toImage();
        QVERIFY(qtyShown == plainQty->grab().toImage());
        delete plainPrice;
        delete plainQty;
    }
}

TAVO_TEST_MAIN(tst_Ordering)

#include "tst_ordering.moc"
