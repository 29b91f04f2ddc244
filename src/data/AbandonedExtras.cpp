#include "AbandonedExtras.h"

#include "Catalogue.h"
#include "DBException.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// First group rows with no order, older than the time bound (:before). A row without a
// time is older than any start.
const QString kOwnerless = QStringLiteral("ifnull([桌号],'')='' and ifnull([时间],'')<:before");

} // namespace

int RemoveAbandonedExtras(const Database::Handle &books, const QDateTime &before)
{
    const QString bound = Catalogue::storedTime(before);
    QSqlDatabase db = books->db();
    auto run = [&](const QString &sql) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":before"), bound);
        if (!q.exec())
            throw CDBException(Database::errorText(q.lastError()));
        return q.numRowsAffected();
    };
    CTransaction tx(books);
    // The second rows name their first as "z" + its 编号; they go first, while it is there.
    run(QStringLiteral("delete from [暂存表] where [桌号] in (select 'z'||[编号] from [暂存表] where ")
        + kOwnerless + QLatin1Char(')'));
    const int pairs = run(QStringLiteral("delete from [暂存表] where ") + kOwnerless);
    tx.Commit();
    return pairs;
}
