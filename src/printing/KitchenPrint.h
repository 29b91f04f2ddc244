#pragma once

#include "Printing.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The kitchen's printers of this till and the slip they print ("厨房单").
namespace KitchenPrint {

// A kitchen printer, kept in this till's profile: a CUPS queue with its paper and way, and
// the menu groups it takes (1..4 the groups of eight, 5 the other lines, 6 and 7 the two
// extra-dish pages), or all.
struct Printer
{
    QString name; // as the shop calls it: "面档", "炖罐"
    QString queue;
    Printing::PaperChoice paper = Printing::PaperChoice::Auto;
    Printing::Way way = Printing::Way::Auto;
    bool all = true;
    QSet<int> groups;

    // How a job for it goes: its queue, paper and way, no drawer.
    Printing::ReceiptPrinter Setting() const;
};

QList<Printer> load();
// Checked write; false when the profile did not take it.
bool save(const QList<Printer> &printers);
// This till's name in the books, made once and kept in its profile: slips wait for the
// till that took the order.
QString till();
// The groups' names for the setting.
QStringList groupNames();

// One slip as printed.
struct Slip
{
    QString heading; // "厨房单", "加菜", "退单"
    bool again = false;
    QString table;
    QString number;    // the order's 编号
    QString dayNumber; // the slip's number of the day
    QString time;
    QString clerk;
    QString printer;
    struct Line
    {
        QString text; // "扁肉", "加菜 扁肉"
        QString qty;  // "×2", "+1", "−1"
        QString note;
    };
    QList<Line> lines;
    QString orderNote;
};

// A slip to try a printer with.
Slip testSlip(const QString &printer);

// The slip as a kitchen printer prints it: on a roll or a sheet, or as ESC/POS (its table
// and dishes twice as high).
class Document : public Printing::Document
{
public:
    explicit Document(Slip slip)
        : m_slip(std::move(slip))
    {
    }
    double rollLength(const QPaintDevice *device, double width, double pageHeight) const override;
    void drawRoll(QPainter &painter, double width, double pageHeight, int page) const override;
    void drawSheet(QPainter &painter) const override;
    void writeEscPos(CEscPos &out) const override;

    const Slip &Content() const { return m_slip; }

private:
    Slip m_slip;
};

} // namespace KitchenPrint
