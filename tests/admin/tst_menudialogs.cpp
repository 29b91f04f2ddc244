/*
 * Works the dialogs for dish names (1806), prices (1807) and expense names (1808) by typing and
 * clicking, and checks what they leave in 项目表 and 单价表 through SQL of its own. Each test row starts
 * on a new fixture; a test may prepare cells with setName() and setPrice(), opens a dialog with a
 * function that works it, and reads back with name(), price() or a dump() of both tables. The
 * SlotEdits constants tie a slot's column number to its edits in the two dish dialogs. Values to
 * compare with are read before the dialog opens, because saving changes the rows in place.
 */
#include "ADDdlg.h"
#include "OrderingControls.h"
#include "AdminFixture.h"
#include "AdminParts.h"
#include "Operator.h"

#include <QScreen>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// Rows as the books hold them, counted in 序号 / 编号 order (independent of the program's
// own lookups).
enum NameRow { ExpenseNames, FirstExtraNames, MainNames, SecondExtraNames };
// The price table has no expense row, so its offsets lie one below those of the names: the main
// list is 2 in NameRow but 1 here. Pair the two by meaning, not by number.
enum PriceRow { FirstExtraPrices, MainPrices, SecondExtraPrices };

// Edits of one slot in the dish dialogs, by list: main, first and second extra group.
struct SlotEdits
{
    // The number in the column names: slot 5 is 项目5 in the name table and 单价5 in the price table.
    int slot;
    // Name edits in dialog 1806.
    int yinye[3];
    // Read-only name edits in dialog 1807, beside the prices.
    int danjiaName[3];
    // Price edits in dialog 1807.
    int danjiaPrice[3];
};
// Ids are unique within one dialog only: 1280 is the main name edit of slot 5 in 1806, its main
// price edit in 1807 and an expense item in 1808.
const SlotEdits kSlot5 = {5, {1280, 1312, 1344}, {1876, 1408, 1444}, {1280, 1674, 1712}};
const SlotEdits kSlot12 = {12, {1287, 1319, 1351}, {1883, 1415, 1451}, {1287, 1687, 1719}};
const SlotEdits kSlot33 = {33, {1306, 1338, 1370}, {1904, 1442, 1484}, {1306, 1678, 1740}};
const SlotEdits kSlot37 = {37, {1426, 1429, 1433}, {1908, 1475, 1488}, {1426, 1682, 1744}};
const SlotEdits kSlot38 = {38, {1427, 1430, 1434}, {1909, 1476, 1489}, {1427, 1683, 1745}};

} // namespace

class tst_MenuDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        // The fixture goes first, so that a widget still standing afterwards is a real leftover.
        m_fx.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void dishNamesIntoTheirRows_data();
    void dishNamesIntoTheirRows();
    void otherLayoutsRefused_data();
    void otherLayoutsRefused();
    void pricesIntoTheirRows();
    void unnamedAndUntouchedPricesKeptExactly();
    void badPrice_data();
    void badPrice();
    void saveIsWhole_data();
    void saveIsWhole();
    void expenseItems_data();
    void expenseItems();
    void orderingPageShowsTheChangesWhenBuiltAgain();
    void largeDialogsFitAndScroll_data();
    void largeDialogsFitAndScroll();

private:
    // The row is found by its place in key order, not by a key value: name(MainNames, 5) reads 项目5
    // at offset 2. A missing row or a null cell comes back as an empty string.
    QString name(NameRow row, int slot) const
    {
        return m_fx->env.scalar(u"select 项目%1 from 项目表 order by 序号 limit 1 offset %2"_s.arg(slot).arg(int(row))).toString();
    }
    // As name(), on the price table; a missing row or a null cell reads as 0.
    double price(PriceRow row, int slot) const
    {
        return m_fx->env.scalar(u"select 单价%1 from 单价表 order by 编号 limit 1 offset %2"_s.arg(slot).arg(int(row))).toDouble();
    }
    // The text is placed between single quotes in the statement, so it must not contain one. The
    // inner select turns the offset into the row's key.
    void setName(NameRow row, int slot, const QString &text) const
    {
        m_fx->env.exec(u"update 项目表 set 项目%1='%2' where 序号=(select 序号 from 项目表 order by 序号 limit 1 offset %3)"_s
                           .arg(slot)
                           .arg(text)
                           .arg(int(row)));
    }
    // Takes an SQL expression rather than a number, so that 1.0/3 is worked out by the database
    // and stored in full precision, with no decimal text in between.
    void setPrice(PriceRow row, int slot, const QString &expression) const
    {
        m_fx->env.exec(u"update 单价表 set 单价%1=%2 where 编号=(select 编号 from 单价表 order by 编号 limit 1 offset %3)"_s
                           .arg(slot)
                           .arg(expression)
                           .arg(int(row)));
    }
    // Every cell of both tables, to tell that nothing was written.
    QString dump() const
    {
        // quote() turns a null cell into the text NULL. Without it one null would make the whole
        // joined row null, and group_concat would leave that row out.
        QStringList names{u"quote(序号)"_s}, prices{u"quote(编号)"_s};
        for (int n = 1; n <= 38; ++n) {
            names << u"quote(项目%1)"_s.arg(n);
            prices << u"quote(单价%1)"_s.arg(n);
        }
        // The inner select puts the rows in key order, so two dumps of the same contents give the
        // same text.
        return m_fx->env.scalar(u"select group_concat(%1, '|') from (select * from 项目表 order by 序号)"_s.arg(names.join(u"||','||"_s))).toString()
             + u"\n"_s
             + m_fx->env.scalar(u"select group_concat(%1, '|') from (select * from 单价表 order by 编号)"_s.arg(prices.join(u"||','||"_s))).toString();
    }

    std::unique_ptr<AdminFixture> m_fx;
};

void tst_MenuDialogs::dishNamesIntoTheirRows_data()
{
    // Buttons 1 and 2 close the dialog, while 1668 and 1669 save one part and leave it open. An
    // empty message means that none may appear.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("mainWritten");
    QTest::addColumn<bool>("extrasWritten");
    QTest::newRow("保存主要菜单, then 取消") << 1668 << u"主菜单设置成功！"_s << true << false;
    QTest::newRow("保存其它菜单, then 取消") << 1669 << u"其它菜单设置成功！"_s << false << true;
    QTest::newRow("保存全部") << 1 << QString() << true << true;
    QTest::newRow("取消") << 2 << QString() << false << false;
}

void tst_MenuDialogs::dishNamesIntoTheirRows()
{
    QFETCH(int, button);
    QFETCH(QString, message);
    QFETCH(bool, mainWritten);
    QFETCH(bool, extrasWritten);
    // Main slots 37 and 38 hold other names in the file: saving puts the fixed ones back.
    setName(MainNames, 37, u"旧其它"_s);
    setName(MainNames, 38, u"旧折让"_s);
    // The values as they stand before the dialog; whichever part is not saved must still show
    // them.
    const QString expenseBefore = name(ExpenseNames, 5);
    const QString main5 = name(MainNames, 5), main6 = name(MainNames, 6), main12 = name(MainNames, 12),
                  first33 = name(FirstExtraNames, 33), second1 = name(SecondExtraNames, 1),
                  second38 = name(SecondExtraNames, 38);

    QVERIFY(m_fx->open(1806, [&](QDialog *d) {
        QCOMPARE(d->objectName(), u"135"_s);
        QCOMPARE(d->windowTitle(), u"小吃品种设置"_s);
        const QString captions[4] = {u"分类1"_s, u"粉面类"_s, u"炖罐类"_s, u"分类4"_s};
        for (int g = 0; g < 4; ++g) {
            QCOMPARE(control<QLineEdit>(d, 1788 + g)->text(), captions[g]);
            QVERIFY(control<QLineEdit>(d, 1788 + g)->isReadOnly());
        }
        // Each edit shows its row's name.
        for (const SlotEdits *s : {&kSlot5, &kSlot12, &kSlot33}) {
            QCOMPARE(control<QLineEdit>(d, s->yinye[0])->text(), name(MainNames, s->slot));
            QCOMPARE(control<QLineEdit>(d, s->yinye[1])->text(), name(FirstExtraNames, s->slot));
            QCOMPARE(control<QLineEdit>(d, s->yinye[2])->text(), name(SecondExtraNames, s->slot));
        }
        // In the main list slots 37 and 38 have fixed names, so their edits are hidden and
        // disabled; in the extra groups the same slots are ordinary ones.
        for (const SlotEdits *s : {&kSlot37, &kSlot38}) {
            QVERIFY(!control(d, s->yinye[0])->isVisible());
            QVERIFY(!control(d, s->yinye[0])->isEnabled());
            QVERIFY(control(d, s->yinye[1])->isVisible());
        }
        // Changes go to each of the three dish lists, so a partial save can be told from a full
        // one; emptying slot 12 tests that a name can be removed.
        type(control<QLineEdit>(d, kSlot5.yinye[0]), u"炸云吞"_s);
        type(control<QLineEdit>(d, kSlot12.yinye[0]), QString());
        type(control<QLineEdit>(d, kSlot33.yinye[1]), u"春卷 (大)"_s);
        type(control<QLineEdit>(d, kSlot38.yinye[2]), u"自定金额"_s);
        click(d, button);
        // After a partial save the dialog is still up and is cancelled below. That must neither
        // undo the saved part nor write the other.
        QCOMPARE(d->isVisible(), button == 1668 || button == 1669);
        QCOMPARE(m_fx->env.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (d->isVisible())
            click(d, 2);
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());

    QCOMPARE(name(MainNames, 5), mainWritten ? u"炸云吞"_s : main5);
    QCOMPARE(name(MainNames, 12), mainWritten ? QString() : main12);
    // The fixed names return with a save of the main list although nobody typed them; without that
    // save the old ones stay.
    QCOMPARE(name(MainNames, 37), mainWritten ? u"其它"_s : u"旧其它"_s);
    QCOMPARE(name(MainNames, 38), mainWritten ? u"折让"_s : u"旧折让"_s);
    QCOMPARE(name(FirstExtraNames, 33), extrasWritten ? u"春卷 (大)"_s : first33);
    QCOMPARE(name(SecondExtraNames, 38), extrasWritten ? u"自定金额"_s : second38);
    // What was not edited stays; the expense row is not touched.
    QCOMPARE(name(MainNames, 6), main6);
    QCOMPARE(name(SecondExtraNames, 1), second1);
    QCOMPARE(name(ExpenseNames, 5), expenseBefore);
    // Still four rows: saving updates them and adds none.
    QCOMPARE(m_fx->env.scalar(u"select count(*) from 项目表"_s).toInt(), 4);
}

void tst_MenuDialogs::otherLayoutsRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("nameRows");
    QTest::addColumn<int>("priceRows");

    // The delivered book has 4 name rows and 3 price rows. Each arrangement changes one of the two
    // counts, and the expected counts in the rows below follow from it: without the last name row
    // they are 3 and 3.
    const QString dropLastName = u"delete from 项目表 where 序号=(select max(序号) from 项目表)"_s;
    const QString dropLastPrice = u"delete from 单价表 where 编号=(select max(编号) from 单价表)"_s;
    const QString extraName = u"insert into 项目表 (项目1) values ('多余')"_s;
    // Each of the three dialogs has to refuse each layout, which makes twelve rows.
    for (int button : {1806, 1807, 1808}) {
        const QByteArray b = QByteArray::number(button);
        QTest::newRow(b + " earlier layout") << u"old-layout.uvu"_s << QString() << button << 3 << 2;
        QTest::newRow(b + " prices missing a row") << u"devov-delivered.uvu"_s << dropLastPrice << button << 4 << 2;
        QTest::newRow(b + " names missing a row") << u"devov-delivered.uvu"_s << dropLastName << button << 3 << 3;
        QTest::newRow(b + " a fifth name row") << u"devov-delivered.uvu"_s << extraName << button << 5 << 3;
    }
}

// On any other row counts the dish and expense dialogs do not open, say why naming the
// upgrade program, and write nothing.
void tst_MenuDialogs::otherLayoutsRefused()
{
    QFETCH(QString, fixture);
    QFETCH(QString, arrange);
    QFETCH(int, button);
    QFETCH(int, nameRows);
    QFETCH(int, priceRows);
    // init() has already made a default fixture. It is released first, because the assignment
    // alone would build the new one while the old one still stood.
    m_fx.reset();
    m_fx = std::make_unique<AdminFixture>(fixture);
    if (!arrange.isEmpty())
        m_fx->env.exec(arrange);
    // Taken after the arrangement, so the comparison at the end covers just what the refused
    // dialog might write.
    const QString before = dump();

    // open() gives false when no dialog comes up, so the function passed here has nothing to do.
    QVERIFY(!m_fx->open(button, [](QDialog *) {}));
    const QStringList messages = m_fx->env.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"升级程序 update"_s), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(u"项目表有 %1 行"_s.arg(nameRows)), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(u"单价表有 %1 行"_s.arg(priceRows)), qPrintable(messages[0]));
    QCOMPARE(dump(), before);
}

void tst_MenuDialogs::pricesIntoTheirRows()
{
    const QString before = dump();
    const double first5 = price(FirstExtraPrices, 5), second5 = price(SecondExtraPrices, 5);
    QVERIFY(m_fx->open(1807, [&](QDialog *d) {
        QCOMPARE(d->objectName(), u"143"_s);
        QCOMPARE(d->windowTitle(), u"单价设置"_s);
        for (int g = 0; g < 4; ++g)
            QVERIFY(control<QLineEdit>(d, 1792 + g)->isReadOnly());
        QCOMPARE(control<QLineEdit>(d, 1793)->text(), u"粉面类"_s);
        // Names and prices of each band from their own rows.
        for (const SlotEdits *s : {&kSlot5, &kSlot33, &kSlot38}) {
            // Both arrays run in the order of the edit ids: main, first extra, second extra. Band
            // 0 thus reads names at offset 2 and prices at offset 1.
            const NameRow names[3] = {MainNames, FirstExtraNames, SecondExtraNames};
            const PriceRow prices[3] = {MainPrices, FirstExtraPrices, SecondExtraPrices};
            for (int band = 0; band < 3; ++band) {
                auto *n = control<QLineEdit>(d, s->danjiaName[band]);
                QCOMPARE(n->text(), name(names[band], s->slot));
                QVERIFY(n->isReadOnly());
                // Prices are shown with up to 15 significant digits and no trailing zeros: 8.5 as
                // "8.5", 3.0 as "3".
                QCOMPARE(control<QLineEdit>(d, s->danjiaPrice[band])->text(),
                         QString::number(price(prices[band], s->slot), 'g', 15));
            }
        }
        type(control<QLineEdit>(d, kSlot5.danjiaPrice[0]), u"8.5"_s);
        type(control<QLineEdit>(d, kSlot33.danjiaPrice[1]), u"3"_s);
        type(control<QLineEdit>(d, kSlot38.danjiaPrice[2]), u"7.25"_s);
        // Typed for the other-dishes line and the deduction: discarded.
        type(control<QLineEdit>(d, kSlot37.danjiaPrice[0]), u"9"_s);
        type(control<QLineEdit>(d, kSlot38.danjiaPrice[0]), u"4"_s);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());
    QCOMPARE(price(MainPrices, 5), 8.5);
    QCOMPARE(price(FirstExtraPrices, 33), 3.0);
    QCOMPARE(price(SecondExtraPrices, 38), 7.25);
    // The 9 and the 4 typed above leave no trace: these two main slots hold 0 after the save.
    QCOMPARE(price(MainPrices, 37), 0.0);
    QCOMPARE(price(MainPrices, 38), 0.0);
    QCOMPARE(price(FirstExtraPrices, 5), first5);
    QCOMPARE(price(SecondExtraPrices, 5), second5);

    // "取消" writes nothing.
    const QString after = dump();
    // Shows that dump() does notice a changed price, so that its equality after 取消 means
    // something.
    QVERIFY(after != before);
    QVERIFY(m_fx->open(1807, [&](QDialog *d) {
        type(control<QLineEdit>(d, kSlot5.danjiaPrice[0]), u"99"_s);
        click(d, 2);
    }));
    QCOMPARE(dump(), after);
}

// A slot without a name has no price edit and keeps its stored price; a price nobody
// touched is written back exactly, not as its 15-digit display.
void tst_MenuDialogs::unnamedAndUntouchedPricesKeptExactly()
{
    setName(MainNames, 12, QString());
    // 0.1+0.2 is slightly more than 0.3 as a double, but its 15-digit display is 0.3. Writing the
    // displayed text back would change the stored value, and the comparison below would fail.
    setPrice(MainPrices, 12, u"0.1+0.2"_s);
    setPrice(MainPrices, 2, u"1.0/3"_s);
    setName(SecondExtraNames, 33, QString());
    setPrice(SecondExtraPrices, 33, u"2.0/3"_s);
    QVERIFY(m_fx->open(1807, [&](QDialog *d) {
        QVERIFY(!control(d, kSlot12.danjiaPrice[0])->isVisible());
        QVERIFY(control(d, kSlot12.danjiaName[0])->isVisible());
        QCOMPARE(control<QLineEdit>(d, kSlot12.danjiaName[0])->text(), QString());
        QVERIFY(!control(d, kSlot33.danjiaPrice[2])->isVisible());
        QVERIFY(control(d, kSlot12.danjiaPrice[1])->isVisible());
        // Another price of the main row is changed, so that there is something to save while slots
        // 2 and 12 stay untouched.
        type(control<QLineEdit>(d, kSlot5.danjiaPrice[0]), u"8"_s);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    // The same expressions are worked out again by the database and compared exactly; a count of 1
    // means that a single row holds all three values.
    QCOMPARE(m_fx->env.scalar(u"select count(*) from 单价表 where 单价12 = 0.1+0.2 and 单价2 = 1.0/3 and 单价5 = 8"_s).toInt(), 1);
    QCOMPARE(m_fx->env.scalar(u"select count(*) from 单价表 where 单价33 = 2.0/3"_s).toInt(), 1);
}

void tst_MenuDialogs::badPrice_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters, main band") << kSlot5.danjiaPrice[0] << u"abc"_s;
    QTest::newRow("empty, first extra band") << kSlot33.danjiaPrice[1] << QString();
    QTest::newRow("comma, second extra band") << kSlot12.danjiaPrice[2] << u"1,5"_s;
    QTest::newRow("two points, last line") << kSlot38.danjiaPrice[2] << u"2..5"_s;
    // This price is discarded on saving, yet the text still has to be a number.
    QTest::newRow("main slot 38 too") << kSlot38.danjiaPrice[0] << u"x"_s;
}

// "请键入一个数。", the focus on the edit and the edit scrolled into view; nothing written.
void tst_MenuDialogs::badPrice()
{
    QFETCH(int, edit);
    QFETCH(QString, text);
    const QString before = dump();
    QVERIFY(m_fx->open(1807, [&](QDialog *d) {
        // A low window with the pane at its top leaves the edits further down out of sight, so the
        // dialog has to scroll to them.
        d->resize(1000, 400);
        auto *pane = d->findChild<CScrollPane *>();
        pane->verticalScrollBar()->setValue(0);
        // A good price typed next to the bad one: it must not be written at the first attempt, and
        // must still be in its edit at the second.
        type(control<QLineEdit>(d, kSlot5.danjiaPrice[1]), u"11"_s);
        auto *bad = control<QLineEdit>(d, edit);
        type(bad, text);
        click(d, 1);
        QVERIFY(d->isVisible());
        QCOMPARE(m_fx->env.takeMessages(), QStringList{u"请键入一个数。"_s});
        QCOMPARE(d->focusWidget(), bad);
        // The edit's rectangle in viewport coordinates; it has to lie wholly inside, not just
        // touch the visible part.
        const QRect shown(bad->mapTo(pane->viewport(), QPoint()), bad->size());
        QVERIFY(pane->viewport()->rect().contains(shown));
        QCOMPARE(dump(), before);

        type(bad, u"5"_s);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());
    // The 11 typed before the refusal was saved by the second click.
    QCOMPARE(price(FirstExtraPrices, 5), 11.0);
}

void tst_MenuDialogs::saveIsWhole_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("table");
    // These buttons write several rows in one save, which is what the failing last row needs.
    QTest::newRow("保存全部") << 1806 << 1 << u"项目表"_s;
    QTest::newRow("保存其它菜单") << 1806 << 1669 << u"项目表"_s;
    QTest::newRow("单价 确定") << 1807 << 1 << u"单价表"_s;
}

// A failing last row takes the earlier rows of the same save with it; the driver's text
// is shown once and the dialog stays open.
void tst_MenuDialogs::saveIsWhole()
{
    QFETCH(int, dialog);
    QFETCH(int, button);
    QFETCH(QString, table);
    // The two tables have different key columns; the trigger below needs the right one.
    const QString key = table == u"项目表"_s ? u"序号"_s : u"编号"_s;
    // The trigger refuses just the row with the highest key, so updates of the other rows go
    // through. raise(abort) undoes only the statement that fails; the rows updated before it have
    // to be taken back by the program's own rollback.
    m_fx->env.exec(u"create trigger refuse before update on %1 when old.%2=(select max(%2) from %1) "
                   "begin select raise(abort, 'disk I/O error (test)'); end"_s.arg(table, key));
    const QString before = dump();
    QVERIFY(m_fx->open(dialog, [&](QDialog *d) {
        if (dialog == 1806) {
            // Slot 5 is changed in each list, so that each row the button saves has a change which
            // could be left behind.
            for (int list = 0; list < 3; ++list)
                type(control<QLineEdit>(d, kSlot5.yinye[list]), u"新名"_s);
        } else {
            for (int band = 0; band < 3; ++band)
                type(control<QLineEdit>(d, kSlot5.danjiaPrice[band]), u"42"_s);
        }
        click(d, button);
        QVERIFY(d->isVisible());
        // Closed by 取消, so the unsaved texts are dropped and the dump below shows what the failed
        // save alone left.
        click(d, 2);
    }));
    const QStringList messages = m_fx->env.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"disk I/O error (test)"_s), qPrintable(messages[0]));
    QCOMPARE(dump(), before);
}

void tst_MenuDialogs::expenseItems_data()
{
    QTest::addColumn<bool>("accept");
    // The unchanged row presses the saving button without an edit; the tables must come out the
    // same as before.
    QTest::addColumn<bool>("change");
    QTest::newRow("changed") << true << true;
    QTest::newRow("unchanged") << true << false;
    QTest::newRow("cancelled") << false << true;
}

void tst_MenuDialogs::expenseItems()
{
    QFETCH(bool, accept);
    QFETCH(bool, change);
    const QString before = dump();
    const QString first = name(ExpenseNames, 1), fifth = name(ExpenseNames, 5), last = name(ExpenseNames, 38);
    // Two dish names joined into one string, enough to notice a save that lands in the wrong row.
    const QString dishes = name(FirstExtraNames, 1) + name(MainNames, 1);
    QVERIFY(m_fx->open(1808, [&](QDialog *d) {
        QCOMPARE(d->objectName(), u"130"_s);
        QCOMPARE(d->windowTitle(), u"支出项目设置"_s);
        const QString captions[4] = {u"小吃原料"_s, u"分类2"_s, u"分类3"_s, u"分类4"_s};
        for (int g = 0; g < 4; ++g)
            QCOMPARE(control<QLineEdit>(d, 1784 + g)->text(), captions[g]);
        // The edits 1276, 1280 and 1427 belong to slots 1, 5 and 38, the first, a middle and the
        // last column of the expense row.
        QCOMPARE(control<QLineEdit>(d, 1276)->text(), first);
        QCOMPARE(control<QLineEdit>(d, 1280)->text(), fifth);
        QCOMPARE(control<QLineEdit>(d, 1427)->text(), last);
        if (change) {
            type(control<QLineEdit>(d, 1276), u"面粉 米粉"_s);
            type(control<QLineEdit>(d, 1280), QString());
            type(control<QLineEdit>(d, 1427), u"其他费用"_s);
        }
        click(d, accept ? 1 : 2);
        QVERIFY(!d->isVisible());
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());
    const bool written = accept && change;
    QCOMPARE(name(ExpenseNames, 1), written ? u"面粉 米粉"_s : first);
    QCOMPARE(name(ExpenseNames, 5), written ? QString() : fifth);
    QCOMPARE(name(ExpenseNames, 38), written ? u"其他费用"_s : last);
    // With nothing to write, the comparison covers both tables, not just the three names.
    if (!written)
        QCOMPARE(dump(), before);
    // The dish rows are not touched.
    QCOMPARE(name(FirstExtraNames, 1) + name(MainNames, 1), dishes);
}

// The pages read the menu when they are built: an ordering page built after the dialogs
// shows the new name and price, and hides an emptied slot.
void tst_MenuDialogs::orderingPageShowsTheChangesWhenBuiltAgain()
{
    Operator::set(u"小王"_s);
    QVERIFY(m_fx->open(1806, [&](QDialog *d) {
        type(control<QLineEdit>(d, kSlot5.yinye[0]), u"炸云吞"_s);
        type(control<QLineEdit>(d, kSlot12.yinye[0]), QString());
        click(d, 1);
    }));
    QVERIFY(m_fx->open(1807, [&](QDialog *d) {
        // The price dialog reads the names just saved by the other one: slot 5 has its new name,
        // and slot 12, now empty, has lost its price edit. The names therefore have to be saved
        // first.
        QCOMPARE(control<QLineEdit>(d, kSlot5.danjiaName[0])->text(), u"炸云吞"_s);
        QVERIFY(!control(d, kSlot12.danjiaPrice[0])->isVisible());
        type(control<QLineEdit>(d, kSlot5.danjiaPrice[0]), u"8.5"_s);
        click(d, 1);
    }));
    QVERIFY(m_fx->env.takeMessages().isEmpty());

    // Built after both saves, as the menu is read on construction. Being local, the page is gone
    // before cleanup() looks for leftover windows.
    CADDdlg page;
    page.resize(1340, 680);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(OrderingControls::slotButton(page, 5)->text(), u"炸云吞"_s);
    QCOMPARE(OrderingControls::slotPrice(page, 5)->text(), u"8.5"_s);
    QVERIFY(!OrderingControls::slotButton(page, 12)->isVisible());
    // The neighbour of the emptied slot is still there, so just slot 12 was hidden.
    QVERIFY(OrderingControls::slotButton(page, 13)->isVisible());
}

void tst_MenuDialogs::largeDialogsFitAndScroll_data()
{
    QTest::addColumn<int>("button");
    // It lies below the visible part at the small height used in the test, so it is in view only
    // if the scroll range reaches the end.
    QTest::addColumn<int>("lowest"); // an edit on the last line of the last list
    QTest::newRow("小吃品种设置") << 1806 << 1369;
    QTest::newRow("单价设置") << 1807 << 1739;
    QTest::newRow("支出项目设置") << 1808 << 1305;
}

// No larger than the screen and 1366 x 768; at that size nothing needs a sideways scroll,
// and the scroll bar, 10 pixels a line and 50 a page, reaches the last list.
void tst_MenuDialogs::largeDialogsFitAndScroll()
{
    QFETCH(int, button);
    QFETCH(int, lowest);
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        const QRect screen = d->screen()->availableGeometry();
        QVERIFY(d->width() <= qMin(screen.width(), 1366));
        QVERIFY(d->height() <= qMin(screen.height(), 768));

        // 1350 x 704, which is less than 1366 x 768 by 16 and 64 pixels.
        d->resize(1366 - 16, 768 - 64);
        // Pending resize and layout events have to be handled before the scroll bar's range is
        // read.
        QApplication::processEvents();
        auto *pane = d->findChild<CScrollPane *>();
        QVERIFY(pane);
        QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
        // Small enough to scroll at all.
        d->resize(1366 - 16, 200);
        QApplication::processEvents();
        QScrollBar *bar = pane->verticalScrollBar();
        // The steps below go to 10 and then to 10 + 50 = 60; a smaller maximum would cut the
        // second one short.
        QVERIFY(bar->maximum() > 60);
        QCOMPARE(bar->value(), 0);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(bar->value(), 10);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(bar->value(), 60);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        auto *edit = control(d, lowest);
        // At the far end of the range the last edit must be wholly visible, which shows that no
        // line is out of reach.
        const QRect shown(edit->mapTo(pane->viewport(), QPoint()), edit->size());
        QVERIFY(pane->viewport()->rect().contains(shown));
        QVERIFY(control(d, 1)->isVisible());
        click(d, 2);
    }));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file.
TAVO_TEST_MAIN(tst_MenuDialogs)

#include "tst_menudialogs.moc"
