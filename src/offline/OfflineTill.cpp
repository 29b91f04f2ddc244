#include "OfflineTill.h"

#include "BooksEvents.h"
#include "DBException.h"
#include "DataSource.h"
#include "KeptCopy.h"
#include "OfflineStart.h"
#include "OrderActions.h"
#include "Ui.h"

#include <QThread>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

// The server's side of the till, in a thread of its own: each call opens its own
// connections, so a dead server only ever holds this thread (libpq's connect timeout).
class COfflineWorker : public QObject
{
    Q_OBJECT

public:
    COfflineWorker(QString server, QString journal)
        : m_serverPath(std::move(server))
        , m_journalPath(std::move(journal))
    {
    }

    void check()
    {
        HandOver::Result result;
        try {
            // A new connection each time: one from before the loss may still look open.
            m_server.reset();
            const Database::Handle server = connect();
            COfflineJournal journal(journalConnection());
            result = HandOver::Run(journal, server);
            emit numbersRead(HandOver::ProvisionalNumbersSince(server, QDate::currentDate()));
            emit checked(true, result, QString());
        } catch (const CDBException &e) {
            m_server.reset(); // made again at the next check
            emit checked(false, result, e.m_strError);
        }
    }

    void copy(const QList<qint64> &own)
    {
        bool ok = false;
        try {
            if (!own.isEmpty())
                COfflineJournal(journalConnection()).NoteOwn(own);
        } catch (const CDBException &) {
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                const Database::Handle server = connect();
                ok = KeptCopy::Take(server, journalConnection());
                emit numbersRead(HandOver::ProvisionalNumbersSince(server, QDate::currentDate()));
                break;
            } catch (const CDBException &) {
                m_server.reset(); // and once more on a new connection
            }
        }
        emit copied(ok);
    }

signals:
    void checked(bool reachable, const HandOver::Result &result, const QString &error);
    void copied(bool ok);
    void numbersRead(const std::map<qint64, QString> &numbers);

private:
    Database::Handle connect()
    {
        if (m_server && m_server->db().isOpen() && !m_server->reconnectIfLost())
            return m_server;
        m_server = std::make_shared<Database::Connection>(m_serverPath);
        return m_server;
    }
    Database::Handle journalConnection()
    {
        if (!m_journal)
            m_journal = COfflineJournal::OpenFile(m_journalPath, true);
        return m_journal;
    }

    QString m_serverPath;
    QString m_journalPath;
    Database::Handle m_server;
    Database::Handle m_journal;
};

bool COfflineTill::Applies(const QString &books) { return Database::isServerPath(books); }

QString COfflineTill::OtherTillText()
{
    return u"这张单是别的收银台开的。离线时只能修改、删除和结账本机开的单，请等账本服务器恢复后再做。"_s;
}

void COfflineTill::NoteOwn(qint64 order)
{
    if (m_offline || OrderActions::isLocal(order) || m_own.contains(order))
        return;
    m_own.insert(order);
    m_ownToKeep << order;
}

QString COfflineTill::OfflineText() { return u"账本服务器连不上，本机先离线记账，恢复后自动补交"_s; }

COfflineTill::COfflineTill(const QString &server, BooksEvents *events, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_journalPath(COfflineJournal::PathFor(server))
    , m_journal(COfflineJournal::OpenFile(m_journalPath))
    , m_events(events)
{
    qRegisterMetaType<HandOver::Result>();
    qRegisterMetaType<std::map<qint64, QString>>();
    if (m_journal.Server().isEmpty())
        m_journal.SetServer(server);
    OrderActions::setLocalTill(m_journal.Till());
    m_book = std::make_unique<COrderBook>(m_journal.Connection(), events);
    m_book->SetJournal([this](const QString &kind, const QJsonObject &action) { take(kind, action); });
    // The writes beside the order book on the journal come in here too.
    const Database::Connection *journalDb = m_journal.Connection().get();
    const QString journalPath = m_journal.Connection()->path();
    OrderActions::setJournalHook([this, journalDb, journalPath](const Database::Connection &db, const QString &kind,
                                                                const QJsonObject &action) {
        if (&db != journalDb && db.path() != journalPath)
            return;
        // Only the window's thread writes the journal's actions; a write from elsewhere is
        // refused rather than kept where the hand-over would not see it.
        if (QThread::currentThread() != thread())
            throw CDBException(COfflineJournal::RefusedText());
        take(kind, action);
    });
    m_startedOffline = OfflineStart::Server() == server;

    m_thread = new QThread(this);
    m_worker = new COfflineWorker(server, m_journalPath);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &COfflineWorker::checked, this, &COfflineTill::onChecked);
    connect(m_worker, &COfflineWorker::copied, this, &COfflineTill::copyTaken);
    // Shown beside the server's numbers in the lists, as they are next read.
    connect(m_worker, &COfflineWorker::numbersRead, this,
            [](const std::map<qint64, QString> &numbers) { OrderActions::setProvisionalNumbers(numbers); });
    m_thread->start();

    m_check = new QTimer(this);
    m_check->setInterval(3000);
    connect(m_check, &QTimer::timeout, this, &COfflineTill::CheckNow);
    m_copy = new QTimer(this);
    m_copy->setSingleShot(true);
    m_copy->setInterval(1500);
    connect(m_copy, &QTimer::timeout, this, [this] {
        if (!m_offline) {
            const QList<qint64> own = std::exchange(m_ownToKeep, {});
            QMetaObject::invokeMethod(m_worker, [worker = m_worker, own] { worker->copy(own); }, Qt::QueuedConnection);
        }
    });
    // What waits from an earlier run (a till ended offline, or killed in a hand-over) goes
    // over as soon as the server answers; till then this till works offline.
    if (Waiting() > 0) {
        StartOffline();
        CheckNow();
    }
}

void COfflineTill::take(const QString &kind, const QJsonObject &action)
{
    // What the hand-over cannot give the books yet is refused, never kept here alone.
    if (kind == OrderActions::kMove)
        throw CDBException(MoveRefusedText());
    if (kind == OrderActions::kShift)
        throw CDBException(ShiftRefusedText());
    // Another till's order is not changed offline: its till may change it meanwhile. A new
    // expense is nobody's order.
    const qint64 order = action.value(kind == OrderActions::kExtras ? u"order"_s : u"id"_s).toInteger();
    if (kind != OrderActions::kOpen && kind != OrderActions::kExpense && order > 0 && !m_own.contains(order) && !m_journal.IsOwn(order))
        throw CDBException(OtherTillText());
    m_journal.Append(kind, action);
    // Said once the action's transaction is through.
    QMetaObject::invokeMethod(this, &COfflineTill::statusChanged, Qt::QueuedConnection);
}

QString COfflineTill::MoveRefusedText()
{
    return u"账本服务器连不上，本机正在离线记账：离线时不能换桌、并单和分单，请等服务器恢复后再做。"_s;
}

QString COfflineTill::ShiftRefusedText()
{
    return u"账本服务器连不上，本机正在离线记账：离线时不能交班，请等服务器恢复后再交班。"_s;
}

COfflineTill::~COfflineTill()
{
    OrderActions::setJournalHook({});
    m_thread->quit();
    m_thread->wait();
}

void COfflineTill::SetCheckInterval(int ms) { m_check->setInterval(ms); }

void COfflineTill::TakeCopySoon()
{
    if (!m_offline)
        m_copy->start();
}

void COfflineTill::CheckNow()
{
    if (m_checking)
        return;
    m_checking = true;
    QMetaObject::invokeMethod(m_worker, &COfflineWorker::check, Qt::QueuedConnection);
}

bool COfflineTill::GoOffline()
{
    if (m_offline)
        return false;
    StartOffline();
    Ui::messageBox(OfflineText());
    return true;
}

COrderBook *COfflineTill::Book()
{
    if (m_offline)
        return m_book.get();
    if (!m_startedOffline)
        return nullptr;
    if (!m_serverBook)
        m_serverBook = std::make_unique<COrderBook>(Database::open(m_server), m_events);
    return m_serverBook.get();
}

void COfflineTill::StartOffline()
{
    m_offline = true;
    // Menu, prices, names and the shop's details are read from the kept copy meanwhile.
    DataSource::useInThisProcess(u"rovaze"_s, m_journalPath);
    m_copy->stop();
    m_check->start();
    emit statusChanged();
}

int COfflineTill::Waiting() const { return m_journal.Count(COfflineJournal::kWaiting); }
int COfflineTill::Conflicts() const { return m_journal.Count(COfflineJournal::kConflict); }

QString COfflineTill::StatusText() const
{
    QStringList parts;
    if (m_offline)
        parts << u"离线（待补交 %1 笔）"_s.arg(Waiting());
    if (const int conflicts = Conflicts())
        parts << u"离线冲突 %1 笔，请在系统设置处理"_s.arg(conflicts);
    return parts.join(u"　"_s);
}

void COfflineTill::onChecked(bool reachable, const HandOver::Result &result, const QString &)
{
    m_checking = false;
    if (reachable)
        emit handedOver(result);
    if (!m_offline) {
        emit statusChanged();
        return;
    }
    if (reachable && Waiting() == 0 && (!m_mayComeBack || m_mayComeBack()))
        comeBack();
    else if (reachable && Waiting() > 0)
        CheckNow(); // taken offline while the last went over
    emit statusChanged();
}

void COfflineTill::comeBack()
{
    try {
        Database::reconnectLost();
    } catch (const CDBException &) {
        return; // the next check tries again
    }
    m_offline = false;
    DataSource::useInThisProcess(u"rovaze"_s, m_server);
    m_check->stop();
    emit statusChanged();
    // The lists are read from the server again: the journal's orders have their numbers.
    if (m_events)
        emit m_events->booksChangedElsewhere();
    emit cameBack();
    m_copy->start();
}

#include "OfflineTill.moc"
