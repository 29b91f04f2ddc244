/*
 * Replays a till's offline journal against the server's books. Run takes the waiting entries in
 * turn and gives each its own transaction, in which apply performs the action and record stores
 * the entry's name with the numbers the server assigned; the journal is marked only after the
 * commit. That stored name lets a repeated run recognise work already done. Numbers the journal
 * made up are translated through the maps of earlier entries, so the order of entries matters. An
 * order that no longer matches what the till saw becomes a conflict, which ApplyAnyway or Drop
 * settles later.
 */
#include "HandOver.h"

#include "BooksSchema.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "DBException.h"
#include "ExpenseBook.h"
#include "OrderActions.h"
#include "KitchenSlips.h"
#include "OrderBook.h"
#include "Payment.h"
#include "StoredTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace HandOver {

namespace {

namespace A = OrderActions;

// The outcome of applying one entry inside the server's transaction.
struct Outcome
{
    // Set at the end of a successful apply. While it is false the caller must not commit, and
    // conflict holds the reason.
    bool applied = false;
    QString conflict;              // what the books hold, when not applied
    std::map<QString, qint64> maps; // the server's numbers for the journal's own
    qint64 number = 0;             // the order the entry ended on
};

// Names a journal number together with its kind, so that order 5 ("order:5") and extra 5
// ("extra:5") do not collide in one map.
QString key(const QString &what, qint64 local) { return what + QLatin1Char(':') + QString::number(local); }

// A number of the entry as the server knows it: the server's own as it is, one of the
// journal's through what an earlier entry's hand-over gave it (0: none yet).
qint64 serverNumber(const COfflineJournal &journal, const std::map<QString, qint64> &fresh, const QString &what,
                    qint64 number)
{
    // Zero, negative numbers and the server's own numbers need no translation.
    if (number <= 0 || !A::isLocal(number))
        return number;
    // Numbers assigned while the current entry is being applied come first: the journal learns of
    // them only after the commit.
    const auto it = fresh.find(key(what, number));
    if (it != fresh.end())
        return it->second;
    return journal.ServerNumber(what, number);
}

// Compares table, total and each slot's quantity and price. Other differences, such as the time,
// do not count as a change.
bool sameContent(const OrderRow &a, const OrderRow &b)
{
    if (a.table != b.table || a.total != b.total)
        return false;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        if (a.qty[slot] != b.qty[slot] || a.price[slot] != b.price[slot])
            return false;
    return true;
}

// Words the state of the books for the conflict list: gone, settled (total not 0), or changed but
// still open.
QString heldText(const std::optional<OrderRow> &now)
{
    if (!now)
        return u"账本里这张单已不存在（别的收银台删除了）"_s;
    // An open order has a stored total of 0, so its amount is computed from its slots.
    const COrder o = COrder::FromBooks(*now);
    if (now->total != 0.0)
        return u"账本里这张单已结账，合计 %1 元，营业员 %2"_s.arg(Catalogue::formatAmount(now->total), now->table);
    return u"账本里这张单已被别的收银台改过，现在 %1 元，营业员 %2"_s.arg(Catalogue::formatAmount(o.Total()), now->table);
}

// The order locked for the transaction, compared with what the till saw before its action.
std::optional<QString> changedSince(const Database::Handle &server, COrderBook &book, qint64 id, const QJsonValue &before)
{
    // The lock is taken before the order is read, so what is compared here still holds when the
    // same transaction writes.
    Database::run(*server, u"select [编号] from [主体表] where [编号]=?"_s + server->lockRows(), {id});
    const std::optional<OrderRow> now = book.Find(id);
    // Without a recorded earlier state there is nothing to compare and the order passes as
    // unchanged. With one, a missing order counts as changed.
    const std::optional<OrderRow> seen = A::optionalRowFrom(before);
    if (!seen || (now && sameContent(*now, *seen)))
        return std::nullopt;
    return heldText(now);
}

// A new expense as the till wrote it, numbered by the server's insert.
qint64 insertExpense(const Database::Handle &server, const ExpenseRow &row)
{
    QStringList columns{u"[名称B]"_s, u"[名称C]"_s, u"[其它13]"_s};
    QVariantList values{StoredTime::format(row.time), row.note, row.total};
    // Counts and amounts sit in separate column runs. Item 1 uses 名称1 and 名称33, item 32 uses 名称32
    // and 名称64; item 33 uses 其它1 and 其它7, item 38 uses 其它6 and 其它12. 其它13, added above, takes the
    // total.
    for (int item = 1; item <= Catalogue::kSlots; ++item) {
        columns << (item <= 32 ? u"[名称%1]"_s.arg(item) : u"[其它%1]"_s.arg(item - 32));
        values << row.count[item];
        columns << (item <= 32 ? u"[名称%1]"_s.arg(item + 32) : u"[其它%1]"_s.arg(item - 26));
        values << row.amount[item];
    }
    // One placeholder for each column; the loop above appends to columns and values in step, so
    // the bound values line up.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    QSqlQuery q = Database::run(*server, u"insert into [支出表] (%1) values (%2) returning [名称A]"_s
                                             .arg(columns.join(u','), marks.join(u',')), values);
    const qint64 number = q.next() ? q.value(0).toLongLong() : 0;
    // Throwing leaves the caller's transaction uncommitted, so no expense stays behind without a
    // number to map it to.
    if (number <= 0)
        throw CDBException(u"新记录没有编号。"_s);
    return number;
}

// Performs one entry within the transaction the caller opened; it neither commits nor touches the
// journal. force skips the comparison with what the till saw, but an order without a server
// number, or an action the books refuse, still ends as a conflict.
Outcome apply(const COfflineJournal &journal, const Database::Handle &server, const COfflineJournal::Entry &e, bool force)
{
    COrderBook book(server);
    Outcome out;
    const QJsonObject &a = e.action;
    // Translates a number field of the action. A missing field reads as 0, which the callers below
    // treat as unknown where an order is required.
    const auto number = [&](const QString &what, const QString &field) {
        return serverNumber(journal, out.maps, what, a.value(field).toInteger());
    };
    const auto unknownOrder = [&] { out.conflict = u"这张单在账本里找不到（它的开单没有交上）"_s; return out; };
    // A new expense touches no order: nothing on the server can have changed it.
    if (e.kind == A::kExpense) {
        // The journal's expense number is mapped to the server's; out.number stays 0, as no order
        // is involved.
        const ExpenseRow row = CExpenseBook::RowFrom(a);
        out.maps[key(u"expense"_s, row.number)] = insertExpense(server, row);
        out.applied = true;
        return out;
    }
    // Every kind but the opening acts on an order that must be as the till saw it.
    qint64 id = 0;
    // Opening has no order yet, and extras may come without one, so those two kinds resolve their
    // numbers in their own branches.
    if (e.kind != A::kOpen && e.kind != A::kExtras) {
        id = number(u"order"_s, u"id"_s);
        if (id == 0)
            return unknownOrder();
        if (!force) {
            // An undo finds the order as its settle left it.
            const QJsonValue seen = a.value(e.kind == A::kUndo ? u"order"_s : u"before"_s);
            // The order stays locked after this check, up to the write further down.
            if (const auto changed = changedSince(server, book, id, seen)) {
                out.conflict = *changed;
                return out;
            }
        }
    }
    out.number = id;
    // Reads the order again at the moment of refusal, so the conflict text tells why the books did
    // not take the action.
    const auto notApplied = [&] {
        out.conflict = heldText(book.Find(id));
        return out;
    };
    // The dish notes the action carries and what its kitchen was sent, written with it in
    // its transaction.
    const auto writeNotes = [&](qint64 order) {
        // An action without a notes field leaves the order's notes alone, which differs from one
        // carrying empty notes.
        if (a.contains(u"notes"_s))
            CDishNotes(server).Write(order, NotesFrom(a.value(u"notes"_s).toObject()));
        // SentJson gives null when nothing is known of what the kitchen was sent; the record on
        // the server is then not overwritten.
        if (a.value(u"kitchen"_s).isObject()) {
            const QJsonObject k = a.value(u"kitchen"_s).toObject();
            std::vector<KitchenLine> lines;
            for (const QJsonValue &v : k.value(u"lines"_s).toArray()) {
                const QJsonObject l = v.toObject();
                KitchenLine line;
                line.place = l.value(u"place"_s).toInt();
                line.name = l.value(u"name"_s).toString();
                line.qty = qint32(l.value(u"qty"_s).toInteger());
                line.note = l.value(u"note"_s).toString();
                lines.push_back(line);
            }
            CKitchenSlips(server).SetSent(order, lines, k.value(u"note"_s).toString());
        }
    };
    if (e.kind == A::kOpen) {
        // 0 when the order has no extras, or when they never received a server number.
        const qint64 extraKey = number(u"extra"_s, u"extraKey"_s);
        const OpenOrder o = book.Open(A::formFrom(a.value(u"form"_s).toObject()), a.value(u"clerk"_s).toString(),
                                      a.value(u"table"_s).toString(), extraKey,
                                      StoredTime::parse(a.value(u"time"_s).toString()));
        // This mapping is what later entries for the same order depend on. If the opening is not
        // applied, they find no number and become conflicts themselves.
        out.maps[key(u"order"_s, a.value(u"id"_s).toInteger())] = o.order.number;
        out.number = o.order.number;
        // Uses the number just assigned, since id is still 0 for an opening.
        writeNotes(o.order.number);
    } else if (e.kind == A::kModify) {
        if (!book.Modify(id, A::formFrom(a.value(u"form"_s).toObject()), a.value(u"clerk"_s).toString(),
                         a.value(u"table"_s).toString()))
            return notApplied();
        writeNotes(id);
    } else if (e.kind == A::kDelete) {
        if (!book.Delete(id))
            return notApplied();
        // Notes are removed in the same transaction, so none are left for an order that is gone.
        CDishNotes(server).Remove(id);
    } else if (e.kind == A::kTenders) {
        OrderPayment p;
        // The payment is booked under the server's number but keeps the time at which the till
        // took it.
        p.order = id;
        p.table = a.value(u"table"_s).toString();
        p.who = a.value(u"who"_s).toString();
        p.time = StoredTime::parse(a.value(u"time"_s).toString());
        for (const QJsonValue &v : a.value(u"tenders"_s).toArray()) {
            const QJsonObject t = v.toObject();
            p.tenders.push_back({t.value(u"way"_s).toString(), t.value(u"amount"_s).toDouble(),
                                 t.value(u"received"_s).toDouble(), t.value(u"change"_s).toDouble()});
        }
        // Only a settled order takes them: one undone or deleted elsewhere is a conflict.
        if (!CPayments(server).Record(p))
            return notApplied();
    } else if (e.kind == A::kSettle) {
        if (!book.Settle(id, A::formFrom(a.value(u"form"_s).toObject()), a.value(u"cashier"_s).toString(),
                         a.value(u"total"_s).toDouble()))
            return notApplied();
    } else if (e.kind == A::kUndo) {
        // Rebuilds what the till remembered of the settlement, so the books can be put back to the
        // state before it. Numbers inside these rows may still be the journal's and are replaced
        // one by one.
        COrderBook::Settled s;
        s.order = A::rowFrom(a.value(u"order"_s).toObject());
        s.before = A::rowFrom(a.value(u"before"_s).toObject());
        s.order.number = s.before.number = id;
        s.table = a.value(u"table"_s).toString();
        s.hadMarker = a.value(u"hadMarker"_s).toBool();
        s.extras.first = A::optionalRowFrom(a.value(u"extra1"_s));
        s.extras.second = A::optionalRowFrom(a.value(u"extra2"_s));
        // Either extras row may be absent. One that is present but has no server number makes the
        // undo impossible.
        for (std::optional<OrderRow> *row : {&s.extras.first, &s.extras.second}) {
            if (*row) {
                (*row)->number = serverNumber(journal, out.maps, u"extra"_s, (*row)->number);
                if ((*row)->number == 0)
                    return unknownOrder();
            }
        }
        // The extras rows link through their table text, which was written with the till's numbers
        // and must follow the translation. For order 512 with first extra 40, the first row gets
        // "512" and the second "z40".
        if (s.extras.first)
            s.extras.first->table = QString::number(id);
        if (s.extras.second && s.extras.first)
            s.extras.second->table = u"z"_s + QString::number(s.extras.first->number);
        if (!book.UndoSettle(s))
            return notApplied();
    } else if (e.kind == A::kExtras) {
        const qint64 localKey = a.value(u"key"_s).toInteger();
        const qint64 pairKey = serverNumber(journal, out.maps, u"extra"_s, localKey);
        std::optional<qint64> order;
        // A JSON null stands for extras picked without an order: nothing is compared and
        // PickExtras receives an empty optional.
        if (!a.value(u"order"_s).isNull()) {
            id = number(u"order"_s, u"order"_s);
            if (id == 0)
                return unknownOrder();
            order = id;
            // Same check as for the other kinds, done here because the order's number sits in a
            // different field.
            if (!force) {
                if (const auto changed = changedSince(server, book, id, a.value(u"before"_s))) {
                    out.conflict = *changed;
                    return out;
                }
            }
        }
        out.number = id;
        const auto pick = book.PickExtras(pairKey, order, A::pickedFrom(a.value(u"picked"_s).toObject()),
                                          StoredTime::parse(a.value(u"time"_s).toString()));
        if (!pick)
            return notApplied();
        // The rows as the till numbered them are paired with those the server made. A mapping is
        // added only where both exist and the till's number was its own, so later entries can find
        // the extras.
        const auto first = A::optionalRowFrom(a.value(u"first"_s));
        const auto second = A::optionalRowFrom(a.value(u"second"_s));
        if (first && pick->extras.first && A::isLocal(first->number))
            out.maps[key(u"extra"_s, first->number)] = pick->extras.first->number;
        if (second && pick->extras.second && A::isLocal(second->number))
            out.maps[key(u"extra"_s, second->number)] = pick->extras.second->number;
    } else if (e.kind == A::kCorrect) {
        if (!book.Correct(id, A::formFrom(a.value(u"form"_s).toObject()), a.value(u"clerk"_s).toString(),
                          a.value(u"total"_s).toDouble()))
            return notApplied();
        writeNotes(id);
    } else if (e.kind == A::kDeleteSettled) {
        if (!book.DeleteSettled(id))
            return notApplied();
    } else {
        // An unknown kind is kept as a conflict instead of being skipped, so the action is not
        // lost.
        out.conflict = u"本程序不认识这种离线操作（%1），请用新版本补交"_s.arg(e.kind);
        return out;
    }
    out.applied = true;
    return out;
}

// Written as one JSON object, such as {"order:5":731}, and read back by mapsFrom. Without any
// numbers the text is {}.
QString mapsText(const std::map<QString, qint64> &maps)
{
    QJsonObject o;
    for (const auto &[local, server] : maps)
        o.insert(local, server);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::map<QString, qint64> mapsFrom(const QString &text)
{
    std::map<QString, qint64> maps;
    // Text that is not valid JSON yields an empty object and thus an empty map.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        maps[it.key()] = it.value().toInteger();
    return maps;
}

// The server's record of an entry it applied (or was told to drop): its numbers.
std::optional<std::map<QString, qint64>> recorded(const Database::Handle &server, const QString &entryId)
{
    // An empty optional means that the entry was never recorded. An empty map means that it was,
    // but gave out no numbers, as for a deletion or a dropped entry.
    QSqlQuery q = Database::run(*server, u"select [结果] from [离线交接表] where [交接号]=?"_s, {entryId});
    if (!q.next())
        return std::nullopt;
    return mapsFrom(q.value(0).toString());
}

// Must run in the same transaction as the action itself: both commit or neither does, which is
// what makes the check in recorded reliable.
void record(const Database::Handle &server, const COfflineJournal &journal, const COfflineJournal::Entry &e,
            const Outcome &out, const QString &how)
{
    Database::run(*server, u"insert into [离线交接表] ([交接号],[订单],[结果],[方式],[时间]) values (?,?,?,?,?)"_s,
                  {journal.EntryId(e.seq), out.number, mapsText(out.maps), how,
                   StoredTime::format(QDateTime::currentDateTime())});
    // Keeps the number the till used offline beside the real one. Counting starts at 1: the local
    // id kLocalBase + 4 of till 2 becomes "L2-5".
    if (e.kind == A::kOpen && out.number > 0)
        Database::run(*server, u"insert into [离线单号表] ([编号],[离线单号]) values (?,?)"_s,
                      {out.number, u"L%1-%2"_s.arg(journal.Till())
                                       .arg(e.action.value(u"id"_s).toInteger() - A::kLocalBase + 1)});
}

// The journal's unprinted kitchen slips of orders handed over, each in one server
// transaction recorded under its name; only after that commit is it done in the journal.
void handOverSlips(COfflineJournal &journal, const Database::Handle &server, const std::function<bool()> &stop)
{
    const Database::Handle local = journal.Connection();
    // A journal without the slips table has nothing to hand over.
    if (!HasKitchenTable(local, CKitchenSlips::TableName()))
        return;
    const CKitchenSlips mine(local);
    std::vector<qint64> orders;
    {
        // The order numbers are collected and the query closed first, because the loop below
        // changes the same table through MarkPrinted.
        QSqlQuery q = Database::run(*local, u"select distinct [单号] from [%1] where [状态]=0"_s.arg(CKitchenSlips::TableName()));
        while (q.next())
            orders.push_back(q.value(0).toLongLong());
    }
    for (const qint64 order : orders) {
        // The map passed is empty: no entry is being applied here, so only numbers already kept in
        // the journal count.
        const qint64 onServer = serverNumber(journal, {}, u"order"_s, order);
        if (onServer == 0)
            continue; // its order never reached the books (dropped): nothing to cook
        // slip is a copy, as its order number is changed before it is queued on the server.
        // OfOrder can also return slips that no longer wait.
        for (KitchenSlip slip : mine.OfOrder(order)) {
            if (!slip.waiting)
                continue;
            if (stop && stop())
                return;
            // Names the slip in the table that also records the entries: slip 7 of till A becomes
            // "A:厨房单:7".
            const QString name = journal.Till() + u":厨房单:"_s + QString::number(slip.number);
            const qint64 localNumber = slip.number;
            // If an earlier run committed but stopped before marking the journal, the slip is
            // already queued. It is then only marked, so the kitchen does not get it twice.
            if (!recorded(server, name)) {
                CTransaction tx(server);
                slip.order = onServer;
                CKitchenSlips(server).Queue(slip);
                Database::run(*server, u"insert into [离线交接表] ([交接号],[订单],[结果],[方式],[时间]) values (?,?,?,?,?)"_s,
                              {name, onServer, u"{}"_s, u"补交"_s, StoredTime::format(QDateTime::currentDateTime())});
                tx.Commit();
            }
            mine.MarkPrinted(localNumber);
        }
    }
}

} // namespace

// Packs what the kitchen was last sent into the form that apply reads back. Null means nothing is
// known, as opposed to an object with an empty lines array. Lines with place 0 are left out.
QJsonValue SentJson(const Database::Handle &db, qint64 order)
{
    bool known = false;
    QString note;
    const std::vector<KitchenLine> lines = CKitchenSlips(db).Sent(order, &note, &known);
    if (!known)
        return QJsonValue();
    QJsonArray a;
    for (const KitchenLine &l : lines)
        if (l.place != 0)
            a.append(QJsonObject{{u"place"_s, l.place}, {u"name"_s, l.name}, {u"qty"_s, l.qty}, {u"note"_s, l.note}});
    return QJsonObject{{u"note"_s, note}, {u"lines"_s, a}};
}

// Prepares the server for recording hand-overs. It can be called before each run, since it returns
// early once both tables, and on a server also the unique index, are there.
void EnsureTables(const Database::Handle &server)
{
    // The name of an entry is applied once: a second hand-over of the same journal (the same
    // till started twice) fails on it and rolls back.
    const QString unique = u"create unique index if not exists [离线交接表_唯一] on [离线交接表] ([交接号])"_s;
    if (server->hasTable(u"离线交接表"_s) && server->hasTable(u"离线单号表"_s)) {
        if (!server->isServer())
            return;
        // Tables may exist without the index, so PostgreSQL's catalogue is asked for it by name.
        QSqlQuery q = Database::run(*server, u"select 1 from pg_indexes where indexname = '离线交接表_唯一'"_s);
        if (q.next())
            return;
    }
    CTransaction tx(server);
    for (const BooksSchema::Table &table : BooksSchema::tables()) {
        if (!BooksSchema::madeByTills(table.name) || server->hasTable(table.name))
            continue;
        // As tavo-books makes them.
        for (const QString &sql : BooksSchema::serverStatements(table))
            Database::run(*server, server->isServer() ? sql : QString(sql).replace(u" generated by default as identity"_s, QString()));
    }
    // Created after the tables it needs and committed with them; the statement does nothing if the
    // index exists.
    Database::run(*server, unique);
    tx.Commit();
}

// A conflict does not stop the run: the entry is set aside and the next is tried. stop is asked
// between entries, never inside a transaction, so an interrupted run leaves each entry either
// fully handed over or still waiting.
Result Run(COfflineJournal &journal, const Database::Handle &server, const std::function<bool()> &stop)
{
    Result result;
    EnsureTables(server);
    for (const COfflineJournal::Entry &e : journal.Entries(COfflineJournal::kWaiting)) {
        if (stop && stop())
            return result;
        const QString entryId = journal.EntryId(e.seq);
        // Covers a run that ended between the server's commit and the journal's mark. The stored
        // numbers are taken over, so later entries can still be translated.
        if (const auto maps = recorded(server, entryId)) {
            journal.MarkDone(e.seq, *maps);
            ++result.already;
            continue;
        }
        Outcome out;
        {
            // The block ends the transaction before the journal is marked. For a conflict this
            // happens without a commit, so anything apply had already written is given up.
            CTransaction tx(server);
            out = apply(journal, server, e, false);
            if (out.applied) {
                record(server, journal, e, out, u"补交"_s);
                tx.Commit();
            }
        }
        if (out.applied) {
            journal.MarkDone(e.seq, out.maps);
            ++result.applied;
        } else {
            journal.MarkConflict(e.seq, out.conflict);
            ++result.conflicts;
        }
    }
    // Counted afresh, because the journal may have gained entries during the run. Entries in
    // conflict do not keep it from being finished.
    result.finished = journal.Count(COfflineJournal::kWaiting) == 0;
    // Slips wait until the entries are through, since each needs the server's number of its order.
    if (result.finished)
        handOverSlips(journal, server, stop);
    return result;
}

bool ApplyAnyway(COfflineJournal &journal, const Database::Handle &server, qint64 seq, QString *why)
{
    // Accepts only an entry that is still in conflict; otherwise it returns false and leaves why
    // untouched.
    const auto e = journal.EntryAt(seq);
    if (!e || e->state != COfflineJournal::kConflict)
        return false;
    EnsureTables(server);
    // Already recorded on the server, so the journal just catches up.
    if (const auto maps = recorded(server, journal.EntryId(seq))) {
        journal.MarkDone(seq, *maps);
        return true;
    }
    Outcome out;
    {
        CTransaction tx(server);
        out = apply(journal, server, *e, true);
        if (out.applied) {
            // The change record commits together with the action, showing what the till did beside
            // what the books held before.
            CChangeLog(server).Write(u"离线冲突：照样应用"_s, u"主体表"_s, out.number, {{u"离线操作"_s, Describe(*e)}},
                                     std::nullopt, {{u"账本原有"_s, e->note}}, std::nullopt);
            record(server, journal, *e, out, u"照样应用"_s);
            tx.Commit();
        }
    }
    if (!out.applied) {
        // why may be null. The entry remains a conflict and can be tried again or dropped.
        if (why)
            *why = out.conflict;
        return false;
    }
    journal.MarkDone(seq, out.maps);
    return true;
}

void Drop(COfflineJournal &journal, const Database::Handle &server, qint64 seq)
{
    const auto e = journal.EntryAt(seq);
    if (!e || e->state != COfflineJournal::kConflict)
        return;
    EnsureTables(server);
    // Dropping is recorded under the entry's name too, so the server has an answer for it. If a
    // record exists already, only the journal is marked.
    if (!recorded(server, journal.EntryId(seq))) {
        CTransaction tx(server);
        Outcome out;
        // Finds the order for the change record. The result is 0 if the order never received a
        // server number.
        out.number = serverNumber(journal, out.maps, u"order"_s,
                                  e->action.value(e->kind == A::kExtras ? u"order"_s : u"id"_s).toInteger());
        CChangeLog(server).Write(u"离线冲突：放弃"_s, u"主体表"_s, out.number, {{u"离线操作"_s, Describe(*e)}},
                                 std::nullopt, {{u"账本原有"_s, e->note}}, std::nullopt);
        record(server, journal, *e, out, u"放弃"_s);
        tx.Commit();
    }
    journal.MarkDropped(seq);
}

// Builds one line from the action: what was done, the order's number, then the amount, tenders and
// table where the action has them. Expenses have a form of their own, with time, total and note.
QString Describe(const COfflineJournal::Entry &e)
{
    static const std::map<QString, QString> names{
        {A::kOpen, u"完成点菜"_s},   {A::kModify, u"完成修改"_s}, {A::kDelete, u"删除点菜"_s},
        {A::kSettle, u"结账"_s},     {A::kUndo, u"撤销结账"_s},  {A::kExtras, u"其它"_s},
        {A::kCorrect, u"完成修改>>"_s}, {A::kDeleteSettled, u"删除记录"_s}, {A::kTenders, u"收款"_s},
        {A::kExpense, u"记入支出"_s}};
    const auto it = names.find(e.kind);
    const QJsonObject &a = e.action;
    if (e.kind == A::kExpense) {
        const ExpenseRow row = CExpenseBook::RowFrom(a);
        QString text = it->second + u" "_s + row.time.toString(u"yyyy-MM-dd HH:mm"_s) + u"，"_s
                       + Catalogue::formatAmount(row.total) + u" 元"_s;
        if (!row.note.isEmpty())
            text += u"，"_s + row.note;
        return text;
    }
    const qint64 id = a.value(e.kind == A::kExtras ? u"order"_s : u"id"_s).toInteger();
    // A kind missing from the table is shown by its raw name, so unknown entries can still be
    // listed.
    QString text = (it == names.end() ? e.kind : it->second) + u" 编号 "_s + A::numberText(id);
    if (a.contains(u"form"_s)) {
        OrderRow row;
        const OrderForm f = A::formFrom(a.value(u"form"_s).toObject());
        // The form's slots are copied into a row because COrder computes its total from one. That
        // total serves only when the action carries none of its own.
        std::copy(std::begin(f.qty), std::end(f.qty), std::begin(row.qty));
        std::copy(std::begin(f.price), std::end(f.price), std::begin(row.price));
        text += u"，%1 元"_s.arg(Catalogue::formatAmount(a.contains(u"total"_s) ? a.value(u"total"_s).toDouble()
                                                                              : COrder::FromBooks(row).Total()));
    }
    if (e.kind == A::kTenders) {
        QStringList parts;
        for (const QJsonValue &v : a.value(u"tenders"_s).toArray())
            parts << v.toObject().value(u"way"_s).toString() + u" "_s
                         + Catalogue::formatAmount(v.toObject().value(u"amount"_s).toDouble()) + u" 元"_s;
        text += u"，"_s + parts.join(u"、"_s);
    }
    if (a.contains(u"table"_s) && !a.value(u"table"_s).toString().isEmpty())
        text += u"，桌号 "_s + a.value(u"table"_s).toString();
    return text;
}

// Stores notes by slot number and leaves empty ones out: a single note on slot 5 gives a slots
// object with just the key "5".
QJsonObject NotesJson(const OrderNotes &notes)
{
    QJsonObject bySlot;
    for (int slot = 1; slot <= OrderNotes::kLastSlot; ++slot)
        if (!notes.slot[slot].isEmpty())
            bySlot.insert(QString::number(slot), notes.slot[slot]);
    return {{u"order"_s, notes.order}, {u"slots"_s, bySlot}};
}

OrderNotes NotesFrom(const QJsonObject &json)
{
    OrderNotes notes;
    notes.order = json.value(u"order"_s).toString();
    const QJsonObject bySlot = json.value(u"slots"_s).toObject();
    for (auto it = bySlot.begin(); it != bySlot.end(); ++it) {
        // A key that is not a number converts to 0 and is skipped, as is a slot beyond the last,
        // so the array is never indexed out of range.
        const int slot = it.key().toInt();
        if (slot >= 1 && slot <= OrderNotes::kLastSlot)
            notes.slot[slot] = it.value().toString();
    }
    return notes;
}

// Gives the number an order had at the till while offline. It is empty when the order was not
// opened offline or the table does not exist yet.
QString ProvisionalNumber(const Database::Handle &server, qint64 number)
{
    if (!server->hasTable(u"离线单号表"_s))
        return QString();
    QSqlQuery q = Database::run(*server, u"select [离线单号] from [离线单号表] where [编号]=?"_s, {number});
    return q.next() ? q.value(0).toString() : QString();
}

// Does the same for many orders in one query, keyed by the server's number. Orders without an
// offline number are absent from the map, and first counts from the start of its day.
std::map<qint64, QString> ProvisionalNumbersSince(const Database::Handle &server, const QDate &first)
{
    std::map<qint64, QString> numbers;
    if (!server->hasTable(u"离线单号表"_s))
        return numbers;
    // Through the order's time: the few of the days asked, not the whole table.
    QSqlQuery q = Database::run(*server, u"select m.[编号], m.[离线单号] from [主体表] o join [离线单号表] m on m.[编号] = o.[编号] "
                                         u"where o.[时间] >= ?"_s,
                                {StoredTime::format(first.startOfDay())});
    while (q.next())
        numbers[q.value(0).toLongLong()] = q.value(1).toString();
    return numbers;
}

} // namespace HandOver
