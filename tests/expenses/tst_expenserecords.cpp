/*
 * Drives the expense records page through its widgets against a fresh set of books for each test,
 * then compares the list, the detail edits, the buttons and the collected messages with what was
 * stored. Tests that use the page add their records first, then call build(), which already lists
 * the current month, and most go on to showPage() before clicking. Controls are found by numeric
 * ids kept as object names. One test handles the query dialog by itself, and another skips the
 * widgets to ask SQLite how it would run the range statement.
 */
#include "ExpenseBook.h"
#include "ExpenseControls.h"
#include "ExpenseFixture.h"
#include "MyEdit.h"
#include "Recordset.h"
#include "findzc.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
// A fixed day in the past, so the queried ranges and their expected records do not depend on the
// day the tests run.
const QDate kMarch(2024, 3, 1);
} // namespace

// The expense records page "支出情况" and its query dialog.
class tst_ExpenseRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row as well, so the rows of
    // queryRanges() and stopsAt3000() do not see each other's records.
    void init();
    void cleanup();

    void columnsCaptionsAndDetailArea();
    void unnamedItemHasNoWidthYetCountsInTotal();
    void thisMonthAroundItsEdges();
    void queryRanges_data();
    void queryRanges();
    void queryDialog();
    void cancelledQueryChangesNothing();
    void stopsAt3000_data();
    void stopsAt3000();
    void rangeReadsThroughTheIndex();
    void clickShowsTheRecord();
    void deleteSecondOfThree();

private:
    // Count rows of one day made in bulk, 名称A in insert order.
    void addMany(int n, const QDate &day) const;

    std::unique_ptr<ExpenseFixture> f;
};

void tst_ExpenseRecords::init() { f = std::make_unique<ExpenseFixture>(); }

void tst_ExpenseRecords::cleanup()
{
    // Only the view goes first: f->env is still needed for the check below, so the fixture itself
    // is released last. The check catches a dialog answer that was prepared but never asked for.
    f->view.reset();
    QCOMPARE(f->env.pendingModals(), 0);
    f.reset();
}

void tst_ExpenseRecords::addMany(int n, const QDate &day) const
{
    // The recursive part counts i from 1 to n, and i becomes both the amount of item 1 (名称33) and
    // the total (其它13). A row can therefore be recognised by its amount: the 3000th one made shows
    // 3000.0.
    f->env.exec(u"with recursive k(i) as (select 1 union all select i + 1 from k where i < %1) "
                "insert into 支出表 (名称B, 名称C, 名称33, 其它13) "
                "select '%2 ' || printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), '', i, i from k"_s
                    .arg(n)
                    .arg(day.toString(u"yyyy-MM-dd"_s)));
}

void tst_ExpenseRecords::columnsCaptionsAndDetailArea()
{
    // Blanked before build(), so that the page comes up with an unnamed item 2 right beside the
    // named item 1.
    f->env.exec(u"update 项目表 set 项目2 = '' where 序号 = (select min(序号) from 项目表)"_s);
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    CJIBENdlg1 *page = f->records;
    CReportList *list = ExpenseControls::expenseList(page);

    QCOMPARE(page->objectName(), u"141"_s);
    QCOMPARE(list->objectName(), u"1005"_s);
    // Number, date and note, then 38 items, then the total: 3 + 38 + 1 = 42. Item n stands in
    // column 2 + n, so item 38 is column 40 and the total is column 41.
    QCOMPARE(list->GetColumnCount(), 42);
    // The names are read from the books instead of being written out here, so the headers are
    // compared with the table itself. Item n is at index n - 1.
    const QStringList names = [&] {
        QStringList n;
        for (int item = 1; item <= 38; ++item)
            n << f->env.scalar(u"select 项目%1 from 项目表 order by 序号 limit 1"_s.arg(item)).toString();
        return n;
    }();
    // The checks below need both kinds of item in both id ranges of the detail area: 1 and 33
    // named, 2 and 34 unnamed.
    QVERIFY(!names.at(0).isEmpty() && names.at(1).isEmpty() && !names.at(32).isEmpty() && names.at(33).isEmpty());
    QCOMPARE(list->GetColumnHeader(0), u"序号"_s);
    QCOMPARE(list->GetColumnHeader(1), u"日期"_s);
    QCOMPARE(list->GetColumnHeader(2), u"备注"_s);
    QCOMPARE(list->GetColumnHeader(41), u"合计"_s);
    QCOMPARE(list->GetColumnWidth(0), 60);
    QCOMPARE(list->GetColumnWidth(1), 110);
    QCOMPARE(list->GetColumnWidth(2), 80);
    QCOMPARE(list->GetColumnWidth(41), 80);
    for (int item = 1; item <= 38; ++item) {
        QCOMPARE(list->GetColumnHeader(2 + item), names.at(item - 1));
        // An unnamed item keeps its column at width 0, so the column numbers of the items after it
        // do not shift.
        QCOMPARE(list->GetColumnWidth(2 + item), names.at(item - 1).isEmpty() ? 0 : 80);
    }
    QCOMPARE(list->palette().color(QPalette::Base), QColor(182, 241, 213));
    QCOMPARE(list->palette().color(QPalette::Text), QColor(Qt::black));

    // Captions of the four groups, from the profile's defaults.
    const QStringList captions{u"小吃原料"_s, u"分类2"_s, u"分类3"_s, u"分类4"_s};
    for (int g = 0; g < 4; ++g)
        QCOMPARE(f->control<QLineEdit>(page, 1775 + g)->text(), captions.at(g));

    // Detail area: name, amount and count of a few items by their numbers; unnamed
    // items keep their name edit and lose the other two.
    struct Ids
    {
        // The ids are written out because no single formula gives them: names run from 1276 for
        // item 1 to 1307 for item 32, then go on at 1428 for item 33.
        int item, name, amount, count;
    };
    for (const Ids &ids : {Ids{1, 1276, 1006, 1013}, Ids{2, 1277, 1007, 1015}, Ids{4, 1279, 1001, 1018},
                           Ids{9, 1284, 1009, 1038}, Ids{24, 1299, 1055, 1056}, Ids{32, 1307, 1071, 1072},
                           Ids{33, 1428, 1434, 1435}, Ids{34, 1429, 1436, 1437}, Ids{38, 1433, 1444, 1445}}) {
        const QString name = names.at(ids.item - 1);
        QCOMPARE(f->control<QLineEdit>(page, ids.name)->text(), name);
        QVERIFY(f->control<QLineEdit>(page, ids.name)->isVisible());
        for (int id : {ids.amount, ids.count}) {
            auto *edit = f->control<CMyEdit>(page, id);
            QVERIFY(edit->isReadOnly());
            // isVisible() is true only when the parents are shown too, which is why showPage() has
            // to come before this.
            QCOMPARE(edit->isVisible(), !name.isEmpty());
        }
    }
    // With no record selected there is nothing to delete (1014) or modify (1780).
    QVERIFY(!ExpenseControls::button(page, 1014)->isEnabled());
    QVERIFY(!ExpenseControls::button(page, 1780)->isEnabled());
    const QStringList texts{u"刷新本月"_s, u"修改记录"_s, u"删除记录"_s, u"查找记录"_s};
    const int buttons[] = {1016, 1780, 1014, 1012};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f->button(page, buttons[i])->text(), texts.at(i));
    // An empty table lists nothing.
    QCOMPARE(list->GetItemCount(), 0);
    QCOMPARE(f->control<QLineEdit>(page, 1048)->text(), u"0条记录"_s);
    QVERIFY(f->env.takeMessages().isEmpty());
}

void tst_ExpenseRecords::unnamedItemHasNoWidthYetCountsInTotal()
{
    const QDate today = QDate::currentDate();
    // Item 34 has no name in the delivered books.
    QVERIFY(f->env.scalar(u"select 项目34 from 项目表 order by 序号 limit 1"_s).toString().isEmpty());
    // The first braces hold amounts by item, the second counts by item. Item 34 gets both, so its
    // hidden edits have something to show.
    const qint64 id = f->addExpense(at(today, "00:00:00"), {{1, 10.0}, {34, 2.5}}, {{34, 4}});
    f->build();
    f->showPage(CTavoView::ExpenseRecords);

    CReportList *list = ExpenseControls::expenseList(f->records);
    QCOMPARE(f->listed(), QList<qint64>{id});
    QCOMPARE(list->GetColumnWidth(2 + 34), 0);
    QCOMPARE(list->GetItemText(0, 2 + 34), u"2.5"_s);
    // 10.0 of item 1 and 2.5 of the unnamed item 34: the total includes an amount whose column
    // cannot be seen.
    QCOMPARE(list->GetItemText(0, 41), u"12.5"_s);

    f->clickRow(0);
    auto *amount = f->control<CMyEdit>(f->records, 1436);
    auto *count = f->control<CMyEdit>(f->records, 1437);
    // isHidden() tells whether the edits themselves were hidden, where !isVisible() would also
    // hold if merely a parent were not shown.
    QVERIFY(amount->isHidden() && count->isHidden());
    QCOMPARE(amount->text(), u"2.5"_s); // filled all the same
    QCOMPARE(count->text(), u"4"_s);
}

void tst_ExpenseRecords::thisMonthAroundItsEdges()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // Made out of date order: the list follows 名称A.
    const qint64 late = f->addExpense(at(today, "23:59:00"), {{1, 1.0}});
    // The three records left out are the nearest ones on either side and one further on: midnight
    // of tomorrow, the last second of the previous month, and a day next month.
    f->addExpense(at(today.addDays(1), "00:00:00"), {{1, 2.0}});
    f->addExpense(at(first.addDays(-1), "23:59:59"), {{1, 3.0}});
    const qint64 start = f->addExpense(at(first, "00:00:00"), {{1, 4.0}});
    f->addExpense(at(today.addMonths(1), "12:00:00"), {{1, 5.0}});
    f->build();

    // No showPage() yet: build() alone has filled the list. The later record comes first because
    // it was added first and has the lower number.
    QCOMPARE(f->listed(), (QList<qint64>{late, start}));
    QCOMPARE(ExpenseControls::countBox(f->records)->text(), u"2条记录"_s);
    QCOMPARE(ExpenseControls::expenseList(f->records)->GetItemText(0, 1), today.toString(u"yy-MM-dd"_s) + u" 23:59"_s);

    // A record added since shows at the next "刷新本月"; the selection goes.
    f->showPage(CTavoView::ExpenseRecords);
    f->clickRow(0);
    QVERIFY(ExpenseControls::button(f->records, 1014)->isEnabled());
    const qint64 added = f->addExpense(at(today, "08:00:00"), {{1, 6.0}});
    // The list is a snapshot: the new record is in the books but stays out of the list until
    // button 1016 reads them again.
    QCOMPARE(f->listed(), (QList<qint64>{late, start}));
    f->button(f->records, 1016)->click();
    QCOMPARE(f->listed(), (QList<qint64>{late, start, added}));
    QCOMPARE(ExpenseControls::countBox(f->records)->text(), u"3条记录"_s);
    QVERIFY(!ExpenseControls::button(f->records, 1014)->isEnabled());
    QVERIFY(!ExpenseControls::button(f->records, 1780)->isEnabled());
    QVERIFY(f->env.takeMessages().isEmpty());
}

void tst_ExpenseRecords::queryRanges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("expected"); // indexes of the records below

    QTest::newRow("a month") << kMarch << QDate(2024, 3, 31) << QList<int>{1, 2, 3};
    // Both days count in full. A record at 23:59:59 of the last day is found, while the one at
    // 00:00:00 of the next day is not.
    QTest::newRow("one day") << QDate(2024, 3, 31) << QDate(2024, 3, 31) << QList<int>{3};
    QTest::newRow("three months") << QDate(2024, 2, 1) << QDate(2024, 4, 30) << QList<int>{0, 1, 2, 3, 4};
    // A reversed range is no error: it lists nothing, and queryRanges() also checks that no
    // message appears.
    QTest::newRow("first after last") << QDate(2024, 3, 31) << kMarch << QList<int>{};
}

void tst_ExpenseRecords::queryRanges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, expected);

    // Braced initialisers run from left to right, so the records are made in the order written and
    // the expected indexes follow the list's number order.
    const qint64 ids[] = {
        f->addExpense(u"2024-02-29 23:59:59"_s, {{1, 1.0}}),
        f->addExpense(u"2024-03-01 00:00:00"_s, {{1, 2.0}}),
        f->addExpense(u"2024-03-15 12:00:00"_s, {{1, 3.0}}),
        f->addExpense(u"2024-03-31 23:59:59"_s, {{1, 4.0}}),
        f->addExpense(u"2024-04-01 00:00:00"_s, {{1, 5.0}}),
    };
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    f->query(from, to);

    QList<qint64> want;
    for (int i : expected)
        want << ids[i];
    QCOMPARE(f->listed(), want);
    QCOMPARE(ExpenseControls::countBox(f->records)->text(), u"%1条记录"_s.arg(want.size()));
    QVERIFY(!ExpenseControls::button(f->records, 1014)->isEnabled());
    QVERIFY(f->env.takeMessages().isEmpty());
}

void tst_ExpenseRecords::queryDialog()
{
    Cfindzc dlg;
    QCOMPARE(dlg.objectName(), u"193"_s);
    QCOMPARE(dlg.windowTitle(), u"查询窗口"_s);
    auto *from = dlg.findChild<QDateEdit *>(u"1550"_s);
    auto *to = dlg.findChild<QDateEdit *>(u"1551"_s);
    QCOMPARE(from->date(), QDate::currentDate());
    QCOMPARE(to->date(), QDate::currentDate());
    auto *ok = dlg.findChild<QPushButton *>(u"1"_s);
    QCOMPARE(ok->text(), u"查询"_s);
    QVERIFY(ok->isDefault());
    QCOMPARE(dlg.findChild<QPushButton *>(u"2"_s)->text(), u"取消"_s);

    // A first day after the last is accepted and handed back as entered, neither swapped nor
    // refused; the page then finds nothing for it.
    from->setDate(QDate(2024, 5, 9));
    to->setDate(QDate(2024, 5, 1));
    ok->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.From().date(), QDate(2024, 5, 9));
    QCOMPARE(dlg.To().date(), QDate(2024, 5, 1));
}

void tst_ExpenseRecords::cancelledQueryChangesNothing()
{
    const QDate today = QDate::currentDate();
    const qint64 a = f->addExpense(at(today, "00:00:01"), {{1, 1.0}});
    const qint64 b = f->addExpense(at(today, "00:00:02"), {{1, 2.0}});
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    f->clickRow(1);

    // The answer must be in place before the click, because the dialog opens and ends inside
    // click(). It changes a date before cancelling, to show that an edited date has no effect
    // either.
    f->env.onModal([](QDialog *dialog) {
        dialog->findChild<QDateEdit *>(u"1550"_s)->setDate(QDate(2000, 1, 1));
        dialog->findChild<QPushButton *>(u"2"_s)->click();
        return dialog->result();
    });
    f->button(f->records, 1012)->click();

    QCOMPARE(f->listed(), (QList<qint64>{a, b}));
    // A range from 2000 up to today would list the same two records, so the list alone proves
    // little. The kept selection shows that nothing was listed again, since a new listing clears
    // it.
    QCOMPARE(f->records->SelectedNumber(), b);
    QVERIFY(ExpenseControls::button(f->records, 1014)->isEnabled());
    QVERIFY(ExpenseControls::button(f->records, 1780)->isEnabled());
}

void tst_ExpenseRecords::stopsAt3000_data()
{
    QTest::addColumn<int>("made");
    QTest::addColumn<bool>("byQuery");
    // The rows stand around the limit: 2999 is listed without a message, 3000 is listed whole but
    // already brings the message, and 3001 loses its last record.
    QTest::newRow("2999 by query") << 2999 << true;
    QTest::newRow("3000 by query") << 3000 << true;
    QTest::newRow("3001 by query") << 3001 << true;
    QTest::newRow("3001 this month") << 3001 << false;
}

void tst_ExpenseRecords::stopsAt3000()
{
    QFETCH(int, made);
    QFETCH(bool, byQuery);
    const QDate day = byQuery ? kMarch : QDate::currentDate();
    // Forty days back is always before the current month, as no month has more than 31 days. This
    // record also takes the lowest number, so a listing that ignored the range would start with
    // it.
    f->addExpense(at(day.addDays(-40), "12:00:00"), {{1, 1.0}}); // outside both ranges
    addMany(made, day);
    f->build();
    if (byQuery) {
        // For the March rows build() finds nothing this month and must stay silent. In the other
        // case build() itself makes the long listing, and its message is collected below.
        QVERIFY(f->env.takeMessages().isEmpty());
        f->query(day, day);
    }

    const int listed = qMin(made, 3000);
    const QStringList expected = made >= 3000 ? QStringList{u"查找到的记录数超过3000，只显示前3000条！"_s} : QStringList{};
    QCOMPARE(f->env.takeMessages(), expected);
    CReportList *list = ExpenseControls::expenseList(f->records);
    QCOMPARE(list->GetItemCount(), listed);
    QCOMPARE(ExpenseControls::countBox(f->records)->text(), u"%1条记录"_s.arg(listed));
    // The first ones in 名称A order.
    const qint64 first = f->env.scalar(u"select min(名称A) from 支出表 where 名称B >= '%1'"_s.arg(day.toString(u"yyyy-MM-dd"_s))).toLongLong();
    QCOMPARE(list->GetItemData(0), first);
    // One insert made the rows, with consecutive numbers. With 3001 made, the last one listed is
    // first + 2999, and its amount reads 3000.0.
    QCOMPARE(list->GetItemData(listed - 1), first + listed - 1);
    QCOMPARE(list->GetItemText(listed - 1, 3), u"%1.0"_s.arg(listed));
}

// A bounded listing must not walk 支出表: the books grow for years.
void tst_ExpenseRecords::rangeReadsThroughTheIndex()
{
    // Two years of books, a few hundred expenses a month.
    for (int month = 0; month < 24; ++month)
        addMany(300, kMarch.addMonths(month - 12));
    // Gathers the table's statistics once the rows are in, so the planner chooses with the real
    // sizes before it.
    f->env.exec(u"analyze"_s);
    const QString sql = translateDateLiterals(CExpenseBook::RangeStatement(kMarch, kMarch.addMonths(1), 3000));
    // The end is the first day left out, so times late on March 31 still fall inside the range.
    QVERIFY(sql.contains(u"[名称B]>='2024-03-01' and [名称B]<'2024-04-01'"_s));

    QStringList plan;
    {
        // Qt wants every QSqlDatabase and QSqlQuery of a connection gone before removeDatabase(),
        // so both live in this block and the removal follows it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"plan"_s);
        db.setDatabaseName(f->env.dbPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"explain query plan "_s + sql));
        // Column 3 of SQLite's query plan holds the readable description of each step.
        while (q.next())
            plan << q.value(3).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"plan"_s);
    QVERIFY2(plan.filter(u"USING INDEX 支出表_名称B"_s).size() == 1, qPrintable(plan.join(u"; ")));
    // Needed beside the check above, because SQLite can also walk a whole table by way of an index
    // and would report that as a SCAN with USING INDEX.
    QVERIFY2(plan.filter(u"SCAN 支出表"_s).isEmpty(), qPrintable(plan.join(u"; ")));
}

void tst_ExpenseRecords::clickShowsTheRecord()
{
    const QDate today = QDate::currentDate();
    f->addExpense(at(today, "00:00:01"), {{1, 1.0}});
    const qint64 id = f->addExpense(at(today, "09:30:00"), {{1, 12.5}, {9, 0.3}, {33, 100.0}, {32, -2.0}},
                                    {{1, 3}, {33, 1}, {9, -1}}, u"进货"_s);
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    CJIBENdlg1 *page = f->records;

    const QStringList row = ExpenseControls::expenseList(page)->GetRow(1);
    QCOMPARE(row.at(0), QString::number(id));
    QCOMPARE(row.at(1), today.toString(u"yy-MM-dd"_s) + u" 09:30"_s);
    QCOMPARE(row.at(2), u"进货"_s);
    QCOMPARE(row.at(2 + 1), u"12.5"_s);
    QCOMPARE(row.at(2 + 2), u"0.0"_s);
    QCOMPARE(row.at(2 + 32), u"-2.0"_s);
    QCOMPARE(row.at(2 + 33), u"100.0"_s);
    // 12.5 + 0.3 + 100.0 - 2.0 = 110.8: a negative amount lowers the total.
    QCOMPARE(row.at(41), u"110.8"_s);

    f->clickRow(1);
    QCOMPARE(page->SelectedNumber(), id);
    QVERIFY(ExpenseControls::button(page, 1014)->isEnabled());
    QVERIFY(ExpenseControls::button(page, 1780)->isEnabled());
    // Amount and count edits in turn. Item 2 (1007 and 1015) was never entered and reads 0.0 and
    // 0, not blank.
    const QList<std::pair<int, QString>> edits{
        {1006, u"12.5"_s}, {1013, u"3"_s}, {1007, u"0.0"_s}, {1015, u"0"_s}, {1009, u"0.3"_s},
        {1038, u"-1"_s},   {1071, u"-2.0"_s}, {1434, u"100.0"_s}, {1435, u"1"_s},
    };
    for (const auto &[edit, text] : edits)
        QCOMPARE(f->control<QLineEdit>(page, edit)->text(), text);
    // The background tells an entered amount, here 12.5, from a zero one.
    QCOMPARE(f->control<CMyEdit>(page, 1006)->currentBrushColor(), QColor(200, 200, 100));
    QCOMPARE(f->control<CMyEdit>(page, 1007)->currentBrushColor(), QColor(100, 200, 100));

    // A click beside the rows leaves no selection.
    CReportList *list = ExpenseControls::expenseList(page);
    // Row 1 is the last row, so 40 pixels under its lower edge is empty space in the list.
    const QPoint below(10, list->visualRect(list->model()->index(1, 0)).bottom() + 40);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(page->SelectedNumber(), 0);
    QVERIFY(!ExpenseControls::button(page, 1014)->isEnabled());
    QVERIFY(!ExpenseControls::button(page, 1780)->isEnabled());
    QVERIFY(f->env.takeMessages().isEmpty());
}

void tst_ExpenseRecords::deleteSecondOfThree()
{
    const QDate today = QDate::currentDate();
    const qint64 a = f->addExpense(at(today, "00:00:01"), {{1, 1.0}}, {{1, 1}});
    const qint64 b = f->addExpense(at(today, "00:00:02"), {{1, 2.0}}, {{1, 2}});
    const qint64 c = f->addExpense(at(today, "00:00:03"), {{1, 3.0}}, {{1, 3}});
    f->build();
    f->showPage(CTavoView::ExpenseRecords);
    CJIBENdlg1 *page = f->records;

    f->clickRow(1);
    f->button(page, 1014)->click();
    QVERIFY(f->env.takeMessages().isEmpty()); // no question asked
    QCOMPARE(f->listed(), (QList<qint64>{a, c}));
    QCOMPARE(f->stored(b, u"count(*)"_s).toInt(), 0);
    QCOMPARE(f->rows(), 2);
    QCOMPARE(page->SelectedNumber(), 0);
    QVERIFY(!ExpenseControls::button(page, 1014)->isEnabled());
    QVERIFY(!ExpenseControls::button(page, 1780)->isEnabled());
    QCOMPARE(ExpenseControls::countBox(page)->text(), u"3条记录"_s); // left as the listing said

    // The third record has moved up to row 1. Clicking there must select it by its own number, not
    // by the deleted one that stood in this row.
    f->clickRow(1);
    QCOMPARE(page->SelectedNumber(), c);
    QCOMPARE(f->control<QLineEdit>(page, 1006)->text(), u"3.0"_s);
    QCOMPARE(f->control<QLineEdit>(page, 1013)->text(), u"3"_s);

    // A record gone from the books meanwhile: said once, its row goes too.
    f->env.exec(u"delete from 支出表 where 名称A = %1"_s.arg(c));
    f->button(page, 1014)->click();
    QCOMPARE(f->env.takeMessages(), QStringList{u"该记录不存在！"_s});
    QCOMPARE(f->listed(), QList<qint64>{a});
    QCOMPARE(f->rows(), 1);
}

TAVO_TEST_MAIN(tst_ExpenseRecords)

#include "tst_expenserecords.moc"
