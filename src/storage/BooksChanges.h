#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QThread;
class BooksListener;

// Other tills' writes to the books, as one signal. Books on a server are shared: every
// transaction of a till says so to the others as it commits (LISTEN/NOTIFY through Qt's
// driver), on a connection of its own in a thread of its own, so that a slow or lost server
// never holds the window. A till's own writes are not reported back to it. A file has one
// till only: nothing is watched and the signal never comes.
class CBooksChanges : public QObject
{
    Q_OBJECT

public:
    explicit CBooksChanges(const QString &books, QObject *parent = nullptr);
    ~CBooksChanges() override;

    // Whether other tills can write to these books at all.
    bool watching() const { return m_thread != nullptr; }

signals:
    // Another till changed the books (or the watch was lost and is back, and may have
    // missed some): what the pages list of them is to be read again. Bursts come as one.
    void booksChanged();
    // Another till's transactions that named the orders they wrote: those to be read again.
    // A burst that also held one naming none comes as booksChanged alone.
    void ordersChanged(const QList<qint64> &ids);
    // The watch is in place: at the start, and again after a lost server came back.
    void listening();

private:
    QThread *m_thread = nullptr;
    BooksListener *m_listener = nullptr;
};
