/*
 * Turns the difference between an order and what its kitchen last received into numbered slips,
 * and keeps both in two tables. Record reads the remembered lines through Sent, works out the
 * change per place and hands it to route, which calls Queue for a printer that has something to be
 * told; SetSent then stores the order as the new remembered state. Withdraw takes the same path
 * with the quantities negated, then deletes the remembered rows. Queued slips stay in state 0,
 * where Waiting finds them by till, until MarkPrinted sets 1.
 */
#include "KitchenSlips.h"

#include "Catalogue.h"
#include "DishNotes.h"
#include "StoredTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

// The short keys are the stored format of [内容]: linesOf reads the same ones, so renaming a key
// here would make slips already in the books read back with defaults.
QString linesJson(const std::vector<KitchenLine> &lines)
{
    QJsonArray array;
    for (const KitchenLine &l : lines)
        array.append(QJsonObject{{u"p"_s, l.place}, {u"n"_s, l.name}, {u"q"_s, l.qty}, {u"c"_s, l.change},
                                 {u"m"_s, l.note}, {u"mc"_s, l.noteChanged}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is empty or not a JSON array gives no lines, and a missing key reads as 0, empty or
// false rather than failing.
std::vector<KitchenLine> linesOf(const QString &json)
{
    std::vector<KitchenLine> lines;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        KitchenLine l;
        l.place = o.value(u"p"_s).toInt();
        l.name = o.value(u"n"_s).toString();
        l.qty = o.value(u"q"_s).toInt();
        l.change = o.value(u"c"_s).toInt();
        l.note = o.value(u"m"_s).toString();
        l.noteChanged = o.value(u"mc"_s).toBool();
        lines.push_back(l);
    }
    return lines;
}

// The kinds as the books keep them.
const char16_t *const kKinds[] = {u"点菜", u"加菜", u"退单", u"补打", u"转台", u"并单", u"分单"};

// The index in kKinds is the enum value, so the words must stay in the order of SlipKind;
// KindWords relies on the same match. Text that is not in the list reads as Order.
SlipKind kindOf(const QString &text)
{
    for (int k = 0; k < int(std::size(kKinds)); ++k) {
        if (text == QString::fromUtf16(kKinds[k]))
            return SlipKind(k);
    }
    return SlipKind::Order;
}

// slipFrom reads these columns by position, so a column added or moved here must be added or moved
// there too.
const QString kColumns = u"[编号],[单号],[日期],[日号],[时间],[终端],[打印机],[种类],[桌号],[营业员],[整单备注],"
                         "[内容],[状态],[补打]"_s;

KitchenSlip slipFrom(const QSqlQuery &q)
{
    KitchenSlip s;
    s.number = q.value(0).toLongLong();
    s.order = q.value(1).toLongLong();
    s.date = q.value(2).toString();
    s.dayNumber = q.value(3).toInt();
    s.time = StoredTime::read(q.value(4));
    s.till = q.value(5).toString();
    s.printer = q.value(6).toString();
    s.kind = kindOf(q.value(7).toString());
    s.table = q.value(8).toString();
    s.clerk = q.value(9).toString();
    const QString note = q.value(10).toString();
    // A note that changed is kept with a leading "*".
    s.orderNoteChanged = note.startsWith(u'*');
    s.orderNote = s.orderNoteChanged ? note.mid(1) : note;
    s.lines = linesOf(q.value(11).toString());
    // State 0 is waiting and any other value counts as printed.
    s.waiting = q.value(12).toInt() == 0;
    s.again = q.value(13).toInt() != 0;
    return s;
}

} // namespace

// Places 1 to 32 fall into groups of eight: 8 gives 7 / 8 + 1 = 1, 9 gives 8 / 8 + 1 = 2, and 32
// gives 4. A place below 1 gives 0, which is none of the seven groups; a route with "all" set
// still takes it.
int KitchenGroupOf(int place)
{
    // The tests run from the highest range down, since 205 would also pass the two tests below.
    if (place >= 200)
        return 7;
    if (place >= 100)
        return 6;
    if (place >= 33)
        return 5;
    return place >= 1 ? (place - 1) / 8 + 1 : 0;
}

QString KitchenSlip::KindWords(SlipKind kind) { return QString::fromUtf16(kKinds[int(kind)]); }

const QString &CKitchenSlips::TableName()
{
    static const QString name = u"厨房单表"_s;
    return name;
}

const QString &CKitchenSlips::SentTableName()
{
    static const QString name = u"厨房已送表"_s;
    return name;
}

CKitchenSlips::CKitchenSlips(Database::Handle connection)
    : m_db(std::move(connection))
{
}

// The column lists apply when a table is first made. A table that already exists is left as it is,
// so a column added here does not reach it.
void CKitchenSlips::ensureTables() const
{
    if (!HasKitchenTable(m_db, TableName())) {
        MadeKitchenTable(m_db, TableName());
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [单号] INTEGER, "
                   "[日期] TEXT, [日号] INTEGER, [时间] TEXT, [终端] TEXT, [打印机] TEXT, [种类] TEXT, [桌号] TEXT, "
                   "[营业员] TEXT, [整单备注] TEXT, [内容] TEXT, [状态] INTEGER, [补打] INTEGER)"_s.arg(TableName()));
        // The three indexes match the lookups here: waiting slips of a till, the highest number of
        // a day in Queue, and the slips of an order.
        run(*m_db, u"create index if not exists [%1_待打] on [%1] ([终端], [状态])"_s.arg(TableName()));
        run(*m_db, u"create index if not exists [%1_日期] on [%1] ([日期])"_s.arg(TableName()));
        run(*m_db, u"create index if not exists [%1_单号] on [%1] ([单号])"_s.arg(TableName()));
    }
    if (!HasKitchenTable(m_db, SentTableName())) {
        MadeKitchenTable(m_db, SentTableName());
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [单号] INTEGER NOT NULL, "
                   "[位置] INTEGER NOT NULL, [名称] TEXT, [数量] INTEGER, [备注] TEXT)"_s.arg(SentTableName()));
        // One row per order and place. Place 0 is taken by the order's note, so dish lines must
        // not use it, and two lines of one order at the same place would make the insert fail.
        run(*m_db, u"create unique index if not exists [%1_单号] on [%1] ([单号], [位置])"_s.arg(SentTableName()));
    }
}

// The row at place 0 is not returned as a line: it carries the note and shows that the order was
// remembered at all. An order remembered without dishes therefore gives no lines but sets known to
// true.
std::vector<KitchenLine> CKitchenSlips::Sent(qint64 order, QString *note, bool *known) const
{
    std::vector<KitchenLine> lines;
    if (known)
        *known = false;
    if (note)
        note->clear();
    // The outputs are reset before this return, so a missing table reads the same as an order that
    // was never sent.
    if (!HasKitchenTable(m_db, SentTableName()))
        return lines;
    QSqlQuery q = run(*m_db, u"select [位置],[名称],[数量],[备注] from [%1] where [单号]=? order by [位置]"_s.arg(SentTableName()),
                      {order});
    while (q.next()) {
        if (q.value(0).toInt() == 0) {
            if (known)
                *known = true;
            if (note)
                *note = q.value(3).toString();
            continue;
        }
        KitchenLine l;
        l.place = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.qty = q.value(2).toInt();
        l.note = q.value(3).toString();
        lines.push_back(l);
    }
    return lines;
}

// Replaces the whole remembered state of the order instead of merging into it, so callers must
// pass all its lines, not just the changed ones.
void CKitchenSlips::SetSent(qint64 order, const std::vector<KitchenLine> &lines, const QString &note) const
{
    CTransaction tx(m_db);
    ensureTables();
    tx.Touches(order);
    // The old rows must go first, or the unique index on order and place would reject the new
    // ones.
    run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(SentTableName()), {order});
    const QString insert = u"insert into [%1] ([单号],[位置],[名称],[数量],[备注]) values (?,?,?,?,?)"_s.arg(SentTableName());
    // Written even when the note is empty and no dish follows; without it Sent would report the
    // order as unknown and the next change would make no slip.
    run(*m_db, insert, {order, 0, QString(), 0, note});
    for (const KitchenLine &l : lines) {
        // Dishes at zero are not stored: a place that is absent later counts as 0 before the
        // change.
        if (l.qty > 0)
            run(*m_db, insert, {order, l.place, l.name, l.qty, l.note});
    }
    tx.Commit();
}

// The row at place 0 goes too, so the order counts as never sent, and a later Record that is not
// for a new order just remembers it.
void CKitchenSlips::Forget(qint64 order) const
{
    if (!HasKitchenTable(m_db, SentTableName()))
        return;
    CTransaction tx(m_db);
    tx.Touches(order);
    run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(SentTableName()), {order});
    tx.Commit();
}

// Lines come out with change 0 and noteChanged false; Record works those out against what was
// sent. The offsets 100 and 200 keep the same slot of the three menus apart, so slot 5 becomes
// place 5, 105 or 205.
std::vector<KitchenLine> CKitchenSlips::LinesOf(const OrderRow &row, const ExtraPair &extras, const OrderNotes &notes,
                                                const MenuNames &names)
{
    std::vector<KitchenLine> lines;
    // Stops at 36 because slots 37 and 38 hold the other-dishes amount and the deduction, which
    // are money and not dishes.
    for (int s = 1; s <= COrder::kLastDish; ++s) {
        if (row.qty[s] > 0)
            lines.push_back({s, names.main.Named(s), row.qty[s], 0, notes.slot[s], false});
    }
    if (extras.first) {
        for (int s = 1; s <= COrder::kSlots; ++s) {
            if (extras.first->qty[s] > 0)
                lines.push_back({100 + s, names.first.Named(s), extras.first->qty[s], 0, QString(), false});
        }
    }
    if (extras.second) {
        for (int s = 1; s <= COrder::kSlots; ++s) {
            if (COrder::IsAmountLine(2, s)) {
                const double amount = extras.second->price[s];
                // An amount that displays as 0.0 is left out. Otherwise the amount goes into the
                // name and the line counts as one: 12.5 at slot 36 becomes place 236, quantity 1,
                // with "12.5元" after the name.
                if (Catalogue::formatAmount(amount) != u"0.0"_s)
                    lines.push_back({200 + s, names.second.Named(s) + u' ' + Catalogue::formatAmount(amount) + u"元"_s, 1, 0,
                                     QString(), false});
            } else if (extras.second->qty[s] > 0) {
                lines.push_back({200 + s, names.second.Named(s), extras.second->qty[s], 0, QString(), false});
            }
        }
    }
    return lines;
}

// Copies the slip head for each route and fills in the changed lines that route takes. A dish
// taken by two routes appears on both slips, and each slip gets its own numbers from Queue.
// Without routes the result is empty.
std::vector<KitchenSlip> CKitchenSlips::route(const KitchenSlip &slip, const std::vector<KitchenLine> &changed,
                                              const std::vector<KitchenLine> &all,
                                              const std::vector<KitchenRoute> &routes) const
{
    std::vector<KitchenSlip> slips;
    for (const KitchenRoute &r : routes) {
        KitchenSlip s = slip;
        s.printer = r.name;
        for (const KitchenLine &l : changed) {
            if (r.Takes(l.place))
                s.lines.push_back(l);
        }
        // A changed note of the order reaches every station cooking for it.
        bool cooks = false;
        // Looks at all the lines, not just the changed ones, so a station whose own dishes stayed
        // the same still hears of a new order note.
        for (const KitchenLine &l : all)
            cooks = cooks || r.Takes(l.place);
        if (s.lines.empty() && !(slip.orderNoteChanged && cooks))
            continue;
        slips.push_back(Queue(std::move(s)));
    }
    return slips;
}

// The comparison, the slips and the new remembered state share one transaction, so that a failure
// part way does not leave a slip without its state or the reverse.
std::vector<KitchenSlip> CKitchenSlips::Record(const Order &now, bool isNew, const std::vector<KitchenRoute> &routes,
                                               const QString &till, const QDateTime &time) const
{
    CTransaction tx(m_db);
    ensureTables();
    QString sentNote;
    bool known = false;
    // Must be read before SetSent below overwrites it, or each change would come out as zero.
    const std::vector<KitchenLine> sent = Sent(now.id, &sentNote, &known);
    std::vector<KitchenSlip> slips;
    // An existing order with no remembered state has nothing to be compared with, so it makes no
    // slip and is stored for next time.
    if (isNew || known) {
        std::map<int, KitchenLine> was, is;
        for (const KitchenLine &l : sent)
            was[l.place] = l;
        for (const KitchenLine &l : now.lines) {
            if (l.qty > 0)
                is[l.place] = l;
        }
        // The union of old and new places, so that a dish taken off entirely is still visited. The
        // map also puts the lines in place order.
        std::map<int, bool> places;
        for (const auto &[p, l] : was)
            places[p] = true;
        for (const auto &[p, l] : is)
            places[p] = true;
        std::vector<KitchenLine> changed;
        for (const auto &[p, unused] : places) {
            const auto w = was.find(p);
            const auto n = is.find(p);
            // A dish taken off has its name from the sent line, the one place that still holds it.
            KitchenLine l = n != is.end() ? n->second : w->second;
            const qint32 before = w != was.end() ? w->second.qty : 0;
            l.qty = n != is.end() ? n->second.qty : 0;
            l.note = n != is.end() ? n->second.note : QString();
            // From 2 sent to 3 now gives quantity 3 and change +1; a dish of 2 taken off gives
            // quantity 0 and change -2.
            l.change = l.qty - before;
            // The test on before also guards w: it is 0 when the place was not sent, so w->second
            // is not reached. A dish just added or taken off is reported by its change alone.
            l.noteChanged = !isNew && before > 0 && l.qty > 0 && l.note != w->second.note;
            if (l.change != 0 || l.noteChanged)
                changed.push_back(l);
        }
        KitchenSlip slip;
        slip.order = now.id;
        slip.till = till;
        slip.time = time;
        slip.kind = isNew ? SlipKind::Order : SlipKind::Change;
        slip.table = now.table;
        slip.clerk = now.clerk;
        slip.orderNote = now.note;
        slip.orderNoteChanged = !isNew && now.note != sentNote;
        slips = route(slip, changed, now.lines, routes);
    }
    SetSent(now.id, now.lines, now.note);
    tx.Commit();
    return slips;
}

// Works from what the kitchen was sent, not from the order's present dishes; the order passed in
// supplies its id, table and clerk.
std::vector<KitchenSlip> CKitchenSlips::Withdraw(const Order &order, const std::vector<KitchenRoute> &routes,
                                                 const QString &till, const QDateTime &time) const
{
    CTransaction tx(m_db);
    std::vector<KitchenSlip> slips;
    if (!HasKitchenTable(m_db, SentTableName()))
        return slips;
    QString note;
    bool known = false;
    std::vector<KitchenLine> sent = Sent(order.id, &note, &known);
    for (KitchenLine &l : sent) {
        // The change is taken before the quantity is cleared: 3 sent becomes quantity 0, change
        // -3.
        l.change = -l.qty;
        l.qty = 0;
    }
    if (!sent.empty()) {
        KitchenSlip slip;
        slip.order = order.id;
        slip.till = till;
        slip.time = time;
        slip.kind = SlipKind::Withdrawn;
        slip.table = order.table;
        slip.clerk = order.clerk;
        slip.orderNote = note;
        // The note is not marked as changed, so a route without any of the sent dishes gets no
        // slip.
        slips = route(slip, sent, sent, routes);
    }
    tx.Touches(order.id);
    run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(SentTableName()), {order.id});
    tx.Commit();
    return slips;
}

// Fills in date, day number, number and waiting, whatever the caller put there, and returns the
// completed copy. The caller sets the rest.
KitchenSlip CKitchenSlips::Queue(KitchenSlip slip) const
{
    CTransaction tx(m_db);
    ensureTables();
    tx.Touches(slip.order);
    if (!slip.time.isValid())
        slip.time = QDateTime::currentDateTime();
    // Taken from the slip's own time, so the date and the day number belong to the same day even
    // when the caller passes an earlier time.
    slip.date = slip.time.date().toString(u"yyyy-MM-dd"_s);
    // The day's slip number is the last one plus one: on a server two tills would read the
    // same last one, so the second waits here until the first has committed. (A file has
    // one writer at a time already.)
    if (m_db->isServer())
        run(*m_db, u"lock table [%1] in share row exclusive mode"_s.arg(TableName()), {});
    QSqlQuery day = run(*m_db, u"select max([日号]) from [%1] where [日期]=?"_s.arg(TableName()), {slip.date});
    // max over no rows is null and reads as 0, so the first slip of a date is number 1; after 7
    // comes 8.
    slip.dayNumber = (day.next() ? day.value(0).toInt() : 0) + 1;
    day.finish();
    // State is written as the literal 0, waiting. The returning clause gives the new row's number
    // in the same statement.
    QSqlQuery q = run(*m_db,
                      u"insert into [%1] ([单号],[日期],[日号],[时间],[终端],[打印机],[种类],[桌号],[营业员],[整单备注],"
                      "[内容],[状态],[补打]) values (?,?,?,?,?,?,?,?,?,?,?,0,?) returning [编号]"_s.arg(TableName()),
                      {slip.order, slip.date, slip.dayNumber, StoredTime::format(slip.time), slip.till, slip.printer,
                       KitchenSlip::KindWords(slip.kind), slip.table, slip.clerk,
                       slip.orderNoteChanged ? u'*' + slip.orderNote : slip.orderNote, linesJson(slip.lines),
                       slip.again ? 1 : 0});
    slip.number = q.next() ? q.value(0).toLongLong() : 0;
    // Ends the statement before the commit, as SQLite may refuse to commit while one is still
    // running.
    q.finish();
    slip.waiting = true;
    tx.Commit();
    return slip;
}

std::vector<KitchenSlip> CKitchenSlips::Waiting(const QString &till) const
{
    std::vector<KitchenSlip> slips;
    if (!HasKitchenTable(m_db, TableName()))
        return slips;
    QSqlQuery q = run(*m_db, u"select %1 from [%2] where [终端]=? and [状态]=0 order by [编号]"_s.arg(kColumns, TableName()),
                      {till});
    while (q.next())
        slips.push_back(slipFrom(q));
    return slips;
}

// Uses the same condition as Waiting, and the two must stay alike for the count to match the list.
int CKitchenSlips::WaitingCount(const QString &till) const
{
    if (!HasKitchenTable(m_db, TableName()))
        return 0;
    QSqlQuery q = run(*m_db, u"select count(*) from [%1] where [终端]=? and [状态]=0"_s.arg(TableName()), {till});
    return q.next() ? q.value(0).toInt() : 0;
}

// The slip leaves the waiting list but its row stays, so OfOrder still finds it.
void CKitchenSlips::MarkPrinted(qint64 number) const
{
    CTransaction tx(m_db);
    run(*m_db, u"update [%1] set [状态]=1 where [编号]=?"_s.arg(TableName()), {number});
    tx.Commit();
}

// The state is not touched: the slip goes on waiting and is offered again, now with again set.
void CKitchenSlips::MarkFailed(qint64 number) const
{
    CTransaction tx(m_db);
    run(*m_db, u"update [%1] set [补打]=1 where [编号]=?"_s.arg(TableName()), {number});
    tx.Commit();
}

// Printed and waiting slips alike, in the order they were queued.
std::vector<KitchenSlip> CKitchenSlips::OfOrder(qint64 order) const
{
    std::vector<KitchenSlip> slips;
    if (!HasKitchenTable(m_db, TableName()))
        return slips;
    QSqlQuery q = run(*m_db, u"select %1 from [%2] where [单号]=? order by [编号]"_s.arg(kColumns, TableName()), {order});
    while (q.next())
        slips.push_back(slipFrom(q));
    return slips;
}
