#include "OrderingFixture.h"
#include "OrderingControls.h"

#include "ChangeLog.h"
#include "DlgPrint.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "Printing.h"
#include "Profile.h"
#include "ShopBook.h"
#include "Ui.h"
#include "yinye.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;
// Lets QTest keep a Rows value in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(Rows)

// The checkout dialog as the cashier meets it: an order finished and settled on the real
// ordering page, "结账打印" pressed, the dialog answered through the modal seam; the
// printer is a PDF file of the test's choosing.
class tst_CheckoutDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void listsOrder_data();
    void listsOrder();
    void listsBothExtraGroups();
    void change_data();
    void change();
    void paidOutOfRange_data();
    void paidOutOfRange();
    void receiptTellsPaidAndChange();
    void printKey();
    void receiptProfileTexts_data();
    void receiptProfileTexts();
    void receiptContent_data();
    void receiptContent();
    void previewShowsTheRollPage();
    void printDialogWithoutDefaultPrinter();
    void previewShowsThePageAndPrintsIt();
    void closing_data();
    void closing();
    void quickTender_data();
    void quickTender();
    void notesAdd_data();
    void notesAdd();
    void halfTenthOnFormCheckoutAndReceipt();
    void previewTakesTheScreen();
    void undoSettle();
    void undoSettleRefusedAfterChange_data();
    void undoSettleRefusedAfterChange();
    void undoSettleNotOnReprint();
    void nextOrderStartsAfresh_data();
    void nextOrderStartsAfresh();
    void renamedDishOnTheNextCheckout();
    void receiptNotesUnderTheirDishes();

private:
    // Presses "结账打印" on the loaded order and runs body while the checkout dialog is open.
    void checkout(const std::function<void(CDlgPrint &)> &body, const std::function<void()> &beforeShow = {});
    // The PDF file the seam's default printer writes.
    QString printed() const { return f->env.dir() + u"/printed.pdf"_s; }
    void useFilePrinter(const QString &path);
    static QPushButton *button(CDlgPrint &d, int id) { return d.findChild<QPushButton *>(QString::number(id)); }
    static QLineEdit *edit(CDlgPrint &d, int id) { return d.findChild<QLineEdit *>(QString::number(id)); }
    static QStringList texts(const QString &pdf);
    // Every column of the order's rows in the books: the order, its pair, its marker.
    QStringList booksOf(int id) const;
    // An order at 5号 with a deduction and an extra-dish pair, loaded; its 编号.
    int orderWithExtras();
    // Presses the preview's own print button.
    static void printFromPreview(QDialog *preview);

    std::unique_ptr<OrderingFixture> f;
};

// Runs before each data row, after the _data slot. The printer comes last, because printed() asks
// the fixture for its folder.
void tst_CheckoutDialog::init()
{
    f = std::make_unique<OrderingFixture>();
    f->build();
    useFilePrinter(printed());
}

// The printer handler outlives the fixture, so it is taken back here. A dialog that was queued but
// never opened, or a message that no test took, fails the row; a test that expects messages must
// therefore take them itself.
void tst_CheckoutDialog::cleanup()
{
    Printing::setDefaultPrinterHandler({});
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(f->env.takeMessages(), QStringList());
    f.reset();
}

void tst_CheckoutDialog::useFilePrinter(const QString &path)
{
    // The path is captured by value, because the handler runs long after this call has returned.
    // Returning true tells the program that a default printer exists; false makes it ask with a
    // print dialog.
    Printing::setDefaultPrinterHandler([path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

// The handler must be queued before the click, since the click opens the dialog and does not
// return until the handler has answered. That is also why capturing by reference works here. A
// check that fails inside body leaves just the body, and the lines after checkout() in the test
// still run.
void tst_CheckoutDialog::checkout(const std::function<void(CDlgPrint &)> &body, const std::function<void()> &beforeShow)
{
    bool ran = false;
    f->env.onModal([&](QDialog *dialog) {
        ran = true;
        if (beforeShow)
            beforeShow();
        dialog->show(); // as the modal run does
        auto *checkoutDialog = qobject_cast<CDlgPrint *>(dialog);
        if (checkoutDialog)
            body(*checkoutDialog);
        return dialog->result();
    });
    f->click(1522);
    // Without this a button that opened no dialog would let the test pass with no check made.
    QVERIFY(ran);
}

void tst_CheckoutDialog::printFromPreview(QDialog *preview)
{
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *a : preview->findChildren<QAction *>())
        if (a->text() == print)
            a->trigger();
}

// The words are split at spaces, so a text to look for must not contain one: "应付：16.0 元" arrives
// as "应付：16.0" and "元".
QStringList tst_CheckoutDialog::texts(const QString &pdf)
{
    QStringList out;
    for (const PdfText::Word &w : PdfText::words(pdf))
        out << w.text;
    return out;
}

void tst_CheckoutDialog::controls()
{
    f->enterOrder(u"1号"_s, {{1, 1}});
    f->clickOrder(0);
    checkout([](CDlgPrint &d) {
        QCOMPARE(d.objectName(), u"192"_s);
        QCOMPARE(d.windowTitle(), u"结账"_s);
        for (int id : {1276, 1277, 1526, 1279})
            QVERIFY2(edit(d, id)->isReadOnly(), qPrintable(QString::number(id)));
        QVERIFY(!edit(d, 1278)->isReadOnly());
        QCOMPARE(edit(d, 1278)->text(), QString());
        const QList<std::pair<int, QString>> buttons{
            {1522, u"找零>>"_s}, {1052, u"打印预览"_s}, {1053, u"打印"_s}, {1, u"关闭"_s}};
        for (const auto &[id, text] : buttons)
            QCOMPARE(button(d, id)->text(), text);
        auto *list = d.findChild<CReportList *>(u"1002"_s);
        QCOMPARE(list, PageControls::control<CReportList>(d, "1002"));
        const QStringList headers{u"序号"_s, u"品种"_s, u"单价"_s, u"数量"_s};
        const QList<int> widths{60, 100, 100, 100};
        QCOMPARE(list->GetColumnCount(), 4);
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(list->GetColumnHeader(c), headers.at(c));
            QCOMPARE(list->GetColumnWidth(c), widths.at(c));
        }
    });
}

// A quantity of 0 leaves a slot out, and the first column numbers the lines shown, not the slots.
void tst_CheckoutDialog::listsOrder_data()
{
    // Quantities of slots 1 (3.0), 2 (10.0), 3 (12.3); "@n" stands for the main name of slot n.
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("due");
    // 2 * 3.0 + 1 * 10.0 = 16.0.
    QTest::newRow("plain") << QList<int>{2, 1, 0} << u"0"_s
                           << Rows{{u"1"_s, u"@1"_s, u"3.0"_s, u"2"_s}, {u"2"_s, u"@2"_s, u"10.0"_s, u"1"_s},
                                   {u"合计"_s, u"总金额"_s, u"16.0元"_s, QString()}}
                           << u"16.0"_s;
    // The deduction appears as a line of its own under the name of slot 38, negative and without a
    // quantity: 16.0 - 5 = 11.0.
    QTest::newRow("discount 5") << QList<int>{2, 1, 0} << u"5"_s
                                << Rows{{u"1"_s, u"@1"_s, u"3.0"_s, u"2"_s}, {u"2"_s, u"@2"_s, u"10.0"_s, u"1"_s},
                                        {u"3"_s, u"@38"_s, u"-5.0"_s, QString()},
                                        {u"合计"_s, u"总金额"_s, u"11.0元"_s, QString()}}
                                << u"11.0"_s;
    QTest::newRow("negative quantity") << QList<int>{0, 2, -1} << u"0"_s
                                       << Rows{{u"1"_s, u"@2"_s, u"10.0"_s, u"2"_s}, {u"2"_s, u"@3"_s, u"12.3"_s, u"-1"_s},
                                               {u"合计"_s, u"总金额"_s, u"7.7元"_s, QString()}}
                                       << u"7.7"_s;
}

void tst_CheckoutDialog::listsOrder()
{
    QFETCH(QList<int>, quantities);
    QFETCH(QString, deduction);
    QFETCH(Rows, rows);
    QFETCH(QString, due);
    for (auto &row : rows)
        if (row[1].startsWith(u'@'))
            row[1] = f->page->Names().main[row[1].mid(1).toInt()];

    f->enterOrder(u"2号"_s, {{1, quantities[0]}, {2, quantities[1]}, {3, quantities[2]}});
    const QString time = QDateTime::fromString(f->env.scalar(u"select 时间 from 主体表"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s)
                             .toString(u"yy-MM-dd HH:mm"_s);
    Operator::set(u"老板"_s); // the one who settles
    f->clickOrder(0);
    f->price(38)->setText(deduction);
    checkout([&](CDlgPrint &d) {
        Rows shown;
        for (int r = 0; r < PageControls::control<CReportList>(d, "1002")->GetItemCount(); ++r)
            shown << PageControls::control<CReportList>(d, "1002")->GetRow(r);
        QCOMPARE(shown, rows);
        QCOMPARE(edit(d, 1276)->text(), u"老板"_s);
        QCOMPARE(d.Time(), time);
        QCOMPARE(edit(d, 1277)->text(), time);
        QCOMPARE(d.Due(), due);
        QCOMPARE(edit(d, 1526)->text(), due);
        QCOMPARE(d.Paid(), u"0"_s);
        QCOMPARE(d.Change(), u"0"_s);
    });
}

void tst_CheckoutDialog::listsBothExtraGroups()
{
    f->enterOrder(u"8号"_s, {{1, 1}});
    const int id = f->count(u"select 编号 from 主体表"_s);
    auto insert = [&](const QString &key, const QString &columns, const QString &values) {
        f->env.exec(u"insert into 暂存表 (时间, 桌号, 合计, %1) values ('2026-12-15 08:00:00', '%2', 40.0, %3)"_s
                        .arg(columns, key, values));
        return f->count(u"select max(编号) from 暂存表"_s);
    };
    // An older first-group row under the order's key, with its own second group: only the
    // last row of a key is listed and removed.
    const int olderFirst = insert(QString::number(id), u"炸扁肉数量, 炸扁肉单价"_s, u"9, 1.0"_s);
    const int olderSecond = insert(u"z"_s + QString::number(olderFirst), u"蒸饺数量, 蒸饺单价"_s, u"9, 1.0"_s);
    // First group: listed by quantity over all 38 slots.
    const int first = insert(QString::number(id), u"扁肉数量, 扁肉单价, 其它1数量, 其它1, 其它6数量, 其它6"_s,
                             u"2, 4.0, 1, 1.5, 3, 2.0"_s);
    // An older row under the second group's key.
    const int staleSecond = insert(u"z"_s + QString::number(first), u"蒸饺数量, 蒸饺单价"_s, u"5, 1.0"_s);
    // Second group: by quantity up to slot 35, then the amounts of slots 36..38 ("0.0" is left out).
    const int second = insert(u"z"_s + QString::number(first),
                              u"蒸饺数量, 蒸饺单价, 其它3数量, 其它3, 其它4数量, 其它4, 其它5数量, 其它5, 其它6, 其它6数量"_s,
                              u"1, 6.0, 2, 1.0, 1, 12.5, 1, 0.04, 7.33, 0"_s);

    const QString *main = f->page->Names().main.name;
    const QString *one = f->page->Names().first.name;
    const QString *two = f->page->Names().second.name;
    const Rows expected{
        {u"1"_s, main[1], u"3.0"_s, u"1"_s},
        {u"2"_s, one[1], u"4.0"_s, u"2"_s},
        {u"3"_s, one[33], u"1.5"_s, u"1"_s},
        {u"4"_s, one[38], u"2.0"_s, u"3"_s},
        {u"5"_s, two[2], u"6.0"_s, u"1"_s},
        {u"6"_s, two[35], u"1.0"_s, u"2"_s},
        {u"7"_s, two[36], u"12.5"_s, QString()},
        {u"8"_s, two[38], u"7.3"_s, QString()},
        {u"合计"_s, u"总金额"_s, u"43.0元"_s, QString()},
    };
    f->clickOrder(0);
    f->price(37)->setText(u"40"_s); // the extra dishes' sum, never listed itself
    checkout(
        [&](CDlgPrint &d) {
            Rows shown;
            for (int r = 0; r < PageControls::control<CReportList>(d, "1002")->GetItemCount(); ++r)
                shown << PageControls::control<CReportList>(d, "1002")->GetRow(r);
            QCOMPARE(shown, expected);
            QCOMPARE(d.Due(), u"43.0"_s);
        });
    // The next order starts without the settled order's extra dishes.
    QCOMPARE(QString::number(f->page->State().extraKey), u"0"_s);

    QList<int> left;
    for (int n : {olderFirst, olderSecond, first, staleSecond, second})
        if (f->count(u"select count(*) from 暂存表 where 编号 = %1"_s.arg(n)))
            left << n;
    QCOMPARE(left, (QList<int>{olderFirst, olderSecond, staleSecond}));
}

void tst_CheckoutDialog::change_data()
{
    QTest::addColumn<QString>("paid");      // typed into 实收
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("kept");      // 实收 as kept for the receipt
    QTest::addColumn<QString>("change");    // as kept for the receipt
    QTest::addColumn<QString>("shown");     // in the change box
    QTest::addColumn<QString>("shortfall"); // in red beside it
    // Due 16.0.
    QTest::newRow("more") << u"20"_s << false << u"20.0"_s << u"4.0"_s << u"4.0"_s << QString();
    QTest::newRow("exact") << u"16"_s << false << u"16.0"_s << u"0.0"_s << u"0.0"_s << QString();
    QTest::newRow("less") << u"10.5"_s << false << u"10.5"_s << u"-5.5"_s << QString() << u"还差 5.5 元"_s;
    QTest::newRow("blanks around") << u" 20 "_s << false << u"20.0"_s << u"4.0"_s << u"4.0"_s << QString();
    QTest::newRow("full-width digits") << u"２０"_s << false << u"20.0"_s << u"4.0"_s << u"4.0"_s << QString();
    QTest::newRow("full-width with point") << u"１２．５"_s << false << u"12.5"_s << u"-3.5"_s << QString()
                                           << u"还差 3.5 元"_s;
    // The sums are made of what the receipt prints.
    QTest::newRow("cents") << u"20.05"_s << false << u"20.1"_s << u"4.1"_s << u"4.1"_s << QString();
    QTest::newRow("empty: paid as due") << QString() << false << u"16.0"_s << u"0.0"_s << u"0.0"_s << QString();
    QTest::newRow("unit after") << u"20元"_s << true << u"0"_s << u"0"_s << QString() << QString();
    QTest::newRow("Chinese numeral") << u"二十"_s << true << u"0"_s << u"0"_s << QString() << QString();
    QTest::newRow("comma") << u"12,5"_s << true << u"0"_s << u"0"_s << QString() << QString();
    QTest::newRow("hex") << u"0x10"_s << true << u"0"_s << u"0"_s << QString() << QString();
    QTest::newRow("letters") << u"abc"_s << true << u"0"_s << u"0"_s << QString() << QString();
}

// From the keyboard: the dialog opens with "实收" focused and its text selected, typing
// replaces it, and Enter works out the change; what every money box refuses is refused
// here with the same prompt, the focus on 实收.
void tst_CheckoutDialog::change()
{
    QFETCH(QString, paid);
    QFETCH(bool, refused);
    QFETCH(QString, kept);
    QFETCH(QString, change);
    QFETCH(QString, shown);
    QFETCH(QString, shortfall);
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), edit(d, 1278));
        QCOMPARE(edit(d, 1278)->selectedText(), edit(d, 1278)->text());
        QCOMPARE(edit(d, 1279)->text(), QString());
        // Typed replaces the selection (the test's keys are ASCII only).
        if (QStringView(paid).toLatin1() == paid.toUtf8())
            QTest::keyClicks(edit(d, 1278), paid);
        else
            edit(d, 1278)->insert(paid);
        QTest::keyClick(edit(d, 1278), Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(f->env.takeMessages(), refused ? QStringList{u"请键入一个数。"_s} : QStringList());
        if (refused) {
            QCOMPARE(d.focusWidget(), edit(d, 1278));
            QCOMPARE(edit(d, 1278)->selectedText(), paid);
        }
        QCOMPARE(d.Paid(), kept);
        QCOMPARE(d.Change(), change);
        QCOMPARE(edit(d, 1279)->text(), shown);
        QCOMPARE(d.findChild<QLabel *>(u"shortfall"_s)->text(), shortfall);
    });
}

void tst_CheckoutDialog::paidOutOfRange_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("change"); // when taken
    // Due 16.0.
    QTest::newRow("1e308") << u"1e308"_s << true << QString();
    QTest::newRow("beyond double") << u"1e400"_s << true << QString();
    QTest::newRow("inf") << u"inf"_s << true << QString();
    QTest::newRow("negative infinity") << u"-Infinity"_s << true << QString();
    QTest::newRow("nan") << u"nan"_s << true << QString();
    QTest::newRow("NaN with a unit") << u"NaN元"_s << true << QString();
    QTest::newRow("just above a million") << u"1000000.5"_s << true << QString();
    QTest::newRow("negative million and a half") << u"-1000000.5"_s << true << QString();
    QTest::newRow("1e7") << u"1e7"_s << true << QString();
    QTest::newRow("a million") << u"1000000"_s << false << u"999984.0"_s;
    QTest::newRow("exponent") << u"1e2"_s << true << QString();
    QTest::newRow("word starting like inf") << u"info"_s << true << QString();
}

// 实收 takes what the till takes elsewhere: a number out of range is refused with the
// prompt every number box gives, and nothing is worked out from it.
void tst_CheckoutDialog::paidOutOfRange()
{
    QFETCH(QString, paid);
    QFETCH(bool, refused);
    QFETCH(QString, change);
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        edit(d, 1278)->setText(u"20"_s);
        button(d, 1522)->click();
        QCOMPARE(d.Change(), u"4.0"_s);
        edit(d, 1278)->setText(paid);
        button(d, 1522)->click();
        if (refused) {
            QCOMPARE(f->env.takeMessages(), QStringList{u"请键入一个数。"_s});
            // The receipt keeps the last amount worked out; the box shows none.
            QCOMPARE(d.Paid(), u"20.0"_s);
            QCOMPARE(d.Change(), u"4.0"_s);
            QCOMPARE(edit(d, 1279)->text(), QString());
            QCOMPARE(d.findChild<QLabel *>(u"shortfall"_s)->text(), QString());
            QCOMPARE(edit(d, 1278)->selectedText(), paid);
        } else {
            QVERIFY(f->env.takeMessages().isEmpty());
            QCOMPARE(d.Change(), change);
            QCOMPARE(edit(d, 1279)->text(), change);
        }
    });
}

// The receipt tells what the screen tells: 实收 left empty is the amount due with no
// change, and 实收 as it stands when 打印 is pressed, worked out or not.
void tst_CheckoutDialog::receiptTellsPaidAndChange()
{
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QTest::mouseClick(button(d, 1053), Qt::LeftButton);
        QStringList words = texts(printed());
        QVERIFY2(words.contains(u"应付：16.0"_s) && words.contains(u"实收：16.0"_s) && words.contains(u"找零：0.0"_s),
                 qPrintable(words.join(u' ')));
        QVERIFY(d.isVisible());

        edit(d, 1278)->setText(u"20"_s);
        QTest::mouseClick(button(d, 1522), Qt::LeftButton);
        QFile::remove(printed());
        QTest::mouseClick(button(d, 1053), Qt::LeftButton);
        words = texts(printed());
        QVERIFY2(words.contains(u"实收：20.0"_s) && words.contains(u"找零：4.0"_s), qPrintable(words.join(u' ')));

        // Typed, "找零>>" not pressed: printed as it stands, and the screen says the same.
        edit(d, 1278)->setText(u"50"_s);
        QFile::remove(printed());
        QTest::mouseClick(button(d, 1053), Qt::LeftButton);
        words = texts(printed());
        QVERIFY2(words.contains(u"实收：50.0"_s) && words.contains(u"找零：34.0"_s), qPrintable(words.join(u' ')));
        QCOMPARE(edit(d, 1279)->text(), u"34.0"_s);

        // Not a number: refused as "找零>>" refuses it, and nothing printed.
        edit(d, 1278)->setText(u"12,5"_s);
        QFile::remove(printed());
        QTest::mouseClick(button(d, 1053), Qt::LeftButton);
        QCOMPARE(f->env.takeMessages(), QStringList{u"请键入一个数。"_s});
        QVERIFY(!QFile::exists(printed()));
        QCOMPARE(d.focusWidget(), edit(d, 1278));
        QVERIFY(d.isVisible());
    });
}

// 打印 has a key, said on its tool tip.
void tst_CheckoutDialog::printKey()
{
    f->enterOrder(u"3号"_s, {{1, 2}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY2(button(d, 1053)->toolTip().contains(u"Ctrl+P"_s), qPrintable(button(d, 1053)->toolTip()));
        QTest::keyClicks(edit(d, 1278), u"10"_s);
        QTest::keyClick(edit(d, 1278), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(QFile::exists(printed())); // the button's key clicks it as a press shows
        const QStringList words = texts(printed());
        QVERIFY2(words.contains(u"实收：10.0"_s) && words.contains(u"找零：4.0"_s), qPrintable(words.join(u' ')));
        QVERIFY(d.isVisible());
    });
}

void tst_CheckoutDialog::receiptProfileTexts_data()
{
    QTest::addColumn<QStringList>("settings"); // column=value pairs of the shop's details in the books
    QTest::addColumn<QStringList>("lines");    // expected words, in the receipt's order
    QTest::newRow("defaults") << QStringList()
                              << QStringList{u"鹿鸣小吃店管理系统"_s, u"收银员：小王"_s, u"联系电话："_s,
                                             u"欢迎登录鹿鸣小吃网"_s};
    QTest::newRow("set") << QStringList{u"店名=柳塘巷小馆"_s, u"电话=0591-8765432"_s, u"网址=www.liutang.example"_s}
                         << QStringList{u"柳塘巷小馆"_s, u"收银员：小王"_s, u"联系电话：0591-8765432"_s,
                                        u"欢迎登录鹿鸣小吃网"_s, u"www.liutang.example"_s};
    QTest::newRow("own welcome, no web line")
        << QStringList{u"欢迎语=欢迎光临柳塘巷"_s, u"网址="_s}
        << QStringList{u"鹿鸣小吃店管理系统"_s, u"收银员：小王"_s, u"联系电话："_s, u"欢迎光临柳塘巷"_s};
}

void tst_CheckoutDialog::receiptProfileTexts()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, lines);
    std::map<QString, QString> details;
    for (const QString &s : settings)
        details[s.section(u'=', 0, 0)] = s.section(u'=', 1);
    QVERIFY(CShopBook(Database::open(f->env.dbPath())).Set(details));
    // What this account's profile says is not what the receipt prints.
    Profile::WriteProfileString(u"xxx"_s, u"dpname"_s, u"别人的店"_s);
    f->enterOrder(u"3号"_s, {{1, 1}});
    f->clickOrder(0);
    checkout([](CDlgPrint &d) { button(d, 1053)->click(); });
    const QStringList words = texts(printed());
    QStringList found;
    for (const QString &w : words)
        if (lines.contains(w) || w.startsWith(u"联系电话"_s) || w.startsWith(u"欢迎"_s) || w.startsWith(u"www."_s)
            || w == u"别人的店"_s)
            found << w;
    QCOMPARE(found, lines);
}

void tst_CheckoutDialog::receiptContent_data()
{
    // Quantities of slots 1 (3.0) and 2 (10.0); "@n" is the main name of slot n, "#n" of the
    // first extra menu, "$n" of the second. Rows: kind|price|qty|amount, the totals row last.
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<bool>("extras");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("dishes") << QList<int>{2, 1} << u"0"_s << false << false
                            << QStringList{u"@1|3.0|2|6.0"_s, u"@2|10.0|1|10.0"_s, u"总金额|16.0元||16.0"_s};
    QTest::newRow("deduction its own line") << QList<int>{2, 1} << u"5"_s << false << false
                                            << QStringList{u"@1|3.0|2|6.0"_s, u"@2|10.0|1|10.0"_s, u"@38|-5.0||-5.0"_s,
                                                           u"总金额|11.0元||11.0"_s};
    QTest::newRow("extra dishes") << QList<int>{1, 0} << u"0"_s << true << false
                                  << QStringList{u"@1|3.0|1|3.0"_s, u"#1|4.0|2|8.0"_s, u"$36|12.5||12.5"_s,
                                                 u"总金额|23.5元||23.5"_s};
    QTest::newRow("reprint with extra dishes: their sum") << QList<int>{1, 0} << u"1"_s << true << true
                                                          << QStringList{u"@1|3.0|1|3.0"_s, u"@37|20.5||20.5"_s,
                                                                         u"@38|-1.0||-1.0"_s, u"总金额|22.5元||22.5"_s};
}

// What the receipt says of an order: its table and number, each line with its amount, the
// deduction on its own line, the total; a reprint is marked and no longer knows the table.
void tst_CheckoutDialog::receiptContent()
{
    QFETCH(QList<int>, quantities);
    QFETCH(QString, deduction);
    QFETCH(bool, extras);
    QFETCH(bool, reprint);
    QFETCH(QStringList, rows);
    for (QString &row : rows) {
        const QChar menu = row.at(0);
        const MenuNames &names = f->page->Names();
        const SlotNames *list = menu == u'@' ? &names.main : menu == u'#' ? &names.first : menu == u'$' ? &names.second : nullptr;
        if (list)
            row = (*list)[row.section(u'|', 0, 0).mid(1).toInt()] + u'|' + row.section(u'|', 1);
    }
    f->enterOrder(u"7号"_s, {{1, quantities[0]}, {2, quantities[1]}});
    const int id = f->count(u"select 编号 from 主体表"_s);
    if (extras) {
        f->env.exec(u"insert into 暂存表 (时间, 桌号, 合计, 扁肉数量, 扁肉单价) values ('2026-12-15 08:00:00', '%1', 20.5, 2, 4.0)"_s.arg(id));
        const int first = f->count(u"select max(编号) from 暂存表"_s);
        f->env.exec(u"insert into 暂存表 (时间, 桌号, 合计, 其它4数量, 其它4) values ('2026-12-15 08:00:00', 'z%1', 20.5, 1, 12.5)"_s.arg(first));
    }
    f->clickOrder(0);
    if (extras)
        f->price(37)->setText(u"20.5"_s);
    f->price(38)->setText(deduction);
    Receipt::Content content;
    checkout([&](CDlgPrint &d) { content = d.ReceiptContent(); });
    if (reprint) {
        CDlgPrint d;
        d.SetReprint(*COrderBook().Find(id));
        d.show();
        content = d.ReceiptContent();
        d.close();
    }
    QStringList shown;
    for (qsizetype i = 0; i < content.rows.size(); ++i)
        shown << content.rows[i].join(u'|') + u'|' + content.amounts.value(i);
    QCOMPARE(shown, rows);
    QCOMPARE(content.amounts.size(), content.rows.size());
    QCOMPARE(content.number, QString::number(id));
    // The settle kept the table: a reprint shows it too.
    QCOMPARE(content.table, u"7号"_s);
    QCOMPARE(content.reprint, reprint);
    QCOMPARE(content.cashier, u"小王"_s);
}

// The preview shows the page the printer gets: with 58 mm chosen, a 58 mm page as long as
// the receipt, and printing from it prints that page.
void tst_CheckoutDialog::previewShowsTheRollPage()
{
    Printing::ReceiptPrinter setting;
    setting.paper = Printing::PaperChoice::Roll58;
    QVERIFY(setting.save());
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QSizeF shown;
        int pages = 0;
        f->env.onModal([&](QDialog *dialog) {
            dialog->show();
            auto *preview = static_cast<QPrintPreviewDialog *>(dialog);
            pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
            shown = preview->printer()->pageLayout().fullRect(QPageLayout::Point).size();
            printFromPreview(dialog);
            return dialog->result();
        });
        button(d, 1052)->click();
        QCOMPARE(pages, 1);
        QVERIFY2(qAbs(shown.width() - 58 * 72 / 25.4) < 1.0, qPrintable(QString::number(shown.width())));
        QVERIFY(shown.height() < 200 * 72 / 25.4);
        const QSizeF printedPage = PdfText::pageSize(printed());
        QVERIFY(qAbs(printedPage.width() - shown.width()) < 1.0);
        QVERIFY(qAbs(printedPage.height() - shown.height()) < 1.0);
    });
}

// With the handler returning false there is no default printer, and the print button has to open a
// print dialog. Cancelling and accepting are tried in turn within the same checkout.
void tst_CheckoutDialog::printDialogWithoutDefaultPrinter()
{
    Printing::setDefaultPrinterHandler([](QPrinter &) { return false; });
    const QString chosen = f->env.dir() + u"/chosen.pdf"_s;
    f->enterOrder(u"3号"_s, {{1, 2}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        // Cancelled: nothing printed, the checkout dialog stays open.
        QString offered;
        // Queued from inside the checkout dialog's own handler, for the dialog that the next click
        // opens.
        f->env.onModal([&](QDialog *dialog) {
            offered = QString::fromLatin1(dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        button(d, 1053)->click();
        QCOMPARE(offered, u"QPrintDialog"_s);
        QVERIFY(d.isVisible());
        QVERIFY(!QFile::exists(printed()));

        // Chosen: printed where the dialog says.
        f->env.onModal([&](QDialog *dialog) {
            // The name ends in .pdf, which makes QPrinter write a PDF instead of using a printer.
            static_cast<QPrintDialog *>(dialog)->printer()->setOutputFileName(chosen);
            return int(QDialog::Accepted);
        });
        button(d, 1053)->click();
        QVERIFY(texts(chosen).contains(u"总金额"_s));
        QVERIFY(d.isVisible());
    });
}

void tst_CheckoutDialog::previewShowsThePageAndPrintsIt()
{
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    const QString direct = f->env.dir() + u"/direct.pdf"_s;
    checkout([&](CDlgPrint &d) {
        useFilePrinter(direct);
        button(d, 1053)->click();
        useFilePrinter(printed());

        // Closed without printing.
        int pagesShown = -1;
        QString title;
        f->env.onModal([&](QDialog *dialog) {
            title = dialog->windowTitle();
            dialog->show();
            pagesShown = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
            dialog->reject();
            return dialog->result();
        });
        button(d, 1052)->click();
        QCOMPARE(title, u"pay Print Preview"_s);
        QCOMPARE(pagesShown, 1);
        QVERIFY(!QFile::exists(printed()));
        QVERIFY(d.isVisible());

        // Printed from the preview: to the default printer, without a dialog, and the
        // preview ends.
        f->env.onModal([&](QDialog *dialog) {
            dialog->show();
            printFromPreview(dialog);
            return dialog->result();
        });
        button(d, 1052)->click();
        QVERIFY(QFile::exists(printed()));
        QCOMPARE(PdfText::pages(printed()), 1);
        QCOMPARE(texts(printed()), texts(direct));
        QVERIFY(d.isVisible());
    });
}

void tst_CheckoutDialog::closing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("关闭") << false;
    QTest::newRow("Escape") << true;
}

// Both ways out must hide the dialog while its handler is still running, print nothing and leave
// no modal window behind.
void tst_CheckoutDialog::closing()
{
    QFETCH(bool, escape);
    f->enterOrder(u"3号"_s, {{1, 2}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            button(d, 1)->click();
        QVERIFY(!d.isVisible());
    });
    QVERIFY(!QFile::exists(printed()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_CheckoutDialog::quickTender_data()
{
    QTest::addColumn<QList<int>>("quantities"); // of slots 1..3, priced 3.0, 10.0 and 12.3
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shortfall");
    const QList<int> small{1, 1, 1}; // 25.3
    const QList<int> middle{1, 6, 0}; // 63.0
    const QList<int> large{0, 0, 10}; // 123.0
    QTest::newRow("25.3 付清") << small << u"payExact"_s << u"25.3"_s << u"0.0"_s << QString();
    QTest::newRow("25.3 50") << small << u"pay50"_s << u"50"_s << u"24.7"_s << QString();
    QTest::newRow("25.3 100") << small << u"pay100"_s << u"100"_s << u"74.7"_s << QString();
    QTest::newRow("63.0 付清") << middle << u"payExact"_s << u"63.0"_s << u"0.0"_s << QString();
    QTest::newRow("63.0 50") << middle << u"pay50"_s << u"50"_s << QString() << u"还差 13.0 元"_s;
    QTest::newRow("63.0 100") << middle << u"pay100"_s << u"100"_s << u"37.0"_s << QString();
    QTest::newRow("123.0 100") << large << u"pay100"_s << u"100"_s << QString() << u"还差 23.0 元"_s;
    QTest::newRow("123.0 付清") << large << u"payExact"_s << u"123.0"_s << u"0.0"_s << QString();
}

// One press fills 实收 and works out the change as "找零>>" does; the receipt takes both.
void tst_CheckoutDialog::quickTender()
{
    QFETCH(QList<int>, quantities);
    QFETCH(QString, button);
    QFETCH(QString, paid);
    QFETCH(QString, change);
    QFETCH(QString, shortfall);
    f->enterOrder(u"6号"_s, {{1, quantities[0]}, {2, quantities[1]}, {3, quantities[2]}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        edit(d, 1278)->setText(u"7"_s); // typed before, replaced by the press
        auto *b = d.findChild<QPushButton *>(button);
        QVERIFY(b && b->isVisible());
        QVERIFY(b->height() >= b->minimumSizeHint().height());
        b->click();
        QCOMPARE(edit(d, 1278)->text(), paid);
        QCOMPARE(edit(d, 1279)->text(), change);
        QCOMPARE(d.findChild<QLabel *>(u"shortfall"_s)->text(), shortfall);
        const Receipt::Content c = d.ReceiptContent();
        QCOMPARE(c.paid, QString::number(paid.toDouble(), 'f', 1));
        QCOMPARE(c.change, shortfall.isEmpty() ? change : u"-"_s + shortfall.section(u' ', 1, 1));
        // The amount due is as large as the change, and larger than the boxes around.
        QCOMPARE(QFontInfo(edit(d, 1526)->font()).pixelSize(), QFontInfo(edit(d, 1279)->font()).pixelSize());
        QCOMPARE(edit(d, 1526)->font().bold(), edit(d, 1279)->font().bold());
        QVERIFY(QFontInfo(edit(d, 1526)->font()).pixelSize() > QFontInfo(edit(d, 1277)->font()).pixelSize());
        QCOMPARE(PageControls::control<QLineEdit>(d, "table")->text(), u"6号"_s);
        QCOMPARE(PageControls::control<QLineEdit>(d, "number")->text(), QString::number(f->count(u"select max(编号) from 主体表"_s)));
    });
}

void tst_CheckoutDialog::notesAdd_data()
{
    // Presses and typing in order: "50", "100", "付清", "type:<text>" (over what 实收 shows),
    // Enter, or "clear"; then what 实收
    // shows and the change (due 16.0).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("change");
    QTest::newRow("50 twice") << QStringList{u"50"_s, u"50"_s} << u"100"_s << u"84.0"_s;
    QTest::newRow("50 and 100") << QStringList{u"50"_s, u"100"_s} << u"150"_s << u"134.0"_s;
    QTest::newRow("typed, then a note") << QStringList{u"type:20"_s, u"50"_s} << u"50"_s << u"34.0"_s;
    QTest::newRow("a note, typed over") << QStringList{u"50"_s, u"type:20"_s} << u"20"_s << u"4.0"_s;
    QTest::newRow("a note, typed over, a note") << QStringList{u"50"_s, u"type:5"_s, u"100"_s} << u"100"_s << u"84.0"_s;
    QTest::newRow("cleared between") << QStringList{u"100"_s, u"clear"_s, u"50"_s, u"50"_s} << u"100"_s << u"84.0"_s;
    QTest::newRow("付清, then a note") << QStringList{u"付清"_s, u"50"_s} << u"50"_s << u"34.0"_s;
}

// The notes a customer hands over add up as the cashier presses them, until 实收 is typed
// or cleared; each press works out the change.
void tst_CheckoutDialog::notesAdd()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, paid);
    QFETCH(QString, change);
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QLineEdit *box = edit(d, 1278);
        for (const QString &step : steps) {
            if (step.startsWith(u"type:"_s)) {
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, step.mid(5));
                QTest::keyClick(box, Qt::Key_Return);
            } else if (step == u"clear"_s) {
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Backspace);
                QCOMPARE(box->text(), QString());
            } else {
                const QString name = step == u"付清"_s ? u"payExact"_s : u"pay"_s + step;
                QTest::mouseClick(d.findChild<QPushButton *>(name), Qt::LeftButton);
            }
        }
        QCOMPARE(box->text(), paid);
        QCOMPARE(edit(d, 1279)->text(), change);
        QCOMPARE(d.ReceiptContent().paid, QString::number(paid.toDouble(), 'f', 1));
    });
}

// An amount ending in 5 hundredths: 2.35 x 3 is 7.05, shown, charged and printed as 7.1 on
// the form, in the checkout and on the receipt; the books keep 7.05.
void tst_CheckoutDialog::halfTenthOnFormCheckoutAndReceipt()
{
    // A fixture of its own, with slot 4 priced 2.35: the page reads its prices when built.
    f.reset();
    f = std::make_unique<OrderingFixture>();
    f->env.exec(u"update 单价表 set 单价4=2.35 where 编号=(select 编号 from 单价表 order by 编号 desc limit 1 offset 1)"_s);
    f->build();
    useFilePrinter(printed());
    f->page->show();
    f->click(1711);
    f->combo(1543)->setEditText(u"8号"_s);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(f->button(1875), Qt::LeftButton); // slot 4's "+1"
    QCOMPARE(f->qty(4)->currentText(), u"3"_s);
    QCOMPARE(f->page->findChild<QLabel *>(u"liveTotal"_s)->text(), u"总计金额：7.1 元"_s);
    f->click(1030);
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemText(0, OrderingControls::orderList(f->page)->GetColumnCount() - 1), u"7.1"_s);
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QCOMPARE(edit(d, 1526)->text(), u"7.1"_s);
        const int rows = PageControls::control<CReportList>(d, "1002")->GetItemCount();
        QCOMPARE(PageControls::control<CReportList>(d, "1002")->GetItemText(rows - 1, 2), u"7.1元"_s);
        QCOMPARE(PageControls::control<CReportList>(d, "1002")->GetItemText(0, 2), u"2.4"_s); // 2.35 to one decimal
        edit(d, 1278)->setText(u"10"_s);
        QTest::mouseClick(button(d, 1522), Qt::LeftButton);
        QCOMPARE(edit(d, 1279)->text(), u"2.9"_s);
        QTest::mouseClick(button(d, 1053), Qt::LeftButton);
    });
    const QStringList words = texts(printed());
    for (const QString &w : {u"7.1元"_s, u"应付：7.1"_s, u"实收：10.0"_s, u"找零：2.9"_s})
        QVERIFY2(words.contains(w), qPrintable(w + u" missing from "_s + words.join(u' ')));
    QVERIFY2(!words.join(u' ').contains(u"7.0"_s), qPrintable(words.join(u' ')));
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表"_s).toDouble(), 7.05);
}

// The preview takes the screen's free area itself, not only the maximised state a window
// manager may or may not grant, so the page reads at every screen size.
void tst_CheckoutDialog::previewTakesTheScreen()
{
    f->enterOrder(u"3号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QRect asked;
        QRect available;
        double zoom = 0.0;
        f->env.onModal([&](QDialog *dialog) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
            available = dialog->screen()->availableGeometry();
            asked = preview ? dialog->geometry() : QRect(); // before any window manager had a say
            dialog->show();
            if (auto *widget = dialog->findChild<QPrintPreviewWidget *>()) {
                QCoreApplication::processEvents();
                zoom = widget->zoomFactor();
            }
            dialog->reject();
            return dialog->result();
        });
        QTest::mouseClick(button(d, 1052), Qt::LeftButton);
        QCOMPARE(asked.size(), available.size());
        QCOMPARE(asked.topLeft(), available.topLeft());
        QVERIFY2(zoom > 0.3, qPrintable(QString::number(zoom)));
    });
}

QStringList tst_CheckoutDialog::booksOf(int id) const
{
    const QString name = u"readback"_s;
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(f->env.dbPath());
        if (!db.open())
            return {db.lastError().text()};
        const QString first = QString::number(f->count(u"select 编号 from 暂存表 where 桌号 = '%1'"_s.arg(id)));
        for (const QString &sql : {u"select * from 主体表 where 编号 = %1"_s.arg(id),
                                   u"select * from 暂存表 where 桌号 = '%1' or 桌号 = 'z%2' order by 编号"_s.arg(id).arg(first),
                                   u"select USER, PASSWORD, ID from PASSWORD where PASSWORD = '%1'"_s.arg(id)}) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                return {q.lastError().text()};
            while (q.next()) {
                QStringList cells;
                for (int c = 0; c < q.record().count(); ++c)
                    cells << (q.value(c).metaType().id() == QMetaType::Double ? QString::number(q.value(c).toDouble(), 'g', 17)
                                                                                : q.value(c).toString());
                rows << cells.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

int tst_CheckoutDialog::orderWithExtras()
{
    f->click(1711);
    f->combo(1543)->setEditText(u"5号"_s);
    f->setQty(1, u"2"_s);
    f->setQty(3, u"1"_s);
    f->price(38)->setText(u"1.5"_s);
    f->click(1030);
    const int id = f->count(u"select max(编号) from 主体表"_s);
    f->env.exec(u"insert into 暂存表 (时间, 桌号, 合计, 炸饺数量, 炸饺单价) values ('2026-12-15 08:00:00', '%1', 7.33, 1, 4.0)"_s.arg(id));
    const int first = f->count(u"select max(编号) from 暂存表"_s);
    f->env.exec(u"insert into 暂存表 (时间, 桌号, 合计, 其它4数量, 其它4) values ('2026-12-15 08:00:00', 'z%1', 7.33, 1, 3.33)"_s.arg(first));
    f->env.exec(u"update 主体表 set 其它5 = 7.3 where 编号 = %1"_s.arg(id));
    f->clickOrder(OrderingControls::orderList(f->page)->FindItemData(id));
    return id;
}

// "撤销结账" puts the order back among the open orders as it was, byte for byte, and the
// list shows it again; the order can be settled afresh.
void tst_CheckoutDialog::undoSettle()
{
    f->enterOrder(u"1号"_s, {{2, 1}});
    const int id = orderWithExtras();
    const QStringList open = booksOf(id);
    QCOMPARE(open.size(), 4);
    CChangeLog::SetActor(&Operator::current); // as the program does
    Operator::set(u"小李"_s); // someone else settles
    checkout([&](CDlgPrint &d) {
        QVERIFY(PageControls::control<QPushButton>(d, "undoSettle")->isVisible());
        QCOMPARE(PageControls::control<QLineEdit>(d, "table")->text(), u"5号"_s);
        QCOMPARE(booksOf(id).size(), 1); // settled: the pair and the marker went
        f->env.answerNext(QMessageBox::Yes);
        PageControls::control<QPushButton>(d, "undoSettle")->click();
        const QStringList asked = f->env.takeMessages();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QString::number(id)) && asked.first().contains(u"5号"_s), qPrintable(asked.first()));
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(booksOf(id), open);
    CReportList *list = OrderingControls::orderList(f->page);
    QCOMPARE(list->GetItemCount(), 2);
    const int row = list->FindItemData(id);
    QCOMPARE(row, 1); // in its place by number
    QCOMPARE(list->GetItemText(row, 0), u"5号"_s);
    QCOMPARE(list->GetItemText(row, 5), u"24.1"_s); // 6.0 + 12.3 + 7.3 - 1.5
    QVERIFY(list->GetItemText(row, 3).contains(f->page->Names().first.name[4]));
    QCOMPARE(f->env.scalar(u"select 操作 || ' ' || 操作员 from %1 order by 编号 desc limit 1"_s.arg(CChangeLog::TableName())).toString(),
             u"撤销结账 小李"_s);

    // Settled again, as if the first settle had never been.
    f->clickOrder(row);
    checkout([&](CDlgPrint &d) { QCOMPARE(d.Due(), u"24.1"_s); });
    QCOMPARE(f->env.scalar(u"select 合计 from 主体表 where 编号 = %1"_s.arg(id)).toDouble(), 24.1);
    QCOMPARE(f->count(u"select count(*) from 暂存表"_s), 0);
}

void tst_CheckoutDialog::undoSettleRefusedAfterChange_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("corrected") << u"corrected"_s;
    QTest::newRow("deleted") << u"deleted"_s;
}

// Another action on the settled order meanwhile (another till, the records page) wins: the
// undo is refused with a message, nothing is written, and the order stays out of the list.
void tst_CheckoutDialog::undoSettleRefusedAfterChange()
{
    QFETCH(QString, meanwhile);
    const int id = orderWithExtras();
    checkout([&](CDlgPrint &d) {
        COrderBook otherTill;
        if (meanwhile == u"corrected"_s) {
            OrderForm form;
            form.qty[1] = 5;
            form.price[1] = 3.0;
            QVERIFY(otherTill.Correct(id, form, u"小张"_s, 15.0));
        } else {
            QVERIFY(otherTill.DeleteSettled(id));
        }
        const QStringList after = booksOf(id);
        f->env.answerNext(QMessageBox::Yes);
        PageControls::control<QPushButton>(d, "undoSettle")->click();
        QCOMPARE(f->env.takeMessages().size(), 2); // asked, then refused
        QVERIFY(d.isVisible());
        QVERIFY(!PageControls::control<QPushButton>(d, "undoSettle")->isEnabled());
        QCOMPARE(booksOf(id), after);
        button(d, 1)->click();
        // A deleted order takes no tenders, and the cashier is told so.
        QCOMPARE(f->env.takeMessages().size(), meanwhile == u"corrected"_s ? 0 : 1);
    });
    QCOMPARE(OrderingControls::orderList(f->page)->FindItemData(id), -1);
    QCOMPARE(f->count(u"select count(*) from PASSWORD"_s), 0);

    // The dialog serves the next checkout with its undo offered again.
    f->enterOrder(u"2号"_s, {{1, 1}});
    f->clickOrder(0);
    checkout([](CDlgPrint &d) {
        QVERIFY(PageControls::control<QPushButton>(d, "undoSettle")->isVisible());
        QVERIFY(PageControls::control<QPushButton>(d, "undoSettle")->isEnabled());
        QCOMPARE(PageControls::control<QLineEdit>(d, "table")->text(), u"2号"_s);
        button(d, 1)->click();
    });
}

// A reprint from the records page offers no undo.
void tst_CheckoutDialog::undoSettleNotOnReprint()
{
    f->enterOrder(u"3号"_s, {{1, 2}});
    f->clickOrder(0);
    checkout([](CDlgPrint &d) { button(d, 1)->click(); });
    const auto order = COrderBook().Find(f->count(u"select max(编号) from 主体表"_s));
    QVERIFY(order);
    CDlgPrint reprint;
    reprint.SetUndoSettle([](const COrderBook::Settled &) { return true; });
    reprint.SetReprint(*order);
    reprint.show();
    QVERIFY(!PageControls::control<QPushButton>(reprint, "undoSettle")->isVisible());
}

void tst_CheckoutDialog::nextOrderStartsAfresh_data()
{
    QTest::addColumn<QString>("paid");      // typed for the first order, due 16.0
    QTest::addColumn<QString>("change");    // in the change box then
    QTest::addColumn<QString>("shortfall"); // in red beside it then
    QTest::newRow("change given") << u"20"_s << u"4.0"_s << QString();
    QTest::newRow("too little paid") << u"10"_s << QString() << u"还差 6.0 元"_s;
}

// Order after order at the till: the checkout of the second shows the second alone, with
// nothing paid and no change, on the screen and on its receipt.
void tst_CheckoutDialog::nextOrderStartsAfresh()
{
    QFETCH(QString, paid);
    QFETCH(QString, change);
    QFETCH(QString, shortfall);
    f->enterOrder(u"1号"_s, {{1, 2}, {2, 1}});
    f->enterOrder(u"2号"_s, {{3, 1}});
    const QString *main = f->page->Names().main.name;

    CDlgPrint *first = nullptr;
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        first = &d;
        edit(d, 1278)->setText(paid);
        button(d, 1522)->click();
        QCOMPARE(edit(d, 1279)->text(), change);
        QCOMPARE(d.findChild<QLabel *>(u"shortfall"_s)->text(), shortfall);
        QCOMPARE(PageControls::control<CReportList>(d, "1002")->GetItemCount(), 3);
        button(d, 1)->click();
    });

    Operator::set(u"老板"_s);
    f->clickOrder(0);
    QFile::remove(printed());
    checkout([&](CDlgPrint &d) {
        QCOMPARE(&d, first); // the same dialog, filled again
        Rows shown;
        for (int r = 0; r < PageControls::control<CReportList>(d, "1002")->GetItemCount(); ++r)
            shown << PageControls::control<CReportList>(d, "1002")->GetRow(r);
        QCOMPARE(shown, (Rows{{u"1"_s, main[3], u"12.3"_s, u"1"_s}, {u"合计"_s, u"总金额"_s, u"12.3元"_s, QString()}}));
        QCOMPARE(edit(d, 1276)->text(), u"老板"_s);
        QCOMPARE(edit(d, 1526)->text(), u"12.3"_s);
        QCOMPARE(edit(d, 1278)->text(), QString());
        QCOMPARE(edit(d, 1279)->text(), QString());
        QCOMPARE(d.findChild<QLabel *>(u"shortfall"_s)->text(), QString());
        QCOMPARE(d.Due(), u"12.3"_s);
        QCOMPARE(d.Paid(), u"0"_s);
        QCOMPARE(d.Change(), u"0"_s);
        button(d, 1053)->click();
        const QStringList words = texts(printed());
        // Nothing of the last order's payment: 实收 as due, no change.
        QVERIFY2(words.contains(u"实收：12.3"_s) && words.contains(u"找零：0.0"_s), qPrintable(words.join(u' ')));
        QVERIFY2(words.contains(main[3]) && !words.contains(main[1]) && !words.contains(main[2]), qPrintable(words.join(u' ')));
        button(d, 1)->click();
    });
}

// A dish renamed in "小吃品种设置" carries its new name on the next checkout.
void tst_CheckoutDialog::renamedDishOnTheNextCheckout()
{
    const QString before = f->page->Names().main[1];
    auto firstLine = [&] {
        QString name;
        f->clickOrder(0);
        checkout([&](CDlgPrint &d) {
            name = PageControls::control<CReportList>(d, "1002")->GetItemText(0, 1);
            button(d, 1)->click();
        });
        return name;
    };
    f->enterOrder(u"1号"_s, {{1, 1}});
    QCOMPARE(firstLine(), before);

    Cyinye names;
    names.SetEvents(f->page->Events());
    QVERIFY(names.OnInitDialog());
    names.findChild<QLineEdit *>(u"1276"_s)->setText(u"炸云吞"_s);
    names.findChild<QPushButton *>(u"1668"_s)->click();
    QCOMPARE(f->env.takeMessages(), QStringList{u"主菜单设置成功！"_s});

    f->enterOrder(u"2号"_s, {{1, 1}});
    QCOMPARE(firstLine(), u"炸云吞"_s);
}

// The cook's notes of the order print on the receipt: each dish's under it, the order's
// above the total, on lines of their own without amounts.
void tst_CheckoutDialog::receiptNotesUnderTheirDishes()
{
    f->enterOrder(u"7号"_s, {{1, 2}, {2, 1}});
    const int id = f->count(u"select 编号 from 主体表"_s);
    f->env.exec(u"insert into 点菜备注表 (单号, 位置, 备注) values (%1, 1, '不要辣'), (%1, 0, '打包')"_s.arg(id));
    f->clickOrder(0);
    Receipt::Content content;
    checkout([&](CDlgPrint &d) { content = d.ReceiptContent(); });
    const MenuNames &names = f->page->Names();
    QStringList shown;
    for (qsizetype i = 0; i < content.rows.size(); ++i)
        shown << content.rows[i].value(0) + u'|' + content.amounts.value(i);
    QCOMPARE(shown, (QStringList{names.main[1] + u"|6.0"_s, u"  (不要辣)|"_s, names.main[2] + u"|10.0"_s,
                                 u"整单备注：打包|"_s, u"总金额|16.0"_s}));
    QCOMPARE(content.rows.at(1).value(2), QString());
}

TAVO_TEST_MAIN(tst_CheckoutDialog)

#include "tst_checkout_dialog.moc"
