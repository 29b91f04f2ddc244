#include "DayClosePrint.h"

#include "Printing.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace DayClosePrint {

namespace {

QFont font(const QPaintDevice *device, double points, bool bold)
{
    QFont f;
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"WenQuanYi Zen Hei"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    f.setPixelSize(qMax(1, qRound(points * device->logicalDpiY() / 72.0)));
    return f;
}

// One cell as a line shows it: numbers as the lists show them.
QString cellText(const ReportCell &cell) { return cell.text; }

class Layout
{
public:
    Layout(QPainter &painter, QPrinter *printer)
        : m_painter(painter)
        , m_printer(printer)
    {
        const QPaintDevice *device = painter.device();
        m_width = printer ? printer->pageLayout().paintRectPixels(printer->resolution()).width() : device->width();
        m_height = printer ? printer->pageLayout().paintRectPixels(printer->resolution()).height() : device->height();
        // A narrow roll takes a smaller type so that a label and its figure share a line.
        const double widthMm = m_width * 25.4 / device->logicalDpiX();
        const double points = qBound(7.0, widthMm / 7.0, 11.0);
        m_normal = font(device, points, false);
        m_bold = font(device, points, true);
        m_title = font(device, points * 1.3, true);
    }

    // A line of text wrapped on the width, with an optional figure flush right on its last line.
    void line(const QString &text, const QString &figure = {}, const QFont *f = nullptr, double indent = 0)
    {
        const QFont &use = f ? *f : m_normal;
        m_painter.setFont(use);
        const QFontMetricsF metrics(use, m_painter.device());
        const double figureWidth = figure.isEmpty() ? 0.0 : metrics.horizontalAdvance(figure) + metrics.averageCharWidth();
        const QRectF room(indent, 0, qMax(1.0, m_width - indent - figureWidth), 1e6);
        const QRectF needed = metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
        const double height = qMax(needed.height(), metrics.height());
        place(height);
        m_painter.drawText(QRectF(indent, m_y, room.width(), height), Qt::TextWordWrap | Qt::AlignLeft, text);
        if (!figure.isEmpty()) {
            m_painter.drawText(QRectF(0, m_y + height - metrics.height(), m_width, metrics.height()),
                               Qt::AlignRight, figure);
        }
        m_y += height;
    }

    void rule()
    {
        place(m_normal.pixelSize() * 0.8);
        const double mid = m_y + m_normal.pixelSize() * 0.4;
        m_painter.drawLine(QPointF(0, mid), QPointF(m_width, mid));
        m_y += m_normal.pixelSize() * 0.8;
    }

    void section(const ReportSection &s)
    {
        rule();
        line(s.title, {}, &m_bold);
        if (s.header.isEmpty()) {
            for (const auto &row : s.rows)
                line(row.empty() ? QString() : cellText(row.front()), row.size() > 1 ? cellText(row.at(1)) : QString());
            return;
        }
        if (s.rows.empty()) {
            line(u"无"_s);
            return;
        }
        // Rows of a table: the short cells on one line, a long last text (what changed) below.
        const bool detailed = s.header.last() == u"内容"_s;
        for (const auto &row : s.rows) {
            QStringList cells;
            const int shortCells = int(row.size()) - (detailed ? 1 : 0);
            for (int i = 0; i < shortCells; ++i) {
                if (!row.at(size_t(i)).text.isEmpty())
                    cells << cellText(row.at(size_t(i)));
            }
            if (detailed && row.size() >= 6) {
                // Time, operator, table or number, then the amount before and after.
                line(u"%1  %2  %3  %4 → %5"_s.arg(row[0].text, row[1].text, row[2].text, row[3].text, row[4].text));
                line(cellText(row.back()), {}, nullptr, m_normal.pixelSize());
            } else if (detailed) {
                line(cells.join(u"  "_s));
                line(cellText(row.back()), {}, nullptr, m_normal.pixelSize());
            } else {
                const QString last = cells.isEmpty() ? QString() : cells.takeLast();
                line(cells.join(u"  "_s), last);
            }
        }
    }

    const QFont &titleFont() const { return m_title; }
    double y() const { return m_y; }

private:
    void place(double height)
    {
        if (m_printer && m_y + height > m_height && m_y > 0) {
            m_printer->newPage();
            m_y = 0;
        }
    }

    QPainter &m_painter;
    QPrinter *m_printer;
    double m_width = 0, m_height = 0, m_y = 0;
    QFont m_normal, m_bold, m_title;
};

bool render(QPrinter &printer, const Document &document, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = u"打印机无法开始打印。"_s;
        return false;
    }
    Render(painter, &printer, document);
    painter.end();
    return true;
}

} // namespace

double Render(QPainter &painter, QPrinter *printer, const Document &document)
{
    Layout layout(painter, printer);
    for (int i = 0; i < document.heading.size(); ++i)
        layout.line(document.heading.at(i), {}, i == 1 ? &layout.titleFont() : nullptr);
    for (const ReportSection &s : document.sections)
        layout.section(s);
    layout.rule();
    return layout.y();
}

bool Print(const Document &document, QWidget *parent, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!Printing::useDefaultPrinter(printer)) {
        if (!Printing::choosePrinter(printer, parent)) {
            if (error)
                error->clear();
            return false;
        }
    } else if (printer.outputFormat() == QPrinter::NativeFormat) {
        // The receipt printer's own paper: its width is the width laid out on.
        const QPrinterInfo info(printer);
        if (!info.isNull() && info.defaultPageSize().isValid())
            printer.setPageSize(info.defaultPageSize());
    }
    printer.setDocName(document.heading.value(1));
    return render(printer, document, error);
}

bool SavePdf(const Document &document, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(document.heading.value(1));
    return render(printer, document, error);
}

} // namespace DayClosePrint
