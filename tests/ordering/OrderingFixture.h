/*
 * Drives the ordering page from a test by control number and reads the outcome back from the
 * database. Construction only sets the clerk and the prices; the pages exist after build(), so the
 * helpers that touch them need that call first. Rows or prices the pages should start from go in
 * through env before it.
 */
#pragma once

#include "ADDdlg.h"
#include "OrderingControls.h"
#include "JIBENdlg.h"
#include "Pages.h"
#include "Operator.h"
#include "ReportList.h"
#include "TestEnv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The ordering page beside the records page, wired as the program wires them, on a fresh copy of the database with known main-menu prices.
struct OrderingFixture
{
    explicit OrderingFixture(const QString &clerk = QStringLiteral("小王"))
    {
        Operator::set(clerk);
        // Known prices in the main price row: slot 1 = 3.0, slot 2 = 10.0, slot 3 = 12.3.
        env.exec(QStringLiteral("update 单价表 set 单价1=3.0, 单价2=10.0, 单价3=12.3 "
                                "where 编号=(select 编号 from 单价表 order by 编号 desc limit 1 offset 1)"));
    }

    void build()
    {
        records = std::make_unique<CJIBENdlg>();
        page = std::make_unique<CADDdlg>();
        Pages::linkOrdering(page.get(), records.get(), nullptr);
        page->resize(1340, 680);
    }

    // Controls are found by their number as object name; an unknown number gives null.
    QPushButton *button(int id) const { return page->findChild<QPushButton *>(QString::number(id)); }
    QComboBox *combo(int id) const { return page->findChild<QComboBox *>(QString::number(id)); }
    QLineEdit *edit(int id) const { return page->findChild<QLineEdit *>(QString::number(id)); }
    QComboBox *qty(int slot) const { return OrderingControls::slotQty(page, slot); }
    QLineEdit *price(int slot) const { return OrderingControls::slotPrice(page, slot); }

    void click(int id) const
    {
        QPushButton *b = button(id);
        // build() does not show the page, so visibility is asked relative to it. A failed check
        // returns from click() alone, and the caller runs on.
        QVERIFY2(b && b->isVisibleTo(page.get()) && b->isEnabled(), qPrintable(QStringLiteral("button %1").arg(id)));
        b->click();
    }
    void clickOrder(int row) const
    {
        // rowClicked carries no row, so the selection must be made first.
        OrderingControls::orderList(page)->SelectRow(row);
        emit OrderingControls::orderList(page)->rowClicked();
    }
    void setQty(int slot, const QString &text) const { qty(slot)->setEditText(text); }

    // Enters an order at a table and finishes it.
    void enterOrder(const QString &table, std::initializer_list<std::pair<int, int>> quantities) const
    {
        click(1711);
        combo(1543)->setEditText(table);
        // With the known prices, {{1, 1}, {2, 1}} comes to 3.0 + 10.0 = 13.0.
        for (auto [slot, q] : quantities)
            setQty(slot, QString::number(q));
        click(1030);
    }

    int count(const QString &sql) const { return env.scalar(sql).toInt(); }

    // Members are destroyed in reverse: the page, then the records page it is linked to, then the
    // environment.
    TestEnv env;
    std::unique_ptr<CJIBENdlg> records;
    std::unique_ptr<CADDdlg> page;
};
