#include "BooksChanges.h"

#include "BooksLocation.h"
#include "Database.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

// Lives in the watch's thread: its connection, its timers and the driver's socket watch.
class BooksListener : public QObject
{
    Q_OBJECT

public:
    explicit BooksListener(QString books)
        : m_books(std::move(books))
    {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("tavo-changes-%1").arg(++counter);
    }

    void start()
    {
        m_health = new QTimer(this);
        connect(m_health, &QTimer::timeout, this, &BooksListener::check);
        m_health->start(kCheckMs);
        // Many writes in a moment (a till settling several orders) are one refresh.
        m_burst = new QTimer(this);
        m_burst->setSingleShot(true);
        m_burst->setInterval(kBurstMs);
        connect(m_burst, &QTimer::timeout, this, &BooksListener::report);
        listen();
    }

    void stop()
    {
        delete m_health;
        delete m_burst;
        m_health = m_burst = nullptr;
        close();
    }

signals:
    void changed();
    void ordersChanged(const QList<qint64> &ids);
    void listening();

private:
    static constexpr int kCheckMs = 250;
    static constexpr int kBurstMs = 100;
    static constexpr int kRetryTicks = 8; // a lost server is tried again every two seconds

    void listen()
    {
        if (!subscribe()) {
            // Only once no handle of it is left, or Qt keeps it as a connection in use.
            close();
            return;
        }
        m_open = true;
        emit listening();
        // Whatever was written while nobody listened is read now.
        if (m_lost) {
            m_all = true;
            m_burst->start();
        }
        m_lost = false;
    }

    bool subscribe()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        BooksLocation::parse(m_books, QString()).configure(db);
        // A server gone without a word (a cable pulled) is noticed within half a minute.
        Database::appendConnectOptions(
            db, QStringLiteral("connect_timeout=3;keepalives_idle=10;keepalives_interval=5;keepalives_count=3"));
        if (!db.open() || !db.driver()->subscribeToNotification(Database::changesChannel()))
            return false;
        connect(db.driver(), &QSqlDriver::notification, this,
                [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                    bool own = false, all = false;
                    const QList<qint64> ids = Database::changedOrders(payload.toString(), own, all);
                    if (own)
                        return;
                    m_all = m_all || all;
                    for (qint64 id : ids) {
                        if (!m_ids.contains(id))
                            m_ids << id;
                    }
                    m_burst->start();
                });
        return true;
    }

    void report()
    {
        const bool all = m_all;
        const QList<qint64> ids = std::exchange(m_ids, {});
        m_all = false;
        if (all)
            emit changed();
        else if (!ids.isEmpty())
            emit ordersChanged(ids);
    }

    void close()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_open = false;
    }

    void check()
    {
        if (m_open) {
            // libpq marks the connection bad as soon as the driver's read finds it closed.
            if (QSqlDatabase::database(m_name, false).driver()->isOpen())
                return;
            close();
            m_lost = true;
            m_ticks = 0;
        }
        if (++m_ticks % kRetryTicks == 0) {
            m_lost = true;
            listen();
        }
    }

    QString m_books;
    QString m_name;
    QTimer *m_health = nullptr;
    QTimer *m_burst = nullptr;
    bool m_open = false;
    bool m_lost = false;
    int m_ticks = 0;
    QList<qint64> m_ids; // the orders of the burst so far
    bool m_all = false;  // the burst holds a change that names none
};

CBooksChanges::CBooksChanges(const QString &books, QObject *parent)
    : QObject(parent)
{
    if (!Database::isServerPath(books))
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("tavo-changes"));
    m_listener = new BooksListener(books);
    m_listener->moveToThread(m_thread);
    connect(m_listener, &BooksListener::changed, this, &CBooksChanges::booksChanged, Qt::QueuedConnection);
    connect(m_listener, &BooksListener::ordersChanged, this, &CBooksChanges::ordersChanged, Qt::QueuedConnection);
    connect(m_listener, &BooksListener::listening, this, &CBooksChanges::listening, Qt::QueuedConnection);
    m_thread->start();
    QMetaObject::invokeMethod(m_listener, &BooksListener::start, Qt::QueuedConnection);
}

CBooksChanges::~CBooksChanges()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_listener, &BooksListener::stop, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_listener;
    delete m_thread;
}

#include "BooksChanges.moc"
