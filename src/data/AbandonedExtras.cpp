#include "AbandonedExtras.h"

#include "Catalogue.h"
#include "DBException.h"

#include <QSqlQuery>

namespace {

// First group rows with no order, older than the time bound. A row without a time is older
// than any start. Spelt so that the index on 桌号 finds them: every start runs this, and the
// table keeps years of pairs.
const QString kOwnerless = QStringLiteral("([桌号] is null or [桌号]='') and ([时间] is null or [时间]<?)");

} // namespace

int RemoveAbandonedExtras(const Database::Handle &books, const QDateTime &before)
{
    const QVariantList bound{Catalogue::storedTime(before)};
    CTransaction tx(books);
    // The second rows name their first as "z" + its 编号; they go first, while it is there.
    Database::run(*books, QStringLiteral("delete from [暂存表] where [桌号] in (select 'z'||[编号] from [暂存表] where ")
                              + kOwnerless + QLatin1Char(')'),
                  bound);
    const int pairs = Database::run(*books, QStringLiteral("delete from [暂存表] where ") + kOwnerless, bound).numRowsAffected();
    tx.Commit();
    return pairs;
}
