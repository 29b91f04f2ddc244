// Notes on dishes and on the order: typed and ticked on the ordering page, kept with the
// order in the books, shown on the form and in the list, carried by a modify, a correction
// and "撤销结账", and told by the change record in words.
#include "OrderingFixture.h"

#include "ChangeLog.h"
#include "DishNotes.h"
#include "Order.h"
#include "OrderKitchen.h"
#include "TablePanel.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

using namespace Qt::StringLiterals;

class tst_Notes : public QObject
{
    Q_OBJECT

private slots:
    void noteOnDishAndOrderIsStoredWithTheOrder();
    void noteLongerThanTheShopsTextsIsRefused();
    void notesThroughModifyCorrectionUndoAndChangeRecord();
    void deleteTakesTheNotes();
    void noteNeedsASlotInFocus();

private:
    // Clicks into slot's quantity box, presses "备注" and ticks quick and types text.
    static void noteSlot(OrderingFixture &f, int slot, const QStringList &tick, const QString &typed = {});
    static void noteOrder(OrderingFixture &f, const QStringList &tick, const QString &typed = {});
    static void answerNote(OrderingFixture &f, const QStringList &tick, const QString &typed, bool untickOthers = true);
    static QString changeWords(OrderingFixture &f);
};

void tst_Notes::answerNote(OrderingFixture &f, const QStringList &tick, const QString &typed, bool untickOthers)
{
    f.env.onModal([tick, typed, untickOthers](QDialog *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>()) {
            if (tick.contains(box->text()))
                box->setChecked(true);
            else if (untickOthers)
                box->setChecked(false);
        }
        d->findChild<QLineEdit *>(u"3506"_s)->setText(typed);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        return d->result();
    });
}

void tst_Notes::noteSlot(OrderingFixture &f, int slot, const QStringList &tick, const QString &typed)
{
    QTest::mouseClick(f.qty(slot)->lineEdit(), Qt::LeftButton);
    answerNote(f, tick, typed);
    QTest::mouseClick(f.button(3501), Qt::LeftButton);
    QCOMPARE(f.env.pendingModals(), 0);
}

void tst_Notes::noteOrder(OrderingFixture &f, const QStringList &tick, const QString &typed)
{
    answerNote(f, tick, typed);
    QTest::mouseClick(f.button(3502), Qt::LeftButton);
    QCOMPARE(f.env.pendingModals(), 0);
}

QString tst_Notes::changeWords(OrderingFixture &f)
{
    const std::vector<ChangeEntry> entries =
        CChangeLog(f.page->Book().Connection()).List(QDate::currentDate(), QDate::currentDate().addDays(1));
    if (entries.empty())
        return {};
    return entries.front().Differences(f.page->Names().main, SlotNames());
}

void tst_Notes::noteOnDishAndOrderIsStoredWithTheOrder()
{
    OrderingFixture f;
    f.build();
    f.page->show();
    const QString dish = f.page->Names().main[1];
    f.click(1711);
    f.combo(1543)->setEditText(u"3号"_s);
    f.setQty(1, u"2"_s);
    f.setQty(2, u"1"_s);
    noteSlot(f, 1, {u"不要辣"_s, u"加蛋"_s});
    noteOrder(f, {u"打包"_s});
    // Shown beside the slot and on the page before it is stored.
    auto *label = f.page->findChild<QLabel *>(u"3510"_s);
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->toolTip(), u"不要辣，加蛋"_s);
    QVERIFY(!f.page->findChild<QLabel *>(u"3511"_s)->isVisible());
    QCOMPARE(f.page->findChild<QLabel *>(u"3505"_s)->text(), u"整单：打包"_s);
    QCOMPARE(f.count(u"select count(*) from 点菜备注表"_s), 0);

    f.click(1030);
    QCOMPARE(f.env.takeMessages(), QStringList());
    const qint64 id = f.env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    QCOMPARE(f.env.scalar(u"select 备注 from 点菜备注表 where 单号=%1 and 位置=1"_s.arg(id)).toString(), u"不要辣，加蛋"_s);
    QCOMPARE(f.env.scalar(u"select 备注 from 点菜备注表 where 单号=%1 and 位置=0"_s.arg(id)).toString(), u"打包"_s);
    QCOMPARE(f.count(u"select count(*) from 点菜备注表"_s), 2);
    // The reset leaves no note for the next order.
    QVERIFY(!label->isVisible());
    QCOMPARE(f.page->findChild<QLabel *>(u"3505"_s)->text(), QString());

    // The table overview's tool tip tells the cook's notes.
    const QPushButton *table = f.page->TablePanel()->Button(u"3号"_s);
    QVERIFY(table);
    QCOMPARE(table->toolTip(), dish + u"：不要辣，加蛋\n整单备注：打包"_s);

    // The list's description names the note after the dish's quantity.
    CReportList *list = OrderingControls::orderList(f.page.get());
    const QString description = list->GetItemText(list->FindItemData(id), 3);
    QVERIFY2(description.startsWith(dish + u"<2>(不要辣，加蛋) "_s), qPrintable(description));
    QVERIFY2(description.endsWith(u"整单备注(打包) "_s), qPrintable(description));
    // A page built afresh reads the same from the books.
    CADDdlg again;
    CReportList *list2 = OrderingControls::orderList(&again);
    QCOMPARE(list2->GetItemText(list2->FindItemData(id), 3), description);

    // Loading the order shows its notes again.
    f.clickOrder(list->FindItemData(id));
    QVERIFY(label->isVisibleTo(f.page.get()));
    QCOMPARE(label->toolTip(), u"不要辣，加蛋"_s);
}

void tst_Notes::noteLongerThanTheShopsTextsIsRefused()
{
    OrderingFixture f;
    f.build();
    f.page->show();
    f.click(1711);
    f.setQty(1, u"1"_s);
    QTest::mouseClick(f.qty(1)->lineEdit(), Qt::LeftButton);
    // Ten Chinese characters are the twenty of the shop's short texts: eleven are too many.
    bool refusedFirst = false;
    f.env.onModal([&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(u"3506"_s);
        edit->setText(u"一二三四五六七八九十十"_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        refusedFirst = d->result() != QDialog::Accepted && f.env.takeMessages() == QStringList{u"“请填入不多于20个的字符。”"_s};
        edit->setText(u"一二三四五六七八九十"_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(f.button(3501), Qt::LeftButton);
    QVERIFY(refusedFirst);
    QCOMPARE(f.page->findChild<QLabel *>(u"3510"_s)->toolTip(), u"一二三四五六七八九十"_s);
}

void tst_Notes::notesThroughModifyCorrectionUndoAndChangeRecord()
{
    OrderingFixture f;
    f.build();
    f.page->show();
    const QString dish = f.page->Names().main[1];
    f.click(1711);
    f.combo(1543)->setEditText(u"5号"_s);
    f.setQty(1, u"2"_s);
    f.click(1030);
    const qint64 id = f.env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    CReportList *list = OrderingControls::orderList(f.page.get());

    // Modify: a note is added; the change record says it in words.
    f.clickOrder(list->FindItemData(id));
    f.click(1800);
    noteSlot(f, 1, {u"不要辣"_s});
    f.click(1472);
    QCOMPARE(f.env.takeMessages(), QStringList());
    QCOMPARE(f.env.scalar(u"select 备注 from 点菜备注表 where 单号=%1 and 位置=1"_s.arg(id)).toString(), u"不要辣"_s);
    QCOMPARE(changeWords(f), dish + u"备注: 无 → 不要辣"_s);
    QVERIFY(list->GetItemText(list->FindItemData(id), 3).startsWith(dish + u"<2>(不要辣) "_s));

    // Modify again: the note changes with a quantity, both in the record.
    f.clickOrder(list->FindItemData(id));
    f.click(1800);
    f.setQty(1, u"3"_s);
    noteSlot(f, 1, {u"少辣"_s});
    noteOrder(f, {}, u"快点"_s);
    f.click(1472);
    const QString words = changeWords(f);
    QVERIFY2(words.contains(dish + u"数量: 2 → 3"_s), qPrintable(words));
    QVERIFY2(words.contains(dish + u"备注: 不要辣 → 少辣"_s), qPrintable(words));
    QVERIFY2(words.contains(u"整单备注: 无 → 快点"_s), qPrintable(words));

    // Settled and undone: the order goes back with its notes.
    OrderForm form;
    {
        const std::optional<OrderRow> row = f.page->Book().Find(id);
        COrder o = COrder::FromBooks(*row);
        form = o.Form();
    }
    const std::optional<COrderBook::Settled> settled = f.page->Book().Settle(id, form, u"小王"_s, 9.0);
    QVERIFY(settled);
    QVERIFY(f.page->UndoSettle(*settled));
    QVERIFY(list->GetItemText(list->FindItemData(id), 3).startsWith(dish + u"<3>(少辣) "_s));
    QCOMPARE(f.count(u"select count(*) from 点菜备注表 where 单号=%1"_s.arg(id)), 2);

    // Settled and corrected: the correction shows the notes and changes one.
    QVERIFY(f.page->Book().Settle(id, form, u"小王"_s, 9.0));
    f.page->LoadSettledOrder(id);
    f.page->ShowFinishCorrection();
    QCOMPARE(f.page->findChild<QLabel *>(u"3510"_s)->toolTip(), u"少辣"_s);
    noteSlot(f, 1, {}, u"不要葱花"_s);
    f.click(1021);
    QCOMPARE(f.env.takeMessages(), QStringList());
    QCOMPARE(f.env.scalar(u"select 备注 from 点菜备注表 where 单号=%1 and 位置=1"_s.arg(id)).toString(), u"不要葱花"_s);
    QCOMPARE(f.env.scalar(u"select 备注 from 点菜备注表 where 单号=%1 and 位置=0"_s.arg(id)).toString(), u"快点"_s);
    QCOMPARE(changeWords(f), dish + u"备注: 少辣 → 不要葱花"_s);
}

void tst_Notes::deleteTakesTheNotes()
{
    OrderingFixture f;
    f.build();
    f.page->show();
    f.click(1711);
    f.setQty(1, u"1"_s);
    noteSlot(f, 1, {u"加蛋"_s});
    f.click(1030);
    const qint64 id = f.env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    QCOMPARE(f.count(u"select count(*) from 点菜备注表 where 单号=%1"_s.arg(id)), 1);
    CReportList *list = OrderingControls::orderList(f.page.get());
    f.clickOrder(list->FindItemData(id));
    f.env.answerNext(QMessageBox::Yes);
    f.click(1473);
    QCOMPARE(f.count(u"select count(*) from 主体表 where 编号=%1"_s.arg(id)), 0);
    QCOMPARE(f.count(u"select count(*) from 点菜备注表 where 单号=%1"_s.arg(id)), 0);
    // The deletion's record keeps the note it had.
    const std::vector<ChangeEntry> entries =
        CChangeLog(f.page->Book().Connection()).List(QDate::currentDate(), QDate::currentDate().addDays(1));
    QVERIFY(!entries.empty());
    QCOMPARE(entries.front().before.value(u"备注1"_s).toString(), u"加蛋"_s);
}

void tst_Notes::noteNeedsASlotInFocus()
{
    OrderingFixture f;
    f.build();
    f.page->show();
    // Idle: nothing to note.
    QTest::mouseClick(f.button(3501), Qt::LeftButton);
    QCOMPARE(f.env.takeMessages(), QStringList{u"点菜或修改时才能加备注"_s});
    f.click(1711);
    QTest::mouseClick(f.button(3501), Qt::LeftButton);
    QCOMPARE(f.env.takeMessages(), QStringList{u"请先点一下要加备注的菜的数量框"_s});
    // The quick notes are the administrator's.
    CDishNotes(f.page->Book().Connection()).SetQuickNotes({u"微辣"_s, u"去冰"_s});
    QTest::mouseClick(f.qty(2)->lineEdit(), Qt::LeftButton);
    QStringList offered;
    f.env.onModal([&offered](QDialog *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>())
            offered << box->text();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(f.button(3501), Qt::LeftButton);
    QCOMPARE(offered, (QStringList{u"微辣"_s, u"去冰"_s}));
    QVERIFY(!f.page->findChild<QLabel *>(u"3511"_s)->isVisibleTo(f.page.get()));
}

TAVO_TEST_MAIN(tst_Notes)
#include "tst_notes.moc"
