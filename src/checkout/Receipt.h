#pragma once

#include "Printing.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class CEscPos;
class QPainter;
class QPaintDevice;

// The printed receipt of a checkout, drawn alike for the printer, the preview and tests:
// on a sheet the one page of the shop's layout in 0.001 inch, on a receipt roll as wide as
// the roll prints and as long as the content, or as ESC/POS text.
namespace Receipt {

struct Content
{
    QString shopName;
    QString cashier;
    QString time;
    QString table;        // the table's label; empty when no longer known (a reprint)
    QString number;       // the order's 编号
    bool reprint = false; // "补打小票": marked as a copy
    QStringList headers;  // the three printed list columns: 品种, 单价, 数量
    QList<QStringList> rows; // three texts per list row, the totals row (the last) included
    QStringList amounts;  // each row's amount, parallel to rows; the totals row's is the total
    QString due;
    QString paid;
    QString change;
    // How it was paid when not plain cash, one line a tender ("微信 16.5 元"); they stand
    // in place of 实收 and 找零.
    QStringList tenders;
    QString reprintTime; // a reprint's own time
    QString phone;
    QString welcome; // the two lines under the phone; an empty one is not printed
    QString web;
};

// A sample receipt of the shop, for trying a printer: a short and a long dish name, a
// deduction, the totals.
Content testPage(const QString &shopName);

// "宋体", bold, its character cell (ascent plus descent) 0.11 inch high on device; other CJK
// faces stand in where it is absent.
QFont font(const QPaintDevice *device);

// Draws the sheet receipt with the painter's current origin at the top-left of the printable
// area. Positions are laid out in units of 0.001 inch, y downwards; a text's y is the top of
// its character cell, as on the device contexts the layout was made for.
void draw(QPainter &painter, const Content &content);

// The roll receipt at a printable width in device units of device, on pages pageHeight high
// (0: one page as long as it is): its whole length, and drawing one page of it from the
// painter's origin.
double rollLength(const Content &content, const QPaintDevice *device, double width, double pageHeight = 0);
void drawRoll(QPainter &painter, const Content &content, double width, double pageHeight = 0, int page = 0);

// The roll receipt as ESC/POS lines, for the columns of out.
void writeEscPos(CEscPos &out, const Content &content);

// The receipt as the receipt printer prints it.
class Document : public Printing::Document
{
public:
    explicit Document(Content content)
        : m_content(std::move(content))
    {
    }
    double rollLength(const QPaintDevice *device, double width, double pageHeight) const override
    {
        return Receipt::rollLength(m_content, device, width, pageHeight);
    }
    void drawRoll(QPainter &painter, double width, double pageHeight, int page) const override
    {
        Receipt::drawRoll(painter, m_content, width, pageHeight, page);
    }
    void drawSheet(QPainter &painter) const override { Receipt::draw(painter, m_content); }
    void writeEscPos(CEscPos &out) const override { Receipt::writeEscPos(out, m_content); }

private:
    Content m_content;
};

} // namespace Receipt
