/*
 * Keeps the list of payment ways and the tenders taken for settled orders, in two tables made on
 * the first write. A settle leaves one placeholder row through SettledWithin; Record later swaps
 * it for the real tenders, and RemoveWithin clears an order's rows inside the caller's
 * transaction. An edit of the ways opens a transaction, makes missing tables, reads the list
 * locked through rows() and commits last, so a refusal returns before the commit. Reading needs no
 * tables: Ways falls back on the delivered names and Of returns nothing. rows() puts cash in
 * front, which MoveWay relies on.
 */
#include "Payment.h"

#include "Catalogue.h"
#include "DBException.h"
#include "OrderActions.h"
#include "StoredTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Database::run;

// Amounts are doubles, so sums and differences are rounded again after the arithmetic, and tenders
// once more before they are stored.
double cent(double value) { return Catalogue::roundToCent(value); }

QString cleaned(const QString &name) { return name.trimmed(); }

// The row a settle leaves until the checkout records the tenders: the table, no money.
const QString kPendingWay = u"-"_s;

} // namespace

// Sums what the tenders settle, not what was handed over: 20 by 微信 and 17.50 in cash, paid with a
// 20 note, give 37.50.
double OrderPayment::Paid() const
{
    double sum = 0.0;
    for (const Tender &t : tenders)
        sum += t.amount;
    return cent(sum);
}

// Counts cash tenders alone, matched by name against Cash(); the received amount of other ways is
// left out.
double OrderPayment::CashReceived() const
{
    double sum = 0.0;
    for (const Tender &t : tenders)
        if (t.way == CPayments::Cash())
            sum += t.received;
    return cent(sum);
}

// Adds the change of every tender whatever its way, so Cash() comes out right only while tenders
// other than cash carry a change of 0.
double OrderPayment::Change() const
{
    double sum = 0.0;
    for (const Tender &t : tenders)
        sum += t.change;
    return cent(sum);
}

// With 20 received in cash and 2.50 given back, 17.50 stays in the drawer.
double OrderPayment::Cash() const { return cent(CashReceived() - Change()); }

// This name and the ones below are built on the first call and live until the program ends, so the
// references handed out stay valid.
const QString &CPayments::WaysTable()
{
    static const QString name = u"收款方式表"_s;
    return name;
}

const QString &CPayments::TendersTable()
{
    static const QString name = u"收款表"_s;
    return name;
}

const QString &CPayments::Cash()
{
    static const QString name = u"现金"_s;
    return name;
}

const QStringList &CPayments::DefaultWays()
{
    static const QStringList names{u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行卡"_s};
    return names;
}

CPayments::CPayments(Database::Handle connection)
    : m_db(std::move(connection))
{
}

// Never creates the list, so it can be called outside a write. Without the table the delivered
// ways get number 0, which the edits cannot address, and places 1 to 4, as size() is read before
// the push.
std::vector<PaymentWay> CPayments::Ways() const
{
    if (!m_db->hasTable(WaysTable())) {
        std::vector<PaymentWay> ways;
        for (const QString &name : DefaultWays())
            ways.push_back({0, name, int(ways.size()) + 1, false});
        return ways;
    }
    return rows(QString());
}

// lock is appended to the end of the select: empty for plain reading, the connection's lockRows()
// text when the caller is going to write.
std::vector<PaymentWay> CPayments::rows(const QString &lock) const
{
    std::vector<PaymentWay> ways;
    QSqlQuery q = run(*m_db, u"select [编号],[名称],[次序],[隐藏] from [%1] order by [次序],[编号]%2"_s.arg(WaysTable(), lock));
    while (q.next())
        ways.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt() != 0});
    // Cash leads, whatever the rows say.
    std::stable_partition(ways.begin(), ways.end(), [](const PaymentWay &w) { return w.name == Cash(); });
    // Books without a cash row get one in memory with number 0. The list returned is therefore
    // never empty, and front() below is valid.
    if (ways.empty() || ways.front().name != Cash())
        ways.insert(ways.begin(), PaymentWay{0, Cash(), 0, false});
    // A hidden flag stored on the cash row has no effect.
    ways.front().hidden = false;
    return ways;
}

QStringList CPayments::ShownWays() const
{
    QStringList names;
    for (const PaymentWay &w : Ways())
        if (!w.hidden)
            names << w.name;
    return names;
}

// Opens no transaction itself; the callers here already hold one.
void CPayments::ensureTables() const
{
    // The delivered ways are filled in only together with the new table, at places 1 to 4. One
    // that was removed later does not come back.
    if (!m_db->hasTable(WaysTable())) {
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [名称] TEXT, "
                   "[次序] INTEGER, [隐藏] INTEGER)"_s.arg(WaysTable()));
        int place = 0;
        for (const QString &name : DefaultWays())
            run(*m_db, u"insert into [%1] ([名称],[次序],[隐藏]) values (?,?,0)"_s.arg(WaysTable()), {name, ++place});
    }
    // Checked apart from the list of ways, as books may hold one table without the other. The
    // indexes serve lookups by order and by time.
    if (!m_db->hasTable(TendersTable())) {
        run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [单号] INTEGER, "
                   "[桌位] TEXT, [方式] TEXT, [金额] REAL, [实收] REAL, [找零] REAL, [操作员] TEXT, [时间] TEXT)"_s
                       .arg(TendersTable()));
        run(*m_db, u"create index if not exists [%1_单号] on [%1] ([单号])"_s.arg(TendersTable()));
        run(*m_db, u"create index if not exists [%1_时间] on [%1] ([时间])"_s.arg(TendersTable()));
    }
}

void CPayments::Ensure() const
{
    CTransaction tx(m_db);
    ensureTables();
    tx.Commit();
}

// Commits nothing: the row stands or falls with the settle. Old rows of the order go first, so
// settling again leaves a single placeholder with zero amounts.
void CPayments::SettledWithin(qint64 order, const QString &table, const QString &who, const QDateTime &time) const
{
    ensureTables();
    RemoveWithin(order);
    run(*m_db, u"insert into [%1] ([单号],[桌位],[方式],[金额],[实收],[找零],[操作员],[时间]) values (?,?,?,0,0,0,?,?)"_s
                   .arg(TendersTable()),
        {order, table, kPendingWay, who, StoredTime::format(time)});
}

QString CPayments::PendingWay() { return kPendingWay; }

CPayments::Outcome CPayments::AddWay(const QString &typed, qint64 *number) const { return Name(0, typed, number); }

CPayments::Outcome CPayments::RenameWay(qint64 number, const QString &typed) const { return Name(number, typed, nullptr); }

// Adds a way when number is 0, otherwise renames the one with that number. added is written only
// after a successful add and may be null.
CPayments::Outcome CPayments::Name(qint64 number, const QString &typed, qint64 *added) const
{
    // The trimmed name is both compared and stored, so " 微信 " counts as 微信, and a name of blanks
    // is refused before the books are touched.
    const QString name = cleaned(typed);
    if (name.isEmpty())
        return Outcome::Empty;
    CTransaction tx(m_db);
    ensureTables();
    const std::vector<PaymentWay> ways = rows(m_db->lockRows());
    const auto self = std::find_if(ways.begin(), ways.end(), [&](const PaymentWay &w) { return w.number == number; });
    // This has to come before self is dereferenced below. For an add, number is 0 and self is not
    // used.
    if (number != 0 && self == ways.end())
        return Outcome::Gone;
    if (number != 0 && self->name == Cash())
        return Outcome::Cash;
    // The way's own row is left out of the comparison, so renaming a way to the name it has
    // succeeds. Hidden ways still hold their names.
    if (std::any_of(ways.begin(), ways.end(), [&](const PaymentWay &w) { return w.number != number && cleaned(w.name) == name; }))
        return Outcome::Taken;
    if (number != 0) {
        // The tenders keep the name they were taken under; the way's new name stands from now.
        run(*m_db, u"update [%1] set [名称]=? where [编号]=?"_s.arg(WaysTable()), {name, number});
        tx.Commit();
        return Outcome::Done;
    }
    // A new way goes behind the highest place, hidden ways included: after places 1 to 4 it gets
    // 5.
    int last = 0;
    for (const PaymentWay &w : ways)
        last = std::max(last, w.place);
    QSqlQuery q = run(*m_db, u"insert into [%1] ([名称],[次序],[隐藏]) values (?,?,0) returning [编号]"_s.arg(WaysTable()),
                      {name, last + 1});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (id <= 0)
        throw CDBException(u"新收款方式没有编号。"_s);
    tx.Commit();
    if (added)
        *added = id;
    return Outcome::Done;
}

// Reorders the list in memory, then numbers the places from 1 again, which also closes gaps and
// duplicates.
CPayments::Outcome CPayments::MoveWay(qint64 number, int steps) const
{
    CTransaction tx(m_db);
    ensureTables();
    std::vector<PaymentWay> ways = rows(m_db->lockRows());
    const auto it = std::find_if(ways.begin(), ways.end(), [&](const PaymentWay &w) { return w.number == number; });
    if (it == ways.end())
        return Outcome::Gone;
    if (it->name == Cash())
        return Outcome::Cash;
    const int from = int(it - ways.begin());
    // Index 0 is cash. The way found is not cash, so the list has at least two entries and the
    // bounds are in order. With four ways, moving the last by -5 gives 3 - 5 = -2, clamped to 1:
    // directly behind cash.
    const int to = std::clamp(from + steps, 1, int(ways.size()) - 1);
    const PaymentWay moved = ways.at(size_t(from));
    ways.erase(ways.begin() + from);
    // The erase has shortened the list by one, so the highest possible target is now its end,
    // where insert is still allowed.
    ways.insert(ways.begin() + to, moved);
    int place = 0;
    for (const PaymentWay &w : ways) {
        ++place;
        // Writes just the rows whose place changed. A cash entry with number 0 has no row to
        // update.
        if (w.number != 0 && w.place != place)
            run(*m_db, u"update [%1] set [次序]=? where [编号]=?"_s.arg(WaysTable()), {place, w.number});
    }
    tx.Commit();
    return Outcome::Done;
}

CPayments::Outcome CPayments::HideWay(qint64 number, bool hidden) const
{
    CTransaction tx(m_db);
    ensureTables();
    const std::vector<PaymentWay> ways = rows(m_db->lockRows());
    const auto it = std::find_if(ways.begin(), ways.end(), [&](const PaymentWay &w) { return w.number == number; });
    if (it == ways.end())
        return Outcome::Gone;
    if (it->name == Cash())
        return Outcome::Cash;
    run(*m_db, u"update [%1] set [隐藏]=? where [编号]=?"_s.arg(WaysTable()), {hidden ? 1 : 0, number});
    tx.Commit();
    return Outcome::Done;
}

// Without the tenders table only cash counts as used, because orders without rows are taken as
// paid in cash.
bool CPayments::WayUsed(const QString &name) const
{
    if (!m_db->hasTable(TendersTable()))
        return name == Cash();
    QSqlQuery q = run(*m_db, u"select 1 from [%1] where [方式]=? limit 1"_s.arg(TendersTable()), {name});
    return q.next();
}

// Used ways are refused with Taken; the check runs inside the transaction that deletes.
CPayments::Outcome CPayments::RemoveWay(qint64 number) const
{
    CTransaction tx(m_db);
    ensureTables();
    const std::vector<PaymentWay> ways = rows(m_db->lockRows());
    const auto it = std::find_if(ways.begin(), ways.end(), [&](const PaymentWay &w) { return w.number == number; });
    if (it == ways.end())
        return Outcome::Gone;
    if (it->name == Cash())
        return Outcome::Cash;
    if (WayUsed(it->name))
        return Outcome::Taken;
    run(*m_db, u"delete from [%1] where [编号]=?"_s.arg(WaysTable()), {number});
    tx.Commit();
    return Outcome::Done;
}

// Check, replacement and journal entry share one transaction, so they are stored together.
bool CPayments::Record(const OrderPayment &p) const
{
    CTransaction tx(m_db);
    ensureTables();
    // Only a settled order takes tenders; another till's undo or deletion wins.
    QSqlQuery q = run(*m_db, u"select [合计] from [主体表] where [编号]=?%1"_s.arg(m_db->lockRows()), {p.order});
    // A total of 0 marks an order still open; a missing row means it was deleted. Both refuse the
    // tenders.
    const bool settled = q.next() && q.value(0).toDouble() != 0.0;
    q.finish();
    if (!settled)
        return false;
    // Takes away the settle's placeholder as well as tenders recorded earlier.
    RemoveWithin(p.order);
    const QString when = StoredTime::format(p.time);
    for (const Tender &t : p.tenders) {
        QSqlQuery in = run(*m_db,
                           u"insert into [%1] ([单号],[桌位],[方式],[金额],[实收],[找零],[操作员],[时间]) "
                           "values (?,?,?,?,?,?,?,?) returning [编号]"_s.arg(TendersTable()),
                           {p.order, p.table, t.way, cent(t.amount), cent(t.received), cent(t.change), p.who, when});
        // The insert returns its new number, so no row back means nothing was stored; the throw
        // skips the commit.
        if (!in.next())
            throw CDBException(u"收款没有记入账本。"_s);
        in.finish();
    }
    QJsonArray tenders;
    for (const Tender &t : p.tenders)
        tenders.append(QJsonObject{{u"way"_s, t.way}, {u"amount"_s, cent(t.amount)}, {u"received"_s, cent(t.received)},
                                   {u"change"_s, cent(t.change)}});
    OrderActions::journal(*m_db, OrderActions::kTenders,
                          {{u"id"_s, p.order}, {u"table"_s, p.table}, {u"who"_s, p.who}, {u"time"_s, when},
                           {u"tenders"_s, tenders}});
    tx.Touches(p.order);
    tx.Commit();
    return true;
}

void CPayments::RemoveWithin(qint64 order) const
{
    if (m_db->hasTable(TendersTable()))
        run(*m_db, u"delete from [%1] where [单号]=?"_s.arg(TendersTable()), {order});
}

// No value means no rows at all. A value with empty tenders means the settle is there but its
// tenders were not recorded.
std::optional<OrderPayment> CPayments::Of(qint64 order) const
{
    if (!m_db->hasTable(TendersTable()))
        return std::nullopt;
    QSqlQuery q = run(*m_db,
                      u"select [桌位],[方式],[金额],[实收],[找零],[操作员],[时间] from [%1] where [单号]=? "
                      "order by [编号]"_s.arg(TendersTable()),
                      {order});
    std::optional<OrderPayment> p;
    while (q.next()) {
        // Table, cashier and time repeat on each row of the order, so the first row supplies them.
        // It may be the placeholder, which is why this precedes the skip below.
        if (!p) {
            p.emplace();
            p->order = order;
            p->table = q.value(0).toString();
            p->who = q.value(5).toString();
            p->time = StoredTime::read(q.value(6));
        }
        if (q.value(1).toString() == kPendingWay)
            continue;
        p->tenders.push_back({q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble()});
    }
    return p;
}
