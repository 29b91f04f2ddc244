#include "BooksWatch.h"

#include "Backup.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

CBooksWatch::CBooksWatch(const QString &books, QObject *parent)
    : QObject(parent)
    , m_real(Backup::realPath(books))
    , m_books(identify(m_real))
    , m_log(identify(m_real + u"-wal"_s))
{
    // What is saved of them once they are gone keeps their group and mode.
    Backup::rememberSharing(m_real);
    // Folder and files: a removal or a rename shows up as a change of one of them.
    m_watcher.addPath(QFileInfo(m_real).absolutePath());
    m_watcher.addPath(m_real);
    if (m_log.present)
        m_watcher.addPath(m_real + u"-wal"_s);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CBooksWatch::look);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CBooksWatch::look);
    connect(&m_timer, &QTimer::timeout, this, &CBooksWatch::look);
    m_timer.start(1000);
}

CBooksWatch::Identity CBooksWatch::identify(const QString &path)
{
    Identity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.present = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

bool CBooksWatch::intact() const
{

    auto same = [](const Identity &was, const Identity &now) {
        return !was.present || (now.present && now.dev == was.dev && now.ino == was.ino);
    };
    return m_books.present && same(m_books, identify(m_real)) && same(m_log, identify(m_real + u"-wal"_s));
}

void CBooksWatch::look()
{
    // The log appears with the first transaction after the books were opened: it is the one
    // this run writes from then on.
    if (!m_log.present) {
        m_log = identify(m_real + u"-wal"_s);
        if (m_log.present)
            m_watcher.addPath(m_real + u"-wal"_s);
    }
    if (m_told || intact())
        return;
    m_told = true;
    m_timer.stop();
    emit vanished();
}
