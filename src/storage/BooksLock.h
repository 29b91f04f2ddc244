#pragma once

#include <QString>

// The single-instance lock of the books: an flock() on "<books>.lock". The kernel lets go
// of it when the process ends however it ends, so no dead program ever holds the books;
// what a file left behind contains (nothing, garbage, a link) never matters. The file is
// made group-readable and -writable, so every member of the books' group can lock it.
class BooksLock
{
public:
    enum class Status {
        Taken,        // this process holds the books
        Held,         // a live program holds them
        NoPermission, // the folder (or the lock file) may not be written
        ReadOnlyDisk, // the folder lies on a file system mounted read-only
        DiskFull,     // no room left to write into the folder
        Failed,       // anything else: see errorText()
    };

    explicit BooksLock(QString lockPath);
    ~BooksLock(); // lets go and removes the file
    BooksLock(const BooksLock &) = delete;
    BooksLock &operator=(const BooksLock &) = delete;

    Status tryLock();
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

    // Who holds it, as "用户 <name>，进程 <pid>", when a live holder wrote that; else empty.
    QString holder() const { return m_holder; }
    // The system's text of the last failure.
    QString errorText() const { return m_error; }
    const QString &path() const { return m_path; }

private:
    Status fail(int err);

    QString m_path;
    int m_fd = -1;
    QString m_holder;
    QString m_error;
};
