// The ways of payment at the checkout, through the real ordering page and checkout dialog
// on a file and on a server: what the cashier types and presses, what the books keep per
// order, what the receipt (PDF and ESC/POS) and a reprint print, a checkout that never
// closed, an undone settle and a correction as the day close sees them.
#include "OrderingFixture.h"
#include "OrderingControls.h"

#include "BooksTool.h"
#include "Catalogue.h"
#include "DataSource.h"
#include "DayClose.h"
#include "DayClosedlg.h"
#include "DlgPrint.h"
#include "EscPosText.h"
#include "OrderBook.h"
#include "PdfText.h"
#include "PgServer.h"
#include "Printing.h"
#include "Receipt.h"

#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QSqlQuery>
#include <QTableWidget>

using namespace Qt::StringLiterals;

// Every test enters an order on the real page, settles it through checkout(), which runs a lambda
// while the modal dialog is up, and then reads the books back with its own SQL. init() gives each
// run a new fixture and turns the default printer into a PDF file; cleanup() fails a run that
// leaves a modal pending or a message untaken. START has to come before the page is used, because
// start() first decides where the books live and only then builds it. The server is shared by all
// tests, the fixture f by none.
class tst_CheckoutTenders : public QObject
{
    Q_OBJECT

private slots:
    // start() is called again for each server row on the same m_server, so the server is stopped
    // only here, after the last test function.
    void cleanupTestCase() { m_server.stop(); }
    void init();
    void cleanup();

    void payments_data();
    void payments();
    void keysAndTips();
    void refusedTenders();
    // backends() gives the test two rows, so its whole body runs once on the file and once on the
    // server. payments_data() fills its own backend column instead, since it crosses the backends
    // with its payment cases.
    void killedInCheckoutIsUnrecorded_data() { backends(); }
    void killedInCheckoutIsUnrecorded();
    void undoRemovesTenders_data() { backends(); }
    void undoRemovesTenders();
    void correctionShowsItsDifference_data() { backends(); }
    void correctionShowsItsDifference();
    void reprintAsPaid_data() { backends(); }
    void reprintAsPaid();
    void handOver_data() { backends(); }
    void handOver();

private:
    static void backends();
    // The fixture on the backend of the running row; false (skipped or failed) when none.
    bool start(const QString &backend);
    // Presses "结账打印" on the loaded order and runs body while the checkout is open.
    void checkout(const std::function<void(CDlgPrint &)> &body);
    // What the books keep for the order: "way|amount|received|change" per tender, in order.
    QStringList tendersOf(qint64 order) const;
    QString tableOf(qint64 order) const;
    qint64 lastOrder() const;
    // One path per fixture, so a later print replaces an earlier one. A test that wants to prove a
    // new print removes the file first.
    QString printed() const { return f->env.dir() + u"/printed.pdf"_s; }
    static QPushButton *way(CDlgPrint &d, const QString &name);

    PgServer m_server;
    // Tells START why start() returned false: with a text the row is skipped, while empty it is a
    // failure.
    QString m_skip;
    std::unique_ptr<OrderingFixture> f;
};

void tst_CheckoutTenders::backends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << u"file"_s;
    QTest::newRow("server") << u"server"_s;
}

// The fixture must exist before printed() is called, since the path lies in its directory. The
// printer handler keeps its own copy of the path and so does not reach through f when a print
// comes.
void tst_CheckoutTenders::init()
{
    f = std::make_unique<OrderingFixture>();
    const QString path = printed();
    Printing::setDefaultPrinterHandler([path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

// A failed QCOMPARE returns from cleanup() at once, so the printer handler is dropped before the
// checks. A fixture that is not reset because of such a return is replaced by the next init().
void tst_CheckoutTenders::cleanup()
{
    Printing::setDefaultPrinterHandler({});
    if (f) {
        QCOMPARE(f->env.pendingModals(), 0);
        QCOMPARE(f->env.takeMessages(), QStringList());
    }
    f.reset();
}

// On "server" the fixture's file is still the source of the books: it is copied to a new database
// and the DSN is pointed there. f->build() comes last on both backends, so the page is not built
// before the choice of books is made.
bool tst_CheckoutTenders::start(const QString &backend)
{
    if (backend == u"server"_s) {
        QString skip, failure;
        // Two texts come back on failure: skip decides between skipping and failing in START,
        // failure is only logged.
        if (!m_server.start(&skip, &failure)) {
            m_skip = skip;
            qWarning("%s", qPrintable(failure));
            return false;
        }
        // The fixture's books, prices and all, copied onto the server as the shop would.
        const QString url = m_server.createDatabase(u"tenders"_s);
        const BooksTool::Result copied = BooksTool::copy(BooksLocation::parse(f->env.dbPath(), QDir::currentPath()),
                                                         BooksLocation::parse(url, QDir::currentPath()));
        if (!copied.ok) {
            qWarning("%s", qPrintable(copied.message));
            return false;
        }
        DataSource::registerUserDsn(u"rovaze"_s, url, f->env.dir());
    }
    f->build();
    return true;
}

// A macro and not a function, because QSKIP and QFAIL return from the function they stand in;
// inside a helper they would leave only the helper and the test would run on without a page. The
// do/while makes it one statement that takes a semicolon.
#define START(backend)                                                                                                 \
    do {                                                                                                               \
        if (!start(backend)) {                                                                                         \
            if (!m_skip.isEmpty())                                                                                     \
                QSKIP(qPrintable(m_skip));                                                                             \
            QFAIL("the books were not made");                                                                          \
        }                                                                                                              \
    } while (false)

// A failed QVERIFY or QCOMPARE inside body leaves only body; the test is marked as failed but goes
// on with the lines after checkout(). The dialog is shown before body runs, so that clicks and
// keys reach visible controls.
void tst_CheckoutTenders::checkout(const std::function<void(CDlgPrint &)> &body)
{
    bool ran = false;
    f->env.onModal([&](QDialog *dialog) {
        ran = true;
        dialog->show();
        if (auto *d = qobject_cast<CDlgPrint *>(dialog))
            body(*d);
        return dialog->result();
    });
    // The dialog opens and ends within this click, so the handler has to be set before it. ran
    // then proves that a dialog came up; without that check a checkout that never opened would
    // skip all of body's checks unnoticed.
    f->click(1522);
    QVERIFY(ran);
}

// Rows whose way is '-' are left out: they hold an order's table but no payment. Amounts go
// through formatAmount, so 20 in cash on 16.0 due reads "现金|16.0|20.0|4.0". An order without
// tenders gives an empty list.
QStringList tst_CheckoutTenders::tendersOf(qint64 order) const
{
    QSqlQuery q = Database::run(*COrderBook().Connection(),
                                u"select [方式],[金额],[实收],[找零] from [收款表] where [单号]=? and [方式]<>'-' order by [编号]"_s,
                                {order});
    QStringList rows;
    while (q.next())
        rows << u"%1|%2|%3|%4"_s.arg(q.value(0).toString(), Catalogue::formatAmount(q.value(1).toDouble()),
                                     Catalogue::formatAmount(q.value(2).toDouble()),
                                     Catalogue::formatAmount(q.value(3).toDouble()));
    return rows;
}

// Unlike tendersOf() this also reads the '-' row, so the table is found for an order that has no
// tender. max() always yields one row; with nothing to read it is null and becomes an empty
// string.
QString tst_CheckoutTenders::tableOf(qint64 order) const
{
    QSqlQuery q = Database::run(*COrderBook().Connection(), u"select max([桌位]) from [收款表] where [单号]=?"_s, {order});
    return q.next() ? q.value(0).toString() : QString();
}

// The highest number in the books, 0 when there is none. It names the wanted order only until the
// next one is entered, so tests take it right after entering theirs.
qint64 tst_CheckoutTenders::lastOrder() const
{
    QSqlQuery q = Database::run(*COrderBook().Connection(), u"select max([编号]) from [主体表]"_s);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The button's id follows from the place in DefaultWays(): 银行卡 has index 3 and so id 3404. The
// text is compared as well, so that a changed order of the ways shows up as a warning with the
// name.
QPushButton *tst_CheckoutTenders::way(CDlgPrint &d, const QString &name)
{
    // The delivered ways in their order: 现金, 微信, 支付宝, 银行卡.
    const int index = CPayments::DefaultWays().indexOf(name);
    auto *b = d.findChild<QPushButton *>(QString::number(3401 + index));
    if (!b || !b->text().startsWith(name))
        qWarning("no button for %s", qPrintable(name));
    return b;
}

// Seven payment cases on two backends make fourteen rows. Each row holds the steps and all that
// must come of them: the books, the printed lines and the change.
void tst_CheckoutTenders::payments_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QList<int>>("quantities"); // slots 1..3 at 3.0, 10.0, 12.3
    QTest::addColumn<QStringList>("steps");     // "20@现金": type 20, press 现金; "@微信": press; "AA3"
    QTest::addColumn<QStringList>("tenders");   // way|amount|received|change, as the books keep them
    QTest::addColumn<QStringList>("lines");     // the receipt's payment lines, in order
    QTest::addColumn<QString>("change");        // the change box at the end
    for (const QString &backend : {u"file"_s, u"server"_s}) {
        // Puts the backend in front of the row's name, as in "file, two cards"; otherwise both
        // backends would have rows of the same name.
        const auto row = [&backend](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", qPrintable(backend), name);
        };
        // 16.0 due
        row("cash with change") << backend << QList<int>{2, 1, 0} << QStringList{u"20@现金"_s}
                                << QStringList{u"现金|16.0|20.0|4.0"_s}
                                << QStringList{u"应付：16.0 元"_s, u"实收：20.0 元"_s, u"找零：4.0 元"_s} << u"4.0"_s;
        // With nothing typed a way takes all that is still due: 2 x 3.0 + 1 x 10.0 = 16.0. A phone
        // payment is printed by its name, while cash alone, as in the row before, prints 实收 and
        // 找零.
        row("exact WeChat") << backend << QList<int>{2, 1, 0} << QStringList{u"@微信"_s}
                            << QStringList{u"微信|16.0|16.0|0.0"_s}
                            << QStringList{u"应付：16.0 元"_s, u"微信 16.0 元"_s} << u"0.0"_s;
        // 36.0 due: 20 in cash, the rest by Alipay
        row("cash 20 + Alipay rest") << backend << QList<int>{2, 3, 0} << QStringList{u"20@现金"_s, u"@支付宝"_s}
                                     << QStringList{u"现金|20.0|20.0|0.0"_s, u"支付宝|16.0|16.0|0.0"_s}
                                     << QStringList{u"应付：36.0 元"_s, u"现金 实收 20.0 元 找零 0.0 元"_s,
                                                    u"支付宝 16.0 元"_s}
                                     << u"0.0"_s;
        // 36.0 due on two cards
        row("two cards") << backend << QList<int>{2, 3, 0} << QStringList{u"30@银行卡"_s, u"@银行卡"_s}
                         << QStringList{u"银行卡|30.0|30.0|0.0"_s, u"银行卡|6.0|6.0|0.0"_s}
                         << QStringList{u"应付：36.0 元"_s, u"银行卡 30.0 元"_s, u"银行卡 6.0 元"_s} << u"0.0"_s;
        // 20.0 due over three guests: 6.7, 6.7 and the rest 6.6; the second pays 10 in cash
        row("AA of 3 over 20.0") << backend << QList<int>{0, 2, 0}
                                 << QStringList{u"AA3"_s, u"@微信"_s, u"10@现金"_s, u"@支付宝"_s}
                                 << QStringList{u"微信|6.7|6.7|0.0"_s, u"现金|6.7|10.0|3.3"_s, u"支付宝|6.6|6.6|0.0"_s}
                                 << QStringList{u"应付：20.0 元"_s, u"微信 6.7 元"_s, u"现金 实收 10.0 元 找零 3.3 元"_s,
                                                u"支付宝 6.6 元"_s}
                                 << u"3.3"_s;
        // 付清 after a phone payment: the rest in cash, exactly
        row("WeChat 10 + 付清") << backend << QList<int>{2, 1, 0} << QStringList{u"10@微信"_s, u"付清"_s}
                                << QStringList{u"微信|10.0|10.0|0.0"_s, u"现金|6.0|6.0|0.0"_s}
                                << QStringList{u"应付：16.0 元"_s, u"微信 10.0 元"_s, u"现金 实收 6.0 元 找零 0.0 元"_s}
                                << u"0.0"_s;
        // Nothing pressed: 实收 typed, as before ways of payment
        row("typed cash only") << backend << QList<int>{2, 1, 0} << QStringList{u"50@"_s}
                               << QStringList{u"现金|16.0|50.0|34.0"_s}
                               << QStringList{u"应付：16.0 元"_s, u"实收：50.0 元"_s, u"找零：34.0 元"_s} << u"34.0"_s;
    }
}

// One checkout is checked in three places: the tenders in the books, the text of the PDF, and the
// bytes for the receipt printer built from the same content.
void tst_CheckoutTenders::payments()
{
    QFETCH(QString, backend);
    QFETCH(QList<int>, quantities);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, tenders);
    QFETCH(QStringList, lines);
    QFETCH(QString, change);
    START(backend);
    f->click(1711);
    f->combo(1543)->setEditText(u"6号"_s);
    // Slots count from 1 and the list from 0: {2, 1, 0} puts 2 in slot 1, 1 in slot 2 and 0 in
    // slot 3.
    for (int slot = 1; slot <= 3; ++slot)
        f->setQty(slot, QString::number(quantities.at(slot - 1)));
    f->click(1030);
    f->clickOrder(0);
    const qint64 id = lastOrder();
    // Declared outside the lambda because the ESC/POS check needs it after the dialog has closed.
    Receipt::Content content;
    checkout([&](CDlgPrint &d) {
        auto *paid = d.findChild<QLineEdit *>(u"1278"_s);
        for (const QString &step : steps) {
            // "AA3" gives 3 guests. The number is asked for in a second modal dialog on top of the
            // open checkout, so its handler is set here, before the button is clicked.
            if (step.startsWith(u"AA"_s)) {
                const int guests = step.mid(2).toInt();
                f->env.onModal([guests](QDialog *dialog) {
                    auto *ask = qobject_cast<QInputDialog *>(dialog);
                    if (!ask)
                        return int(QDialog::Rejected);
                    ask->setIntValue(guests);
                    return int(QDialog::Accepted);
                });
                QTest::mouseClick(d.findChild<QPushButton *>(u"3423"_s), Qt::LeftButton);
                // The text is fixed to 20.0 over three guests: 6.7 and 6.7 leave 6.6. An AA row
                // with another sum or number of guests needs its own text here.
                QVERIFY2(d.findChild<QLabel *>(u"3421"_s)->text().contains(u"6.7 / 6.7 / 6.6"_s),
                         qPrintable(d.findChild<QLabel *>(u"3421"_s)->text()));
                continue;
            }
            if (step == u"付清"_s) {
                // Takes what is left in cash without typing: after 10.0 by WeChat on 16.0 due that
                // is 6.0, with no change.
                QTest::mouseClick(d.findChild<QPushButton *>(u"payExact"_s), Qt::LeftButton);
                continue;
            }
            // Splits at the '@': "20@现金" types 20 and presses 现金, "@微信" only presses, "50@" only
            // types.
            const QString typed = step.section(u'@', 0, 0);
            const QString name = step.section(u'@', 1);
            // keyClicks adds to what the box already holds. A second amount is therefore read
            // rightly only if taking a way has emptied the box.
            if (!typed.isEmpty())
                QTest::keyClicks(paid, typed);
            if (!name.isEmpty())
                QTest::mouseClick(way(d, name), Qt::LeftButton);
        }
        // Rows of one step are let through, because "50@" is among them and presses no way at all.
        QVERIFY(d.findChild<QLabel *>(u"3421"_s)->text().contains(u"已收齐"_s) || steps.size() == 1);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1053"_s), Qt::LeftButton); // 打印
        QVERIFY(QFile::exists(printed()));
        // While the change box is empty the dialog's own Change() is compared instead, so each
        // row's expected change is checked either way.
        QCOMPARE(d.findChild<QLineEdit *>(u"1279"_s)->text().isEmpty() ? d.Change() : d.findChild<QLineEdit *>(u"1279"_s)->text(),
                 change);
        // Read while the dialog is still open, after the print and before the closing click.
        content = d.ReceiptContent();
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton); // 关闭
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(tendersOf(id), tenders);
    QCOMPARE(tableOf(id), u"6号"_s);

    // The printed page: the payment lines in order, words as pdftotext splits them.
    const QString pdf = PdfText::layout(printed()).simplified().remove(u' ');
    // simplified() turned the page's line breaks into spaces and remove() took those out, so the
    // page is one string. The expected lines lose their spaces too: "应付：16.0 元" is looked for as
    // "应付：16.0元".
    QStringList compact;
    for (const QString &line : lines)
        compact << QString(line).remove(u' ');
    // missingInOrder() names what it did not find, so an empty string means that all lines are
    // there in the given order.
    QCOMPARE(PdfText::missingInOrder(pdf, compact), QString());
    // A receipt that lists its ways must not also carry a cash line of nothing, which would read
    // as if the guest had not paid.
    if (lines.size() > 1 && !lines.at(1).startsWith(u"实收"_s))
        QVERIFY2(!pdf.contains(u"实收：0"_s), qPrintable(pdf));
    // The same lines from the receipt printer's bytes.
    const EscPosText::Printed esc = EscPosText::read(Printing::escPosJob(Receipt::Document(content), 72.0, false));
    QStringList escLines;
    for (const QString &l : esc.lines)
        escLines << l.simplified().remove(u' ');
    // Here the lines are joined with line breaks, so an expected text has to stand whole on one
    // printed line.
    QCOMPARE(PdfText::missingInOrder(escLines.join(u'\n'), compact), QString());
}

void tst_CheckoutTenders::keysAndTips()
{
    START(u"file"_s);
    // The pairs are slot and quantity: 2 of slot 1 at 3.0 and 1 of slot 2 at 10.0.
    f->enterOrder(u"1号"_s, {{1, 2}, {2, 1}}); // 16.0
    f->clickOrder(0);
    const qint64 id = lastOrder();
    checkout([&](CDlgPrint &d) {
        // Shortcut keys work only in the active window; without this wait F10 and F9 could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const QStringList keys{u"F9"_s, u"F10"_s, u"F11"_s, u"F12"_s};
        for (int i = 0; i < 4; ++i) {
            QPushButton *b = d.findChild<QPushButton *>(QString::number(3401 + i));
            QVERIFY(b);
            QVERIFY2(b->text().contains(keys.at(i)) && b->toolTip().contains(keys.at(i)), qPrintable(b->toolTip()));
        }
        // 10 on WeChat by F10, the rest in cash by F9 with a 10 note: change 4.0.
        auto *paid = d.findChild<QLineEdit *>(u"1278"_s);
        QTest::keyClicks(paid, u"10"_s);
        auto *list = d.findChild<QListWidget *>(u"3420"_s);
        QTest::keyClick(paid, Qt::Key_F10);
        QTRY_COMPARE(list->count(), 1); // a button's key clicks it as a press shows
        // The count above has to reach 1 first. Typed earlier, this 10 could run into the one
        // before it and make 1010.
        QTest::keyClicks(paid, u"10"_s);
        QTest::keyClick(paid, Qt::Key_F9);
        QTRY_COMPARE(list->count(), 2);
        QCOMPARE(d.findChild<QLineEdit *>(u"1279"_s)->text(), u"4.0"_s);
        QTest::keyClick(&d, Qt::Key_Escape); // closing by Escape keeps them too
    });
    QCOMPARE(tendersOf(id), (QStringList{u"微信|10.0|10.0|0.0"_s, u"现金|6.0|10.0|4.0"_s}));
}

// What cannot be taken is said and nothing is added: more than is due on a phone, a way
// once everything is paid, a text that is no amount.
void tst_CheckoutTenders::refusedTenders()
{
    START(u"file"_s);
    f->enterOrder(u"1号"_s, {{1, 2}, {2, 1}}); // 16.0
    f->clickOrder(0);
    const qint64 id = lastOrder();
    checkout([&](CDlgPrint &d) {
        auto *paid = d.findChild<QLineEdit *>(u"1278"_s);
        auto *list = d.findChild<QListWidget *>(u"3420"_s);
        QTest::keyClicks(paid, u"20"_s);
        QTest::mouseClick(way(d, u"微信"_s), Qt::LeftButton);
        QCOMPARE(list->count(), 0);
        // takeMessages() also empties the list, so each refusal is checked by itself and cleanup()
        // finds nothing left.
        QCOMPARE(f->env.takeMessages(), QStringList{u"微信 收 20.0 元，多于还差的 16.0 元：找零只能找现金。"_s});
        // Makes "abc" the whole text of the box, whatever the refusal left in it.
        paid->clear();
        QTest::keyClicks(paid, u"abc"_s);
        QTest::mouseClick(way(d, u"支付宝"_s), Qt::LeftButton);
        QCOMPARE(list->count(), 0);
        QCOMPARE(f->env.takeMessages().size(), 1);
        paid->clear();
        // The box is empty, so the card takes the full 16.0 and nothing is due when 现金 is pressed
        // next.
        QTest::mouseClick(way(d, u"银行卡"_s), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        QTest::mouseClick(way(d, u"现金"_s), Qt::LeftButton);
        QCOMPARE(f->env.takeMessages(), QStringList{u"已经收齐，不用再收。"_s});
        QCOMPARE(list->count(), 1);
        // 重新收款 starts again.
        QTest::mouseClick(d.findChild<QPushButton *>(u"3422"_s), Qt::LeftButton);
        // The card tender is gone from the list, so 支付宝 can take the full 16.0 again. The books
        // must then show that one alone.
        QCOMPARE(list->count(), 0);
        QTest::mouseClick(way(d, u"支付宝"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
    });
    QCOMPARE(tendersOf(id), QStringList{u"支付宝|16.0|16.0|0.0"_s});
}

// The program dies with the checkout open: the order is settled, its table kept, no tender;
// the day close counts it as cash and lists it as 未记收款.
void tst_CheckoutTenders::killedInCheckoutIsUnrecorded()
{
    QFETCH(QString, backend);
    START(backend);
    f->enterOrder(u"9号"_s, {{1, 2}, {2, 1}}); // 16.0
    f->clickOrder(0);
    const qint64 killed = lastOrder();
    // The lambda returns without 打印 or 关闭, so the pressed WeChat tender is known to the dialog
    // only and must not turn up in the books.
    checkout([&](CDlgPrint &d) {
        QTest::mouseClick(way(d, u"微信"_s), Qt::LeftButton);
        // never closed: the modal run ends with the process
    });
    f->enterOrder(u"3号"_s, {{2, 1}}); // 10.0 by WeChat
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QTest::mouseClick(way(d, u"微信"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
    });
    // Checked after a second order has been settled and closed, so its closing must not have
    // written the first one's tender either.
    QCOMPARE(tendersOf(killed), QStringList());
    QCOMPARE(tableOf(killed), u"9号"_s);

    CDayClosedlg dialog(COrderBook().Connection(), true);
    dialog.show();
    const DayFigures &fig = dialog.Figures();
    QCOMPARE(fig.unrecorded.size(), size_t(1));
    QCOMPARE(fig.unrecorded.front().number, killed);
    QCOMPARE(fig.unrecorded.front().table, u"9号"_s);
    // The 16.0 is the unrecorded order counted as cash; the 10.0 by WeChat does not belong in the
    // drawer.
    QCOMPARE(fig.cashExpected, 16.0);
    QCOMPARE(dialog.findChild<QLabel *>(u"expected"_s)->text(), u"16.0"_s);
    // 备用金 goes into what the drawer should hold.
    QTest::keyClicks(dialog.findChild<QLineEdit *>(u"3450"_s), u"200"_s);
    QCOMPARE(dialog.findChild<QLabel *>(u"expected"_s)->text(), u"216.0"_s);
    // 16.0 of takings and 200 of 备用金 make 216.0, so 215 counted is 1.0 short and the difference is
    // negative.
    QTest::keyClicks(dialog.findChild<QLineEdit *>(u"counted"_s), u"215"_s);
    QCOMPARE(dialog.findChild<QLabel *>(u"difference"_s)->text(), u"-1.0"_s);
    QString details;
    auto *table = dialog.findChild<QTableWidget *>(u"details"_s);
    // Joins the cells row by row with one space between them. A cell without an item gives a null
    // pointer and is passed over.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->item(r, c))
                details += table->item(r, c)->text() + u' ';
    QVERIFY2(details.contains(u"未记收款"_s) && details.contains(u"9号 %1"_s.arg(killed)), qPrintable(details));
    QString report;
    auto *left = dialog.findChild<QTableWidget *>(u"report"_s);
    for (int r = 0; r < left->rowCount(); ++r)
        for (int c = 0; c < left->columnCount(); ++c)
            if (left->item(r, c))
                report += left->item(r, c)->text() + u' ';
    // Each text spans neighbouring cells: "微信 1 10.0" is the way, the number of payments and the
    // amount.
    QVERIFY2(report.contains(u"微信 1 10.0"_s) && report.contains(u"现金 1 16.0"_s) && report.contains(u"备用金(元) 200.0"_s),
             qPrintable(report));
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"record"_s), Qt::LeftButton);
    // What is kept as 应有现金 includes 备用金, so 216.0 and not 16.0.
    QSqlQuery q = Database::run(*COrderBook().Connection(), u"select [应有现金],[实点现金],[差额] from [日结表]"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 216.0);
    QCOMPARE(q.value(2).toDouble(), -1.0);
}

// Tenders printed on the receipt go with "撤销结账": the order is open, nothing of it paid.
void tst_CheckoutTenders::undoRemovesTenders()
{
    QFETCH(QString, backend);
    START(backend);
    f->enterOrder(u"2号"_s, {{1, 2}, {2, 1}});
    f->clickOrder(0);
    const qint64 id = lastOrder();
    checkout([&](CDlgPrint &d) {
        // 6 in cash leaves 10.0 of the 16.0 for 支付宝.
        QTest::keyClicks(d.findChild<QLineEdit *>(u"1278"_s), u"6"_s);
        QTest::mouseClick(way(d, u"现金"_s), Qt::LeftButton);
        QTest::mouseClick(way(d, u"支付宝"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1053"_s), Qt::LeftButton);
        // Read while the dialog is still open: printing alone has already put the tenders in the
        // books, so the undo has something to remove.
        QCOMPARE(tendersOf(id), (QStringList{u"现金|6.0|6.0|0.0"_s, u"支付宝|10.0|10.0|0.0"_s}));
        // The answer has to be ready before the click, since the question comes up within it.
        f->env.answerNext(QMessageBox::Yes);
        QTest::mouseClick(d.findChild<QPushButton *>(u"undoSettle"_s), Qt::LeftButton);
        QCOMPARE(f->env.takeMessages().size(), 1);
        QVERIFY(!d.isVisible());
    });
    // Counts every row of the order, with the '-' row that tendersOf() hides, so its table must be
    // gone as well.
    QSqlQuery q = Database::run(*COrderBook().Connection(), u"select count(*) from [收款表] where [单号]=?"_s, {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(COrderBook().IsOpen(id));
    // Settled again, by WeChat this time: only that is kept.
    f->clickOrder(0);
    checkout([&](CDlgPrint &d) {
        QTest::mouseClick(way(d, u"微信"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
    });
    QCOMPARE(tendersOf(id), QStringList{u"微信|16.0|16.0|0.0"_s});
    // "删除记录" takes them with the order.
    QVERIFY(COrderBook().DeleteSettled(id));
    QSqlQuery gone = Database::run(*COrderBook().Connection(), u"select count(*) from [收款表] where [单号]=?"_s, {id});
    QVERIFY(gone.next());
    QCOMPARE(gone.value(0).toInt(), 0);
}

// "修改记录" keeps the tenders; the day close says what the correction left unpaid.
void tst_CheckoutTenders::correctionShowsItsDifference()
{
    QFETCH(QString, backend);
    START(backend);
    f->enterOrder(u"4号"_s, {{1, 2}, {2, 1}}); // 16.0
    f->clickOrder(0);
    const qint64 id = lastOrder();
    checkout([&](CDlgPrint &d) {
        QTest::mouseClick(way(d, u"微信"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
    });
    // The form is indexed by slot: 3 x 3.0 + 1 x 10.0 = 19.0, the total given to Correct().
    // Against the 16.0 paid this leaves 3.0.
    OrderForm form;
    form.qty[1] = 3;
    form.price[1] = 3.0;
    form.qty[2] = 1;
    form.price[2] = 10.0;
    QVERIFY(COrderBook().Correct(id, form, u"小王"_s, 19.0));
    QCOMPARE(tendersOf(id), QStringList{u"微信|16.0|16.0|0.0"_s});
    const DayFigures fig = CDayClose(COrderBook().Connection()).Read(QDate::currentDate(), QString(), CDayClose::ReadNames());
    QCOMPARE(fig.differences.size(), size_t(1));
    QCOMPARE(fig.differences.front().Text(), u"修改后应收与已收差 3.0 元"_s);
    // The missing 3.0 is reported as a difference but not expected in the drawer, as nobody paid
    // it in cash.
    QCOMPARE(fig.cashExpected, 0.0);
    // The same text has to reach the report's rows, in whichever section it stands.
    bool said = false;
    for (const ReportSection &s : CDayClose::Report(fig, std::nullopt, std::nullopt))
        for (const auto &row : s.rows)
            for (const ReportCell &c : row)
                said = said || c.text == u"修改后应收与已收差 3.0 元"_s;
    QVERIFY(said);
}

// "补打小票" prints the table, the tenders, the cash and the change as they were, marked.
void tst_CheckoutTenders::reprintAsPaid()
{
    QFETCH(QString, backend);
    START(backend);
    f->enterOrder(u"8号"_s, {{2, 3}, {1, 2}}); // 36.0
    f->clickOrder(0);
    const qint64 id = lastOrder();
    checkout([&](CDlgPrint &d) {
        QTest::keyClicks(d.findChild<QLineEdit *>(u"1278"_s), u"50"_s);
        QTest::mouseClick(way(d, u"现金"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
    });
    // With the file gone, the page read below can only come from the reprint.
    QFile::remove(printed());
    CDlgPrint reprint;
    // Find() is dereferenced unchecked, so the order must be in the books. The dialog is shown
    // directly and not from the page, so checkout() and its handler play no part.
    reprint.SetReprint(*COrderBook().Find(id));
    reprint.show();
    QCOMPARE(reprint.findChild<QLineEdit *>(u"table"_s)->text(), u"8号"_s);
    // A reprint shows what was paid and takes nothing new, so the ways cannot be pressed.
    QVERIFY(!way(reprint, u"微信"_s)->isEnabled());
    QTest::mouseClick(reprint.findChild<QPushButton *>(u"1053"_s), Qt::LeftButton);
    const QString pdf = PdfText::layout(printed()).simplified().remove(u' ');
    // The 36.0 due and the 50 received come back from the books, and 50.0 - 36.0 gives the 14.0
    // change.
    QCOMPARE(PdfText::missingInOrder(pdf, {u"桌号：8号"_s, u"【补打】"_s, u"应付：36.0元"_s, u"实收：50.0元"_s,
                                           u"找零：14.0元"_s, u"补打时间："_s}),
             QString());
    reprint.close();
    QCOMPARE(tendersOf(id), QStringList{u"现金|36.0|50.0|14.0"_s}); // a reprint writes nothing
}

// "交班" from the ordering page: the clerk's orders since their last 交班, cash expected,
// counted and the difference, printed and kept; the second shift starts where the first
// ended; 日结报表 lists both.
void tst_CheckoutTenders::handOver()
{
    QFETCH(QString, backend);
    START(backend);
    // Enters an order, if dishes are given, and settles the last one in the list; with no dishes
    // it settles the order that is already open there. An empty typed text lets the way take all
    // that is due.
    const auto settle = [this](std::initializer_list<std::pair<int, int>> dishes, const QString &typed, const QString &name) {
        if (dishes.size() > 0)
            f->enterOrder(u"1号"_s, dishes);
        // The newest open order (or the one left open).
        f->clickOrder(OrderingControls::orderList(f->page)->GetItemCount() - 1);
        checkout([&](CDlgPrint &d) {
            QTest::keyClicks(d.findChild<QLineEdit *>(u"1278"_s), typed);
            QTest::mouseClick(way(d, name), Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
        });
    };
    // A table opened now and still eating at the 交班: the next shift settles it.
    f->enterOrder(u"7号"_s, {{2, 2}}); // 20.0
    settle({{1, 2}, {2, 1}}, u"20"_s, u"现金"_s); // 16.0, change 4.0
    settle({{2, 1}}, QString(), u"微信"_s);        // 10.0
    // Runs one 交班: the expected cash is read before anything is typed, the difference after the
    // counted sum is in. Both are carried out of the handler and compared once the dialog is over.
    const auto handOver = [this](const QString &counted, const QString &expected, const QString &difference) {
        auto *button = f->page->findChild<QPushButton *>(u"3490"_s);
        QVERIFY(button && button->isVisibleTo(f->page.get()));
        QVERIFY(button->toolTip().contains(u"F12"_s));
        bool opened = false;
        QString shownExpected, shownDifference;
        f->env.onModal([&](QDialog *d) {
            opened = true;
            d->show();
            shownExpected = d->findChild<QLabel *>(u"3481"_s)->text();
            QTest::keyClicks(d->findChild<QLineEdit *>(u"3483"_s), counted);
            shownDifference = d->findChild<QLabel *>(u"3484"_s)->text();
            QTest::mouseClick(d->findChild<QPushButton *>(u"3486"_s), Qt::LeftButton);
            return d->result();
        });
        // Removed before each 交班, so the second cannot pass on the page of the first.
        QFile::remove(printed());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(shownExpected, expected);
        QCOMPARE(shownDifference, difference);
        const QString pdf = PdfText::layout(printed()).simplified().remove(u' ');
        QCOMPARE(PdfText::missingInOrder(pdf, {u"交班小王"_s, u"应有现金(元)"_s + expected, u"收款方式"_s}), QString());
    };
    // The drawer should hold 16.0, not the 20 handed over, because 4.0 went back as change. With
    // 15 counted 1.0 is missing.
    handOver(u"15"_s, u"16.0"_s, u"-1.0"_s);
    QSqlQuery q = Database::run(*COrderBook().Connection(),
                                u"select [营业员],[单数],[营业额],[其它收款],[应有现金],[实点现金],[差额] from [交班表] order by [编号]"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"小王"_s);
    // Two orders, 16.0 + 10.0 = 26.0, of which 10.0 was not cash. 7号 is still open and counts in
    // neither figure.
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toDouble(), 26.0);
    QCOMPARE(q.value(3).toDouble(), 10.0);
    QCOMPARE(q.value(4).toDouble(), 16.0);
    QCOMPARE(q.value(6).toDouble(), -1.0);
    // Ends the select before the second shift writes to the same table, so no reader is left open
    // on it.
    q.finish();

    // The next shift: only what came after.
    QTest::qWait(1100); // the first shift took the whole second it ended in
    settle({{1, 1}}, QString(), u"现金"_s); // 3.0
    // Only 7号 may be left in the list, since the next settle() takes whatever stands last.
    QCOMPARE(OrderingControls::orderList(f->page)->GetItemCount(), 1);
    settle({}, QString(), u"现金"_s); // 7号's 20.0, opened in the first shift
    // 3.0 + 20.0 = 23.0: an order belongs to the shift in which it is settled, not the one in
    // which it was opened.
    handOver(u"23"_s, u"23.0"_s, u"0.0"_s);
    // Newest first, so the first row is the second shift.
    QSqlQuery second = Database::run(*COrderBook().Connection(),
                                     u"select [单数],[应有现金],[差额] from [交班表] order by [编号] desc"_s);
    QVERIFY(second.next());
    QCOMPARE(second.value(0).toInt(), 2);
    QCOMPARE(second.value(1).toDouble(), 23.0);
    QCOMPARE(second.value(2).toDouble(), 0.0);
    second.finish();

    CDayClosedlg day(COrderBook().Connection(), true);
    day.show();
    // Stays 0 when no section has that title, so a missing section fails the comparison below as
    // well.
    int listed = 0;
    for (const ReportSection &s : day.Sections())
        if (s.title == u"本日交班记录"_s)
            listed = int(s.rows.size());
    QCOMPARE(listed, 2);
}

// The moc file has to be included after the class, because a Q_OBJECT class defined in a .cpp has
// its meta-object code there; without it the test would not link.
TAVO_TEST_MAIN(tst_CheckoutTenders)
#include "tst_checkout_tenders.moc"
