/*
 * Reads and changes the orders in the books: opening, modifying, deleting, settling, undoing a
 * settlement, picking extras and correcting. An order is a row of 主体表, its table label a marker
 * row in [PASSWORD] keyed by the order's number as text, and its extras a linked pair of rows in
 * 暂存表. A total of 0 means the order is open. Each changing action runs in one transaction: it
 * writes its rows, journals the action, commits, and then signals m_events if there is one.
 * Statements are prepared once per connection generation and shared, so they must be finished
 * after use.
 */
#include "OrderBook.h"

#include "BooksEvents.h"
#include "Catalogue.h"
#include "ChangeLog.h"
#include "DBException.h"
#include "DataSource.h"
#include "Order.h"
#include "SoldExtras.h"
#include "Payment.h"
#include "OrderActions.h"
#include "StoredTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QString kOrders = QStringLiteral("主体表");
const QString kExtras = QStringLiteral("暂存表");

QString bracket(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// The columns read for an order or a group row: 编号, 时间, 桌号, then quantity and price
// of slot 1..38, then 合计.
const QString &selectList()
{
    static const QString list = [] {
        QStringList columns{QStringLiteral("[编号]"), QStringLiteral("[时间]"), QStringLiteral("[桌号]")};
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            columns << bracket(Catalogue::qtyColumn(slot)) << bracket(Catalogue::priceColumn(slot));
        columns << QStringLiteral("[合计]");
        return columns.join(QLatin1Char(','));
    }();
    return list;
}

// Relies on the column order of selectList(): slot 1 sits at positions 3 and 4, slot 38 at 77 and
// 78, and the total at 79. A column added to that list in front of the total shifts these
// positions; extra columns belong after it, from position 80.
template <class Query>
OrderRow rowFrom(const Query &q)
{
    OrderRow row;
    row.number = q.value(0).toLongLong();
    row.time = StoredTime::read(q.value(1));
    row.table = q.value(2).toString();
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        row.qty[slot] = q.value(1 + 2 * slot).toInt();
        row.price[slot] = q.value(2 + 2 * slot).toDouble();
    }
    row.total = q.value(3 + 2 * Catalogue::kSlots).toDouble();
    return row;
}

QString idText(qint64 id) { return QString::number(id); }

// What an order comes to: an open order's total is not stored yet.
double amountOf(const OrderRow &order)
{
    if (order.total != 0.0)
        return order.total;
    double sum = 0.0;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        sum += order.qty[slot] * order.price[slot];
    return Catalogue::roundToCent(sum);
}

const QString kKey = QStringLiteral("编号");
const QString kTableLabel = QStringLiteral("桌位");

// Negating a zero must not store -0.
double negated(double value) { return 0.0 - value; }

// The slots of an order as 主体表 stores them: the deduction negated.
struct Stored
{
    qint32 qty[39] = {};
    double price[39] = {};
};

// Takes the form with its deduction as entered, so 5.00 in slot 38 becomes -5.00. Apply it once
// per write: a second pass would turn the deduction back into a surcharge.
Stored stored(const OrderForm &form)
{
    Stored s;
    for (int slot = 1; slot <= 38; ++slot) {
        s.qty[slot] = form.qty[slot];
        s.price[slot] = form.price[slot];
    }
    s.price[38] = negated(form.price[38]);
    return s;
}

// An order's row as it reads once written with these values: the time to the second.
OrderRow written(qint64 id, const QDateTime &time, const QString &owner, const Stored &s, double total)
{
    OrderRow row;
    row.number = id;
    row.time = StoredTime::parse(StoredTime::format(time));
    row.table = owner;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        row.qty[slot] = s.qty[slot];
        row.price[slot] = s.price[slot];
    }
    row.total = total;
    return row;
}

} // namespace

// Adds both groups without rounding; PickExtras stores this sum in both rows of the pair.
double PickedExtras::Sum() const
{
    double sum = 0.0;
    for (int group = 1; group <= 2; ++group)
        for (int slot = 1; slot <= 38; ++slot)
            sum += qty[group][slot] * price[group][slot];
    return sum;
}

// Finds the data source in the connect string by its DSN= part, in either case, and cuts off those
// four characters. If several parts match, the last one counts. A source that yields no path
// throws before a connection is opened.
COrderBook::COrderBook()
    : m_db([] {
        QString dsn;
        for (const QString &part : Catalogue::connectString().split(QLatin1Char(';'))) {
            if (part.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
                dsn = part.mid(4);
        }
        const QString path = DataSource::databasePath(dsn);
        if (path.isEmpty())
            throw CDBException(QStringLiteral("未发现数据源名称并且未指定默认驱动程序 (%1)").arg(dsn));
        return Database::open(path);
    }())
{
}

// The events object may be null: each action checks it before signalling.
COrderBook::COrderBook(Database::Handle connection, BooksEvents *events)
    : m_db(std::move(connection))
    , m_events(events)
{
}

void COrderBook::exec(const QString &sql, const QVariantList &values) const { execCount(sql, values); }

// The cache is keyed by the text as the caller wrote it, before m_db->sql() adapts it. Two calls
// with the same text get the same statement object, so the first must be finished with before the
// second runs. Since the map holds pointers, a returned reference survives later insertions, but
// not the clearing after a change of generation.
Database::Statement &COrderBook::prepared(const QString &sql) const
{
    // The same few statements run at every action: each is parsed once, and again on a
    // server connection made anew.
    if (m_generation != m_db->generation()) {
        m_statements.clear();
        m_generation = m_db->generation();
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Database::Statement>(m_db, m_db->sql(sql))).first;
    return *it->second;
}

// Values bind by position, so their order must follow the question marks in the text. On success
// the statement is returned still open, and the caller must read what it needs and then call
// finish(). On failure the error is copied first, the statement finished and the error thrown.
Database::Statement &COrderBook::run(const QString &sql, const QVariantList &values) const
{
    Database::Statement &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        throw CDBException(Database::errorText(error));
    }
    return q;
}

// The count is taken while the statement is still active, before finish() ends it. Callers such as
// writeSlots() use it to tell whether a row was there.
int COrderBook::execCount(const QString &sql, const QVariantList &values) const
{
    Database::Statement &q = run(sql, values);
    const int rows = q.numRowsAffected();
    q.finish();
    return rows;
}

// The table and condition go into the text itself, while values fill the question marks in the
// condition. No match gives nullopt; only a failing statement throws.
std::optional<OrderRow> COrderBook::readOne(const QString &table, const QString &where, const QVariantList &values,
                                            bool lock) const
{
    // The last of the rows that match, as the pages always took it.
    Database::Statement &q = run(QStringLiteral("select %1 from %2 where %3 order by [编号] desc limit 1%4")
                           .arg(selectList(), bracket(table), where, lock ? m_db->lockRows() : QString()),
                       values);
    // Read, then let go of the statement: a statement left open would hold an old snapshot.
    std::optional<OrderRow> row;
    if (q.next())
        row = rowFrom(q);
    q.finish();
    return row;
}

std::optional<OrderRow> COrderBook::Find(qint64 id) const
{
    return readOne(kOrders, QStringLiteral("[编号]=?"), {id});
}

// The same read as Find() with the connection's row-lock clause added. The actions call it inside
// their transaction before testing whether the order is open or settled, so that the test and the
// writes after it concern the same state.
std::optional<OrderRow> COrderBook::FindLocked(qint64 id) const
{
    return readOne(kOrders, QStringLiteral("[编号]=?"), {id}, true);
}

COrderBook::WithExtraKey COrderBook::FindWithExtraKey(qint64 id) const
{
    // One row whether or not the order is there: the key rides beside the order's columns,
    // which are empty when it is gone.
    static const QString statement =
        QStringLiteral("select %1,(select [编号] from [暂存表] where [桌号]=? order by [编号] desc limit 1) "
                       "from (select 1 as [one]) as [k] left join [主体表] on [编号]=?")
            .arg(selectList());
    // The number is bound twice: as text for the owner column of the extras, then as a number for
    // the order.
    Database::Statement &q = run(statement, {idText(id), id});
    WithExtraKey result;
    if (q.next()) {
        // An empty number column means the join found no order; the extras key is still read
        // below.
        if (!q.value(0).isNull())
            result.order = rowFrom(q);
        // The key follows the total, at position 80. A missing key is NULL and reads as 0, which
        // PairAt() takes as no pair.
        result.extraKey = q.value(4 + 2 * Catalogue::kSlots).toLongLong();
    }
    q.finish();
    return result;
}

// The first row of a pair names its order in 桌号, the second names the first row with a leading z.
// Searching for the plain number therefore finds first rows and not second ones. Returns 0 when
// the order has no extras.
qint64 COrderBook::ExtraKeyOf(qint64 id) const
{
    Database::Statement &q = run(QStringLiteral("select [编号] from [暂存表] where [桌号]=? order by [编号] desc limit 1"), {idText(id)});
    const qint64 key = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return key;
}

// An order that is not there counts as not open, the same as a settled one.
bool COrderBook::IsOpen(qint64 id) const
{
    const auto order = Find(id);
    return order && order->total == 0.0;
}

ExtraPair COrderBook::ExtrasOf(qint64 id) const
{
    // Most orders have none: the key is looked up first, the pair's rows only when there is one.
    return PairAt(ExtraKeyOf(id));
}

// For key 17 the first row is number 17 and the second is the one whose 桌号 is "z17". The second is
// looked up only when the first exists, so a second row left alone is not reported; a first row
// without a second is.
ExtraPair COrderBook::PairAt(qint64 key) const
{
    ExtraPair pair;
    if (key <= 0)
        return pair;
    pair.first = readOne(kExtras, QStringLiteral("[编号]=?"), {key});
    if (pair.first)
        pair.second = readOne(kExtras, QStringLiteral("[桌号]=?"), {QLatin1Char('z') + idText(key)});
    return pair;
}

// Gives empty text when no marker exists. Use markerOf() where a missing marker must be told from
// an empty label.
QString COrderBook::TableOf(qint64 id) const
{
    QString table;
    markerOf(id, table);
    return table;
}

std::vector<OpenOrder> COrderBook::OpenOrders() const
{
    QSqlQuery q(m_db->db());
    q.setForwardOnly(true);
    if (!q.exec(m_db->sql(QStringLiteral("select %1 from [主体表] where [合计]=0 order by [编号]").arg(selectList()))))
        throw CDBException(Database::errorText(q.lastError()));
    std::vector<OpenOrder> orders;
    while (q.next())
        orders.push_back({rowFrom(q), QString(), ExtraPair()});
    // The rows are read out completely before the lookups begin, as each order needs further
    // statements: one for its label, one for its extras key and up to two for the pair.
    for (OpenOrder &o : orders) {
        o.table = TableOf(o.order.number);
        o.extras = ExtrasOf(o.order.number);
    }
    return orders;
}

// Finds the same orders as OpenOrders() in a single statement, leaving the extras empty.
std::vector<OpenOrder> COrderBook::OpenTables() const { return LabelledOrders(QStringLiteral("[合计]=0"), {}); }

// The condition is pasted into the statement, with its values bound in order. The label rides
// after the total, at position 80, and an order without a marker gets empty text. Extras are not
// looked up here.
std::vector<OpenOrder> COrderBook::LabelledOrders(const QString &where, const QVariantList &values) const
{
    // The label of an order is the last marker row naming it, as TableOf reads it.
    Database::Statement &q =
        run(QStringLiteral("select %1, (select p.[USER] from [PASSWORD] p where p.[PASSWORD]=cast(o.[编号] as text) "
                           "order by p.rowid desc limit 1) from [主体表] o where %2 order by o.[编号]")
                .arg(selectList(), where),
            values);
    std::vector<OpenOrder> orders;
    while (q.next())
        orders.push_back({rowFrom(q), q.value(4 + 2 * Catalogue::kSlots).toString(), ExtraPair()});
    q.finish();
    return orders;
}

qint64 COrderBook::insertRow(const QString &table, const QString &owner, const QDateTime &time, const qint32 *qty,
                             const double *price, double total) const
{
    // The statement's text is made once per table: it is long, and the lookup of the
    // prepared statement hashes it at every action.
    static const auto statement = [](const QString &t) {
        QStringList columns{QStringLiteral("[时间]"), QStringLiteral("[桌号]")};
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
            columns << bracket(Catalogue::qtyColumn(slot)) << bracket(Catalogue::priceColumn(slot));
        columns << QStringLiteral("[合计]");
        return QStringLiteral("insert into %1 (%2) values (%3) returning [编号]")
            .arg(bracket(t), columns.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    };
    static const QString intoOrders = statement(kOrders);
    static const QString intoExtras = statement(kExtras);
    Database::Statement &q = prepared(table == kOrders ? intoOrders : table == kExtras ? intoExtras : statement(table));
    // The binding order repeats the column order built above: time, owner, quantity and price slot
    // by slot, then total. A column added in one place must be added in the other.
    int i = 0;
    q.bindValue(i++, StoredTime::format(time));
    q.bindValue(i++, owner);
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        q.bindValue(i++, qty[slot]);
        q.bindValue(i++, price[slot]);
    }
    q.bindValue(i++, total);
    const bool ok = q.exec();
    // The counter the database gave this row, never one read back from a list.
    const qint64 id = ok && q.next() ? q.value(0).toLongLong() : 0;
    // The new number and the error are both taken before finish(), so the statement is released
    // before either exception below is thrown.
    const QSqlError error = q.lastError();
    q.finish();
    if (!ok)
        throw CDBException(Database::errorText(error));
    if (id <= 0)
        throw CDBException(QStringLiteral("新记录没有编号。"));
    return id;
}

// Overwrites the slots and the total of an existing row; a null owner or time leaves that column
// as it stands. Unless exactly one row is updated it throws, so an action does not go on to commit
// changes for a row that has vanished.
void COrderBook::writeSlots(const QString &table, qint64 id, const qint32 *qty, const double *price, double total,
                            const QString *owner, const QDateTime *time) const
{
    QStringList sets;
    QVariantList values;
    if (owner) {
        sets << QStringLiteral("[桌号]=?");
        values << *owner;
    }
    if (time) {
        sets << QStringLiteral("[时间]=?");
        values << StoredTime::format(*time);
    }
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        sets << bracket(Catalogue::qtyColumn(slot)) + QStringLiteral("=?")
             << bracket(Catalogue::priceColumn(slot)) + QStringLiteral("=?");
        values << qty[slot] << price[slot];
    }
    // The total closes the set list and the number fills the condition, so these two values must
    // come last, in this order.
    sets << QStringLiteral("[合计]=?");
    values << total << id;
    if (execCount(QStringLiteral("update %1 set %2 where [编号]=?").arg(bracket(table), sets.join(QLatin1Char(','))), values) != 1)
        throw CDBException(QStringLiteral("记录已被删除。"));
}

// Writes the order with total 0 and the clerk in 桌号; the table's label goes into a marker row
// instead. Extras picked before the order existed are tied to it by writing its new number into
// their first row, which is why the order must be inserted first. The second row follows through
// its link to the first and needs no change.
OpenOrder COrderBook::Open(const OrderForm &form, const QString &clerk, const QString &table, qint64 extraKey,
                           const QDateTime &now)
{
    CTransaction tx(m_db);
    const Stored s = stored(form);
    const qint64 id = insertRow(kOrders, clerk, now, s.qty, s.price, 0.0);
    exec(QStringLiteral("insert into [PASSWORD] ([USER],[PASSWORD],[ID]) values (?,?,'')"), {table, idText(id)});
    if (extraKey > 0)
        exec(QStringLiteral("update [暂存表] set [桌号]=? where [编号]=?"), {idText(id), extraKey});
    within(OrderCompanion::Action::Opened, id);
    OpenOrder result;
    // The row as written: reading it back would only give the same values.
    result.order = written(id, now, clerk, s, 0.0);
    result.table = table;
    result.extras = PairAt(extraKey);
    tx.Touches(id);
    // The journal gets the form as entered, not the stored slots. Sending the stored ones through
    // stored() again on replay would flip the sign of the deduction. The entry comes before
    // Commit() because the hook may throw to refuse the action.
    journal(OrderActions::kOpen, {{QStringLiteral("id"), id}, {QStringLiteral("form"), OrderActions::form(form)},
                                  {QStringLiteral("clerk"), clerk}, {QStringLiteral("table"), table},
                                  {QStringLiteral("extraKey"), extraKey}, {QStringLiteral("time"), StoredTime::format(now)}});
    tx.Commit();
    // Signalled after the commit, so listeners do not hear of an order whose transaction failed.
    if (m_events)
        emit m_events->orderOpened(result.order);
    return result;
}

// Rewrites an open order and its label, keeping its number and opening time. Returns nullopt, with
// nothing written, when the order is gone or already settled.
std::optional<OpenOrder> COrderBook::Modify(qint64 id, const OrderForm &form, const QString &clerk, const QString &table)
{
    CTransaction tx(m_db);
    const auto old = FindLocked(id);
    if (!old || old->total != 0.0)
        return std::nullopt;
    const CChangeLog log(m_db);
    // Taken before the label and the slots change; later it would log the new state as the old
    // one.
    const QJsonObject before = rowWithTable(log, id, TableOf(id));
    // Changes the newest marker, the one markerOf() reads. If the order has none, no row matches
    // and no error is raised, and the result carries an empty label.
    exec(QStringLiteral("update [PASSWORD] set [USER]=? where rowid=(select max(rowid) from [PASSWORD] where [PASSWORD]=?)"),
         {table, idText(id)});
    const Stored s = stored(form);
    writeSlots(kOrders, id, s.qty, s.price, 0.0, &clerk, nullptr);
    within(OrderCompanion::Action::Modified, id);
    // Read back after within() rather than built from the form, so the result and the log show the
    // row as it stands at this point.
    const OpenOrder result = OpenOrderOf(id);
    const QJsonObject after = rowWithTable(log, id, result.table);
    log.Write(QStringLiteral("完成修改"), kOrders, id, before, amountOf(*old), after, amountOf(result.order));
    tx.Touches(id);
    journal(OrderActions::kModify, {{QStringLiteral("id"), id}, {QStringLiteral("before"), OrderActions::row(*old)},
                                    {QStringLiteral("form"), OrderActions::form(form)}, {QStringLiteral("clerk"), clerk},
                                    {QStringLiteral("table"), table}});
    tx.Commit();
    if (m_events)
        emit m_events->orderModified(result.order);
    return result;
}

// Removes an open order together with its markers and its extras pair. Returns false when it is
// missing or settled; settled orders go through DeleteSettled().
bool COrderBook::Delete(qint64 id)
{
    CTransaction tx(m_db);
    const auto old = FindLocked(id);
    if (!old || old->total != 0.0)
        return false;
    const CChangeLog log(m_db);
    const QJsonObject before = rowWithTable(log, id, TableOf(id));
    // The pair must be read before its rows are deleted: the second row can only be found through
    // the first.
    const ExtraPair pair = ExtrasOf(id);
    within(OrderCompanion::Action::Deleted, id);
    exec(QStringLiteral("delete from [PASSWORD] where [PASSWORD]=?"), {idText(id)});
    if (pair.first)
        exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {pair.first->number});
    if (pair.second)
        exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {pair.second->number});
    exec(QStringLiteral("delete from [主体表] where [编号]=?"), {id});
    log.Write(QStringLiteral("删除点菜"), kOrders, id, before, amountOf(*old), {}, std::nullopt);
    tx.Touches(id);
    journal(OrderActions::kDelete, {{QStringLiteral("id"), id}, {QStringLiteral("before"), OrderActions::row(*old)}});
    tx.Commit();
    if (m_events)
        emit m_events->orderDeleted(id);
    return true;
}

// Closes an open order: stores the final slots, cashier and rounded total, removes the table
// marker, and moves the extras from 暂存表 into the sold extras. The result holds the earlier row,
// the label and the pair, which is what UndoSettle() needs to reverse it. Returns nullopt if the
// order is missing or no longer open.
std::optional<COrderBook::Settled> COrderBook::Settle(qint64 id, const OrderForm &form, const QString &cashier, double total)
{
    CTransaction tx(m_db);
    // The order as it stands, kept so that "撤销结账" can put it back as it was.
    const std::optional<OrderRow> before = FindLocked(id);
    if (!before || before->total != 0.0)
        return std::nullopt;
    const Stored s = stored(form);
    const double settled = Catalogue::roundToCent(total);
    // One statement writes the order only while it is open, and its returned time tells
    // that it was: no read after it for what was just written.
    // An open order's total is 0; one never written (NULL) reads as 0 too.
    static const QString statement = [] {
        QStringList sets{QStringLiteral("[桌号]=?")};
        for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
            sets << bracket(Catalogue::qtyColumn(slot)) + QStringLiteral("=?")
                 << bracket(Catalogue::priceColumn(slot)) + QStringLiteral("=?");
        }
        sets << QStringLiteral("[合计]=?");
        return QStringLiteral("update [主体表] set %1 where [编号]=? and ifnull([合计],0)=0 returning [时间]")
            .arg(sets.join(QLatin1Char(',')));
    }();
    Database::Statement &q = prepared(statement);
    int i = 0;
    q.bindValue(i++, cashier);
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        q.bindValue(i++, s.qty[slot]);
        q.bindValue(i++, s.price[slot]);
    }
    q.bindValue(i++, settled);
    q.bindValue(i++, id);
    // Whether a row came back, its time and the error are all copied before finish(). An update
    // that matches nothing succeeds without a row, which is reported as nullopt rather than as an
    // error.
    const bool ok = q.exec();
    const bool wasOpen = ok && q.next();
    const QDateTime time = wasOpen ? StoredTime::read(q.value(0)) : QDateTime();
    const QSqlError error = q.lastError();
    q.finish();
    if (!ok)
        throw CDBException(Database::errorText(error));
    if (!wasOpen)
        return std::nullopt;
    Settled result;
    result.before = *before;
    // The table marker goes; its label stays with the receipt (and for "撤销结账"), the
    // settled row holding the cashier where the table was.
    Database::Statement &marker = run(QStringLiteral("delete from [PASSWORD] where [PASSWORD]=? returning [USER]"), {idText(id)});
    // Should several markers name the order, all are deleted and the last label returned is kept.
    // hadMarker records that one existed even if its label was empty, so that the undo knows
    // whether to make one.
    while (marker.next()) {
        result.hadMarker = true;
        result.table = marker.value(0).toString();
    }
    marker.finish();
    result.order = written(id, time, cashier, s, settled);
    result.extras = ExtrasOf(id);
    // The pair is kept under the order's number before its rows are deleted just below.
    CSoldExtras(m_db).Keep(id, result.extras);
    if (result.extras.first)
        exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {result.extras.first->number});
    if (result.extras.second)
        exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {result.extras.second->number});
    CPayments(m_db).SettledWithin(id, result.table, cashier, QDateTime::currentDateTime());
    tx.Touches(id);
    // The total is journalled as it was passed in; the rounding to cents happens again when the
    // action is repeated through Settle().
    journal(OrderActions::kSettle, {{QStringLiteral("id"), id}, {QStringLiteral("before"), OrderActions::row(*before)},
                                    {QStringLiteral("form"), OrderActions::form(form)}, {QStringLiteral("cashier"), cashier},
                                    {QStringLiteral("total"), total}});
    tx.Commit();
    if (m_events)
        emit m_events->orderSettled(result.order);
    return result;
}

namespace {

// Compares amounts exactly, without a tolerance. That works because both sides hold the same
// stored doubles and a time already cut to what the books keep; a single changed quantity or price
// is enough to make rows differ.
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

} // namespace

// The order must exist, as the result of Find() is used without a check. Modify() and UndoSettle()
// call this after writeSlots(), which throws if the row is missing.
OpenOrder COrderBook::OpenOrderOf(qint64 id) const
{
    OpenOrder o;
    o.order = *Find(id);
    o.table = TableOf(id);
    o.extras = ExtrasOf(id);
    return o;
}

// The label is not part of the order's own row, so it is added under its own key; otherwise a
// change of table would not show in the log.
QJsonObject COrderBook::rowWithTable(const CChangeLog &log, qint64 id, const QString &table) const
{
    QJsonObject row = log.Row(kOrders, kKey, id);
    row.insert(kTableLabel, table);
    return row;
}

// Sets table in either case, to empty text if no marker is found, and returns whether there was
// one. With several markers the newest wins.
bool COrderBook::markerOf(qint64 id, QString &table) const
{
    Database::Statement &q = run(QStringLiteral("select [USER] from [PASSWORD] where [PASSWORD]=? order by rowid desc limit 1"),
                       {idText(id)});
    const bool found = q.next();
    table = found ? q.value(0).toString() : QString();
    q.finish();
    return found;
}

// Unlike insertRow(), writes the number the row already carries. Restored extras need it: the
// second row's 桌号 holds the first row's number, and a fresh number would break that link.
void COrderBook::insertRowAt(const QString &table, const OrderRow &row) const
{
    QStringList columns{QStringLiteral("[编号]"), QStringLiteral("[时间]"), QStringLiteral("[桌号]")};
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        columns << bracket(Catalogue::qtyColumn(slot)) << bracket(Catalogue::priceColumn(slot));
    columns << QStringLiteral("[合计]");
    QVariantList values{row.number, StoredTime::format(row.time), row.table};
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        values << row.qty[slot] << row.price[slot];
    values << row.total;
    exec(QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(bracket(table), columns.join(QLatin1Char(',')),
                  QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
         values);
}

std::optional<OpenOrder> COrderBook::UndoSettle(const Settled &settled)
{
    CTransaction tx(m_db);
    const qint64 id = settled.order.number;
    // Only the order exactly as that settle left it goes back: a correction, a deletion or
    // another till's action meanwhile wins, and nothing is written.
    const std::optional<OrderRow> now = FindLocked(id);
    if (!now || !sameRow(*now, settled.order) || settled.before.number != settled.order.number)
        return std::nullopt;
    QString label;
    // A marker for this number means the order already has a table again; going on would give it a
    // second one.
    if (markerOf(id, label))
        return std::nullopt;
    // The extras go back under their old numbers, so both numbers must still be free. This is
    // tested before the first write.
    for (const std::optional<OrderRow> *group : {&settled.extras.first, &settled.extras.second}) {
        if (*group && readOne(kExtras, QStringLiteral("[编号]=?"), {(*group)->number}))
            return std::nullopt;
    }
    const CChangeLog log(m_db);
    const QJsonObject was = log.Row(kOrders, kKey, id);
    const OrderRow &b = settled.before;
    // Settle() accepts only orders with total 0, so writing back the earlier total reopens the
    // order, and the earlier owner replaces the cashier.
    writeSlots(kOrders, id, b.qty, b.price, b.total, &b.table, nullptr); // settling left its time alone
    CSoldExtras(m_db).Drop(id);
    if (settled.hadMarker)
        exec(QStringLiteral("insert into [PASSWORD] ([USER],[PASSWORD],[ID]) values (?,?,'')"), {settled.table, idText(id)});
    if (settled.extras.first)
        insertRowAt(kExtras, *settled.extras.first);
    if (settled.extras.second)
        insertRowAt(kExtras, *settled.extras.second);
    // Takes back what SettledWithin() recorded for this order when it was settled.
    CPayments(m_db).RemoveWithin(id);
    const OpenOrder result = OpenOrderOf(id);
    const QJsonObject after = rowWithTable(log, id, result.table);
    log.Write(QStringLiteral("撤销结账"), kOrders, id, was, now->total, after, amountOf(result.order));
    tx.Touches(id);
    journal(OrderActions::kUndo, {{QStringLiteral("id"), id}, {QStringLiteral("order"), OrderActions::row(settled.order)},
                                  {QStringLiteral("before"), OrderActions::row(settled.before)},
                                  {QStringLiteral("table"), settled.table}, {QStringLiteral("hadMarker"), settled.hadMarker},
                                  {QStringLiteral("extra1"), OrderActions::optionalRow(settled.extras.first)},
                                  {QStringLiteral("extra2"), OrderActions::optionalRow(settled.extras.second)}});
    tx.Commit();
    if (m_events)
        emit m_events->orderUndone(result.order);
    return result;
}

// Stores a pick of extras as a pair of rows, with or without an order. With both a key and an
// order the pair is updated and keeps its key; otherwise a new pair replaces whatever the key
// named. Returns nullopt if the key's pair is gone, or if the order is missing or settled.
std::optional<COrderBook::Pick> COrderBook::PickExtras(qint64 key, std::optional<qint64> orderId,
                                                       const PickedExtras &picked, const QDateTime &now)
{
    CTransaction tx(m_db);
    Pick result;
    result.sum = picked.Sum();
    std::optional<OrderRow> orderBefore;
    const ExtraPair old = PairAt(key);
    if (key > 0 && !old.first)
        return std::nullopt; // the pair is gone: the pick is dropped
    if (orderId) {
        const auto order = FindLocked(*orderId);
        if (!order || order->total != 0.0)
            return std::nullopt;
        orderBefore = order;
        // Only the price of slot 37 changes in the order; its quantity and the other slots stay.
        // The pair's own rows keep the plain sum, while the order gets the amount from
        // OtherDishesAmount().
        exec(QStringLiteral("update [主体表] set [%1]=? where [编号]=?").arg(Catalogue::priceColumn(37)),
             {COrder::OtherDishesAmount(result.sum), *orderId}); // as the form shows and charges it
        result.order = Find(*orderId);
    }

    if (key > 0 && orderId) {
        // Modifying: the pair is updated in place; a lost second row is made again.
        writeSlots(kExtras, key, picked.qty[1], picked.price[1], result.sum, nullptr, &now);
        // For key 17 the second row's owner is "z17", the text PairAt() searches for.
        const QString secondOwner = QLatin1Char('z') + idText(key);
        if (old.second)
            writeSlots(kExtras, old.second->number, picked.qty[2], picked.price[2], result.sum, &secondOwner, &now);
        else
            insertRow(kExtras, secondOwner, now, picked.qty[2], picked.price[2], result.sum);
        result.key = key;
    } else {
        // Entering picks again: the old pair is thrown away for a new one.
        if (old.first)
            exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {old.first->number});
        if (old.second)
            exec(QStringLiteral("delete from [暂存表] where [编号]=?"), {old.second->number});
        // With an order, the new pair is tied to it at once. Without one, Open() writes the
        // order's number here later, when it is given this key.
        const QString owner = orderId ? idText(*orderId) : QString(QLatin1String(""));
        result.key = insertRow(kExtras, owner, now, picked.qty[1], picked.price[1], result.sum);
        // Inserted second because its owner is made from the number the first row has just
        // received.
        insertRow(kExtras, QLatin1Char('z') + idText(result.key), now, picked.qty[2], picked.price[2], result.sum);
    }
    result.extras = PairAt(result.key);
    if (orderId)
        tx.Touches(*orderId);
    journal(OrderActions::kExtras,
            {{QStringLiteral("key"), key}, {QStringLiteral("order"), orderId ? QJsonValue(*orderId) : QJsonValue()},
             {QStringLiteral("before"), OrderActions::optionalRow(orderBefore)},
             {QStringLiteral("picked"), OrderActions::picked(picked)}, {QStringLiteral("time"), StoredTime::format(now)},
             {QStringLiteral("first"), OrderActions::optionalRow(result.extras.first)},
             {QStringLiteral("second"), OrderActions::optionalRow(result.extras.second)}});
    tx.Commit();
    // A pick made without an order changes no order, so nothing is signalled.
    if (m_events && result.order)
        emit m_events->orderModified(*result.order);
    return result;
}

// Rewrites a settled order with a new form, clerk and total, keeping its number and time. Open or
// missing orders give nullopt; open ones are changed through Modify(). The log rows carry no table
// label, as Settle() has already removed the marker.
std::optional<OrderRow> COrderBook::Correct(qint64 id, const OrderForm &form, const QString &clerk, double total)
{
    CTransaction tx(m_db);
    const auto order = FindLocked(id);
    if (!order || order->total == 0.0)
        return std::nullopt;
    const CChangeLog log(m_db);
    const QJsonObject before = log.Row(kOrders, kKey, id);
    const Stored s = stored(form);
    writeSlots(kOrders, id, s.qty, s.price, Catalogue::roundToCent(total), &clerk, nullptr);
    within(OrderCompanion::Action::Corrected, id);
    auto result = Find(id);
    log.Write(QStringLiteral("完成修改>>"), kOrders, id, before, amountOf(*order), log.Row(kOrders, kKey, id),
              amountOf(*result));
    tx.Touches(id);
    journal(OrderActions::kCorrect, {{QStringLiteral("id"), id}, {QStringLiteral("before"), OrderActions::row(*order)},
                                     {QStringLiteral("form"), OrderActions::form(form)}, {QStringLiteral("clerk"), clerk},
                                     {QStringLiteral("total"), total}});
    tx.Commit();
    if (m_events && result)
        emit m_events->orderCorrected(*result);
    return result;
}

// Removes a settled order with its kept extras and payments. It leaves markers and 暂存表 alone,
// since Settle() cleared the order's rows there. Returns false for a missing or open order, and
// signals orderDeleted just as Delete() does.
bool COrderBook::DeleteSettled(qint64 id)
{
    CTransaction tx(m_db);
    const auto order = FindLocked(id);
    if (!order || order->total == 0.0)
        return false;
    const CChangeLog log(m_db);
    // The row is captured for the log before the delete, after which it could no longer be read.
    const QJsonObject before = log.Row(kOrders, kKey, id);
    exec(QStringLiteral("delete from [主体表] where [编号]=?"), {id});
    CSoldExtras(m_db).Drop(id);
    CPayments(m_db).RemoveWithin(id);
    log.Write(QStringLiteral("删除记录"), kOrders, id, before, amountOf(*order), {}, std::nullopt);
    tx.Touches(id);
    journal(OrderActions::kDeleteSettled, {{QStringLiteral("id"), id}, {QStringLiteral("before"), OrderActions::row(*order)}});
    tx.Commit();
    if (m_events)
        emit m_events->orderDeleted(id);
    return true;
}
