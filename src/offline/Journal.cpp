/*
 * Keeps a till's offline journal in an SQLite file that is built once from the delivered books and
 * opened through OpenFile. Triggers in that file do much of the guarding: some abort writes that
 * would have no entry, others tie a new expense to its entry through a foreign key checked at
 * commit. Append stores an action as JSON with the state kWaiting; MarkDone, MarkConflict and
 * MarkDropped then move it on by its sequence number. MarkDone also fills the number map that
 * ServerNumber and IsOwn read, and a settings table holds the till's name and the server.
 */
#include "Journal.h"

#include "BooksSchema.h"
#include "BooksTool.h"
#include "DBException.h"
#include "DishNotes.h"
#include "HandOver.h"
#include "OrderActions.h"
#include "Profile.h"
#include "StoredTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kEntries = u"离线日志表"_s;

// The journal's own tables beside those of the books.
const QStringList &ownTables()
{
    // A new expense first gets a row with 序号 0, which no entry has, so the deferred foreign key
    // would fail the commit. The second trigger repairs it when the expense's entry arrives:
    // expense 12 gives (12, 0), then entry 5 with id 12 in its JSON makes it (12, 5). Both writes
    // must therefore share one transaction. The statements all say "if not exists", so upgrade can
    // run them on a journal that has some already.
    static const QStringList statements{
        u"create table if not exists [离线日志表] ([序号] integer primary key autoincrement, [种类] text not null, "
        u"[内容] text not null, [状态] text not null default '待交', [说明] text default '', [时间] text)"_s,
        u"create index if not exists [离线日志表_状态] on [离线日志表] ([状态], [序号])"_s,
        u"create table if not exists [离线编号表] ([本地] text primary key, [服务器] integer not null)"_s,
        u"create table if not exists [离线设置表] ([键] text primary key, [值] text)"_s,
        u"create table if not exists [离线本机单] ([编号] integer primary key)"_s,
        // Each expense written offline names its entry: one without is refused at the commit.
        u"create table if not exists [离线支出表] ([名称A] integer primary key, [序号] integer not null "
        u"references [离线日志表] ([序号]) deferrable initially deferred)"_s,
        u"create trigger if not exists [离线记支出] after insert on [支出表] "
        u"when not exists (select 1 from [离线设置表] where [键]='复制中') "
        u"begin insert or replace into [离线支出表] ([名称A],[序号]) values (new.[名称A], 0); end"_s,
        u"create trigger if not exists [离线记支出_日志] after insert on [离线日志表] when new.[种类]='expense' "
        u"begin update [离线支出表] set [序号]=new.[序号] where [名称A]=json_extract(new.[内容], '$.id'); end"_s,
    };
    return statements;
}

// Offline only the orders and new expenses are written, each with its entry; what else a page
// would write (a change of an expense, prices, names, tables, accounts, the shop, ways of
// payment, quick notes, a day close) would never reach the books, so the journal refuses it.
// The kept copy writes them while it holds the mark.
QString refusal(const QString &table, const QString &event, const QString &text)
{
    // The text lands inside a quoted SQL literal, so it must not contain a single quote. The
    // trigger tests only that a row 复制中 exists, whatever its value.
    return u"create trigger if not exists [离线不记_%1_%2] before %2 on [%1] "
           u"when not exists (select 1 from [离线设置表] where [键]='复制中') "
           u"begin select raise(abort, '%3'); end"_s.arg(table, event, text);
}

// A new expense goes in through the expense book, which hands its entry over in the
// insert's transaction; changing or deleting one is refused.
QStringList expenseRefusals()
{
    // Dropping comes first because "create trigger if not exists" would keep an older trigger of
    // the same name. The insert trigger is dropped and not made again, which is what lets new
    // expenses in.
    return {u"drop trigger if exists [离线不记_支出表_insert]"_s,
            u"drop trigger if exists [离线不记_支出表_update]"_s,
            u"drop trigger if exists [离线不记_支出表_delete]"_s,
            refusal(u"支出表"_s, u"update"_s, COfflineJournal::ExpenseRefusedText()),
            refusal(u"支出表"_s, u"delete"_s, COfflineJournal::ExpenseRefusedText())};
}

QStringList refusals()
{
    QStringList statements;
    // Eight tables by three events give 24 triggers, named like 离线不记_单价表_update; the expense table
    // is added separately since its inserts are allowed.
    for (const QString &table : {u"项目表"_s, u"单价表"_s, u"桌台表"_s, u"账户表"_s, u"店铺表"_s, u"日结表"_s,
                                 u"收款方式表"_s, u"口味备注表"_s}) {
        for (const QString &event : {u"insert"_s, u"update"_s, u"delete"_s})
            statements << refusal(table, event, COfflineJournal::RefusedText());
    }
    return statements + expenseRefusals();
}

// A journal made before new expenses were kept refused them all.
void upgrade(const Database::Handle &db)
{
    // The old insert trigger is the sign of an older journal. expenseRefusals drops it, so after
    // one successful upgrade this returns early on later openings.
    QSqlQuery q = Database::run(*db, u"select 1 from sqlite_master where type='trigger' and name='离线不记_支出表_insert'"_s);
    if (!q.next())
        return;
    // Ends the read of sqlite_master before the triggers there are changed.
    q.finish();
    // In one transaction, so a failure leaves the old trigger in place and the next opening tries
    // again.
    CTransaction tx(db);
    for (const QString &sql : ownTables() + expenseRefusals())
        Database::run(*db, sql);
    tx.Commit();
}

void make(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside, then renamed: a journal is never half made.
    const QString part = path + u".part"_s;
    // A part file left by an interrupted attempt would otherwise be built upon.
    QFile::remove(part);
    QString error;
    if (!BooksSchema::writeDelivered(part, &error))
        throw CDBException(error);
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        Database::Connection db(part);
        // CTransaction wants a shared handle but the connection lives on the stack, so the deleter
        // does nothing. The block ends both, transaction first, before the file is renamed.
        CTransaction tx(std::shared_ptr<Database::Connection>(&db, [](Database::Connection *) {}));
        for (const QString &sql : ownTables())
            Database::run(db, sql);
        for (const QString &sql : refusals())
            Database::run(db, sql);
        // The journal's own numbers start far above the server's.
        Database::run(db, u"delete from sqlite_sequence where name in ('主体表','暂存表')"_s);
        // SQLite hands out the stored number plus one, so the first order gets exactly kLocalBase.
        // The old rows are deleted first because sqlite_sequence has no unique key on the name,
        // and deleting the orders below does not reset it.
        Database::run(db, u"insert into sqlite_sequence (name, seq) values ('主体表', ?), ('暂存表', ?)"_s,
                      {OrderActions::kLocalBase - 1, OrderActions::kLocalBase - 1});
        // The delivered open orders and extra rows are none of this shop's.
        Database::run(db, u"delete from [主体表]"_s);
        Database::run(db, u"delete from [暂存表]"_s);
        Database::run(db, u"delete from [PASSWORD]"_s);
        // The name is fixed in the file at this point, so a later change of the host's name does
        // not rename entries already made.
        Database::run(db, u"insert into [离线设置表] ([键],[值]) values ('收银台', ?)"_s,
                      {Profile::GetProfileString(u"离线"_s, u"收银台"_s, COfflineJournal::DefaultTill())});
        tx.Commit();
        // Only the main file is renamed, so what the write-ahead log holds has to be in it before
        // the log is removed.
        db.Checkpoint();
    }
    QFile::remove(part + u"-wal"_s);
    QFile::remove(part + u"-shm"_s);
    // QFile::rename does not overwrite: if a journal has appeared at path meanwhile, this fails
    // and throws rather than replacing it.
    if (!QFile::rename(part, path))
        throw CDBException(u"无法写文件 %1"_s.arg(path));
}

} // namespace

// Copied into the triggers when a journal is made, so a new wording here does not change the
// triggers of existing journals.
QString COfflineJournal::RefusedText()
{
    return u"账本服务器连不上，本机正在离线记账：离线时只能点菜、修改、删除、结账和记入新的支出，这项操作请等服务器恢复后再做。"_s;
}

QString COfflineJournal::ExpenseRefusedText()
{
    return u"账本服务器连不上，本机正在离线记账：离线时只能记入新的支出，修改和删除支出记录请等服务器恢复后再做。"_s;
}

QString COfflineJournal::PathFor(const QString &server) { return BooksTool::tillJournalPath(server); }

Database::Handle COfflineJournal::OpenFile(const QString &path, bool own)
{
    if (!QFileInfo::exists(path))
        make(path);
    Database::Handle db = own ? std::make_shared<Database::Connection>(path) : Database::open(path);
    // The check that every expense has its entry.
    if (db->m_depth == 0)
        Database::run(*db, u"pragma foreign_keys = on"_s);
    upgrade(db);
    return db;
}

// Three ways to be own: a number in the local range, one noted by NoteOwn, or a server number
// mapped from an "order:" key by MarkDone. The prefix filter matters because extras and expenses
// share the map, and their server numbers may equal another till's order.
bool COfflineJournal::IsOwn(qint64 number) const
{
    if (OrderActions::isLocal(number))
        return true;
    QSqlQuery q = Database::run(*m_db, u"select 1 from [离线本机单] where [编号]=? union all "
                                       u"select 1 from [离线编号表] where [本地] like 'order:%' and [服务器]=?"_s,
                                {number, number});
    return q.next();
}

// Numbers noted before are ignored, so the same list can be given again.
void COfflineJournal::NoteOwn(const QList<qint64> &numbers)
{
    CTransaction tx(m_db);
    for (const qint64 number : numbers)
        Database::run(*m_db, u"insert or ignore into [离线本机单] ([编号]) values (?)"_s, {number});
    tx.Commit();
}

COfflineJournal::COfflineJournal(Database::Handle db)
    : m_db(std::move(db))
{
}

QString COfflineJournal::DefaultTill()
{
    QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? u"1"_s : host;
}

// A missing key and an empty value both come back as an empty string.
QString COfflineJournal::Setting(const QString &key) const
{
    QSqlQuery q = Database::run(*m_db, u"select [值] from [离线设置表] where [键]=?"_s, {key});
    return q.next() ? q.value(0).toString() : QString();
}

// Storing an empty value keeps the row, so it does not lift a mark that is tested by its presence.
void COfflineJournal::SetSetting(const QString &key, const QString &value)
{
    CTransaction tx(m_db);
    Database::run(*m_db, u"insert or replace into [离线设置表] ([键],[值]) values (?,?)"_s, {key, value});
    tx.Commit();
}

QString COfflineJournal::Till() const
{
    const QString till = Setting(u"收银台"_s);
    return till.isEmpty() ? DefaultTill() : till;
}

QString COfflineJournal::Server() const { return Setting(u"账本"_s); }
void COfflineJournal::SetServer(const QString &server) { SetSetting(u"账本"_s, server); }

// The caller's order or expense must be written before this call, in the same transaction, so that
// the change and its entry commit together or not at all. For orders the action needs its "id",
// since notes and kitchen state are looked up by it and replace those given.
qint64 COfflineJournal::Append(const QString &kind, const QJsonObject &given)
{
    CTransaction tx(m_db);
    QJsonObject action = given;
    // The dish notes the order's companion wrote in this transaction go with the action.
    if (kind == OrderActions::kOpen || kind == OrderActions::kModify || kind == OrderActions::kCorrect)
        action.insert(u"notes"_s, HandOver::NotesJson(CDishNotes(m_db).Read(action.value(u"id"_s).toInteger())));
    // And what its kitchen was sent (printed from here at once), so that the server's books
    // know it: a later change prints only what changed.
    if (kind == OrderActions::kOpen || kind == OrderActions::kModify)
        action.insert(u"kitchen"_s, HandOver::SentJson(m_db, action.value(u"id"_s).toInteger()));
    QSqlQuery q = Database::run(*m_db, u"insert into [离线日志表] ([种类],[内容],[状态],[时间]) values (?,?,?,?) returning [序号]"_s,
                                {kind, QString::fromUtf8(QJsonDocument(action).toJson(QJsonDocument::Compact)), kWaiting,
                                 StoredTime::format(QDateTime::currentDateTime())});
    const qint64 seq = q.next() ? q.value(0).toLongLong() : 0;
    // SQLite refuses to commit while a writing statement is still open, and "returning" leaves
    // this one open until it is finished.
    q.finish();
    tx.Commit();
    return seq;
}

// Built from the current till name, so changing the 收银台 setting would give old entries new names,
// and the server would not recognise those it has applied.
QString COfflineJournal::EntryId(qint64 seq) const { return Till() + QLatin1Char(':') + QString::number(seq); }

namespace {

// Reads by position, so the order must match kColumns. Content that does not parse as JSON gives
// an empty action.
COfflineJournal::Entry entryFrom(const QSqlQuery &q)
{
    COfflineJournal::Entry e;
    e.seq = q.value(0).toLongLong();
    e.kind = q.value(1).toString();
    e.action = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object();
    e.state = q.value(3).toString();
    e.note = q.value(4).toString();
    e.time = StoredTime::parse(q.value(5).toString());
    return e;
}

const QString kColumns = u"[序号],[种类],[内容],[状态],[说明],[时间]"_s;

} // namespace

// Ordered by sequence, the order in which the entries were appended, and read out in full before
// returning.
std::vector<COfflineJournal::Entry> COfflineJournal::Entries(const QString &state) const
{
    std::vector<Entry> entries;
    QSqlQuery q = Database::run(*m_db, u"select %1 from [离线日志表] where [状态]=? order by [序号]"_s.arg(kColumns), {state});
    while (q.next())
        entries.push_back(entryFrom(q));
    return entries;
}

std::optional<COfflineJournal::Entry> COfflineJournal::EntryAt(qint64 seq) const
{
    QSqlQuery q = Database::run(*m_db, u"select %1 from [离线日志表] where [序号]=?"_s.arg(kColumns), {seq});
    if (!q.next())
        return std::nullopt;
    return entryFrom(q);
}

int COfflineJournal::Count(const QString &state) const
{
    QSqlQuery q = Database::run(*m_db, u"select count(*) from [离线日志表] where [状态]=?"_s, {state});
    return q.next() ? q.value(0).toInt() : 0;
}

// The numbers and the state commit together, so an entry is not done while its numbers are
// missing. Keys must have the form ServerNumber builds; with "order:7" mapped to 812,
// ServerNumber("order", 7) gives 812 and IsOwn(812) is true. Repeating the call overwrites the
// same rows.
void COfflineJournal::MarkDone(qint64 seq, const std::map<QString, qint64> &maps)
{
    CTransaction tx(m_db);
    for (const auto &[local, server] : maps)
        Database::run(*m_db, u"insert or replace into [离线编号表] ([本地],[服务器]) values (?,?)"_s, {local, server});
    Database::run(*m_db, u"update [离线日志表] set [状态]=? where [序号]=?"_s, {kDone, seq});
    tx.Commit();
}

// The note is always overwritten, so dropping a conflict clears its text. An unknown seq changes
// nothing and raises no error.
void COfflineJournal::setState(qint64 seq, const QString &state, const QString &note)
{
    CTransaction tx(m_db);
    Database::run(*m_db, u"update [离线日志表] set [状态]=?, [说明]=? where [序号]=?"_s, {state, note, seq});
    tx.Commit();
}

void COfflineJournal::MarkConflict(qint64 seq, const QString &note) { setState(seq, kConflict, note); }
void COfflineJournal::MarkDropped(qint64 seq) { setState(seq, kDropped, QString()); }

qint64 COfflineJournal::ServerNumber(const QString &what, qint64 local) const
{
    QSqlQuery q = Database::run(*m_db, u"select [服务器] from [离线编号表] where [本地]=?"_s,
                                {what + QLatin1Char(':') + QString::number(local)});
    return q.next() ? q.value(0).toLongLong() : 0;
}
