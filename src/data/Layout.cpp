/*
 * Decides whether a database's row counts fit the layout this program works with, and words the
 * reason for the user when they do not. The overload taking a path counts the rows of the two
 * tables and passes the counts to the other one, which does the judging; an empty result means the
 * layout fits.
 */
#include "Catalogue.h"

#include "Database.h"
#include "RowLayout.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Catalogue {

QString layoutProblem(int nameRows, int priceRows)
{
    if (RowLayout::isCurrent(nameRows, priceRows))
        return {};
    const QString counts = QStringLiteral("项目表有 %1 行，单价表有 %2 行（本版本要 %3 行和 %4 行）。")
                               .arg(nameRows)
                               .arg(priceRows)
                               .arg(kNameRows)
                               .arg(kPriceRows);
    // Asked after isCurrent, so an older layout is sent to the upgrade program, while unknown
    // counts get the message that it cannot help.
    if (RowLayout::isUpgradable(nameRows, priceRows))
        return QStringLiteral("数据库还是旧版式：") + counts
             + QStringLiteral("\n按这样的数据库收银，菜名和价格会对错位置。"
                              "\n请先退出本程序，运行同一文件夹里的升级程序 update 升级数据库，然后再启动本程序。");
    return QStringLiteral("数据库的版式不对：") + counts
         + QStringLiteral("\n本系统没有这样的版式，升级程序 update 也无法处理它。"
                          "\n为免记错账，本程序不使用这个数据库，请找系统维护人员。");
}

QString layoutProblem(const QString &booksPath)
{
    // A private read-only connection: the shared one switches the journal mode on opening.
    QString problem;
    const QString error = Database::onReadOnly(booksPath, QStringLiteral("tavo-layout"), [&](QSqlDatabase &db) {
        // Returns the error text, empty on success, and sets rows only then.
        auto count = [&db](const QString &table, int *rows) -> QString {
            QSqlQuery q(db);
            if (!q.exec(Database::sqlFor(db, QStringLiteral("select count(*) from [%1]").arg(table))) || !q.next())
                return Database::errorText(q.lastError());
            *rows = q.value(0).toInt();
            return {};
        };
        int names = 0;
        int prices = 0;
        QString failed = count(QStringLiteral("项目表"), &names);
        if (failed.isEmpty())
            failed = count(QStringLiteral("单价表"), &prices);
        // Judged only when both counts were read, so a failed read is not reported as a wrong
        // layout.
        if (failed.isEmpty())
            problem = layoutProblem(names, prices);
        return failed;
    });
    return error.isEmpty() ? problem : QStringLiteral("无法读取数据库 %1 的项目表和单价表：\n%2").arg(booksPath, error);
}

} // namespace Catalogue
