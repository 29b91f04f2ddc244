#include "ScreenSize.h"

#include <QApplication>
#include <QDialog>
#include <QShowEvent>
#include <QFont>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// Fits its dialog as it is about to show, before QDialog centres it over its parent.
class DialogFitter : public QObject
{
public:
    explicit DialogFitter(QDialog *dialog)
        : QObject(dialog)
    {
        setObjectName(name());
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent() && !static_cast<QShowEvent *>(event)->spontaneous())
            fit(static_cast<QDialog *>(watched));
        return false;
    }

    static QString name() { return QStringLiteral("tavo-dialog-fitter"); }

private:
    static void fit(QDialog *dialog);
};

// What the window manager's frame and title bar take beside the dialog, before it has one.
QSize frameAllowance(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins m = handle->frameMargins();
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    return QSize(8, 36);
}

void DialogFitter::fit(QDialog *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        ScreenSize::Touch(b);
    // The layouts take in what changed since they last measured (texts, touch heights).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A scroll area asks for a screenful at most; while the dialog measures itself, each
    // asks for all of its content.
    std::vector<std::pair<QScrollArea *, QSize>> areas;
    for (QScrollArea *area : dialog->findChildren<QScrollArea *>()) {
        const QWidget *content = area->widget();
        if (!content || !area->widgetResizable() || !area->isVisibleTo(dialog))
            continue;
        const int frame = 2 * area->frameWidth();
        areas.emplace_back(area, area->minimumSize());
        area->setMinimumSize(content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(frame, frame));
    }
    const QSize want = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    for (const auto &[area, minimum] : areas)
        area->setMinimumSize(minimum);
    const QSize room = ScreenSize::Room(dialog).size() - frameAllowance(dialog);
    dialog->resize(want.boundedTo(room).expandedTo(dialog->minimumSize()));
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

QRect Room(const QWidget *window)
{
    if (!pretended().isEmpty())
        return QRect(QPoint(0, 0), pretended());
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen *screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), current());
}

void FitDialog(QDialog *dialog)
{
    if (!dialog->findChild<QObject *>(DialogFitter::name(), Qt::FindDirectChildrenOnly))
        new DialogFitter(dialog);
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
