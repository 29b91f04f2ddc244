// "桌台设置": the shop's tables kept in the books, each change one transaction, and the
// ordering page following them.

#include "ADDdlg.h"
#include "AdminFixture.h"
#include "JIBENdlg.h"
#include "Operator.h"
#include "Pages.h"
#include "TableBook.h"
#include "TablePanel.h"
#include "TableSetupdlg.h"
#include "PageControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

const QStringList kDelivered{u"1号"_s, u"2号"_s, u"3号"_s, u"4号"_s,  u"5号"_s,  u"6号"_s, u"7号"_s,
                             u"8号"_s, u"9号"_s, u"10号"_s, u"11号"_s, u"12号"_s, u"外卖"_s};

// The dialog's list of tables and its name box, found as a person finds them.
QListWidget *tableList(const QDialog *d) { return PageControls::control<QListWidget>(d, 1901); }
QLineEdit *nameBox(const QDialog *d) { return PageControls::control<QLineEdit>(d, 1902); }

QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QStringList items(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

// The delivered list with one change.
QStringList with(std::function<void(QStringList &)> change)
{
    QStringList names = kDelivered;
    change(names);
    return names;
}

} // namespace

class tst_TableSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changes_data();
    void changes();
    void failedChangeLeavesTheList_data();
    void failedChangeLeavesTheList();
    void olderBooksGetTheDeliveredTables();
    void openOrdersFollowTheirTables();

private:
    // The names in the books, in their order.
    QStringList inBooks() const
    {
        return m_fx->env.scalar(u"select group_concat(桌名, ',') from (select 桌名 from 桌台表 order by 次序, 编号)"_s)
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    }
    // Every row as stored: 编号:桌名:次序.
    QString rows() const
    {
        return m_fx->env.scalar(u"select group_concat(编号 || ':' || 桌名 || ':' || 次序, ',') from "
                                "(select * from 桌台表 order by 编号)"_s)
            .toString();
    }
    // Opens "桌台设置" and acts in it.
    void inDialog(const std::function<void(CTableSetupdlg *)> &act)
    {
        QVERIFY(m_fx->open(1811, [&](QDialog *d) {
            auto *dialog = qobject_cast<CTableSetupdlg *>(d);
            QVERIFY(dialog);
            act(dialog);
        }));
    }
    static void pick(CTableSetupdlg *d, const QString &name)
    {
        const auto found = tableList(d)->findItems(name, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(name));
        QTest::mouseClick(tableList(d)->viewport(), Qt::LeftButton, {}, tableList(d)->visualItemRect(found.front()).center());
        QCOMPARE(tableList(d)->currentItem()->text(), name);
    }

    std::unique_ptr<AdminFixture> m_fx;
    std::unique_ptr<CJIBENdlg> m_records;
    std::unique_ptr<CADDdlg> m_ordering;
};

void tst_TableSetup::init()
{
    m_fx = std::make_unique<AdminFixture>();
    Operator::set(u"小王"_s);
    // The ordering page of the same program, wired as the program wires it.
    m_records = std::make_unique<CJIBENdlg>();
    m_ordering = std::make_unique<CADDdlg>();
    Pages::linkOrdering(m_ordering.get(), m_records.get(), nullptr);
    m_fx->page->SetEvents(m_ordering->Events());
    m_fx->env.takeMessages();
}

void tst_TableSetup::cleanup()
{
    m_ordering.reset();
    m_records.reset();
    m_fx.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_TableSetup::changes_data()
{
    QTest::addColumn<QString>("choose");  // the table chosen in the list first, or none
    QTest::addColumn<QString>("typed");   // the name typed, or null to leave the edit as it is
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");      // to a question, when one is asked
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("after");

    const int add = 1903, rename = 1904, up = 1905, down = 1906, remove = 1907;
    QTest::newRow("add") << QString() << u"13号"_s << add << 0 << QStringList() << with([](QStringList &l) { l << u"13号"_s; });
    QTest::newRow("add without the blanks around")
        << QString() << u"  楼上 包间 "_s << add << 0 << QStringList() << with([](QStringList &l) { l << u"楼上 包间"_s; });
    QTest::newRow("add a name taken") << QString() << u"5号"_s << add << 0
                                      << QStringList{u"已有桌台“5号”，请换一个名称！"_s} << kDelivered;
    QTest::newRow("add a name taken, but for blanks") << u"2号"_s << u" 外卖"_s << add << 0
                                                      << QStringList{u"已有桌台“外卖”，请换一个名称！"_s} << kDelivered;
    QTest::newRow("add nothing") << QString() << u"   "_s << add << 0 << QStringList{u"请填入桌台名称！"_s} << kDelivered;
    QTest::newRow("add a name too long") << QString() << u"一二三四五六七八九十一"_s << add << 0
                                         << QStringList{u"“请填入不多于20个的字符。”"_s} << kDelivered;
    QTest::newRow("rename") << u"外卖"_s << u"打包"_s << rename << 0 << QStringList()
                            << with([](QStringList &l) { l.last() = u"打包"_s; });
    QTest::newRow("rename to its own name") << u"3号"_s << QString() << rename << 0 << QStringList() << kDelivered;
    QTest::newRow("rename to a name taken") << u"外卖"_s << u"1号"_s << rename << 0
                                            << QStringList{u"已有桌台“1号”，请换一个名称！"_s} << kDelivered;
    QTest::newRow("rename with none chosen") << QString() << u"打包"_s << rename << 0
                                             << QStringList{u"请先在左边选择一个桌台！"_s} << kDelivered;
    QTest::newRow("up") << u"外卖"_s << QString() << up << 0 << QStringList() << with([](QStringList &l) { l.swapItemsAt(11, 12); });
    QTest::newRow("up from the top") << u"1号"_s << QString() << up << 0 << QStringList() << kDelivered;
    QTest::newRow("down") << u"1号"_s << QString() << down << 0 << QStringList() << with([](QStringList &l) { l.swapItemsAt(0, 1); });
    QTest::newRow("down from the end") << u"外卖"_s << QString() << down << 0 << QStringList() << kDelivered;
    QTest::newRow("move with none chosen") << QString() << QString() << down << 0
                                           << QStringList{u"请先在左边选择一个桌台！"_s} << kDelivered;
    const QString question = u"确定删除桌台“3号”吗？"_s;
    QTest::newRow("remove") << u"3号"_s << QString() << remove << int(QMessageBox::Yes) << QStringList{question}
                            << with([](QStringList &l) { l.removeAt(2); });
    QTest::newRow("remove, answered no") << u"3号"_s << QString() << remove << int(QMessageBox::No) << QStringList{question}
                                         << kDelivered;
}

void tst_TableSetup::changes()
{
    QFETCH(QString, choose);
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(int, answer);
    QFETCH(QStringList, said);
    QFETCH(QStringList, after);

    CTablePanel *panel = m_ordering->TablePanel();
    QCOMPARE(panel->Names(), kDelivered);
    const QString before = rows();
    QStringList shown;
    inDialog([&](CTableSetupdlg *d) {
        QCOMPARE(listed(tableList(d)), kDelivered);
        if (!choose.isEmpty())
            pick(d, choose);
        if (!typed.isNull())
            type(nameBox(d), typed);
        if (answer != 0)
            m_fx->env.answerNext(QMessageBox::StandardButton(answer));
        click(d, button);
        shown = listed(tableList(d));
    });
    QCOMPARE(m_fx->env.takeMessages(), said);
    QCOMPARE(inBooks(), after);
    QCOMPARE(shown, after);
    // The ordering page follows at once: its panel and its table box.
    QCOMPARE(panel->Names(), after);
    QCOMPARE(panel->ButtonCount(), after.size());
    QCOMPARE(items(m_ordering->findChild<QComboBox *>(u"1543"_s)), after);
    if (after == kDelivered)
        QCOMPARE(rows(), before); // refused or a move beyond the end: nothing written
    // A till started later reads the same list.
    QCOMPARE(CTableBook(Database::open(m_fx->env.dbPath())).Names(), after);
}

void tst_TableSetup::failedChangeLeavesTheList_data()
{
    QTest::addColumn<QString>("trigger"); // makes the change's last write fail
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("button");

    // Moving 外卖 up renumbers every table; the last of those writes (12号) fails.
    QTest::newRow("move") << u"before update of 次序 on 桌台表 when new.编号 = 12"_s << u"外卖"_s << QString() << 1905;
    QTest::newRow("add") << u"before insert on 桌台表"_s << QString() << u"13号"_s << 1903;
    QTest::newRow("rename") << u"before update of 桌名 on 桌台表"_s << u"2号"_s << u"二号"_s << 1904;
    QTest::newRow("remove") << u"before delete on 桌台表"_s << u"2号"_s << QString() << 1907;
}

void tst_TableSetup::failedChangeLeavesTheList()
{
    QFETCH(QString, trigger);
    QFETCH(QString, choose);
    QFETCH(QString, typed);
    QFETCH(int, button);

    // The list as the dialog makes it, then a fault in the books.
    inDialog([](CTableSetupdlg *) {});
    const QString before = rows();
    m_fx->env.exec(u"create trigger 桌台故障 %1 begin select raise(abort, '桌台写入失败'); end"_s.arg(trigger));
    inDialog([&](CTableSetupdlg *d) {
        if (!choose.isEmpty())
            pick(d, choose);
        if (!typed.isNull())
            type(nameBox(d), typed);
        m_fx->env.answerNext(QMessageBox::Yes);
        click(d, button);
        QCOMPARE(listed(tableList(d)), kDelivered);
    });
    const QStringList said = m_fx->env.takeMessages();
    QVERIFY2(said.join(u'\n').contains(u"桌台写入失败"_s), qPrintable(said.join(u'\n')));
    QCOMPARE(rows(), before);
    QCOMPARE(m_ordering->TablePanel()->Names(), kDelivered);
}

void tst_TableSetup::olderBooksGetTheDeliveredTables()
{
    // Books from before the list: the ordering page shows the delivered tables without
    // writing anything.
    m_fx->env.exec(u"drop table 桌台表"_s);
    m_ordering = std::make_unique<CADDdlg>();
    Pages::linkOrdering(m_ordering.get(), m_records.get(), nullptr);
    m_fx->page->SetEvents(m_ordering->Events());
    QCOMPARE(m_ordering->TablePanel()->Names(), kDelivered);
    QCOMPARE(m_fx->env.scalar(u"select count(*) from sqlite_master where name='桌台表'"_s).toInt(), 0);

    // The dialog makes the list as new books have it, and changes it.
    inDialog([](CTableSetupdlg *d) {
        QCOMPARE(listed(tableList(d)), kDelivered);
        type(nameBox(d), u"门口"_s);
        click(d, 1903);
    });
    QCOMPARE(m_fx->env.takeMessages(), QStringList());
    QCOMPARE(inBooks(), kDelivered + QStringList{u"门口"_s});
    QCOMPARE(m_ordering->TablePanel()->Names(), kDelivered + QStringList{u"门口"_s});
}

void tst_TableSetup::openOrdersFollowTheirTables()
{
    // Open orders at 外卖 and 5号.
    for (const QString &table : {u"外卖"_s, u"5号"_s}) {
        m_fx->env.exec(u"insert into 主体表 (时间, 桌号, 扁肉数量, 扁肉单价, 其它5数量, 其它6数量, 合计) "
                       "values ('2026-12-31 12:00:00', '小王', 2, 3.0, 1, 1, 0)"_s);
        m_fx->env.exec(u"insert into PASSWORD (USER, PASSWORD, ID) values ('%1', (select max(编号) from 主体表), '')"_s.arg(table));
    }
    m_ordering = std::make_unique<CADDdlg>();
    Pages::linkOrdering(m_ordering.get(), m_records.get(), nullptr);
    m_fx->page->SetEvents(m_ordering->Events());
    CTablePanel *panel = m_ordering->TablePanel();
    QCOMPARE(panel->ButtonCount(), 13);

    // 外卖 is called 打包 from now on, 5号 goes: their orders stand at the end as they are.
    inDialog([&](CTableSetupdlg *d) {
        pick(d, u"外卖"_s);
        type(nameBox(d), u"打包"_s);
        click(d, 1904);
        pick(d, u"5号"_s);
        m_fx->env.answerNext(QMessageBox::Yes);
        click(d, 1907);
        // The next one is chosen, ready for the next change.
        QCOMPARE(tableList(d)->currentItem()->text(), u"6号"_s);
    });
    QCOMPARE(m_fx->env.takeMessages(), QStringList{u"确定删除桌台“5号”吗？"_s});
    QStringList names;
    for (const auto &t : panel->Tables())
        names << t.name + (t.orders.empty() ? QString() : u"*"_s) + (t.known ? QString() : u"?"_s);
    QCOMPARE(names, (QStringList{u"1号"_s, u"2号"_s, u"3号"_s, u"4号"_s, u"6号"_s, u"7号"_s, u"8号"_s, u"9号"_s,
                                 u"10号"_s, u"11号"_s, u"12号"_s, u"打包"_s, u"外卖*?"_s, u"5号*?"_s}));
}

TAVO_TEST_MAIN(tst_TableSetup)
#include "tst_tablesetup.moc"
