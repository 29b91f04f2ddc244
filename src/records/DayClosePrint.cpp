#include "DayClosePrint.h"

#include "EscPos.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <limits>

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

// What changed is a long text of its own, below the short cells.
bool detailed(const ReportSection &s) { return s.header.last() == u"内容"_s; }

// What changed, field by field on a roll, else in one text.
QStringList changedFields(const std::vector<ReportCell> &row, bool narrow)
{
    return narrow ? row.back().text.split(u'；', Qt::SkipEmptyParts) : QStringList{row.back().text};
}

// Where the lines go: paper or ESC/POS.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void line(const Line &l) = 0;
    virtual void rule() = 0;
    // A roll: each field that changed on a line of its own rather than wrapped together.
    virtual bool narrow() const = 0;
    // A section with a header and rows: each row a line, its figure last.
    virtual void table(const ReportSection &s);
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
        out.table(s);
    }
}

// On paper a row is a text that wraps at its blanks, its figure at the right.
void Sink::table(const ReportSection &s)
{
    const bool withDetails = detailed(s);
    if (!withDetails) {
        // The header names the cells of the rows below; its last one the figure's.
        line({s.header.mid(0, s.header.size() - 1).join(u"  "_s), s.header.last()});
    }
    for (const auto &row : s.rows) {
        QStringList cells;
        const int shortCells = int(row.size()) - (withDetails ? 1 : 0);
        for (int i = 0; i < shortCells; ++i) {
            if (!row.at(size_t(i)).text.isEmpty())
                cells << row.at(size_t(i)).text;
        }
        if (withDetails) {
            // Time, operator, table or number, then the amount before and after; below it
            // what changed.
            line({row.size() >= 6 ? u"%1  %2  %3  %4 → %5"_s.arg(row[0].text, row[1].text, row[2].text, row[3].text,
                                                                   row[4].text)
                                  : cells.join(u"  "_s),
                  {}});
            for (const QString &field : changedFields(row, narrow()))
                line({field.trimmed(), {}, Style::Normal, true});
        } else {
            const QString last = cells.isEmpty() ? QString() : cells.takeLast();
            line({cells.join(u"  "_s), last});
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
        , m_pageHeight(pageHeight)
    {
    }

    double run(const Content &c)
    {
        m_lines.space(m_type.top);
        lay(c, *this);
        if (m_type.closingRule && closingRuleFits())
            rule();
        m_lines.space(bottomRoom());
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
    // The closing rule and the room after it stay on the report's last page: alone they
    // would make a blank page.
    bool closingRuleFits() const
    {
        if (m_pageHeight <= 0)
            return true;
        const double h = QFontMetricsF(m_type.normal, m_device).height() * 0.6;
        const double y = m_lines.length();
        const double used = y - std::floor(y / m_pageHeight) * m_pageHeight;
        return y > 0 && used > 1e-6 && used + h <= m_pageHeight + 1e-6;
    }

    // The room after the last line, within its page.
    double bottomRoom() const
    {
        if (m_pageHeight <= 0)
            return m_type.bottom;
        const double y = m_lines.length();
        const double used = y - std::floor(y / m_pageHeight) * m_pageHeight;
        return used > 1e-6 ? std::min(m_type.bottom, m_pageHeight - used) : 0.0;
    }

    const QPaintDevice *m_device;
    const Type &m_type;
    double m_width;
    Printing::Lines m_lines;
    QPainter *m_painter;
    double m_pageHeight;
};

// A table in the printer's columns: every cell whole in a column of its own, figures to the
// right. A row's columns share a line where they fit, else go on over further lines, those
// against the right edge; a header too wide for its column puts its unit ("(元)") below.
class EscPosTable
{
public:
    struct Column
    {
        QString header;
        int width = 0; // of its widest cell
        bool figure = false;
        bool name = false; // its cells hold Chinese text, which wraps anywhere
        int word = 0;      // its widest run of one-column characters, which does not

        void add(const QString &text)
        {
            width = std::max(width, CEscPos::Width(text));
            for (const QString &run : text.split(u' ', Qt::SkipEmptyParts)) {
                if (CEscPos::Width(run) > run.size())
                    name = true;
                else
                    word = std::max(word, CEscPos::Width(run));
            }
        }
    };

    EscPosTable(QList<Column> columns, int lineWidth)
        : m_columns(std::move(columns))
        , m_lineWidth(lineWidth)
    {
        choose();
    }

    // Each line of a row under its header, the units below the names.
    void header(CEscPos &out) const
    {
        for (qsizetype g = 0; g < m_lines.size(); ++g) {
            int depth = 0;
            for (int c : m_lines.at(g))
                depth = std::max(depth, int(headerLines(m_columns.at(c)).size()));
            for (int l = 0; l < depth; ++l) {
                QStringList texts;
                for (const Column &c : m_columns)
                    texts << headerLines(c).value(l);
                line(out, g, texts);
            }
        }
    }

    void row(CEscPos &out, const QStringList &texts) const
    {
        for (qsizetype g = 0; g < m_lines.size(); ++g)
            line(out, g, texts);
    }

private:
    // The cells of line g of a row.
    void line(CEscPos &out, qsizetype g, const QStringList &texts) const
    {
        const QList<int> &columns = m_lines.at(g);
        const int slack = std::max(0, m_lineWidth - lineWidth(columns));
        QList<CEscPos::Cell> cells;
        // Further lines of a row stand against the right edge, below the figures' place.
        if (g > 0 && slack > 0)
            cells.append({QString(), slack, CEscPos::Align::Left});
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const int c = columns.at(k);
            if (k > 0)
                cells.append({QString(), m_gap, CEscPos::Align::Left});
            int width = m_widths.at(c);
            // One line: its figure against the right edge.
            if (m_lines.size() == 1 && k + 1 == columns.size() && m_columns.at(c).figure)
                width += slack;
            cells.append({texts.value(c), width, m_columns.at(c).figure ? CEscPos::Align::Right : CEscPos::Align::Left});
        }
        out.Row(cells);
    }

    QStringList headerLines(const Column &c) const { return split(c.header, m_splitHeaders); }

    static QStringList split(const QString &header, bool splitUnit)
    {
        const qsizetype unit = header.indexOf(u'(');
        if (!splitUnit || unit <= 0)
            return {header};
        return {header.left(unit), header.mid(unit)};
    }

    int lineWidth(const QList<int> &line) const
    {
        int w = 0;
        for (int c : line)
            w += m_widths.at(c);
        return w + m_gap * int(std::max<qsizetype>(0, line.size() - 1));
    }

    // The columns on each line, packed in order.
    static QList<QList<int>> pack(const QList<int> &widths, int gap, int lineWidth)
    {
        QList<QList<int>> lines{{}};
        int used = 0;
        for (int c = 0; c < widths.size(); ++c) {
            if (!lines.last().isEmpty() && used + gap + widths.at(c) > lineWidth) {
                lines.append(QList<int>{});
                used = 0;
            }
            used += (lines.last().isEmpty() ? 0 : gap) + widths.at(c);
            lines.last() << c;
        }
        return lines;
    }

    // The fewest lines a row takes; at equal lines, wide gaps before a header's unit below
    // it, before narrow gaps, before a first column (a name) that wraps in less room.
    void choose()
    {
        int best = std::numeric_limits<int>::max();
        for (int shrink = 0; shrink < 2; ++shrink) {
            for (int narrowGap = 0; narrowGap < 2; ++narrowGap) {
                for (int splitUnit = 0; splitUnit < 2; ++splitUnit) {
                    const int gap = narrowGap ? 1 : 2;
                    QList<int> widths;
                    for (const Column &c : m_columns) {
                        int w = std::max(1, c.width);
                        for (const QString &piece : split(c.header, splitUnit))
                            w = std::max(w, CEscPos::Width(piece));
                        widths << std::min(w, m_lineWidth);
                    }
                    if (shrink) {
                        // Only a name wraps in its column; a time or a code stays whole.
                        if (m_columns.isEmpty() || !m_columns.first().name)
                            continue;
                        int others = 0;
                        for (qsizetype c = 1; c < widths.size(); ++c)
                            others += gap + widths.at(c);
                        int least = std::max(6, m_columns.first().word);
                        for (const QString &piece : split(m_columns.first().header, splitUnit))
                            least = std::max(least, CEscPos::Width(piece));
                        const int room = m_lineWidth - others;
                        if (room < least || room >= widths.first())
                            continue;
                        widths.first() = room;
                    }
                    const QList<QList<int>> lines = pack(widths, gap, m_lineWidth);
                    const int cost = int(lines.size()) * 8 + shrink * 4 + narrowGap * 2 + splitUnit;
                    if (cost < best) {
                        best = cost;
                        m_widths = widths;
                        m_lines = lines;
                        m_gap = gap;
                        m_splitHeaders = splitUnit;
                    }
                }
            }
        }
    }

    QList<Column> m_columns;
    int m_lineWidth;
    QList<int> m_widths;
    QList<QList<int>> m_lines;
    int m_gap = 2;
    bool m_splitHeaders = false;
};

class EscPosLines : public Sink
{
public:
    explicit EscPosLines(CEscPos &out)
        : m_out(out)
    {
    }

    // Columns that never break a figure, a time or a header, on 32 columns as on 48.
    void table(const ReportSection &s) override
    {
        m_out.SetAlign(CEscPos::Align::Left);
        m_out.SetBold(false);
        if (detailed(s)) {
            // Each change its own columns (it has no header): time, operator, table or
            // number, the amounts before and after; below it what changed.
            for (const auto &row : s.rows) {
                QStringList texts;
                QList<EscPosTable::Column> columns;
                for (size_t i = 0; i + 1 < row.size() && i < 3; ++i)
                    texts << row[i].text;
                if (row.size() >= 6)
                    texts << u"%1 → %2"_s.arg(row[3].text, row[4].text);
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    EscPosTable::Column column;
                    column.add(texts.at(i));
                    column.figure = i == 3;
                    columns << column;
                }
                EscPosTable(columns, m_out.Columns()).row(m_out, texts);
                for (const QString &field : changedFields(row, true))
                    line({field.trimmed(), {}, Style::Normal, true});
            }
            return;
        }
        QList<EscPosTable::Column> columns;
        for (qsizetype c = 0; c < s.header.size(); ++c) {
            EscPosTable::Column column;
            column.header = s.header.at(c);
            for (const auto &row : s.rows) {
                if (size_t(c) >= row.size())
                    continue;
                column.add(row[size_t(c)].text);
                column.figure = column.figure || row[size_t(c)].kind != ReportCell::Kind::Text;
            }
            columns << column;
        }
        const EscPosTable table(columns, m_out.Columns());
        table.header(m_out);
        for (const auto &row : s.rows) {
            QStringList texts;
            for (const ReportCell &cell : row)
                texts << cell.text;
            table.row(m_out, texts);
        }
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
