#include "Printing.h"

#include "Cups.h"
#include "EscPos.h"
#include "Profile.h"
#include "Ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTemporaryFile>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Printing {

namespace {

DefaultPrinterHandler &defaultPrinterHandler()
{
    static DefaultPrinterHandler h;
    return h;
}

constexpr double kRollLengthMm = 297.0;
// A page never shorter than this: a torn-off receipt is still something to hold.
constexpr double kShortestRollMm = 60.0;

const QString kSection = u"xxx"_s;
const QString kPrinterKey = u"xpprinter"_s;
const QString kPaperKey = u"xppaper"_s;
const QString kModeKey = u"xpmode"_s;
const QString kDrawerKey = u"xpdrawer"_s;

// A choice and the word the profile keeps it under; the first row is what an unknown or
// missing word reads as.
template <typename Choice>
struct Word {
    Choice choice;
    const char16_t *word;
};

constexpr Word<Way> kWays[] = {{Way::Auto, u"auto"}, {Way::Driver, u"driver"}, {Way::EscPos, u"escpos"}};
constexpr Word<PaperChoice> kPapers[] = {
    {PaperChoice::Auto, u"auto"}, {PaperChoice::Roll58, u"58"}, {PaperChoice::Roll80, u"80"}, {PaperChoice::A4, u"a4"}};

template <typename Choice, std::size_t N>
QString wordOf(const Word<Choice> (&words)[N], Choice choice)
{
    for (const Word<Choice> &w : words)
        if (w.choice == choice)
            return QString::fromUtf16(w.word);
    return QString::fromUtf16(words[0].word);
}

template <typename Choice, std::size_t N>
Choice choiceOf(const Word<Choice> (&words)[N], const QString &word)
{
    for (const Word<Choice> &w : words)
        if (word == QStringView(w.word))
            return w.choice;
    return words[0].choice;
}

double rollWidth(PaperChoice choice) { return choice == PaperChoice::Roll58 ? 58.0 : 80.0; }

// What thermal printers print of their rolls: 48 mm of 58, 72 mm of 80.
double standardPrintable(double widthMm) { return widthMm < 70.0 ? 48.0 : 72.0; }

Paper standardRoll(double widthMm, bool customLength)
{
    Paper paper;
    paper.roll = true;
    paper.page = QPageSize(QSizeF(widthMm, kRollLengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const double side = (widthMm - standardPrintable(widthMm)) / 2.0;
    paper.margins = QMarginsF(side, 0.0, side, 0.0);
    paper.customLength = customLength;
    return paper;
}

Paper fileSheet()
{
    Paper sheet;
    sheet.page = QPageSize(QPageSize::A4);
    // What Qt gives a PDF file's A4 page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(sheet.page);
    sheet.margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    return sheet;
}

Paper fromMedia(const Cups::Media &m, bool customSizes)
{
    Paper paper;
    paper.page = QPageSize(m.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    paper.roll = m.size.width() <= kWidestRollMm;
    paper.margins = m.margins;
    paper.media = m.name;
    paper.customLength = paper.roll && customSizes;
    return paper;
}

QString failure(const QString &queue, const QString &reason) { return u"打印机“%1”：%2。"_s.arg(queue, reason); }

// The CUPS media option naming the page, so that the driver takes the paper the page is on.
QByteArray mediaOption(const QPageLayout &layout, const Paper &paper)
{
    if (paper.roll && paper.customLength) {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        return u"custom_%1x%2mm_%1x%2mm"_s.arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1).toLatin1();
    }
    return paper.media.toLatin1();
}

// The printable height of one roll page in device units; 0 when the page is as long as the
// content.
double rollPageHeight(const QPrinter &printer, const Paper &paper)
{
    if (!paper.roll || paper.customLength)
        return 0.0;
    const double mm = paper.page.size(QPageSize::Millimeter).height() - paper.margins.top() - paper.margins.bottom();
    return mm * printer.resolution() / 25.4;
}

// Sets up the printer's page for the content and returns the printable width in device units.
double setUp(QPrinter &printer, const Paper &paper, const Document &doc)
{
    const double dotsPerMm = printer.resolution() / 25.4;
    const double width = paper.printableWidthMm() * dotsPerMm;
    if (paper.roll) {
        const double lengthMm = doc.rollLength(&printer, width, rollPageHeight(printer, paper)) / dotsPerMm;
        printer.setPageLayout(pageLayout(paper, lengthMm));
    } else {
        printer.setPageLayout(pageLayout(paper, 0));
    }
    return width;
}

void drawOn(QPrinter &printer, const Paper &paper, const Document &doc, double width)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    if (!paper.roll) {
        doc.drawSheet(painter);
        return;
    }
    // A roll longer than its page goes on over the next pages, one after another on the paper.
    const double pageHeight = rollPageHeight(printer, paper);
    const double length = doc.rollLength(&printer, width, pageHeight);
    const int pages = pageHeight > 0 ? std::max(1, int(std::ceil(length / pageHeight - 1e-9))) : 1;
    for (int k = 0; k < pages; ++k) {
        if (k > 0)
            printer.newPage();
        doc.drawRoll(painter, width, pageHeight, k);
    }
}

// The paper of a job: ESC/POS goes on a roll, an 80 mm one (the common one) when neither the
// queue (a raw one knows no paper) nor the choice names a roll.
Paper jobPaper(const QString &queue, const ReceiptPrinter &setting, bool escPos)
{
    const Paper paper = paperFor(queue, setting.paper);
    if (escPos && !paper.roll)
        return standardRoll(80.0, true);
    return paper;
}

// The preview's own print button would always ask for a printer; the job goes where
// print() sends it, and printing ends the preview.
void takeOverPrintAction(QPrintPreviewDialog &preview, const std::function<void()> &print)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QList<QAction *> actions = preview.findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text() != text)
            continue;
        QObject::disconnect(action, nullptr, &preview, nullptr);
        QObject::connect(action, &QAction::triggered, &preview, print);
        return;
    }
}

} // namespace

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return Ui::execModal(&dialog) == QDialog::Accepted;
}

void setDefaultPrinterHandler(DefaultPrinterHandler handler) { defaultPrinterHandler() = std::move(handler); }

QFont faces(bool bold)
{
    QFont f;
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"WenQuanYi Zen Hei"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

QFont withCell(QFont f, const QPaintDevice *device, double cellMm)
{
    constexpr int probe = 1000;
    f.setPixelSize(probe);
    const double cell = QFontMetricsF(f, device).height();
    f.setPixelSize(qMax(1, qRound(probe * cellMm * device->logicalDpiY() / 25.4 / cell)));
    return f;
}

QStringList wrap(const QFont &f, const QPaintDevice *device, const QString &text, double width)
{
    QTextLayout layout(text, f, const_cast<QPaintDevice *>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

bool Lines::next(double h)
{
    if (m_pageHeight > 0 && h <= m_pageHeight) {
        const double pageEnd = (std::floor(m_y / m_pageHeight) + 1) * m_pageHeight;
        if (m_y + h > pageEnd + 1e-6)
            m_y = pageEnd;
    }
    const int page = m_pageHeight > 0 ? int(std::floor(m_y / m_pageHeight + 1e-9)) : 0;
    m_top = m_y - page * m_pageHeight;
    m_y += h;
    m_lastPage = page;
    return page == m_page;
}

Paper paperFor(const QString &queue, PaperChoice choice)
{
    const bool chosenRoll = choice == PaperChoice::Roll58 || choice == PaperChoice::Roll80;
    const std::optional<Cups::Media> byDefault = queue.isEmpty() ? std::nullopt : Cups::defaultMedia(queue);
    if (!byDefault) {
        // A file, or a queue without paper: the chosen roll, else A4.
        return chosenRoll ? standardRoll(rollWidth(choice), true) : fileSheet();
    }
    const bool customSizes = QPrinterInfo::printerInfo(queue).supportsCustomPageSizes();
    if (choice == PaperChoice::Auto)
        return fromMedia(*byDefault, customSizes);
    const double width = chosenRoll ? rollWidth(choice) : 210.0;
    for (const Cups::Media &m : Cups::media(queue))
        if (std::abs(m.size.width() - width) < 1.5 && (chosenRoll || std::abs(m.size.height() - 297.0) < 1.5))
            return fromMedia(m, customSizes);
    if (chosenRoll)
        return standardRoll(width, customSizes);
    Paper a4 = fileSheet();
    a4.media = u"iso_a4_210x297mm"_s;
    return a4;
}

QPageLayout pageLayout(const Paper &paper, double contentMm)
{
    if (!paper.roll || !paper.customLength)
        return QPageLayout(paper.page, QPageLayout::Portrait, paper.margins, QPageLayout::Millimeter);
    const double length =
        std::max(kShortestRollMm, std::ceil(contentMm + paper.margins.top() + paper.margins.bottom()));
    const QPageSize page(QSizeF(paper.widthMm(), length), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(page, QPageLayout::Portrait, paper.margins, QPageLayout::Millimeter);
}

ReceiptPrinter ReceiptPrinter::load()
{
    ReceiptPrinter r;
    r.printer = Profile::GetProfileString(kSection, kPrinterKey, QString());
    r.paper = choiceOf(kPapers, Profile::GetProfileString(kSection, kPaperKey, QString()));
    r.way = choiceOf(kWays, Profile::GetProfileString(kSection, kModeKey, QString()));
    r.drawer = Profile::GetProfileInt(kSection, kDrawerKey, 0) != 0;
    return r;
}

bool ReceiptPrinter::save() const
{
    return Profile::WriteProfileString(kSection, kPrinterKey, printer)
        && Profile::WriteProfileString(kSection, kPaperKey, wordOf(kPapers, paper))
        && Profile::WriteProfileString(kSection, kModeKey, wordOf(kWays, way))
        && Profile::WriteProfileInt(kSection, kDrawerKey, drawer ? 1 : 0);
}

QString queueOf(const ReceiptPrinter &setting)
{
    return setting.printer.isEmpty() && !defaultPrinterHandler() ? Cups::defaultQueue() : setting.printer;
}

bool sendsEscPos(const QString &queue, Way way)
{
    if (way != Way::Auto)
        return way == Way::EscPos;
    return !queue.isEmpty() && Cups::isRaw(queue);
}

QString wayMismatch(const QString &queue, Way way)
{
    if (way == Way::Auto || queue.isEmpty() || !Cups::queues().contains(queue))
        return QString();
    const bool raw = Cups::isRaw(queue);
    if (way == Way::Driver && raw)
        return u"打印机“%1”是原始队列（没有驱动）：通过打印机驱动打印会把 PDF 原样送给打印机，"
               "热敏打印机会打出一长串乱码。请选“直接发送 ESC/POS 指令”或“自动”。"_s.arg(queue);
    if (way == Way::EscPos && !raw)
        return u"打印机“%1”装有驱动，不是原始队列：ESC/POS 指令会不经驱动原样送给打印机，"
               "不认得这些指令的打印机会打出乱码。请选“通过打印机驱动打印”或“自动”。"_s.arg(queue);
    return QString();
}

void render(QPrinter &printer, const Paper &paper, const Document &doc)
{
    const double width = setUp(printer, paper, doc);
    drawOn(printer, paper, doc, width);
}

QByteArray escPosJob(const Document &doc, double printableWidthMm, bool drawer)
{
    CEscPos out(CEscPos::ColumnsFor(printableWidthMm));
    out.Init();
    if (drawer)
        out.DrawerPulse();
    doc.writeEscPos(out);
    out.Feed(3);
    out.FeedAndCut();
    return out.Bytes();
}

Outcome print(const Document &doc, const ReceiptPrinter &setting, const QString &title, QWidget *parent)
{
    const QString queue = queueOf(setting);
    if (queue.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        if (defaultPrinterHandler() && defaultPrinterHandler()(printer)) {
            // The test seam's printer is a file: it has no paper of its own.
            render(printer, paperFor(QString(), setting.paper), doc);
            return Outcome{true, QString()};
        }
        // No default printer: the person chooses one, as before there was a setting.
        if (!choosePrinter(printer, parent))
            return Outcome{};
        render(printer, paperFor(printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString(),
                                 setting.paper),
               doc);
        return Outcome{true, QString()};
    }

    if (const QString problem = Cups::problem(queue); !problem.isEmpty())
        return Outcome{false, failure(queue, problem)};
    const bool escPos = sendsEscPos(queue, setting.way);
    const Paper paper = jobPaper(queue, setting, escPos);
    QString error;
    if (escPos) {
        error = Cups::submitRaw(queue, escPosJob(doc, paper.printableWidthMm(), setting.drawer), title);
    } else {
        // Drawn into a PDF for the queue's driver and queued through CUPS, so that a job that
        // cannot be queued is known (Qt's own CUPS job says nothing when it fails).
        QTemporaryFile pdf(QDir::tempPath() + u"/tavo-print-XXXXXX.pdf"_s);
        if (!pdf.open())
            return Outcome{false, failure(queue, u"无法写临时文件：%1"_s.arg(pdf.errorString()))};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf.fileName());
        printer.setDocName(title);
        render(printer, paper, doc);
        Cups::Options options;
        if (const QByteArray media = mediaOption(printer.pageLayout(), paper); !media.isEmpty())
            options.append({"media", media});
        error = Cups::submitFile(queue, pdf.fileName(), title, options);
    }
    if (!error.isEmpty())
        return Outcome{false, failure(queue, error)};
    return Outcome{true, QString()};
}

void preview(const Document &doc, const ReceiptPrinter &setting, const QString &title, QWidget *parent,
             const std::function<void(const Outcome &)> &onPrinted)
{
    // The page the job would have: the queue's paper, or a file's (A4 or the chosen roll).
    const QString queue = queueOf(setting);
    const Paper paper = jobPaper(queue, setting, sendsEscPos(queue, setting.way));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(title);
    const double width = setUp(printer, paper, doc);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // Maximised asks a window manager; without one (or one that ignores it) the preview
    // would keep its small default size and shrink the page to a strip: it takes the
    // screen's free area itself.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { drawOn(*target, paper, doc, width); });
    takeOverPrintAction(dialog, [&] {
        const Outcome outcome = print(doc, setting, title, &dialog);
        if (onPrinted)
            onPrinted(outcome);
        if (outcome.printed)
            dialog.accept();
    });
    Ui::execModal(&dialog);
}

} // namespace Printing
