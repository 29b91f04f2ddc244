/*
 * Exercises the administrator's dialogs for the shop name, the phone number and the captions of
 * the menu and expense groups, together with the profile entries they write. One table-driven test
 * takes each dialog through cancelling, confirming and reopening; two more try the length limit of
 * a caption, first while typing and then on confirming. Controls are reached by number while the
 * dialog is up, inside the lambda given to open, and the stored result is read back from section
 * xxx of the profile.
 */
#include "AdminFixture.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The marker stands for a key that was never written, which keeps it apart from a key stored with
// an empty text.
QString stored(const QString &key) { return Profile::GetProfileString(u"xxx"_s, key, u"<unset>"_s); }

} // namespace

class tst_ShopDetails : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = std::make_unique<AdminFixture>(); }
    void cleanup()
    {
        // The fixture has to go first, since its view is a top-level widget too; whatever remains
        // after that was left behind by a dialog.
        m_fx.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void dialogs_data();
    void dialogs();
    void captionTyping_data();
    void captionTyping();
    void storedCaptionOverTheLimitIsRefused_data();
    void storedCaptionOverTheLimitIsRefused();

private:
    std::unique_ptr<AdminFixture> m_fx;
};

void tst_ShopDetails::dialogs_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("labels");
    // The lists edits, keys, defaults and, when not empty, typed run in parallel: entry i of each
    // belongs to the same field.
    QTest::addColumn<QList<int>>("edits");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QStringList>("typed"); // empty: "确定" without changes

    const QStringList menuKeys = {u"fenlei1"_s, u"fenlei2"_s, u"fenlei3"_s, u"fenlei4"_s};
    const QStringList menuDefaults = {u"分类1"_s, u"粉面类"_s, u"炖罐类"_s, u"分类4"_s};
    const QStringList menuLabels = {u"菜单分类设置"_s, u"分类名称一："_s, u"分类名称二："_s, u"分类名称三："_s, u"分类名称四："_s};
    const QStringList expenseKeys = {u"zhichu1"_s, u"zhichu2"_s, u"zhichu3"_s, u"zhichu4"_s};
    const QStringList expenseDefaults = {u"小吃原料"_s, u"分类2"_s, u"分类3"_s, u"分类4"_s};
    const QStringList expenseLabels = {u"支出分类设置"_s, u"支出分类一："_s, u"支出分类二："_s, u"支出分类三："_s, u"支出分类四："_s};

    QTest::newRow("shop name as offered") << 1801 << u"更改店铺名称"_s << QStringList{u"请输入店铺名称："_s} << QList<int>{1547}
                                          << QStringList{u"dpname"_s} << QStringList{u"柳塘巷餐饮管理系统"_s} << QStringList();
    QTest::newRow("shop name typed") << 1801 << u"更改店铺名称"_s << QStringList{u"请输入店铺名称："_s} << QList<int>{1547}
                                     << QStringList{u"dpname"_s} << QStringList{u"柳塘巷餐饮管理系统"_s}
                                     << QStringList{u"鹿鸣小吃店 Deer Cry Snack Bar, Liutang Lane No. 12"_s};
    // The phone number is offered empty, and confirming it unchanged must still write the key, so
    // an empty text replaces the "<unset>" marker.
    QTest::newRow("phone as offered") << 1711 << u"更改店铺名称"_s << QStringList{u"请输入店铺电话："_s} << QList<int>{1552}
                                      << QStringList{u"dpdh"_s} << QStringList{QString()} << QStringList();
    QTest::newRow("phone typed") << 1711 << u"更改店铺名称"_s << QStringList{u"请输入店铺电话："_s} << QList<int>{1552}
                                 << QStringList{u"dpdh"_s} << QStringList{QString()} << QStringList{u"0591-8765 4321"_s};
    QTest::newRow("menu groups as offered") << 1804 << u"Dialog"_s << menuLabels << QList<int>{1754, 1755, 1756, 1757}
                                            << menuKeys << menuDefaults << QStringList();
    // The emptied second caption must be stored as empty and come back empty at the next opening,
    // instead of falling back to 粉面类.
    QTest::newRow("menu groups typed, one emptied")
        << 1804 << u"Dialog"_s << menuLabels << QList<int>{1754, 1755, 1756, 1757} << menuKeys << menuDefaults
        << QStringList{u"点心类"_s, QString(), u"Soups & co"_s, u"饭菜"_s};
    QTest::newRow("expense groups as offered") << 1805 << u"Dialog"_s << expenseLabels << QList<int>{1758, 1759, 1760, 1761}
                                               << expenseKeys << expenseDefaults << QStringList();
    QTest::newRow("expense groups typed")
        << 1805 << u"Dialog"_s << expenseLabels << QList<int>{1758, 1759, 1760, 1761} << expenseKeys << expenseDefaults
        << QStringList{u"原料"_s, u"房租水电"_s, u"工资"_s, u"杂项"_s};
}

// Pre-filled from a fresh profile with the defaults; "确定" writes every key and confirms,
// "取消" writes nothing and says nothing.
void tst_ShopDetails::dialogs()
{
    QFETCH(int, button);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, edits);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, defaults);
    QFETCH(QStringList, typed);
    // Only a list without entries means "as offered"; a list that holds an empty text still counts
    // as typed.
    const QStringList expected = typed.isEmpty() ? defaults : typed;

    // Cancelling comes first, while the profile is still unwritten. That way "<unset>" proves that
    // nothing was stored, and the confirming pass finds the defaults in the fields again.
    for (const bool accept : {false, true}) {
        QVERIFY(m_fx->open(button, [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), caption);
            QStringList shown;
            for (const QLabel *label : d->findChildren<QLabel *>())
                shown << label->text();
            // Compared as a whole list, so the order of the labels and any extra label count as
            // well as their texts.
            QCOMPARE(shown, labels);
            for (int i = 0; i < edits.size(); ++i) {
                QCOMPARE(control<QLineEdit>(d, edits[i])->text(), defaults[i]);
                if (!typed.isEmpty())
                    type(control<QLineEdit>(d, edits[i]), typed[i]);
            }
            // Control 1 is "确定" and control 2 is "取消".
            click(d, accept ? 1 : 2);
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(m_fx->env.takeMessages(), accept ? QStringList{u"设置成功!"_s} : QStringList());
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored(keys[i]), accept ? expected[i] : u"<unset>"_s);
    }

    // The next opening shows what was stored.
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        // For the rows with typed texts this shows that the dialog reads the profile and not just
        // its defaults. It is cancelled, so the store stays as it is.
        for (int i = 0; i < edits.size(); ++i)
            QCOMPARE(control<QLineEdit>(d, edits[i])->text(), expected[i]);
        click(d, 2);
    }));
}

void tst_ShopDetails::captionTyping_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // A Chinese character takes two bytes and a Latin one takes one, so six Chinese characters
    // fill the 12 bytes exactly.
    QTest::newRow("six Chinese") << 1804 << 1754 << u"fenlei1"_s << u"一二三四五六"_s << u"一二三四五六"_s;
    // The seventh character would make 14 bytes and is dropped, while the six before it stay.
    QTest::newRow("seven Chinese") << 1804 << 1757 << u"fenlei4"_s << u"一二三四五六七"_s << u"一二三四五六"_s;
    QTest::newRow("twelve Latin") << 1805 << 1759 << u"zhichu2"_s << u"abcdefghijkl"_s << u"abcdefghijkl"_s;
    QTest::newRow("thirteen Latin") << 1805 << 1761 << u"zhichu4"_s << u"abcdefghijklm"_s << u"abcdefghijkl"_s;
    // The five letters and three Chinese characters make 11 bytes. The fourth would make 13, so it
    // is refused whole although one byte is still free.
    QTest::newRow("mixed, a Chinese one byte short") << 1804 << 1755 << u"fenlei2"_s << u"abcde一二三四"_s
                                                     << u"abcde一二三"_s;
    // Here 1 + 5 × 2 makes 11 bytes as well, but the closing letter needs just one more and fits.
    QTest::newRow("mixed, a Latin after it") << 1805 << 1758 << u"zhichu1"_s << u"a一二三四五x"_s << u"a一二三四五x"_s;
}

// A caption takes 12 bytes of the double-byte code page; typing past it is refused.
void tst_ShopDetails::captionTyping()
{
    QFETCH(int, button);
    QFETCH(int, edit);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        type(control<QLineEdit>(d, edit), typed);
        QCOMPARE(control<QLineEdit>(d, edit)->text(), kept);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    // The field never held more than the limit, so confirming succeeds without the prompt about
    // the length.
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(stored(key), kept);
}

void tst_ShopDetails::storedCaptionOverTheLimitIsRefused_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("edit");
    // One row for each of the two dialogs, at different positions in them.
    QTest::newRow("menu group 3") << 1804 << u"fenlei3"_s << 1756;
    QTest::newRow("expense group 1") << 1805 << u"zhichu1"_s << 1758;
}

// A caption that reaches the edit past its limit stops "确定" with the standard prompt and
// the focus on it; once shortened, the dialog closes.
void tst_ShopDetails::storedCaptionOverTheLimitIsRefused()
{
    QFETCH(int, button);
    QFETCH(QString, key);
    QFETCH(int, edit);
    const QString tooLong = u"七个中文字太长"_s;
    // Seven Chinese characters make 14 bytes. They are written straight to the profile, since
    // typing would stop at six.
    Profile::WriteProfileString(u"xxx"_s, key, tooLong);
    QVERIFY(m_fx->open(button, [&](QDialog *d) {
        auto *e = control<QLineEdit>(d, edit);
        // The stored text arrives uncut: the limit acts on typing and on confirming, not on
        // filling the field.
        QCOMPARE(e->text(), tooLong);
        click(d, 1);
        QVERIFY(d->isVisible());
        // Taken here so that the refusal is not mixed up with the confirmation expected after the
        // dialog has closed.
        QCOMPARE(m_fx->env.takeMessages(), QStringList{u"“请填入不多于12个的字符。”"_s});
        QCOMPARE(d->focusWidget(), e);
        // The refused click must not have touched the stored value.
        QCOMPARE(stored(key), tooLong);
        // Puts the cursor at the end without a selection, so that Backspace removes one character,
        // from 14 bytes to 12, and not the whole text.
        e->end(false);
        QTest::keyClick(e, Qt::Key_Backspace);
        click(d, 1);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"设置成功!"_s});
    QCOMPARE(stored(key), u"七个中文字太"_s);
}

TAVO_TEST_MAIN(tst_ShopDetails)

#include "tst_shopdetails.moc"
