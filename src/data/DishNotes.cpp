/*
 * Keeps the cook's notes of an order, one row per note, and puts them where people read them: the
 * receipt, the open-order description and the change record's columns. Reads ask HasKitchenTable
 * first, so books without the table give empty notes, or the default quick notes, instead of a
 * driver error. Writes make missing tables inside their transaction, then replace the old rows as
 * a whole. The two sets of table keys are shared by the whole process.
 */
#include "DishNotes.h"

#include "Catalogue.h"
#include "Order.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

// Both a column name in the change record and the label shown before the order's note: changing it
// would stop SlotOfColumn from recognising rows already recorded.
const QString kWholeOrder = u"整单备注"_s;
const QString kNotePrefix = u"备注"_s;

} // namespace

namespace {

QSet<QString> &knownTables()
{
    static QSet<QString> known;
    return known;
}

// Entries are never removed, so a table made here is looked up in the books at each call, which
// stays right when its creation is rolled back.
QSet<QString> &madeTables()
{
    static QSet<QString> made;
    return made;
}

QString tableKey(const Database::Handle &db, const QString &table)
{
    // The address alone would not do: a later connection can get the address of one already freed,
    // and the path tells them apart when their files differ.
    return u"%1|%2|%3"_s.arg(quintptr(db.get())).arg(db->path(), table);
}

} // namespace

bool HasKitchenTable(const Database::Handle &db, const QString &table)
{
    const QString key = tableKey(db, table);
    if (knownTables().contains(key))
        return true;
    if (!db->hasTable(table))
        return false;
    // Only a yes is remembered, so a table that appears later is found at the next call. A yes for
    // a table in madeTables is not kept, as its transaction may still be open.
    if (!madeTables().contains(key))
        knownTables().insert(key);
    return true;
}

void MadeKitchenTable(const Database::Handle &db, const QString &table)
{
    knownTables().remove(tableKey(db, table));
    madeTables().insert(tableKey(db, table));
}

bool OrderNotes::Empty() const
{
    if (!order.isEmpty())
        return false;
    for (int s = 1; s <= kLastSlot; ++s) {
        if (!slot[s].isEmpty())
            return false;
    }
    return true;
}

bool OrderNotes::operator==(const OrderNotes &o) const
{
    if (order != o.order)
        return false;
    for (int s = 1; s <= kLastSlot; ++s) {
        if (slot[s] != o.slot[s])
            return false;
    }
    return true;
}

const QString &CDishNotes::TableName()
{
    static const QString name = u"点菜备注表"_s;
    return name;
}

const QString &CDishNotes::QuickTableName()
{
    static const QString name = u"口味备注表"_s;
    return name;
}

QStringList CDishNotes::DefaultQuickNotes()
{
    return {u"不要辣"_s, u"少辣"_s, u"多辣"_s, u"不要葱"_s, u"不要香菜"_s, u"加蛋"_s, u"少盐"_s, u"打包"_s};
}

CDishNotes::CDishNotes(Database::Handle connection)
    : m_db(std::move(connection))
{
}

void CDishNotes::ensureTables() const
{
    // Books made before notes existed get the tables at their first note; the delivered
    // file has them already.
    if (!HasKitchenTable(m_db, TableName())) {
        // Marked before the create statement runs, so that neither a failure nor a rollback can
        // leave the table recorded as known.
        MadeKitchenTable(m_db, TableName());
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [单号] INTEGER NOT NULL, "
                   "[位置] INTEGER NOT NULL, [备注] TEXT)"_s.arg(TableName()));
        // One note per order and slot: a second row for the same pair is refused, so Write has to
        // delete before it inserts.
        run(*m_db, u"create unique index if not exists [%1_单号] on [%1] ([单号], [位置])"_s.arg(TableName()));
    }
    if (!HasKitchenTable(m_db, QuickTableName())) {
        MadeKitchenTable(m_db, QuickTableName());
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [次序] INTEGER, "
                   "[备注] TEXT)"_s.arg(QuickTableName()));
    }
}

OrderNotes CDishNotes::Read(qint64 order) const
{
    OrderNotes notes;
    if (!HasKitchenTable(m_db, TableName()))
        return notes;
    QSqlQuery q = run(*m_db, u"select [位置],[备注] from [%1] where [单号]=?"_s.arg(TableName()), {order});
    while (q.next()) {
        const int at = q.value(0).toInt();
        // Position 0 is the whole order; a row outside 0 to 36 is skipped, which also keeps the
        // index inside the array.
        if (at == 0)
            notes.order = q.value(1).toString();
        else if (at >= 1 && at <= OrderNotes::kLastSlot)
            notes.slot[at] = q.value(1).toString();
    }
    return notes;
}

std::map<qint64, OrderNotes> CDishNotes::ReadOpen() const
{
    std::map<qint64, OrderNotes> all;
    if (!HasKitchenTable(m_db, TableName()))
        return all;
    // An order is open while its 合计 is 0. The join drops notes whose order is gone, and an order
    // without notes gets no entry in the map.
    QSqlQuery q = run(*m_db, u"select n.[单号],n.[位置],n.[备注] from [%1] n join [主体表] o on o.[编号]=n.[单号] "
                              "where o.[合计]=0"_s.arg(TableName()));
    while (q.next()) {
        OrderNotes &notes = all[q.value(0).toLongLong()];
        const int at = q.value(1).toInt();
        if (at == 0)
            notes.order = q.value(2).toString();
        else if (at >= 1 && at <= OrderNotes::kLastSlot)
            notes.slot[at] = q.value(2).toString();
    }
    return all;
}

void CDishNotes::Write(qint64 order, const OrderNotes &notes) const
{
    // Clearing notes in books that never had any leaves them without the table. Where the table
    // exists, empty notes go on to the delete and so erase the old ones.
    if (notes.Empty() && !HasKitchenTable(m_db, TableName()))
        return;
    CTransaction tx(m_db);
    ensureTables();
    tx.Touches(order);
    run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(TableName()), {order});
    const QString insert = u"insert into [%1] ([单号],[位置],[备注]) values (?,?,?)"_s.arg(TableName());
    if (!notes.order.isEmpty())
        run(*m_db, insert, {order, 0, notes.order});
    for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
        if (!notes.slot[s].isEmpty())
            run(*m_db, insert, {order, s, notes.slot[s]});
    }
    tx.Commit();
}

void CDishNotes::Remove(qint64 order) const
{
    if (!HasKitchenTable(m_db, TableName()))
        return;
    run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(TableName()), {order});
}

QString CDishNotes::NoteColumn(int slot) { return slot == 0 ? kWholeOrder : kNotePrefix + QString::number(slot); }

int CDishNotes::SlotOfColumn(const QString &column)
{
    if (column == kWholeOrder)
        return 0;
    if (!column.startsWith(kNotePrefix))
        return -1;
    // "备注12" leaves "12" and gives 12; "备注", "备注0" and "备注37" all give -1, the first because an
    // empty text is no number.
    bool ok = false;
    const int slot = column.mid(kNotePrefix.size()).toInt(&ok);
    return ok && slot >= 1 && slot <= OrderNotes::kLastSlot ? slot : -1;
}

bool CDishNotes::IsNoteColumn(const QString &column) { return SlotOfColumn(column) >= 0; }

void CDishNotes::AddToRow(qint64 order, QJsonObject &row) const
{
    if (row.isEmpty())
        return;
    const OrderNotes notes = Read(order);
    if (!notes.order.isEmpty())
        row.insert(kWholeOrder, notes.order);
    for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
        if (!notes.slot[s].isEmpty())
            row.insert(NoteColumn(s), notes.slot[s]);
    }
}

QStringList CDishNotes::QuickNotes() const
{
    if (!HasKitchenTable(m_db, QuickTableName()))
        return DefaultQuickNotes();
    QSqlQuery q = run(*m_db, u"select [备注] from [%1] order by [次序],[编号]"_s.arg(QuickTableName()));
    QStringList notes;
    bool any = false;
    while (q.next()) {
        any = true;
        if (!q.value(0).toString().isEmpty())
            notes << q.value(0).toString();
    }
    // A table with no row at all was never set: the defaults stand. One row of an empty
    // note is kept for a list the administrator emptied.
    return any ? notes : DefaultQuickNotes();
}

void CDishNotes::SetQuickNotes(const QStringList &notes) const
{
    CTransaction tx(m_db);
    ensureTables();
    run(*m_db, u"delete from [%1]"_s.arg(QuickTableName()));
    const QString insert = u"insert into [%1] ([次序],[备注]) values (?,?)"_s.arg(QuickTableName());
    int order = 0;
    for (const QString &n : notes) {
        if (!n.trimmed().isEmpty())
            run(*m_db, insert, {++order, n.trimmed()});
    }
    // order is still 0 when the list was empty or held only blanks. Without this row QuickNotes
    // would bring the defaults back.
    if (order == 0)
        run(*m_db, insert, {0, QString(u""_s)});
    tx.Commit();
}

void CDishNotes::AddToReceipt(qint64 order, const qint32 *qty, const SlotNames &main, QList<QStringList> &rows,
                              QStringList &amounts) const
{
    const OrderNotes notes = Read(order);
    if (notes.Empty() || rows.isEmpty())
        return;
    // The main menu's dishes come first, in slot order.
    qsizetype row = 0;
    // The last row, the total, is never matched. With rows A, B, total, a note on A in slot 1 and
    // B in slot 3: slot 1 moves row to 1, the note goes in there, row becomes 2, and slot 3 finds
    // B at 2.
    for (int s = 1; s <= OrderNotes::kLastSlot && row < rows.size() - 1; ++s) {
        if (qty[s] == 0 || rows.at(row).value(0) != main[s])
            continue;
        ++row;
        if (!notes.slot[s].isEmpty()) {
            rows.insert(row, {u"  ("_s + notes.slot[s] + u')', QString(), QString()});
            // amounts may be shorter than rows, so the index is capped at its end; the empty text
            // keeps later amounts level with their rows.
            amounts.insert(std::min(row, amounts.size()), QString());
            ++row;
        }
    }
    if (!notes.order.isEmpty()) {
        rows.insert(rows.size() - 1, {kWholeOrder + u"："_s + notes.order, QString(), QString()});
        amounts.insert(std::max<qsizetype>(0, amounts.size() - 1), QString());
    }
}

QString CDishNotes::WithNote(const QString &text, const QString &note)
{
    return note.isEmpty() ? text : text + u'(' + note + u')';
}

QString CDishNotes::Described(const QString &description, const SlotNames &main, const qint32 *qty,
                              const OrderNotes &notes)
{
    if (notes.Empty())
        return description;
    QString text = description;
    // The main menu's items come first, in slot order: each note goes after the first
    // item of its slot not yet passed.
    int from = 0;
    for (int s = 1; s <= OrderNotes::kLastSlot; ++s) {
        if (qty[s] == 0 || main[s].isEmpty())
            continue;
        const QString item = main[s] + u'<' + Catalogue::formatQty(qty[s]) + u'>';
        const int at = text.indexOf(item, from);
        if (at < 0)
            continue;
        // Moves on even for a slot without a note, so that two slots of equal name and quantity
        // find separate places. For "扁肉<2>" with "不要辣", from is 5 after the item and 10 after the
        // note, so the note's own text is not searched.
        from = at + item.size();
        if (!notes.slot[s].isEmpty()) {
            const QString note = u'(' + notes.slot[s] + u')';
            text.insert(from, note);
            from += note.size();
        }
    }
    if (!notes.order.isEmpty())
        text += kWholeOrder + u'(' + notes.order + u") "_s;
    return text;
}
