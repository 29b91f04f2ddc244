#include "OrderMoves.h"

#include "BooksEvents.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "Database.h"
#include "OrderActions.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString kOrders = u"主体表"_s;
const QString kExtras = u"暂存表"_s;
// Beside the row in the change record: the other order of a join or a split.
const QString kJoinedInto = u"并入"_s;
const QString kJoinedFrom = u"并入自"_s;
const QString kSplitTo = u"分出"_s;
const QString kSplitFrom = u"分自"_s;
const QString kTableLabel = u"桌位"_s;

QString idText(qint64 id) { return QString::number(id); }

// Bytes of the double-byte code page, as the note dialog counts a note (a Chinese character two).
int noteBytes(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return n;
}

// A table as a move names it.
QString tableWords(const QString &table)
{
    const QString t = table.trimmed();
    return t.isEmpty() ? u"无桌号"_s : t;
}

// An order as a slip of a move names it: "5号(单号 12)", "单号 12" at no table.
QString orderWords(const QString &table, qint64 id)
{
    const QString t = table.trimmed();
    return t.isEmpty() ? u"单号 %1"_s.arg(id) : u"%1(单号 %2)"_s.arg(t).arg(id);
}

bool sameRow(const OrderRow &a, const OrderRow &b)
{
    if (a.number != b.number || a.time != b.time || a.table != b.table || a.total != b.total)
        return false;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        if (a.qty[slot] != b.qty[slot] || a.price[slot] != b.price[slot])
            return false;
    }
    return true;
}

bool samePair(const ExtraPair &a, const ExtraPair &b)
{
    const auto same = [](const std::optional<OrderRow> &x, const std::optional<OrderRow> &y) {
        return x.has_value() == y.has_value() && (!x || sameRow(*x, *y));
    };
    return same(a.first, b.first) && same(a.second, b.second);
}

// What a row of 主体表 comes to, its slots as stored (the deduction negative).
double amountOf(const OrderRow &row)
{
    double sum = 0.0;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        sum += row.qty[slot] * row.price[slot];
    return Catalogue::roundToCent(sum);
}

// Both groups of a pair, every slot: quantity times price, as a pick sums them.
double pairSum(const OrderRow *first, const OrderRow *second)
{
    double sum = 0.0;
    for (const OrderRow *row : {first, second}) {
        if (!row)
            continue;
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            sum += row->qty[slot] * row->price[slot];
    }
    return sum;
}

bool isAmountSlot(int group, int slot)
{
    // The order's other-dishes amount and deduction, and the typed amounts of the second group.
    return group == 0 ? slot > COrder::kLastDish : COrder::IsAmountLine(group, slot);
}

// One slot of the loaded order joins the same slot of the other. An amount is added; a
// dish adds its quantity at the same price, and false says it is at another price there.
bool joinSlot(int group, int slot, OrderRow &into, const OrderRow &from)
{
    if (isAmountSlot(group, slot)) {
        const double amount = into.qty[slot] * into.price[slot] + from.qty[slot] * from.price[slot];
        if (amount != 0.0 || into.qty[slot] != 0 || from.qty[slot] != 0) {
            into.qty[slot] = 1;
            into.price[slot] = 0.0 + Catalogue::roundToCent(amount);
        }
        return true;
    }
    if (from.qty[slot] == 0)
        return true;
    if (into.qty[slot] == 0) {
        into.qty[slot] = from.qty[slot];
        into.price[slot] = from.price[slot];
        return true;
    }
    if (into.price[slot] != from.price[slot])
        return false;
    into.qty[slot] += from.qty[slot];
    return true;
}

// What a split may take of a slot: a dish its positive quantity, an amount line its amount whole.
qint32 available(int group, int slot, const OrderRow &row)
{
    if (isAmountSlot(group, slot))
        return row.qty[slot] != 0 && row.price[slot] != 0.0 ? 1 : 0;
    return std::max<qint32>(0, row.qty[slot]);
}

// Moves what pick takes of one row (the order or a group row) from row to taken. A row
// taken starts with no dishes at the row's prices and its amount lines at 0.
bool takeSlots(int group, const qint32 *pick, OrderRow &row, OrderRow &taken)
{
    bool any = false;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        const bool amount = isAmountSlot(group, slot);
        taken.qty[slot] = amount ? 1 : 0;
        taken.price[slot] = amount ? 0.0 : row.price[slot];
        if (group == 0 && amount)
            continue; // the order's own amounts are worked out from the pair
        const qint32 n = pick[slot];
        if (n == 0)
            continue;
        any = true;
        if (amount) {
            taken.price[slot] = row.price[slot] * row.qty[slot];
            row.price[slot] = 0.0;
        } else {
            taken.qty[slot] = n;
            row.qty[slot] -= n;
        }
    }
    return any;
}

bool holdsSomething(int group, const OrderRow &row)
{
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        if (group == 0 && slot > COrder::kLastDish)
            continue;
        if (isAmountSlot(group, slot) ? row.qty[slot] * row.price[slot] != 0.0 : row.qty[slot] != 0)
            return true;
    }
    return false;
}

} // namespace

bool SplitPick::Empty() const
{
    for (int slot = 1; slot <= 38; ++slot) {
        if (qty[slot] != 0 || extra[1][slot] != 0 || extra[2][slot] != 0)
            return false;
    }
    return true;
}

QString MoveOutcome::Message() const
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::Gone:
        return u"该记录已不存在！"_s;
    case Refusal::Changed:
        return u"这张点菜刚在别处改过，请重新选择后再操作。"_s;
    case Refusal::TargetGone:
        return u"要并入的点菜已不存在！"_s;
    case Refusal::SameOrder:
        return u"不能并入同一张点菜。"_s;
    case Refusal::SameTable:
        return u"新桌号与原桌号相同。"_s;
    case Refusal::NoTable:
        return u"请填入新桌号。"_s;
    case Refusal::PriceDiffers:
        return u"“%1”在两张点菜里单价不同（%2 元 / %3 元），不能并单；请分别结账。"_s.arg(
            dish, Catalogue::formatAmount(prices[0]), Catalogue::formatAmount(prices[1]));
    case Refusal::NothingPicked:
        return u"请选择要分出的菜品。"_s;
    case Refusal::NothingLeft:
        return u"原单不能全部分出；整张换桌请用“换桌”。"_s;
    case Refusal::ZeroTotal:
        return u"总金额为0，请重新输入！"_s;
    }
    return QString();
}

COrderMoves::COrderMoves(COrderBook &book)
    : m_book(book)
{
}

MoveOutcome::Refusal COrderMoves::Check(const LoadedOrder &loaded) const
{
    OrderRow now;
    return lockLoaded(loaded, now, false);
}

MoveOutcome::Refusal COrderMoves::lockLoaded(const LoadedOrder &loaded, OrderRow &now, bool lock) const
{
    // Each move locks first, in its transaction: a till keeping a journal is told of it here.
    if (lock)
        m_book.journal(OrderActions::kMove, {{u"id"_s, loaded.id}});
    const std::optional<OrderRow> row = lock ? m_book.FindLocked(loaded.id) : m_book.Find(loaded.id);
    if (!row || row->total != 0.0)
        return MoveOutcome::Refusal::Gone;
    // As "撤销结账" does: only the order exactly as the cashier saw it is moved.
    if (!sameRow(*row, loaded.row) || m_book.TableOf(loaded.id) != loaded.table
        || m_book.ExtraKeyOf(loaded.id) != loaded.extraKey)
        return MoveOutcome::Refusal::Changed;
    now = *row;
    return MoveOutcome::Refusal::None;
}

MoveOutcome COrderMoves::MoveTable(const LoadedOrder &loaded, const QString &table)
{
    MoveOutcome out;
    const QString label = table.trimmed();
    if (label.isEmpty()) {
        out.refusal = MoveOutcome::Refusal::NoTable;
        return out;
    }
    CTransaction tx(m_book.m_db);
    OrderRow now;
    if ((out.refusal = lockLoaded(loaded, now)) != MoveOutcome::Refusal::None)
        return out;
    if (label == loaded.table.trimmed()) {
        out.refusal = MoveOutcome::Refusal::SameTable;
        return out;
    }
    const CChangeLog log(m_book.m_db);
    const QJsonObject before = m_book.rowWithTable(log, loaded.id, loaded.table);
    QString marker;
    if (m_book.markerOf(loaded.id, marker))
        m_book.exec(u"update [PASSWORD] set [USER]=? where rowid=(select max(rowid) from [PASSWORD] where [PASSWORD]=?)"_s,
                    {label, idText(loaded.id)});
    else
        m_book.exec(u"insert into [PASSWORD] ([USER],[PASSWORD],[ID]) values (?,?,'')"_s, {label, idText(loaded.id)});
    // The notes stay with the order's number; the kitchen hears where its dishes now go.
    out.stored.push_back(m_book.OpenOrderOf(loaded.id));
    out.notes.push_back(CDishNotes(m_book.m_db).Read(loaded.id));
    bool known = false;
    const std::vector<KitchenLine> sent = CKitchenSlips(m_book.m_db).Sent(loaded.id, nullptr, &known);
    if (known)
        tellKitchen(SlipKind::Moved, loaded.id, label, now.table,
                    u"转台 %1 → %2"_s.arg(tableWords(loaded.table), label), sent, false);
    const double amount = amountOf(now);
    log.Write(u"换桌"_s, kOrders, loaded.id, before, amount, m_book.rowWithTable(log, loaded.id, label), amount);
    tx.Touches(loaded.id);
    tx.Commit();
    if (m_book.m_events)
        emit m_book.m_events->orderModified(out.stored.front().order);
    return out;
}

MoveOutcome COrderMoves::Join(const LoadedOrder &loaded, qint64 into, const MenuNames &names)
{
    MoveOutcome out;
    if (into == loaded.id) {
        out.refusal = MoveOutcome::Refusal::SameOrder;
        return out;
    }
    CTransaction tx(m_book.m_db);
    // Two tills joining the same two orders the other way round lock them in one order.
    std::optional<OrderRow> target;
    if (into < loaded.id)
        target = m_book.FindLocked(into);
    OrderRow now;
    if ((out.refusal = lockLoaded(loaded, now)) != MoveOutcome::Refusal::None)
        return out;
    if (into > loaded.id)
        target = m_book.FindLocked(into);
    if (!target || target->total != 0.0) {
        out.refusal = MoveOutcome::Refusal::TargetGone;
        return out;
    }

    // The dishes by slot; the first dish at two prices refuses the join.
    OrderRow joined = *target;
    const auto refuse = [&out](const QString &dish, double mine, double theirs) {
        out.refusal = MoveOutcome::Refusal::PriceDiffers;
        out.dish = dish;
        out.prices[0] = mine;
        out.prices[1] = theirs;
        return out;
    };
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        if (!joinSlot(0, slot, joined, now))
            return refuse(names.main.Named(slot), now.price[slot], target->price[slot]);
    }
    const ExtraPair mine = m_book.PairAt(loaded.extraKey);
    const ExtraPair theirs = m_book.ExtrasOf(into);
    ExtraPair pair = theirs;
    if (mine.first && theirs.first) {
        // Both have extra dishes: one pair holds them all.
        const SlotNames *groupNames[3] = {nullptr, &names.first, &names.second};
        const std::optional<OrderRow> *from[3] = {nullptr, &mine.first, &mine.second};
        std::optional<OrderRow> *to[3] = {nullptr, &pair.first, &pair.second};
        for (int group = 1; group <= 2; ++group) {
            if (!*from[group])
                continue;
            if (!*to[group]) {
                *to[group] = **from[group];
                continue;
            }
            for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
                if (!joinSlot(group, slot, **to[group], **from[group]))
                    return refuse(groupNames[group]->Named(slot), (*from[group])->price[slot], (*to[group])->price[slot]);
            }
        }
    }

    const CChangeLog log(m_book.m_db);
    const QString targetTable = m_book.TableOf(into);
    const QJsonObject loadedBefore = m_book.rowWithTable(log, loaded.id, loaded.table);
    const QJsonObject targetBefore = m_book.rowWithTable(log, into, targetTable);
    if (mine.first && !theirs.first) {
        // Only the loaded order has extra dishes: its pair now names the other.
        m_book.exec(u"update [暂存表] set [桌号]=? where [编号]=?"_s, {idText(into), mine.first->number});
    } else if (mine.first) {
        const double sum = pairSum(&*pair.first, pair.second ? &*pair.second : nullptr);
        m_book.writeSlots(kExtras, pair.first->number, pair.first->qty, pair.first->price, sum, nullptr, nullptr);
        const QString secondOwner = u"z"_s + idText(pair.first->number);
        if (theirs.second)
            m_book.writeSlots(kExtras, pair.second->number, pair.second->qty, pair.second->price, sum, &secondOwner, nullptr);
        else if (pair.second)
            m_book.insertRow(kExtras, secondOwner, pair.second->time, pair.second->qty, pair.second->price, sum);
        for (const std::optional<OrderRow> *group : {&mine.first, &mine.second}) {
            if (*group)
                m_book.exec(u"delete from [暂存表] where [编号]=?"_s, {(*group)->number});
        }
    }
    m_book.exec(u"delete from [PASSWORD] where [PASSWORD]=?"_s, {idText(loaded.id)});
    m_book.exec(u"delete from [主体表] where [编号]=?"_s, {loaded.id});
    m_book.writeSlots(kOrders, into, joined.qty, joined.price, 0.0, nullptr, nullptr);

    // The notes of both, slot by slot, go with the order that stays.
    const CDishNotes notes(m_book.m_db);
    const OrderNotes theirNotes = notes.Read(into);
    const OrderNotes myNotes = notes.Read(loaded.id);
    OrderNotes joinedNotes;
    joinedNotes.order = JoinedNote(theirNotes.order, myNotes.order);
    for (int slot = 1; slot <= OrderNotes::kLastSlot; ++slot)
        joinedNotes.slot[slot] = JoinedNote(theirNotes.slot[slot], myNotes.slot[slot]);
    notes.Write(into, joinedNotes);
    notes.Remove(loaded.id);

    out.stored.push_back(m_book.OpenOrderOf(into));
    out.notes.push_back(joinedNotes);

    // What the kitchen holds of both is what it holds of the order that stays: a later change
    // of it prints only what differs from that. An order the kitchen was never sent counts as
    // sent as it stands, as a change of it would only remember it.
    const CKitchenSlips kitchen(m_book.m_db);
    QString theirSentNote, mySentNote;
    bool theyKnown = false, iKnown = false;
    std::vector<KitchenLine> theirSent = kitchen.Sent(into, &theirSentNote, &theyKnown);
    std::vector<KitchenLine> mySent = kitchen.Sent(loaded.id, &mySentNote, &iKnown);
    if (theyKnown || iKnown) {
        if (!theyKnown) {
            theirSent = CKitchenSlips::LinesOf(*target, theirs, theirNotes, names);
            theirSentNote = theirNotes.order;
        }
        if (!iKnown) {
            mySent = CKitchenSlips::LinesOf(now, mine, myNotes, names);
            mySentNote = myNotes.order;
        }
        std::map<int, KitchenLine> merged;
        for (const KitchenLine &l : theirSent)
            merged[l.place] = l;
        for (const KitchenLine &l : mySent) {
            const auto it = merged.find(l.place);
            if (it == merged.end()) {
                merged[l.place] = l;
                continue;
            }
            it->second.qty += l.qty;
            it->second.note = JoinedNote(it->second.note, l.note);
        }
        // A typed amount is one line of the amounts added, as the order now names it.
        const OpenOrder &stored = out.stored.front();
        for (const KitchenLine &l : CKitchenSlips::LinesOf(stored.order, stored.extras, joinedNotes, names)) {
            if (l.place > 200 && COrder::IsAmountLine(2, l.place - 200) && merged.count(l.place))
                merged[l.place] = l;
        }
        std::vector<KitchenLine> lines;
        for (const auto &[place, l] : merged)
            lines.push_back(l);
        kitchen.SetSent(into, lines, JoinedNote(theirSentNote, mySentNote));
        kitchen.Forget(loaded.id);
        tellKitchen(SlipKind::Joined, into, targetTable, target->table,
                    u"并单 %1 → %2"_s.arg(orderWords(loaded.table, loaded.id), orderWords(targetTable, into)), lines, false);
    }
    out.gone = loaded.id;
    log.Write(u"并单"_s, kOrders, loaded.id, loadedBefore, amountOf(now), QJsonObject{{kJoinedInto, into}}, std::nullopt);
    QJsonObject targetAfter = m_book.rowWithTable(log, into, targetTable);
    targetAfter.insert(kJoinedFrom, loaded.id);
    log.Write(u"并单"_s, kOrders, into, targetBefore, amountOf(*target), targetAfter, amountOf(out.stored.front().order));
    tx.Touches(loaded.id);
    tx.Touches(into);
    tx.Commit();
    if (m_book.m_events) {
        emit m_book.m_events->orderDeleted(loaded.id);
        emit m_book.m_events->orderModified(out.stored.front().order);
    }
    return out;
}

MoveOutcome COrderMoves::Split(const LoadedOrder &loaded, const ExtraPair &extras, const SplitPick &pick,
                               const QString &table)
{
    MoveOutcome out;
    if (pick.Empty()) {
        out.refusal = MoveOutcome::Refusal::NothingPicked;
        return out;
    }
    CTransaction tx(m_book.m_db);
    OrderRow now;
    if ((out.refusal = lockLoaded(loaded, now)) != MoveOutcome::Refusal::None)
        return out;
    ExtraPair pair = m_book.PairAt(loaded.extraKey);
    if (!samePair(pair, extras)) {
        out.refusal = MoveOutcome::Refusal::Changed;
        return out;
    }
    // Nothing is taken beyond what the order holds.
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        const bool over = (slot <= COrder::kLastDish && (pick.qty[slot] < 0 || pick.qty[slot] > available(0, slot, now)))
                          || (slot > COrder::kLastDish && pick.qty[slot] != 0);
        bool overExtra = false;
        for (int group = 1; group <= 2; ++group) {
            const std::optional<OrderRow> &row = group == 1 ? pair.first : pair.second;
            const qint32 n = pick.extra[group][slot];
            overExtra = overExtra || n < 0 || n > (row ? available(group, slot, *row) : 0);
        }
        if (over || overExtra) {
            out.refusal = MoveOutcome::Refusal::Changed;
            return out;
        }
    }

    OrderRow rest = now;
    OrderRow taken;
    takeSlots(0, pick.qty, rest, taken);
    OrderRow takenGroup[3];
    bool extrasTaken = false;
    for (int group = 1; group <= 2; ++group) {
        std::optional<OrderRow> &row = group == 1 ? pair.first : pair.second;
        if (row)
            extrasTaken = takeSlots(group, pick.extra[group], *row, takenGroup[group]) || extrasTaken;
    }
    // The other-dishes amount follows the extra dishes taken, as the form would charge them;
    // the original keeps the rest of its amount and the whole deduction.
    const double takenSum = extrasTaken ? pairSum(&takenGroup[1], pair.second ? &takenGroup[2] : nullptr) : 0.0;
    taken.qty[COrder::kOtherDishes] = 1;
    taken.price[COrder::kOtherDishes] = COrder::OtherDishesAmount(takenSum);
    rest.qty[COrder::kOtherDishes] = 1;
    rest.price[COrder::kOtherDishes] = 0.0 + Catalogue::roundToCent(now.qty[COrder::kOtherDishes] * now.price[COrder::kOtherDishes]
                                                                  - taken.price[COrder::kOtherDishes]);
    taken.qty[COrder::kDeduction] = 1;
    taken.price[COrder::kDeduction] = 0.0;

    bool left = holdsSomething(0, rest);
    for (const std::optional<OrderRow> *row : {&pair.first, &pair.second})
        left = left || (*row && holdsSomething(row == &pair.first ? 1 : 2, **row));
    if (!left) {
        out.refusal = MoveOutcome::Refusal::NothingLeft;
        return out;
    }
    if (amountOf(taken) == 0.0 || amountOf(rest) == 0.0) {
        out.refusal = MoveOutcome::Refusal::ZeroTotal;
        return out;
    }

    const CChangeLog log(m_book.m_db);
    const QJsonObject before = m_book.rowWithTable(log, loaded.id, loaded.table);
    const qint64 id = m_book.insertRow(kOrders, now.table, now.time, taken.qty, taken.price, 0.0);
    const QString label = table.trimmed();
    m_book.exec(u"insert into [PASSWORD] ([USER],[PASSWORD],[ID]) values (?,?,'')"_s, {label, idText(id)});
    if (extrasTaken) {
        const double restSum = pairSum(&*pair.first, pair.second ? &*pair.second : nullptr);
        const qint64 key = m_book.insertRow(kExtras, idText(id), pair.first->time, takenGroup[1].qty, takenGroup[1].price, takenSum);
        m_book.writeSlots(kExtras, pair.first->number, pair.first->qty, pair.first->price, restSum, nullptr, nullptr);
        if (pair.second) {
            m_book.insertRow(kExtras, u"z"_s + idText(key), pair.second->time, takenGroup[2].qty, takenGroup[2].price, takenSum);
            m_book.writeSlots(kExtras, pair.second->number, pair.second->qty, pair.second->price, restSum, nullptr, nullptr);
        }
    }
    m_book.writeSlots(kOrders, loaded.id, rest.qty, rest.price, 0.0, nullptr, nullptr);

    // A dish's note goes with what is taken of it, and stays with what is left; the order's
    // note is for both.
    const CDishNotes notes(m_book.m_db);
    const OrderNotes was = notes.Read(loaded.id);
    OrderNotes restNotes = was, takenNotes;
    takenNotes.order = was.order;
    for (int slot = 1; slot <= OrderNotes::kLastSlot; ++slot) {
        if (pick.qty[slot] <= 0 || was.slot[slot].isEmpty())
            continue;
        takenNotes.slot[slot] = was.slot[slot];
        if (rest.qty[slot] == 0)
            restNotes.slot[slot].clear();
    }
    notes.Write(loaded.id, restNotes);
    notes.Write(id, takenNotes);

    // The kitchen holds what it held, now of two orders: what was taken is the new one's.
    const CKitchenSlips kitchen(m_book.m_db);
    QString sentNote;
    bool known = false;
    const std::vector<KitchenLine> sent = kitchen.Sent(loaded.id, &sentNote, &known);
    if (known) {
        const auto takenAt = [&pick](int place) {
            if (place >= 200)
                return pick.extra[2][place - 200];
            if (place >= 100)
                return pick.extra[1][place - 100];
            return place <= COrder::kLastDish ? pick.qty[place] : 0;
        };
        std::vector<KitchenLine> kept, moved;
        for (KitchenLine l : sent) {
            const qint32 n = std::min(std::max<qint32>(0, takenAt(l.place)), l.qty);
            if (n > 0) {
                KitchenLine t = l;
                t.qty = n;
                moved.push_back(t);
            }
            l.qty -= n;
            if (l.qty > 0)
                kept.push_back(l);
        }
        kitchen.SetSent(loaded.id, kept, sentNote);
        kitchen.SetSent(id, moved, sentNote);
        const QString words = label == loaded.table.trimmed()
                                  ? u"分单 单号 %1 → 单号 %2"_s.arg(loaded.id).arg(id)
                                  : u"分单 %1 → %2"_s.arg(orderWords(loaded.table, loaded.id), orderWords(label, id));
        tellKitchen(SlipKind::Split, id, label, now.table, words, moved, true);
    }

    out.stored.push_back(m_book.OpenOrderOf(loaded.id));
    out.stored.push_back(m_book.OpenOrderOf(id));
    out.notes.push_back(restNotes);
    out.notes.push_back(takenNotes);
    QJsonObject after = m_book.rowWithTable(log, loaded.id, loaded.table);
    after.insert(kSplitTo, id);
    log.Write(u"分单"_s, kOrders, loaded.id, before, amountOf(now), after, amountOf(out.stored[0].order));
    QJsonObject made = m_book.rowWithTable(log, id, label);
    made.insert(kSplitFrom, loaded.id);
    log.Write(u"分单"_s, kOrders, id, QJsonObject(), std::nullopt, made, amountOf(out.stored[1].order));
    tx.Touches(loaded.id);
    tx.Touches(id);
    tx.Commit();
    if (m_book.m_events) {
        emit m_book.m_events->orderModified(out.stored[0].order);
        emit m_book.m_events->orderOpened(out.stored[1].order);
    }
    return out;
}

void COrderMoves::SetKitchen(std::vector<KitchenRoute> routes, const QString &till)
{
    m_routes = std::move(routes);
    m_till = till;
}

QString COrderMoves::JoinedNote(const QString &into, const QString &from)
{
    // Parts as the note dialog joins its ticks and its typed text; one said twice is said once.
    const QString join = u"，"_s;
    QStringList parts = into.split(join, Qt::SkipEmptyParts);
    for (const QString &part : from.split(join, Qt::SkipEmptyParts)) {
        if (!parts.contains(part))
            parts << part;
    }
    QString note = parts.join(join);
    while (noteBytes(note) > OrderNotes::kMaxBytes) {
        note.chop(1);
        if (!note.isEmpty() && note.back().isHighSurrogate())
            note.chop(1);
    }
    while (note.endsWith(join))
        note.chop(join.size());
    return note;
}

void COrderMoves::tellKitchen(SlipKind kind, qint64 order, const QString &table, const QString &clerk,
                              const QString &words, const std::vector<KitchenLine> &lines, bool listLines) const
{
    const CKitchenSlips kitchen(m_book.m_db);
    const QDateTime time = QDateTime::currentDateTime();
    for (const KitchenRoute &r : m_routes) {
        KitchenSlip slip;
        slip.order = order;
        slip.till = m_till;
        slip.printer = r.name;
        slip.kind = kind;
        slip.table = table;
        slip.clerk = clerk;
        slip.time = time;
        slip.lines.push_back({0, words, 0, 0, QString(), false});
        bool takes = false;
        for (const KitchenLine &l : lines) {
            if (!r.Takes(l.place))
                continue;
            takes = true;
            if (listLines)
                slip.lines.push_back(l);
        }
        // Only the stations that cook for the order hear of it.
        if (takes)
            kitchen.Queue(slip);
    }
}

std::optional<QString> COrderMoves::Words(const ChangeEntry &entry, const SlotNames &menu)
{
    const auto label = [](const QJsonObject &row) {
        const QString table = row.value(kTableLabel).toString();
        return table.isEmpty() ? u"无桌号"_s : table;
    };
    // The row's own changes, as any change of an order reads, without the other order's number.
    const auto changes = [&entry, &menu](QJsonObject before, QJsonObject after) {
        ChangeEntry plain;
        plain.table = entry.table;
        for (const QString &mark : {kJoinedInto, kJoinedFrom, kSplitTo, kSplitFrom}) {
            before.remove(mark);
            after.remove(mark);
        }
        plain.before = before;
        plain.after = after;
        return plain.Differences(menu, SlotNames());
    };
    // What a row holds, as a deletion lists it.
    // What a row holds, as a deletion lists it, and its notes as a change names them.
    const auto held = [&changes, &entry, &menu](const QJsonObject &row) {
        QString text = changes(row, QJsonObject());
        if (text.startsWith(u"删除："_s))
            text = text.mid(3);
        else if (text == u"整条删除"_s)
            text.clear();
        QStringList parts;
        if (!text.isEmpty())
            parts << text;
        for (int at = 1; at <= OrderNotes::kLastSlot + 1; ++at) {
            const QString column = CDishNotes::NoteColumn(at % (OrderNotes::kLastSlot + 1)); // the order's last
            const QString note = row.value(column).toString();
            if (!note.isEmpty())
                parts << u"%1: %2"_s.arg(ChangeEntry::FieldWords(entry.table, column, menu, SlotNames()), note);
        }
        return parts.join(u"，"_s);
    };
    const QString other = [&entry] {
        for (const QString &mark : {kJoinedInto, kJoinedFrom, kSplitTo, kSplitFrom}) {
            if (entry.after.contains(mark))
                return QString::number(entry.after.value(mark).toVariant().toLongLong());
        }
        return QString();
    }();
    if (entry.action == u"换桌"_s)
        return u"换桌 %1 → %2"_s.arg(label(entry.before), label(entry.after));
    if (entry.action == u"并单"_s) {
        if (entry.after.contains(kJoinedInto))
            return u"并入%1号单：%2"_s.arg(other, held(entry.before));
        return u"%1号单并入：%2"_s.arg(other, changes(entry.before, entry.after));
    }
    if (entry.action == u"分单"_s) {
        if (entry.after.contains(kSplitTo))
            return u"分出%1号单：%2"_s.arg(other, changes(entry.before, entry.after));
        return u"由%1号单分出：%2"_s.arg(other, held(entry.after));
    }
    return std::nullopt;
}
