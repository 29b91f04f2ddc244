#include "Receipt.h"

#include "EscPos.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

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

// The roll's layout, walked once to measure it and once for each page to draw (painter
// set). On pages of a fixed height no line is split between two: one that would be starts
// the next page.
class RollWalk
{
public:
    RollWalk(const Content &c, const QPaintDevice *device, double width, double pageHeight, int page, QPainter *painter)
        : m_c(c)
        , m_device(device)
        , m_width(width)
        , m_lines(pageHeight, painter ? page : -1)
        , m_painter(painter)
        , m_mm(device->logicalDpiY() / 25.4)
        , m_body(Printing::withCell(Printing::faces(true), device, Printing::kRollCellMm))
        , m_title(Printing::withCell(Printing::faces(true), device, Printing::kRollTitleCellMm))
        , m_gap(2.0 * m_mm)
    {
    }

    double run()
    {
        space(1.0);
        block(m_title, m_c.shopName, Qt::AlignHCenter);
        if (m_c.reprint)
            block(m_body, u"【补打】"_s, Qt::AlignHCenter);
        space(0.8);
        if (m_c.table.isEmpty())
            block(m_body, u"单号："_s + m_c.number, Qt::AlignLeft);
        else
            pair(u"桌号："_s + m_c.table, u"单号："_s + m_c.number);
        rule();
        items();
        rule();
        pair(m_c.rows.isEmpty() ? u"总金额"_s : m_c.rows.last().value(0), totalOf(m_c) + u" 元"_s);
        pair(u"应付："_s, m_c.due + u" 元"_s);
        pair(u"实收："_s, m_c.paid + u" 元"_s);
        pair(u"找零："_s, m_c.change + u" 元"_s);
        rule();
        block(m_body, u"收银员："_s + m_c.cashier, Qt::AlignLeft);
        block(m_body, u"时间："_s + m_c.time, Qt::AlignLeft);
        if (!m_c.phone.isEmpty())
            block(m_body, u"联系电话："_s + m_c.phone, Qt::AlignLeft);
        if (!m_c.web.isEmpty()) {
            block(m_body, u"欢迎登录鹿鸣小吃网"_s, Qt::AlignLeft);
            block(m_body, m_c.web, Qt::AlignLeft);
        }
        space(3.0);
        return m_lines.length();
    }

private:
    double lineHeight(const QFont &f) const { return QFontMetricsF(f, m_device).height() + 0.5 * m_mm; }
    double advance(const QFont &f, const QString &s) const { return QFontMetricsF(f, m_device).horizontalAdvance(s); }

    QStringList wrap(const QFont &f, const QString &text, double width) const
    {
        return Printing::wrap(f, m_device, text, width);
    }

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
        for (const QString &line : wrap(f, text, m_width)) {
            startLine(lineHeight(f));
            put(f, 0, m_width, line, align);
        }
    }

    // Left and right on one line; when they do not fit together the left one wraps above.
    void pair(const QString &left, const QString &right)
    {
        if (advance(m_body, left) + m_gap + advance(m_body, right) <= m_width) {
            startLine(lineHeight(m_body));
            put(m_body, 0, m_width, left, Qt::AlignLeft);
            put(m_body, 0, m_width, right, Qt::AlignRight);
            return;
        }
        block(m_body, left, Qt::AlignLeft);
        startLine(lineHeight(m_body));
        put(m_body, 0, m_width, right, Qt::AlignRight);
    }

    void space(double mm) { m_lines.space(mm * m_mm); }

    void rule()
    {
        startLine(1.8 * m_mm);
        if (m_lineVisible) {
            // Thermal paper has no red: the rules are black.
            const double y = m_lineTop + 0.8 * m_mm;
            m_painter->setPen(QPen(Qt::black, 0.25 * m_mm));
            m_painter->drawLine(QPointF(0, y), QPointF(m_width, y));
        }
    }

    // Columns: the name wraps in what the numbers leave; the numbers keep their columns.
    void items()
    {
        const QString qtyHead = m_c.headers.value(2, u"数量"_s) + u"×"_s + m_c.headers.value(1, u"单价"_s);
        const QString amountHead = u"金额"_s;
        double qtyWidth = advance(m_body, qtyHead);
        double amountWidth = advance(m_body, amountHead);
        const qsizetype n = itemCount(m_c);
        for (qsizetype i = 0; i < n; ++i) {
            qtyWidth = std::max(qtyWidth, advance(m_body, qtyTimesPrice(m_c.rows.at(i))));
            amountWidth = std::max(amountWidth, advance(m_body, m_c.amounts.value(i)));
        }
        const double nameWidth = std::max(2.0 * advance(m_body, u"菜"_s), m_width - qtyWidth - amountWidth - 2 * m_gap);
        const double amountX = m_width - amountWidth;
        const double qtyX = amountX - m_gap - qtyWidth;
        auto row = [&](const QString &name, const QString &qty, const QString &amount) {
            const QStringList lines = wrap(m_body, name, nameWidth);
            for (qsizetype l = 0; l < lines.size(); ++l) {
                startLine(lineHeight(m_body));
                put(m_body, 0, nameWidth, lines.at(l), Qt::AlignLeft);
                if (l == 0) {
                    put(m_body, qtyX, qtyWidth, qty, Qt::AlignRight);
                    put(m_body, amountX, amountWidth, amount, Qt::AlignRight);
                }
            }
        };
        row(m_c.headers.value(0, u"品种"_s), qtyHead, amountHead);
        for (qsizetype i = 0; i < n; ++i)
            row(m_c.rows.at(i).value(0), qtyTimesPrice(m_c.rows.at(i)), m_c.amounts.value(i));
    }

    const Content &m_c;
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
    const int below = kRowStep * n;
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
    text(kSumX, 2150 + below, u"实收："_s + content.paid + u" 元"_s);
    text(kSumX, 2350 + below, u"找零："_s + content.change + u" 元"_s);
    text(kSumX, 2750 + below, u"联系电话："_s + content.phone);
    // A shop without a web address gets no invitation to one.
    if (!content.web.isEmpty()) {
        text(kSumX, 2950 + below, u"欢迎登录鹿鸣小吃网"_s);
        text(kSumX, 3150 + below, content.web);
    }
    painter.restore();
}

double rollLength(const Content &content, const QPaintDevice *device, double width, double pageHeight)
{
    return RollWalk(content, device, width, pageHeight, 0, nullptr).run();
}

void drawRoll(QPainter &painter, const Content &content, double width, double pageHeight, int page)
{
    painter.save();
    RollWalk(content, painter.device(), width, pageHeight, page, &painter).run();
    painter.restore();
}

void writeEscPos(CEscPos &out, const Content &content)
{
    using Align = CEscPos::Align;
    out.SetAlign(Align::Centre);
    out.SetBold(true);
    out.SetLarge(true);
    out.Text(content.shopName);
    out.SetLarge(false);
    if (content.reprint)
        out.Text(u"【补打】"_s);
    out.SetAlign(Align::Left);
    if (content.table.isEmpty())
        out.Text(u"单号："_s + content.number);
    else
        out.Pair(u"桌号："_s + content.table, u"单号："_s + content.number);
    out.Rule();

    const QString qtyHead = content.headers.value(2, u"数量"_s) + u"×"_s + content.headers.value(1, u"单价"_s);
    const QString amountHead = u"金额"_s;
    int qtyWidth = CEscPos::Width(qtyHead);
    int amountWidth = CEscPos::Width(amountHead);
    const qsizetype n = itemCount(content);
    for (qsizetype i = 0; i < n; ++i) {
        qtyWidth = std::max(qtyWidth, CEscPos::Width(qtyTimesPrice(content.rows.at(i))));
        amountWidth = std::max(amountWidth, CEscPos::Width(content.amounts.value(i)));
    }
    const int nameWidth = std::max(4, out.Columns() - qtyWidth - amountWidth - 2);
    auto row = [&](const QString &name, const QString &qty, const QString &amount) {
        out.Row({{name, nameWidth, Align::Left},
                 {QString(), 1, Align::Left},
                 {qty, qtyWidth, Align::Right},
                 {QString(), 1, Align::Left},
                 {amount, amountWidth, Align::Right}});
    };
    row(content.headers.value(0, u"品种"_s), qtyHead, amountHead);
    for (qsizetype i = 0; i < n; ++i)
        row(content.rows.at(i).value(0), qtyTimesPrice(content.rows.at(i)), content.amounts.value(i));
    out.Rule();

    out.Pair(content.rows.isEmpty() ? u"总金额"_s : content.rows.last().value(0), totalOf(content) + u" 元"_s);
    out.Pair(u"应付："_s, content.due + u" 元"_s);
    out.Pair(u"实收："_s, content.paid + u" 元"_s);
    out.Pair(u"找零："_s, content.change + u" 元"_s);
    out.Rule();
    out.SetBold(false);
    out.Text(u"收银员："_s + content.cashier);
    out.Text(u"时间："_s + content.time);
    if (!content.phone.isEmpty())
        out.Text(u"联系电话："_s + content.phone);
    if (!content.web.isEmpty()) {
        out.Text(u"欢迎登录鹿鸣小吃网"_s);
        out.Text(content.web);
    }
}

} // namespace Receipt
