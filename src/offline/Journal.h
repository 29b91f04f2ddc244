#pragma once

#include "Database.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <vector>

// A till's journal: an SQLite file of its own beside the profile, with the layout of the
// books (so that the stores write into it as into the books, and it keeps the last copy of
// the menu, prices, tables, accounts and open orders) and beside it the actions taken while
// the server was away, one entry each, in order. An entry is named for good by its till and
// sequence ("L3:17"): the server records that name with the action it applied, so an entry
// is applied there once, however often the hand-over starts again. Throws CDBException.
class COfflineJournal
{
public:
    // The states of an entry.
    static inline const QString kWaiting = QStringLiteral("待交");
    static inline const QString kDone = QStringLiteral("已交");
    static inline const QString kConflict = QStringLiteral("冲突");
    static inline const QString kDropped = QStringLiteral("已放弃");

    struct Entry
    {
        qint64 seq = 0;
        QString kind;
        QJsonObject action;
        QString state;
        QString note; // a conflict: what the books hold
        QDateTime time;
    };

    // What a page is told when it writes offline what the journal does not hand over.
    static QString RefusedText();
    // What the expense pages are told when they change or delete an expense offline.
    static QString ExpenseRefusedText();
    // The journal of the books at server for this person, beside the profile's file.
    static QString PathFor(const QString &server);
    // The file at path, made from the delivered books when missing; its connection is the
    // shared one of this thread's program (Database::open), or a new one of its own.
    static Database::Handle OpenFile(const QString &path, bool own = false);

    explicit COfflineJournal(Database::Handle db);

    Database::Handle Connection() const { return m_db; }
    // The till's name in its entries and provisional numbers: the profile's, else the host's.
    QString Till() const;
    static QString DefaultTill();
    // The books this journal belongs to.
    QString Server() const;
    void SetServer(const QString &server);

    // Appends an entry in the caller's transaction on the journal (one of its own without);
    // an order's action takes the order's dish notes as they now stand.
    qint64 Append(const QString &kind, const QJsonObject &action);
    // The name an entry has on the server.
    QString EntryId(qint64 seq) const;

    std::vector<Entry> Entries(const QString &state) const;
    std::optional<Entry> EntryAt(qint64 seq) const;
    int Count(const QString &state) const;

    // The entry was applied (or found applied) on the server; maps gives the server's
    // numbers for the journal's own ("order:<n>", "extra:<n>", "expense:<n>" -> number).
    void MarkDone(qint64 seq, const std::map<QString, qint64> &maps);
    void MarkConflict(qint64 seq, const QString &note);
    void MarkDropped(qint64 seq);
    // The server's number for one of the journal's own (0: not handed over yet).
    qint64 ServerNumber(const QString &what, qint64 local) const;

    // Orders this till opened (online, or offline and handed over since): the ones it may
    // change offline. Another till's order is shown then, not changed.
    bool IsOwn(qint64 number) const;
    void NoteOwn(const QList<qint64> &numbers);

    QString Setting(const QString &key) const;
    void SetSetting(const QString &key, const QString &value);

private:
    void setState(qint64 seq, const QString &state, const QString &note);

    Database::Handle m_db;
};
