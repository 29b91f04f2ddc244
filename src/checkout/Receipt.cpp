#include "Receipt.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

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

} // namespace

QFont font(const QPaintDevice *device)
{
    // Later families fill in where "宋体" is not installed, without relying on a global
    // font substitution.
    QFont f;
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"WenQuanYi Zen Hei"_s, u"WenQuanYi Micro Hei"_s,
                   u"Noto Sans CJK SC"_s});
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    // The height is the cell's (ascent plus descent), not the em's: scale from a probe.
    constexpr int probe = 1000;
    f.setPixelSize(probe);
    const double cell = QFontMetricsF(f, device).height();
    const double target = kFontHeight * device->logicalDpiY() / 1000.0;
    f.setPixelSize(qMax(1, qRound(probe * target / cell)));
    return f;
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
    text(kLeft, 650, u"收银员："_s + content.cashier);
    text(kLeft, 850, content.time);
    rule(1200);
    for (int c = 0; c < 3 && c < content.headers.size(); ++c)
        text(columnX[c], 1400, content.headers.at(c));
    for (int i = 0; i < n; ++i) {
        const QStringList &row = content.rows.at(i);
        for (int c = 0; c < 3 && c < row.size(); ++c)
            text(columnX[c], 1600 + kRowStep * i, row.at(c));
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

} // namespace Receipt
