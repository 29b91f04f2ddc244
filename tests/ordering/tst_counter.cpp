// The ordering page at the counter from the keyboard: the frequent job as one scripted run of
// key events, Enter loading rows, the quantity keys, the function keys only where their
// button is offered.

#include "OrderingFixture.h"
#include "RecordsControls.h"
#include "OrderingControls.h"

#include "DlgPrint.h"
#include "KeyPresses.h"
#include "MyCombo.h"
#include "MyEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A click as the windowing system gives it: through the window, so that an open pop-up
// sees it first, as it does under a person's mouse.
void personClick(QWidget *w, QPoint at = {})
{
    QWidget *top = w->window();
    QVERIFY(top->windowHandle());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at.isNull() ? w->rect().center() : at));
}

// Types into the table box as a person does and waits for its offer of tables.
QAbstractItemView *typeTable(QComboBox *box, const QString &typed)
{
    box->setFocus(Qt::MouseFocusReason);
    for (const QChar c : typed) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            // A Chinese character comes from the input method, committed whole.
            QInputMethodEvent commit;
            commit.setCommitString(c);
            QApplication::sendEvent(box->lineEdit(), &commit);
        }
    }
    QAbstractItemView *popup = box->completer() ? box->completer()->popup() : nullptr;
    if (popup && !QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000))
        qWarning("the box offers no tables");
    return popup;
}

} // namespace

class tst_Counter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frequentJobFromKeyboard();
    void frequentJobByMouse();
    void enterLoadsOpenOrder();
    void enterLoadsTodaysRecord();
    void quantityKeys_data();
    void quantityKeys();
    void keysOnlyWhereOffered();
    void escapeAsksWhenChanged_data();
    void escapeAsksWhenChanged();
    void amountColumn();
    void returnPressesFocusedButton();
    void listKeyBringsTheListForward();
    void tableTakenByTabFromItsOffer_data();
    void tableTakenByTabFromItsOffer();
    void clickWhileTablesAreOffered_data();
    void clickWhileTablesAreOffered();
    void negativeQuantityThroughout();
    void tableAsTheShopNamesIt_data();
    void tableAsTheShopNamesIt();
    void modifyAsksOnlyForANewName();
    void deleteQuestionsDefaultToNo_data();
    void deleteQuestionsDefaultToNo();
    void keysOnAChosenRow_data();
    void keysOnAChosenRow();
    void finishCorrectionByKey();
    void focusedQuantityIsFramed_data();
    void focusedQuantityIsFramed();

private:
    std::unique_ptr<OrderingFixture> f;
};

void tst_Counter::init()
{
    f = std::make_unique<OrderingFixture>();
    f->build();
    activate(f->page.get());
}

void tst_Counter::cleanup()
{
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(f->env.takeMessages(), QStringList());
    f.reset();
}

// Table 5, three dishes, settle, the guest pays with a 100 note: keys only, no click.
void tst_Counter::frequentJobFromKeyboard()
{
    // Another open order stands in the list already: the job's order is the last one.
    f->enterOrder(u"2号"_s, {{4, 1}});
    const int before = f->count(u"select count(*) from 主体表"_s);
    KeyPresses key;
    QString change, table, number;
    f->env.onModal([&](QDialog *dialog) {
        activate(dialog);
        auto *d = qobject_cast<CDlgPrint *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        table = PageControls::control<QLineEdit>(d, "table")->text();
        number = PageControls::control<QLineEdit>(d, "number")->text();
        key.type(u"100"_s, u"实收"_s);
        key(Qt::Key_Return, u"找零"_s);
        change = PageControls::control<QLineEdit>(d, 1279)->text();
        if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty())
            d->grab().save(QString::fromLocal8Bit(shots) + u"/checkout-frequent-job.png"_s);
        key(Qt::Key_Escape, u"关闭"_s);
        return d->isVisible() ? int(QDialog::Rejected) : d->result();
    });

    takeAndSettle(key, u"5"_s, 3);

    const QString counted = u"the frequent job took %1 key presses"_s.arg(key.count);
    qInfo("%s", qPrintable(counted));
    QVERIFY2(key.count <= 20, qPrintable(counted));
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), before + 1);
    const int id = f->count(u"select max(编号) from 主体表"_s);
    // Prices 3.0 + 10.0 + 12.3: 25.3 settled, 74.7 back from 100.
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(id)).toDouble(), 25.3);
    for (const char *column : {"扁肉数量", "蒸饺数量", "水饺数量"})
        QCOMPARE(f->count(u"select %1 from 主体表 where 编号 = %2"_s.arg(QString::fromUtf8(column)).arg(id)), 1);
    QCOMPARE(f->count(u"select 炸饺数量 from 主体表 where 编号 = %1"_s.arg(id)), 0);
    QCOMPARE(f->count(u"select count(*) from PASSWORD where PASSWORD = '%1'"_s.arg(id)), 0);
    QCOMPARE(change, u"74.7"_s);
    QCOMPARE(table, u"5号"_s);
    QCOMPARE(number, QString::number(id));
    // The other order is still open, alone in the list.
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemText(0, 0), u"2号"_s);
}

// The same job by mouse, the table number typed: every press a real click on a widget.
void tst_Counter::frequentJobByMouse()
{
    int clicks = 0;
    auto click = [&clicks](QWidget *w, const QPoint &at = {}) {
        QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName()));
        ++clicks;
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    };
    QString change;
    f->env.onModal([&](QDialog *dialog) {
        activate(dialog);
        auto *d = qobject_cast<CDlgPrint *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        click(PageControls::control<QPushButton>(d, "pay100"));
        change = PageControls::control<QLineEdit>(d, 1279)->text();
        click(PageControls::control<QPushButton>(d, 1));
        return d->result();
    });
    click(f->button(1711));
    QTest::keyClicks(f->combo(1543), u"5"_s);
    for (int slot = 1; slot <= 3; ++slot)
        click(OrderingControls::slotButton(f->page, slot));
    click(f->button(1030));
    CReportList *list = OrderingControls::orderList(f->page);
    click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    click(f->button(1522));

    const QString counted = u"the frequent job took %1 clicks and the table typed"_s.arg(clicks);
    qInfo("%s", qPrintable(counted));
    // 开始点菜, three "+1", 完成点菜, the row, 结账打印, "100", 关闭: the quick tender saves the
    // click into 实收 and the one on "找零>>".
    QVERIFY2(clicks <= 9, qPrintable(counted));
    QCOMPARE(change, u"74.7"_s);
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表"_s).toDouble(), 25.3);
    QCOMPARE(f->count(u"select count(*) from PASSWORD"_s), 0);
    QCOMPARE(list->GetItemCount(), 0);
}

// Arrows choose a row, Enter loads it; Tab leaves the list.
void tst_Counter::enterLoadsOpenOrder()
{
    f->enterOrder(u"1号"_s, {{1, 1}});
    f->enterOrder(u"2号"_s, {{2, 2}});
    f->enterOrder(u"3号"_s, {{3, 3}});
    CReportList *list = OrderingControls::orderList(f->page);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(f->page->State().id, 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f->page->State().LoadedId(), 0); // choosing is not loading
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f->page->State().LoadedId(), list->GetItemData(1));
    QCOMPARE(f->edit(1544)->text(), u"2号"_s);
    QCOMPARE(f->qty(2)->currentText(), u"2"_s);
    QVERIFY(f->button(1522)->isVisibleTo(f->page.get()));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(f->page->State().LoadedId(), list->GetItemData(2));
    QCOMPARE(f->edit(1544)->text(), u"3号"_s);

    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != list);
    QVERIFY(QApplication::focusWidget());
}

// The same in today's list of 营业情况: Enter shows the record as a click does.
void tst_Counter::enterLoadsTodaysRecord()
{
    for (int table = 1; table <= 2; ++table) {
        f->enterOrder(u"%1号"_s.arg(table), {{table, table}});
        f->env.onModal([](QDialog *d) { return d->result(); });
        f->clickOrder(0);
        f->click(1522);
    }
    f->records->findChild<QPushButton *>(u"1205"_s)->click();
    activate(f->records.get());
    CReportList *list = RecordsControls::todayList(f->records);
    QCOMPARE(list->GetItemCount(), 2);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(!RecordsControls::button(f->records, 1779)->isEnabled());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f->records->LoadedId(), list->GetItemData(1));
    QVERIFY(RecordsControls::button(f->records, 1779)->isEnabled());
    QCOMPARE(f->records->findChild<QLineEdit *>(u"1140"_s)->text(), u"2"_s); // 蒸饺, quantity 2
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != list);
}

void tst_Counter::quantityKeys_data()
{
    QTest::addColumn<QString>("start"); // the box's text before the focus comes by Tab
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digit replaces 0") << u"0"_s << u"3"_s << u"3"_s;
    QTest::newRow("digit replaces a quantity") << u"4"_s << u"2"_s << u"2"_s;
    QTest::newRow("digits add up after the first") << u"0"_s << u"12"_s << u"12"_s;
    QTest::newRow("plus") << u"2"_s << u"+"_s << u"3"_s;
    QTest::newRow("plus twice") << u"0"_s << u"++"_s << u"2"_s;
    QTest::newRow("minus") << u"3"_s << u"-"_s << u"2"_s;
    QTest::newRow("minus below nought") << u"0"_s << u"-"_s << u"-1"_s;
    QTest::newRow("digit then plus") << u"0"_s << u"4+"_s << u"5"_s;
    QTest::newRow("plus on text") << u"abc"_s << u"+"_s << u"1"_s;
    QTest::newRow("typed minus three") << u"0"_s << u"-3"_s << u"-3"_s;
    QTest::newRow("typed minus over a quantity") << u"2"_s << u"-3"_s << u"-3"_s;
    QTest::newRow("typed minus twelve") << u"0"_s << u"-12"_s << u"-12"_s;
    QTest::newRow("minus twice") << u"3"_s << u"--"_s << u"1"_s;
    QTest::newRow("minus then plus") << u"0"_s << u"-+"_s << u"0"_s;
    // ↑ and ↓ stand for the arrow keys.
    QTest::newRow("down") << u"57"_s << u"↓"_s << u"56"_s;
    QTest::newRow("up") << u"57"_s << u"↑"_s << u"58"_s;
    QTest::newRow("down below nought") << u"0"_s << u"↓↓"_s << u"-2"_s;
    QTest::newRow("up then digit replaces") << u"1"_s << u"↑5"_s << u"5"_s;
}

void tst_Counter::quantityKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    f->click(1711);
    f->setQty(2, start);
    QCOMPARE(QApplication::focusWidget(), f->combo(1543));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->qty(2));
    for (const QChar c : keys) {
        if (c == u'↑' || c == u'↓')
            QTest::keyClick(QApplication::focusWidget(), c == u'↑' ? Qt::Key_Up : Qt::Key_Down);
        else
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QCOMPARE(f->qty(2)->currentText(), shown);
    QCOMPARE(f->qty(1)->currentText(), u"0"_s);
    QCOMPARE(f->qty(3)->currentText(), u"0"_s);
    // Tab moves on, the next box ready to be typed over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->qty(3));
}

// A key acts only while its button is offered, and as the button does.
void tst_Counter::keysOnlyWhereOffered()
{
    QWidget *page = f->page.get();
    auto press = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, k); };
    press(Qt::Key_F4); // idle: nothing to settle
    press(Qt::Key_F3);
    press(Qt::Key_F8);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);
    QVERIFY(f->button(1711)->isVisibleTo(page));

    // F3 finishes, and refuses an empty order as the button does.
    press(Qt::Key_F2);
    press(Qt::Key_F3);
    QCOMPARE(f->env.takeMessages(), QStringList{u"总金额为0，请重新输入！"_s});
    f->setQty(1, u"2"_s);
    press(Qt::Key_F3);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);

    // Loaded: F2 starts anew, "开始修改" then F3 is "完成修改".
    f->clickOrder(0);
    f->click(1800);
    f->setQty(1, u"3"_s);
    press(Qt::Key_F3);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), 3);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);

    // F8 asks before it deletes; No keeps the order.
    f->clickOrder(0);
    f->env.answerNext(QMessageBox::No);
    press(Qt::Key_F8);
    QCOMPARE(f->env.takeMessages().size(), 1);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    f->env.answerNext(QMessageBox::Yes);
    press(Qt::Key_F8);
    QCOMPARE(f->env.takeMessages().size(), 1);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);

    // A page not shown takes none of its keys.
    f->page->hide();
    QWidget other;
    activate(&other);
    QTest::keyClick(&other, Qt::Key_F2);
    QVERIFY(f->button(1711)->isVisibleTo(page));
    QVERIFY(f->button(1030)->isHidden());

    // Tool tips name the keys.
    for (const auto &[id, k] : QList<std::pair<int, QString>>{{1711, u"F2"_s}, {1030, u"F3"_s}, {1472, u"F3"_s},
                                                              {1021, u"F3"_s}, {1522, u"F4"_s}, {1553, u"F5"_s},
                                                              {1473, u"F8"_s}, {1800, u"F9"_s}, {1471, u"F10"_s}})
        QVERIFY2(f->button(id)->toolTip().contains(u"快捷键 "_s + k + u"）"_s), qPrintable(f->button(id)->toolTip()));
}

void tst_Counter::escapeAsksWhenChanged_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("unchanged: cleared without asking") << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("changed, yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("changed, no") << true << int(QMessageBox::No) << false;
}

void tst_Counter::escapeAsksWhenChanged()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    f->click(1711);
    if (changed)
        f->setQty(5, u"2"_s);
    if (answer != QMessageBox::NoButton)
        f->env.answerNext(QMessageBox::StandardButton(answer));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f->env.takeMessages().size(), changed ? 1 : 0);
    QCOMPARE(f->button(1030)->isHidden(), cleared);
    QCOMPARE(f->qty(5)->currentText(), cleared || !changed ? u"0"_s : u"2"_s);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);
}

// The open-order list shows what each order comes to now, beside its table.
void tst_Counter::amountColumn()
{
    f->enterOrder(u"1号"_s, {{1, 2}, {3, 1}});
    CReportList *list = OrderingControls::orderList(f->page);
    QCOMPARE(list->GetColumnHeader(5), u"金额(元)"_s);
    QCOMPARE(list->GetItemText(0, 5), u"18.3"_s);
    QCOMPARE(list->GetItemText(0, 4), QString::number(list->GetItemData(0))); // 编号 stays column 4
    QCOMPARE(list->horizontalHeader()->visualIndex(5), 1);
    // A deduction and a change by "完成修改" show in it.
    f->clickOrder(0);
    f->click(1800);
    f->price(38)->setText(u"3.3"_s);
    f->click(1472);
    QCOMPARE(list->GetItemText(0, 5), u"15.0"_s);
}

// Return on the button that has the focus presses it, as Space does.
void tst_Counter::returnPressesFocusedButton()
{
    f->button(1711)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->button(1711), Qt::Key_Return);
    QVERIFY(!f->button(1030)->isHidden());
    f->setQty(1, u"1"_s);
    f->button(1030)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->button(1030), Qt::Key_Enter);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    QVERIFY(f->button(1030)->isHidden());
}

// On a narrow page the tables panel stands where the list is; F6 brings the list forward
// with the last order chosen, and Enter loads it.
void tst_Counter::listKeyBringsTheListForward()
{
    f->enterOrder(u"1号"_s, {{1, 1}});
    f->enterOrder(u"2号"_s, {{2, 1}});
    f->page->resize(1000, 680);
    QCoreApplication::processEvents();
    CReportList *list = OrderingControls::orderList(f->page);
    QVERIFY(!list->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->page.get(), Qt::Key_F6);
    QVERIFY(list->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f->page->State().LoadedId(), list->GetItemData(1));
}

void tst_Counter::tableTakenByTabFromItsOffer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("down"); // rows chosen in the offer before Tab
    QTest::addColumn<QString>("table");
    QTest::newRow("5 is 5号") << u"5"_s << 0 << u"5号"_s;
    QTest::newRow("1 is the first of four") << u"1"_s << 0 << u"1号"_s;
    QTest::newRow("12") << u"12"_s << 0 << u"12号"_s;
    QTest::newRow("chosen in the offer") << u"1"_s << 2 << u"10号"_s;
    QTest::newRow("no such table, kept") << u"楼上"_s << 0 << u"楼上"_s;
}

// As a keyboard gives it, Tab goes to the offer of tables while it shows: the table is taken
// (the first that begins with what was typed, or the one chosen) and the focus goes on to the
// first quantity.
void tst_Counter::tableTakenByTabFromItsOffer()
{
    QFETCH(QString, typed);
    QFETCH(int, down);
    QFETCH(QString, table);
    f->click(1711);
    QComboBox *box = f->combo(1543);
    box->lineEdit()->insert(typed);
    QCompleter *offer = box->completer();
    QVERIFY(offer);
    offer->setCompletionPrefix(typed);
    offer->complete();
    QAbstractItemView *popup = offer->popup();
    QVERIFY(popup);
    const bool offered = offer->completionCount() > 0;
    if (offered) {
        QTRY_VERIFY(popup->isVisible());
        for (int i = 0; i < down; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Tab);
    } else {
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->qty(1)));
    QVERIFY(!popup->isVisible());
    QCOMPARE(box->currentText(), table);
}

void tst_Counter::clickWhileTablesAreOffered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clicks"); // "finish", "dish", "quantity"
    QTest::addColumn<QString>("table");  // as stored, or as the box then shows it
    QTest::addColumn<int>("qty1");       // 扁肉 on the form (finish: in the books)
    QTest::newRow("完成点菜 stores the order") << u"3号"_s << u"finish"_s << u"3号"_s << 2;
    QTest::newRow("+1 twice is two") << u"5"_s << u"dish dish"_s << u"5号"_s << 2;
    QTest::newRow("a quantity box takes the digit") << u"3号"_s << u"quantity"_s << u"3号"_s << 2;
    QTest::newRow("+1 after a typed 1") << u"1"_s << u"dish"_s << u"1号"_s << 1;
}

// While the box offers its tables, the next click on the page does what it does without
// the offer: the offer closes and the table is taken as Tab takes it.
void tst_Counter::clickWhileTablesAreOffered()
{
    QFETCH(QString, typed);
    QFETCH(QString, clicks);
    QFETCH(QString, table);
    QFETCH(int, qty1);
    f->click(1711);
    if (clicks == u"finish"_s)
        f->setQty(1, u"2"_s);
    QComboBox *box = f->combo(1543);
    QAbstractItemView *popup = typeTable(box, typed);
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    for (const QString &c : clicks.split(u' ')) {
        if (c == u"finish"_s) {
            personClick(f->button(1030));
        } else if (c == u"dish"_s) {
            personClick(OrderingControls::slotButton(f->page, 1));
        } else {
            personClick(f->qty(1)->lineEdit());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->qty(1)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        }
        QVERIFY(!popup->isVisible());
    }
    if (clicks == u"finish"_s) {
        QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
        QCOMPARE(f->env.scalar(u"select USER from PASSWORD"_s).toString(), table);
        QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), qty1);
        QVERIFY(f->button(1030)->isHidden());
    } else {
        QCOMPARE(box->currentText(), table);
        QCOMPARE(f->qty(1)->currentText(), QString::number(qty1));
    }
}

// A quantity typed as "-1" is −1 on the form, in the books, the list and the checkout.
void tst_Counter::negativeQuantityThroughout()
{
    personClick(f->button(1711));
    f->combo(1543)->setEditText(u"4号"_s);
    personClick(f->qty(1)->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), u"-3"_s);
    QCOMPARE(f->qty(1)->currentText(), u"-3"_s);
    personClick(OrderingControls::slotButton(f->page, 1));
    QCOMPARE(f->qty(1)->currentText(), u"-2"_s);
    personClick(f->qty(2)->lineEdit());
    QTest::keyClicks(QApplication::focusWidget(), u"1"_s);
    personClick(f->button(1030));
    QCOMPARE(f->env.takeMessages(), QStringList());
    const int id = f->count(u"select max(编号) from 主体表"_s);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表 where 编号 = %1"_s.arg(id)), -2);
    CReportList *list = OrderingControls::orderList(f->page);
    QVERIFY2(list->GetItemText(0, 3).startsWith(f->page->Names().main[1] + u"<-2> "_s), qPrintable(list->GetItemText(0, 3)));
    QCOMPARE(list->GetItemText(0, 5), u"4.0"_s); // 10.0 − 2 × 3.0

    QStringList receipt;
    f->env.onModal([&](QDialog *dialog) {
        auto *d = qobject_cast<CDlgPrint *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        activate(d);
        const Receipt::Content printed = d->ReceiptContent();
        for (int row = 0; row < printed.rows.size(); ++row)
            receipt << QStringList{printed.rows[row].value(0), printed.rows[row].value(2), printed.amounts.value(row)}.join(u'=');
        return int(QDialog::Rejected);
    });
    f->clickOrder(0);
    QCOMPARE(f->qty(1)->currentText(), u"-2"_s);
    f->click(1522);
    QVERIFY2(receipt.contains(f->page->Names().main[1] + u"=-2=-6.0"_s), qPrintable(receipt.join(u", "_s)));
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(id)).toDouble(), 4.0);
}

void tst_Counter::tableAsTheShopNamesIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave"); // "F3" (to whatever has the keys) or "click" on 完成点菜
    QTest::addColumn<int>("answer");    // to the question, if one comes
    QTest::addColumn<QString>("stored"); // the table stored; "-" for nothing stored
    QTest::addColumn<bool>("asked");
    QTest::newRow("12 by F3") << u"12"_s << u"F3"_s << 0 << u"12号"_s << false;
    QTest::newRow("12 by click") << u"12"_s << u"click"_s << 0 << u"12号"_s << false;
    QTest::newRow("1 by F3 is 1号, not 10号") << u"1"_s << u"F3"_s << 0 << u"1号"_s << false;
    QTest::newRow("外卖 as it is") << u"外卖"_s << u"F3"_s << 0 << u"外卖"_s << false;
    QTest::newRow("no table at all") << QString() << u"F3"_s << 0 << QString() << false;
    QTest::newRow("15, no") << u"15"_s << u"F3"_s << int(QMessageBox::No) << u"-"_s << true;
    QTest::newRow("15, yes") << u"15"_s << u"click"_s << int(QMessageBox::Yes) << u"15"_s << true;
    QTest::newRow("0, no") << u"0"_s << u"click"_s << int(QMessageBox::No) << u"-"_s << true;
    QTest::newRow("楼上, yes") << u"楼上"_s << u"F3"_s << int(QMessageBox::Yes) << u"楼上"_s << true;
}

// A table typed by its number is the shop's table of that number however the box is left;
// a name of no table of the shop is taken only when the cashier says so.
void tst_Counter::tableAsTheShopNamesIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(bool, asked);
    personClick(f->button(1711));
    f->setQty(1, u"1"_s);
    QComboBox *box = f->combo(1543);
    QAbstractItemView *popup = typeTable(box, typed);
    if (answer)
        f->env.answerNext(QMessageBox::StandardButton(answer));
    if (leave == u"F3"_s) {
        // The keys go to the offer while it shows, as the windowing system gives them.
        QWidget *keys = popup && popup->isVisible() ? popup : QApplication::focusWidget();
        QTest::keyClick(keys, Qt::Key_F3);
    } else {
        personClick(f->button(1030));
    }
    const QStringList said = f->env.takeMessages();
    QCOMPARE(said, asked ? QStringList{u"“%1”不是本店的桌台，仍用这个桌号吗？"_s.arg(typed)} : QStringList());
    if (stored == u"-"_s) {
        QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);
        QCOMPARE(f->count(u"select count(*) from PASSWORD"_s), 0);
        QVERIFY(!f->button(1030)->isHidden()); // still entering, the form as typed
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(f->qty(1)->currentText(), u"1"_s);
    } else {
        QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
        QCOMPARE(f->env.scalar(u"select USER from PASSWORD"_s).toString(), stored);
        QCOMPARE(OrderingControls::orderList(f->page)->GetItemText(0, 0), stored);
        // The page is idle again, the focus on something that shows and takes keys. (The
        // window's own: the offscreen platform leaves a closed offer as the active window.)
        QWidget *focus = f->page->window()->focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus->isVisible() && focus->isEnabled(), qPrintable(focus->objectName()));
    }
}

// "完成修改" takes the table the order was loaded with as it is; a new name of no table is
// asked about, and 否 leaves the order as it was.
void tst_Counter::modifyAsksOnlyForANewName()
{
    f->env.answerNext(QMessageBox::Yes);
    f->enterOrder(u"楼上"_s, {{1, 1}});
    QCOMPARE(f->env.takeMessages().size(), 1);
    auto modify = [this](const QString &table, int qty) {
        f->clickOrder(0);
        f->click(1800);
        f->combo(1543)->setEditText(table);
        f->setQty(1, QString::number(qty));
        QTest::keyClick(f->qty(1), Qt::Key_F3);
    };
    modify(u"楼上"_s, 2);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), 2);
    f->env.answerNext(QMessageBox::No);
    modify(u"15"_s, 3);
    QCOMPARE(f->env.takeMessages(), QStringList{u"“15”不是本店的桌台，仍用这个桌号吗？"_s});
    QCOMPARE(f->env.scalar(u"select USER from PASSWORD"_s).toString(), u"楼上"_s);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), 2);
    QVERIFY(!f->button(1472)->isHidden()); // still modifying
    modify(u"7"_s, 4);
    QCOMPARE(f->env.takeMessages(), QStringList{u"当前点菜尚未保存，放弃这些改动吗？"_s});
    QCOMPARE(f->env.scalar(u"select USER from PASSWORD"_s).toString(), u"7号"_s);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), 4);
}

void tst_Counter::deleteQuestionsDefaultToNo_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("question");
    QTest::newRow("at a table") << u"3号"_s << u"确定删除3号的点菜（编号 %1，金额 3.0 元）吗？"_s;
    QTest::newRow("at no table") << QString() << u"确定删除这张点菜（编号 %1，金额 3.0 元）吗？"_s;
}

// F8 then Enter keeps the order: the question's default is 否. So is the records page's.
void tst_Counter::deleteQuestionsDefaultToNo()
{
    QFETCH(QString, table);
    QFETCH(QString, question);
    f->enterOrder(table, {{1, 1}});
    const int id = f->count(u"select max(编号) from 主体表"_s);
    f->clickOrder(0);
    // Unscripted, the seam answers as Enter does: with the default button.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->page.get(), Qt::Key_F8);
    QCOMPARE(f->env.takeMessages(), QStringList{question.arg(id)});
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);
    f->env.answerNext(QMessageBox::Yes);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->page.get(), Qt::Key_F8);
    QCOMPARE(f->env.takeMessages().size(), 1);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 0);

    // A settled record on 营业情况.
    f->enterOrder(table, {{1, 1}});
    f->env.onModal([](QDialog *d) { return d->result(); });
    f->clickOrder(0);
    f->click(1522);
    f->records->findChild<QPushButton *>(u"1205"_s)->click();
    CReportList *today = RecordsControls::todayList(f->records);
    QCOMPARE(today->GetItemCount(), 1);
    today->SelectRow(0);
    emit today->rowClicked();
    RecordsControls::button(f->records, 1204)->click();
    QCOMPARE(f->env.takeMessages().size(), 1);
    QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
}

void tst_Counter::keysOnAChosenRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("done");
    QTest::newRow("F4 settles it") << int(Qt::Key_F4) << u"settled"_s;
    QTest::newRow("F8 deletes it") << int(Qt::Key_F8) << u"deleted"_s;
    QTest::newRow("F9 modifies it") << int(Qt::Key_F9) << u"modifying"_s;
    QTest::newRow("F10 tells its total") << int(Qt::Key_F10) << u"told"_s;
}

// A row chosen by the arrows but not loaded is the order a key means: loaded, then acted on.
void tst_Counter::keysOnAChosenRow()
{
    QFETCH(int, key);
    QFETCH(QString, done);
    f->enterOrder(u"1号"_s, {{1, 1}});
    f->enterOrder(u"2号"_s, {{2, 1}});
    CReportList *list = OrderingControls::orderList(f->page);
    const qint64 second = list->GetItemData(1);
    QTest::keyClick(f->page.get(), Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f->page->State().LoadedId(), 0); // chosen, not loaded
    QString checkout;
    if (done == u"settled"_s) {
        f->env.onModal([&](QDialog *dialog) {
            if (auto *d = qobject_cast<CDlgPrint *>(dialog)) {
                activate(d);
                checkout = PageControls::control<QLineEdit>(d, "number")->text();
            }
            return int(QDialog::Rejected);
        });
    }
    if (done == u"deleted"_s)
        f->env.answerNext(QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key(key));
    const QStringList said = f->env.takeMessages();
    if (done == u"settled"_s) {
        QCOMPARE(checkout, QString::number(second));
        QVERIFY(f->env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(second)).toDouble() != 0.0);
    } else if (done == u"deleted"_s) {
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(u"确定删除2号"_s), qPrintable(said.first()));
        QCOMPARE(f->count(u"select count(*) from 主体表 where 编号 = %1"_s.arg(second)), 0);
        QCOMPARE(f->count(u"select count(*) from 主体表"_s), 1);
    } else if (done == u"modifying"_s) {
        QCOMPARE(f->page->State().LoadedId(), second);
        QVERIFY(!f->button(1472)->isHidden());
        QCOMPARE(f->qty(2)->currentText(), u"1"_s);
    } else {
        QCOMPARE(said, QStringList{u"总计金额：10.0 元"_s});
        QCOMPARE(f->page->State().LoadedId(), second);
    }
    if (done != u"told"_s && done != u"deleted"_s)
        QCOMPARE(said, QStringList());
}

// F3 finishes a correction of a settled order, as "完成修改>>" does.
void tst_Counter::finishCorrectionByKey()
{
    f->records->SetCorrectOrder([this] {
        f->page->LoadSettledOrder(f->records->LoadedId());
        f->page->ShowFinishCorrection();
    });
    f->enterOrder(u"1号"_s, {{1, 2}});
    f->env.onModal([](QDialog *d) { return d->result(); });
    f->clickOrder(0);
    f->click(1522);
    f->records->findChild<QPushButton *>(u"1205"_s)->click();
    CReportList *today = RecordsControls::todayList(f->records);
    today->SelectRow(0);
    emit today->rowClicked();
    RecordsControls::button(f->records, 1779)->click();
    QVERIFY(!f->button(1021)->isHidden());
    f->setQty(1, u"3"_s);
    QTest::keyClick(f->qty(1), Qt::Key_F3);
    QCOMPARE(f->count(u"select 扁肉数量 from 主体表"_s), 3);
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表"_s).toDouble(), 9.0);
    QVERIFY(f->button(1021)->isHidden());
}

void tst_Counter::focusedQuantityIsFramed_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QColor>("colour"); // of the box, focused or not
    QTest::newRow("green nought") << u"0"_s << QColor(0, 255, 0);
    QTest::newRow("yellow two") << u"2"_s << QColor(255, 255, 0);
}

// The box being typed in is framed in the focus colour all round, over its green or yellow,
// which it keeps inside; the box left behind loses the frame.
void tst_Counter::focusedQuantityIsFramed()
{
    QFETCH(QString, quantity);
    QFETCH(QColor, colour);
    f->click(1711);
    f->setQty(2, quantity);
    f->setQty(3, quantity);
    auto *box = static_cast<CMyCombo *>(f->qty(2));
    auto framed = [](QWidget *w) {
        const QImage shot = w->grab().toImage();
        const QColor mark = FocusFrame::colour();
        const int mid = shot.height() / 2;
        int at = 0;
        for (const QPoint p : {QPoint(1, mid), QPoint(shot.width() - 2, mid), QPoint(shot.width() / 3, 1),
                               QPoint(shot.width() / 3, shot.height() - 2)})
            at += shot.pixelColor(p) == mark ? 1 : 0;
        return at;
    };
    personClick(box->lineEdit());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
    QCOMPARE(framed(box), 4);
    QCOMPARE(box->currentBrushColor(), colour);
    const QImage shot = box->grab().toImage();
    QCOMPARE(shot.pixelColor(box->lineEdit()->geometry().center() + QPoint(box->lineEdit()->width() / 3, 0)), colour);
    QCOMPARE(framed(f->qty(3)), 0);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->qty(3)));
    QCOMPARE(framed(box), 0);
    QCOMPARE(framed(f->qty(3)), 4);
    // So is the deduction box, the other number typed on the page.
    personClick(f->price(38));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->price(38)));
    QCOMPARE(framed(f->price(38)), 4);
    QCOMPARE(framed(f->qty(3)), 0);
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty())
        f->page->grab().save(QString::fromLocal8Bit(shots) + u"/ordering-focus-%1.png"_s.arg(quantity));
}

TAVO_TEST_MAIN(tst_Counter)
#include "tst_counter.moc"
