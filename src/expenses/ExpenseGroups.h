#pragma once

#include "SlotGrid.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QWidget;

// The five framed groups of expense items as both expense pages lay them out, side by
// side: four groups of eight items under their captions, then "其它" with items 33..38.
namespace ExpenseGroups {

// The controls of one item, made by the page inside its group's frame.
struct Item
{
    QLineEdit *name = nullptr;
    QWidget *amount = nullptr;
    QWidget *count = nullptr;
};
using ItemMaker = std::function<Item(int item, QWidget *frame)>;

// Builds the groups into a row. captionEdits receive the read-only caption edits of groups
// 1..4, numbered by captionIds and showing captions.
QHBoxLayout *build(QWidget *page, const QString (&captions)[4], const int (&captionIds)[4],
                   QLineEdit *(&captionEdits)[4], const QString &amountHeader, const ItemMaker &makeItem);

// A read-only edit that takes no focus, numbered id.
using SlotGrid::readOnly;

} // namespace ExpenseGroups
