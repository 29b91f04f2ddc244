/*
 * Sets up the main view with its expense entry and records pages for a test, and reaches both the
 * pages and the database behind them. A test seeds rows with addExpense or env.exec, calls build,
 * and from then on drives boxes, buttons and the list through the helpers; entry and records are
 * null until build has run. Results are read back with SQL through stored and dump, so those
 * checks do not depend on what the pages display.
 */
#pragma once

#include "ADDdlg1.h"
#include "ExpenseControls.h"
#include "JIBENdlg1.h"
#include "MyCombo.h"
#include "Operator.h"
#include "Pages.h"
#include "ReportList.h"
#include "TabSheet.h"
#include "TestFail.h"
#include "TestEnv.h"
#include "tavoView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

// The main view as the program assembles it, on a fresh copy of the database: the expense
// entry page and the expense records page with the references the program gives them.
struct ExpenseFixture
{
    // Amounts and counts of an expense by item 1..38.
    using Amounts = std::map<int, double>;
    using Counts = std::map<int, int>;

    ExpenseFixture() { Operator::set(QStringLiteral("王")); }

    void build()
    {
        // Creating the view is kept out of the constructor so that a test can change the database
        // first and have the pages start from that state.
        view = std::make_unique<CTavoView>(Pages::factory());
        view->resize(1366, 740);
        view->OnInitialUpdate();
        view->show();
        // The casts are unchecked: each index must lead to a page of exactly that class.
        entry = static_cast<CADDdlg1 *>(view->page(CTavoView::ExpenseEntry));
        records = static_cast<CJIBENdlg1 *>(view->page(CTavoView::ExpenseRecords));
    }

    void showPage(int tab) const { view->tabSheet()->SelectPage(tab); }
    int shownPage() const { return view->tabSheet()->currentPage(); }

    // An expense made with SQL; returns its 名称A.
    qint64 addExpense(const QString &time, const Amounts &amounts, const Counts &counts = {},
                      const QString &note = QString()) const
    {
        // Items missing from both maps get no column in the insert and keep the table's default.
        // The total is written too, summed from the amounts alone.
        QStringList columns{QStringLiteral("名称B"), QStringLiteral("名称C"), QStringLiteral("其它13")};
        double total = 0.0;
        for (const auto &[item, amount] : amounts)
            total += amount;
        // Seventeen significant digits are enough to tell any double from its neighbours, so a
        // value like 0.1 + 0.2 is not shortened to 0.3 on its way into the SQL.
        QStringList values{quoted(time), quoted(note), QString::number(total, 'g', 17)};
        for (const auto &[item, amount] : amounts) {
            columns << amountColumn(item);
            values << QString::number(amount, 'g', 17);
        }
        for (const auto &[item, count] : counts) {
            columns << countColumn(item);
            values << QString::number(count);
        }
        env.exec(QStringLiteral("insert into 支出表 (%1) values (%2)").arg(columns.join(u','), values.join(u',')));
        return env.scalar(QStringLiteral("select max(名称A) from 支出表")).toLongLong();
    }

    static QString quoted(const QString &text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }
    static QString countColumn(int item)
    {
        // Item 32 gives 名称32, item 33 gives 其它1 and item 38 gives 其它6.
        return item <= 32 ? QStringLiteral("名称%1").arg(item) : QStringLiteral("其它%1").arg(item - 32);
    }
    static QString amountColumn(int item)
    {
        // Amounts start where the counts of their group end: item 1 gives 名称33, item 32 名称64, item
        // 33 其它7 and item 38 其它12, right before the total in 其它13.
        return item <= 32 ? QStringLiteral("名称%1").arg(item + 32) : QStringLiteral("其它%1").arg(item - 26);
    }
    // A column of one record, read from the file.
    QVariant stored(qint64 number, const QString &column) const
    {
        return env.scalar(QStringLiteral("select %1 from 支出表 where 名称A = %2").arg(column).arg(number));
    }
    // Every column of every record, to see that nothing else changed.
    QString dump(qint64 number) const
    {
        QStringList parts;
        parts << stored(number, QStringLiteral("名称B")).toString() << stored(number, QStringLiteral("名称C")).toString();
        for (int item = 1; item <= 38; ++item)
            parts << QString::number(stored(number, countColumn(item)).toInt())
                  << QString::number(stored(number, amountColumn(item)).toDouble(), 'g', 17);
        parts << QString::number(stored(number, QStringLiteral("其它13")).toDouble(), 'g', 17);
        return parts.join(u'|');
    }
    int rows() const { return env.scalar(QStringLiteral("select count(*) from 支出表")).toInt(); }

    template<class T>
    T *control(QWidget *page, int id) const
    {
        // The controls carry their numeric id as object name, which is what the search goes by.
        T *w = page->findChild<T *>(QString::number(id));
        if (!w)
            failTest(QString::asprintf("no control %d", id));
        return w;
    }
    QPushButton *button(QWidget *page, int id) const { return control<QPushButton>(page, id); }
    QComboBox *amountBox(int item) const { return ExpenseControls::control<QComboBox>(entry, CADDdlg1::AmountId(item)); }
    QComboBox *countBox(int item) const { return ExpenseControls::control<QComboBox>(entry, CADDdlg1::CountId(item)); }

    // Types into a box as a person does: the old text selected and typed over.
    static void type(QComboBox *box, const QString &text)
    {
        box->lineEdit()->selectAll();
        // Delete is pressed on its own so that an empty text also empties the box; keyClicks alone
        // would then leave the old text standing.
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }

    void clickRow(int row) const
    {
        CReportList *list = ExpenseControls::expenseList(records);
        const QModelIndex index = list->model()->index(row, 0);
        // A row outside the viewport has its rectangle outside as well, and the click would miss
        // it, so the row is scrolled into view before visualRect is asked.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    QList<qint64> listed() const
    {
        QList<qint64> out;
        for (int r = 0; r < ExpenseControls::expenseList(records)->GetItemCount(); ++r)
            out << ExpenseControls::expenseList(records)->GetItemText(r, 0).toLongLong();
        return out;
    }

    // Answers the query dialog with a range and "查询".
    void query(const QDate &from, const QDate &to)
    {
        // The answer is handed over before the button is pressed, since the dialog opens during
        // that press.
        env.onModal([=](QDialog *dialog) {
            dialog->findChild<QDateEdit *>(QStringLiteral("1550"))->setDate(from);
            dialog->findChild<QDateEdit *>(QStringLiteral("1551"))->setDate(to);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        button(records, 1012)->click();
    }

    // Members are destroyed in reverse order, so the view goes before the environment it works on.
    // Keep env declared first.
    TestEnv env;
    std::unique_ptr<CTavoView> view;
    CADDdlg1 *entry = nullptr;
    CJIBENdlg1 *records = nullptr;
};

inline QString at(const QDate &day, const char *time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QLatin1String(time);
}
