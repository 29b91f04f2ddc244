// "收款方式设置": the ways of payment kept in the books, each change one transaction, a way
// used kept (hidden, never removed), cash always first; the checkout offers what it lists.

#include "AdminFixture.h"
#include "OrderBook.h"
#include "PageControls.h"
#include "Payment.h"
#include "PaymentWaysdlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Each test starts on books of its own, works the dialog by mouse clicks and then reads the stored
// table back, so a change that shows on screen but never reaches the books fails.
class tst_PaymentWays : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changes_data();
    void changes();
    void usedWayIsHiddenNotRemoved();
    void olderBooksGetTheDeliveredWays();

private:
    // Lists the stored ways in order, a hidden one with "-" after its name. The inner select sorts
    // first so that the names are joined in that order; 编号 settles equal 次序. Skipping empty parts
    // makes an empty table an empty list rather than one empty name.
    QStringList inBooks() const
    {
        return m_fx->env.scalar(u"select group_concat(名称 || case 隐藏 when 1 then '-' else '' end, ',') from "
                                "(select * from 收款方式表 order by 次序, 编号)"_s)
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    }
    // A failed check inside act returns from act alone, not from the test, so the lines after the
    // call still run.
    void inDialog(const std::function<void(QDialog *)> &act)
    {
        QVERIFY(m_fx->open(3460, [&](QDialog *d) {
            QVERIFY(qobject_cast<CPaymentWaysdlg *>(d));
            act(d);
        }));
    }
    static QListWidget *list(const QDialog *d) { return PageControls::control<QListWidget>(d, 3461); }
    // Finds the row by its whole shown text, so a hidden way must be asked for with its （已隐藏）
    // suffix. Exactly one match is required: a missing or doubled row fails here instead of
    // clicking the wrong one.
    static void pick(QDialog *d, const QString &shown)
    {
        const auto found = list(d)->findItems(shown, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(shown));
        QTest::mouseClick(list(d)->viewport(), Qt::LeftButton, {}, list(d)->visualItemRect(found.front()).center());
    }
    static void press(QDialog *d, int id) { QTest::mouseClick(PageControls::control<QPushButton>(d, id), Qt::LeftButton); }

    std::unique_ptr<AdminFixture> m_fx;
};

void tst_PaymentWays::init()
{
    m_fx = std::make_unique<AdminFixture>();
    // Takes what was said while the fixture started, so that later checks see only the test's own
    // messages.
    m_fx->env.takeMessages();
}

void tst_PaymentWays::cleanup()
{
    // A message box the test did not expect and take itself fails it here.
    QCOMPARE(m_fx->env.takeMessages(), QStringList());
    m_fx.reset();
}

void tst_PaymentWays::changes_data()
{
    QTest::addColumn<QString>("choose"); // the way chosen first, or none
    QTest::addColumn<QString>("typed");  // the name typed, or null
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("books"); // the list after ("-": hidden)
    QTest::addColumn<QString>("said");      // the message, if any
    const QStringList delivered{u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行卡"_s};
    QTest::newRow("add") << QString() << u"美团"_s << 3463 << (QStringList(delivered) << u"美团"_s) << QString();
    QTest::newRow("add taken") << QString() << u"微信"_s << 3463 << delivered << u"已有收款方式“微信”，请换一个名称！"_s;
    // Two spaces count as no name, so the typed text is not taken as it stands.
    QTest::newRow("add empty") << QString() << u"  "_s << 3463 << delivered << u"请填入收款方式的名称！"_s;
    QTest::newRow("rename") << u"银行卡"_s << u"刷卡"_s << 3464 << QStringList{u"现金"_s, u"微信"_s, u"支付宝"_s, u"刷卡"_s}
                            << QString();
    QTest::newRow("up") << u"支付宝"_s << QString() << 3465 << QStringList{u"现金"_s, u"支付宝"_s, u"微信"_s, u"银行卡"_s}
                        << QString();
    // 微信 is second, right behind cash, so moving it up must change nothing and say nothing.
    QTest::newRow("up stops after cash") << u"微信"_s << QString() << 3465 << delivered << QString();
    QTest::newRow("down") << u"微信"_s << QString() << 3466 << QStringList{u"现金"_s, u"支付宝"_s, u"微信"_s, u"银行卡"_s}
                          << QString();
    QTest::newRow("hide") << u"支付宝"_s << QString() << 3467 << QStringList{u"现金"_s, u"微信"_s, u"支付宝-"_s, u"银行卡"_s}
                          << QString();
    QTest::newRow("remove unused") << u"银行卡"_s << QString() << 3468 << QStringList{u"现金"_s, u"微信"_s, u"支付宝"_s}
                                   << u"确定删除收款方式“银行卡”吗？"_s;
    QTest::newRow("cash stays") << u"现金"_s << QString() << 3467 << delivered << u"现金总在最前，不能改名、移动、隐藏或删除。"_s;
    QTest::newRow("nothing chosen") << QString() << QString() << 3466 << delivered << u"请先在左边选择一个收款方式！"_s;
}

void tst_PaymentWays::changes()
{
    QFETCH(QString, choose);
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(QStringList, books);
    QFETCH(QString, said);
    inDialog([&](QDialog *d) {
        if (!choose.isEmpty())
            pick(d, choose);
        // Null means leave the field alone, which is not the same as empty: the "add empty" row
        // does type its two spaces.
        if (!typed.isNull()) {
            auto *name = PageControls::control<QLineEdit>(d, 3462);
            name->setText(typed); // as the input method puts Chinese in
        }
        // The answer has to be waiting before the click, because the question comes up while the
        // click is being handled. Removing is the one button here that asks.
        if (button == 3468)
            m_fx->env.answerNext(QMessageBox::Yes);
        press(d, button);
        QCOMPARE(m_fx->env.takeMessages(), said.isEmpty() ? QStringList() : QStringList{said});
    });
    QCOMPARE(inBooks(), books);
    // What the checkout offers: the shown ways, cash first.
    QStringList shown;
    // Drops the hidden names from the expected list: 现金, 微信, 支付宝-, 银行卡 leaves 现金, 微信, 银行卡 for the
    // checkout.
    for (const QString &b : books)
        if (!b.endsWith(u'-'))
            shown << b;
    QCOMPARE(CPayments(COrderBook().Connection()).ShownWays(), shown);
}

void tst_PaymentWays::usedWayIsHiddenNotRemoved()
{
    // A settled order paid by WeChat.
    m_fx->env.exec(u"insert into 主体表 (时间, 桌号, 合计) values ('2026-12-01 10:00:00', '小王', 12.0)"_s);
    // The order just inserted has the highest number, as nothing else writes to these books in
    // between.
    const qint64 id = m_fx->env.scalar(u"select max(编号) from 主体表"_s).toLongLong();
    QVERIFY(CPayments(COrderBook().Connection()).Record({id, u"1号"_s, {{u"微信"_s, 12.0, 12.0, 0.0}}, u"小王"_s,
                                                         QDateTime::currentDateTime()}));
    inDialog([&](QDialog *d) {
        pick(d, u"微信"_s);
        // Yes is not enough for a used way: the question comes first, then the refusal, and the
        // row stays in the list to be picked again below.
        m_fx->env.answerNext(QMessageBox::Yes);
        press(d, 3468);
        QCOMPARE(m_fx->env.takeMessages(), (QStringList{u"确定删除收款方式“微信”吗？"_s,
                                                        u"这个收款方式已经收过款，不能删除，可以隐藏。"_s}));
        pick(d, u"微信"_s);
        press(d, 3467);
        // The row keeps its place but its text changes, and the same button 3467 now offers to
        // show the way again.
        QVERIFY(list(d)->findItems(u"微信（已隐藏）"_s, Qt::MatchExactly).size() == 1);
        QCOMPARE(PageControls::control<QPushButton>(d, 3467)->text(), u"显示"_s);
    });
    QCOMPARE(inBooks(), (QStringList{u"现金"_s, u"微信-"_s, u"支付宝"_s, u"银行卡"_s}));
    // Hiding leaves the recorded payment as it was, still under the way's name.
    QCOMPARE(m_fx->env.scalar(u"select 方式 from 收款表 where 单号=%1"_s.arg(id)).toString(), u"微信"_s);
}

// Books without the table must still work: the checkout falls back on the default ways, and after
// the dialog has been open the table is there again with those ways in order, none hidden.
void tst_PaymentWays::olderBooksGetTheDeliveredWays()
{
    m_fx->env.exec(u"drop table 收款方式表"_s);
    QCOMPARE(CPayments(COrderBook().Connection()).ShownWays(), CPayments::DefaultWays());
    inDialog([&](QDialog *d) {
        QCOMPARE(list(d)->count(), 4);
    });
    QCOMPARE(inBooks(), CPayments::DefaultWays());
}

TAVO_TEST_MAIN(tst_PaymentWays)
#include "tst_paymentways.moc"
