/*
 * Runs a query, copies its result into memory and lets a caller step through it, the current row's
 * cells being copied into the bound members of a derived class. Open and Requery build the
 * statement, read it through SQLite's own interface or through Qt's driver, and hand the rows to
 * adopt, which loads the first one. Numbers and texts lie in two flat vectors, where a field's
 * slot finds its cell within a row. AddNew or Edit must come before Update, which writes the
 * members back. Moving, closing or re-querying drops a change not yet updated.
 */
#include "Recordset.h"

#include "DBException.h"
#include "DataSource.h"
#include "StoredTime.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>

namespace {

QString errorText(const QSqlError &e) { return Database::errorText(e); }

// The driver's text of the last error on a raw handle, as the person should read it.
QString rawErrorText(sqlite3 *h)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(h));
    // The low byte is the primary result code. An extended code such as 517 (busy snapshot) gives
    // 517 & 0xff = 5, SQLITE_BUSY, so the variants of busy and locked pass the same test.
    const int code = sqlite3_errcode(h) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return Database::busyText() + QLatin1Char('\n') + text;
    return Database::failureText(text);
}

// An invalid time is stored as no time at all.
QVariant dateTimeValue(const QDateTime &dt)
{
    // The invalid case is a null variant that still has the string type: bound to a statement it
    // writes NULL, and its toString() gives the null string that toCell keeps.
    return dt.isValid() ? QVariant(StoredTime::format(dt)) : QVariant(QMetaType(QMetaType::QString));
}

using Type = CFieldExchange::Type;

// Texts and times sit in a row's text cells, as stored; the rest in its numeric cells.
bool heldAsText(Type type) { return type == Type::Text || type == Type::DateTime; }

// The one place that knows which member each kind of field binds: visit gets that member.
template <typename Visit>
void withMember(Type type, void *member, Visit &&visit)
{
    // The casts are unchecked. They hold because CFieldExchange's typed methods pair each Type
    // with a member of the matching C++ type; a new Type needs a case here and a method there.
    switch (type) {
    case Type::Counter:
    case Type::Long: return visit(*static_cast<qint32 *>(member));
    case Type::Double: return visit(*static_cast<double *>(member));
    case Type::Text: return visit(*static_cast<QString *>(member));
    case Type::DateTime: return visit(*static_cast<QDateTime *>(member));
    }
}

// A field's cell in one row of the snapshot.
struct Cell
{
    // Both pointers are to the start of one row's cells, and slot counts within the one that suits
    // the field's type. They hold only while the snapshot's vectors are not resized or replaced.
    double *numbers;
    QString *texts;
    int slot;
    double &number() const { return numbers[slot]; }
    QString &text() const { return texts[slot]; }
};

// A cell into its member.
void toMember(qint32 &member, const Cell &cell) { member = qint32(cell.number()); }
void toMember(double &member, const Cell &cell) { member = cell.number(); }
void toMember(QString &member, const Cell &cell) { member = cell.text(); }
void toMember(QDateTime &member, const Cell &cell) { member = StoredTime::parse(cell.text()); }

// A member into its cell.
void toCell(qint32 member, const Cell &cell) { cell.number() = member; }
void toCell(double member, const Cell &cell) { cell.number() = member; }
void toCell(const QString &member, const Cell &cell) { cell.text() = member; }
// The cell gets the same text that is bound to the statement, so load can parse it later just as
// it parses a fetched one.
void toCell(const QDateTime &member, const Cell &cell) { cell.text() = dateTimeValue(member).toString(); }

// A member as it is written: a text is never written as NULL.
QVariant boundValue(qint32 member) { return QVariant(member); }
QVariant boundValue(double member) { return QVariant(member); }
QVariant boundValue(const QString &member) { return QVariant(member.isNull() ? QString(QLatin1String("")) : member); }
QVariant boundValue(const QDateTime &member) { return dateTimeValue(member); }

QString bracket(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

const char kNoData[] = "试图滚动到数据的开头之前或结尾之后。";

} // namespace

void CFieldExchange::bind(const QString &column, Type type, void *member)
{
    // Numbers and texts are counted apart. Binding Counter, Text, Long, DateTime gives the slots
    // 0, 0, 1, 1 and leaves both counts at 2, which are then the widths of a row in the two
    // vectors.
    m_fields.push_back({column, type, member, heldAsText(type) ? m_text++ : m_numeric++});
}

CRecordset::CRecordset() = default;

CRecordset::~CRecordset() = default;

// Binding waits for the first use because DoFieldExchange is pure virtual and cannot be called
// from the base constructor. It must run once: a second run would append each field again and
// widen the rows.
const CFieldExchange &CRecordset::fields()
{
    if (!m_bound) {
        DoFieldExchange(m_fx);
        m_bound = true;
    }
    return m_fx;
}

// Every recordset on the same file shares the program's one connection to it, reached
// through the connect string "ODBC;DSN=name".
void CRecordset::connect(bool follow)
{
    // Without follow an existing connection is kept, even if the data source has since been
    // pointed elsewhere.
    if (m_connection && !follow)
        return;
    const QString connect = GetDefaultConnect();
    QString dsn;
    // "ODBC;DSN=books" splits into "ODBC" and "DSN=books", and mid(4) leaves "books". If several
    // parts name a DSN, the last one counts.
    for (const QString &part : connect.split(QLatin1Char(';'))) {
        if (part.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
            dsn = part.mid(4);
    }
    const QString path = DataSource::databasePath(dsn);
    if (path.isEmpty())
        throw CDBException(QStringLiteral("未发现数据源名称并且未指定默认驱动程序 (%1)").arg(dsn));
    if (!m_connection || m_connection->path() != path)
        m_connection = Database::open(path);
}

Database::Handle CRecordset::Connection()
{
    connect();
    return m_connection;
}

Database::Handle CRecordset::FollowSource()
{
    // An open snapshot keeps its rows, but Update, Delete and Requery go to the connection found
    // here from now on.
    connect(true);
    return m_connection;
}

QString CRecordset::tableName() const
{
    // Outer brackets come off so that bracket() can add them again without doubling: "[Orders]"
    // and "Orders" both give "Orders".
    QString t = GetDefaultSQL().trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    return t;
}

QString CRecordset::buildStatement(bool *withKey) const
{
    if (!m_statement.isEmpty()) {
        // A complete statement; "select * from T ..." also fetches the row key so that
        // the current row can be edited or deleted.
        static const QString star = QStringLiteral("select * ");
        *withKey = m_statement.startsWith(star, Qt::CaseInsensitive);
        // With K as the row key, "select * from T" becomes "select K, * from T". Any other
        // beginning leaves the statement as it is, and the recordset is then read-only. The
        // statement is appended after arg() has run, so a percent sign in it is not taken for a
        // placeholder.
        QString sql = m_statement;
        if (*withKey)
            sql = QStringLiteral("select %1, * ").arg(m_connection->rowKey(tableName())) + m_statement.mid(star.size());
        // The filter and sort apply to a complete statement too.
        const int orderBy = sql.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive);
        // The condition has to stand before the sort: "select * from T order by A" with the filter
        // B=1 becomes "select * from T where B=1 order by A".
        if (!m_strFilter.isEmpty()) {
            const QString where = QStringLiteral(" where ") + m_strFilter;
            if (orderBy >= 0)
                sql.insert(orderBy, where);
            else
                sql += where;
        }
        // A sort order in the statement itself wins over m_strSort.
        if (!m_strSort.isEmpty() && orderBy < 0)
            sql += QStringLiteral(" order by ") + m_strSort;
        return translateDateLiterals(sql);
    }
    QStringList columns;
    for (const auto &f : m_fx.m_fields)
        columns << bracket(f.column);
    // The key comes first and the columns follow in binding order, which is how both fetches match
    // result columns to fields: field i is read from column i + 1.
    QString sql = QStringLiteral("select %1, %2 from %3")
                      .arg(m_connection->rowKey(tableName()), columns.join(QLatin1Char(',')), GetDefaultSQL());
    if (!m_strFilter.isEmpty())
        sql += QStringLiteral(" where ") + translateDateLiterals(m_strFilter);
    if (!m_strSort.isEmpty())
        sql += QStringLiteral(" order by ") + m_strSort;
    *withKey = true;
    return sql;
}

void CRecordset::Open(OpenType, const QString &sql)
{
    if (m_open)
        Close();
    // The fields must be bound before fetch, since buildStatement and both row readers use m_fx
    // directly.
    fields();
    // Each opening reads where the data source now points (a till's journal while its
    // server is away).
    connect(true);
    m_statement = sql.trimmed();
    // The recordset counts as open only once the rows are in; if fetch throws, it stays closed.
    fetch();
    m_open = true;
}

void CRecordset::Close()
{
    // The statement, the connection and the members' last values outlive the closing. The rows do
    // not: clear() alone would keep the vectors' memory, so they are also asked to shrink.
    m_open = false;
    m_mode = Mode::None;
    m_keys.clear();
    m_numbers.clear();
    m_texts.clear();
    m_keys.shrink_to_fit();
    m_numbers.shrink_to_fit();
    m_texts.shrink_to_fit();
    m_pos = -1;
}

void CRecordset::Requery()
{
    // The statement given to Open is used again with the filter and sort as they are now, on the
    // same connection. If the fetch throws, the old rows remain.
    checkOpen("Requery");
    m_mode = Mode::None;
    fetch();
}

// The snapshot is read straight from SQLite: a year of orders is tens of thousands of
// rows of 80 columns, too many to pass one by one through QVariant.
void CRecordset::fetch()
{
    bool withKey = false;
    const QString sql = buildStatement(&withKey);

    if (m_connection->isServer()) {
        fetchRows(m_connection->sql(sql), withKey);
        return;
    }
    const QSqlDatabase db = m_connection->db();
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw CDBException(QStringLiteral("不支持的数据库驱动程序"));
    // The variant holds the driver's own sqlite3 pointer. It is borrowed here and must not be
    // closed.
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
        throw CDBException(rawErrorText(h));
    // From here the statement is finalized on each way out, the throws below included. The error
    // text is built before that happens, while the handle still has it.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);

    const auto &fs = m_fx.m_fields;
    const int offset = withKey ? 1 : 0;
    // Surplus columns are allowed and ignored; too few would leave fields without a source.
    if (sqlite3_column_count(raw) < int(fs.size()) + offset)
        throw CDBException(QStringLiteral("结果的列数少于记录集的字段数"));

    // Rows gather in local vectors and reach the snapshot only through adopt, so an error halfway
    // leaves the former rows whole.
    std::vector<qint64> keys;
    std::vector<double> numbers;
    std::vector<QString> texts;
    const int nNum = m_fx.m_numeric;
    const int nText = m_fx.m_text;
    qint64 row = 0;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        // Without a key the row's number stands in, because the size of m_keys is also the row
        // count. It is never used for writing: m_hasKey is then false.
        keys.push_back(withKey ? sqlite3_column_int64(raw, 0) : row);
        ++row;
        // The new row starts where the vectors ended: with 3 numeric fields, row 2 begins at cell
        // 6. Resizing fills it with zeros and null strings, which is what a NULL text keeps.
        const size_t numBase = numbers.size();
        const size_t textBase = texts.size();
        numbers.resize(numBase + nNum);
        texts.resize(textBase + nText);
        for (size_t i = 0; i < fs.size(); ++i) {
            const int column = int(i) + offset;
            const auto &f = fs[i];
            if (heldAsText(f.type)) {
                // The text must be asked for before its length, as sqlite3_column_bytes then
                // counts the bytes of that UTF-8 form.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, column));
                if (text)
                    texts[textBase + f.slot] = QString::fromUtf8(text, sqlite3_column_bytes(raw, column));
            } else {
                numbers[numBase + f.slot] = sqlite3_column_double(raw, column);
            }
        }
    }
    // The loop also ends on an error, so anything but SQLITE_DONE means that the result is
    // incomplete.
    if (rc != SQLITE_DONE)
        throw CDBException(rawErrorText(h));

    adopt(std::move(keys), std::move(numbers), std::move(texts), withKey);
}

void CRecordset::fetchRows(const QString &sql, bool withKey)
{
    QSqlQuery q(m_connection->db());
    // This must be set before exec; it spares the driver from keeping rows that are read once and
    // in order.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw CDBException(errorText(q.lastError()));
    const auto &fs = m_fx.m_fields;
    const int offset = withKey ? 1 : 0;
    if (q.record().count() < int(fs.size()) + offset)
        throw CDBException(QStringLiteral("结果的列数少于记录集的字段数"));
    std::vector<qint64> keys;
    std::vector<double> numbers;
    std::vector<QString> texts;
    qint64 row = 0;
    while (q.next()) {
        keys.push_back(withKey ? q.value(0).toLongLong() : row);
        ++row;
        const size_t numBase = numbers.size();
        const size_t textBase = texts.size();
        numbers.resize(numBase + m_fx.m_numeric);
        texts.resize(textBase + m_fx.m_text);
        for (size_t i = 0; i < fs.size(); ++i) {
            const QVariant v = q.value(int(i) + offset);
            const auto &f = fs[i];
            if (heldAsText(f.type)) {
                // Times are timestamps on the server; the cells hold them as the file does.
                if (v.metaType().id() == QMetaType::QDateTime)
                    texts[textBase + f.slot] = StoredTime::format(v.toDateTime());
                else if (!v.isNull())
                    texts[textBase + f.slot] = v.toString();
            } else {
                // NULL becomes 0, as it does with sqlite3_column_double in fetch.
                numbers[numBase + f.slot] = v.toDouble();
            }
        }
    }
    // next() is false at the end and on failure alike; the error tells them apart.
    if (q.lastError().isValid())
        throw CDBException(errorText(q.lastError()));
    adopt(std::move(keys), std::move(numbers), std::move(texts), withKey);
}

void CRecordset::load(int row)
{
    // The row must be within the snapshot, which the callers check. The generic lambda picks the
    // toMember overload by the member's type.
    double *numbers = m_numbers.data() + size_t(row) * m_fx.m_numeric;
    QString *texts = m_texts.data() + size_t(row) * m_fx.m_text;
    for (const auto &f : m_fx.m_fields)
        withMember(f.type, f.member, [&](auto &member) { toMember(member, Cell{numbers, texts, f.slot}); });
}

void CRecordset::resetMembers()
{
    // Numbers become 0, texts null and times invalid. A member left unassigned after AddNew is
    // therefore written as 0, an empty text or NULL.
    for (const auto &f : m_fx.m_fields)
        withMember(f.type, f.member, [](auto &member) { member = std::decay_t<decltype(member)>(); });
}

void CRecordset::checkOpen(const char *operation) const
{
    if (!m_open)
        throw CDBException(QStringLiteral("记录集未打开 (%1)").arg(QLatin1String(operation)));
}

void CRecordset::checkWritable(const char *operation) const
{
    checkOpen(operation);
    if (!m_hasKey)
        throw CDBException(QStringLiteral("记录集是只读的"));
}

void CRecordset::checkCurrentWritable(const char *operation) const
{
    checkWritable(operation);
    if (IsBOF() || IsEOF())
        throw CDBException(QStringLiteral("没有当前记录。"));
}

void CRecordset::move(int to)
{
    checkOpen("Move");
    m_mode = Mode::None;
    // The position may be -1 or the row count, one step off either end. Nothing is loaded there,
    // and the members keep the values of the row just left.
    m_pos = to;
    if (to >= 0 && to < int(m_keys.size()))
        load(to);
}

bool CRecordset::IsBOF() const { return m_keys.empty() || m_pos < 0; }
bool CRecordset::IsEOF() const { return m_keys.empty() || m_pos >= int(m_keys.size()); }

void CRecordset::MoveFirst()
{
    checkOpen("MoveFirst");
    if (m_keys.empty())
        throw CDBException(QString::fromUtf8(kNoData));
    move(0);
}

void CRecordset::MoveLast()
{
    checkOpen("MoveLast");
    if (m_keys.empty())
        throw CDBException(QString::fromUtf8(kNoData));
    move(int(m_keys.size()) - 1);
}

void CRecordset::MoveNext()
{
    checkOpen("MoveNext");
    // With 3 rows, moving on from row 2 gives position 3, which is the end and no error; the next
    // call throws.
    if (IsEOF())
        throw CDBException(QString::fromUtf8(kNoData));
    move(m_pos + 1);
}

void CRecordset::MovePrev()
{
    checkOpen("MovePrev");
    if (IsBOF())
        throw CDBException(QString::fromUtf8(kNoData));
    move(m_pos - 1);
}

void CRecordset::AddNew()
{
    checkWritable("AddNew");
    m_mode = Mode::AddNew;
    resetMembers();
}

void CRecordset::Edit()
{
    checkCurrentWritable("Edit");
    m_mode = Mode::Edit;
}

void CRecordset::Update()
{
    checkOpen("Update");
    // The mode is cleared before anything can fail, so after an error AddNew or Edit has to be
    // called again.
    const Mode mode = m_mode;
    m_mode = Mode::None;
    if (mode == Mode::None)
        throw CDBException(QStringLiteral("未调用 AddNew 或 Edit 就调用了 Update。"));

    QStringList columns;
    QVariantList values;
    // Columns and values grow in step, so the question mark at place i belongs to value i.
    for (const auto &f : m_fx.m_fields) {
        if (f.type == Type::Counter)
            continue; // assigned by the database
        withMember(f.type, f.member, [&](const auto &member) { values << boundValue(member); });
        columns << bracket(f.column);
    }

    QString sql;
    if (mode == Mode::AddNew) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // The new row's key comes from the insert itself.
        sql = QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                  .arg(bracket(tableName()), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                       m_connection->rowKey(tableName()));
    } else {
        // Every bound column but the counter is written, changed or not. For columns A and B this
        // gives "[A]=?,[B]=?", and the row key, appended last, fills the mark after where.
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        sql = QStringLiteral("update %1 set %2 where %3=?")
                  .arg(bracket(tableName()), sets.join(QLatin1Char(',')), m_connection->rowKey(tableName()));
        values << QVariant(m_keys[size_t(m_pos)]);
    }

    QSqlQuery q(m_connection->db());
    if (!q.prepare(m_connection->sql(sql)))
        throw CDBException(errorText(q.lastError()));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw CDBException(errorText(q.lastError()));

    // The returned key is the query's one result row; 0 means that none came back.
    if (mode == Mode::AddNew)
        m_insertedKey = q.next() ? q.value(0).toLongLong() : 0;
    if (mode == Mode::Edit) {
        // No row matched the key any more. A driver that cannot tell the number gives -1, which
        // passes.
        if (q.numRowsAffected() == 0)
            throw CDBException(QStringLiteral("记录已被删除。"));
        // The row just written is the current one: keep its cells in step.
        double *numbers = m_numbers.data() + size_t(m_pos) * m_fx.m_numeric;
        QString *texts = m_texts.data() + size_t(m_pos) * m_fx.m_text;
        for (const auto &f : m_fx.m_fields) {
            if (f.type != Type::Counter)
                withMember(f.type, f.member, [&](const auto &member) { toCell(member, Cell{numbers, texts, f.slot}); });
        }
    } else if (!IsBOF() && !IsEOF()) {
        // AddNew blanked the members, so they are filled again from the current row. With no
        // current row they keep the values just inserted.
        load(m_pos); // the new row shows after a re-query; the current row stays current
    }
}

void CRecordset::Delete()
{
    checkCurrentWritable("Delete");
    m_mode = Mode::None;
    QSqlQuery q(m_connection->db());
    if (!q.prepare(m_connection->sql(
            QStringLiteral("delete from %1 where %2=?").arg(bracket(tableName()), m_connection->rowKey(tableName())))))
        throw CDBException(errorText(q.lastError()));
    q.bindValue(0, QVariant(m_keys[size_t(m_pos)]));
    // The snapshot still holds the deleted row and the position does not move; Requery removes it.
    if (!q.exec())
        throw CDBException(errorText(q.lastError()));
}

QString translateDateLiterals(const QString &condition)
{
    QString out;
    out.reserve(condition.size());
    bool quoted = false;
    for (int i = 0; i < condition.size(); ++i) {
        const QChar c = condition.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted; // a doubled quote toggles twice
            out += c;
        } else if (!quoted && c == QLatin1Char('#')) {
            // "D>=#2024-03-01# and N='#1'" becomes "D>='2024-03-01' and N='#1'". A mark without a
            // partner ends the translation, and the rest is copied as it is.
            const int end = condition.indexOf(QLatin1Char('#'), i + 1);
            if (end < 0) {
                out += condition.mid(i);
                break;
            }
            out += QLatin1Char('\'') + quoteSqlText(condition.mid(i + 1, end - i - 1)) + QLatin1Char('\'');
            // The loop's own step then passes the closing mark.
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

QString quoteSqlText(const QString &value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QLatin1String("''"));
}

// Rows read by either engine's fetch become the snapshot, positioned on the first row.
void CRecordset::adopt(std::vector<qint64> keys, std::vector<double> numbers, std::vector<QString> texts, bool withKey)
{
    m_keys = std::move(keys);
    m_numbers = std::move(numbers);
    m_texts = std::move(texts);
    m_hasKey = withKey;
    // An empty result leaves the position at -1 and the members untouched, so callers must ask
    // IsEOF before reading them.
    m_pos = -1;
    if (!m_keys.empty()) {
        m_pos = 0;
        load(0);
    }
}
