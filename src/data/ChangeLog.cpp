/*
 * Records each change of the books as a row holding who, when, the action, the amounts and JSON
 * snapshots of the changed row before and after, and later puts those snapshots into words. Row
 * takes a snapshot, Write stores a pair of them, and List reads entries back as ChangeEntry
 * values. Differences then compares the two snapshots column by column, using FieldWords for the
 * label and ValueWords for the value. An empty snapshot means there was no row on that side, so an
 * empty after is read as a deletion.
 */
#include "ChangeLog.h"

#include "Catalogue.h"
#include "DBException.h"
#include "DishNotes.h"
#include "Order.h"
#include "OrderMoves.h"
#include "StoredTime.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {


// One function shared by all CChangeLog objects, so SetActor on the class serves every later
// Write. Being a local static, it is built at first use and does not depend on initialization
// order between source files.
std::function<QString()> &actor()
{
    static std::function<QString()> f;
    return f;
}

using Database::run;

// A missing amount is bound as a typed null rather than 0, so List can tell "no amount" from an
// amount of zero.
QVariant amount(std::optional<double> value) { return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double)); }

const QString kOrders = u"主体表"_s;
const QString kExpenses = u"支出表"_s;
const QString kTableLabel = u"桌位"_s;

// The columns of a table in the order a person reads them; the slots by number.
QStringList readingOrder(const QString &table)
{
    QStringList columns;
    if (table == kExpenses) {
        columns << u"名称B"_s << u"名称C"_s;
        for (int item = 1; item <= Catalogue::kSlots; ++item)
            columns << Catalogue::amountColumn(item) << Catalogue::countColumn(item);
        columns << u"其它13"_s;
        return columns;
    }
    columns << kTableLabel << u"时间"_s << u"桌号"_s;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        columns << Catalogue::qtyColumn(slot) << Catalogue::priceColumn(slot);
    columns << u"合计"_s;
    return columns;
}

// The slot (1..38) whose first or second column this is, 0 for none; *isFirst says which.
int slotOf(const QString &column, QString (*first)(int), QString (*second)(int), bool *isFirst)
{
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot) {
        if (column == first(slot) || column == second(slot)) {
            *isFirst = column == first(slot);
            return slot;
        }
    }
    return 0;
}

int orderSlotOf(const QString &column, bool *isQty)
{
    return slotOf(column, Catalogue::qtyColumn, Catalogue::priceColumn, isQty);
}

int expenseItemOf(const QString &column, bool *isCount)
{
    return slotOf(column, Catalogue::countColumn, Catalogue::amountColumn, isCount);
}

// Accepts a figure kept as a JSON number or as text. A missing value, or text that is no number,
// counts as 0.
double numberOf(const QJsonValue &v) { return v.isDouble() ? v.toDouble() : v.toString().toDouble(); }

} // namespace

const QString &CChangeLog::TableName()
{
    static const QString name = u"操作记录表"_s;
    return name;
}

CChangeLog::CChangeLog(Database::Handle connection)
    : m_db(std::move(connection))
{
}

void CChangeLog::SetActor(std::function<QString()> f) { actor() = std::move(f); }

// Calling an empty std::function throws, so without a registered actor the entry gets an empty
// name.
QString CChangeLog::Actor() { return actor() ? actor()() : QString(); }

void CChangeLog::ensureTable() const
{
    // Books written before the record existed get it at their first change.
    if (m_db->hasTable(TableName()))
        return;
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [时间] TEXT, "
                    "[操作员] TEXT, [操作] TEXT, [表名] TEXT, [记录] INTEGER, [修改前金额] REAL, [修改后金额] REAL, "
                    "[修改前] TEXT, [修改后] TEXT)"_s.arg(TableName()));
    // List selects by a range of this column.
    run(*m_db, u"create index if not exists [%1_时间] on [%1] ([时间])"_s.arg(TableName()));
}

// table and key are written into the statement as names, and only id is bound. When no row
// matches, no columns are added from the table.
QJsonObject CChangeLog::Row(const QString &table, const QString &key, qint64 id) const
{
    QSqlQuery q = run(*m_db, u"select * from [%1] where [%2]=?"_s.arg(table, key), {id});
    QJsonObject row;
    if (q.next()) {
        const QSqlRecord record = q.record();
        // Date-times are put in the books' own text form, because the JSON conversion would write
        // them in ISO form and the same moment could then look like a change.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q.value(i).metaType().id() == QMetaType::QDateTime
                                                ? QJsonValue(StoredTime::format(q.value(i).toDateTime()))
                                                : QJsonValue::fromVariant(q.value(i)));
    }
    if (table == kOrders)
        CDishNotes(m_db).AddToRow(id, row); // an order's notes are the order's
    return row;
}

void CChangeLog::Write(const QString &action, const QString &table, qint64 id, const QJsonObject &before,
                       std::optional<double> amountBefore, const QJsonObject &after,
                       std::optional<double> amountAfter) const
{
    // Inside a caller's transaction this only joins it: the entry is committed with the change it
    // describes, or rolled back with it. Called alone, it commits by itself.
    CTransaction tx(m_db);
    // A change of an order is that order's: the other tills read that row again.
    if (table == u"主体表"_s)
        tx.Touches(id);
    ensureTable();
    const auto json = [](const QJsonObject &o) {
        // An empty snapshot is stored as a null string instead of "{}"; List parses either back to
        // an empty object.
        return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    run(*m_db,
        u"insert into [%1] ([时间],[操作员],[操作],[表名],[记录],[修改前金额],[修改后金额],[修改前],[修改后]) "
        "values (?,?,?,?,?,?,?,?,?)"_s.arg(TableName()),
        {StoredTime::format(QDateTime::currentDateTime()), Actor(), action, table, id, amount(amountBefore),
         amount(amountAfter), json(before), json(after)});
    tx.Commit();
}

// The range includes first and excludes end, so a single day is asked for with the following day
// as end. Bare dates work as bounds because times are compared as text: "2024-05-01 00:00:00"
// sorts after "2024-05-01" and before "2024-05-02". Books without the table give an empty list,
// and reading does not create it.
std::vector<ChangeEntry> CChangeLog::List(const QDate &first, const QDate &end) const
{
    std::vector<ChangeEntry> entries;
    if (!m_db->hasTable(TableName()))
        return entries;
    QSqlQuery q = run(*m_db,
                      u"select [编号],[时间],[操作员],[操作],[表名],[记录],[修改前金额],[修改后金额],[修改前],[修改后] "
                      "from [%1] where [时间]>=? and [时间]<? order by [编号] desc"_s.arg(TableName()),
                      {first.toString(u"yyyy-MM-dd"_s), end.toString(u"yyyy-MM-dd"_s)});
    while (q.next()) {
        ChangeEntry e;
        e.number = q.value(0).toLongLong();
        e.time = StoredTime::read(q.value(1));
        e.who = q.value(2).toString();
        e.action = q.value(3).toString();
        e.table = q.value(4).toString();
        e.row = q.value(5).toLongLong();
        // A null leaves the optional unset, the counterpart of the typed null that Write binds.
        if (!q.value(6).isNull())
            e.amountBefore = q.value(6).toDouble();
        if (!q.value(7).isNull())
            e.amountAfter = q.value(7).toDouble();
        e.before = QJsonDocument::fromJson(q.value(8).toString().toUtf8()).object();
        e.after = QJsonDocument::fromJson(q.value(9).toString().toUtf8()).object();
        entries.push_back(std::move(e));
    }
    return entries;
}

QString ChangeEntry::FieldWords(const QString &table, const QString &column, const SlotNames &menu,
                               const SlotNames &expenseItems)
{
    if (table == kExpenses) {
        bool isCount = false;
        // 0 means the column belongs to no item, so the condition fails and the fixed columns
        // below are tried.
        if (const int item = expenseItemOf(column, &isCount))
            return expenseItems.Named(item) + (isCount ? u"数量"_s : u"金额"_s);
        if (column == u"名称A"_s)
            return u"序号"_s;
        if (column == u"名称B"_s)
            return u"日期"_s;
        if (column == u"名称C"_s)
            return u"备注"_s;
        if (column == u"其它13"_s)
            return u"合计"_s;
        return column;
    }
    bool isQty = false;
    if (const int slot = orderSlotOf(column, &isQty)) {
        // These two slots are lines of the order and not dishes of the menu, so they get fixed
        // words before the menu is asked for a name.
        if (slot == COrder::kOtherDishes)
            return isQty ? u"其它份数"_s : u"其它"_s;
        if (slot == COrder::kDeduction)
            return isQty ? u"折让份数"_s : u"折让"_s;
        return menu.Named(slot) + (isQty ? u"数量"_s : u"单价"_s);
    }
    // A negative result is no note column, 0 is a note that keeps its column name, and a positive
    // one is the slot whose dish name is put in front.
    if (const int noted = CDishNotes::SlotOfColumn(column); noted >= 0)
        return noted == 0 ? column : menu.Named(noted) + u"备注"_s;
    if (column == u"编号"_s)
        return u"单号"_s;
    if (column == u"桌号"_s)
        return u"营业员"_s; // the column keeps the clerk
    // 桌号 is the label shown for this column, while the column actually called 桌号 is shown as 营业员
    // above. Both tests go by the stored name, so the two must not be merged.
    if (column == kTableLabel)
        return u"桌号"_s;
    return column; // 时间, 合计
}

QString ChangeEntry::ValueWords(const QString &table, const QString &column, const QJsonValue &value)
{
    // Notes are handled ahead of the test for missing values: an absent note and an empty one both
    // read 无, so Differences sees no change between them.
    if (table == kOrders && CDishNotes::IsNoteColumn(column))
        return value.toString().isEmpty() ? u"无"_s : value.toString();
    if (value.isUndefined() || value.isNull())
        return u"—"_s;
    if (table == kExpenses) {
        bool isCount = false;
        const int item = expenseItemOf(column, &isCount);
        if (item)
            return isCount ? Catalogue::formatQty(qint32(numberOf(value))) : Catalogue::formatAmount(numberOf(value));
        if (column == u"其它13"_s)
            return Catalogue::formatAmount(numberOf(value));
        if (column == u"名称A"_s)
            return Catalogue::formatQty(qint32(numberOf(value)));
        return value.isString() ? value.toString() : QString::number(numberOf(value));
    }
    bool isQty = false;
    if (const int slot = orderSlotOf(column, &isQty)) {
        if (isQty)
            return Catalogue::formatQty(qint32(numberOf(value)));
        // The books keep the deduction negative; the shop reads it as the amount taken off.
        return Catalogue::formatAmount(slot == COrder::kDeduction ? 0.0 - numberOf(value) : numberOf(value));
    }
    if (column == u"合计"_s)
        return Catalogue::formatAmount(numberOf(value));
    if (column == u"编号"_s)
        return Catalogue::formatQty(qint32(numberOf(value)));
    return value.isString() ? value.toString() : QString::number(numberOf(value));
}

// Three outcomes, tried in order: the words of COrderMoves if it has any, a summary of what was
// held when after is empty, and otherwise a list of the columns whose words differ.
QString ChangeEntry::Differences(const SlotNames &menu, const SlotNames &expenseItems) const
{
    // A table changed, orders joined or split say so in their own words.
    if (const std::optional<QString> moved = COrderMoves::Words(*this, menu))
        return *moved;
    const QStringList order = readingOrder(table);
    if (after.isEmpty()) {
        // What went: the dishes and amounts the row held.
        QStringList held;
        if (table == kExpenses) {
            for (int item = 1; item <= Catalogue::kSlots; ++item) {
                const double amount = numberOf(before.value(Catalogue::amountColumn(item)));
                // Compared as displayed, so an item whose amount is missing or shows as 0.0 is
                // left out.
                if (Catalogue::formatAmount(amount) != u"0.0"_s)
                    held << expenseItems.Named(item) + u" "_s + Catalogue::formatAmount(amount);
            }
        } else {
            const QString label = before.value(kTableLabel).toString();
            if (!label.isEmpty())
                held << u"桌号 "_s + label;
            for (int slot = 1; slot <= COrder::kLastDish; ++slot) {
                const qint32 qty = qint32(numberOf(before.value(Catalogue::qtyColumn(slot))));
                if (qty != 0)
                    held << menu.Named(slot) + u"×"_s + Catalogue::formatQty(qty);
            }
            for (int slot : {COrder::kOtherDishes, COrder::kDeduction}) {
                const QString column = Catalogue::priceColumn(slot);
                const QString value = ValueWords(table, column, before.value(column));
                // ValueWords gives 0.0 for a stored zero and a dash for a missing or null value;
                // neither is worth listing.
                if (value != u"0.0"_s && value != u"—"_s)
                    held << FieldWords(table, column, menu, expenseItems) + u" "_s + value;
            }
        }
        return held.isEmpty() ? u"整条删除"_s : u"删除："_s + held.join(u"，"_s);
    }
    // Known columns come first in reading order, then whatever else either snapshot holds. A
    // column present on one side only, such as a note added later, is therefore still compared.
    QStringList keys = order;
    for (const QJsonObject *o : {&before, &after}) {
        for (const QString &k : o->keys()) {
            if (!keys.contains(k))
                keys << k;
        }
    }
    QStringList changes;
    for (const QString &k : std::as_const(keys)) {
        const QString was = ValueWords(table, k, before.value(k));
        const QString now = ValueWords(table, k, after.value(k));
        // The words are compared and not the raw values, so 2 stored as a number and "2" stored as
        // text are equal, as are amounts that differ only beyond the displayed digits. A column
        // absent from both snapshots gives the same words twice and drops out.
        if (was != now)
            changes << u"%1: %2 → %3"_s.arg(FieldWords(table, k, menu, expenseItems), was, now);
    }
    return changes.isEmpty() ? u"无变化"_s : changes.join(u"；"_s);
}
