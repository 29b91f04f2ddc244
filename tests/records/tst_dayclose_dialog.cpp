// "日结报表" through the records page: the hand-made day on screen, the cash counted stored
// and shown again, the same figures as the statistics page and a records query, printed
// on the receipt printer's paper (a roll, pages of a roll, sheets, ESC/POS) and saved as PDF
// and workbook.

#include "DayClose.h"
#include "PageControls.h"
#include "RecordsControls.h"
#include "DayClosePrint.h"
#include "DayClosedlg.h"
#include "DayFixture.h"
#include "EscPosText.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "Printing.h"
#include "ReadBack.h"
#include "ReportList.h"
#include "TestEnv.h"
#include "tongji.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Works the day-close dialog through clicks and typed keys and compares what it shows, stores,
// prints and saves with figures worked out by hand for one fixed set of orders. The init slot
// gives each test a new environment, filled books and a records page over them. All tests but one,
// which builds its figures in memory, then open the modal dialog through withDialog, whose body
// runs while the dialog is up. Table cells are found by their labels through value and rowAfter,
// so the checks do not hang on row numbers. Stored closes are read back from 日结表, printed and
// saved reports from the files or bytes they left.
Q_DECLARE_METATYPE(Printing::PaperChoice)

namespace {

// PDF sizes and word positions are in points, 72 to the inch of 25.4 mm, while paper is given in
// millimetres. So 58 mm is 164.4 pt, 80 mm is 226.8 pt and a 120 mm page is 340.2 pt high.
constexpr double kPtPerMm = 72.0 / 25.4;

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around every test
// and around every row of its _data function. Each row therefore starts with no close recorded,
// which is why the tests can expect exact counts in 日结表.
class tst_DayCloseDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void figuresOnScreen();
    void cashCountedStoredAndShownAgain();
    void clerkSeesOwnDayOnly();
    void sameAsStatisticsAndRecords();
    void otherDayChosen();
    void printedOnTheRollWidth_data();
    void printedOnTheRollWidth();
    void longerThanItsPage_data();
    void longerThanItsPage();
    void escPosWithinColumns_data();
    void escPosWithinColumns();
    void escPosTablesKeepFiguresWhole_data();
    void escPosTablesKeepFiguresWhole();
    void savedAsPdfAndWorkbook_data();
    void savedAsPdfAndWorkbook();
    void countedCash_data();
    void countedCash();
    void pictures();

private:
    // Opens the dialog from the page's button; body runs while it is up.
    void withDialog(bool admin, const std::function<void(CDayClosedlg *)> &body);
    // The value beside a label in the report table, or the cells of the row under a header.
    static QString value(const CDayClosedlg *d, const QString &label);
    static QStringList rowAfter(const CDayClosedlg *d, const QString &section, int index);

    // Holds the test's database, profile and folder and answers modal dialogs. It is created
    // before the page and destroyed after it.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<CJIBENdlg> m_page;
    // The orders as written to this test's books. Its day and order numbers (d to h) go into the
    // expected texts, so they must come from the object that did the writing.
    DayFixture m_day;
};

// The order matters: the environment first, then the operator and the books, and the page last, so
// that it opens over a day that is already complete.
void tst_DayCloseDialog::init()
{
    m_env = std::make_unique<TestEnv>();
    Operator::set(u"老板"_s);
    // A new fixture for every run, so nothing the previous test's fixture held reaches this one's
    // expected texts.
    m_day = DayFixture();
    // The temporary order book lives until the end of this statement, so its connection can be
    // used for the whole write.
    m_day.write(COrderBook().Connection());
    m_page = std::make_unique<CJIBENdlg>();
    m_page->resize(1340, 680);
    m_page->show();
}

// Runs after a failed test as well, so it must cope with a test that stopped halfway.
void tst_DayCloseDialog::cleanup()
{
    // The handler set by the printing test refers to that test's local file name. Left in place,
    // it would be called with a dangling reference by the next test that prints.
    Printing::setDefaultPrinterHandler({});
    m_page.reset();
    // A handler still waiting means that a dialog the test counted on did not open, which would
    // otherwise pass unnoticed.
    QCOMPARE(m_env->pendingModals(), 0);
    m_env.reset();
}

// Registers a handler for the next modal dialog, then clicks the page's button; the handler shows
// the dialog, runs body and ends it as rejected. Body may capture the caller's locals by reference
// because it has run by the time this returns. A QCOMPARE or QVERIFY that fails in body leaves
// only body: the failure is recorded, but the calling test goes on with its next statement.
void tst_DayCloseDialog::withDialog(bool admin, const std::function<void(CDayClosedlg *)> &body)
{
    // The flag is captured by value, so the page may ask again after this function has returned.
    m_page->SetAdminMode([admin] { return admin; });
    bool ran = false;
    m_env->onModal([&](QDialog *dialog) {
        auto *d = qobject_cast<CDayClosedlg *>(dialog);
        // Another kind of dialog is turned away without running body, and the check of ran below
        // then fails the test.
        if (!d)
            return int(QDialog::Rejected);
        d->show();
        ran = true;
        body(d);
        return int(QDialog::Rejected);
    });
    auto *button = m_page->findChild<QPushButton *>(u"dayclose"_s);
    // A mouse click sent to a hidden or disabled button does nothing, so this is checked first to
    // give a clearer failure than a body that did not run.
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(ran);
}

// Looks through the report table and then the details table and takes the first row whose first
// cell is exactly label. A row without a second cell gives an empty string, a missing row gives
// "<no label>", so a test can tell an empty figure from a line that is not there, as
// clerkSeesOwnDayOnly does for 支出合计.
QString tst_DayCloseDialog::value(const CDayClosedlg *d, const QString &label)
{
    for (const QTableWidget *t : {PageControls::control<QTableWidget>(d, "report"), PageControls::control<QTableWidget>(d, "details")}) {
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->item(r, 0) && t->item(r, 0)->text() == label)
                return t->item(r, 1) ? t->item(r, 1)->text() : QString();
        }
    }
    return u"<no %1>"_s.arg(label);
}

// Returns the data row number index, counted from 0, of the section titled section. An index past
// the section's end is not an error: it gives whatever stands there, be it a blank row, the next
// section's title or, beyond the table's end, an empty list.
QStringList tst_DayCloseDialog::rowAfter(const CDayClosedlg *d, const QString &section, int index)
{
    for (const QTableWidget *t : {PageControls::control<QTableWidget>(d, "report"), PageControls::control<QTableWidget>(d, "details")}) {
        for (int r = 0; r < t->rowCount(); ++r) {
            // A title spans several columns. Without the span test an ordinary row or header cell
            // with the same text, such as 营业员, could be taken for the section's start.
            if (t->item(r, 0) && t->item(r, 0)->text() == section && t->columnSpan(r, 0) > 1) {
                // The title, its header, then the rows.
                QStringList cells;
                // With the title in row 10, index 0 is row 12 and index 1 is row 13, as row 11
                // holds the header.
                const int row = r + 2 + index;
                for (int c = 0; c < t->columnCount() && row < t->rowCount(); ++c)
                    cells << (t->item(row, c) ? t->item(row, c)->text() : QString());
                // Sections have different numbers of columns but share a table, so the blank cells
                // at the end are dropped and the expected lists need only the section's own cells.
                // Blanks between filled cells stay, as in the 合计 row of 未结账.
                return ReadBack::trimmed(cells);
            }
        }
    }
    return {u"<no %1>"_s.arg(section)};
}

void tst_DayCloseDialog::figuresOnScreen()
{
    const CDayClose::Names names = CDayClose::ReadNames();
    withDialog(true, [&](CDayClosedlg *d) {
        QCOMPARE(PageControls::control<QDateEdit>(d, "day")->date(), QDate::currentDate());
        QVERIFY(PageControls::control<QComboBox>(d, "clerk")->isEnabled());
        // An empty clerk choice means all clerks, which is what an administrator starts with.
        QCOMPARE(PageControls::control<QComboBox>(d, "clerk")->currentText(), QString());
        QCOMPARE(PageControls::control<QLabel>(d, "turnover")->text(), u"90.0"_s);
        QCOMPARE(PageControls::control<QLabel>(d, "expected")->text(), u"90.0"_s);
        QCOMPARE(value(d, u"已结账单数"_s), u"4"_s);
        QCOMPARE(value(d, u"营业额(元)"_s), u"90.0"_s);
        QCOMPARE(value(d, u"每单平均(元)"_s), u"22.5"_s);
        QCOMPARE(value(d, u"第一单时间"_s), u"09:05"_s);
        QCOMPARE(value(d, u"最后一单时间"_s), u"12:00"_s);
        QCOMPARE(value(d, u"打折/折让(元)"_s), u"5.6"_s);
        QCOMPARE(value(d, u"其它(元)"_s), u"7.0"_s);
        QCOMPARE(value(d, u"应有现金(元)"_s), u"90.0"_s);
        QCOMPARE(value(d, u"支出合计"_s), u"52.0"_s);
        QCOMPARE(value(d, u"利润(营业额-支出)"_s), u"38.0"_s);
        QCOMPARE(value(d, names.expenseItems[1]), u"39.5"_s);
        QCOMPARE(value(d, names.expenseItems[5]), u"12.5"_s);
        QCOMPARE(rowAfter(d, u"营业员"_s, 0), (QStringList{u"小李"_s, u"2"_s, u"37.0"_s}));
        QCOMPARE(rowAfter(d, u"营业员"_s, 1), (QStringList{u"小王"_s, u"2"_s, u"53.0"_s}));
        QCOMPARE(rowAfter(d, u"未结账"_s, 0),
                 (QStringList{u"7号"_s, QString::number(m_day.g), u"17:30"_s, u"小王"_s, u"15.3"_s}));
        QCOMPARE(rowAfter(d, u"未结账"_s, 1),
                 (QStringList{u"8号"_s, QString::number(m_day.h), u"18:00"_s, u"小李"_s, u"8.0"_s}));
        QCOMPARE(rowAfter(d, u"未结账"_s, 2), (QStringList{u"合计"_s, u"2"_s, QString(), QString(), u"23.3"_s}));

        QStringList deleted = rowAfter(d, u"删除点菜（未结账单）"_s, 0);
        // The first cell is left out by mid(1), here and in the checks below. An order deleted
        // outright has no amount afterwards, hence the dash in place of a new total.
        QCOMPARE(deleted.mid(1), (QStringList{u"小李"_s, u"6号（单号 %1）"_s.arg(m_day.f), u"3.0"_s, u"—"_s,
                                              u"删除：桌号 6号，%1×1"_s.arg(names.menu[1])}));
        deleted = rowAfter(d, u"删除记录（已结账单）"_s, 0);
        QCOMPARE(deleted.mid(1), (QStringList{u"老板"_s, u"单号 %1"_s.arg(m_day.e), u"20.0"_s, u"—"_s,
                                              u"删除：%1×2"_s.arg(names.menu[2])}));
        const QStringList corrected = rowAfter(d, u"修改记录（已结账单）"_s, 0);
        // One correction lists each changed value in a single cell, the parts separated by "；".
        // The new total follows from the other two: the sixth portion adds 3.0 and the discount
        // takes 1.0, so 15.0 becomes 17.0.
        QCOMPARE(corrected.mid(1), (QStringList{u"老板"_s, u"单号 %1"_s.arg(m_day.d), u"15.0"_s, u"17.0"_s,
                                                u"%1数量: 5 → 6；折让: 0.0 → 1.0；合计: 15.0 → 17.0"_s.arg(names.menu[1])}));
        QCOMPARE(PageControls::control<QLabel>(d, "lastClose")->text(), u"本日尚未日结"_s);
    });
}

// Records two closes for the same day, the first in one opening of the dialog and the second in
// the next, to show that a close is read back from the database and that a later one is added
// instead of replacing it.
void tst_DayCloseDialog::cashCountedStoredAndShownAgain()
{
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"88.5"_s);
        // The difference is counted less expected, so 88.5 against 90.0 is -1.5: a minus sign
        // means money is short. It appears while typing, before anything is recorded.
        QCOMPARE(PageControls::control<QLabel>(d, "difference")->text(), u"-1.5"_s);
        QCOMPARE(value(d, u"差额(元)"_s), u"-1.5"_s);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "record"), Qt::LeftButton);
        QVERIFY2(PageControls::control<QLabel>(d, "lastClose")->text().contains(u"老板，实点 88.5 元，差额 -1.5 元"_s),
                 qPrintable(PageControls::control<QLabel>(d, "lastClose")->text()));
    });
    QCOMPARE(m_env->takeMessages(), QStringList());
    QCOMPARE(m_env->scalar(u"select count(*) from 日结表"_s).toInt(), 1);
    QCOMPARE(m_env->scalar(u"select 实点现金 from 日结表"_s).toDouble(), 88.5);
    QCOMPARE(m_env->scalar(u"select 应有现金 from 日结表"_s).toDouble(), 90.0);
    QCOMPARE(m_env->scalar(u"select 差额 from 日结表"_s).toDouble(), -1.5);
    QCOMPARE(m_env->scalar(u"select 操作员 from 日结表"_s).toString(), u"老板"_s);
    QCOMPARE(m_env->scalar(u"select 日期 from 日结表"_s).toString(), m_day.day.toString(u"yyyy-MM-dd"_s));
    // 日期 is the day being closed and 时间 the moment of closing. They share the date here because
    // the close is made on the day itself.
    QVERIFY(m_env->scalar(u"select 时间 from 日结表"_s).toString().startsWith(m_day.day.toString(u"yyyy-MM-dd"_s)));

    // Opened again (the next day it is found the same way), the close is there.
    withDialog(true, [&](CDayClosedlg *d) {
        QVERIFY2(PageControls::control<QLabel>(d, "lastClose")->text().startsWith(u"已日结："_s), qPrintable(PageControls::control<QLabel>(d, "lastClose")->text()));
        QVERIFY(PageControls::control<QLabel>(d, "lastClose")->text().contains(u"实点 88.5 元，差额 -1.5 元"_s));
        QCOMPARE(value(d, u"当时实点(元)"_s), u"88.5"_s);
        QCOMPARE(value(d, u"当时差额(元)"_s), u"-1.5"_s);
        // Every close of the day is listed; a second one joins the first.
        QStringList first = rowAfter(d, u"本日日结记录"_s, 0);
        // Only the time of the close is unknown beforehand, so it is skipped here. The comparison
        // with first further down includes it, which proves that the second close left the first
        // row untouched.
        QCOMPARE(first.mid(1), (QStringList{u"老板"_s, u"全部"_s, u"90.0"_s, u"88.5"_s, u"-1.5"_s}));
        PageControls::control<QLineEdit>(d, "counted")->setText(u"90"_s);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "record"), Qt::LeftButton);
        QCOMPARE(rowAfter(d, u"本日日结记录"_s, 0), first);
        QCOMPARE(rowAfter(d, u"本日日结记录"_s, 1).mid(1), (QStringList{u"老板"_s, u"全部"_s, u"90.0"_s, u"90.0"_s, u"0.0"_s}));
        // With several closes in a day the line shows the latest one.
        QVERIFY(PageControls::control<QLabel>(d, "lastClose")->text().contains(u"实点 90.0 元，差额 0.0 元"_s));
        // A day with no close says so.
        PageControls::control<QDateEdit>(d, "day")->setDate(m_day.day.addDays(-1));
        QCOMPARE(PageControls::control<QLabel>(d, "lastClose")->text(), u"本日尚未日结"_s);
        // The section's title is looked up as a label, so this shows that the whole section is
        // gone and not merely empty.
        QCOMPARE(value(d, u"本日日结记录"_s), u"<no 本日日结记录>"_s);
    });
    QCOMPARE(m_env->scalar(u"select count(*) from 日结表"_s).toInt(), 2);
}

// First 小王 without administrator rights, then an administrator choosing 小李. The expected cash is
// narrowed to the clerk as well: 53 counted against 小王's 53.0 gives a difference of 0.
void tst_DayCloseDialog::clerkSeesOwnDayOnly()
{
    Operator::set(u"小王"_s);
    withDialog(false, [&](CDayClosedlg *d) {
        QVERIFY(!PageControls::control<QComboBox>(d, "clerk")->isEnabled());
        QCOMPARE(PageControls::control<QComboBox>(d, "clerk")->currentText(), u"小王"_s);
        QCOMPARE(PageControls::control<QLabel>(d, "turnover")->text(), u"53.0"_s);
        QCOMPARE(value(d, u"已结账单数"_s), u"2"_s);
        // Expenses belong to the shop and not to a clerk, so the line itself is missing for a
        // clerk, not shown as zero.
        QCOMPARE(value(d, u"支出合计"_s), u"<no 支出合计>"_s);
        QCOMPARE(rowAfter(d, u"营业员"_s, 0), (QStringList{u"小王"_s, u"2"_s, u"53.0"_s}));
        QCOMPARE(rowAfter(d, u"营业员"_s, 1), QStringList{}); // no second clerk
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"53"_s);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "record"), Qt::LeftButton);
    });
    QCOMPARE(m_env->scalar(u"select 营业员 from 日结表"_s).toString(), u"小王"_s);
    QCOMPARE(m_env->scalar(u"select 差额 from 日结表"_s).toDouble(), 0.0);
    // The administrator picks one clerk.
    withDialog(true, [&](CDayClosedlg *d) {
        const int li = PageControls::control<QComboBox>(d, "clerk")->findText(u"小李"_s);
        // Index 0 is the empty entry for all clerks and -1 means not found, so a clerk's name must
        // be above 0.
        QVERIFY(li > 0);
        PageControls::control<QComboBox>(d, "clerk")->setCurrentIndex(li);
        // QComboBox sends activated only when a user picks an entry. Setting the index from code
        // does not, so the signal is emitted by hand to make the dialog read the clerk's figures.
        emit PageControls::control<QComboBox>(d, "clerk")->activated(li);
        QCOMPARE(PageControls::control<QLabel>(d, "turnover")->text(), u"37.0"_s);
        QCOMPARE(value(d, u"打折/折让(元)"_s), u"5.6"_s);
        // 小王's close is not 小李's.
        QCOMPARE(PageControls::control<QLabel>(d, "lastClose")->text(), u"本日尚未日结"_s);
    });
}

// Takes the report's figures as text and compares them with the two other places that work them
// out. Since texts are compared, a difference in rounding or format fails too, not only a
// different sum.
void tst_DayCloseDialog::sameAsStatisticsAndRecords()
{
    QString turnover, discounts, other, expenses, profit;
    withDialog(true, [&](CDayClosedlg *d) {
        turnover = value(d, u"营业额(元)"_s);
        discounts = value(d, u"打折/折让(元)"_s);
        other = value(d, u"其它(元)"_s);
        expenses = value(d, u"支出合计"_s);
        profit = value(d, u"利润(营业额-支出)"_s);
    });

    Ctongji stats;
    stats.show();
    // The same day as both start and end limits the statistics to this one day.
    stats.findChild<QDateEdit *>(u"1523"_s)->setDate(m_day.day);
    stats.findChild<QDateEdit *>(u"1524"_s)->setDate(m_day.day);
    // The spy must exist before the click. Should the run finish during the click, the signal is
    // already in the spy and there is nothing left to wait for.
    QSignalSpy done(&stats, &Ctongji::finished);
    QTest::mouseClick(stats.findChild<QPushButton *>(u"1479"_s), Qt::LeftButton);
    if (done.isEmpty() && stats.IsBusy())
        QVERIFY(done.wait(60000));
    QCOMPARE(stats.findChild<CReportList *>(u"1474"_s)->GetItemText(0, 2), turnover);
    // The slots start at column 2, so slot 37 is in column 39 and slot 38 in column 40.
    QCOMPARE(stats.findChild<CReportList *>(u"1474"_s)->GetItemText(0, 2 + 37), other);                     // slot 37
    QCOMPARE(stats.findChild<CReportList *>(u"1474"_s)->GetItemText(0, 2 + 38), u"-"_s + discounts);        // slot 38, stored negative
    QCOMPARE(stats.findChild<CReportList *>(u"1475"_s)->GetItemText(0, 2), expenses);
    QCOMPARE(stats.findChild<CReportList *>(u"1481"_s)->GetItemText(0, 4), profit);

    // A records query of the day: every order of it, the open ones with total 0.
    m_env->onModal([&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(u"1546"_s)->setText(QString());
        dialog->findChild<QDateEdit *>(u"1025"_s)->setDate(m_day.day);
        dialog->findChild<QDateEdit *>(u"1026"_s)->setDate(m_day.day);
        dialog->findChild<QPushButton *>(u"1"_s)->click();
        // The button has already ended the query dialog, so its own result is passed on. A fixed
        // value could turn an accepted query into a cancelled one.
        return dialog->result();
    });
    m_page->findChild<QPushButton *>(u"1203"_s)->click();
    QTRY_VERIFY(m_page->QueryComplete());
    CReportList *list = RecordsControls::queryList(m_page);
    // The totals are the last row. The columns are counted from the right end: the last is the
    // total, the one before it the deductions and the third from the end 其它.
    const int last = list->GetItemCount() - 1;
    QCOMPARE(list->GetItemText(last, 0), u"合计"_s);
    QCOMPARE(list->GetItemText(last, list->model()->columnCount() - 1), turnover);
    QCOMPARE(list->GetItemText(last, list->model()->columnCount() - 3), other);
    // Settled and open orders together; the open ones' deductions are in the column too.
    QCOMPARE(RecordsControls::countBox(m_page)->text(), u"6条记录"_s);
    // The settled orders account for 5.6 of this, the figure the report shows as 打折/折让; the other
    // 2.0 comes from the two open orders. The two places are therefore not expected to agree here.
    QCOMPARE(list->GetItemText(last, list->model()->columnCount() - 2), u"-7.6"_s);
}

// The fixture also has orders on the days before and after. Their amounts, 50.0 and 40.0, differ
// from the main day's 90.0, so an order counted on the wrong side of midnight would change a
// total.
void tst_DayCloseDialog::otherDayChosen()
{
    withDialog(true, [&](CDayClosedlg *d) {
        PageControls::control<QDateEdit>(d, "day")->setDate(m_day.day.addDays(-1));
        QCOMPARE(PageControls::control<QLabel>(d, "turnover")->text(), u"50.0"_s);
        QCOMPARE(value(d, u"已结账单数"_s), u"1"_s);
        QCOMPARE(value(d, u"支出合计"_s), u"99.0"_s);
        // A day's expenses may exceed its turnover: 50.0 less 99.0 gives -49.0, shown with its
        // sign.
        QCOMPARE(value(d, u"利润(营业额-支出)"_s), u"-49.0"_s);
        // With no rows in the section, the place of its first row is taken by the title of the
        // section that follows.
        QCOMPARE(rowAfter(d, u"修改记录（已结账单）"_s, 0), QStringList{u"支出的修改与删除"_s}); // none that day
        QCOMPARE(rowAfter(d, u"支出的修改与删除"_s, 0), QStringList{}); // none that day
        PageControls::control<QDateEdit>(d, "day")->setDate(m_day.day.addDays(1));
        QCOMPARE(PageControls::control<QLabel>(d, "turnover")->text(), u"40.0"_s);
    });
}

void tst_DayCloseDialog::printedOnTheRollWidth_data()
{
    // PaperChoice can be a column because it is declared as a metatype at the top. printableMm is
    // read for rolls only, so the sheet's row has 0.
    QTest::addColumn<Printing::PaperChoice>("paper");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("printableMm");
    QTest::addColumn<bool>("roll");
    // A file has no paper of its own: the receipt printer's chosen paper is the page.
    QTest::newRow("58 mm roll") << Printing::PaperChoice::Roll58 << 58.0 << 48.0 << true;
    QTest::newRow("80 mm roll") << Printing::PaperChoice::Roll80 << 80.0 << 72.0 << true;
    QTest::newRow("A4 sheet") << Printing::PaperChoice::A4 << 210.0 << 0.0 << false;
}

// "打印" puts the report on the receipt printer's paper: a roll's width with the receipt's
// readable type, one page as long as the report where the printer takes that.
void tst_DayCloseDialog::printedOnTheRollWidth()
{
    QFETCH(Printing::PaperChoice, paper);
    QFETCH(double, widthMm);
    QFETCH(double, printableMm);
    QFETCH(bool, roll);
    // No printer name is set, only the paper, so the print goes through the default printer
    // handler below.
    Printing::ReceiptPrinter setting;
    setting.paper = paper;
    QVERIFY(setting.save());
    const QString pdf = QDir(m_env->dir()).filePath(u"roll.pdf"_s);
    // Takes the place of the system's default printer and sends the job to a PDF. It refers to
    // pdf, a local of this test, and so must not outlive it; cleanup removes it.
    Printing::setDefaultPrinterHandler([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    const CDayClose::Names names = CDayClose::ReadNames();
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"91.5"_s);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "print"), Qt::LeftButton);
    });
    QCOMPARE(m_env->takeMessages(), QStringList());
    // To look at the paper: TAVO_PICTURES names a folder for a copy.
    if (const QString folder = qEnvironmentVariable("TAVO_PICTURES"); !folder.isEmpty())
        QFile::copy(pdf, QDir(folder).filePath(u"dayclose-%1mm.pdf"_s.arg(widthMm)));
    const QSizeF page = PdfText::pageSize(pdf);
    // The page must be as wide as the paper itself, margins included: 58 mm gives 164.4 pt, with 1
    // pt allowed for rounding.
    QVERIFY2(qAbs(page.width() - widthMm * kPtPerMm) < 1.0, qPrintable(QString::number(page.width())));
    // The page's length follows the report. More than one page would mean it had been cut up.
    QCOMPARE(PdfText::pages(pdf), 1);
    QString text;
    QList<PdfText::Word> words;
    for (int p = 1; p <= PdfText::pages(pdf); ++p) {
        text += PdfText::layout(pdf, p);
        words += PdfText::words(pdf, p);
    }
    for (const QString &expected : {u"日结报表 "_s + m_day.day.toString(u"yyyy-MM-dd"_s), u"应有现金(元)"_s, u"90.0"_s,
                                    u"实点现金(元)"_s, u"91.5"_s, u"差额(元)"_s, u"1.5"_s, u"删除点菜"_s, u"23.3"_s,
                                    u"52.0"_s, u"38.0"_s, u"小李"_s, u"小王"_s, u"折让: 0.0 → 1.0"_s, names.menu[1]}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));
    }
    // The loops below pass without a single check when no word is found, so the text must first be
    // shown to have been read.
    QVERIFY(words.size() > 20);
    if (roll) {
        // Readable, inside what the roll prints, and no sheet's length of blank paper after it.
        const QString unreadable =
            PdfText::unreadableWord(words, page.width(), (widthMm - printableMm) / 2 * kPtPerMm, 0.5);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
        double bottom = 0;
        for (const PdfText::Word &w : words)
            bottom = qMax(bottom, w.yMax);
        // At most 8 mm, 22.7 pt, may follow the last word, so that the roll is not fed on for
        // nothing.
        QVERIFY2(page.height() - bottom < 8 * kPtPerMm, qPrintable(u"%1 of %2"_s.arg(bottom).arg(page.height())));
    }
    for (const PdfText::Word &w : words)
        QVERIFY2(w.xMax <= page.width() + 0.5, qPrintable(u"%1 ends at %2 of %3"_s.arg(w.text).arg(w.xMax).arg(page.width())));
}

void tst_DayCloseDialog::longerThanItsPage_data()
{
    QTest::addColumn<bool>("roll");
    QTest::addColumn<QSizeF>("pageMm");
    // A roll printer that cuts pages of a fixed length, and small sheets.
    QTest::newRow("58 mm roll of 120 mm pages") << true << QSizeF(58, 120);
    QTest::newRow("A6 sheets") << false << QSizeF(105, 148);
}

// A report longer than the page goes on over the next pages, no line cut by a page's edge,
// nothing left out.
void tst_DayCloseDialog::longerThanItsPage()
{
    QFETCH(bool, roll);
    QFETCH(QSizeF, pageMm);
    // An empty printer name with a fixed choice gives the margins and type of that paper. The next
    // two lines replace its length, so the small sheets keep A4's settings on an A6 page.
    Printing::Paper paper = Printing::paperFor(QString(), roll ? Printing::PaperChoice::Roll58 : Printing::PaperChoice::A4);
    // With a custom length allowed, the page would grow with the report and there would be no
    // second page to test.
    paper.customLength = false;
    // ExactMatch keeps Qt from swapping the size for a standard one that is merely close.
    paper.page = QPageSize(pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QString pdf = QDir(m_env->dir()).filePath(u"pages.pdf"_s);
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"88.5"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Calls the renderer directly with the content the dialog would print, because the paper
        // made up here is not one of the choices in the settings. It has to happen while the
        // dialog exists.
        Printing::render(printer, paper, DayClosePrint::Document(d->Printed()));
    });
    const int pages = PdfText::pages(pdf);
    // At least two pages, otherwise the page breaks below would not be tested at all.
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    const double heightPt = pageMm.height() * kPtPerMm;
    QString text;
    for (int p = 1; p <= pages; ++p) {
        const QList<PdfText::Word> words = PdfText::words(pdf, p);
        QVERIFY2(!words.isEmpty(), qPrintable(u"page %1 is empty"_s.arg(p)));
        // A line cut by a page's edge would have words reaching past the top or into the bottom
        // margin. Half a point is allowed for rounding.
        for (const PdfText::Word &w : words)
            QVERIFY2(w.yMin >= -0.5 && w.yMax <= heightPt - paper.margins.bottom() * kPtPerMm + 0.5,
                     qPrintable(u"%1 on page %2 from %3 to %4 of %5"_s.arg(w.text).arg(p).arg(w.yMin).arg(w.yMax).arg(heightPt)));
        // Runs of blanks become one, so that a label and its figure read as "支出合计 52.0" however
        // far apart they stand. The blank at the end keeps the last word of a page from joining
        // the first of the next.
        text += PdfText::layout(pdf, p).simplified() + u' ';
    }
    // Every section, in order, its last figures too.
    const QStringList order{u"日结报表"_s, u"营业额(元) 90.0"_s, u"实点现金(元) 88.5"_s, u"支出合计 52.0"_s,
                            u"利润(营业额-支出) 38.0"_s, u"小王 2 53.0"_s, u"合计 2 23.3"_s, u"删除点菜（未结账单）"_s,
                            u"删除记录（已结账单）"_s, u"修改记录（已结账单）"_s, u"15.0 → 17.0"_s, u"支出的修改与删除"_s,
                            u"8.0 → 9.5"_s};
    // Each text is searched for after the one before it, so a section that is present but in the
    // wrong place is reported as well.
    const QString missing = PdfText::missingInOrder(text, order);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_DayCloseDialog::escPosWithinColumns_data()
{
    QTest::addColumn<double>("printableMm");
    QTest::addColumn<int>("columns");
    // Both rolls come to 1.5 mm a column: 48 / 32 and 72 / 48.
    QTest::newRow("58 mm") << 48.0 << 32;
    QTest::newRow("80 mm") << 72.0 << 48;
}

// As ESC/POS the report fits the roll's columns, every figure beside its label, and ends
// with a feed and a cut.
void tst_DayCloseDialog::escPosWithinColumns()
{
    QFETCH(double, printableMm);
    QFETCH(int, columns);
    QByteArray bytes;
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"88.5"_s);
        // The bytes are made straight from the dialog's content, without a printer, and kept for
        // the checks after it has closed.
        bytes = Printing::escPosJob(DayClosePrint::Document(d->Printed()), printableMm, false);
    });
    // The length is given because the last byte is zero; without it the array would end before
    // that byte and the comparison would miss it.
    QVERIFY(bytes.endsWith(QByteArray("\x1dV\x42\x00", 4)));
    const EscPosText::Printed printed = EscPosText::read(bytes);
    // The widths are compared, not the lengths of the strings, because a Chinese character takes
    // two columns on the paper.
    for (qsizetype i = 0; i < printed.lines.size(); ++i)
        QVERIFY2(printed.widths.at(i) <= columns, qPrintable(printed.lines.at(i)));
    // Gives the first line that begins with label, its blanks reduced to one so that the padding
    // between label and figure does not matter. A missing label shows up by name in the failed
    // comparison.
    const auto line = [&printed](const QString &label) {
        for (const QString &l : printed.lines)
            if (l.startsWith(label))
                return l.simplified();
        return u"<no %1>"_s.arg(label);
    };
    QCOMPARE(line(u"营业额(元)"_s), u"营业额(元) 90.0"_s);
    QCOMPARE(line(u"差额(元)"_s), u"差额(元) -1.5"_s);
    QCOMPARE(line(u"支出合计"_s), u"支出合计 52.0"_s);
    QCOMPARE(line(u"小王"_s), u"小王 2 53.0"_s);
    // The figure stands at the right edge.
    QCOMPARE(printed.widths.at(printed.lines.indexOf(QRegularExpression(u"^营业额\\(元\\) +90.0$"_s))), columns);
}

void tst_DayCloseDialog::escPosTablesKeepFiguresWhole_data()
{
    QTest::addColumn<double>("printableMm");
    QTest::addColumn<int>("columns");
    QTest::newRow("58 mm") << 48.0 << 32;
    QTest::newRow("80 mm") << 72.0 << 48;
}

// A busy day of four-figure amounts in ESC/POS: no line wider than the roll, no figure,
// time or header broken over two lines, each row's cells in their order; on 58 mm a close
// of the day takes two lines, its amounts below its time.
void tst_DayCloseDialog::escPosTablesKeepFiguresWhole()
{
    // The figures are set by hand and the dialog is not opened, since the fixture's day has
    // neither amounts this wide nor mixed payments. The report is built and laid out by the same
    // calls the program uses.
    QFETCH(double, printableMm);
    QFETCH(int, columns);
    const QDate day(2026, 12, 31);
    const auto at = [&day](int h, int m) { return QDateTime(day, QTime(h, m)); };
    DayFigures f;
    f.day = day;
    // The amounts agree with one another and must be changed together: the clerks' 60 and 63
    // orders make 123, their 2100.0 and 2467.5 make 4567.5, and less the expenses of 1906.0 that
    // leaves a profit of 2661.5.
    f.settledCount = 123;
    f.turnover = 4567.5;
    f.average = 37.1;
    f.firstTime = at(6, 5);
    f.lastTime = at(21, 40);
    f.discounts = 125.5;
    f.otherDishes = 99.0;
    // The second order is 外卖 on purpose of the check for broken figures below: a row that began
    // with a digit right after one ending in 1456.0 would look like a number split over two lines.
    f.open = {{1234567, at(20, 15), u"12号"_s, u"小李"_s, 1456.0}, {1234568, at(21, 5), u"外卖"_s, u"小王"_s, 88.5}};
    f.openAmount = 1544.5;
    f.corrections = {{at(18, 2), u"老板"_s, u"完成修改>>"_s, u"单号 1234560"_s, 456.0, 1450.0,
                      u"扁肉数量: 5 → 6；合计: 456.0 → 1450.0"_s}};
    // An amount of nullopt stands for an order that no longer exists and is printed as a dash,
    // giving "1230.5 → —".
    f.openDeletions = {{at(19, 30), u"小李"_s, u"删除点菜"_s, u"12号（单号 1234566）"_s, 1230.5, std::nullopt,
                        u"删除：桌号 12号，扁肉×100"_s}};
    f.expenses = {{1, u"面粉"_s, 1456.0}, {2, u"鸡鸭"_s, 450.0}};
    f.expenseTotal = 1906.0;
    f.profit = 2661.5;
    f.clerks = {{u"小李"_s, 60, 2100.0}, {u"小王"_s, 63, 2467.5}};
    f.cashExpected = 2345.5;
    // A day of mixed payments: the ways, each clerk's money, a checkout never closed, and a
    // correction's difference.
    f.ways = {{u"现金"_s, 80, 2345.5}, {u"微信"_s, 30, 1456.0}, {u"支付宝"_s, 12, 666.0}, {u"银行卡"_s, 1, 100.0}};
    f.cashReceived = 2890.0;
    f.changeGiven = 632.5;
    f.unrecorded = {{1234569, at(13, 20), u"3号"_s, u"小王"_s, 88.0}};
    f.unrecordedAmount = 88.0;
    f.differences = {{1234560, u"5号"_s, u"小李"_s, 1450.0, 456.0, true}};
    // Cash and other ways add up to each clerk's turnover: 1000.0 + 1100.0 is 2100.0 and 1345.5 +
    // 1122.0 is 2467.5.
    f.clerkMoney = {{u"小李"_s, 60, 1000.0, 1100.0, 0.0}, {u"小王"_s, 63, 1345.5, 1122.0, 88.0}};
    DayCloseRow close;
    close.time = at(22, 0);
    close.who = u"老板"_s;
    close.cashExpected = 4567.5;
    close.cashCounted = 4560.0;
    close.difference = -7.5;
    DayClosePrint::Content content;
    content.heading << u"鹿鸣小吃店管理系统"_s << CDayClose::Title(f) << u"打印时间：26-12-31 22:05"_s;
    content.sections = CDayClose::Report(f, 4560.0, close, {close}, 300.0);
    // The cell checks further down go through the sections that exist. A section left out would
    // escape them, so the four for payments are asked for by title first.
    for (const char16_t *title : {u"收款方式", u"营业员收款", u"未记收款", u"收款差额"})
        QVERIFY(std::any_of(content.sections.begin(), content.sections.end(),
                            [title](const ReportSection &s) { return s.title == QString::fromUtf16(title); }));

    const EscPosText::Printed printed =
        EscPosText::read(Printing::escPosJob(DayClosePrint::Document(content), printableMm, false));
    const QStringList &lines = printed.lines;
    const QString all = lines.join(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(printed.widths.at(i) <= columns, qPrintable(lines.at(i)));
    static const QRegularExpression figureEnd(u"[0-9.:\\-]$"_s), figureStart(u"^[0-9.:]"_s);
    // A line that ends in a figure followed by one that starts with a figure is taken for a
    // number, time or date broken in two, such as "456." above "0".
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(!(lines.at(i).contains(figureEnd) && lines.at(i + 1).contains(figureStart)),
                 qPrintable(lines.at(i) + u" / "_s + lines.at(i + 1)));

    // Every cell of every table whole on one line, the cells of a row in order; a header's
    // unit may stand below its name.
    for (const ReportSection &s : content.sections) {
        for (const QString &h : s.header) {
            // The name is the part before the bracket, so 金额(元) may be printed as 金额 with (元)
            // beneath it. A header that begins with a bracket is kept whole.
            const qsizetype unit = h.indexOf(u'(');
            const QString name = unit > 0 ? h.left(unit) : h;
            // Tables whose last column is 内容 are left out with all their headers. Asking for the
            // last header is possible here because the loop runs only when there is one.
            if (s.header.last() != u"内容"_s)
                QVERIFY2(all.contains(h) || all.contains(name), qPrintable(h + u" in\n"_s + all));
        }
        for (const auto &row : s.rows) {
            // Starts again at 0 for each row and then moves past each cell found, so the cells of
            // a row must follow one another. Lines are joined by line ends, so a cell broken over
            // two lines is not found.
            qsizetype from = 0;
            for (const ReportCell &cell : row) {
                // A cell with "；" holds a list of changes, which may wrap over several lines, so
                // it cannot be looked for in one piece.
                if (cell.text.isEmpty() || cell.text.contains(u'；'))
                    continue;
                const qsizetype found = all.indexOf(cell.text, from);
                QVERIFY2(found >= 0, qPrintable(cell.text + u" after "_s + QString::number(from) + u" in\n"_s + all));
                from = found + cell.text.size();
            }
        }
    }
    for (const QString &figure : {u"4567.5"_s, u"1456.0"_s, u"450.0"_s, u"1234567"_s, u"456.0 → 1450.0"_s,
                                  u"1230.5 → —"_s, u"-7.5"_s, u"2467.5"_s})
        QVERIFY2(all.contains(figure), qPrintable(figure + u" in\n"_s + all));

    // The day's close: its time, operator and clerk, its three amounts on the line below on
    // 58 mm, beside them on 80 mm's first or second line.
    const auto lineMatching = [&lines](const QString &pattern) {
        const QRegularExpression re(pattern);
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(re))
                return i;
        // The loop returns a qsizetype, and a lambda's returns must all have the same type; a
        // plain -1 would not compile.
        return qsizetype(-1);
    };
    const qsizetype closeLine = lineMatching(u"^26-12-31 22:00 +老板 +全部"_s);
    // The line after the close is read next, so it has to exist too.
    QVERIFY2(closeLine >= 0 && closeLine + 1 < lines.size(), qPrintable(all));
    const QString amounts = (lines.at(closeLine) + u' ' + lines.at(closeLine + 1)).simplified();
    QVERIFY2(amounts.endsWith(u"4567.5 4560.0 -7.5"_s), qPrintable(amounts));
    if (columns == 32)
        QCOMPARE(lines.at(closeLine + 1).simplified(), u"4567.5 4560.0 -7.5"_s);
    // The open orders' table, its figure at the right edge.
    const qsizetype open = lineMatching(u"^12号 +1234567 "_s);
    QVERIFY2(open >= 0, qPrintable(all));
    QCOMPARE(printed.widths.at(open), columns);
    QVERIFY(lines.at(open).endsWith(u"1456.0"_s));
}

void tst_DayCloseDialog::savedAsPdfAndWorkbook_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pdf") << u"pdf"_s;
    QTest::newRow("xlsx") << u"xlsx"_s;
    QTest::newRow("xls") << u"xls"_s;
}

// Saves through the dialog's button to a path that differs only in its suffix, then reads the file
// back with a reader that belongs to the format.
void tst_DayCloseDialog::savedAsPdfAndWorkbook()
{
    QFETCH(QString, suffix);
    const QString path = QDir(m_env->dir()).filePath(u"日结."_s + suffix);
    Ui::SaveFileRequest asked;
    // The first filter is reported as chosen for all three suffixes, so the format of the file can
    // only follow from the path that is returned.
    m_env->onSaveFile([&](const Ui::SaveFileRequest &request, QString *selected) {
        asked = request;
        *selected = request.filters.value(0);
        return path;
    });
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"90"_s);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "save"), Qt::LeftButton);
    });
    QCOMPARE(m_env->takeMessages(), QStringList{u"日结报表已保存到 %1"_s.arg(path)});
    // The suggested name is the same in each run, since it is made before a path has been picked.
    QCOMPARE(asked.fileName, u"日结报表-%1.pdf"_s.arg(m_day.day.toString(u"yyyy-MM-dd"_s)));
    if (suffix == u"pdf"_s) {
        const QString text = PdfText::layout(path);
        QVERIFY2(text.contains(u"应有现金(元)"_s) && text.contains(u"90.0"_s) && text.contains(u"修改记录（已结账单）"_s),
                 qPrintable(text));
        return;
    }
    ReadBack::Book book;
    const QString error =
        ReadBack::read(path, suffix == u"xls"_s ? ReadBack::Reader::Xlrd : ReadBack::Reader::Openpyxl, &book);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheets.size(), qsizetype(1));
    QCOMPARE(book.sheets[0].name, u"日结报表"_s);
    const QList<QStringList> shown = book.sheets[0].shown();
    const auto find = [&shown](const QString &label) {
        for (const QStringList &row : shown) {
            // value(0) gives an empty string for a row without cells, where indexing would fail.
            if (row.value(0) == label)
                return row;
        }
        return QStringList{u"<no %1>"_s.arg(label)};
    };
    QCOMPARE(find(u"营业额(元)"_s), (QStringList{u"营业额(元)"_s, u"90.0"_s}));
    QCOMPARE(find(u"已结账单数"_s), (QStringList{u"已结账单数"_s, u"4"_s}));
    QCOMPARE(find(u"差额(元)"_s), (QStringList{u"差额(元)"_s, u"0.0"_s}));
    QCOMPARE(find(u"小王"_s), (QStringList{u"小王"_s, u"2"_s, u"53.0"_s}));
    // Amounts are number cells that a spreadsheet adds up.
    bool numberSeen = false;
    for (const QList<ReadBack::Cell> &row : book.sheets[0].cells) {
        if (!row.isEmpty() && row[0].text == u"支出合计"_s) {
            // The other checks compare text as shown and would also pass for a figure stored as
            // text, so the cell's kind and its number are checked here.
            QCOMPARE(row.value(1).kind, ReadBack::Cell::Kind::Number);
            QCOMPARE(row.value(1).number, 52.0);
            numberSeen = true;
        }
    }
    // Without this the test would pass if the row 支出合计 were not found.
    QVERIFY(numberSeen);
}

void tst_DayCloseDialog::countedCash_data()
{
    // The day's expected cash is 90.0.
    QTest::addColumn<QString>("typed");
    // A refused entry has no stored amount and no difference: its 0.0 is not read, and the empty
    // difference is what the label must show.
    QTest::addColumn<QString>("refusal"); // empty when taken
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("difference");
    const QString notANumber = u"请键入一个数。"_s;
    const QString negative = u"实点现金不能小于0。"_s;
    QTest::newRow("Chinese numeral") << u"八十"_s << notANumber << 0.0 << QString();
    QTest::newRow("letters") << u"abc"_s << notANumber << 0.0 << QString();
    QTest::newRow("hex") << u"0x10"_s << notANumber << 0.0 << QString();
    QTest::newRow("comma") << u"12,5"_s << notANumber << 0.0 << QString();
    QTest::newRow("empty") << QString() << notANumber << 0.0 << QString();
    QTest::newRow("negative") << u"-5"_s << negative << 0.0 << QString();
    QTest::newRow("full-width negative") << u"－５"_s << negative << 0.0 << QString();
    QTest::newRow("full-width digits") << u"１２"_s << QString() << 12.0 << u"-78.0"_s;
    QTest::newRow("blanks around") << u" 90 "_s << QString() << 90.0 << u"0.0"_s;
    QTest::newRow("cents below the tie") << u"12.04"_s << QString() << 12.0 << u"-78.0"_s;
    // Amounts are kept to one decimal, a tie going up: 90.05 becomes 90.1 and the difference 0.1,
    // while 12.04 becomes 12.0 and the difference -78.0.
    QTest::newRow("cents at the tie") << u"90.05"_s << QString() << 90.1 << u"0.1"_s;
    QTest::newRow("nothing") << u"0"_s << QString() << 0.0 << u"-90.0"_s;
}

// The cash counted takes what every money box takes, is never below 0, and is stored as
// the report shows it.
void tst_DayCloseDialog::countedCash()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    QFETCH(QString, difference);
    withDialog(true, [&](CDayClosedlg *d) {
        QTest::mouseClick(PageControls::control<QLineEdit>(d, "counted"), Qt::LeftButton);
        // The two encodings agree only for plain ASCII text, which keyClicks can type. Chinese
        // characters and full-width digits are put in with insert, which still counts as an edit
        // of the field.
        if (QStringView(typed).toLatin1() == typed.toUtf8())
            QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), typed);
        else
            PageControls::control<QLineEdit>(d, "counted")->insert(typed);
        QCOMPARE(PageControls::control<QLabel>(d, "difference")->text(), difference);
        // With no valid amount the report has no line for the difference at all, instead of an
        // empty or zero one.
        QCOMPARE(value(d, u"差额(元)"_s), difference.isEmpty() ? u"<no 差额(元)>"_s : difference);
        QTest::mouseClick(PageControls::control<QPushButton>(d, "record"), Qt::LeftButton);
        // Recording gives the one refusal and no message when it succeeds.
        QCOMPARE(m_env->takeMessages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty()) {
            // After a refusal the cursor is back in the field and the typed text is still there,
            // so it can be corrected instead of typed again.
            QCOMPARE(d->focusWidget(), PageControls::control<QLineEdit>(d, "counted"));
            QCOMPARE(PageControls::control<QLineEdit>(d, "counted")->text(), typed);
        } else {
            const QString shown = QString::number(stored, 'f', 1);
            QVERIFY2(PageControls::control<QLabel>(d, "lastClose")->text().contains(u"实点 %1 元，差额 %2 元"_s.arg(shown, difference)),
                     qPrintable(PageControls::control<QLabel>(d, "lastClose")->text()));
        }
    });
    // A refused amount must leave no row behind, not even one with 0.
    QCOMPARE(m_env->scalar(u"select count(*) from 日结表"_s).toInt(), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty()) {
        QCOMPARE(m_env->scalar(u"select 实点现金 from 日结表"_s).toDouble(), stored);
        QCOMPARE(QString::number(m_env->scalar(u"select 差额 from 日结表"_s).toDouble(), 'f', 1), difference);
        // The difference is taken from the rounded amount: 90.05 typed gives 90.1 - 90.0, not
        // 0.05, so the three stored figures agree with each other.
        QCOMPARE(m_env->scalar(u"select 差额 from 日结表"_s).toDouble(), stored - 90.0);
    }
}

// Checks at a small and a large screen size that nothing is cut off. The pictures are written only
// when TAVO_PICTURES names a folder; the checks run either way.
void tst_DayCloseDialog::pictures()
{
    const QString folder = qEnvironmentVariable("TAVO_PICTURES");
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        // The page's new button is in view beside the others.
        m_page->resize(size.width(), size.height() - 90);
        // Lets the new size reach the layout before positions are read.
        QCoreApplication::processEvents();
        auto *button = m_page->findChild<QPushButton *>(u"dayclose"_s);
        // The button's place is translated into the page's coordinates, since its own position is
        // relative to its parent. The same is done for the dialog's controls below.
        const QRect at(button->mapTo(m_page.get(), QPoint(0, 0)), button->size());
        QVERIFY(m_page->rect().contains(at));
        QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(button->text()));
        if (!folder.isEmpty())
            m_page->grab().save(QDir(folder).filePath(u"records-%1x%2.png"_s.arg(size.width()).arg(size.height())));
        withDialog(true, [&](CDayClosedlg *d) {
            QTest::keyClicks(PageControls::control<QLineEdit>(d, "counted"), u"88.5"_s);
            // The dialog fills the screen's room at most.
            d->resize(qMin(size.width(), 1000), qMin(size.height() - 60, 680));
            // On 1024 x 768 the dialog becomes 1000 x 680, on 1920 x 1080 it becomes 1400 x 800.
            if (size.width() > 1500)
                d->resize(1400, 800);
            QCoreApplication::processEvents();
            const QImage image = d->grab().toImage();
            QVERIFY(!image.isNull());
            QVERIFY(image.width() <= size.width() && image.height() <= size.height());
            // The key figures are in view, not clipped.
            for (QWidget *w : std::initializer_list<QWidget *>{PageControls::control<QLabel>(d, "turnover"), PageControls::control<QLabel>(d, "expected"), PageControls::control<QLineEdit>(d, "counted"),
                                                               PageControls::control<QLabel>(d, "difference"), PageControls::control<QPushButton>(d, "record"), PageControls::control<QPushButton>(d, "print")}) {
                const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
                QVERIFY2(d->rect().contains(r), qPrintable(w->objectName()));
                // The field for the counted cash may be narrower than its size hint because a line
                // edit scrolls its text, whereas a label or button would lose part of it.
                QVERIFY(w->width() >= w->sizeHint().width() || w == PageControls::control<QLineEdit>(d, "counted"));
            }
            if (!folder.isEmpty())
                image.save(QDir(folder).filePath(u"dayclose-%1x%2.png"_s.arg(size.width()).arg(size.height())));
        });
    }
}

TAVO_TEST_MAIN(tst_DayCloseDialog)

#include "tst_dayclose_dialog.moc"
