#pragma once

#include <QFont>
#include <QSize>

class QDialog;
class QRect;
class QWidget;

// Sizes that follow the screen: text grows from about 12 px on 1024 x 768 to 16 px on
// 1920 x 1080, and from 1366 x 768 up the buttons a finger presses are at least 40 px high.
namespace ScreenSize {

// The text size, in pixels, for a screen of this size.
int FontPixels(const QSize &screen);
// The least height of a button pressed by touch on this screen; 0 below 1366 x 768.
int TouchHeight(const QSize &screen);

// Sets the program's text size for this screen; widgets built afterwards follow it.
void Apply(const QSize &screen);
// The screen the program is on: the one given, unless a test pretends another.
QSize Of(const QSize &screen);
// Tests lay the program out for a screen of this size (an empty size: the real one).
void Pretend(const QSize &screen);
// The screen last applied (1024 x 768 until one is).
QSize Current();
// A width laid out for 12 px text, grown with the text of the current screen.
int Scaled(int pixels);
// Gives a button the touch height of the current screen.
void Touch(QWidget *button);
// Where a window may lie on the screen it opens on (that of its parent): the screen's
// available area, or the pretended screen's whole.
QRect Room(const QWidget *window);
// Sizes a dialog from its content and its screen each time it is shown: every push button
// gets the touch height, the dialog the size its layout asks for with the whole content of
// its scroll areas, no larger than the room left beside the window's frame. Only what a
// screen too small for it cannot hold is left to scroll.
void FitDialog(QDialog *dialog);
// The font grown by factor, whether it is set in pixels (as the screen's text is) or in points.
QFont Larger(QFont font, double factor);

} // namespace ScreenSize
