// "桌台一览" on the ordering page: what it shows after each cashier action, and what a click
// on a table does.

#include "OrderingFixture.h"
#include "RecordsControls.h"
#include "OrderingControls.h"

#include "BooksChanges.h"
#include "Database.h"
#include "DlgPrint.h"
#include "OrderBook.h"
#include "TablePanel.h"

#include <QApplication>
#include <QCompleter>
#include <QRegularExpression>
#include <QItemSelectionModel>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A button as a person reads it: its lines joined by "/", then what its colour says.
QString look(const QPushButton *b)
{
    const QColor c = b->palette().color(QPalette::Button);
    const QString state = c == CTablePanel::OccupiedColour() ? u" [有单]"_s
        : c == CTablePanel::SeveralColour()                  ? u" [多单]"_s
                                                             : QString();
    return b->text().replace(u'\n', u'/') + state;
}

// The buttons with an open order, their minutes left out; the others must show their name
// and nothing else.
QStringList occupied(const CTablePanel *panel)
{
    QStringList out;
    for (int i = 0; i < panel->ButtonCount(); ++i) {
        const QPushButton *b = panel->Button(panel->Tables()[i].name);
        const QString text = look(b);
        if (!text.contains(u'/')) {
            if (text != panel->Tables()[i].name)
                out << u"plain button shows "_s + text;
            continue;
        }
        // "5号/16.0元 3分钟 [有单]" → "5号/16.0元 [有单]"
        static const QRegularExpression minutes(u" \\d+分钟"_s);
        QString shown = text;
        if (!shown.contains(minutes))
            out << u"no minutes on "_s + text;
        out << shown.remove(minutes);
    }
    return out;
}

QStringList buttonNames(const CTablePanel *panel)
{
    QStringList names;
    for (const auto &t : panel->Tables())
        names << t.name;
    return names;
}

const QStringList kDelivered{u"1号"_s, u"2号"_s, u"3号"_s, u"4号"_s,  u"5号"_s,  u"6号"_s, u"7号"_s,
                             u"8号"_s, u"9号"_s, u"10号"_s, u"11号"_s, u"12号"_s, u"外卖"_s};

} // namespace

class tst_TablePanel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<OrderingFixture>();
        f->build();
        panel = f->page->TablePanel();
    }
    void cleanup()
    {
        panel = nullptr;
        f.reset();
    }

    void followsEveryAction();
    void readsTheBooks();
    void freeTableStartsAnOrder_data();
    void freeTableStartsAnOrder();
    void occupiedTableLoadsItsOrder();
    void severalOrdersAreChosenInTheList();
    void orderOpenedElsewhere();
    void buttonsFollowEachChange();
    void tableBoxOffersTheTables();
    void narrowPageTogglesWithF7();
    void sameAsAFreshRead_data();
    void sameAsAFreshRead();

private:
    // The list row of the first open order at this table, -1 when none.
    int rowAt(const QString &table) const
    {
        CReportList *list = OrderingControls::orderList(f->page);
        for (int r = 0; r < list->GetItemCount(); ++r) {
            if (list->GetItemText(r, 0) == table)
                return r;
        }
        return -1;
    }
    void clickTable(const QString &name) const
    {
        QPushButton *b = panel->Button(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<OrderingFixture> f;
    CTablePanel *panel = nullptr;
};

void tst_TablePanel::followsEveryAction()
{
    // The records page hands a settled order back for correction as the view does.
    f->records->SetCorrectOrder([this] {
        f->page->LoadSettledOrder(f->records->LoadedId());
        f->page->ShowFinishCorrection();
    });
    // What the panel shows while the checkout dialog of a settled order is up.
    QStringList duringCheckout;
    qint64 settledId = 0;

    // Prices: slot 1 = 3.0, slot 2 = 10.0, slot 3 = 12.3.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QStringList occupied;
        int buttons;
        QStringList said = {};
    };
    const std::vector<Step> steps = {
        {"nothing open", [] {}, {}, 13},
        {"finish on 5号", [&] { f->enterOrder(u"5号"_s, {{1, 2}, {2, 1}}); }, {u"5号/16.0元 [有单]"_s}, 13},
        {"finish on an unknown table",
         [&] { f->enterOrder(u"门口"_s, {{3, 1}}); },
         {u"5号/16.0元 [有单]"_s, u"门口/12.3元 [有单]"_s},
         14,
         {u"“门口”不是本店的桌台，仍用这个桌号吗？"_s}},
        {"a second order on 5号",
         [&] { f->enterOrder(u"5号"_s, {{2, 2}}); },
         {u"5号（2单）/36.0元 [多单]"_s, u"门口/12.3元 [有单]"_s},
         14},
        {"modify: 门口 moves to 7号 with one more dish",
         [&] {
             f->clickOrder(rowAt(u"门口"_s));
             f->click(1800);
             f->combo(1543)->setEditText(u"7号"_s);
             f->click(1874);
             f->click(1472);
         },
         {u"5号（2单）/36.0元 [多单]"_s, u"7号/24.6元 [有单]"_s},
         13},
        {"settle the first order on 5号",
         [&] {
             f->env.onModal([&](QDialog *) {
                 duringCheckout = occupied(panel);
                 return int(QDialog::Rejected);
             });
             f->clickOrder(rowAt(u"5号"_s));
             settledId = f->page->State().LoadedId();
             f->click(1522);
         },
         {u"5号/20.0元 [有单]"_s, u"7号/24.6元 [有单]"_s},
         13},
        {"delete the order on 7号",
         [&] {
             f->clickOrder(rowAt(u"7号"_s));
             f->env.answerNext(QMessageBox::Yes);
             f->click(1473);
         },
         {u"5号/20.0元 [有单]"_s},
         13,
         {u"确定删除7号的点菜（编号 2，金额 24.6 元）吗？"_s}},
        {"correct the settled order",
         [&] {
             CReportList *today = RecordsControls::todayList(f->records);
             int row = -1;
             for (int r = 0; r < today->GetItemCount(); ++r) {
                 if (today->GetItemText(r, 0) == QString::number(settledId))
                     row = r;
             }
             QVERIFY(row >= 0);
             today->SelectRow(row);
             emit today->rowClicked();
             RecordsControls::button(f->records, 1779)->click();
             f->click(1872);
             f->click(1021);
         },
         {u"5号/20.0元 [有单]"_s},
         13},
    };
    for (const Step &step : steps) {
        step.act();
        const QStringList said = f->env.takeMessages();
        QVERIFY2(said == step.said, qPrintable(QString::fromUtf8(step.what) + u": "_s + said.join(u", "_s)));
        QVERIFY2(occupied(panel) == step.occupied, qPrintable(QString::fromUtf8(step.what) + u": "_s + occupied(panel).join(u", "_s)));
        QVERIFY2(panel->ButtonCount() == step.buttons, step.what);
        // The administrator's tables first, in their order; unknown ones after them.
        QCOMPARE(buttonNames(panel).mid(0, 13), kDelivered);
    }
    QCOMPARE(duringCheckout, (QStringList{u"5号/20.0元 [有单]"_s, u"7号/24.6元 [有单]"_s}));
    // The correction reached the books, and no settled order counts as open.
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 合计<>0"_s).toDouble(), 16.0 + 3.0);
    QCOMPARE(panel->Tables()[4].orders.size(), size_t(1));
}

void tst_TablePanel::readsTheBooks()
{
    // Open orders of earlier runs and other tills, one settled, one without a label.
    const auto order = [this](const QString &time, const QString &table, int qty, double total) {
        f->env.exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 其它5数量, 其它5, 其它6数量, 其它6, 合计) "
                    "values ('%1', '阿姨', %2, 3.0, 1, 2.5, 1, -1.0, %3)"_s.arg(time).arg(qty).arg(total));
        const qint64 id = f->env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
        if (!table.isNull())
            f->env.exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('%1', '%2', '')"_s.arg(table).arg(id));
        return id;
    };
    const qint64 first = order(u"2026-12-31 11:48:00"_s, u"5号"_s, 2, 0);
    const qint64 second = order(u"2026-12-31 11:50:30"_s, u"5号 "_s, 1, 0);
    order(u"2026-12-31 10:45:00"_s, QString(), 4, 0);
    order(u"2026-12-31 11:00:00"_s, u"3号"_s, 1, 4.5); // settled: its marker stays by mistake
    order(u"2026-12-31 12:01:00"_s, u"外卖"_s, 1, 0);   // a till whose clock runs ahead
    f->build();
    panel = f->page->TablePanel();
    panel->SetClock([] { return QDateTime::fromString(u"2026-12-31 12:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s); });

    // 6.0 + 2.5 - 1.0 = 7.5 and 3.0 + 2.5 - 1.0 = 4.5; the oldest order gives the minutes.
    QCOMPARE(look(panel->Button(u"5号"_s)), u"5号（2单）/12.0元 12分钟 [多单]"_s);
    QCOMPARE(look(panel->Button(u"外卖"_s)), u"外卖/4.5元 0分钟 [有单]"_s);
    QCOMPARE(look(panel->Button(u"3号"_s)), u"3号"_s);
    QCOMPARE(look(panel->Button(CTablePanel::NoTableText())), u"无桌号/13.5元 75分钟 [有单]"_s);
    QCOMPARE(panel->ButtonCount(), 14);
    QCOMPARE(panel->Tables().back().name, CTablePanel::NoTableText());
    QVERIFY(!panel->Tables().back().known);
    QCOMPARE(panel->Tables()[4].orders, (std::vector<qint64>{first, second}));

    // The minutes go on without another read of the books.
    panel->SetClock([] { return QDateTime::fromString(u"2026-12-31 12:30:59"_s, u"yyyy-MM-dd HH:mm:ss"_s); });
    QCOMPARE(look(panel->Button(u"5号"_s)), u"5号（2单）/12.0元 42分钟 [多单]"_s);
}

void tst_TablePanel::freeTableStartsAnOrder_data()
{
    QTest::addColumn<QString>("state");  // of the page when 7号 is clicked
    QTest::addColumn<int>("answer");     // to the question, when it is asked
    QTest::addColumn<QString>("asked");  // the question, or empty
    QTest::addColumn<bool>("started");   // an order is being entered at 7号 afterwards
    QTest::addColumn<int>("slot1");      // quantity of slot 1 on the form afterwards

    QTest::newRow("idle") << u"idle"_s << 0 << QString() << true << 0;
    QTest::newRow("an open order loaded") << u"loaded"_s << 0 << QString() << true << 0;
    QTest::newRow("entering: the order takes the table") << u"entering"_s << 0 << QString() << true << 2;
    QTest::newRow("modifying, nothing changed") << u"modifying"_s << 0 << QString() << true << 0;
    const QString question = u"当前点菜尚未保存，放弃这些改动吗？"_s;
    QTest::newRow("modifying, a change given up") << u"changed"_s << int(QMessageBox::Yes) << question << true << 0;
    QTest::newRow("modifying, a change kept") << u"changed"_s << int(QMessageBox::No) << question << false << 4;
    QTest::newRow("by Enter on the button") << u"enter key"_s << 0 << QString() << true << 0;
}

void tst_TablePanel::freeTableStartsAnOrder()
{
    QFETCH(QString, state);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, started);
    QFETCH(int, slot1);

    f->enterOrder(u"3号"_s, {{1, 3}});
    if (state == u"loaded"_s || state == u"modifying"_s || state == u"changed"_s)
        f->clickOrder(0);
    if (state == u"modifying"_s || state == u"changed"_s)
        f->click(1800);
    if (state == u"changed"_s)
        f->click(1872);
    if (state == u"entering"_s) {
        f->click(1711);
        f->combo(1543)->setEditText(u"2号"_s);
        f->setQty(1, u"2"_s);
    }
    if (answer != 0)
        f->env.answerNext(QMessageBox::StandardButton(answer));

    if (state == u"enter key"_s) {
        QPushButton *b = panel->Button(u"7号"_s);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
    } else {
        clickTable(u"7号"_s);
    }

    QCOMPARE(f->env.takeMessages(), asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(f->button(1030)->isVisibleTo(f->page.get()), started);
    QCOMPARE(f->qty(1)->currentText(), QString::number(slot1));
    if (!started) {
        QVERIFY(f->button(1472)->isVisibleTo(f->page.get())); // still modifying
        QCOMPARE(f->combo(1543)->currentText(), u"3号"_s);
        return;
    }
    QCOMPARE(f->combo(1543)->currentText(), u"7号"_s);
    QVERIFY(f->combo(1543)->isEnabled());
    f->setQty(2, u"1"_s);
    f->click(1030);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->count(u"select count(*) from PASSWORD where USER='7号'"_s), 1);
    QVERIFY(look(panel->Button(u"7号"_s)).endsWith(u"[有单]"_s));
    // The order that was open stays as it was.
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表 where 编号=(select min(编号) from 主体表)"_s), 3);
}

void tst_TablePanel::occupiedTableLoadsItsOrder()
{
    f->enterOrder(u"2号"_s, {{1, 1}});
    f->enterOrder(u"3号"_s, {{1, 4}, {2, 1}});
    const qint64 id = f->env.scalar(u"select PASSWORD from PASSWORD where USER='3号'"_s).toLongLong();

    clickTable(u"3号"_s);
    QCOMPARE(f->env.takeMessages(), QStringList());
    // Loaded as a click on its row loads it.
    CReportList *list = OrderingControls::orderList(f->page);
    QCOMPARE(list->GetItemData(list->GetFirstSelected()), id);
    QCOMPARE(f->page->State().LoadedId(), id);
    QCOMPARE(f->edit(1544)->text(), u"3号"_s);
    QVERIFY(f->edit(1544)->isVisibleTo(f->page.get()));
    QCOMPARE(f->qty(1)->currentText(), u"4"_s);
    QCOMPARE(f->qty(2)->currentText(), u"1"_s);
    for (int button : {1711, 1800, 1473, 1471, 1522})
        QVERIFY(f->button(button)->isVisibleTo(f->page.get()));

    // Settled from there, the table is free again.
    f->env.onModal([](QDialog *) { return int(QDialog::Rejected); });
    f->click(1522);
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号=%1"_s.arg(id)).toDouble(), 22.0);
    QCOMPARE(look(panel->Button(u"3号"_s)), u"3号"_s);

    // An entry half typed is not dropped without asking.
    f->click(1711);
    f->setQty(1, u"5"_s);
    f->env.answerNext(QMessageBox::No);
    clickTable(u"2号"_s);
    QCOMPARE(f->env.takeMessages(), QStringList{u"当前点菜尚未保存，放弃这些改动吗？"_s});
    QCOMPARE(f->qty(1)->currentText(), u"5"_s);
    QCOMPARE(f->page->State().LoadedId(), 0);
}

void tst_TablePanel::severalOrdersAreChosenInTheList()
{
    f->enterOrder(u"5号"_s, {{1, 1}});
    f->enterOrder(u"6号"_s, {{1, 2}});
    f->enterOrder(u"5号"_s, {{1, 3}});
    CReportList *list = OrderingControls::orderList(f->page);

    clickTable(u"5号"_s);
    QCOMPARE(f->env.takeMessages(), QStringList());
    // Both are selected for the cashier to choose; neither is loaded yet.
    QList<int> selected;
    for (const QModelIndex &i : list->selectionModel()->selectedRows())
        selected << i.row();
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, (QList<int>{0, 2}));
    QCOMPARE(f->page->State().LoadedId(), 0);
    QVERIFY(f->button(1711)->isVisibleTo(f->page.get()));
    QVERIFY(!f->button(1522)->isVisibleTo(f->page.get()));

    // A click on one of them loads that one alone.
    f->clickOrder(2);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f->qty(1)->currentText(), u"3"_s);
    QCOMPARE(f->page->State().LoadedId(), list->GetItemData(2));
}

void tst_TablePanel::orderOpenedElsewhere()
{
    f->enterOrder(u"1号"_s, {{1, 1}});
    // Another till opens one at 6号; this list has not seen it.
    f->env.exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 其它5数量, 其它6数量, 合计) "
                "values ('2026-12-31 12:00:00', '小李', 2, 3.0, 1, 1, 0)"_s);
    const qint64 id = f->env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    f->env.exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('6号', '%1', '')"_s.arg(id));
    panel->refresh();
    QVERIFY(look(panel->Button(u"6号"_s)).startsWith(u"6号/6.0元"_s));
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);

    clickTable(u"6号"_s);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 2);
    QCOMPARE(f->page->State().LoadedId(), id);
    QCOMPARE(f->edit(1544)->text(), u"6号"_s);
    QCOMPARE(f->edit(1541)->text(), u"小李"_s);

    // Gone again before the click: said, and the panel follows the books.
    f->env.exec(u"delete from 主体表 where 编号=%1"_s.arg(id));
    f->env.exec(u"delete from PASSWORD where PASSWORD='%1'"_s.arg(id));
    f->click(1711);
    panel->Button(u"6号"_s)->click();
    QCOMPARE(f->env.takeMessages(), QStringList{u"该记录已不存在！"_s});
    QCOMPARE(look(panel->Button(u"6号"_s)), u"6号"_s);
}

// A button shows a table's state after every change of it, also when the panel finds
// the rest unchanged, and a button given to another table takes all of that table's look;
// a new font of the panel reaches every button and the buttons' width.
void tst_TablePanel::buttonsFollowEachChange()
{
    panel->SetClock([] { return QDateTime::fromString(u"2026-12-31 12:10:00"_s, u"yyyy-MM-dd HH:mm:ss"_s); });
    const auto open = [this](const QString &table) {
        f->env.exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 合计) values ('2026-12-31 12:00:00', '小李', 1, 3.0, 0)"_s);
        const qint64 id = f->env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
        f->env.exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('%1', '%2', '')"_s.arg(table).arg(id));
        return id;
    };
    const auto settle = [this](qint64 id) { f->env.exec(u"update 主体表 set 合计=3.0 where 编号=%1"_s.arg(id)); };
    // Text and colour, bold or not, italic or not, tooltip.
    const auto full = [](const QPushButton *b) {
        return look(b) + (b->font().bold() ? u" B"_s : u""_s) + (b->font().italic() ? u" I"_s : u""_s)
            + (b->toolTip().isEmpty() ? QString() : u" ("_s + b->toolTip() + u')');
    };
    QList<qint64> at5, atStreet;
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QString five;   // 5号's button
        QString last;   // the last button
        int buttons;
    };
    const std::vector<Step> steps{
        {"free", [] {}, u"5号"_s, u"外卖"_s, 13},
        {"one order at 5号", [&] { at5 << open(u"5号"_s); }, u"5号/3.0元 10分钟 [有单] B"_s, u"外卖"_s, 13},
        {"nothing changed", [] {}, u"5号/3.0元 10分钟 [有单] B"_s, u"外卖"_s, 13},
        {"two at 5号", [&] { at5 << open(u"5号"_s); }, u"5号（2单）/6.0元 10分钟 [多单] B"_s, u"外卖"_s, 13},
        {"one at a street", [&] { atStreet << open(u"街边"_s); }, u"5号（2单）/6.0元 10分钟 [多单] B"_s,
         u"街边/3.0元 10分钟 [有单] B I (不在桌台设置的桌台中)"_s, 14},
        {"one of 5号 settled", [&] { settle(at5.takeFirst()); }, u"5号/3.0元 10分钟 [有单] B"_s,
         u"街边/3.0元 10分钟 [有单] B I (不在桌台设置的桌台中)"_s, 14},
        {"the street's settled", [&] { settle(atStreet.takeFirst()); }, u"5号/3.0元 10分钟 [有单] B"_s, u"外卖"_s, 13},
        {"5号 free again", [&] { settle(at5.takeFirst()); }, u"5号"_s, u"外卖"_s, 13},
        {"one at another street", [&] { atStreet << open(u"巷口"_s); }, u"5号"_s,
         u"巷口/3.0元 10分钟 [有单] B I (不在桌台设置的桌台中)"_s, 14},
    };
    for (const Step &step : steps) {
        step.act();
        panel->refreshOrders();
        QCOMPARE(panel->ButtonCount(), step.buttons);
        QVERIFY2(full(panel->Button(u"5号"_s)) == step.five, qPrintable(QString::fromUtf8(step.what) + u": "_s + full(panel->Button(u"5号"_s))));
        const QPushButton *last = panel->Button(panel->Tables().back().name);
        QVERIFY2(full(last) == step.last, qPrintable(QString::fromUtf8(step.what) + u": "_s + full(last)));
    }

    // A larger font: every button has it, and the longest text still fits its button.
    QFont larger = panel->font();
    larger.setPointSize(larger.pointSize() * 2);
    panel->setFont(larger);
    for (int i = 0; i < panel->ButtonCount(); ++i) {
        const QPushButton *b = panel->Button(panel->Tables()[i].name);
        QCOMPARE(b->font().pointSize(), larger.pointSize());
        QFont bold = larger;
        bold.setBold(true);
        for (const QString &line : b->text().split(u'\n'))
            QVERIFY2(QFontMetrics(bold).horizontalAdvance(line) < b->width(), qPrintable(b->text()));
    }
}

void tst_TablePanel::tableBoxOffersTheTables()
{
    QComboBox *box = f->combo(1543);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, kDelivered);

    // Typing offers the tables that begin with it; any other text is taken as typed.
    f->click(1711);
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), u"1"_s);
    QCompleter *c = box->completer();
    QVERIFY(c);
    QCOMPARE(c->completionMode(), QCompleter::PopupCompletion);
    QStringList offered;
    for (int i = 0; c->setCurrentRow(i); ++i)
        offered << c->currentCompletion();
    QCOMPARE(offered, (QStringList{u"1号"_s, u"10号"_s, u"11号"_s, u"12号"_s}));
    box->setEditText(u"楼上包间"_s);
    f->setQty(1, u"1"_s);
    f->click(1030);
    QCOMPARE(f->env.scalar(u"select USER from PASSWORD"_s).toString(), u"楼上包间"_s);
    QCOMPARE(panel->Tables().back().name, u"楼上包间"_s);
}

void tst_TablePanel::narrowPageTogglesWithF7()
{
    f->enterOrder(u"5号"_s, {{1, 1}});
    f->enterOrder(u"5号"_s, {{1, 2}});
    f->page->resize(1000, 700);
    f->page->show();
    QApplication::setActiveWindow(f->page.get());
    QVERIFY(QTest::qWaitForWindowActive(f->page.get()));
    QCoreApplication::processEvents();
    CReportList *list = OrderingControls::orderList(f->page);
    // One of the two at a time: the tables first.
    QVERIFY(panel->isVisible());
    QVERIFY(!list->isVisible());
    QVERIFY(panel->Button(u"1号"_s)->height() >= 48);

    f->qty(1)->setFocus();
    QTest::keyClick(f->page.get(), Qt::Key_F7);
    QVERIFY(list->isVisible());
    QVERIFY(!panel->isVisible());
    QVERIFY(list->hasFocus());
    QTest::keyClick(f->page.get(), Qt::Key_F7);
    QVERIFY(panel->isVisible());
    QVERIFY(!list->isVisible());
    // The area's own button does the same for the mouse.
    QPushButton *toList = f->page->findChild<QPushButton *>(u"showOrderList"_s);
    QVERIFY(toList && toList->isVisible());
    toList->click();
    QVERIFY(list->isVisible());
    f->page->findChild<QPushButton *>(u"showTablePanel"_s)->click();
    QVERIFY(panel->isVisible());

    // Several orders at a table are chosen from the list, which comes up for it.
    clickTable(u"5号"_s);
    QVERIFY(list->isVisible());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);

    // Wide enough, both stand side by side and F7 moves the focus between them.
    f->page->resize(1340, 700);
    QCoreApplication::processEvents();
    QVERIFY(panel->isVisible());
    QVERIFY(list->isVisible());
    QVERIFY(!toList->isVisible());
    list->setFocus();
    QTest::keyClick(f->page.get(), Qt::Key_F7);
    QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QVERIFY(list->hasFocus());
}

namespace {

// Everything a panel shows, one line per table: what it stands for, the button's texts and
// look, and where the button sits; then any other table button, which must be hidden.
QStringList overview(const CTablePanel *panel)
{
    QStringList out;
    const auto buttons = panel->findChildren<CTableButton *>();
    QList<const QPushButton *> shown;
    for (int i = 0; i < panel->ButtonCount(); ++i) {
        const CTablePanel::Table &t = panel->Tables()[i];
        QStringList orders;
        for (qint64 id : t.orders)
            orders << QString::number(id);
        const QPushButton *b = panel->Button(t.name);
        shown << b;
        out << u"%1 %2 [%3] %4 %5 | %6 (%7)%8%9 %10 at %11,%12 %13x%14"_s.arg(t.name, t.known ? u"known"_s : u"unknown"_s,
                                                                           orders.join(u','))
                   .arg(t.amount)
                   .arg(t.since.toString(Qt::ISODate), look(b), b->toolTip(), b->font().bold() ? u" B"_s : QString(),
                        b->font().italic() ? u" I"_s : QString(), b->isHidden() ? u"hidden"_s : u"shown"_s)
                   .arg(b->x())
                   .arg(b->y())
                   .arg(b->width())
                   .arg(b->height());
    }
    for (const CTableButton *b : buttons) {
        if (!shown.contains(b) && !b->isHidden())
            out << u"a spare button shows "_s + b->text();
    }
    return out;
}

// Layouts, and a scroll bar that comes with them, take a few rounds of posted events.
void laidOut()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// The ordering page's own actions, and another till's, for the overview to follow.
enum class Act { Finish5, FinishStreet, FinishNoTable, FinishLong, Settle5, SettleNoTable, SettleLong, UndoSettle5, Modify5ToNoTable,
                 Delete5, DeleteGoneElsewhere, OtherTillOpensNoTable, OtherTillSettlesFirst, Notified };

} // namespace

Q_DECLARE_METATYPE(QList<Act>)

void tst_TablePanel::sameAsAFreshRead_data()
{
    QTest::addColumn<QList<Act>>("acts");
    QTest::newRow("finish at a table") << QList<Act>{Act::Finish5};
    QTest::newRow("finish again: several at one table") << QList<Act>{Act::Finish5, Act::Finish5};
    QTest::newRow("finish at no table, and settle it: 无桌号 comes and goes")
        << QList<Act>{Act::FinishNoTable, Act::SettleNoTable, Act::FinishStreet, Act::FinishNoTable, Act::SettleNoTable,
                      Act::FinishNoTable};
    QTest::newRow("a long label widens every button, and goes")
        << QList<Act>{Act::FinishLong, Act::Finish5, Act::SettleLong, Act::FinishNoTable, Act::FinishLong, Act::SettleNoTable};
    QTest::newRow("settle one of several, then the last") << QList<Act>{Act::Finish5, Act::Finish5, Act::Settle5, Act::Settle5};
    QTest::newRow("undo a settle") << QList<Act>{Act::FinishStreet, Act::Finish5, Act::UndoSettle5};
    QTest::newRow("modify: the order moves to no table") << QList<Act>{Act::Finish5, Act::Finish5, Act::Modify5ToNoTable};
    QTest::newRow("delete") << QList<Act>{Act::FinishNoTable, Act::Finish5, Act::Delete5};
    QTest::newRow("delete an order another till settled")
        << QList<Act>{Act::Finish5, Act::FinishStreet, Act::OtherTillOpensNoTable, Act::DeleteGoneElsewhere};
    QTest::newRow("another till, then the notice")
        << QList<Act>{Act::FinishStreet, Act::OtherTillOpensNoTable, Act::OtherTillSettlesFirst, Act::Notified};
    QTest::newRow("another till meanwhile this one finishes and settles")
        << QList<Act>{Act::Finish5, Act::OtherTillOpensNoTable, Act::FinishNoTable, Act::Settle5,
                      Act::OtherTillSettlesFirst, Act::Notified, Act::SettleNoTable};
}

// After each action the overview is what a panel reading the same books afresh shows: the
// page's own actions that tell it what changed, and another till's change once noticed.
void tst_TablePanel::sameAsAFreshRead()
{
    QFETCH(QList<Act>, acts);
    const QString kLong = u"楼上靠窗的大圆桌（十二人）"_s;
    const QDateTime now = QDateTime::currentDateTime().addSecs(90 * 60);
    const auto clock = [now] { return now; };
    panel->SetClock(clock);
    f->page->show();
    const auto settle = [this](const QString &table, bool undo) {
        const int row = rowAt(table);
        QVERIFY2(row >= 0, qPrintable(table));
        f->clickOrder(row);
        f->env.onModal([this, undo](QDialog *d) {
            if (undo) {
                f->env.answerNext(QMessageBox::Yes);
                PageControls::control<QPushButton>(static_cast<CDlgPrint *>(d), "undoSettle")->click();
            }
            return int(QDialog::Rejected);
        });
        f->click(1522);
        QCOMPARE(f->env.pendingModals(), 0);
    };
    // The other till writes through a connection of its own.
    COrderBook other(Database::open(f->env.dbPath()));
    const auto notice = [this] {
        auto *changes = f->page->findChild<CBooksChanges *>();
        QVERIFY(changes);
        emit changes->booksChanged();
    };
    bool behind = false; // another till wrote, and no notice came yet
    for (const Act act : acts) {
        switch (act) {
        case Act::Finish5: f->enterOrder(u"5号"_s, {{1, 2}}); break;
        case Act::FinishStreet: f->enterOrder(u" 门口"_s, {{2, 1}}); break;
        case Act::FinishNoTable: f->enterOrder(QString(), {{3, 1}, {1, 1}}); break;
        case Act::FinishLong: f->enterOrder(kLong, {{1, 1}}); break;
        case Act::SettleLong: settle(kLong, false); break;
        case Act::Settle5: settle(u"5号"_s, false); break;
        case Act::SettleNoTable: settle(QString(), false); break;
        case Act::UndoSettle5: settle(u"5号"_s, true); break;
        case Act::Modify5ToNoTable:
            f->clickOrder(rowAt(u"5号"_s));
            f->click(1800);
            f->combo(1543)->setEditText(QString());
            f->setQty(2, u"3"_s);
            f->click(1472);
            break;
        case Act::Delete5:
            f->clickOrder(rowAt(u"5号"_s));
            f->env.answerNext(QMessageBox::Yes);
            f->click(1473);
            break;
        case Act::DeleteGoneElsewhere: {
            const int row = rowAt(u"5号"_s);
            f->clickOrder(row);
            other.Settle(OrderingControls::orderList(f->page)->GetItemData(row), {}, u"小李"_s, 3.0);
            f->env.answerNext(QMessageBox::Yes);
            f->click(1473);
            behind = false; // the page found the change itself
            break;
        }
        case Act::OtherTillOpensNoTable: {
            OrderForm form;
            form.qty[2] = 1;
            form.price[2] = 10.0;
            other.Open(form, u"小李"_s, QString(), 0, QDateTime::currentDateTime().addSecs(-600));
            behind = true;
            break;
        }
        case Act::OtherTillSettlesFirst:
            other.Settle(f->env.scalar(u"select min(编号) from 主体表 where 合计=0"_s).toLongLong(), {}, u"小李"_s, 1.0);
            behind = true;
            break;
        case Act::Notified:
            notice();
            behind = false;
            break;
        }
        f->env.takeMessages();
        if (behind)
            continue;
        // The page laid out as it shows now; beside it, a new panel of the same size, font
        // and colours, as a window of its own.
        laidOut();
        QWidget host;
        host.resize(panel->size());
        auto *fresh = new CTablePanel(&host);
        fresh->setFont(panel->font());
        fresh->setPalette(panel->palette());
        fresh->SetClock(clock);
        fresh->setGeometry(QRect(QPoint(), panel->size()));
        host.show();
        fresh->refresh();
        laidOut();
        QCOMPARE(overview(panel), overview(fresh));
    }
    QVERIFY(!behind);
    // A look at the page as it ends, for a person to check.
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty()) {
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            f->page->resize(size);
            laidOut();
            f->page->grab().save(u"%1/overview-%2-%3x%4.png"_s.arg(QString::fromLocal8Bit(shots), QString::fromUtf8(QTest::currentDataTag()))
                                     .arg(size.width())
                                     .arg(size.height()));
        }
    }
}

TAVO_TEST_MAIN(tst_TablePanel)
#include "tst_tablepanel.moc"
