#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <functional>

class CEscPos;
class QPainter;
class QPaintDevice;
class QPrinter;
class QPrinterInfo;
class QWidget;

// The default printer, the print dialog and the shop's receipt printer: its paper, its
// setting in the profile, and jobs for it through its driver or as ESC/POS, with the seam
// through which tests print to files of their choosing.
namespace Printing {

// Points printer at the default printer, for a job that asks nothing. False when there is
// no default printer: QPrinter would then silently become a PDF printer with no file.
bool useDefaultPrinter(QPrinter &printer);

// Offers the print dialog modally (through Ui::execModal); true when the person chose to print.
bool choosePrinter(QPrinter &printer, QWidget *parent = nullptr);

// Test seam: while set, it stands for the default printer. It sets up the printer (for
// example a PDF file) and returns true, or returns false for "no default printer".
using DefaultPrinterHandler = std::function<bool(QPrinter &)>;
void setDefaultPrinterHandler(DefaultPrinterHandler handler);

// ---- Paper

// A page this narrow is a roll: receipt printers take 58 mm and 80 mm (up to 82 mm) rolls.
constexpr double kWidestRollMm = 82.0;

enum class PaperChoice { Auto, Roll58, Roll80, A4 };

struct Paper
{
    bool roll = false;
    // A sheet's page; on a roll the printer's own roll page (its length is the printer's).
    QPageSize page;
    // Where the printer cannot print, in millimetres.
    QMarginsF margins;
    // The printer's name of the paper, for the job's media option; empty for a file.
    QString media;
    // The printer takes a page as long as the content; else pages of the roll page's length.
    bool customLength = false;

    double widthMm() const { return page.size(QPageSize::Millimeter).width(); }
    double printableWidthMm() const { return widthMm() - margins.left() - margins.right(); }
};

// The paper a job for the CUPS queue goes on. Auto asks the printer for its default paper and
// takes it (a roll when it is no wider than kWidestRollMm); a chosen roll or A4 takes the
// printer's paper of that width, or a standard one when it offers none. No queue (a PDF
// file), or one that knows no paper (a raw one), gets A4, or the chosen roll.
Paper paperFor(const QString &queue, PaperChoice choice);

// The page of one job: a sheet as it is; a roll as long as the content (at least a finger's
// length) when the printer takes that, else the roll page.
QPageLayout pageLayout(const Paper &paper, double contentMm);

// ---- The receipt printer setting, kept in the profile (section "xxx")

struct ReceiptPrinter
{
    QString printer;  // a CUPS queue; empty: the system's default printer
    PaperChoice paper = PaperChoice::Auto;
    bool escPos = false; // bytes straight to a raw queue, not through the driver
    bool drawer = false; // a cash-drawer pulse with each ESC/POS job

    static ReceiptPrinter load();
    // Checked write; false when the profile did not take it.
    bool save() const;
};

// What a receipt printer prints (a receipt, a day's report): drawn on a roll or on a sheet,
// or written as ESC/POS. Drawing starts at the painter's origin, the top-left of the
// printable area, in the painter's device units.
class Document
{
public:
    virtual ~Document() = default;
    // The length drawRoll takes at the printable width given, in device units of device, on
    // pages pageHeight high (0: one page as long as the content). A line never straddles two
    // pages.
    virtual double rollLength(const QPaintDevice *device, double width, double pageHeight) const = 0;
    // Draws what falls on page (0, 1, ...) with the origin at that page's printable top-left.
    virtual void drawRoll(QPainter &painter, double width, double pageHeight, int page) const = 0;
    virtual void drawSheet(QPainter &painter) const = 0;
    // Between the printer's init (and the drawer pulse) and the feed and cut the job adds.
    virtual void writeEscPos(CEscPos &out) const = 0;
};

// Lays doc out on printer's page as paper and the content ask, and draws it (a roll longer
// than its page goes on over further pages). printer must not be active yet.
void render(QPrinter &printer, const Paper &paper, const Document &doc);

// The ESC/POS job of doc for a roll of this printable width: init, the optional drawer
// pulse, doc, feed and partial cut.
QByteArray escPosJob(const Document &doc, double printableWidthMm, bool drawer);

struct Outcome
{
    bool printed = false;
    QString error; // why not, naming the printer; empty when the person cancelled
};

// Prints doc on the receipt printer of setting, asking nothing; with no printer named and no
// default printer the print dialog is offered. Says nothing itself.
Outcome print(const Document &doc, const ReceiptPrinter &setting, const QString &title, QWidget *parent);

// The page print() would print, in a modal preview titled title; its print button prints
// as print() does (onPrinted sees the outcome) and ends the preview when it printed.
void preview(const Document &doc, const ReceiptPrinter &setting, const QString &title, QWidget *parent,
             const std::function<void(const Outcome &)> &onPrinted);

} // namespace Printing
