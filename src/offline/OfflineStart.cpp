#include "OfflineStart.h"

#include "DBException.h"
#include "Journal.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace OfflineStart {

namespace {

QString &startedFor()
{
    static QString server;
    return server;
}

} // namespace

QString CopyTaken(const QString &server)
{
    const QString path = COfflineJournal::PathFor(server);
    if (!QFileInfo::exists(path))
        return QString();
    try {
        return COfflineJournal(COfflineJournal::OpenFile(path)).Setting(u"上次复制"_s);
    } catch (const CDBException &) {
        return QString(); // a journal that cannot be read offers nothing
    }
}

QString OfferText(const QString &copyTaken)
{
    return u"\n\n本机存有上次的菜单、价格、桌台和账户（%1 复制）。选“离线开始”可以先离线记账，"
           u"服务器恢复后自动补交。"_s.arg(copyTaken.left(16));
}

Database::Handle Begin(const QString &server)
{
    Database::Handle journal = COfflineJournal::OpenFile(COfflineJournal::PathFor(server));
    startedFor() = server;
    return journal;
}

QString Server() { return startedFor(); }

} // namespace OfflineStart
