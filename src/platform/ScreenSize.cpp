#include "ScreenSize.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QSize &current()
{
    static QSize size(1024, 768);
    return size;
}

// 12 px at the small end to 16 px at the large end, in each direction; the tighter wins.
double step(int value, int small, int large)
{
    return 12.0 + 4.0 * double(std::clamp(value, small, large) - small) / double(large - small);
}

} // namespace

namespace ScreenSize {

int FontPixels(const QSize &screen)
{
    return int(std::lround(std::min(step(screen.width(), 1024, 1920), step(screen.height(), 768, 1080))));
}

int TouchHeight(const QSize &screen) { return screen.width() >= 1366 && screen.height() >= 768 ? 40 : 0; }

void Apply(const QSize &screen)
{
    current() = screen;
    QFont font = QApplication::font();
    font.setPixelSize(FontPixels(screen));
    QApplication::setFont(font);
}

QSize Current() { return current(); }

namespace {
QSize &pretended()
{
    static QSize size;
    return size;
}
} // namespace

QSize Of(const QSize &screen) { return pretended().isEmpty() ? screen : pretended(); }

void Pretend(const QSize &screen) { pretended() = screen; }

int Scaled(int pixels) { return int(std::lround(pixels * FontPixels(current()) / 12.0)); }

void Touch(QWidget *button)
{
    if (const int h = TouchHeight(current()))
        button->setMinimumHeight(std::max(button->minimumHeight(), h));
}

QFont Larger(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace ScreenSize
