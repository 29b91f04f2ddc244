#include "OrderingFixture.h"
#include "OrderingControls.h"

#include "addcd2.h"

#include <QApplication>

namespace {

// What the cashier picks: (group, slot, quantity text) and (slot, amount text) on group 2's
// amount lines.
struct Pick
{
    // The text goes into the boxes as typed, so the picker's own parsing and rounding are
    // exercised. A slot that is not listed keeps whatever the picker opened with.
    QList<std::tuple<int, int, QString>> quantities;
    QList<std::pair<int, QString>> amounts;
};

} // namespace

class tst_Extras : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void pickWhileEnteringThenFinish();
    void pickingTwiceLeavesOnePair();
    void amountPassesThroughOneDecimal();
    void booksHoldWhatIsCharged_data();
    void booksHoldWhatIsCharged();
    void emptyPickMakesPairOfZero();
    void cancelledPickChangesNothing();
    void pickWhileModifyingOrderWithoutExtras();
    void pickAgainWhileModifyingUpdatesInPlace();
    void vanishedPairDropsThePick();
    void pickerShowsListsAndStoredDishes();
    void pickerRaisesQuantitiesAndKeepsBadInput();
    void emptyNameHidesAmountLine();

private:
    void pick(const Pick &p);
    // The default condition "1" is true for every row in SQL, so a call without an argument counts
    // the whole table. One pick is a pair, hence the expected count of 2.
    int extras(const QString &where = QStringLiteral("1")) const
    {
        return f->count(QStringLiteral("select count(*) from 暂存表 where ") + where);
    }
    // Replaced by init() and freed by cleanup() around every test and data row, so no order or
    // pair carries over into the next one.
    std::unique_ptr<OrderingFixture> f;
};

void tst_Extras::init()
{
    f = std::make_unique<OrderingFixture>();
    // First extra price row: slot 1 = 2.5, slot 2 = 4.0; the second is the upgrade's 2.0 list.
    f->env.exec(QStringLiteral("update 单价表 set 单价1=2.5, 单价2=4.0 where 编号=(select min(编号) from 单价表)"));
    // Must follow the update: prices read while the page is being built are then already 2.5 and
    // 4.0.
    f->build();
}

void tst_Extras::pick(const Pick &p)
{
    f->env.onModal([p](QDialog *d) {
        auto *picker = qobject_cast<Caddcd2 *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        for (const auto &[group, slot, text] : p.quantities)
            OrderingControls::pickerSlot(picker, group, slot).qty->setEditText(text);
        for (const auto &[slot, text] : p.amounts)
            OrderingControls::pickerSlot(picker, 2, slot).price->setText(text);
        picker->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return d->result();
    });
    f->click(1553);
    QCOMPARE(f->env.pendingModals(), 0);
}

void tst_Extras::pickWhileEnteringThenFinish()
{
    f->click(1711);
    f->combo(1543)->setEditText(QStringLiteral("3号"));
    f->setQty(1, QStringLiteral("1"));
    pick({{{1, 1, QStringLiteral("3")}}, {{36, QStringLiteral("5")}}}); // 3 × 2.5 + 5
    QCOMPARE(f->price(37)->text(), QStringLiteral("12.5"));
    QCOMPARE(extras(), 2);
    QCOMPARE(extras(QStringLiteral("桌号 = ''")), 1); // owner unknown until finished
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("总计金额：15.5 元")});

    f->click(1030);
    const int order = f->count(QStringLiteral("select 编号 from 主体表"));
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 12.5);
    QCOMPARE(f->count(QStringLiteral("select 其它5数量 from 主体表")), 1);
    const int first = f->count(QStringLiteral("select 编号 from 暂存表 where 桌号 = '%1'").arg(order));
    QVERIFY(first > 0);
    QCOMPARE(f->count(QStringLiteral("select 扁肉数量 from 暂存表 where 编号 = %1").arg(first)), 3);
    QCOMPARE(f->env.scalar(QStringLiteral("select 扁肉单价 from 暂存表 where 编号 = %1").arg(first)).toDouble(), 2.5);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它4 from 暂存表 where 桌号 = 'z%1'").arg(first)).toDouble(), 5.0);
    QCOMPARE(f->count(QStringLiteral("select 其它4数量 from 暂存表 where 桌号 = 'z%1'").arg(first)), 1);
    QCOMPARE(f->count(QStringLiteral("select count(*) from 暂存表 where 合计 = 12.5")), 2);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemText(0, 3),
             f->page->Names().main[1] + QStringLiteral("<1> ") + f->page->Names().first[1] + QStringLiteral("<3> ")
                 + f->page->Names().second[36] + QStringLiteral("<5.0元> "));
}

void tst_Extras::pickingTwiceLeavesOnePair()
{
    f->click(1711);
    pick({{{1, 1, QStringLiteral("1")}}, {}});
    // The picker opens with the first pick; this one takes it back and picks another dish.
    pick({{{1, 1, QStringLiteral("0")}, {1, 2, QStringLiteral("2")}}, {}});
    // Still one pair after two picks: 2 × 4.0 = 8.0 stands alone, and no row keeps the quantity 1
    // of the first pick. A leftover row would raise the count or match the next check.
    QCOMPARE(extras(), 2);
    QCOMPARE(extras(QStringLiteral("扁肉数量 = 1")), 0);
    QCOMPARE(extras(QStringLiteral("蒸饺数量 = 2 and 合计 = 8")), 1);
    QCOMPARE(f->price(37)->text(), QStringLiteral("8.0"));
    f->click(1030);
    const int order = f->count(QStringLiteral("select 编号 from 主体表"));
    QCOMPARE(extras(QStringLiteral("桌号 = '%1'").arg(order)), 1);
    QCOMPARE(extras(QStringLiteral("桌号 like 'z%'")), 1);
}

// 7.33 is rounded on its way to the form, so the order and the final total hold 7.3, while both
// rows of the pair keep the exact 7.33.
void tst_Extras::amountPassesThroughOneDecimal()
{
    f->click(1711);
    pick({{}, {{37, QStringLiteral("7.33")}}});
    QCOMPARE(f->price(37)->text(), QStringLiteral("7.3"));
    f->click(1030);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 7.3);
    QCOMPARE(extras(QStringLiteral("合计 = 7.33")), 2);
    f->clickOrder(0);
    f->click(1522);
    QCOMPARE(f->env.scalar(QStringLiteral("select 合计 from 主体表")).toDouble(), 7.3);
}

void tst_Extras::booksHoldWhatIsCharged_data()
{
    // The two rows reach the same state from different sides: a pick rounds before it writes to
    // the order, whereas the direct update plants 7.33 in the books and leaves the rounding to
    // loading and checkout.
    QTest::addColumn<bool>("pickAndAbandon"); // else the books already hold two decimals
    QTest::newRow("picked while modifying, then abandoned") << true;
    QTest::newRow("loaded with two decimals") << false;
}

// Whatever path the other-dishes amount takes, the books hold what the screen, "查看金额"
// and the checkout charge.
void tst_Extras::booksHoldWhatIsCharged()
{
    QFETCH(bool, pickAndAbandon);
    f->enterOrder(QStringLiteral("1号"), {{1, 2}}); // 6.0
    const QString other = QStringLiteral("select 其它5 from 主体表");
    f->clickOrder(0);
    if (pickAndAbandon) {
        f->click(1800);
        pick({{}, {{37, QStringLiteral("7.33")}}});
        // The pick was written to the order at once, so giving up the modification does not take
        // it back: 7.3 stays in the books.
        QCOMPARE(f->env.scalar(other).toDouble(), 7.3);
        // A list click abandons the modification.
        f->env.answerNext(QMessageBox::Yes);
        f->clickOrder(0);
        QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("当前点菜尚未保存，放弃这些改动吗？")});
    } else {
        f->env.exec(QStringLiteral("update 主体表 set 其它5 = 7.33"));
        // The first click loaded the order before the update, so a second one is needed to read
        // 7.33.
        f->clickOrder(0);
    }
    QCOMPARE(f->price(37)->text(), QStringLiteral("7.3"));
    f->click(1471);
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("总计金额：13.3 元")});

    QString due;
    // The handler reads the amount due while the checkout dialog exists and stores it through a
    // reference, which is valid because the dialog runs inside click(1522) below.
    f->env.onModal([&due](QDialog *d) {
        d->show();
        due = d->findChild<QLineEdit *>(QStringLiteral("1526"))->text();
        return int(QDialog::Accepted);
    });
    f->click(1522);
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(due, QStringLiteral("13.3"));
    // In the second data row this value was 7.33 until now, so checkout must write the rounded
    // amount back. Otherwise the parts would add up to 13.33 against a charged 13.3.
    QCOMPARE(f->env.scalar(other).toDouble(), 7.3);
    QCOMPARE(f->env.scalar(QStringLiteral("select 合计 from 主体表")).toDouble(), 13.3);
}

void tst_Extras::emptyPickMakesPairOfZero()
{
    f->click(1711);
    pick({});
    QCOMPARE(extras(QStringLiteral("合计 = 0")), 2);
    QCOMPARE(f->price(37)->text(), QStringLiteral("0.0"));
    QVERIFY(QString::number(f->page->State().extraKey) != QLatin1String("0"));
}

void tst_Extras::cancelledPickChangesNothing()
{
    f->click(1711);
    f->env.onModal([](QDialog *d) {
        OrderingControls::pickerSlot(qobject_cast<Caddcd2 *>(d), 1, 1).qty->setEditText(QStringLiteral("4"));
        d->findChild<QPushButton *>(QStringLiteral("2"))->click();
        return d->result();
    });
    f->click(1553);
    QCOMPARE(extras(), 0);
    QCOMPARE(f->price(37)->text(), QStringLiteral("0"));
    QCOMPARE(QString::number(f->page->State().extraKey), QStringLiteral("0"));
}

void tst_Extras::pickWhileModifyingOrderWithoutExtras()
{
    f->enterOrder(QStringLiteral("2号"), {{1, 2}});
    const int order = f->count(QStringLiteral("select 编号 from 主体表"));
    f->clickOrder(0);
    f->click(1800);
    pick({{{1, 2, QStringLiteral("1")}}, {}}); // 4.0
    // Written to the order at once, before "完成修改".
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 4.0);
    QCOMPARE(extras(QStringLiteral("桌号 = '%1'").arg(order)), 1);
    CReportList *open = OrderingControls::orderList(f->page);
    QCOMPARE(open->GetItemText(0, 0), QStringLiteral("2号"));
    QCOMPARE(open->GetItemText(0, 4), QString::number(order));
    QCOMPARE(open->GetItemText(0, 3),
             f->page->Names().main[1] + QStringLiteral("<2> ") + f->page->Names().first[2] + QStringLiteral("<1> "));
    QCOMPARE(open->GetFirstSelected(), 0);
    f->click(1472);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 4.0);
    QCOMPARE(f->count(QStringLiteral("select 合计 from 主体表")), 0);
}

void tst_Extras::pickAgainWhileModifyingUpdatesInPlace()
{
    f->click(1711);
    f->setQty(1, QStringLiteral("1"));
    pick({{{1, 1, QStringLiteral("1")}}, {}});
    f->click(1030);
    const QList<int> before{f->count(QStringLiteral("select min(编号) from 暂存表")), f->count(QStringLiteral("select max(编号) from 暂存表"))};
    f->clickOrder(0);
    QCOMPARE(QString::number(f->page->State().extraKey), QString::number(before.first()));
    f->click(1800);
    pick({{{1, 1, QStringLiteral("2")}}, {{38, QStringLiteral("1.5")}}}); // 5.0 + 1.5
    QCOMPARE(extras(), 2);
    QCOMPARE(f->count(QStringLiteral("select min(编号) from 暂存表")), before.first());
    QCOMPARE(f->count(QStringLiteral("select max(编号) from 暂存表")), before.last());
    QCOMPARE(extras(QStringLiteral("合计 = 6.5")), 2);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 6.5);
    QVERIFY(OrderingControls::orderList(f->page)->GetItemText(0, 3).endsWith(f->page->Names().second[38] + QStringLiteral("<1.5元> ")));
}

void tst_Extras::vanishedPairDropsThePick()
{
    f->click(1711);
    f->setQty(1, QStringLiteral("1"));
    pick({{{1, 1, QStringLiteral("1")}}, {}});
    f->click(1030);
    f->clickOrder(0);
    f->click(1800);
    // Removes the pair behind the page's back while its key still points there. The following pick
    // would come to 5 × 2.5 = 12.5, but it is neither inserted anew nor added to the order, and
    // 2.5 stays.
    f->env.exec(QStringLiteral("delete from 暂存表"));
    pick({{{1, 1, QStringLiteral("5")}}, {}});
    QCOMPARE(extras(), 0);
    QCOMPARE(f->env.scalar(QStringLiteral("select 其它5 from 主体表")).toDouble(), 2.5);
    QCOMPARE(f->price(37)->text(), QStringLiteral("2.5"));
}

void tst_Extras::pickerShowsListsAndStoredDishes()
{
    // An order whose pair holds a price the list no longer has.
    f->click(1711);
    f->setQty(1, QStringLiteral("1"));
    pick({{{1, 1, QStringLiteral("2")}}, {{36, QStringLiteral("12.5")}}});
    f->click(1030);
    f->env.exec(QStringLiteral("update 暂存表 set 扁肉单价 = 2.25 where 桌号 not like 'z%'"));
    f->clickOrder(0);
    f->click(1800);
    QStringList seen;
    auto look = [&seen](QDialog *d) {
        auto *p = qobject_cast<Caddcd2 *>(d);
        seen = {p->windowTitle(), OrderingControls::pickerSlot(p, 1, 1).qty->currentText(), OrderingControls::pickerSlot(p, 1, 1).price->text(),
                OrderingControls::pickerSlot(p, 1, 2).price->text(), OrderingControls::pickerSlot(p, 2, 36).price->text(), OrderingControls::pickerSlot(p, 2, 36).qty->currentText(),
                OrderingControls::pickerSlot(p, 2, 36).qty->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                OrderingControls::pickerSlot(p, 2, 1).button->text(), OrderingControls::pickerSlot(p, 2, 36).name->text(), OrderingControls::pickerSlot(p, 2, 1).price->text(),
                OrderingControls::pickerSlot(p, 2, 37).price->text()};
        return int(QDialog::Rejected);
    };
    f->env.onModal(look);
    f->click(1553);
    QCOMPARE(f->env.pendingModals(), 0);
    // The stored pair, its prices with one decimal.
    QCOMPARE(seen, (QStringList{QStringLiteral("其它菜单"), QStringLiteral("2"), QStringLiteral("2.3"), QStringLiteral("4.0"),
                                QStringLiteral("12.5"), QStringLiteral("1"), QStringLiteral("hidden"), QStringLiteral("品种七一"),
                                QStringLiteral("品种百六"), QStringLiteral("2.0"), QStringLiteral("0.0")}));

    // Without extras the boxes show the price rows in their shortest form.
    f->build();
    f->click(1711);
    f->env.onModal(look);
    f->click(1553);
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("其它菜单"), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("4"),
                                QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("hidden"), QStringLiteral("品种七一"),
                                QStringLiteral("品种百六"), QStringLiteral("2"), QStringLiteral("0")}));
}

void tst_Extras::pickerRaisesQuantitiesAndKeepsBadInput()
{
    Caddcd2 picker(f->page->State().extraKey);
    picker.OnInitDialog();
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    auto *name = picker.findChild<QPushButton *>(QStringLiteral("1872"));
    QCOMPARE(OrderingControls::pickerSlot(picker, 1, 1).button, name);
    for (int i = 0; i < 3; ++i)
        name->click();
    QCOMPARE(OrderingControls::pickerSlot(picker, 1, 1).qty->currentText(), QStringLiteral("3"));
    OrderingControls::pickerSlot(picker, 2, 5).qty->setEditText(QStringLiteral("9"));
    picker.findChild<QPushButton *>(QStringLiteral("1914"))->click();
    QCOMPARE(OrderingControls::pickerSlot(picker, 2, 5).qty->currentText(), QStringLiteral("10"));

    OrderingControls::pickerSlot(picker, 1, 9).qty->setEditText(QStringLiteral("x"));
    picker.findChild<QPushButton *>(QStringLiteral("1"))->click();
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("请键入一个整数。")});
    QVERIFY(picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QVERIFY(OrderingControls::pickerSlot(picker, 1, 9).qty->isAncestorOf(QApplication::focusWidget()) || OrderingControls::pickerSlot(picker, 1, 9).qty->hasFocus());
    QCOMPARE(picker.Qty(1, 1), 0); // nothing transferred

    OrderingControls::pickerSlot(picker, 1, 9).qty->setEditText(QStringLiteral("0"));
    OrderingControls::pickerSlot(picker, 2, 37).price->setText(QStringLiteral("abc"));
    picker.findChild<QPushButton *>(QStringLiteral("1"))->click();
    QCOMPARE(f->env.takeMessages(), QStringList{QStringLiteral("请键入一个数。")});
    QVERIFY(picker.isVisible());

    OrderingControls::pickerSlot(picker, 2, 37).price->setText(QStringLiteral("2"));
    picker.findChild<QPushButton *>(QStringLiteral("1"))->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.Qty(1, 1), 3);
    QCOMPARE(picker.Qty(2, 5), 10);
    QCOMPARE(picker.Price(2, 37), 2.0);
    QCOMPARE(picker.Qty(2, 37), 1);
}

void tst_Extras::emptyNameHidesAmountLine()
{
    f->env.exec(QStringLiteral("update 项目表 set 项目37='', 项目3='' where 序号=(select max(序号) from 项目表)"));
    Caddcd2 picker(f->page->State().extraKey);
    picker.OnInitDialog();
    QVERIFY(picker.findChild<QLineEdit *>(QStringLiteral("1778"))->isHidden());
    QVERIFY(picker.findChild<QLineEdit *>(QStringLiteral("1769"))->isHidden());
    QVERIFY(!picker.findChild<QLineEdit *>(QStringLiteral("1777"))->isHidden());
    QVERIFY(picker.findChild<QPushButton *>(QStringLiteral("1912"))->isHidden());
    QVERIFY(picker.findChild<QComboBox *>(QStringLiteral("1686"))->isHidden());
    QVERIFY(!picker.findChild<QPushButton *>(QStringLiteral("1874"))->isHidden());
}

TAVO_TEST_MAIN(tst_Extras)

#include "tst_extras.moc"
