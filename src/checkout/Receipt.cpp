#include "Receipt.h"

#include "EscPos.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace Receipt {

namespace {

constexpr int kFontHeight = 110;
constexpr int kLeft = 200;
constexpr int kPriceX = 1050;
constexpr int kQtyX = 1550;
constexpr int kRuleEnd = 1500;
constexpr int kSumX = 300;
constexpr int kRowStep = 200;
// What the receipt adds to the shop's layout: the table and order number in the free line
// under the shop name, and each row's amount right of the quantities.
constexpr int kOrderLineY = 450;
constexpr int kAmountX = 2050;
constexpr int kColumnGap = 40;

QString qtyTimesPrice(const QStringList &row)
{
    const QString qty = row.value(2);
    return qty.isEmpty() ? QString() : qty + u"×"_s + row.value(1);
}

// The items of the receipt: every row but the totals row.
qsizetype itemCount(const Content &c) { return std::max<qsizetype>(0, c.rows.size() - 1); }
QString totalOf(const Content &c) { return c.amounts.isEmpty() ? QString() : c.amounts.last(); }

// Where the roll receipt's lines go: paper, or ESC/POS text. Widths are in the sink's own
// units (device units, columns).
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void title(const QString &text) = 0; // large, centred
    virtual void centred(const QString &text) = 0;
    virtual void text(const QString &text) = 0; // left, wrapped
    // Left and right on one line; when they do not fit together the left one wraps above.
    virtual void pair(const QString &left, const QString &right) = 0;
    virtual void rule() = 0;
    // Room on paper; an ESC/POS job feeds its own.
    virtual void space(double mm) { Q_UNUSED(mm); }

    virtual double width(const QString &text) const = 0;
    virtual double lineWidth() const = 0;
    virtual double gap() const = 0;
    // One row of the items: the name wraps in its column, the numbers stay on its first line.
    virtual void item(const QString &name, const QString &qty, const QString &amount, double nameWidth,
                      double qtyWidth, double amountWidth) = 0;
};

// Columns: the name wraps in what the numbers leave; the numbers keep their columns.
void items(const Content &c, Sink &out)
{
    const QString qtyHead = c.headers.value(2, u"数量"_s) + u"×"_s + c.headers.value(1, u"单价"_s);
    const QString amountHead = u"金额"_s;
    double qtyWidth = out.width(qtyHead);
    double amountWidth = out.width(amountHead);
    const qsizetype n = itemCount(c);
    for (qsizetype i = 0; i < n; ++i) {
        qtyWidth = std::max(qtyWidth, out.width(qtyTimesPrice(c.rows.at(i))));
        amountWidth = std::max(amountWidth, out.width(c.amounts.value(i)));
    }
    const double nameWidth =
        std::max(2.0 * out.width(u"菜"_s), out.lineWidth() - qtyWidth - amountWidth - 2 * out.gap());
    out.item(c.headers.value(0, u"品种"_s), qtyHead, amountHead, nameWidth, qtyWidth, amountWidth);
    for (qsizetype i = 0; i < n; ++i)
        out.item(c.rows.at(i).value(0), qtyTimesPrice(c.rows.at(i)), c.amounts.value(i), nameWidth, qtyWidth,
                 amountWidth);
}

// The roll receipt's lines, the same on paper and in ESC/POS.
void lay(const Content &c, Sink &out)
{
    out.space(1.0);
    out.title(c.shopName);
    if (c.reprint)
        out.centred(u"【补打】"_s);
    out.space(0.8);
    if (c.table.isEmpty())
        out.text(u"单号："_s + c.number);
    else
        out.pair(u"桌号："_s + c.table, u"单号："_s + c.number);
    out.rule();
    items(c, out);
    out.rule();
    out.pair(c.rows.isEmpty() ? u"总金额"_s : c.rows.last().value(0), totalOf(c) + u" 元"_s);
    out.pair(u"应付："_s, c.due + u" 元"_s);
    if (c.tenders.isEmpty()) {
        out.pair(u"实收："_s, c.paid + u" 元"_s);
        out.pair(u"找零："_s, c.change + u" 元"_s);
    }
    for (const QString &tender : c.tenders)
        out.text(tender);
    out.rule();
    out.text(u"收银员："_s + c.cashier);
    out.text(u"时间："_s + c.time);
    if (!c.reprintTime.isEmpty())
        out.text(u"补打时间："_s + c.reprintTime);
    if (!c.phone.isEmpty())
        out.text(u"联系电话："_s + c.phone);
    if (!c.welcome.isEmpty())
        out.text(c.welcome);
    if (!c.web.isEmpty())
        out.text(c.web);
    out.space(3.0);
}

// The roll on paper, walked once to measure it and once for each page to draw (painter
// set). On pages of a fixed height no line is split between two: one that would be starts
// the next page.
class RollPaper : public Sink
{
public:
    RollPaper(const QPaintDevice *device, double width, double pageHeight, int page, QPainter *painter)
        : m_device(device)
        , m_width(width)
        , m_lines(pageHeight, painter ? page : -1)
        , m_painter(painter)
        , m_mm(device->logicalDpiY() / 25.4)
        , m_body(Printing::withCell(Printing::faces(true), device, Printing::kRollCellMm))
        , m_title(Printing::withCell(Printing::faces(true), device, Printing::kRollTitleCellMm))
        , m_gap(2.0 * m_mm)
    {
    }

    double run(const Content &c)
    {
        lay(c, *this);
        return m_lines.length();
    }

    void title(const QString &text) override { block(m_title, text, Qt::AlignHCenter); }
    void centred(const QString &text) override { block(m_body, text, Qt::AlignHCenter); }
    void text(const QString &text) override { block(m_body, text, Qt::AlignLeft); }

    void pair(const QString &left, const QString &right) override
    {
        if (advance(left) + m_gap + advance(right) <= m_width) {
            startLine(lineHeight(m_body));
            put(m_body, 0, m_width, left, Qt::AlignLeft);
            put(m_body, 0, m_width, right, Qt::AlignRight);
            return;
        }
        block(m_body, left, Qt::AlignLeft);
        startLine(lineHeight(m_body));
        put(m_body, 0, m_width, right, Qt::AlignRight);
    }

    void rule() override
    {
        startLine(1.8 * m_mm);
        if (m_lineVisible) {
            // Thermal paper has no red: the rules are black.
            const double y = m_lineTop + 0.8 * m_mm;
            m_painter->setPen(QPen(Qt::black, 0.25 * m_mm));
            m_painter->drawLine(QPointF(0, y), QPointF(m_width, y));
        }
    }

    void space(double mm) override { m_lines.space(mm * m_mm); }

    double width(const QString &text) const override { return advance(text); }
    double lineWidth() const override { return m_width; }
    double gap() const override { return m_gap; }

    void item(const QString &name, const QString &qty, const QString &amount, double nameWidth, double qtyWidth,
              double amountWidth) override
    {
        const double amountX = m_width - amountWidth;
        const double qtyX = amountX - m_gap - qtyWidth;
        const QStringList lines = Printing::wrap(m_body, m_device, name, nameWidth);
        for (qsizetype l = 0; l < lines.size(); ++l) {
            startLine(lineHeight(m_body));
            put(m_body, 0, nameWidth, lines.at(l), Qt::AlignLeft);
            if (l == 0) {
                put(m_body, qtyX, qtyWidth, qty, Qt::AlignRight);
                put(m_body, amountX, amountWidth, amount, Qt::AlignRight);
            }
        }
    }

private:
    double lineHeight(const QFont &f) const { return QFontMetricsF(f, m_device).height() + 0.5 * m_mm; }
    double advance(const QString &s) const { return QFontMetricsF(m_body, m_device).horizontalAdvance(s); }

    // Places the next line, h high, and makes it the one put() draws on.
    void startLine(double h)
    {
        m_lineVisible = m_lines.next(h) && m_painter;
        m_lineTop = m_lines.top();
    }

    void put(const QFont &f, double x, double w, const QString &s, Qt::Alignment align)
    {
        if (!m_lineVisible || s.isEmpty())
            return;
        m_painter->setFont(f);
        m_painter->setPen(Qt::black);
        const QFontMetricsF fm(f, m_device);
        double left = x;
        if (align & Qt::AlignRight)
            left = x + w - fm.horizontalAdvance(s);
        else if (align & Qt::AlignHCenter)
            left = x + (w - fm.horizontalAdvance(s)) / 2.0;
        m_painter->drawText(QPointF(left, m_lineTop + fm.ascent()), s);
    }

    void block(const QFont &f, const QString &text, Qt::Alignment align)
    {
        for (const QString &line : Printing::wrap(f, m_device, text, m_width)) {
            startLine(lineHeight(f));
            put(f, 0, m_width, line, align);
        }
    }

    const QPaintDevice *m_device;
    double m_width;
    Printing::Lines m_lines;
    QPainter *m_painter;
    bool m_lineVisible = false;
    double m_lineTop = 0;
    double m_mm;
    QFont m_body;
    QFont m_title;
    double m_gap;
};

// The roll as ESC/POS text in the printer's columns.
class EscPosLines : public Sink
{
public:
    explicit EscPosLines(CEscPos &out)
        : m_out(out)
    {
    }

    void title(const QString &text) override
    {
        align(CEscPos::Align::Centre);
        m_out.SetLarge(true);
        m_out.Text(text);
        m_out.SetLarge(false);
    }
    void centred(const QString &text) override
    {
        align(CEscPos::Align::Centre);
        m_out.Text(text);
    }
    void text(const QString &text) override
    {
        align(CEscPos::Align::Left);
        m_out.Text(text);
    }
    void pair(const QString &left, const QString &right) override
    {
        align(CEscPos::Align::Left);
        m_out.Pair(left, right);
    }
    void rule() override { m_out.Rule(); }

    double width(const QString &text) const override { return CEscPos::Width(text); }
    double lineWidth() const override { return m_out.Columns(); }
    double gap() const override { return 1; }

    void item(const QString &name, const QString &qty, const QString &amount, double nameWidth, double qtyWidth,
              double amountWidth) override
    {
        using Align = CEscPos::Align;
        m_out.Row({{name, int(nameWidth), Align::Left},
                   {QString(), 1, Align::Left},
                   {qty, int(qtyWidth), Align::Right},
                   {QString(), 1, Align::Left},
                   {amount, int(amountWidth), Align::Right}});
    }

private:
    // ESC a only where the alignment changes.
    void align(CEscPos::Align a)
    {
        if (m_align == a)
            return;
        m_out.SetAlign(a);
        m_align = a;
    }

    CEscPos &m_out;
    std::optional<CEscPos::Align> m_align;
};

} // namespace

Content testPage(const QString &shopName)
{
    Content c;
    c.shopName = shopName;
    c.cashier = u"测试"_s;
    c.time = u"打印测试页"_s;
    c.table = u"测试"_s;
    c.number = u"0"_s;
    c.headers = QStringList{u"品种"_s, u"单价"_s, u"数量"_s};
    c.rows = {{u"扁肉"_s, u"3.0"_s, u"2"_s},
              {u"很长的菜名会在本栏内换行而价钱留在原栏"_s, u"12.5"_s, u"1"_s},
              {u"折扣"_s, u"-1.0"_s, QString()},
              {u"总金额"_s, u"17.5元"_s, QString()}};
    c.amounts = {u"6.0"_s, u"12.5"_s, u"-1.0"_s, u"17.5"_s};
    c.due = u"17.5"_s;
    c.paid = u"20"_s;
    c.change = u"2.5"_s;
    return c;
}

QFont font(const QPaintDevice *device)
{
    // The height is the cell's (ascent plus descent), not the em's.
    return Printing::withCell(Printing::faces(true), device, kFontHeight * 25.4 / 1000.0);
}

void draw(QPainter &painter, const Content &content)
{
    const QPaintDevice *device = painter.device();
    const double sx = device->logicalDpiX() / 1000.0;
    const double sy = device->logicalDpiY() / 1000.0;

    painter.save();
    const QFont f = font(device);
    painter.setFont(f);
    const double ascent = QFontMetricsF(f, device).ascent();
    const QPen textPen(Qt::black);
    // Red rules one unit wide, but like a device-context pen never thinner than a device
    // pixel, so that they survive the preview's scaling.
    QPen rulePen(QColor(255, 0, 0), qMax(1.0, sx), Qt::SolidLine, Qt::FlatCap);
    rulePen.setCosmetic(true);

    auto text = [&](int x, int y, const QString &s) {
        if (s.isEmpty())
            return;
        painter.setPen(textPen);
        painter.drawText(QPointF(x * sx, y * sy + ascent), s);
    };
    auto rule = [&](int y) {
        painter.setPen(rulePen);
        painter.drawLine(QPointF(kLeft * sx, y * sy), QPointF(kRuleEnd * sx, y * sy));
    };

    const int n = int(content.rows.size());
    int below = kRowStep * n;
    const int columnX[3] = {kLeft, kPriceX, kQtyX};

    text(kLeft, 250, content.shopName);
    if (!content.table.isEmpty())
        text(kLeft, kOrderLineY, u"桌号："_s + content.table);
    text(kPriceX, kOrderLineY, u"单号："_s + content.number);
    if (content.reprint)
        text(kQtyX, kOrderLineY, u"【补打】"_s);
    text(kLeft, 650, u"收银员："_s + content.cashier);
    text(kLeft, 850, content.time);
    rule(1200);
    for (int c = 0; c < 3 && c < content.headers.size(); ++c)
        text(columnX[c], 1400, content.headers.at(c));
    text(kAmountX, 1400, u"金额"_s);
    for (int i = 0; i < n; ++i) {
        const QStringList &row = content.rows.at(i);
        // A name longer than its column is cut, marked so, before the price's column.
        const QString name = QFontMetricsF(f, device).elidedText(row.value(0), Qt::ElideRight,
                                                                 (kPriceX - kLeft - kColumnGap) * sx);
        text(kLeft, 1600 + kRowStep * i, name);
        for (int c = 1; c < 3 && c < row.size(); ++c)
            text(columnX[c], 1600 + kRowStep * i, row.at(c));
        // The totals row has its total in the price column already.
        if (i + 1 < n)
            text(kAmountX, 1600 + kRowStep * i, content.amounts.value(i));
    }
    rule(1750 + below);
    text(kSumX, 1950 + below, u"应付："_s + content.due + u" 元"_s);
    // Tenders take the place of 实收 and 找零, the lines under them moving down as needed.
    int tenderY = 2150 + below;
    if (content.tenders.isEmpty()) {
        text(kSumX, 2150 + below, u"实收："_s + content.paid + u" 元"_s);
        text(kSumX, 2350 + below, u"找零："_s + content.change + u" 元"_s);
        tenderY = 2550 + below;
    }
    for (const QString &tender : content.tenders) {
        text(kSumX, tenderY, tender);
        tenderY += kRowStep;
    }
    if (!content.reprintTime.isEmpty()) {
        text(kSumX, tenderY, u"补打时间："_s + content.reprintTime);
        tenderY += kRowStep;
    }
    const int more = std::max(0, tenderY - (2550 + below));
    below += more;
    text(kSumX, 2750 + below, u"联系电话："_s + content.phone);
    // A line the shop emptied is left out; the other keeps its place.
    if (!content.welcome.isEmpty())
        text(kSumX, 2950 + below, content.welcome);
    if (!content.web.isEmpty())
        text(kSumX, 3150 + below, content.web);
    painter.restore();
}

double rollLength(const Content &content, const QPaintDevice *device, double width, double pageHeight)
{
    return RollPaper(device, width, pageHeight, 0, nullptr).run(content);
}

void drawRoll(QPainter &painter, const Content &content, double width, double pageHeight, int page)
{
    painter.save();
    RollPaper(painter.device(), width, pageHeight, page, &painter).run(content);
    painter.restore();
}

void writeEscPos(CEscPos &out, const Content &content)
{
    // The receipt's one face is bold, on paper and here: on from the first line to the last,
    // off before the feed and cut.
    EscPosLines lines(out);
    out.SetBold(true);
    lay(content, lines);
    out.SetBold(false);
}

} // namespace Receipt
