#include "updateDoc.h"

#include "DBException.h"
#include "Database.h"
#include "RowLayout.h"
#include "updanjiaset.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace UpdateTool {

namespace {

// Rows of each table before and after the upgrade.
using RowLayout::kEarlierNameRows;
using RowLayout::kEarlierPriceRows;
using RowLayout::kNameRows;
using RowLayout::kPriceRows;

// Slots 1 to 35 of the second extra-dish group cost 2.0; 36 to 38 are typed amounts.
constexpr double kPrice = 2.0;
constexpr int kPricedSlots = 35;

// 项目n of the appended row: "品种" and the Chinese numeral of 70 + n (七一 .. 八十 .. 一百 .. 百八).
QString secondExtraName(int slot)
{
    static const char16_t digits[] = u"零一二三四五六七八九";
    const int value = 70 + slot;
    QString numeral;
    if (value == 100)
        numeral = QStringLiteral("一百");
    else if (value > 100)
        numeral = QStringLiteral("百") + QChar(digits[value - 100]);
    else
        numeral = QString(QChar(digits[value / 10])) + (value % 10 ? QChar(digits[value % 10]) : QChar(u'十'));
    return QStringLiteral("品种") + numeral;
}

// A file marked read-only is opened read-only (see Database::Connection), even for root.
bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    return (info.permissions() & QFileDevice::WriteOwner) && info.isWritable();
}

QString countsText(int names, int prices)
{
    return QStringLiteral("项目表有 %1 行，单价表有 %2 行").arg(names).arg(prices);
}

} // namespace

CUpdateDoc::CUpdateDoc(QString booksPath, QString locationError)
    : m_strBooksPath(std::move(booksPath))
    , m_strLocationError(std::move(locationError))
{
}

QString CUpdateDoc::FileProblem() const
{
    if (!m_strLocationError.isEmpty())
        return QStringLiteral("账本位置无法使用：\n%1").arg(m_strLocationError);
    // Books on a server: the server says whether it lets us in and holds the books' tables.
    if (Database::isServerPath(m_strBooksPath)) {
        try {
            Database::open(m_strBooksPath);
        } catch (const CDBException &e) {
            return e.m_strError;
        }
        return {};
    }
    QString driver;
    const QString cause = Database::checkFile(m_strBooksPath, &driver);
    if (cause.isEmpty())
        return {};
    // Only a file that is truly not there gets the advice about the program's folder: one
    // that may not be read is there all the same.
    if (cause == QStringLiteral("文件不存在"))
        return QStringLiteral("找不到数据库文件：\n%1\n升级程序要放在数据库 devov.uvu 所在的文件夹里。").arg(m_strBooksPath);
    QString text = QStringLiteral("数据库文件不能使用：\n%1\n%2。").arg(m_strBooksPath, cause);
    if (!driver.isEmpty())
        text += QLatin1Char('\n') + driver;
    return text;
}

CUpdateDoc::Outcome CUpdateDoc::Upgrade()
{
    Outcome outcome;
    outcome.refusal = FileProblem();
    if (!outcome.refusal.isEmpty())
        return outcome;

    // A file that may be written in a folder that may not (which takes the journal):
    // named before the driver fails on it.
    // On a server, what the role may write is the server's to say, at the write.
    const bool server = Database::isServerPath(m_strBooksPath);
    const QString unwritable = server ? QString() : Database::checkWritable(m_strBooksPath);
    const bool writable = unwritable.isEmpty();
    // A folder that takes no log cannot even be read safely: it is named first.
    const QString folder = server ? QString() : Database::checkFolderWritable(m_strBooksPath);
    if (!writable && (isWritable(m_strBooksPath) || !folder.isEmpty())) {
        outcome.refusal = QStringLiteral("数据库不能写入，无法升级：\n%1\n原因：%2。\n数据库没有改动。")
                              .arg(m_strBooksPath, folder.isEmpty() ? unwritable : folder);
        return outcome;
    }

    CUpdateSet names;
    Cupdanjiaset prices;
    // Counted under the write lock when the file can be written, so that nothing is
    // appended between counting and appending.
    // On a server the count is held by a table lock: two upgrades started together would
    // otherwise both count the earlier layout and both append.
    std::optional<CTransaction> tx;
    if (writable) {
        const Database::Handle connection = names.Connection();
        tx.emplace(connection);
        const QString lock = connection->lockTables({QStringLiteral("项目表"), QStringLiteral("单价表")});
        if (!lock.isEmpty())
            Database::run(*connection, lock);
    }

    names.Open(CRecordset::snapshot, QStringLiteral("select * from 项目表 order by 序号"));
    prices.Open(CRecordset::snapshot, QStringLiteral("select * from 单价表 order by 编号"));
    const int nameRows = names.GetRecordCount();
    const int priceRows = prices.GetRecordCount();

    if (RowLayout::isShort(nameRows, priceRows)) {
        outcome.refusal = QStringLiteral("数据库缺行：%1，旧版式至少有 %2 行和 %3 行。\n这样的数据库无法升级，数据库没有改动。")
                              .arg(countsText(nameRows, priceRows))
                              .arg(kEarlierNameRows)
                              .arg(kEarlierPriceRows);
        return outcome;
    }
    if (!RowLayout::isUpgradable(nameRows, priceRows)) {
        outcome.refusal = QStringLiteral("数据库的版式不对：%1，本系统没有这样的版式（现在的版式是 %2 行和 %3 行）。\n"
                                         "升级程序无法处理它，数据库没有改动。")
                              .arg(countsText(nameRows, priceRows))
                              .arg(kNameRows)
                              .arg(kPriceRows);
        return outcome;
    }

    const bool namesDue = nameRows == kEarlierNameRows;
    const bool pricesDue = priceRows == kEarlierPriceRows;
    if (!namesDue && !pricesDue)
        return outcome;
    if (!tx) {
        outcome.refusal = QStringLiteral("数据库文件是只读的，无法升级：\n%1\n"
                                         "请先去掉它的只读属性（或换一个能写这个文件的账号），再运行升级程序。数据库没有改动。")
                              .arg(m_strBooksPath);
        return outcome;
    }

    // Both rows or neither: a file with only one of them is read wrong by every program.
    if (namesDue) {
        names.MoveLast();
        names.AddNew();
        for (int slot = 1; slot <= 38; ++slot)
            names.m_strName[slot - 1] = secondExtraName(slot);
        names.Update();
    }
    if (pricesDue) {
        prices.MoveLast();
        prices.AddNew();
        for (int slot = 1; slot <= 38; ++slot)
            prices.m_dPrice[slot - 1] = slot <= kPricedSlots ? kPrice : 0.0;
        prices.Update();
    }
    tx->Commit();
    names.Requery();
    prices.Requery();
    outcome.names = namesDue;
    outcome.prices = pricesDue;
    return outcome;
}

} // namespace UpdateTool
