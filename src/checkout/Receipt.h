#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

// The printed receipt of a checkout: one page, drawn alike for the printer, the preview
// and tests.
namespace Receipt {

struct Content
{
    QString shopName;
    QString cashier;
    QString time;
    QStringList headers;     // the three printed list columns: 品种, 单价, 数量
    QList<QStringList> rows; // three texts per list row, the totals row included
    QString due;
    QString paid;
    QString change;
    QString phone;
    QString web;
};

// "宋体", bold, its character cell (ascent plus descent) 0.11 inch high on device; other CJK
// faces stand in where it is absent.
QFont font(const QPaintDevice *device);

// Draws the receipt with the painter's current origin at the top-left of the printable area.
// Positions are laid out in units of 0.001 inch, y downwards; a text's y is the top of its
// character cell, as on the device contexts the layout was made for.
void draw(QPainter &painter, const Content &content);

} // namespace Receipt
