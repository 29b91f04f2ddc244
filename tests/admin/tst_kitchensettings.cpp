// "口味备注设置" and "厨房打印机" on the settings page: the quick notes go into the books for
// every till, the kitchen printers into this till's profile, and a test slip comes out.
#include "AdminFixture.h"

#include "Cups.h"
#include "DishNotes.h"
#include "KitchenPrint.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "ReceiptQueues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Where a person clicks a check box: on its box, whatever width the layout gives it.
void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

} // namespace

// Each test opens the dialogs through its own AdminFixture: open() takes the number of the
// settings button and a function that works the dialog, and what was stored is checked after it
// returns.
class tst_KitchenSettings : public QObject
{
    Q_OBJECT

private slots:
    // The empty literal carries the _L1 suffix over to the macro's string, since adjacent literals
    // are merged into one.
    void initTestCase() { m_queues = ReceiptQueues::ensure(TAVO_SCRIPTS_DIR ""_L1); }
    void quickNotesAreKeptInTheBooks();
    void kitchenPrintersAreKeptForThisTill();
    void testSlipComesOut();

private:
    bool m_queues = false;
};

void tst_KitchenSettings::quickNotesAreKeptInTheBooks()
{
    AdminFixture f;
    QStringList shown;
    QVERIFY(f.open(3594, [&shown](QDialog *d) {
        auto *list = control<QListWidget>(d, 3567);
        // Copied before any change: the copy is compared with the default notes later and supplies
        // the row numbers used below.
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        // 打包 goes, 微辣 comes, 加蛋 moves to the top.
        list->setCurrentRow(int(shown.indexOf(u"打包"_s)));
        click(d, 3570);
        type(control<QLineEdit>(d, 3568), u"微辣"_s);
        click(d, 3569);
        // This row number comes from the list as first shown. It still fits after the removal as
        // long as 打包 stood after 加蛋; five steps up then reach the top from row 5 or higher.
        list->setCurrentRow(int(shown.indexOf(u"加蛋"_s)));
        for (int i = 0; i < 5; ++i)
            click(d, 3573);
        click(d, 3571);
    }));
    QCOMPARE(shown, CDishNotes::DefaultQuickNotes());
    QCOMPARE(f.env.takeMessages(), QStringList{u"设置成功!"_s});
    const QStringList expected{u"加蛋"_s, u"不要辣"_s, u"少辣"_s, u"多辣"_s, u"不要葱"_s, u"不要香菜"_s, u"少盐"_s, u"微辣"_s};
    QCOMPARE(CDishNotes(COrderBook().Connection()).QuickNotes(), expected);
    // Eight rows for eight notes: the removed note has left the table too.
    QCOMPARE(f.env.scalar(u"select count(*) from 口味备注表"_s).toInt(), 8);

    // Too long a note is refused with the shop's prompt; 取消 keeps the books as they were.
    QVERIFY(f.open(3594, [&f](QDialog *d) {
        // Eleven characters are refused although the prompt speaks of 20, so the limit does not
        // count a Chinese character as one.
        control<QLineEdit>(d, 3568)->setText(u"一二三四五六七八九十十"_s);
        click(d, 3569);
        QCOMPARE(f.env.takeMessages(), QStringList{u"“请填入不多于20个的字符。”"_s});
        auto *list = control<QListWidget>(d, 3567);
        // The first note is removed from the list, then 3572 cancels, so the books must still hold
        // it.
        list->setCurrentRow(0);
        click(d, 3570);
        click(d, 3572);
    }));
    QCOMPARE(CDishNotes(COrderBook().Connection()).QuickNotes(), expected);
}

void tst_KitchenSettings::kitchenPrintersAreKeptForThisTill()
{
    AdminFixture f;
    QVERIFY(f.open(3595, [](QDialog *d) {
        click(d, 3589);
        type(control<QLineEdit>(d, 3577), u"面档"_s);
        control<QComboBox>(d, 3578)->setCurrentText(u"TAVO_KITCHEN_NOODLE"_s);
        control<QComboBox>(d, 3579)->setCurrentIndex(2); // 80 mm
        // A new printer starts with this box ticked, so one click clears it. The group boxes are
        // numbered from it: 3583 is group 2, 3584 group 3 and 3587 group 6, the id less 3581.
        tick(control<QCheckBox>(d, 3581)); // not all
        tick(control<QCheckBox>(d, 3583)); // 9-16
        click(d, 3589);
        type(control<QLineEdit>(d, 3577), u"炖罐"_s);
        control<QComboBox>(d, 3578)->setCurrentText(u"TAVO_KITCHEN_SOUP"_s);
        tick(control<QCheckBox>(d, 3581));
        tick(control<QCheckBox>(d, 3584)); // 17-24
        tick(control<QCheckBox>(d, 3587)); // 其它菜一
        click(d, 3592);
    }));
    const QStringList said = f.env.takeMessages();
    // The checks below compare chosen queue names, so they run only where CUPS has the soup queue.
    if (!Cups::queues().contains(u"TAVO_KITCHEN_SOUP"_s))
        QSKIP("no kitchen queues: run scripts/start-cups.sh as root");
    QCOMPARE(said, QStringList{u"设置成功!"_s});
    const QList<KitchenPrint::Printer> saved = KitchenPrint::load();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).name, u"面档"_s);
    QCOMPARE(saved.at(0).queue, u"TAVO_KITCHEN_NOODLE"_s);
    QCOMPARE(saved.at(0).paper, Printing::PaperChoice::Roll80);
    QVERIFY(!saved.at(0).all);
    QCOMPARE(saved.at(0).groups, QSet<int>{2});
    QCOMPARE(saved.at(1).name, u"炖罐"_s);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(saved.at(1).groups, (QSet<int>{3, 6}));

    // Two of one name, or one that takes nothing, are not kept.
    QVERIFY(f.open(3595, [&f](QDialog *d) {
        // Row 1 is 炖罐. Renamed to 面档 it clashes with row 0; renamed to 汤 with both its groups
        // cleared it has no dishes left. The dialog stays open after each refusal, and 3593 leaves
        // it without saving.
        control<QListWidget>(d, 3576)->setCurrentRow(1);
        type(control<QLineEdit>(d, 3577), u"面档"_s);
        click(d, 3592);
        QCOMPARE(f.env.takeMessages(), QStringList{u"厨房打印机“面档”重名了"_s});
        type(control<QLineEdit>(d, 3577), u"汤"_s);
        tick(control<QCheckBox>(d, 3584));
        tick(control<QCheckBox>(d, 3587));
        click(d, 3592);
        QCOMPARE(f.env.takeMessages(), QStringList{u"请选择厨房打印机“汤”负责的菜"_s});
        click(d, 3593);
    }));
    QCOMPARE(KitchenPrint::load().at(1).name, u"炖罐"_s);
}

void tst_KitchenSettings::testSlipComesOut()
{
    REQUIRE_RECEIPT_QUEUES(m_queues);
    const QString out = ReceiptQueues::kOut + u"kitchen-noodle.pdf"_s;
    // The old slip has to be gone first, or the text read below could come from an earlier run.
    QVERIFY(ReceiptQueues::clear(out));
    AdminFixture f;
    KitchenPrint::Printer p;
    p.name = u"面档"_s;
    p.queue = u"TAVO_KITCHEN_NOODLE"_s;
    QVERIFY(KitchenPrint::save({p}));
    QVERIFY(f.open(3595, [](QDialog *d) {
        // The slip goes to the printer stored above; the dialog is then left without saving.
        click(d, 3591);
        click(d, 3593);
    }));
    QCOMPARE(f.env.takeMessages(), QStringList{u"测试单已送往打印机“TAVO_KITCHEN_NOODLE”。"_s});
    QVERIFY(ReceiptQueues::waitForJob(u"TAVO_KITCHEN_NOODLE"_s, out));
    const QString text = PdfText::layout(out);
    // An empty result means that the texts were all found in this order; otherwise the whole slip
    // is printed with the failure.
    QVERIFY2(PdfText::missingInOrder(text, {u"厨房单"_s, u"桌号：测试"_s, u"扁肉"_s, u"(不要辣)"_s, u"整单备注：打包"_s, u"面档"_s}).isEmpty(),
             qPrintable(text));
}

TAVO_TEST_MAIN(tst_KitchenSettings)
#include "tst_kitchensettings.moc"
