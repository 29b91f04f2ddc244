// tavo and update started on books on a PostgreSQL server (TAVO_BOOKS), through the real
// start-up: the faults the server gives are one message naming it, exit code 2 and nothing
// written; a good server starts like a file, with nothing of ours beside the program.

#include "AccountBook.h"
#include "TestFail.h"
#include "BooksTool.h"
#include "DataSource.h"
#include "Database.h"
#include "Digest.h"
#include "MainFrm.h"
#include "Journal.h"
#include "MainWindowSeen.h"
#include "OfflineStart.h"
#include "ReportList.h"
#include "Operator.h"
#include "Pages.h"
#include "PgServer.h"
#include "TestEnv.h"
#include "Ui.h"
#include "tavo.h"
#include "update.h"
#include "updateDoc.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

int answer(QDialog *dlg, const QString &first, const QString &second)
{
    const QList<QLineEdit *> edits = dlg->findChildren<QLineEdit *>();
    edits.value(0)->setText(first);
    edits.value(1)->setText(second);
    dlg->findChild<QPushButton *>(u"1"_s)->click();
    return dlg->result();
}

// Every file under dir with its bytes' digest: what a start wrote beside the program.
QStringList folderState(const QString &dir)
{
    QStringList state;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest = "folder";
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        state << QDir(dir).relativeFilePath(path) + u' ' + QString::fromLatin1(digest);
    }
    state.sort();
    return state;
}

QByteArray odbcIni()
{
    QFile ini(QString::fromLocal8Bit(qgetenv("ODBCINI")));
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray("none");
}


} // namespace

class tst_StartupServer : public QObject
{
    Q_OBJECT

private slots:
    // The server goes with the last test, whatever became of the tests before.
    void cleanupTestCase() { m_server.stop(); }
    void initTestCase() { Digest::useTestCost(); }
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        qunsetenv("TAVO_BOOKS");
        m_env.reset();
        QVERIFY(!mainWindowExists());
    }

    void faultsEndTheStart_data();
    void faultsEndTheStart();
    void startsOnServer();
    void updateFollowsTheBooks();
    void serverDownAtStart_data();
    void serverDownAtStart();
    void serverGoneWhileRunning();
    void startsOfflineWhenServerDown();

private:
    // A message box as the seam is asked it: its text, the text behind "详细信息", its buttons.
    struct Asked
    {
        QString text;
        QString details;
        QMessageBox::StandardButtons buttons;
    };
    // Answers every message box through the seam with answer(number of the box, from 0).
    void answerMessages(QList<Asked> &asked, std::function<QMessageBox::StandardButton(int)> answer);
    // What a message of a server that went away says, whatever the cashier was doing.
    static void inShopWords(const Asked &asked);
    // Books made by tavo-books init; their URL, empty when the test skipped or failed.
    QString makeBooks(const QString &name);

    PgServer m_server;
    std::unique_ptr<TestEnv> m_env;
};

QString tst_StartupServer::makeBooks(const QString &name)
{
    const QString url = m_server.createDatabase(name);
    const BooksTool::Result made = BooksTool::init(BooksLocation::parse(url, QDir::currentPath()));
    if (!made.ok)
        qWarning("%s", qPrintable(made.message));
    return made.ok ? url : QString();
}

void tst_StartupServer::faultsEndTheStart_data()
{
    PgServer::addFaultRows();
    QTest::newRow("menus of the earlier layout") << u"menus"_s << u"数据库还是旧版式"_s;
    QTest::newRow("password in the line") << u"password"_s << u"不能写密码"_s;
}

// One message that names the server and the cause, exit code 2, no dialog, no window, and
// nothing written: not on the server, not beside the program, not to ODBC.
void tst_StartupServer::faultsEndTheStart()
{
    QFETCH(QString, which);
    QFETCH(QString, cause);
    REQUIRE_PG(m_server);
    QString url;
    const QString database = u"earliermenus"_s;
    if (which == u"menus"_s) {
        url = makeBooks(database);
        QVERIFY(!url.isEmpty());
        m_server.exec(database, u"delete from \"项目表\" where \"序号\" = (select max(\"序号\") from \"项目表\")"_s);
    } else if (which == u"password"_s) {
        url = m_server.url(u"tavo"_s).replace(u"postgresql://"_s, u"postgresql://tavo:secret@"_s);
    } else {
        url = m_server.faultyBooks(which, m_env->dir());
    }
    qputenv("TAVO_BOOKS", url.toUtf8());
    const QStringList before = folderState(m_env->dir());
    const QVariant databases = m_server.scalar(u"tavo"_s, u"select count(*) from pg_database"_s);
    const QByteArray odbc = odbcIni();

    QString dialog;
    m_env->onModal([&](QDialog *dlg) {
        dialog = dlg->objectName();
        return int(QDialog::Rejected);
    });
    {
        CTavoApp app(Pages::factory(), m_env->dir());
        QVERIFY(!app.InitInstance());
        QCOMPARE(app.exitCode(), 2);
        QVERIFY(!app.mainFrame());
    }
    QCOMPARE(dialog, QString());
    m_env->dropModals();
    const QStringList messages = m_env->takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(cause), qPrintable(messages.at(0)));
    QVERIFY2(!messages.at(0).contains(u"secret"_s), qPrintable(messages.at(0)));
    if (which != u"password"_s) {
        const QString named = BooksLocation::parse(url, QString()).describe();
        QVERIFY2(messages.at(0).contains(named), qPrintable(messages.at(0) + u" / "_s + named));
    }
    QCOMPARE(folderState(m_env->dir()), before);
    QCOMPARE(odbcIni(), odbc);
    QCOMPARE(m_server.scalar(u"tavo"_s, u"select count(*) from pg_database"_s), databases);
    if (which == u"menus"_s)
        QCOMPARE(m_server.scalar(database, u"select count(*) from \"账户表\""_s).toInt(), 0);
}

// The first run, the window with every page, the clean-up of abandoned extra-dish pairs (an
// hour's margin for other tills' entries in progress), the login at the next start: the
// same as on a file, and nothing of ours beside the program at any time.
void tst_StartupServer::startsOnServer()
{
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"startbooks"_s);
    QVERIFY(!url.isEmpty());
    const auto pair = [&](int minutesAgo) {
        const QString time = QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const qint64 first = m_server.scalar(u"startbooks"_s,
            u"insert into \"暂存表\" (\"时间\", \"桌号\", \"合计\") values ('%1', '', 3.5) returning \"编号\""_s.arg(time)).toLongLong();
        m_server.exec(u"startbooks"_s,
                      u"insert into \"暂存表\" (\"时间\", \"桌号\", \"合计\") values ('%1', 'z%2', 3.5)"_s.arg(time).arg(first));
        return first;
    };
    const qint64 abandoned = pair(120);
    const qint64 inProgress = pair(10);
    const auto pairs = [&](qint64 first) {
        return m_server.scalar(u"startbooks"_s,
                               u"select count(*) from \"暂存表\" where \"编号\" = %1 or \"桌号\" = 'z%1'"_s.arg(first)).toInt();
    };
    qputenv("TAVO_BOOKS", url.toUtf8());
    const QStringList before = folderState(m_env->dir());
    const QByteArray odbc = odbcIni();

    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    {
        CTavoApp app(Pages::factory(), m_env->dir());
        QVERIFY(app.InitInstance());
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(app.location().describe(), BooksLocation::parse(url, QString()).describe());
        QVERIFY(!app.fullCheck());
        QVERIFY(!app.checking());
        QVERIFY(!app.backingUp());
        QVERIFY(app.mainFrame() && app.mainFrame()->isVisible());
        QVERIFY(app.mainFrame()->centralWidget()->isEnabled());
        const QStringList said = m_env->takeMessages();
        QVERIFY2(said.size() == 1 && said.at(0).contains(u"您好，管理员!"_s), qPrintable(said.join(u" / "_s))); // the welcome
        QCOMPARE(Operator::current(), u"Admin"_s);
        const auto admin = CAccountBook(Database::open(url)).Administrator();
        QVERIFY(admin);
        QCOMPARE(admin->name, u"Admin"_s);
        QCOMPARE(DataSource::databasePath(u"rovaze"_s), url);
        QCOMPARE(pairs(abandoned), 0);
        QCOMPARE(pairs(inProgress), 2);
        QCOMPARE(folderState(m_env->dir()), before);
        // The ODBC registration is for a file: books on a server are not written there.
        QCOMPARE(odbcIni(), odbc);
    }
    // No exit copy, no clean-close record, no lock.
    QCOMPARE(folderState(m_env->dir()), before);

    QString shown;
    m_env->onModal([&](QDialog *dlg) {
        shown = dlg->objectName();
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    CTavoApp again(Pages::factory(), m_env->dir());
    QVERIFY(again.InitInstance());
    QCOMPARE(shown, u"134"_s);
    QVERIFY(m_env->takeMessages().isEmpty());
    QCOMPARE(folderState(m_env->dir()), before);
}

// update finds the books where tavo does: it names a server it cannot use, and appends the
// second extra-dish group on a server of the earlier layout once.
void tst_StartupServer::updateFollowsTheBooks()
{
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"updatebooks"_s);
    QVERIFY(!url.isEmpty());
    m_server.exec(u"updatebooks"_s, u"delete from \"项目表\" where \"序号\" = (select max(\"序号\") from \"项目表\")"_s);
    m_server.exec(u"updatebooks"_s, u"delete from \"单价表\" where \"编号\" = (select max(\"编号\") from \"单价表\")"_s);
    const QStringList before = folderState(m_env->dir());
    qputenv("TAVO_BOOKS", url.toUtf8());
    {
        UpdateTool::CUpdateApp update(m_env->dir());
        QVERIFY(update.InitInstance());
        QCOMPARE(update.document()->booksPath(), url);
        QVERIFY(m_env->takeMessages().isEmpty());
        const UpdateTool::CUpdateDoc::Outcome first = update.document()->Upgrade();
        QCOMPARE(first.refusal, QString());
        QVERIFY(first.names && first.prices);
        const UpdateTool::CUpdateDoc::Outcome second = update.document()->Upgrade();
        QVERIFY(!second.names && !second.prices);
    }
    QCOMPARE(m_server.scalar(u"updatebooks"_s, u"select count(*) from \"项目表\""_s).toInt(), 4);
    QCOMPARE(m_server.scalar(u"updatebooks"_s, u"select count(*) from \"单价表\""_s).toInt(), 3);
    QCOMPARE(m_server.scalar(u"updatebooks"_s, u"select \"项目1\" from \"项目表\" order by \"序号\" desc limit 1"_s).toString(),
             u"品种七一"_s);
    QCOMPARE(folderState(m_env->dir()), before);

    const QString nowhere = u"postgresql:///tavo?host=%1"_s.arg(m_env->dir() + u"/no-server"_s);
    qputenv("TAVO_BOOKS", nowhere.toUtf8());
    UpdateTool::CUpdateApp unreachable(m_env->dir());
    QVERIFY(unreachable.InitInstance());
    const QStringList said = m_env->takeMessages();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.at(0).contains(u"服务器无法连接"_s), qPrintable(said.at(0)));
    QVERIFY(said.at(0).contains(BooksLocation::parse(nowhere, QString()).describe()));
}

void tst_StartupServer::answerMessages(QList<Asked> &asked, std::function<QMessageBox::StandardButton(int)> answer)
{
    Ui::setMessageHandler([&asked, answer](const QString &text, QMessageBox::StandardButtons buttons) {
        asked << Asked{text, Ui::messageDetails(), buttons};
        return answer(int(asked.size()) - 1);
    });
}

void tst_StartupServer::inShopWords(const Asked &asked)
{
    // Chinese for the cashier, with what to do; libpq's English only behind "详细信息".
    QVERIFY2(asked.text.contains(u"服务器电脑"_s) && asked.text.contains(u"重试"_s), qPrintable(asked.text));
    QVERIFY2(!asked.text.contains(u"Is the server running"_s) && !asked.text.contains(u"()"_s)
                 && !asked.text.contains(u"connection"_s, Qt::CaseInsensitive),
             qPrintable(asked.text));
    QVERIFY2(!asked.text.contains(u"账本服务器 PostgreSQL 服务器"_s), qPrintable(asked.text));
    QVERIFY2(asked.details.contains(u"server"_s) && !asked.details.endsWith(u"()"_s), qPrintable(asked.details));
    QCOMPARE(asked.buttons, QMessageBox::Retry | QMessageBox::Abort);
}

void tst_StartupServer::serverDownAtStart_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("重试 once the server is up") << true;
    QTest::newRow("退出") << false;
}

// A server that is down at the start: said in the shop's words with "重试", asked again while
// it stays down; once it is up "重试" goes on to the first run without a new start, "退出"
// ends with exit code 2.
void tst_StartupServer::serverDownAtStart()
{
    QFETCH(bool, retry);
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"downbooks"_s);
    QVERIFY(!url.isEmpty());
    qputenv("TAVO_BOOKS", url.toUtf8());
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    bool resumed = false;
    QList<Asked> asked;
    answerMessages(asked, [&](int n) {
        if (n == 0)
            return QMessageBox::Retry; // still down
        if (n == 1) {
            if (!retry)
                return QMessageBox::Abort;
            resumed = m_server.resume(&failure);
            return QMessageBox::Retry;
        }
        return QMessageBox::Ok;
    });
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    {
        CTavoApp app(Pages::factory(), m_env->dir());
        QCOMPARE(app.InitInstance(), retry);
        QCOMPARE(app.exitCode(), retry ? 0 : 2);
        QCOMPARE(bool(app.mainFrame()), retry);
    }
    if (!retry) {
        m_env->dropModals();
        QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    }
    QVERIFY2(!retry || resumed, qPrintable(failure));
    QCOMPARE(asked.size(), retry ? 3 : 2); // the third: the welcome of the first run
    for (int i = 0; i < 2; ++i) {
        inShopWords(asked.at(i));
        QVERIFY2(asked.at(i).text.contains(u"服务器无法连接"_s), qPrintable(asked.at(i).text));
        QVERIFY2(asked.at(i).text.contains(BooksLocation::parse(url, QString()).describe()), qPrintable(asked.at(i).text));
    }
    if (retry) {
        QVERIFY2(asked.at(2).text.contains(u"您好，管理员!"_s), qPrintable(asked.at(2).text));
        QCOMPARE(m_server.scalar(u"downbooks"_s, u"select count(*) from \"账户表\""_s).toInt(), 1);
    } else {
        QCOMPARE(m_server.scalar(u"downbooks"_s, u"select count(*) from \"账户表\""_s).toInt(), 0);
    }
}

// The server goes while the till runs: the next action says once that the till keeps its
// books offline, and is done; it reaches the books when the server is back.
void tst_StartupServer::serverGoneWhileRunning()
{
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"gonebooks"_s);
    QVERIFY(!url.isEmpty());
    qputenv("TAVO_BOOKS", url.toUtf8());
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    CTavoApp app(Pages::factory(), m_env->dir());
    QVERIFY(app.InitInstance());
    m_env->takeMessages(); // the welcome
    QWidget *page = app.mainFrame()->findChild<QWidget *>(u"131"_s);
    QVERIFY(page);
    const auto button = [page](int id) {
        auto *b = page->findChild<QPushButton *>(QString::number(id));
        if (!b)
            failTest(QString::asprintf("no button %d", id));
        return b;
    };
    auto *table = page->findChild<QComboBox *>(u"1543"_s);
    auto *qty = page->findChild<QComboBox *>(u"1484"_s); // slot 1
    QVERIFY(table && qty);
    QTest::mouseClick(button(1711), Qt::LeftButton);
    table->setEditText(u"5号"_s);
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), u"2"_s);
    const auto onServer = [&] {
        return m_server.scalar(u"gonebooks"_s, u"select count(*) from \"主体表\" where \"扁肉数量\" = 2"_s).toInt();
    };

    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    QList<Asked> asked;
    answerMessages(asked, [&](int) { return QMessageBox::Ok; });
    QTest::mouseClick(button(1030), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).text, u"账本服务器连不上，本机先离线记账，恢复后自动补交"_s);
    // Stored in the till's journal: the form is idle again.
    QVERIFY(button(1711)->isVisible());
    QVERIFY(!button(1030)->isVisible());
    auto *status = app.mainFrame()->findChild<QPushButton *>(u"3801"_s);
    QVERIFY(status);
    QTRY_COMPARE(status->text(), u"离线（待补交 1 笔）"_s);
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QCOMPARE(onServer(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(onServer(), 1, 30000);
    QCOMPARE(m_server.scalar(u"gonebooks"_s, u"select count(*) from \"PASSWORD\" where \"USER\" = '5号'"_s).toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!status->isVisible(), 30000);
    QCOMPARE(asked.size(), 1);
}

// A till that starts while the server is gone offers to start offline on the copy it kept
// at its last start: the login takes the accounts of that copy, the open orders of the shop
// are listed, and what the till does reaches the books once the server is back.
void tst_StartupServer::startsOfflineWhenServerDown()
{
    REQUIRE_PG(m_server);
    const QString url = makeBooks(u"offstart"_s);
    QVERIFY(!url.isEmpty());
    qputenv("TAVO_BOOKS", url.toUtf8());
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"138"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    {
        CTavoApp app(Pages::factory(), m_env->dir());
        QVERIFY(app.InitInstance());
        QWidget *page = app.mainFrame()->findChild<QWidget *>(u"131"_s);
        QTest::mouseClick(page->findChild<QPushButton *>(u"1711"_s), Qt::LeftButton);
        page->findChild<QComboBox *>(u"1543"_s)->setEditText(u"3号"_s);
        page->findChild<QComboBox *>(u"1484"_s)->setEditText(u"4"_s);
        QTest::mouseClick(page->findChild<QPushButton *>(u"1030"_s), Qt::LeftButton);
        // The copy kept for the next time holds the order.
        const auto kept = [&url] {
            QSqlQuery q = Database::run(*Database::open(COfflineJournal::PathFor(url)), u"select count(*) from [主体表]"_s);
            return q.next() ? q.value(0).toInt() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(kept(), 1, 30000);
        QVERIFY(!OfflineStart::CopyTaken(url).isEmpty());
    }
    m_env->dropModals();
    m_env->takeMessages();
    QString failure;
    QVERIFY2(m_server.pause(&failure), qPrintable(failure));
    QList<Asked> asked;
    // The offer is the real message box: its text and buttons read, "离线开始" clicked.
    Ui::setMessageHandler({});
    QString offer;
    QStringList captions;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        offer = box->text();
        for (const QMessageBox::StandardButton which : {QMessageBox::Retry, QMessageBox::Yes, QMessageBox::Abort})
            captions << (box->button(which) ? box->button(which)->text() : QString());
        QAbstractButton *start = box->button(QMessageBox::Yes);
        if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty())
            box->grab().save(QString::fromLocal8Bit(shots) + u"/offline-start-offer.png"_s);
        answerMessages(asked, [](int) { return QMessageBox::Ok; });
        if (start)
            start->click();
        else
            box->reject();
    });
    poll.start(50);
    m_env->onModal([](QDialog *dlg) {
        if (dlg->objectName() != u"134"_s)
            return int(QDialog::Rejected);
        return answer(dlg, u"Admin"_s, u"pw"_s);
    });
    CTavoApp app(Pages::factory(), m_env->dir());
    QVERIFY(app.InitInstance());
    QVERIFY2(offer.contains(u"服务器无法连接"_s) && offer.contains(u"离线开始"_s), qPrintable(offer));
    QCOMPARE(captions, (QStringList{u"重试"_s, u"离线开始"_s, u"退出"_s}));
    QWidget *page = app.mainFrame()->findChild<QWidget *>(u"131"_s);
    auto *list = page->findChild<CReportList *>(u"1464"_s);
    QCOMPARE(list->GetItemCount(), 1); // the shop's open order as last seen
    auto *status = app.mainFrame()->findChild<QPushButton *>(u"3801"_s);
    QTRY_COMPARE(status->text(), u"离线（待补交 0 笔）"_s);
    QTest::mouseClick(page->findChild<QPushButton *>(u"1711"_s), Qt::LeftButton);
    page->findChild<QComboBox *>(u"1543"_s)->setEditText(u"6号"_s);
    page->findChild<QComboBox *>(u"1484"_s)->setEditText(u"5"_s);
    QTest::mouseClick(page->findChild<QPushButton *>(u"1030"_s), Qt::LeftButton);
    QCOMPARE(list->GetItemCount(), 2);
    QVERIFY2(list->GetItemText(1, 4).startsWith(u"离线单 L"_s), qPrintable(list->GetItemText(1, 4)));
    QTRY_COMPARE(status->text(), u"离线（待补交 1 笔）"_s);
    if (const QByteArray shots = qgetenv("TAVO_SHOTS"); !shots.isEmpty()) {
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            app.mainFrame()->resize(size);
            app.mainFrame()->grab().save(QString::fromLocal8Bit(shots) + u"/offline-start-%1x%2.png"_s.arg(size.width()).arg(size.height()));
        }
    }
    QVERIFY2(m_server.resume(&failure), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.scalar(u"offstart"_s, u"select count(*) from \"主体表\""_s).toInt(), 2, 30000);
    QCOMPARE(m_server.scalar(u"offstart"_s, u"select count(*) from \"离线单号表\""_s).toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!status->isVisible(), 30000);
    // Back on the server: other tills' orders show again, and the next order is the server's.
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + u"/tavo_tillchild"_s, {url, u"open"_s, u"1"_s});
    QVERIFY(other.waitForFinished(30000));
    const int listed = list->GetItemCount();
    QTRY_COMPARE_WITH_TIMEOUT(list->GetItemCount(), 3, 30000);
    QCOMPARE(listed, 2);
    QTest::mouseClick(page->findChild<QPushButton *>(u"1711"_s), Qt::LeftButton);
    page->findChild<QComboBox *>(u"1543"_s)->setEditText(u"7号"_s);
    page->findChild<QComboBox *>(u"1484"_s)->setEditText(u"6"_s);
    QTest::mouseClick(page->findChild<QPushButton *>(u"1030"_s), Qt::LeftButton);
    QCOMPARE(m_server.scalar(u"offstart"_s, u"select count(*) from \"主体表\""_s).toInt(), 4);
}

TAVO_TEST_MAIN(tst_StartupServer)
#include "tst_startupserver.moc"
