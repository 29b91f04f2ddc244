#pragma once

#include "Database.h"

#include <QJsonObject>
#include <QString>
#include <QList>
#include <QStringList>

#include <map>
#include <vector>

struct SlotNames;

// Whether the books hold the table: asked of the books until they do, then known for the
// connection (the tables of notes and slips are made, never dropped, while a till runs).
bool HasKitchenTable(const Database::Handle &db, const QString &table);
// The table was made in a transaction that may yet roll back: it is asked of the books from
// now on.
void MadeKitchenTable(const Database::Handle &db, const QString &table);

// What the cook is told about an order: a note per dish of the main menu (slots 1..36) and
// one for the whole order ("整单备注").
struct OrderNotes
{
    static constexpr int kLastSlot = 36;
    // Bytes of the double-byte code page, as the shop's other texts are counted.
    static constexpr int kMaxBytes = 20;

    QString order;
    QString slot[kLastSlot + 1]; // [0] unused

    bool Empty() const;
    bool operator==(const OrderNotes &o) const;
    bool operator!=(const OrderNotes &o) const { return !(*this == o); }
};

// The notes of orders, kept by order (单号) and slot (位置, 0 for the whole order) in a table
// of their own, and the administrator's quick notes. Writes run in the caller's transaction
// (or one of their own), so that notes stand or fall with the order they belong to. Tables
// are made when missing. Driver errors throw CDBException.
class CDishNotes
{
public:
    static const QString &TableName();      // 点菜备注表
    static const QString &QuickTableName(); // 口味备注表
    static QStringList DefaultQuickNotes();

    explicit CDishNotes(Database::Handle connection);

    OrderNotes Read(qint64 order) const;
    // The notes of every open order, in one read.
    std::map<qint64, OrderNotes> ReadOpen() const;
    // Replaces what the order had.
    void Write(qint64 order, const OrderNotes &notes) const;
    void Remove(qint64 order) const;

    // The notes as the change record keeps them beside an order's columns: "备注1".."备注36"
    // and "整单备注", only those set.
    void AddToRow(qint64 order, QJsonObject &row) const;
    static bool IsNoteColumn(const QString &column);
    static QString NoteColumn(int slot);
    // The slot of a note column, 0 for the order's; -1 when column is none of them.
    static int SlotOfColumn(const QString &column);

    // The quick notes, in the administrator's order; the defaults where none are kept.
    QStringList QuickNotes() const;
    void SetQuickNotes(const QStringList &notes) const;

    // The open-order list's description with each dish's note after its quantity
    // ("扁肉<2>(不要辣) ") and the order's at the end.
    static QString Described(const QString &description, const SlotNames &main, const qint32 *qty,
                             const OrderNotes &notes);
    // The receipt's rows (three texts each, the totals row last) and their amounts with the
    // order's notes: each dish's under it, the order's above the total.
    void AddToReceipt(qint64 order, const qint32 *qty, const SlotNames &main, QList<QStringList> &rows,
                      QStringList &amounts) const;
    // The dish's text with its note: "扁肉(不要辣)".
    static QString WithNote(const QString &text, const QString &note);

private:
    void ensureTables() const;

    Database::Handle m_db;
};
