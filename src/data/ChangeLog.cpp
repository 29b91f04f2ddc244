#include "ChangeLog.h"

#include "DBException.h"
#include "StoredTime.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {


std::function<QString()> &actor()
{
    static std::function<QString()> f;
    return f;
}

using Database::run;

QVariant amount(std::optional<double> value) { return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double)); }

QString text(const QJsonValue &v)
{
    if (v.isUndefined() || v.isNull())
        return u"—"_s;
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 2);
    }
    return v.toString();
}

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

QString CChangeLog::Actor() { return actor() ? actor()() : QString(); }

void CChangeLog::ensureTable() const
{
    // Books written before the record existed get it at their first change.
    if (m_db->hasTable(TableName()))
        return;
    run(*m_db, u"create table if not exists [%1] ([编号] INTEGER PRIMARY KEY AUTOINCREMENT, [时间] TEXT, "
                    "[操作员] TEXT, [操作] TEXT, [表名] TEXT, [记录] INTEGER, [修改前金额] REAL, [修改后金额] REAL, "
                    "[修改前] TEXT, [修改后] TEXT)"_s.arg(TableName()));
    run(*m_db, u"create index if not exists [%1_时间] on [%1] ([时间])"_s.arg(TableName()));
}

QJsonObject CChangeLog::Row(const QString &table, const QString &key, qint64 id) const
{
    QSqlQuery q = run(*m_db, u"select * from [%1] where [%2]=?"_s.arg(table, key), {id});
    QJsonObject row;
    if (q.next()) {
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q.value(i).metaType().id() == QMetaType::QDateTime
                                                ? QJsonValue(StoredTime::format(q.value(i).toDateTime()))
                                                : QJsonValue::fromVariant(q.value(i)));
    }
    return row;
}

void CChangeLog::Write(const QString &action, const QString &table, qint64 id, const QJsonObject &before,
                       std::optional<double> amountBefore, const QJsonObject &after,
                       std::optional<double> amountAfter) const
{
    CTransaction tx(m_db);
    ensureTable();
    const auto json = [](const QJsonObject &o) {
        return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    run(*m_db,
        u"insert into [%1] ([时间],[操作员],[操作],[表名],[记录],[修改前金额],[修改后金额],[修改前],[修改后]) "
        "values (?,?,?,?,?,?,?,?,?)"_s.arg(TableName()),
        {StoredTime::format(QDateTime::currentDateTime()), Actor(), action, table, id, amount(amountBefore),
         amount(amountAfter), json(before), json(after)});
    tx.Commit();
}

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

QString ChangeEntry::Differences() const
{
    if (after.isEmpty())
        return u"整条删除"_s;
    QStringList changes;
    QStringList keys = before.keys();
    for (const QString &k : after.keys()) {
        if (!keys.contains(k))
            keys << k;
    }
    for (const QString &k : std::as_const(keys)) {
        if (before.value(k) != after.value(k))
            changes << u"%1: %2 → %3"_s.arg(k, text(before.value(k)), text(after.value(k)));
    }
    return changes.isEmpty() ? u"无变化"_s : changes.join(u"；"_s);
}
