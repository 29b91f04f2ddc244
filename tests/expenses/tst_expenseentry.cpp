/*
 * Drives the expense entry page like a user and checks the outcome in the 支出表 table, in the boxes
 * and in the records list. Each test function, and each data row of one, gets a fresh fixture from
 * init, seeds what it needs, calls build and then types and presses. Two ways of saving are
 * covered: button 1273 inserts a new expense, while button 1275 updates the record that modifyRow
 * loaded from the records page. Refused input must leave table, boxes and mode alone, so most
 * tests check the messages and the row count together.
 */
#include "ExpenseFixture.h"
#include "ExpenseControls.h"
#include "TestFail.h"
#include "ReportList.h"

#include <algorithm>

#include <QLabel>

#include <cstring>

using namespace Qt::StringLiterals;

// The expense entry page "支出记账": recording an expense through its boxes, and finishing
// the modification of one that "修改记录" on the records page sent here.
class tst_ExpenseEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndHiddenItems();
    void recordThroughTheBoxes();
    void enteredAtTheTimeOfEntry();
    void totals_data();
    void totals();
    void numberRule_data();
    void numberRule();
    void noteLimit_data();
    void noteLimit();
    void databaseErrorKeepsInputs_data();
    void databaseErrorKeepsInputs();
    void modifyWritesTheLoadedRecord_data();
    void modifyWritesTheLoadedRecord();
    void modifyOfDeletedRecordWritesNothing();
    void loadedValuesStayExact();
    void unnamedItemCountsInTotal();
    void savedExpenseJoinsTheMonthList_data();
    void savedExpenseJoinsTheMonthList();

private:
    // "修改记录" on the records page for list row row.
    void modifyRow(int row);
    // True while a loaded record waits to be finished, false while a new expense is entered.
    bool modifying() const;

    std::unique_ptr<ExpenseFixture> f;
};

// QtTest calls this before each data row too, so rows of one test share no records and can count
// from an empty or freshly seeded table.
void tst_ExpenseEntry::init() { f = std::make_unique<ExpenseFixture>(); }

void tst_ExpenseEntry::cleanup()
{
    // The view goes first while env still lives, because the count of pending dialog answers is
    // read from env afterwards. If that comparison fails the function returns early, and the next
    // init replaces the fixture instead.
    f->view.reset();
    QCOMPARE(f->env.pendingModals(), 0);
    f.reset();
}

void tst_ExpenseEntry::modifyRow(int row)
{
    // The click needs the list on screen, so the records page is shown first. Pressing 1780 then
    // loads the record and brings the entry page to the front, so callers need no showPage of
    // their own.
    f->showPage(CTavoView::ExpenseRecords);
    f->clickRow(row);
    f->button(f->records, 1780)->click();
}

bool tst_ExpenseEntry::modifying() const
{
    // Button 1275 must be enabled exactly when 1273 and 1272 are both disabled. Any other
    // combination fails the test, so each call checks all three buttons and not just the one it
    // returns.
    const bool finish = ExpenseControls::button(f->entry, 1275)->isEnabled();
    // The two modes and nothing in between.
    if (finish == ExpenseControls::button(f->entry, 1273)->isEnabled() || finish == ExpenseControls::button(f->entry, 1272)->isEnabled())
        failTest(QString::asprintf("buttons of no mode"));
    return finish;
}

void tst_ExpenseEntry::controlsAndHiddenItems()
{
    // Clearing the name of item 7 before build gives the loop below one item that certainly has no
    // name, next to named ones.
    f->env.exec(u"update 项目表 set 项目7 = '' where 序号 = (select min(序号) from 项目表)"_s);
    f->build();
    // isVisible is false for anything on a page that is not shown, so the visibility checks below
    // mean something only with this page in front.
    f->showPage(CTavoView::ExpenseEntry);
    CADDdlg1 *page = f->entry;
    QCOMPARE(page->objectName(), u"142"_s);
    QCOMPARE(f->button(page, 1273)->text(), u"记入数据"_s);
    QCOMPARE(f->button(page, 1272)->text(), u"清空输入框"_s);
    QCOMPARE(f->button(page, 1275)->text(), u"完成修改>>"_s);
    QVERIFY(!modifying());

    const QStringList captions{u"小吃原料"_s, u"分类2"_s, u"分类3"_s, u"分类4"_s};
    for (int g = 0; g < 4; ++g)
        QCOMPARE(f->control<QLineEdit>(page, 1766 + g)->text(), captions.at(g));
    bool remark = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        remark |= label->text() == u"注：以上各项支出数量必须填整数，可全部为0，数量仅用于记录，不参与各项统计。日期请填写支出发生的日期。"_s;
    QVERIFY(remark);

    // Item n: name 1307 + n, amount 1205 + 2n, count 1206 + 2n; from 33 on 1413 + n,
    // 1388 + 2n, 1387 + 2n.
    struct Ids
    {
        int item, name, amount, count;
    };
    // The samples sit at the edges of both id ranges. Item 32 gives 1205 + 64 = 1269 for the
    // amount and 1270 for the count; item 33 gives 1388 + 66 = 1454 and 1453, so from there on the
    // count has the lower id of the two.
    for (const Ids &ids : {Ids{1, 1308, 1207, 1208}, Ids{7, 1314, 1219, 1220}, Ids{32, 1339, 1269, 1270},
                           Ids{33, 1446, 1454, 1453}, Ids{34, 1447, 1456, 1455}, Ids{38, 1451, 1464, 1463}}) {
        const QString name = f->env.scalar(u"select 项目%1 from 项目表 order by 序号 limit 1"_s.arg(ids.item)).toString();
        QCOMPARE(f->control<QLineEdit>(page, ids.name)->text(), name);
        // The name field stays visible even when the name is empty; only the two boxes beside it
        // are hidden.
        QVERIFY(f->control<QLineEdit>(page, ids.name)->isVisible());
        auto *amount = f->control<CMyCombo>(page, ids.amount);
        auto *count = f->control<CMyCombo>(page, ids.count);
        QCOMPARE(amount->isVisible(), !name.isEmpty());
        QCOMPARE(count->isVisible(), !name.isEmpty());
        QCOMPARE(amount->currentText(), u"0"_s);
        QCOMPARE(count->currentText(), u"0"_s);
        QVERIFY(amount->isEditable() && count->isEditable());
        QCOMPARE(amount->count(), 20);
        // Entry and value agree up to 10, but the last entry, at index 19, is already 100. An
        // index into this list is therefore not an amount.
        QCOMPARE(amount->itemText(10), u"10"_s);
        QCOMPARE(amount->itemText(19), u"100"_s);
        QCOMPARE(count->count(), 10);
        QCOMPARE(count->itemText(9), u"9"_s);
    }
    // The same box is looked at before and after typing, so the change from green to yellow comes
    // from the new text.
    QCOMPARE(f->control<CMyCombo>(page, 1207)->currentBrushColor(), QColor(0, 255, 0));
    ExpenseFixture::type(f->amountBox(1), u"4"_s);
    QCOMPARE(f->control<CMyCombo>(page, 1207)->currentBrushColor(), QColor(255, 255, 0));
}

void tst_ExpenseEntry::savedExpenseJoinsTheMonthList_data()
{
    QTest::addColumn<bool>("queried");   // a query's range is listed instead of the month
    QTest::addColumn<int>("daysBack");   // the expense's day, before today
    QTest::addColumn<int>("listed");     // rows listed afterwards
    // The day of the month serves as a distance. On the 15th, 14 days back is the 1st and 15 days
    // back is the last day of the month before. On the 1st the second row falls together with the
    // first one, which is still right.
    const int today = QDate::currentDate().day();
    QTest::newRow("this month") << false << 0 << 2;
    QTest::newRow("earlier this month") << false << today - 1 << 2;
    QTest::newRow("last month") << false << today << 1;
    // The expense is dated today and so lies inside the queried range, yet one row is expected:
    // saving does not add to a list that came from a query.
    QTest::newRow("a query listed") << true << 0 << 1;
}

void tst_ExpenseEntry::savedExpenseJoinsTheMonthList()
{
    QFETCH(bool, queried);
    QFETCH(int, daysBack);
    QFETCH(int, listed);
    // One expense of today is there from the start, so the list begins with one row and a count of
    // two can only come from the saved one.
    f->addExpense(at(QDate::currentDate(), "00:00:01"), {{1, 1.0}});
    f->build();
    CReportList *list = f->records->findChild<CReportList *>(u"1005"_s);
    QCOMPARE(list->GetItemCount(), 1);
    if (queried) {
        // The range reaches from a year ago to today and still finds the seeded expense, so the
        // count stays at one before the save.
        f->query(QDate::currentDate().addYears(-1), QDate::currentDate());
        QCOMPARE(list->GetItemCount(), 1);
    }
    f->showPage(CTavoView::ExpenseEntry);
    ExpenseControls::dateBox(f->entry)->setDate(QDate::currentDate().addDays(-daysBack));
    ExpenseFixture::type(f->amountBox(2), u"4.5"_s);
    f->button(f->entry, 1273)->click();
    QVERIFY(f->env.takeMessages().isEmpty());
    QCOMPARE(f->rows(), 2);
    QCOMPARE(list->GetItemCount(), listed);
    // Both rows are joined before the search, so the test does not depend on where in the list the
    // new expense appears.
    if (listed == 2)
        QVERIFY((list->GetRow(0) + list->GetRow(1)).contains(u"4.5"_s));
}

void tst_ExpenseEntry::recordThroughTheBoxes()
{
    const qint64 old = f->addExpense(at(QDate::currentDate(), "00:00:01"), {{1, 1.0}});
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    // A row is selected beforehand so that the loss of the selection after saving can be seen at
    // all.
    f->clickRow(0);
    QVERIFY(ExpenseControls::button(f->records, 1780)->isEnabled());

    f->showPage(CTavoView::ExpenseEntry);
    CADDdlg1 *page = f->entry;
    f->button(page, 1272)->click();
    // A day other than today is needed twice: to show that the picked day is stored, and to show
    // that the date box returns to today afterwards.
    const QDate yesterday = QDate::currentDate().addDays(-1);

    ExpenseControls::dateBox(page)->setDate(yesterday);
    ExpenseControls::noteBox(page)->insert(u"早市进货"_s); // as an input method hands it over
    ExpenseFixture::type(f->amountBox(1), u"12.5"_s);
    ExpenseFixture::type(f->countBox(1), u"3"_s);
    // The items are chosen for their columns: 1 and 20 lie in the 名称 group, 33 is the first one in
    // 其它. Item 20 gets no count, and its amount belongs in 名称52.
    ExpenseFixture::type(f->amountBox(20), u"1"_s);
    ExpenseFixture::type(f->amountBox(33), u"7.3"_s);
    ExpenseFixture::type(f->countBox(33), u"2"_s);
    // The stored time has whole seconds, so a press at 10:00:05.7 is kept as 10:00:05. A second of
    // slack on each side keeps that from failing the comparison.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f->button(page, 1273)->click(); // the time of day of this press goes with the expense
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(f->env.takeMessages().isEmpty());

    QCOMPARE(f->rows(), 2);
    const qint64 id = f->env.scalar(u"select max(名称A) from 支出表"_s).toLongLong();
    QCOMPARE(id, old + 1);
    QCOMPARE(f->stored(id, u"名称C"_s).toString(), u"早市进货"_s);
    QCOMPARE(f->stored(id, u"名称1"_s).toInt(), 3);
    QCOMPARE(f->stored(id, u"名称33"_s).toDouble(), 12.5);
    QCOMPARE(f->stored(id, u"名称52"_s).toDouble(), 1.0);
    QCOMPARE(f->stored(id, u"其它1"_s).toInt(), 2);
    QCOMPARE(f->stored(id, u"其它7"_s).toDouble(), 7.3);
    // 12.5 + 1 + 7.3 = 20.8; the counts 3 and 2 are left out.
    QCOMPARE(f->stored(id, u"其它13"_s).toDouble(), 20.8);
    QCOMPARE(f->stored(id, u"名称2"_s).toInt(), 0);
    // The day picked, at the time it was entered.
    const QDateTime when = QDateTime::fromString(f->stored(id, u"名称B"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    QCOMPARE(when.date(), yesterday);
    // Only the times of day are compared, because the stored date is yesterday while before and
    // after carry today's.
    QVERIFY2(when.time() >= before.time() && when.time() <= after.time(), qPrintable(when.toString()));

    // Cleared for the next one.
    QCOMPARE(ExpenseControls::noteBox(page)->text(), QString());
    QCOMPARE(ExpenseControls::dateBox(page)->date(), QDate::currentDate());
    for (int item = 1; item <= 38; ++item) {
        QCOMPARE(f->amountBox(item)->currentText(), u"0"_s);
        QCOMPARE(f->countBox(item)->currentText(), u"0"_s);
    }
    QVERIFY(!modifying());
    // The records page lost its selection; its list of the month shows the new expense
    // when its day is in the month.
    QCOMPARE(f->records->SelectedNumber(), 0);
    QVERIFY(!ExpenseControls::button(f->records, 1780)->isEnabled());
    QVERIFY(!ExpenseControls::button(f->records, 1014)->isEnabled());
    // Sorted because the place of a newly added row is not what is checked here, only which
    // records are listed.
    QList<qint64> listed = f->listed();
    std::sort(listed.begin(), listed.end());
    // On the 1st of a month yesterday belongs to the month before, and the new expense must then
    // be absent from the list.
    const QList<qint64> expected =
        yesterday.month() == QDate::currentDate().month() ? QList<qint64>{old, id} : QList<qint64>{old};
    QCOMPARE(listed, expected);

    // The next one gets the next number from the insert.
    ExpenseFixture::type(f->amountBox(2), u"5"_s);
    f->button(page, 1273)->click();
    QCOMPARE(f->rows(), 3);
    QCOMPARE(f->env.scalar(u"select max(名称A) from 支出表"_s).toLongLong(), id + 1);
    // Button 1016 lists the month again. This time the order is checked unsorted: id is dated a
    // day before old but still follows it, so the rows come by number and not by date.
    f->button(f->records, 1016)->click();
    const bool sameMonth = yesterday.month() == QDate::currentDate().month();
    QCOMPARE(f->listed(), sameMonth ? (QList<qint64>{old, id, id + 1}) : (QList<qint64>{old, id + 1}));
}

// Each expense is stored at the time it was entered, the first of a run as well as the
// next: not at the time the page was built or last cleared.
void tst_ExpenseEntry::enteredAtTheTimeOfEntry()
{
    f->build();
    f->showPage(CTavoView::ExpenseEntry);
    for (int expense = 1; expense <= 2; ++expense) {
        // Some time goes by at the till before the expense is typed in.
        QTest::qWait(1100);
        ExpenseFixture::type(f->amountBox(1), u"5"_s);
        const QDateTime before = QDateTime::currentDateTime();
        QTest::mouseClick(f->button(f->entry, 1273), Qt::LeftButton);
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(f->env.takeMessages().isEmpty());
        QCOMPARE(f->rows(), expense);
        const QString stored = f->env.scalar(u"select 名称B from 支出表 order by 名称A desc limit 1"_s).toString();
        const QDateTime when = QDateTime::fromString(stored, u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY2(when.isValid(), qPrintable(stored));
        // The books keep seconds: the press, to the second.
        QVERIFY2(when.secsTo(before) <= 0, qPrintable(stored + u" before "_s + before.toString(Qt::ISODate)));
        // No slack is needed on this side, since cutting off the fraction can only make the stored
        // time earlier.
        QVERIFY2(when <= after, qPrintable(stored + u" after "_s + after.toString(Qt::ISODate)));
    }
}

void tst_ExpenseEntry::totals_data()
{
    QTest::addColumn<QStringList>("amounts"); // typed into items 1, 2, ...
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<double>("total");

    // The zero rule looks at the sum of the amounts. Counts of 4 and 2 do not lift it, and 30 with
    // -30 is refused although neither amount is 0. A negative sum such as -8.5 is a valid total.
    QTest::newRow("all zero, counts given") << QStringList{u"0"_s} << QStringList{u"4"_s, u"2"_s} << false << 0.0;
    QTest::newRow("30 and -30") << QStringList{u"30"_s, u"-30"_s} << QStringList{} << false << 0.0;
    QTest::newRow("5 and -2") << QStringList{u"5"_s, u"-2"_s} << QStringList{} << true << 3.0;
    QTest::newRow("negative total") << QStringList{u"-8.5"_s} << QStringList{} << true << -8.5;
    QTest::newRow("tenths add to the cent") << QStringList{u"0.1"_s, u"0.2"_s} << QStringList{} << true << 0.3;
    QTest::newRow("counts take no part") << QStringList{u"2.5"_s} << QStringList{u"100"_s} << true << 2.5;
}

void tst_ExpenseEntry::totals()
{
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, counts);
    QFETCH(bool, recorded);
    QFETCH(double, total);
    f->build();
    f->showPage(CTavoView::ExpenseEntry);
    for (int i = 0; i < amounts.size(); ++i)
        ExpenseFixture::type(f->amountBox(i + 1), amounts.at(i));
    for (int i = 0; i < counts.size(); ++i)
        ExpenseFixture::type(f->countBox(i + 1), counts.at(i));
    f->button(f->entry, 1273)->click();

    // Comparing the whole message list also proves that a recorded expense brought no message and
    // a refused one exactly one.
    QCOMPARE(f->env.takeMessages(), recorded ? QStringList() : QStringList{u"总金额为0，请重新输入"_s});
    QCOMPARE(f->rows(), recorded ? 1 : 0);
    if (recorded) {
        QCOMPARE(f->env.scalar(u"select 其它13 from 支出表"_s).toDouble(), total);
        QCOMPARE(f->amountBox(1)->currentText(), u"0"_s);
    } else {
        for (int i = 0; i < amounts.size(); ++i) // the inputs stay
            QCOMPARE(f->amountBox(i + 1)->currentText(), amounts.at(i));
    }
}

void tst_ExpenseEntry::numberRule_data()
{
    QTest::addColumn<bool>("count"); // typed into the count box of item 3, else its amount box
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    // In these rows a text worth 0 passes when it begins with the digit 0, as "0.0" and "00" do,
    // and is refused when it begins with a sign or a point, as "-0" and ".0" do. Other values may
    // begin with either: "-2.5" and ".5" are accepted. Blanks around a number are ignored, but
    // blanks alone are no number.
    QTest::newRow("amount -0") << false << u"-0"_s << false << 0.0;
    QTest::newRow("amount +0") << false << u"+0"_s << false << 0.0;
    QTest::newRow("amount .0") << false << u".0"_s << false << 0.0;
    QTest::newRow("amount -0.0") << false << u"-0.0"_s << false << 0.0;
    QTest::newRow("amount empty") << false << QString() << false << 0.0;
    QTest::newRow("amount blanks") << false << u"   "_s << false << 0.0;
    QTest::newRow("amount letters") << false << u"12y"_s << false << 0.0;
    QTest::newRow("amount 0.0") << false << u"0.0"_s << true << 0.0;
    QTest::newRow("amount 7 in blanks") << false << u"  7 "_s << true << 7.0;
    QTest::newRow("amount -2.5") << false << u"-2.5"_s << true << -2.5;
    QTest::newRow("amount .5") << false << u".5"_s << true << 0.5;
    QTest::newRow("count -0") << true << u"-0"_s << false << 0.0;
    QTest::newRow("count empty") << true << QString() << false << 0.0;
    QTest::newRow("count 2.5") << true << u"2.5"_s << false << 0.0;
    QTest::newRow("count 7 in blanks") << true << u"  7 "_s << true << 7.0;
    QTest::newRow("count 00") << true << u"00"_s << true << 0.0;
    QTest::newRow("count -3") << true << u"-3"_s << true << -3.0;
}

void tst_ExpenseEntry::numberRule()
{
    QFETCH(bool, count);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    f->build();
    f->showPage(CTavoView::ExpenseEntry);
    // Item 1 gets 10 so that the total is not 0. Otherwise an accepted "0.0" or any count would be
    // stopped by the zero total rule and the number rule would not be seen.
    ExpenseFixture::type(f->amountBox(1), u"10"_s);
    QComboBox *box = count ? f->countBox(3) : f->amountBox(3);
    ExpenseFixture::type(box, text);
    f->button(f->entry, 1273)->click();

    if (ok) {
        QVERIFY(f->env.takeMessages().isEmpty());
        QCOMPARE(f->rows(), 1);
        const QString column = count ? ExpenseFixture::countColumn(3) : ExpenseFixture::amountColumn(3);
        QCOMPARE(f->env.scalar(u"select %1 from 支出表"_s.arg(column)).toDouble(), value);
        // An amount joins the 10 of item 1, so -2.5 gives 7.5 and "  7 " gives 17. A count leaves
        // the total at 10.
        QCOMPARE(f->env.scalar(u"select 其它13 from 支出表"_s).toDouble(), count ? 10.0 : 10.0 + value);
    } else {
        QCOMPARE(f->env.takeMessages(), QStringList{count ? u"请键入一个整数。"_s : u"请键入一个数。"_s});
        QCOMPARE(f->rows(), 0);
        // The refused text stays exactly as typed, blanks included, and the valid amount in item 1
        // is kept as well.
        QCOMPARE(box->currentText(), text);
        QCOMPARE(f->amountBox(1)->currentText(), u"10"_s);
        // An editable combo box may hand the focus to its inner line edit, so a child of the box
        // is accepted too. The view is asked for its focus widget, which works without the window
        // being active.
        QWidget *focus = f->view->focusWidget();
        QVERIFY(focus == box || box->isAncestorOf(focus));
    }
}

void tst_ExpenseEntry::noteLimit_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("ok");
    QTest::newRow("255 bytes") << QString(255, u'a') << true;
    QTest::newRow("256 bytes") << QString(256, u'a') << false;
    // A Chinese character counts as two bytes here: 127 of them and one letter make 2 * 127 + 1 =
    // 255 and fit, 128 make 256 and do not. The limit is therefore not the number of characters.
    QTest::newRow("127 Chinese and one more byte") << QString(127, u'菜') + u'a' << true;
    QTest::newRow("128 Chinese") << QString(128, u'菜') << false;
}

// A note longer than the column is refused before anything is written, also when it came
// into the box some other way than typing (typing stops at the limit).
void tst_ExpenseEntry::noteLimit()
{
    QFETCH(QString, note);
    QFETCH(bool, ok);
    f->build();
    f->showPage(CTavoView::ExpenseEntry);
    ExpenseFixture::type(f->amountBox(1), u"10"_s);
    // setText goes around the check made on typing and lets a note that is too long reach the save
    // button.
    ExpenseControls::noteBox(f->entry)->setText(note);
    if (ok) {
        QTest::keyClicks(ExpenseControls::noteBox(f->entry), u"b"_s);
        QCOMPARE(ExpenseControls::noteBox(f->entry)->text(), note); // full: the key is refused
    }
    f->button(f->entry, 1273)->click();

    QCOMPARE(f->env.takeMessages(), ok ? QStringList() : QStringList{u"“请填入不多于255个的字符。”"_s});
    QCOMPARE(f->rows(), ok ? 1 : 0);
    if (ok)
        QCOMPARE(f->env.scalar(u"select 名称C from 支出表"_s).toString(), note);
    else
        QCOMPARE(ExpenseControls::noteBox(f->entry)->text(), note);
}

void tst_ExpenseEntry::databaseErrorKeepsInputs_data()
{
    QTest::addColumn<bool>("modify");
    QTest::newRow("记入数据") << false;
    QTest::newRow("完成修改>>") << true;
}

// A write the database refuses: its text once, nothing written, the inputs and the mode
// as they were.
void tst_ExpenseEntry::databaseErrorKeepsInputs()
{
    QFETCH(bool, modify);
    // The record has to be inserted before the triggers exist, since the first of them would
    // refuse this insert as well.
    const qint64 id = f->addExpense(at(QDate::currentDate(), "00:00:01"), {{1, 4.0}}, {}, u"旧"_s);
    const QString before = f->dump(id);
    // Raising abort in a before trigger makes SQLite reject the statement and undo it, with the
    // given text as the error. Both triggers are set in both rows, so whichever statement the save
    // uses, it is refused.
    f->env.exec(u"create trigger refuse_insert before insert on 支出表 begin select raise(abort, '磁盘已满'); end"_s);
    f->env.exec(u"create trigger refuse_update before update on 支出表 begin select raise(abort, '磁盘已满'); end"_s);
    f->build();
    if (modify)
        modifyRow(0);
    else
        f->showPage(CTavoView::ExpenseEntry);
    QCOMPARE(modifying(), modify);

    ExpenseFixture::type(f->amountBox(2), u"6"_s);
    ExpenseControls::noteBox(f->entry)->setText(u"新"_s);
    f->button(f->entry, modify ? 1275 : 1273)->click();

    const QStringList messages = f->env.takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(u"磁盘已满"_s), qPrintable(messages.at(0)));
    QCOMPARE(f->rows(), 1);
    QCOMPARE(f->dump(id), before);
    QCOMPARE(f->amountBox(2)->currentText(), u"6"_s);
    // In modification mode item 1 still shows the 4 that was loaded; for a new expense it was
    // never touched and shows 0.
    QCOMPARE(f->amountBox(1)->currentText(), modify ? u"4"_s : u"0"_s);
    QCOMPARE(ExpenseControls::noteBox(f->entry)->text(), u"新"_s);
    QCOMPARE(modifying(), modify);
    QCOMPARE(f->entry->LoadedNumber(), modify ? id : 0);
    QCOMPARE(f->shownPage(), int(CTavoView::ExpenseEntry));

    // Once the books take writes again, the same press goes through.
    f->env.exec(u"drop trigger refuse_insert"_s);
    f->env.exec(u"drop trigger refuse_update"_s);
    f->button(f->entry, modify ? 1275 : 1273)->click();
    QVERIFY(f->env.takeMessages().isEmpty());
    QCOMPARE(f->rows(), modify ? 1 : 2);
    // Item 2 is stored in 名称34. One match covers both modes: the updated old record, or the new
    // one beside it.
    QCOMPARE(f->env.scalar(u"select count(*) from 支出表 where 名称C = '新' and 名称34 = 6"_s).toInt(), 1);
}

void tst_ExpenseEntry::modifyWritesTheLoadedRecord_data()
{
    QTest::addColumn<bool>("deleteOther");
    QTest::addColumn<bool>("relist");
    QTest::newRow("another row clicked") << false << false;
    QTest::newRow("another row clicked and deleted") << true << false;
    QTest::newRow("listed again, another row clicked") << false << true;
}

// "完成修改>>" writes the record "修改记录" loaded, whatever the records page shows or
// selects by then, and only that record.
void tst_ExpenseEntry::modifyWritesTheLoadedRecord()
{
    QFETCH(bool, deleteOther);
    QFETCH(bool, relist);
    const QDate today = QDate::currentDate();
    // The three records differ in every value and in their time of day, so a write that lands in
    // the wrong one shows up in its dump.
    const qint64 a = f->addExpense(at(today, "00:00:01"), {{1, 1.0}}, {{1, 1}}, u"甲"_s);
    const qint64 b = f->addExpense(at(today, "00:00:02"), {{1, 2.0}, {33, 4.0}}, {{1, 2}, {33, 5}}, u"乙"_s);
    const qint64 c = f->addExpense(at(today, "00:00:03"), {{1, 3.0}}, {{1, 3}}, u"丙"_s);
    f->build();
    const QString beforeA = f->dump(a);
    const QString beforeC = f->dump(c);

    // Row 1 is b, with a neighbour on each side that can be selected or deleted later.
    modifyRow(1);
    QCOMPARE(f->shownPage(), int(CTavoView::ExpenseEntry));
    QVERIFY(modifying());
    QCOMPARE(f->entry->LoadedNumber(), b);
    QCOMPARE(ExpenseControls::noteBox(f->entry)->text(), u"乙"_s);
    QCOMPARE(ExpenseControls::dateBox(f->entry)->date(), today);
    QCOMPARE(f->amountBox(1)->currentText(), u"2"_s);
    QCOMPARE(f->countBox(33)->currentText(), u"5"_s);
    // The records page keeps its selection meanwhile.
    QCOMPARE(f->records->SelectedNumber(), b);

    ExpenseFixture::type(f->amountBox(1), u"2.5"_s);
    ExpenseFixture::type(f->countBox(2), u"9"_s);
    ExpenseControls::noteBox(f->entry)->setText(u"乙改"_s);

    f->showPage(CTavoView::ExpenseRecords);
    if (relist)
        f->button(f->records, 1016)->click();
    // The click goes to a neighbour of b: to c in row 2 after listing again, otherwise to a in row
    // 0. The selection now names another record than the one loaded.
    f->clickRow(relist ? 2 : 0);
    if (deleteOther) {
        f->button(f->records, 1014)->click();
        // Deleting a moves b up to row 0, so a save that went by the old row number would hit c.
        QCOMPARE(f->listed(), (QList<qint64>{b, c}));
    }
    f->showPage(CTavoView::ExpenseEntry);
    f->button(f->entry, 1275)->click();
    QVERIFY(f->env.takeMessages().isEmpty());

    QCOMPARE(f->stored(b, u"名称C"_s).toString(), u"乙改"_s);
    QCOMPARE(f->stored(b, u"名称33"_s).toDouble(), 2.5);
    QCOMPARE(f->stored(b, u"名称2"_s).toInt(), 9);
    // Values that were loaded but not edited must be written back unchanged: item 33 keeps its
    // count of 5 and its amount of 4, which makes the total 2.5 + 4 = 6.5.
    QCOMPARE(f->stored(b, u"其它1"_s).toInt(), 5);
    QCOMPARE(f->stored(b, u"其它13"_s).toDouble(), 6.5);
    QCOMPARE(f->stored(b, u"名称B"_s).toString(), at(today, "00:00:02")); // its own time of day
    QCOMPARE(f->rows(), deleteOther ? 2 : 3);
    if (!deleteOther)
        QCOMPARE(f->dump(a), beforeA);
    QCOMPARE(f->dump(c), beforeC);

    // Its row shows the new values in place; both pages are back at rest.
    const int row = ExpenseControls::expenseList(f->records)->FindItemData(b);
    QCOMPARE(row, deleteOther ? 0 : 1);
    QCOMPARE(ExpenseControls::expenseList(f->records)->GetItemText(row, 2), u"乙改"_s);
    // Column 3 shows the amount of item 1 and column 41 the total.
    QCOMPARE(ExpenseControls::expenseList(f->records)->GetItemText(row, 3), u"2.5"_s);
    QCOMPARE(ExpenseControls::expenseList(f->records)->GetItemText(row, 41), u"6.5"_s);
    QCOMPARE(f->shownPage(), int(CTavoView::ExpenseRecords));
    QCOMPARE(f->records->SelectedNumber(), 0);
    QVERIFY(!ExpenseControls::button(f->records, 1780)->isEnabled());
    QVERIFY(!ExpenseControls::button(f->records, 1014)->isEnabled());
    QVERIFY(!modifying());
    QCOMPARE(f->entry->LoadedNumber(), 0);
    QCOMPARE(f->amountBox(1)->currentText(), u"0"_s);
    QCOMPARE(ExpenseControls::noteBox(f->entry)->text(), QString());
}

// The loaded record deleted on the records page before "完成修改>>": nothing goes into any
// other record, a message says so, the inputs stay and may be recorded as a new expense.
void tst_ExpenseEntry::modifyOfDeletedRecordWritesNothing()
{
    const QDate today = QDate::currentDate();
    const qint64 a = f->addExpense(at(today, "00:00:01"), {{1, 1.0}});
    const qint64 b = f->addExpense(at(today, "00:00:02"), {{1, 2.0}});
    f->build();
    const QString beforeA = f->dump(a);

    modifyRow(1);
    ExpenseFixture::type(f->amountBox(1), u"8"_s);
    f->showPage(CTavoView::ExpenseRecords);
    f->clickRow(1);
    f->button(f->records, 1014)->click();
    // With b gone, a is the only record left and is selected. If the save went by the selection, a
    // would be overwritten with the 8 meant for b.
    f->clickRow(0); // the row that took the deleted one's place
    f->showPage(CTavoView::ExpenseEntry);
    f->button(f->entry, 1275)->click();

    QCOMPARE(f->env.takeMessages(),
             QStringList{u"要修改的记录已被删除，没有写入任何记录。输入的内容仍保留，可按“记入数据”作为新记录记入。"_s});
    QCOMPARE(f->rows(), 1);
    QCOMPARE(f->dump(a), beforeA);
    QCOMPARE(f->amountBox(1)->currentText(), u"8"_s);
    QCOMPARE(f->shownPage(), int(CTavoView::ExpenseEntry));
    // The page has left modification mode by itself, which is what enables button 1273 for the
    // next step while the inputs are still there.
    QVERIFY(!modifying());

    f->button(f->entry, 1273)->click();
    QCOMPARE(f->rows(), 2);
    // The new record has a number above that of the deleted b, so the number is not used again.
    // The 8 typed for b arrives in it without being entered a second time.
    QCOMPARE(f->env.scalar(u"select 名称33 from 支出表 where 名称A > %1"_s.arg(b)).toDouble(), 8.0);
    QCOMPARE(f->dump(a), beforeA);
}

// Amounts go back into the boxes in full and come out bit for bit; a total of 0 is taken
// here.
void tst_ExpenseEntry::loadedValuesStayExact()
{
    const QDate today = QDate::currentDate();
    // In doubles this sum is 0.30000000000000004, not 0.3. A box text rounded to fewer digits
    // would bring back another number.
    const double odd = 0.1 + 0.2;
    // The three amounts cancel out, 0.3 + 1.23456789 - 1.53456789 = 0. The totals test shows such
    // a sum refused for a new expense, whereas finishing a modification writes it.
    const qint64 id = f->addExpense(at(today, "10:11:12"), {{1, odd}, {2, 1.23456789}, {3, -1.53456789}});
    f->build();
    modifyRow(0);
    QCOMPARE(f->amountBox(2)->currentText(), u"1.23456789"_s);
    f->button(f->entry, 1275)->click();

    const double stored1 = f->stored(id, u"名称33"_s).toDouble();
    // QCOMPARE allows doubles a small relative difference and would take 0.3 for this value, so
    // the bytes are compared instead.
    QVERIFY(std::memcmp(&stored1, &odd, sizeof odd) == 0);
    QCOMPARE(f->stored(id, u"名称34"_s).toDouble(), 1.23456789);
    QCOMPARE(f->stored(id, u"名称35"_s).toDouble(), -1.53456789);
    // With 0 on one side that allowance shrinks to nothing, so the stored total must be exactly 0
    // and not a tiny remainder of the addition.
    QCOMPARE(f->stored(id, u"其它13"_s).toDouble(), 0.0);
    QCOMPARE(f->stored(id, u"名称B"_s).toString(), at(today, "10:11:12"));
    QVERIFY(f->env.takeMessages().isEmpty());
}

// An item without a name has no boxes to be seen, yet what it holds is part of the total.
void tst_ExpenseEntry::unnamedItemCountsInTotal()
{
    const QDate today = QDate::currentDate();
    const qint64 id = f->addExpense(at(today, "00:00:01"), {{1, 10.0}, {35, 2.5}}, {{35, 3}});
    f->build();
    // isHidden asks whether the box itself was hidden. isVisible would also be false just because
    // the entry page is not in front yet, and would prove nothing here.
    QVERIFY(f->amountBox(35)->isHidden() && f->countBox(35)->isHidden());
    modifyRow(0);
    QCOMPARE(f->amountBox(35)->currentText(), u"2.5"_s);
    ExpenseFixture::type(f->amountBox(1), u"20"_s);
    f->button(f->entry, 1275)->click();

    // Item 35 keeps its amount in 其它9 and its count in 其它3. Both pass through the hidden boxes
    // unchanged, and the total becomes 20 + 2.5 = 22.5.
    QCOMPARE(f->stored(id, u"其它9"_s).toDouble(), 2.5);
    QCOMPARE(f->stored(id, u"其它3"_s).toInt(), 3);
    QCOMPARE(f->stored(id, u"其它13"_s).toDouble(), 22.5);
    QCOMPARE(ExpenseControls::expenseList(f->records)->GetItemText(0, 41), u"22.5"_s);
}

// The moc include at the end has to stay below the class: Q_OBJECT is used in a .cpp here, and
// without that include its meta object code would be missing at link time.
TAVO_TEST_MAIN(tst_ExpenseEntry)

#include "tst_expenseentry.moc"
