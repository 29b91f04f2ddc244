#pragma once

#include "HandOver.h"
#include "Journal.h"
#include "OrderBook.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BooksEvents;
class QThread;
class QTimer;
class COfflineWorker;

// A till on a server that keeps selling when the server is gone. Online it keeps the last
// copy of the books in its journal (at the start and after changes, off the window's thread).
// When an action finds the server unreachable it goes offline: it says so once, the ordering
// page's store writes into the journal (each action one journal transaction with its entry),
// and a check every few seconds, off the window's thread, hands the journal over once the
// server answers. It is back online when nothing waits any more.
class COfflineTill : public QObject
{
    Q_OBJECT

public:
    // Books on a file have no use for one: check Applies() first.
    static bool Applies(const QString &books);
    // The journal beside the profile for the books at server, opened (made when missing).
    // Throws CDBException.
    COfflineTill(const QString &server, BooksEvents *events, QObject *parent = nullptr);
    ~COfflineTill() override;

    bool Offline() const { return m_offline; }
    // The store the ordering page writes into offline; null while online (the page's own),
    // but the server's after a start offline (the page's own was made on the journal).
    COrderBook *Book();
    COfflineJournal &Journal() { return m_journal; }
    const QString &Server() const { return m_server; }

    // An action found the server gone: the till goes offline (true), once; false when it
    // already is, so that the action's failure is said as before.
    bool GoOffline();
    // Starting without the server: offline from the first action on.
    void StartOffline();
    int Waiting() const;
    int Conflicts() const;
    // The status bar's words: "离线" with the number waiting, the conflicts left; empty online.
    QString StatusText() const;

    // Whether the till may switch back now (the ordering page holds none of the journal's
    // orders); asked when the journal is handed over.
    void SetMayComeBack(std::function<bool()> may) { m_mayComeBack = std::move(may); }
    // Milliseconds between checks of the server while offline.
    void SetCheckInterval(int ms);
    // Asks for a new copy of the books (debounced), and for a check of the server now.
    void TakeCopySoon();
    void CheckNow();

    static QString OfflineText();
    static QString OtherTillText();
    // What a cashier is told of a move or a shift handed over while offline.
    static QString MoveRefusedText();
    static QString ShiftRefusedText();
    // An order this till opened online: one it may change offline.
    void NoteOwn(qint64 order);

signals:
    void statusChanged();
    // The journal was handed over and the till works on the server again.
    void cameBack();
    // A copy of the books was taken (tests wait for it).
    void copyTaken(bool ok);
    void handedOver(const HandOver::Result &result);

private:
    // An action written on the journal: its entry, or refused (throws CDBException).
    void take(const QString &kind, const QJsonObject &action);
    void onChecked(bool reachable, const HandOver::Result &result, const QString &error);
    void comeBack();

    QString m_server;
    QString m_journalPath;
    COfflineJournal m_journal;
    std::unique_ptr<COrderBook> m_book;
    std::unique_ptr<COrderBook> m_serverBook;
    bool m_startedOffline = false;
    BooksEvents *m_events = nullptr;
    bool m_offline = false;
    bool m_checking = false;
    QThread *m_thread = nullptr;
    COfflineWorker *m_worker = nullptr;
    QTimer *m_check = nullptr;
    QTimer *m_copy = nullptr;
    std::function<bool()> m_mayComeBack;
    QSet<qint64> m_own;
    QList<qint64> m_ownToKeep; // kept in the journal with the next copy
};
