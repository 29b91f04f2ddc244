#pragma once

#include "Workbook.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;
class QWidget;

// A further list of the statistics page beside its three day-by-day tables: chosen by a
// button of its own, read with them at "开始统计" in the page's thread, saved with them.
class CStatsList
{
public:
    virtual ~CStatsList() = default;

    // The button's text, which is also the caption shown above the list.
    virtual QString Title() const = 0;
    // The button's object name.
    virtual int ButtonId() const = 0;
    // What stands in the page's place while the list is chosen.
    virtual QWidget *Widget() = 0;

    // In the page's thread, on its read-only connection: reads the range and returns what
    // shows it, to be run back on the window's thread; the list itself is touched only
    // there. Throws CDBException.
    virtual std::function<void()> Read(const QSqlDatabase &db, const QDate &first, const QDate &last) = 0;
    // The list's sheets as last shown (none before a run).
    virtual std::vector<CWorkbook::Sheet> Sheets() const = 0;
};

// The lists of the page, in the order of their buttons; each in a file of its own.
std::vector<std::unique_ptr<CStatsList>> makeStatsLists(QWidget *parent);
