// "换桌", "并单" and "分单" of open orders through the real widgets, on the file and on a
// server: what each writes in 主体表, 暂存表, PASSWORD and the change record, column by
// column; refusals when another till got to the order first; "撤销结账" after a split.

#include "OrderingFixture.h"
#include "OrderingControls.h"
#include "PageControls.h"

#include "BooksLocation.h"
#include "BooksTool.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "DataSource.h"
#include "Database.h"
#include "MoveDialogs.h"
#include "OrderBook.h"
#include "PgServer.h"
#include "BooksEvents.h"
#include "ScreenSize.h"
#include "TablePanel.h"
#include "TestFail.h"
#include "addcd2.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

using Row = QVariantMap;

// A dialog answered through the seam, shown and laid out as a person sees it.
void shown(QDialog *d)
{
    d->show();
    if (!QTest::qWaitForWindowExposed(d))
        failTest(u"the dialog never showed"_s);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return qAbs(x - y) < 1e-9;
    return a.toString() == b.toString();
}

} // namespace

class tst_Moves;
using MovesStep = std::function<void(tst_Moves *)>;
Q_DECLARE_METATYPE(MovesStep)

class tst_Moves : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { m_server.stop(); }
    void cleanup();

    void movesAreWhole_data();
    void movesAreWhole();
    void refusedWhenChangedElsewhere_data();
    void refusedWhenChangedElsewhere();
    void joinRefusesADishAtTwoPrices();
    void undoSettleAfterSplitRestoresIt();
    void notesAndKitchenFollowTheMove_data();
    void notesAndKitchenFollowTheMove();
    void joinedNotesAreCutAsTheNoteDialogCounts();
    void pictures_data();
    void pictures();

public:
    // Fresh books of the backend with known prices, and the pages on them.
    void freshBooks(const QString &backend);
    // Enters the two orders every case starts with: A at 5号 (3 扁肉, 1 蒸饺, extra dishes
    // worth 10.5, a deduction of 1.5) and B at 8号 (1 扁肉, 2 水饺, extras worth 4.0, 0.5 off).
    void enterBoth();
    void enterA();
    void enterB();
    void pick(std::initializer_list<std::tuple<int, int, QString>> quantities);
    // "备注" of slot (0: "整单备注") typed through the note dialog.
    void note(int slot, const QString &text);
    // What the books keep of an order's notes and of what its kitchen was sent, "位置:备注"
    // and "位置:数量:备注" by place.
    QStringList notesOf(qint64 id) const;
    QStringList sentOf(qint64 id) const;
    // A person's click on a row of a list, and on a button.
    static void clickRow(QAbstractItemView *list, int row, int column = 0);
    void press(int id) const;
    // Answers "分单": two 扁肉, the first extra group's slot 1 and the second's slot 2, to 9号.
    static std::function<int(QDialog *)> splitHandler();
    void load(qint64 id) const;
    // The menu of a table on the overview, asked for by the right button or the menu key,
    // and a click on its item.
    void tableMenu(const QString &table, int item, bool byKey);
    qint64 idAt(const QString &table) const;

    QList<Row> rows(const QString &table, const QString &where) const;
    Row row(const QString &table, const QString &where) const
    {
        const QList<Row> r = rows(table, where);
        return r.size() == 1 ? r.first() : Row();
    }
    // Every row of the tables a move writes.
    QStringList dump() const;
    // after holds what before held, column by column, but for changes.
    static void expectRow(const Row &before, const Row &after, const Row &changes);
    std::vector<ChangeEntry> changes() const
    {
        return CChangeLog(Database::open(booksPath())).List(QDate::currentDate(), QDate::currentDate().addDays(1));
    }
    QString booksPath() const { return m_database.isEmpty() ? f->env.dbPath() : m_server.url(m_database); }
    QString q(const QString &name) const { return u"\""_s + name + u"\""_s; }

    std::unique_ptr<OrderingFixture> f;
    PgServer m_server;
    QString m_database;
    bool m_template = false;
    int m_runs = 0;
    qint64 m_a = 0, m_b = 0;
    bool m_notes = false; // enterA and enterB type notes
};

void tst_Moves::cleanup()
{
    f.reset();
    if (!m_database.isEmpty())
        m_server.dropDatabase(m_database);
    m_database.clear();
}

void tst_Moves::freshBooks(const QString &backend)
{
    f.reset();
    if (!m_database.isEmpty())
        m_server.dropDatabase(m_database);
    m_database.clear();
    f = std::make_unique<OrderingFixture>();
    // Known prices of the extra dishes: first group slot 1 = 4.0, second group slot 2 = 2.5.
    const QString extraPrices[2] = {
        u"update 单价表 set 单价1=4.0 where 编号=(select min(编号) from 单价表)"_s,
        u"update 单价表 set 单价2=2.5 where 编号=(select max(编号) from 单价表)"_s};
    if (backend == u"file"_s) {
        for (const QString &sql : extraPrices)
            f->env.exec(sql);
    } else {
        const QString model = u"movesmodel"_s;
        if (!m_template) {
            const BooksTool::Result made =
                BooksTool::init(BooksLocation::parse(m_server.createDatabase(model), QDir::currentPath()));
            QVERIFY2(made.ok, qPrintable(made.message));
            m_server.exec(model, u"update \"单价表\" set \"单价1\"=3.0, \"单价2\"=10.0, \"单价3\"=12.3 where \"编号\"="
                                 "(select \"编号\" from \"单价表\" order by \"编号\" desc limit 1 offset 1)"_s);
            for (const QString &sql : extraPrices)
                m_server.exec(model, Database::serverSql(sql));
            m_template = true;
        }
        m_database = u"moves%1"_s.arg(++m_runs);
        m_server.exec(u"tavo"_s, u"create database \"%1\" template \"%2\""_s.arg(m_database, model));
        DataSource::registerUserDsn(u"rovaze"_s, m_server.url(m_database), f->env.dir());
    }
    CChangeLog::SetActor([] { return u"小王"_s; });
    f->build();
    f->page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->page.get()));
}

void tst_Moves::pick(std::initializer_list<std::tuple<int, int, QString>> quantities)
{
    const QList<std::tuple<int, int, QString>> wanted(quantities);
    f->env.onModal([wanted](QDialog *d) {
        auto *picker = qobject_cast<Caddcd2 *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        for (const auto &[group, slot, text] : wanted)
            OrderingControls::pickerSlot(picker, group, slot).qty->setEditText(text);
        picker->findChild<QPushButton *>(u"1"_s)->click();
        return d->result();
    });
    f->click(1553);
}

void tst_Moves::enterA()
{
    f->click(1711);
    f->combo(1543)->setEditText(u"5号"_s);
    f->setQty(1, u"3"_s);
    f->setQty(2, u"1"_s);
    pick({{1, 1, u"2"_s}, {2, 2, u"1"_s}});
    f->price(38)->setText(u"1.5"_s);
    if (m_notes) {
        note(1, u"不要辣"_s);
        note(2, u"少盐"_s);
        note(0, u"打包"_s);
    }
    f->click(1030);
    m_a = idAt(u"5号"_s);
}

void tst_Moves::enterB()
{
    f->click(1711);
    f->combo(1543)->setEditText(u"8号"_s);
    f->setQty(1, u"1"_s);
    f->setQty(3, u"2"_s);
    pick({{1, 1, u"1"_s}});
    f->price(38)->setText(u"0.5"_s);
    if (m_notes) {
        note(1, u"少盐"_s);
        note(3, u"加蛋"_s);
    }
    f->click(1030);
    m_b = idAt(u"8号"_s);
}

void tst_Moves::note(int slot, const QString &text)
{
    if (slot > 0)
        QTest::mouseClick(f->qty(slot)->lineEdit(), Qt::LeftButton);
    f->env.onModal([text](QDialog *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>())
            box->setChecked(false);
        d->findChild<QLineEdit *>(u"3506"_s)->setText(text);
        QTest::mouseClick(d->findChild<QPushButton *>(u"3507"_s), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(f->button(slot > 0 ? 3501 : 3502), Qt::LeftButton);
    QCOMPARE(f->env.pendingModals(), 0);
}

QStringList tst_Moves::notesOf(qint64 id) const
{
    QStringList out;
    for (const Row &r : rows(u"点菜备注表"_s, u"\"单号\"=%1"_s.arg(id)))
        out << u"%1:%2"_s.arg(r.value(u"位置"_s).toInt(), 2, 10, QChar(u'0')).arg(r.value(u"备注"_s).toString());
    out.sort();
    return out;
}

QStringList tst_Moves::sentOf(qint64 id) const
{
    QStringList out;
    for (const Row &r : rows(u"厨房已送表"_s, u"\"单号\"=%1"_s.arg(id)))
        out << u"%1:%2:%3"_s.arg(r.value(u"位置"_s).toInt(), 3, 10, QChar(u'0'))
                   .arg(r.value(u"数量"_s).toInt())
                   .arg(r.value(u"备注"_s).toString());
    out.sort();
    return out;
}

void tst_Moves::enterBoth()
{
    enterA();
    enterB();
    QVERIFY(m_a > 0 && m_b > m_a);
    QCOMPARE(f->env.takeMessages(), QStringList());
}

qint64 tst_Moves::idAt(const QString &table) const
{
    CReportList *list = OrderingControls::orderList(f->page);
    for (int r = list->GetItemCount() - 1; r >= 0; --r) {
        if (list->GetItemText(r, 0) == table)
            return list->GetItemData(r);
    }
    return 0;
}

void tst_Moves::clickRow(QAbstractItemView *list, int row, int column)
{
    const QModelIndex index = list->model()->index(row, column);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void tst_Moves::press(int id) const
{
    QPushButton *b = f->button(id);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(QString::number(id)));
    QTest::mouseClick(b, Qt::LeftButton);
}

void tst_Moves::load(qint64 id) const
{
    CReportList *list = OrderingControls::orderList(f->page);
    const int r = list->FindItemData(id);
    QVERIFY(r >= 0);
    clickRow(list, r, 2);
    QCOMPARE(f->page->State().LoadedId(), id);
}

void tst_Moves::tableMenu(const QString &table, int item, bool byKey)
{
    QPushButton *tile = f->page->TablePanel()->Button(table);
    QVERIFY2(tile && tile->isVisible(), qPrintable(table));
    if (byKey) {
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Menu);
    } else {
        const QPoint at = tile->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile->mapToGlobal(at));
        QApplication::sendEvent(tile, &event);
    }
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *action = menu->findChild<QAction *>(QString::number(item));
    QVERIFY2(action, qPrintable(QString::number(item)));
    const QPointer<QMenu> shownMenu(menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // The item acts once the menu has let go of the click, and the menu goes.
    QTRY_VERIFY(!QApplication::activePopupWidget() && !shownMenu);
    QCoreApplication::processEvents();
}

QList<Row> tst_Moves::rows(const QString &table, const QString &where) const
{
    QList<Row> out;
    const QString name = u"tst-moves-read"_s;
    {
        const bool server = !m_database.isEmpty();
        QSqlDatabase db = QSqlDatabase::addDatabase(server ? u"QPSQL"_s : u"QSQLITE"_s, name);
        if (server)
            BooksLocation::parse(booksPath(), QDir::currentPath()).configure(db);
        else
            db.setDatabaseName(booksPath());
        if (!db.open())
            failTest(u"cannot open the books"_s);
        QSqlQuery query(db);
        if (!query.exec(u"select * from \"%1\" where %2 order by 1"_s.arg(table, where)))
            failTest(u"cannot read %1: %2"_s.arg(table, query.lastError().text()));
        while (query.next()) {
            Row r;
            for (int i = 0; i < query.record().count(); ++i) {
                const QString field = query.record().fieldName(i);
                if (field != u"rowid"_s)
                    r.insert(field, query.value(i));
            }
            out << r;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QStringList tst_Moves::dump() const
{
    QStringList out;
    for (const QString &table : {u"主体表"_s, u"暂存表"_s, u"PASSWORD"_s, u"操作记录表"_s}) {
        for (const Row &r : rows(table, u"1=1"_s)) {
            QStringList cells{table};
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + u'=' + it.value().toString();
            out << cells.join(u'|');
        }
    }
    return out;
}

void tst_Moves::expectRow(const Row &before, const Row &after, const Row &changes)
{
    if (after.isEmpty())
        failTest(u"the row is gone"_s);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QVariant wanted = changes.contains(it.key()) ? changes.value(it.key()) : before.value(it.key());
        if (!sameValue(it.value(), wanted))
            failTest(u"column %1: %2, wanted %3"_s.arg(it.key(), it.value().toString(), wanted.toString()));
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!after.contains(it.key()))
            failTest(u"no column %1"_s.arg(it.key()));
    }
}

void tst_Moves::movesAreWhole_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<MovesStep>("act");
    for (const char *b : {"file", "server"}) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s: 换桌 typed", b) << backend << u"move"_s << MovesStep([](tst_Moves *t) {
            t->load(t->m_a);
            t->f->env.onModal([](QDialog *d) {
                shown(d);
                auto *box = d->findChild<QComboBox *>(u"3611"_s);
                box->setFocus();
                QTest::keyClicks(box, u"7"_s);
                QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
                return d->result();
            });
            t->press(3601);
        });
        QTest::addRow("%s: 换桌 on the overview", b) << backend << u"move"_s << MovesStep([](tst_Moves *t) {
            t->load(t->m_a);
            t->tableMenu(u"7号"_s, 3651, false);
        });
        QTest::addRow("%s: 并单 in the list", b) << backend << u"join"_s << MovesStep([](tst_Moves *t) {
            t->load(t->m_a);
            const qint64 into = t->m_b;
            t->f->env.onModal([into](QDialog *d) {
                shown(d);
                auto *list = d->findChild<CReportList *>(u"3621"_s);
                const int r = list->FindItemData(into);
                if (r < 0)
                    return int(QDialog::Rejected);
                clickRow(list, r, 3);
                QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
                return d->result();
            });
            t->press(3602);
        });
        QTest::addRow("%s: 并单 on the overview", b) << backend << u"join"_s << MovesStep([](tst_Moves *t) {
            t->load(t->m_a);
            t->tableMenu(u"8号"_s, 3652, true);
        });
        QTest::addRow("%s: 分单", b) << backend << u"split"_s << MovesStep([](tst_Moves *t) {
            t->load(t->m_a);
            t->f->env.onModal(splitHandler());
            t->press(3603);
        });
        QTest::addRow("%s: 分单 from its table's menu", b) << backend << u"split"_s << MovesStep([](tst_Moves *t) {
            t->f->env.onModal(splitHandler());
            t->tableMenu(u"5号"_s, 3655, false);
        });
    }
}

std::function<int(QDialog *)> tst_Moves::splitHandler()
{
    return [](QDialog *d) {
                shown(d);
                auto *dialog = qobject_cast<CSplitdlg *>(d);
                auto *table = d->findChild<QTableWidget *>(u"3631"_s);
                const auto line = [dialog](int group, int slot) {
                    for (size_t i = 0; i < dialog->Lines().size(); ++i) {
                        if (dialog->Lines()[i].group == group && dialog->Lines()[i].slot == slot)
                            return int(i);
                    }
                    return -1;
                };
                // Two 扁肉, the first group's slot 1 once, the second group's slot 2 once.
                for (auto [group, slot, times] : {std::tuple{0, 1, 2}, std::tuple{1, 1, 1}, std::tuple{2, 2, 1}}) {
                    const int r = line(group, slot);
                    if (r < 0)
                        return int(QDialog::Rejected);
                    for (int i = 0; i < times; ++i)
                        clickRow(table, r, 0);
                }
                auto *box = d->findChild<QComboBox *>(u"3635"_s);
                box->setEditText(QString());
                box->setFocus();
                QTest::keyClicks(box, u"9"_s);
                QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
                return d->result();
    };
}

void tst_Moves::movesAreWhole()
{
    QFETCH(QString, backend);
    QFETCH(QString, kind);
    QFETCH(MovesStep, act);
    if (backend == u"server"_s)
        REQUIRE_PG(m_server);
    freshBooks(backend);
    if (QTest::currentTestFailed())
        return;
    enterBoth();
    if (QTest::currentTestFailed())
        return;
    const QString a = QString::number(m_a), b = QString::number(m_b);
    const Row orderA = row(u"主体表"_s, u"\"编号\"=%1"_s.arg(a));
    const Row orderB = row(u"主体表"_s, u"\"编号\"=%1"_s.arg(b));
    const Row firstA = row(u"暂存表"_s, u"\"桌号\"='%1'"_s.arg(a));
    const Row firstB = row(u"暂存表"_s, u"\"桌号\"='%1'"_s.arg(b));
    const QString keyA = firstA.value(u"编号"_s).toString(), keyB = firstB.value(u"编号"_s).toString();
    const Row secondA = row(u"暂存表"_s, u"\"桌号\"='z%1'"_s.arg(keyA));
    const Row secondB = row(u"暂存表"_s, u"\"桌号\"='z%1'"_s.arg(keyB));
    QCOMPARE(orderA.value(u"其它5"_s).toDouble(), 10.5);
    QCOMPARE(orderB.value(u"其它5"_s).toDouble(), 4.0);
    QVERIFY(!secondA.isEmpty() && !secondB.isEmpty());
    QCOMPARE(changes().size(), size_t(0));
    const MenuNames &names = f->page->Names();

    act(this);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(f->page->State().mode, COrderingState::Mode::Idle);
    CReportList *list = OrderingControls::orderList(f->page);
    const std::vector<ChangeEntry> log = changes();
    const auto panelOrders = [this](const QString &table) {
        for (const CTablePanel::Table &t : f->page->TablePanel()->Tables()) {
            if (t.name == table)
                return t.orders;
        }
        return std::vector<qint64>();
    };

    if (kind == u"move"_s) {
        // Number, time, clerk, dishes and extra dishes as they were; the marker names 7号.
        expectRow(orderA, row(u"主体表"_s, u"\"编号\"=%1"_s.arg(a)), {});
        expectRow(firstA, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(keyA)), {});
        expectRow(secondA, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(secondA.value(u"编号"_s).toString())), {});
        QCOMPARE(rows(u"PASSWORD"_s, u"\"PASSWORD\"='%1'"_s.arg(a)), (QList<Row>{{{u"USER"_s, u"7号"_s}, {u"PASSWORD"_s, a}, {u"ID"_s, QString()}}}));
        QCOMPARE(list->GetItemText(list->FindItemData(m_a), 0), u"7号"_s);
        QCOMPARE(panelOrders(u"7号"_s), std::vector<qint64>{m_a});
        QVERIFY(panelOrders(u"5号"_s).empty());
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log[0].action, u"换桌"_s);
        QCOMPARE(log[0].who, u"小王"_s);
        QCOMPARE(log[0].row, m_a);
        QCOMPARE(*log[0].amountBefore, 28.0);
        QCOMPARE(*log[0].amountAfter, 28.0);
        QCOMPARE(log[0].Differences(names.main, SlotNames()), u"换桌 5号 → 7号"_s);
    } else if (kind == u"join"_s) {
        // B holds both; A, its marker and its pair are gone.
        expectRow(orderB, row(u"主体表"_s, u"\"编号\"=%1"_s.arg(b)),
                  {{u"扁肉数量"_s, 4}, {u"蒸饺数量"_s, 1}, {u"蒸饺单价"_s, 10.0}, {u"其它5"_s, 14.5}, {u"其它6"_s, -2.0}});
        QVERIFY(row(u"主体表"_s, u"\"编号\"=%1"_s.arg(a)).isEmpty());
        QVERIFY(rows(u"PASSWORD"_s, u"\"PASSWORD\"='%1'"_s.arg(a)).isEmpty());
        QCOMPARE(rows(u"PASSWORD"_s, u"\"PASSWORD\"='%1'"_s.arg(b)).size(), 1);
        QVERIFY(rows(u"暂存表"_s, u"\"编号\" in (%1,%2)"_s.arg(keyA, secondA.value(u"编号"_s).toString())).isEmpty());
        expectRow(firstB, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(keyB)), {{u"扁肉数量"_s, 3}, {u"合计"_s, 14.5}});
        expectRow(secondB, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(secondB.value(u"编号"_s).toString())),
                  {{u"蒸饺数量"_s, 1}, {u"蒸饺单价"_s, 2.5}, {u"合计"_s, 14.5}});
        QCOMPARE(list->FindItemData(m_a), -1);
        QCOMPARE(list->GetItemText(list->FindItemData(m_b), 5), u"59.1"_s);
        QCOMPARE(panelOrders(u"8号"_s), std::vector<qint64>{m_b});
        QVERIFY(panelOrders(u"5号"_s).empty());
        QCOMPARE(log.size(), size_t(2));
        // Newest first: the order joined into, then the one gone.
        QCOMPARE(log[0].action, u"并单"_s);
        QCOMPARE(log[0].row, m_b);
        QCOMPARE(*log[0].amountBefore, 31.1);
        QCOMPARE(*log[0].amountAfter, 59.1);
        const QString dish = names.main.Named(1);
        QVERIFY2(log[0].Differences(names.main, SlotNames()).startsWith(u"%1号单并入："_s.arg(a)), qPrintable(log[0].Differences(names.main, SlotNames())));
        QVERIFY(log[0].Differences(names.main, SlotNames()).contains(u"%1数量: 1 → 4"_s.arg(dish)));
        QCOMPARE(log[1].action, u"并单"_s);
        QCOMPARE(log[1].row, m_a);
        QCOMPARE(*log[1].amountBefore, 28.0);
        QVERIFY(!log[1].amountAfter);
        QVERIFY2(log[1].Differences(names.main, SlotNames()).startsWith(u"并入%1号单：桌号 5号，%2×3"_s.arg(b, dish)), qPrintable(log[1].Differences(names.main, SlotNames())));
        for (const ChangeEntry &e : log)
            QCOMPARE(e.who, u"小王"_s);
    } else {
        // A keeps the rest and the deduction; the new order has its own number, A's time
        // and clerk, 9号, and what was taken with its extra dishes.
        const qint64 made = rows(u"主体表"_s, u"1=1"_s).last().value(u"编号"_s).toLongLong();
        QVERIFY(made > m_b);
        const QString n = QString::number(made);
        expectRow(orderA, row(u"主体表"_s, u"\"编号\"=%1"_s.arg(a)), {{u"扁肉数量"_s, 1}, {u"其它5"_s, 4.0}});
        Row wanted;
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            wanted.insert(Catalogue::qtyColumn(slot), 0);
        wanted.insert(u"编号"_s, made);
        wanted.insert(u"扁肉数量"_s, 2);
        wanted.insert(Catalogue::qtyColumn(37), 1);
        wanted.insert(Catalogue::qtyColumn(38), 1);
        wanted.insert(u"其它5"_s, 6.5);
        wanted.insert(u"其它6"_s, 0.0);
        wanted.insert(u"合计"_s, 0.0);
        expectRow(orderA, row(u"主体表"_s, u"\"编号\"=%1"_s.arg(n)), wanted);
        QCOMPARE(rows(u"PASSWORD"_s, u"\"PASSWORD\"='%1'"_s.arg(n)), (QList<Row>{{{u"USER"_s, u"9号"_s}, {u"PASSWORD"_s, n}, {u"ID"_s, QString()}}}));
        QCOMPARE(rows(u"PASSWORD"_s, u"\"PASSWORD\"='%1'"_s.arg(a)).value(0).value(u"USER"_s).toString(), u"5号"_s);
        expectRow(firstA, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(keyA)), {{u"扁肉数量"_s, 1}, {u"合计"_s, 4.0}});
        expectRow(secondA, row(u"暂存表"_s, u"\"编号\"=%1"_s.arg(secondA.value(u"编号"_s).toString())),
                  {{u"蒸饺数量"_s, 0}, {u"合计"_s, 4.0}});
        const Row firstNew = row(u"暂存表"_s, u"\"桌号\"='%1'"_s.arg(n));
        expectRow(firstA, firstNew, {{u"编号"_s, firstNew.value(u"编号"_s)}, {u"桌号"_s, n}, {u"扁肉数量"_s, 1}, {u"合计"_s, 6.5}});
        const Row secondNew = row(u"暂存表"_s, u"\"桌号\"='z%1'"_s.arg(firstNew.value(u"编号"_s).toString()));
        expectRow(secondA, secondNew,
                  {{u"编号"_s, secondNew.value(u"编号"_s)}, {u"桌号"_s, u"z"_s + firstNew.value(u"编号"_s).toString()},
                   {u"蒸饺数量"_s, 1}, {u"合计"_s, 6.5}});
        QCOMPARE(list->GetItemText(list->FindItemData(m_a), 5), u"15.5"_s);
        QCOMPARE(list->GetItemText(list->FindItemData(made), 5), u"12.5"_s);
        QCOMPARE(list->GetItemText(list->FindItemData(made), 0), u"9号"_s);
        QCOMPARE(panelOrders(u"9号"_s), std::vector<qint64>{made});
        QCOMPARE(panelOrders(u"5号"_s), std::vector<qint64>{m_a});
        QCOMPARE(log.size(), size_t(2));
        QCOMPARE(log[0].action, u"分单"_s);
        QCOMPARE(log[0].row, made);
        QVERIFY(!log[0].amountBefore);
        QCOMPARE(*log[0].amountAfter, 12.5);
        QVERIFY2(log[0].Differences(names.main, SlotNames()).startsWith(u"由%1号单分出：桌号 9号，%2×2"_s.arg(a, names.main.Named(1))),
                 qPrintable(log[0].Differences(names.main, SlotNames())));
        QCOMPARE(log[1].row, m_a);
        QCOMPARE(*log[1].amountBefore, 28.0);
        QCOMPARE(*log[1].amountAfter, 15.5);
        QVERIFY(log[1].Differences(names.main, SlotNames()).startsWith(u"分出%1号单："_s.arg(n)));
    }
    // Every order left settles as it stands: nothing of the move hangs on the page.
    QCOMPARE(f->env.takeMessages(), QStringList());
}

void tst_Moves::refusedWhenChangedElsewhere_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("elsewhere"); // what another till does first
    QTest::addColumn<int>("move");          // the button pressed
    QTest::addColumn<QString>("said");
    const QString changed = u"这张点菜刚在别处改过，请重新选择后再操作。"_s;
    const QString gone = u"该记录已不存在！"_s;
    for (const char *b : {"file", "server"}) {
        const QString backend = QString::fromLatin1(b);
        for (int move : {3601, 3602, 3603}) {
            QTest::addRow("%s: %d after a change", b, move) << backend << u"modify"_s << move << changed;
            QTest::addRow("%s: %d after a table change", b, move) << backend << u"table"_s << move << changed;
            QTest::addRow("%s: %d after a settle", b, move) << backend << u"settle"_s << move << gone;
            QTest::addRow("%s: %d after a deletion", b, move) << backend << u"delete"_s << move << gone;
        }
        QTest::addRow("%s: 并单 into an order settled", b) << backend << u"settle other"_s << 3602
                                                          << u"要并入的点菜已不存在！"_s;
    }
}

// The loaded order changed, settled or deleted by another till (a connection of its own):
// the move writes nothing and says why; the page is left with a way on.
void tst_Moves::refusedWhenChangedElsewhere()
{
    QFETCH(QString, backend);
    QFETCH(QString, elsewhere);
    QFETCH(int, move);
    QFETCH(QString, said);
    if (backend == u"server"_s)
        REQUIRE_PG(m_server);
    freshBooks(backend);
    if (QTest::currentTestFailed())
        return;
    enterBoth();
    load(m_a);

    COrderBook other(std::make_shared<Database::Connection>(booksPath()));
    OrderForm form;
    form.qty[1] = 5;
    form.price[1] = 3.0;
    if (elsewhere == u"modify"_s)
        QVERIFY(other.Modify(m_a, form, u"乙"_s, u"5号"_s));
    else if (elsewhere == u"table"_s)
        QVERIFY(other.Modify(m_a, COrder::FromBooks(f->page->State().row).Form(), f->page->State().row.table, u"6号"_s));
    else if (elsewhere == u"settle"_s)
        QVERIFY(other.Settle(m_a, form, u"乙"_s, 15.0));
    else if (elsewhere == u"delete"_s)
        QVERIFY(other.Delete(m_a));
    else
        QVERIFY(other.Settle(m_b, form, u"乙"_s, 15.0));
    const QStringList books = dump();

    if (move == 3601) {
        f->env.onModal([](QDialog *d) {
            shown(d);
            d->findChild<QComboBox *>(u"3611"_s)->setEditText(u"7号"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
    } else if (move == 3602 && elsewhere != u"settle other"_s) {
        const qint64 into = m_b;
        f->env.onModal([into](QDialog *d) {
            shown(d);
            auto *list = d->findChild<CReportList *>(u"3621"_s);
            const int r = list->FindItemData(into);
            if (r < 0)
                return int(QDialog::Rejected);
            clickRow(list, r, 0);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
    }
    // Settled elsewhere, the order to join is no longer offered: it is joined from the overview.
    if (elsewhere == u"settle other"_s)
        tableMenu(u"8号"_s, 3652, false);
    else
        press(move);
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(f->env.takeMessages(), QStringList{said});
    QCOMPARE(dump(), books);
    // Nothing of the refused move is left to press; a new order can start.
    for (int id : {3601, 3602, 3603}) {
        if (elsewhere != u"settle other"_s)
            QVERIFY(!f->button(id)->isVisible());
    }
    QVERIFY(f->button(1711)->isVisible());
}

// A dish whose price changed between the two orders refuses the join, naming the dish.
void tst_Moves::joinRefusesADishAtTwoPrices()
{
    freshBooks(u"file"_s);
    f->enterOrder(u"5号"_s, {{1, 1}, {2, 1}});
    f->env.exec(u"update 单价表 set 单价1=3.5 where 编号=(select 编号 from 单价表 order by 编号 desc limit 1 offset 1)"_s);
    emit f->page->Events()->pricesChanged();
    f->enterOrder(u"8号"_s, {{1, 1}});
    QCOMPARE(f->env.takeMessages(), QStringList());
    const qint64 a = idAt(u"5号"_s);
    QCOMPARE(f->env.scalar(u"select 扁肉单价 from 主体表 where 编号=%1"_s.arg(idAt(u"8号"_s))).toDouble(), 3.5);
    const QStringList books = dump();
    load(a);
    tableMenu(u"8号"_s, 3652, false);
    QCOMPARE(f->env.takeMessages(),
             QStringList{u"“%1”在两张点菜里单价不同（3.0 元 / 3.5 元），不能并单；请分别结账。"_s.arg(f->page->Names().main.Named(1))});
    QCOMPARE(dump(), books);
    // Still loaded: it can be settled on its own.
    QCOMPARE(f->page->State().LoadedId(), a);
    QVERIFY(f->button(1522)->isVisible());
}

// The order split off, settled and its settle undone, is back as the split left it: its
// number, marker and extra dishes.
void tst_Moves::undoSettleAfterSplitRestoresIt()
{
    freshBooks(u"file"_s);
    enterA();
    load(m_a);
    f->env.onModal(splitHandler());
    press(3603);
    QCOMPARE(f->env.takeMessages(), QStringList());
    const qint64 made = idAt(u"9号"_s);
    QVERIFY(made > m_a);
    const QStringList open = dump().filter(QRegularExpression(u"^(主体表|暂存表|PASSWORD)"_s));

    load(made);
    f->env.onModal([](QDialog *d) {
        PageControls::control<QPushButton>(d, "undoSettle")->click();
        return d->result();
    });
    f->env.answerNext(QMessageBox::Yes);
    press(1522);
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(f->env.takeMessages().size(), 1); // the question, answered yes
    QCOMPARE(dump().filter(QRegularExpression(u"^(主体表|暂存表|PASSWORD)"_s)), open);
    CReportList *list = OrderingControls::orderList(f->page);
    QVERIFY(list->FindItemData(made) >= 0);
    QCOMPARE(list->GetItemText(list->FindItemData(made), 0), u"9号"_s);
    QCOMPARE(changes().front().action, u"撤销结账"_s);
}

void tst_Moves::notesAndKitchenFollowTheMove_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    for (const char *b : {"file", "server"}) {
        for (const char *k : {"move", "join", "split"})
            QTest::addRow("%s: %s", b, k) << QString::fromLatin1(b) << QString::fromLatin1(k);
    }
}

// A's notes (扁肉 不要辣, 蒸饺 少盐, the order 打包) and B's (扁肉 少盐, 水饺 加蛋) after each
// move: in 点菜备注表, on the list and the form, in the change record; what the kitchen was
// sent follows the dishes, so that a 完成修改 of each order left finds nothing new to send.
void tst_Moves::notesAndKitchenFollowTheMove()
{
    QFETCH(QString, backend);
    QFETCH(QString, kind);
    if (backend == u"server"_s)
        REQUIRE_PG(m_server);
    freshBooks(backend);
    if (QTest::currentTestFailed())
        return;
    m_notes = true;
    enterBoth();
    m_notes = false;
    if (QTest::currentTestFailed())
        return;
    const QStringList notesA{u"00:打包"_s, u"01:不要辣"_s, u"02:少盐"_s};
    QCOMPARE(notesOf(m_a), notesA);
    QCOMPARE(notesOf(m_b), (QStringList{u"01:少盐"_s, u"03:加蛋"_s}));
    const QStringList sentA{u"000:0:打包"_s, u"001:3:不要辣"_s, u"002:1:少盐"_s, u"101:2:"_s, u"202:1:"_s};
    QCOMPARE(sentOf(m_a), sentA);
    QCOMPARE(sentOf(m_b), (QStringList{u"000:0:"_s, u"001:1:少盐"_s, u"003:2:加蛋"_s, u"101:1:"_s}));
    const MenuNames &names = f->page->Names();
    const QString dish1 = names.main.Named(1), dish2 = names.main.Named(2), dish3 = names.main.Named(3);
    CReportList *list = OrderingControls::orderList(f->page);
    const auto described = [list](qint64 id) { return list->GetItemText(list->FindItemData(id), 3); };
    const auto noteShown = [this](int slot) {
        auto *label = f->page->findChild<QLabel *>(QString::number(3509 + slot));
        return label && label->isVisibleTo(f->page.get()) ? label->toolTip() : QString();
    };

    load(m_a);
    qint64 made = 0;
    if (kind == u"move"_s) {
        tableMenu(u"7号"_s, 3651, false);
    } else if (kind == u"join"_s) {
        tableMenu(u"8号"_s, 3652, false);
    } else {
        // All of 蒸饺 and two of the three 扁肉 to 9号.
        f->env.onModal([](QDialog *d) {
            shown(d);
            auto *dialog = qobject_cast<CSplitdlg *>(d);
            auto *table = d->findChild<QTableWidget *>(u"3631"_s);
            for (auto [slot, times] : {std::pair{1, 2}, std::pair{2, 1}}) {
                for (size_t i = 0; i < dialog->Lines().size(); ++i) {
                    if (dialog->Lines()[i].group == 0 && dialog->Lines()[i].slot == slot) {
                        for (int n = 0; n < times; ++n)
                            clickRow(table, int(i), 0);
                    }
                }
            }
            auto *box = d->findChild<QComboBox *>(u"3635"_s);
            box->setEditText(u"9号"_s);
            QTest::mouseClick(d->findChild<QPushButton *>(u"1"_s), Qt::LeftButton);
            return d->result();
        });
        press(3603);
        made = idAt(u"9号"_s);
        QVERIFY(made > m_b);
    }
    QCOMPARE(f->env.takeMessages(), QStringList());
    const std::vector<ChangeEntry> log = changes();
    const auto words = [&log, &names](size_t i) { return log.at(i).Differences(names.main, SlotNames()); };
    std::vector<qint64> left;

    if (kind == u"move"_s) {
        // Kept by the order's number: nothing of the notes or the kitchen's state changes.
        QCOMPARE(notesOf(m_a), notesA);
        QCOMPARE(sentOf(m_a), sentA);
        QVERIFY2(described(m_a).startsWith(dish1 + u"<3>(不要辣) "_s + dish2 + u"<1>(少盐) "_s), qPrintable(described(m_a)));
        QVERIFY(described(m_a).endsWith(u"整单备注(打包) "_s));
        QCOMPARE(words(0), u"换桌 5号 → 7号"_s);
        left = {m_a, m_b};
    } else if (kind == u"join"_s) {
        // Same slot on both: the texts joined; A's rows are gone.
        QCOMPARE(notesOf(m_b), (QStringList{u"00:打包"_s, u"01:少盐，不要辣"_s, u"02:少盐"_s, u"03:加蛋"_s}));
        QCOMPARE(notesOf(m_a), QStringList());
        QCOMPARE(sentOf(m_b), (QStringList{u"000:0:打包"_s, u"001:4:少盐，不要辣"_s, u"002:1:少盐"_s, u"003:2:加蛋"_s,
                                          u"101:3:"_s, u"202:1:"_s}));
        QCOMPARE(sentOf(m_a), QStringList());
        QVERIFY2(described(m_b).startsWith(dish1 + u"<4>(少盐，不要辣) "_s + dish2 + u"<1>(少盐) "_s + dish3 + u"<2>(加蛋) "_s),
                 qPrintable(described(m_b)));
        QVERIFY(described(m_b).endsWith(u"整单备注(打包) "_s));
        QVERIFY2(words(0).contains(u"%1备注: 少盐 → 少盐，不要辣"_s.arg(dish1)) && words(0).contains(u"%1备注: 无 → 少盐"_s.arg(dish2))
                     && words(0).contains(u"整单备注: 无 → 打包"_s),
                 qPrintable(words(0)));
        QVERIFY2(words(1).contains(u"%1备注: 不要辣"_s.arg(dish1)) && words(1).contains(u"%1备注: 少盐"_s.arg(dish2))
                     && words(1).endsWith(u"整单备注: 打包"_s),
                 qPrintable(words(1)));
        load(m_b);
        QCOMPARE(noteShown(1), u"少盐，不要辣"_s);
        QCOMPARE(noteShown(3), u"加蛋"_s);
        QCOMPARE(f->page->findChild<QLabel *>(u"3505"_s)->text(), u"整单：打包"_s);
        left = {m_b};
    } else {
        // 扁肉 split between the two keeps its note on both; 蒸饺 takes its note along.
        QCOMPARE(notesOf(m_a), (QStringList{u"00:打包"_s, u"01:不要辣"_s}));
        QCOMPARE(notesOf(made), (QStringList{u"00:打包"_s, u"01:不要辣"_s, u"02:少盐"_s}));
        QCOMPARE(sentOf(m_a), (QStringList{u"000:0:打包"_s, u"001:1:不要辣"_s, u"101:2:"_s, u"202:1:"_s}));
        QCOMPARE(sentOf(made), (QStringList{u"000:0:打包"_s, u"001:2:不要辣"_s, u"002:1:少盐"_s}));
        QVERIFY2(described(m_a).startsWith(dish1 + u"<1>(不要辣) "_s), qPrintable(described(m_a)));
        QVERIFY(!described(m_a).contains(u"少盐"_s));
        QVERIFY2(described(made).startsWith(dish1 + u"<2>(不要辣) "_s + dish2 + u"<1>(少盐) "_s), qPrintable(described(made)));
        QVERIFY2(words(0).contains(u"%1备注: 不要辣"_s.arg(dish1)) && words(0).contains(u"%1备注: 少盐"_s.arg(dish2)),
                 qPrintable(words(0)));
        QVERIFY2(words(1).contains(u"%1备注: 少盐 → 无"_s.arg(dish2)) && !words(1).contains(u"%1备注"_s.arg(dish1)),
                 qPrintable(words(1)));
        load(made);
        QCOMPARE(noteShown(1), u"不要辣"_s);
        QCOMPARE(noteShown(2), u"少盐"_s);
        left = {m_a, made, m_b};
    }

    // Each order left, modified as it stands: what its kitchen holds is already the order.
    for (qint64 id : left) {
        const QStringList sent = sentOf(id);
        load(id);
        press(1800);
        press(1472);
        QCOMPARE(f->env.takeMessages(), QStringList());
        QCOMPARE(sentOf(id), sent);
    }
}

// Two notes of one slot joined are cut to the twenty of a note, a Chinese character counted
// two; a part said in both is said once.
void tst_Moves::joinedNotesAreCutAsTheNoteDialogCounts()
{
    freshBooks(u"file"_s);
    for (const auto &[table, dishNote] : {std::pair{u"5号"_s, u"少盐少油多醋"_s}, std::pair{u"8号"_s, u"不要辣不要葱"_s}}) {
        f->click(1711);
        f->combo(1543)->setEditText(table);
        f->setQty(1, u"1"_s);
        note(1, dishNote);
        note(0, u"打包"_s);
        f->click(1030);
    }
    QCOMPARE(f->env.takeMessages(), QStringList());
    const qint64 a = idAt(u"5号"_s), b = idAt(u"8号"_s);
    load(a);
    tableMenu(u"8号"_s, 3652, false);
    QCOMPARE(f->env.takeMessages(), QStringList());
    QCOMPARE(notesOf(b), (QStringList{u"00:打包"_s, u"01:不要辣不要葱，少盐少"_s}));
    QCOMPARE(notesOf(a), QStringList());
}

void tst_Moves::pictures_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// The page with the move buttons, the split dialog and a table's menu at both ends of the
// screens a till has: every button whole and inside its window (saved as PNGs where
// TAVO_SHOT_DIR names a folder).
void tst_Moves::pictures()
{
    QFETCH(QSize, screen);
    ScreenSize::Pretend(screen);
    ScreenSize::Apply(screen);
    freshBooks(u"file"_s);
    f->page->resize(screen.width(), screen.height() - 60);
    enterBoth();
    load(m_a);
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("TAVO_SHOT_DIR");
    // A button cut off by its window or narrower than its text.
    const auto clipped = [](QWidget *top) {
        QStringList faults;
        for (QPushButton *b : top->findChildren<QPushButton *>()) {
            if (!b->isVisibleTo(top))
                continue;
            // The tables of the overview scroll.
            bool scrolls = false;
            for (QWidget *w = b->parentWidget(); w && w != top; w = w->parentWidget())
                scrolls = scrolls || qobject_cast<QAbstractScrollArea *>(w);
            if (scrolls)
                continue;
            const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
            if (!top->rect().contains(r) || b->fontMetrics().horizontalAdvance(b->text()) + 6 > b->width())
                faults << u"%1 %2x%3 at %4,%5 (needs %6)"_s.arg(b->text()).arg(b->width()).arg(b->height()).arg(r.x()).arg(r.y()).arg(b->minimumSizeHint().width());
        }
        return faults;
    };
    QVERIFY2(clipped(f->page.get()).isEmpty(), qPrintable(clipped(f->page.get()).join(u"; "_s)));
    for (int id : {3601, 3602, 3603})
        QVERIFY(f->button(id)->isVisible());
    if (!dir.isEmpty())
        f->page->grab().save(QDir(dir).filePath(u"moves-page-%1x%2.png"_s.arg(screen.width()).arg(screen.height())));

    QStringList faults;
    int lines = 0;
    f->env.onModal([&](QDialog *d) {
        shown(d);
        QCoreApplication::processEvents();
        faults = clipped(d);
        auto *table = d->findChild<QTableWidget *>(u"3631"_s);
        lines = table->rowCount();
        for (int r = 0; r < table->rowCount(); ++r) {
            if (!table->viewport()->rect().contains(table->visualItemRect(table->item(r, 3))))
                faults << table->item(r, 0)->text();
        }
        if (!dir.isEmpty())
            d->grab().save(QDir(dir).filePath(u"moves-split-%1x%2.png"_s.arg(screen.width()).arg(screen.height())));
        return int(QDialog::Rejected);
    });
    press(3603);
    QCOMPARE(f->env.pendingModals(), 0);
    QCOMPARE(lines, 4);
    QCOMPARE(faults, QStringList());

    QPushButton *tile = f->page->TablePanel()->Button(u"8号"_s);
    QContextMenuEvent event(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            QVERIFY2(menu->rect().contains(menu->actionGeometry(a)), qPrintable(a->text()));
    }
    if (!dir.isEmpty()) {
        QPixmap shot = f->page->grab();
        QPainter painter(&shot);
        painter.drawPixmap(f->page->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        shot.save(QDir(dir).filePath(u"moves-menu-%1x%2.png"_s.arg(screen.width()).arg(screen.height())));
    }
    menu->close();
    ScreenSize::Pretend(QSize());
}

TAVO_TEST_MAIN(tst_Moves)
#include "tst_moves.moc"
