#pragma once

#include "ChangeLog.h"
#include "Database.h"
#include "ExpenseBook.h"
#include "OrderBook.h"
#include "tavoSet1.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A hand-made day of a shop, written through the books' own actions so that the change
// record holds what the tills would write. The day is today (the change record dates its
// rows when they are written); the day before and the day after carry an order each that
// must not count.
//
//   order  clerk  table  dishes                         state
//   A      小王   1号    slot 1 ×2 @3.0, slot 2 ×1 @10   settled 09:05, 16.0
//   B      小李   2号    slot 3 ×2 @12.3, 折让 4.6        settled 10:10, 20.0
//   C      小王   3号    slot 2 ×3 @10, 其它 7.0          settled 11:30, 37.0
//   D      小李   4号    slot 1 ×5 @3                     settled 12:00, 15.0; corrected by 老板
//                                                         to slot 1 ×6, 折让 1.0: 17.0
//   E      小王   5号    slot 2 ×2 @10                    settled 13:00, 20.0; deleted by 老板
//   F      小李   6号    slot 1 ×1 @3                     open, deleted by 小李 (3.0)
//   G      小王   7号    slot 3 ×1 @12.3, slot 1 ×1 @3    open, 15.3
//   H      小李   8号    slot 2 ×1 @10, 折让 2.0          open, 8.0
//   yesterday 20:00 (小王, 50.0) and tomorrow 00:00 (小李, 40.0), settled.
//   Expenses: slot 1 30.0 (×2) with slot 5 12.5; slot 1 8.0 corrected by 老板 to 9.5;
//   yesterday 99.0.
//
// Worked out by hand: settled 4 (A B C D), turnover 90.0, average 22.5, first 09:05,
// last 12:00, discounts 5.6, other dishes 7.0; 小王 2 orders 53.0, 小李 2 orders 37.0; open
// G 15.3 and H 8.0 (23.3); expenses 39.5 + 12.5 = 52.0; profit 38.0; cash expected 90.0.
struct DayFixture
{
    QDate day = QDate::currentDate();
    qint64 a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
    qint64 expenseCorrected = 0;
    QString actor;

    static OrderForm form(std::initializer_list<std::pair<int, std::pair<int, double>>> lines, double other = 0.0,
                          double deduction = 0.0)
    {
        OrderForm form;
        for (const auto &[slot, qp] : lines) {
            form.qty[slot] = qp.first;
            form.price[slot] = qp.second;
        }
        form.qty[37] = 1;
        form.price[37] = other;
        form.qty[38] = 1;
        form.price[38] = deduction;
        return form;
    }

    QDateTime at(int hour, int minute, int dayOffset = 0) const
    {
        return QDateTime(day.addDays(dayOffset), QTime(hour, minute));
    }

    qint64 settled(COrderBook &book, const OrderForm &form, const QString &clerk, const QString &table,
                   const QDateTime &when, double total)
    {
        actor = clerk;
        const qint64 id = book.Open(form, clerk, table, 0, when).order.number;
        book.Settle(id, form, clerk, total);
        return id;
    }

    // Writes the day into books (the recordsets' data source must name the same books).
    void write(const Database::Handle &books)
    {
        CChangeLog::SetActor([this] { return actor; });
        COrderBook book(books);
        a = settled(book, form({{1, {2, 3.0}}, {2, {1, 10.0}}}), QStringLiteral("小王"), QStringLiteral("1号"), at(9, 5), 16.0);
        b = settled(book, form({{3, {2, 12.3}}}, 0.0, 4.6), QStringLiteral("小李"), QStringLiteral("2号"), at(10, 10), 20.0);
        c = settled(book, form({{2, {3, 10.0}}}, 7.0), QStringLiteral("小王"), QStringLiteral("3号"), at(11, 30), 37.0);
        d = settled(book, form({{1, {5, 3.0}}}), QStringLiteral("小李"), QStringLiteral("4号"), at(12, 0), 15.0);
        e = settled(book, form({{2, {2, 10.0}}}), QStringLiteral("小王"), QStringLiteral("5号"), at(13, 0), 20.0);
        actor = QStringLiteral("小李");
        f = book.Open(form({{1, {1, 3.0}}}), QStringLiteral("小李"), QStringLiteral("6号"), 0, at(14, 0)).order.number;
        g = book.Open(form({{3, {1, 12.3}}, {1, {1, 3.0}}}), QStringLiteral("小王"), QStringLiteral("7号"), 0, at(17, 30)).order.number;
        h = book.Open(form({{2, {1, 10.0}}}, 0.0, 2.0), QStringLiteral("小李"), QStringLiteral("8号"), 0, at(18, 0)).order.number;
        settled(book, form({{2, {5, 10.0}}}), QStringLiteral("小王"), QStringLiteral("1号"), at(20, 0, -1), 50.0);
        settled(book, form({{2, {4, 10.0}}}), QStringLiteral("小李"), QStringLiteral("2号"), at(0, 0, 1), 40.0);

        actor = QStringLiteral("小李");
        book.Delete(f);
        actor = QStringLiteral("老板");
        book.Correct(d, form({{1, {6, 3.0}}}, 0.0, 1.0), QStringLiteral("小李"), 17.0);
        book.DeleteSettled(e);

        CtavoSet1 set;
        CExpenseBook expenses(set);
        expenses.OpenRange(day, day.addDays(1), 100);
        ExpenseForm spent;
        spent.time = at(8, 30);
        spent.note = QStringLiteral("买菜");
        spent.count[1] = 2;
        spent.amount[1] = 30.0;
        spent.amount[5] = 12.5;
        expenses.Add(spent);
        ExpenseForm more;
        more.time = at(15, 0);
        more.amount[1] = 8.0;
        expenseCorrected = expenses.Add(more);
        more.amount[1] = 9.5;
        expenses.Modify(expenseCorrected, more);
        ExpenseForm before;
        before.time = at(9, 0, -1);
        before.amount[2] = 99.0;
        expenses.Add(before);
        CChangeLog::SetActor({});
        // The orders were kept as books of before tenders keep them: each paid in cash.
        Database::run(*books, QStringLiteral("delete from [收款表]"));
    }
};
