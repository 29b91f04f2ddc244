#include "KeptCopy.h"

#include "BooksSchema.h"
#include "DBException.h"
#include "DishNotes.h"
#include "KitchenSlips.h"
#include "Journal.h"
#include "StoredTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace KeptCopy {

namespace {

// Which rows of each table the till needs offline: all of them, or the open orders'.
struct Part
{
    QString table;
    QString where;
};

const QList<Part> &parts()
{
    static const QList<Part> list{
        {u"项目表"_s, {}}, {u"单价表"_s, {}}, {u"桌台表"_s, {}}, {u"账户表"_s, {}}, {u"店铺表"_s, {}},
        {u"收款方式表"_s, {}}, {u"口味备注表"_s, {}},
        {u"主体表"_s, u"[合计]=0 or [合计] is null"_s}, {u"PASSWORD"_s, {}}, {u"暂存表"_s, {}},
    };
    return list;
}

const BooksSchema::Table *tableOf(const QString &name)
{
    for (const BooksSchema::Table &t : BooksSchema::tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace

bool Take(const Database::Handle &server, const Database::Handle &journal)
{
    // Read first, then write: the server's rows as one snapshot.
    struct Rows
    {
        const Part *part;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QList<Rows> read;
    std::map<qint64, OrderNotes> notes;
    struct Sent
    {
        qint64 order = 0;
        std::vector<KitchenLine> lines;
        QString note;
        bool known = false;
    };
    std::vector<Sent> sent;
    {
        // One snapshot, and no notice to the other tills: it only reads.
        Database::run(*server, server->isServer() ? u"begin isolation level repeatable read read only"_s : u"begin"_s);
        struct End
        {
            const Database::Handle &db;
            ~End() { QSqlQuery(db->db()).exec(QStringLiteral("rollback")); }
        } end{server};
        for (const Part &part : parts()) {
            const BooksSchema::Table *table = tableOf(part.table);
            if (!table || !server->hasTable(part.table))
                continue;
            Rows r{&part, {}, {}};
            QStringList quoted;
            for (const BooksSchema::Column &c : table->columns) {
                r.columns << c.name;
                quoted << u"["_s + c.name + u"]"_s;
            }
            QSqlQuery q = Database::run(*server, u"select %1 from [%2]%3"_s.arg(
                                                     quoted.join(u','), part.table,
                                                     part.where.isEmpty() ? QString() : u" where "_s + part.where));
            while (q.next()) {
                QVariantList values;
                for (int i = 0; i < r.columns.size(); ++i) {
                    QVariant v = q.value(i);
                    if (v.metaType().id() == QMetaType::QDateTime)
                        v = StoredTime::format(v.toDateTime());
                    values << v;
                }
                r.rows << values;
            }
            read << r;
        }
        // The open orders' notes and what their kitchen was sent, so that an order changed
        // offline keeps its notes and its slip says only what changed.
        notes = CDishNotes(server).ReadOpen();
        if (HasKitchenTable(server, CKitchenSlips::SentTableName())) {
            const CKitchenSlips kitchen(server);
            for (const Rows &r : std::as_const(read)) {
                if (r.part->table != u"主体表"_s)
                    continue;
                const int key = r.columns.indexOf(u"编号"_s);
                for (const QVariantList &values : r.rows) {
                    Sent s;
                    s.order = values.value(key).toLongLong();
                    s.lines = kitchen.Sent(s.order, &s.note, &s.known);
                    if (s.known)
                        sent.push_back(std::move(s));
                }
            }
        }
    }
    CTransaction tx(journal);
    // Actions taken offline meanwhile stand: their rows are the journal's until handed over.
    QSqlQuery waiting = Database::run(*journal, u"select count(*) from [离线日志表] where [状态]=?"_s, {COfflineJournal::kWaiting});
    if (waiting.next() && waiting.value(0).toInt() > 0)
        return false;
    waiting.finish();
    Database::run(*journal, u"insert or replace into [离线设置表] ([键],[值]) values ('复制中', '1')"_s);
    // The expenses kept offline are in the books now; the books' own are not kept.
    Database::run(*journal, u"delete from [支出表]"_s);
    for (const Rows &r : std::as_const(read)) {
        QStringList quoted;
        for (const QString &c : r.columns)
            quoted << u"["_s + c + u"]"_s;
        Database::run(*journal, u"delete from [%1]"_s.arg(r.part->table));
        const QString insert = u"insert into [%1] (%2) values (%3)"_s.arg(
            r.part->table, quoted.join(u','), QStringList(quoted.size(), u"?"_s).join(u','));
        // Prepared once per table: the extra-dish rows of a busy day are many.
        QSqlQuery q(journal->db());
        if (!q.prepare(insert))
            throw CDBException(Database::errorText(q.lastError()));
        for (const QVariantList &values : r.rows) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            if (!q.exec())
                throw CDBException(Database::errorText(q.lastError()));
        }
    }
    const CDishNotes journalNotes(journal);
    if (HasKitchenTable(journal, CDishNotes::TableName()))
        Database::run(*journal, u"delete from [%1]"_s.arg(CDishNotes::TableName()));
    for (const auto &[order, n] : notes)
        journalNotes.Write(order, n);
    const CKitchenSlips journalKitchen(journal);
    if (HasKitchenTable(journal, CKitchenSlips::SentTableName()))
        Database::run(*journal, u"delete from [%1]"_s.arg(CKitchenSlips::SentTableName()));
    for (const Sent &s : sent) {
        std::vector<KitchenLine> lines;
        for (const KitchenLine &l : s.lines)
            if (l.place != 0)
                lines.push_back(l);
        journalKitchen.SetSent(s.order, lines, s.note);
    }
    Database::run(*journal, u"insert or replace into [离线设置表] ([键],[值]) values ('上次复制', ?)"_s,
                  {StoredTime::format(QDateTime::currentDateTime())});
    Database::run(*journal, u"delete from [离线设置表] where [键]='复制中'"_s);
    tx.Commit();
    return true;
}

} // namespace KeptCopy
