#pragma once

#include <QDateTime>
#include <QString>

// What the last run left of the books, kept in a small file beside them: whether it closed
// them cleanly, the file as it closed it (size, change counter, time, device and inode),
// and when every page was last found sound. With that, a start need not read years of
// books again to know that nothing happened to them since.
namespace CleanClose {

enum class Need {
    None,      // closed cleanly, untouched since, checked less than a day ago
    NoRecord,  // never closed by a run that kept the record
    NotClosed, // the last run did not close them (killed, power cut)
    Changed,   // another program wrote them, or they were replaced, since
    Stale,     // the last full check is a day old or more
};

// Whether this start must read every page of the books before anything is written.
Need fullCheckNeeded(const QString &books, const QDateTime &now);

// The run is about to write the books: until closed(), a start must check them.
void opened(const QString &books);
// Every page of the books (or of a copy made of them) was found sound at when.
void checked(const QString &books, const QDateTime &when);
// The books are closed: the file as it is now is the one the next start may trust.
void closed(const QString &books);

// Where the record is kept.
QString recordPath(const QString &books);

} // namespace CleanClose
