// A second till: one cashier action on the books given, through the class the pages use,
// and what came of it on stdout, one line each.
//
//   tavo_tillchild <books> open <count>    "opened <id>" per new order
//   tavo_tillchild <books> settle <id>     "settled <id>" or "gone <id>"
//   tavo_tillchild <books> delete <id>     "deleted <id>" or "gone <id>"
//   tavo_tillchild <books> modify <id>     its first dish raised to 5: "modified <id>" or "gone <id>"
//   tavo_tillchild <books> move <id>       "换桌" to 9号: "moved <id>" or "refused <id>"
//   tavo_tillchild <books> spend <yuan>    an expense of now, item 1: "spent <名称A>"
//   tavo_tillchild <books> unspend <名称A>  "unspent <名称A>" or "gone <名称A>"
//
// With TAVO_TILL_GO=<file>, waits until that file exists before acting, so that a test can
// start two tills and let them go at once.

#include "DBException.h"
#include "DataSource.h"
#include "ExpenseBook.h"
#include "Database.h"
#include "OrderBook.h"
#include "OrderMoves.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

OrderForm form(int qty1)
{
    OrderForm f;
    f.qty[1] = qty1;
    f.price[1] = 6.5;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavo_tillchild <books> open|settle|delete|spend|unspend <n>\n");
        return 2;
    }
    const QString verb = QString::fromLocal8Bit(argv[2]);
    const qint64 n = QByteArray(argv[3]).toLongLong();
    try {
        COrderBook book(Database::open(QString::fromLocal8Bit(argv[1])));
        say(QStringLiteral("ready"));
        const QString go = qEnvironmentVariable("TAVO_TILL_GO");
        while (!go.isEmpty() && !QFile::exists(go))
            QThread::msleep(5);
        if (verb == QLatin1String("open")) {
            for (qint64 i = 0; i < n; ++i) {
                const OpenOrder o = book.Open(form(int(i) + 1), QStringLiteral("乙"), QStringLiteral("外卖"), 0,
                                              QDateTime::currentDateTime());
                say(QStringLiteral("opened %1").arg(o.order.number));
            }
        } else if (verb == QLatin1String("settle")) {
            const auto s = book.Settle(n, form(2), QStringLiteral("乙"), 13.0);
            say(QStringLiteral("%1 %2").arg(s ? QStringLiteral("settled") : QStringLiteral("gone")).arg(n));
        } else if (verb == QLatin1String("delete")) {
            say(QStringLiteral("%1 %2").arg(book.Delete(n) ? QStringLiteral("deleted") : QStringLiteral("gone")).arg(n));
        } else if (verb == QLatin1String("modify")) {
            const auto o = book.Modify(n, form(5), QStringLiteral("乙"), book.TableOf(n));
            say(QStringLiteral("%1 %2").arg(o ? QStringLiteral("modified") : QStringLiteral("gone")).arg(n));
        } else if (verb == QLatin1String("move")) {
            const auto row = book.Find(n);
            LoadedOrder loaded;
            loaded.id = n;
            if (row)
                loaded.row = *row;
            loaded.table = book.TableOf(n);
            const ExtraPair pair = book.ExtrasOf(n);
            loaded.extraKey = pair.first ? pair.first->number : 0;
            const bool moved = row && COrderMoves(book).MoveTable(loaded, QStringLiteral("9号")).Done();
            say(QStringLiteral("%1 %2").arg(moved ? QStringLiteral("moved") : QStringLiteral("refused")).arg(n));
        } else if (verb == QLatin1String("spend") || verb == QLatin1String("unspend")) {
            // The expense set reaches the books through the data source, as on the pages.
            DataSource::registerUserDsn(QStringLiteral("rovaze"), QString::fromLocal8Bit(argv[1]), QDir::currentPath());
            CtavoSet1 set;
            CExpenseBook expenses(set);
            expenses.OpenRange(QDate::currentDate(), QDate::currentDate().addDays(1), 1); // the set writes through
            if (verb == QLatin1String("spend")) {
                ExpenseForm f;
                f.time = QDateTime::currentDateTime();
                f.note = QStringLiteral("另一台");
                f.count[1] = 1;
                f.amount[1] = double(n);
                say(QStringLiteral("spent %1").arg(expenses.Add(f)));
            } else {
                say(QStringLiteral("%1 %2").arg(expenses.Delete(n) ? QStringLiteral("unspent") : QStringLiteral("gone")).arg(n));
            }
        } else {
            return 2;
        }
    } catch (const CDBException &e) {
        say(QStringLiteral("error ") + QString(e.m_strError).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
    return 0;
}
