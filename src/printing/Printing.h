#pragma once

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class CEscPos;
class QPainter;
class QPaintDevice;
class QPrinter;
class QPrinterInfo;
class QWidget;

// The print dialog and the shop's receipt printer: its paper, its setting in the profile,
// the type and lines of what it prints, and jobs for it through its driver or as ESC/POS,
// with the seam through which tests print to files of their choosing.
namespace Printing {

// Offers the print dialog modally (through Ui::execModal); true when the person chose to print.
bool choosePrinter(QPrinter &printer, QWidget *parent = nullptr);

// Test seam: while set, it stands for the default printer of print(). It sets up the printer (for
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

// ---- Type and lines on paper

// The shop's printed faces: "宋体", with other CJK faces standing in where it is absent
// (without relying on a global font substitution).
QFont faces(bool bold);
// f sized so that its character cell (ascent plus descent) is cellMm high on device.
QFont withCell(QFont f, const QPaintDevice *device, double cellMm);
// The cell of text on a roll: 3.6 mm, glyphs about 3 mm (9.5 pt) high, readable at arm's length.
constexpr double kRollCellMm = 3.6;
// A heading's on a roll (the shop's name).
constexpr double kRollTitleCellMm = kRollCellMm * 1.35;

// text broken into lines no wider than width (device units of device): at word boundaries,
// else anywhere. At least one line, perhaps empty.
QStringList wrap(const QFont &f, const QPaintDevice *device, const QString &text, double width);

// Places lines one below the other down a roll cut into pages pageHeight high (0: one page
// as long as the content), so that no line straddles two pages: one that would starts the
// next. Walked once to measure and once for each page drawn.
class Lines
{
public:
    // page: the page being drawn; -1 while measuring.
    Lines(double pageHeight, int page)
        : m_pageHeight(pageHeight)
        , m_page(page)
    {
    }
    // Places the next line, h high: true when it falls on the page being drawn, top() then
    // being its top on that page.
    bool next(double h);
    double top() const { return m_top; }
    // Empty room of h below the last line.
    void space(double h) { m_y += h; }
    // Where the next line would start, from the top of the first page.
    double length() const { return m_y; }
    // The pages that lines were placed on.
    int pages() const { return m_lastPage + 1; }

private:
    double m_pageHeight;
    int m_page;
    double m_y = 0;
    double m_top = 0;
    int m_lastPage = 0;
};

// ---- The receipt printer setting, kept in the profile (section "xxx")

// How a job reaches the printer: Auto sends ESC/POS to a raw queue and goes through the
// driver of any other.
enum class Way { Auto, Driver, EscPos };

struct ReceiptPrinter
{
    QString printer;  // a CUPS queue; empty: the system's default printer
    PaperChoice paper = PaperChoice::Auto;
    Way way = Way::Auto;
    bool drawer = false; // a cash-drawer pulse with each ESC/POS job

    static ReceiptPrinter load();
    // Checked write; false when the profile did not take it.
    bool save() const;
};

// The CUPS queue a job of setting goes to: the one chosen, else the system's default; empty
// when there is none (or the test seam stands for the default printer).
QString queueOf(const ReceiptPrinter &setting);
// Whether a job for queue goes as ESC/POS: as chosen, or under Auto when the queue is raw.
bool sendsEscPos(const QString &queue, Way way);
// What is wrong with sending jobs for queue this way, in words for the shop: the driver's
// PDF to a raw queue, or ESC/POS past a queue's driver. Empty when nothing is (Auto, or no
// such queue).
QString wayMismatch(const QString &queue, Way way);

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
