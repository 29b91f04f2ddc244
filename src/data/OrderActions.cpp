/*
 * Turns order forms, order rows and extras picks into JSON and back, so that an action can be
 * journalled and repeated from its payload. The writers and readers work in pairs: a key written
 * by one must be read under the same name by the other. Slot arrays pass through shared helpers
 * that map slots counted from 1 to JSON positions counted from 0. The journal hook, the till's
 * label and the provisional numbers are process-wide state, set through setters and used by
 * journal() and numberText().
 */
#include "OrderActions.h"

#include "Catalogue.h"
#include "OrderBook.h"
#include "StoredTime.h"

namespace OrderActions {

namespace {

template <class T>
QJsonArray slotArray(const T *values)
{
    QJsonArray a;
    for (int slot = 1; slot <= Catalogue::kSlots; ++slot)
        a.append(values[slot]);
    return a;
}

// Whole numbers and amounts go through JSON's doubles: exact for quantities and for the
// amounts the books hold (a double read back is the same double).
void intSlots(const QJsonValue &v, qint32 *out)
{
    const QJsonArray a = v.toArray();
    for (int slot = 1; slot <= Catalogue::kSlots && slot <= a.size(); ++slot)
        out[slot] = qint32(a.at(slot - 1).toInteger());
}

void realSlots(const QJsonValue &v, double *out)
{
    const QJsonArray a = v.toArray();
    for (int slot = 1; slot <= Catalogue::kSlots && slot <= a.size(); ++slot)
        out[slot] = a.at(slot - 1).toDouble();
}

QString &localTill()
{
    static QString till;
    return till;
}

std::map<qint64, QString> &provisional()
{
    static std::map<qint64, QString> numbers;
    return numbers;
}

Hook &hook()
{
    static Hook h;
    return h;
}

} // namespace

void setJournalHook(Hook h) { hook() = std::move(h); }

// With no hook set this does nothing. What the hook throws passes through to the caller, which can
// so abandon its transaction before committing.
void journal(const Database::Connection &db, const QString &kind, const QJsonObject &action)
{
    if (hook())
        hook()(db, kind, action);
}

void setLocalTill(const QString &till) { localTill() = till; }
void setProvisionalNumbers(std::map<qint64, QString> numbers) { provisional() = std::move(numbers); }

QString numberText(qint64 number)
{
    if (!isLocal(number)) {
        const auto it = provisional().find(number);
        return it == provisional().end() ? QString::number(number)
                                         : QStringLiteral("%1（离线单 %2）").arg(number).arg(it->second);
    }
    // Local numbers count from 1 for display: kLocalBase itself shows as 1, and kLocalBase + 11 as
    // 12.
    return QStringLiteral("离线单 L%1-%2").arg(localTill()).arg(number - kLocalBase + 1);
}

QJsonObject form(const OrderForm &f)
{
    return {{QStringLiteral("qty"), slotArray(f.qty)}, {QStringLiteral("price"), slotArray(f.price)}};
}

OrderForm formFrom(const QJsonObject &json)
{
    OrderForm f;
    intSlots(json.value(QStringLiteral("qty")), f.qty);
    realSlots(json.value(QStringLiteral("price")), f.price);
    return f;
}

// The row's table field travels under the key "clerk", and rowFrom reads it back from there;
// renaming one side alone would lose the value.
QJsonObject row(const OrderRow &r)
{
    return {{QStringLiteral("number"), r.number},
            {QStringLiteral("time"), StoredTime::format(r.time)},
            {QStringLiteral("clerk"), r.table},
            {QStringLiteral("qty"), slotArray(r.qty)},
            {QStringLiteral("price"), slotArray(r.price)},
            {QStringLiteral("total"), r.total}};
}

OrderRow rowFrom(const QJsonObject &json)
{
    OrderRow r;
    r.number = json.value(QStringLiteral("number")).toInteger();
    r.time = StoredTime::parse(json.value(QStringLiteral("time")).toString());
    r.table = json.value(QStringLiteral("clerk")).toString();
    intSlots(json.value(QStringLiteral("qty")), r.qty);
    realSlots(json.value(QStringLiteral("price")), r.price);
    r.total = json.value(QStringLiteral("total")).toDouble();
    return r;
}

// An absent row becomes JSON null, which optionalRowFrom turns back into nullopt because it is not
// an object.
QJsonValue optionalRow(const std::optional<OrderRow> &r) { return r ? QJsonValue(row(*r)) : QJsonValue(); }

std::optional<OrderRow> optionalRowFrom(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    return rowFrom(json.toObject());
}

QJsonObject picked(const PickedExtras &p)
{
    QJsonObject o;
    // Groups count from 1, giving the keys qty1, price1, qty2 and price2, which pickedFrom
    // rebuilds in the same way.
    for (int group = 1; group <= 2; ++group) {
        o.insert(QStringLiteral("qty%1").arg(group), slotArray(p.qty[group]));
        o.insert(QStringLiteral("price%1").arg(group), slotArray(p.price[group]));
    }
    return o;
}

PickedExtras pickedFrom(const QJsonObject &json)
{
    PickedExtras p;
    for (int group = 1; group <= 2; ++group) {
        intSlots(json.value(QStringLiteral("qty%1").arg(group)), p.qty[group]);
        realSlots(json.value(QStringLiteral("price%1").arg(group)), p.price[group]);
    }
    return p;
}

} // namespace OrderActions
