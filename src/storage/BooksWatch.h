#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

// Tells when the books file or its write-ahead log in the folder is no longer the file the
// program opened: removed, moved away or replaced by a clean-up script or a careless copy.
// The program still holds the old files open and can save what they hold. A change of the
// folder is noticed at once; a look every second catches what the file watch misses.
class CBooksWatch : public QObject
{
    Q_OBJECT

public:
    // Remembers the books and their log as they are now (after the connection opened them).
    explicit CBooksWatch(const QString &books, QObject *parent = nullptr);

    // Whether the names in the folder still lead to the files remembered.
    bool intact() const;

signals:
    // Once, when intact() turned false.
    void vanished();

private:
    struct Identity
    {
        bool present = false;
        dev_t dev = 0;
        ino_t ino = 0;
    };
    static Identity identify(const QString &path);
    void look();

    QString m_real;
    Identity m_books;
    Identity m_log;
    QTimer m_timer;
    QFileSystemWatcher m_watcher;
    bool m_told = false;
};
