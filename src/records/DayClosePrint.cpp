#include "DayClosePrint.h"

#include "EscPos.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DayClosePrint {

namespace {

enum class Style { Normal, Bold, Title };

// One line of the report as written: a text that wraps, a figure flush right on its last
// line.
struct Line
{
    QString text;
    QString figure = {};
    Style style = Style::Normal;
    bool indent = false;
    bool centre = false;
};

// Where the lines go: paper or ESC/POS.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void line(const Line &l) = 0;
    virtual void rule() = 0;
    // A roll: each field that changed on a line of its own rather than wrapped together.
    virtual bool narrow() const = 0;
};

// The report's lines, the same on every paper and in ESC/POS.
void lay(const Content &c, Sink &out)
{
    for (int i = 0; i < c.heading.size(); ++i)
        out.line({c.heading.at(i), {}, i == 0 ? Style::Bold : i == 1 ? Style::Title : Style::Normal, false, i < 2});
    for (const ReportSection &s : c.sections) {
        out.rule();
        out.line({s.title, {}, Style::Bold});
        if (s.header.isEmpty()) {
            for (const auto &row : s.rows)
                out.line({row.empty() ? QString() : row.front().text, row.size() > 1 ? row.at(1).text : QString()});
            continue;
        }
        if (s.rows.empty()) {
            out.line({u"无"_s, {}});
            continue;
        }
        // What changed is a long text of its own, below the short cells.
        const bool detailed = s.header.last() == u"内容"_s;
        if (!detailed) {
            // The header names the cells of the rows below; its last one the figure's.
            out.line({s.header.mid(0, s.header.size() - 1).join(u"  "_s), s.header.last()});
        }
        for (const auto &row : s.rows) {
            QStringList cells;
            const int shortCells = int(row.size()) - (detailed ? 1 : 0);
            for (int i = 0; i < shortCells; ++i) {
                if (!row.at(size_t(i)).text.isEmpty())
                    cells << row.at(size_t(i)).text;
            }
            if (detailed) {
                // Time, operator, table or number, then the amount before and after; below
                // it what changed.
                out.line({row.size() >= 6 ? u"%1  %2  %3  %4 → %5"_s.arg(row[0].text, row[1].text, row[2].text,
                                                                          row[3].text, row[4].text)
                                          : cells.join(u"  "_s),
                          {}});
                const QStringList fields = out.narrow() ? row.back().text.split(u'；', Qt::SkipEmptyParts)
                                                        : QStringList{row.back().text};
                for (const QString &field : fields)
                    out.line({field.trimmed(), {}, Style::Normal, true});
            } else {
                const QString last = cells.isEmpty() ? QString() : cells.takeLast();
                out.line({cells.join(u"  "_s), last});
            }
        }
    }
}

// The type of one paper, in device units.
struct Type
{
    QFont normal, bold, title;
    double leading = 0; // between lines
    double gap = 0;     // between a text and its figure
    double indent = 0;
    double ruleWidth = 0;
    double top = 0, bottom = 0; // room before the first line and after the last
    bool closingRule = false;   // where the paper is torn or cut off after the report
    bool narrow = false;

    const QFont &font(Style s) const { return s == Style::Normal ? normal : s == Style::Bold ? bold : title; }

    // A roll's: the receipt's cell, whatever the width, so that the thermal print is readable.
    static Type roll(const QPaintDevice *device)
    {
        const double mm = device->logicalDpiY() / 25.4;
        Type t;
        t.normal = Printing::withCell(Printing::faces(false), device, Printing::kRollCellMm);
        t.bold = Printing::withCell(Printing::faces(true), device, Printing::kRollCellMm);
        t.title = Printing::withCell(Printing::faces(true), device, Printing::kRollTitleCellMm);
        t.leading = 0.5 * mm;
        t.gap = 2.0 * mm;
        t.indent = Printing::kRollCellMm * mm;
        t.ruleWidth = 0.25 * mm;
        t.top = 1.0 * mm;
        t.closingRule = true;
        t.narrow = true;
        // The cutter sits a little below the print head.
        t.bottom = 3.0 * mm;
        return t;
    }

    // A sheet's: 11 pt, as a printed list.
    static Type sheet(const QPaintDevice *device)
    {
        const auto sized = [device](bool bold, double points) {
            QFont f = Printing::faces(bold);
            f.setPixelSize(qMax(1, qRound(points * device->logicalDpiY() / 72.0)));
            return f;
        };
        const double mm = device->logicalDpiY() / 25.4;
        Type t;
        t.normal = sized(false, 11.0);
        t.bold = sized(true, 11.0);
        t.title = sized(true, 11.0 * 1.3);
        t.gap = 2.0 * mm;
        t.indent = t.normal.pixelSize();
        t.ruleWidth = 0.25 * mm;
        return t;
    }
};

// The report on paper width wide, on pages pageHeight high (0: one page as long as it is):
// measured (painter null) or one page of it drawn from the painter's origin.
class Paper : public Sink
{
public:
    Paper(const QPaintDevice *device, const Type &type, double width, double pageHeight, int page, QPainter *painter)
        : m_device(device)
        , m_type(type)
        , m_width(width)
        , m_lines(pageHeight, painter ? page : -1)
        , m_painter(painter)
    {
    }

    double run(const Content &c)
    {
        m_lines.space(m_type.top);
        lay(c, *this);
        if (m_type.closingRule)
            rule();
        m_lines.space(m_type.bottom);
        return m_lines.length();
    }

    int pages() const { return m_lines.pages(); }
    bool narrow() const override { return m_type.narrow; }

    void line(const Line &l) override
    {
        const QFont &f = m_type.font(l.style);
        const QFontMetricsF fm(f, m_device);
        const double indent = l.indent ? m_type.indent : 0.0;
        const double figureWidth = l.figure.isEmpty() ? 0.0 : fm.horizontalAdvance(l.figure) + m_type.gap;
        const QStringList lines = Printing::wrap(f, m_device, l.text, std::max(1.0, m_width - indent - figureWidth));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!m_lines.next(fm.height() + m_type.leading) || !m_painter)
                continue;
            m_painter->setFont(f);
            m_painter->setPen(Qt::black);
            const double baseline = m_lines.top() + fm.ascent();
            const double x = l.centre ? (m_width - fm.horizontalAdvance(lines.at(i))) / 2.0 : indent;
            m_painter->drawText(QPointF(x, baseline), lines.at(i));
            if (i + 1 == lines.size() && !l.figure.isEmpty())
                m_painter->drawText(QPointF(m_width - fm.horizontalAdvance(l.figure), baseline), l.figure);
        }
    }

    void rule() override
    {
        const double h = QFontMetricsF(m_type.normal, m_device).height() * 0.6;
        if (!m_lines.next(h) || !m_painter)
            return;
        m_painter->setPen(QPen(Qt::black, m_type.ruleWidth));
        m_painter->drawLine(QPointF(0, m_lines.top() + h / 2), QPointF(m_width, m_lines.top() + h / 2));
    }

private:
    const QPaintDevice *m_device;
    const Type &m_type;
    double m_width;
    Printing::Lines m_lines;
    QPainter *m_painter;
};

class EscPosLines : public Sink
{
public:
    explicit EscPosLines(CEscPos &out)
        : m_out(out)
    {
    }

    void line(const Line &l) override
    {
        m_out.SetAlign(l.centre ? CEscPos::Align::Centre : CEscPos::Align::Left);
        m_out.SetBold(l.style != Style::Normal);
        // Twice the size where the title fits a line so.
        const bool large = l.style == Style::Title && CEscPos::Width(l.text) <= m_out.Columns() / 2;
        if (large)
            m_out.SetLarge(true);
        const QString text = l.indent ? u"  "_s + l.text : l.text;
        if (l.figure.isEmpty())
            m_out.Text(text);
        else
            m_out.Pair(text, l.figure);
        if (large)
            m_out.SetLarge(false);
    }

    bool narrow() const override { return true; }

    void rule() override
    {
        m_out.SetAlign(CEscPos::Align::Left);
        m_out.SetBold(false);
        m_out.Rule();
    }

private:
    CEscPos &m_out;
};

} // namespace

double Document::rollLength(const QPaintDevice *device, double width, double pageHeight) const
{
    return Paper(device, Type::roll(device), width, pageHeight, 0, nullptr).run(m_content);
}

void Document::drawRoll(QPainter &painter, double width, double pageHeight, int page) const
{
    painter.save();
    Paper(painter.device(), Type::roll(painter.device()), width, pageHeight, page, &painter).run(m_content);
    painter.restore();
}

void Document::drawSheet(QPainter &painter) const
{
    QPaintDevice *device = painter.device();
    auto *printer = dynamic_cast<QPrinter *>(device);
    const QRectF area = printer ? QRectF(printer->pageLayout().paintRectPixels(printer->resolution()))
                                : QRectF(0, 0, device->width(), device->height());
    const Type type = Type::sheet(device);
    Paper measure(device, type, area.width(), area.height(), 0, nullptr);
    measure.run(m_content);
    const int pages = printer ? measure.pages() : 1;
    painter.save();
    for (int k = 0; k < pages; ++k) {
        if (k > 0)
            printer->newPage();
        Paper(device, type, area.width(), area.height(), k, &painter).run(m_content);
    }
    painter.restore();
}

void Document::writeEscPos(CEscPos &out) const
{
    EscPosLines lines(out);
    lay(m_content, lines);
    lines.rule();
}

bool SavePdf(const Content &content, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(content.heading.value(1));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = u"打印机无法开始打印。"_s;
        return false;
    }
    Document(content).drawSheet(painter);
    painter.end();
    return true;
}

} // namespace DayClosePrint
