// A till that never stops: opens, modifies, picks for, settles and deletes orders on the books
// given, through the same class the pages use, and acknowledges each action on stdout once
// it has returned. tst_crash kills it at random moments and checks what was acknowledged.
//
//   tavo_crashchild <books> <seed>
//
// Before each action "do <verb> <id>" (id 0 for a new order), after it an acknowledgement,
// one line each:
//   open <id> <table> <key>        an open order, linked to the pair of key (0: none)
//   modify <id> <table> <qty1>     slot 1 of the open order holds qty1, its label table
//   pick <id> <key>                the open order's pair is key (modifying)
//   settle <id> <total>            settled at total, marker and pair gone
//   delete <id>                    gone with its marker and pair

#include "Database.h"
#include "OrderBook.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavo_crashchild <books> <seed>\n");
        return 2;
    }
    COrderBook book(Database::open(QString::fromLocal8Bit(argv[1])));
    QRandomGenerator rng(quint32(QByteArray(argv[2]).toUInt()));

    std::vector<qint64> open;
    for (const OpenOrder &o : book.OpenOrders())
        open.push_back(o.order.number);

    auto ack = [](const QString &line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
    auto formWith = [&](int qty1) {
        OrderForm form;
        form.qty[1] = qty1;
        form.price[1] = 3.0;
        form.qty[2] = int(rng.bounded(3));
        form.price[2] = 10.0;
        form.qty[37] = 1;
        form.qty[38] = 1;
        return form;
    };
    auto picked = [&] {
        PickedExtras p;
        p.qty[1][1 + rng.bounded(30)] = 1 + int(rng.bounded(4));
        p.price[1][1] = 2.5;
        p.qty[2][2] = 1;
        p.price[2][2] = 4.0;
        return p;
    };

    for (;;) {
        const int what = open.size() < 3 ? 0 : int(rng.bounded(6));
        const QDateTime now = QDateTime::currentDateTime();
        if (what == 0) {
            ack(QStringLiteral("do open 0"));
            qint64 key = 0;
            if (rng.bounded(2)) {
                const auto pick = book.PickExtras(0, std::nullopt, picked(), now);
                key = pick->key;
            }
            const QString table = QStringLiteral("%1号").arg(1 + rng.bounded(9));
            const OpenOrder o = book.Open(formWith(1 + int(rng.bounded(5))), QStringLiteral("甲"), table, key, now);
            open.push_back(o.order.number);
            ack(QStringLiteral("open %1 %2 %3").arg(o.order.number).arg(table).arg(key));
            continue;
        }
        const size_t at = rng.bounded(quint32(open.size()));
        const qint64 id = open[at];
        ack(QStringLiteral("do %1 %2").arg(what).arg(id));
        if (what == 1) {
            const QString table = QStringLiteral("%1号").arg(1 + rng.bounded(9));
            const int qty = 1 + int(rng.bounded(50));
            if (book.Modify(id, formWith(qty), QStringLiteral("乙"), table))
                ack(QStringLiteral("modify %1 %2 %3").arg(id).arg(table).arg(qty));
        } else if (what == 2) {
            const ExtraPair pair = book.ExtrasOf(id);
            const auto pick = book.PickExtras(pair.first ? pair.first->number : 0, id, picked(), now);
            if (pick)
                ack(QStringLiteral("pick %1 %2").arg(id).arg(pick->key));
        } else if (what == 3 || what == 4) {
            const auto settled = book.Settle(id, formWith(2), QStringLiteral("丙"), 26.0);
            open.erase(open.begin() + qint64(at));
            if (settled)
                ack(QStringLiteral("settle %1 26").arg(id));
        } else {
            const bool gone = book.Delete(id);
            open.erase(open.begin() + qint64(at));
            if (gone)
                ack(QStringLiteral("delete %1").arg(id));
        }
    }
}
