#pragma once

#include "Money.h"

#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

// Moves values between controls (line edits and combo boxes) and members, with the
// framework's standard prompts when a text does not parse. On failure the prompt is shown,
// the focus goes to the offending control and false is returned.
namespace Dx {

// How a zero may be spelled. With LeadingZero a value of zero is taken only when its first
// non-blank character is "0", as the framework's own exchange did: "-0", "+0" and ".0" are
// refused.
enum class Zero { AnySpelling, LeadingZero };

bool readInt(QWidget *control, qint32 &value, Zero zero = Zero::AnySpelling);
bool readDouble(QWidget *control, double &value, Zero zero = Zero::AnySpelling);
// maxBytes counts bytes of the double-byte code page: a Chinese character counts two.
bool readText(QWidget *control, QString &value, int maxBytes = 255);

void writeInt(QWidget *control, qint32 value);
// Shortest form, up to 15 significant digits.
void writeDouble(QWidget *control, double value);
void writeText(QWidget *control, const QString &value);
// Writes text unless the control shows it already: a form rewritten after each order mostly
// shows what it showed, and each text set is laid out anew.
void showText(QWidget *control, const QString &text);
// Shows text for a stored value: while the text stays as shown, readDouble gives the value
// exactly, so a stored price never passes through its one-decimal text.
void showValue(QWidget *control, const QString &text, double value);

// The value a control holds, as readInt/readDouble would take it, without a prompt: false
// while the text does not parse (a live display then shows nothing).
bool peekInt(const QWidget *control, qint32 &value);
bool peekDouble(const QWidget *control, double &value);
// Cash typed into a box (counted at a close, a float): as the report shows it, or nothing
// while the box is empty, does not parse or holds less than nothing.
std::optional<double> peekCash(const QWidget *control);

// For a box that shows numbers: its text is drawn without shaping, which looks the same
// for digits and a point and is most of the cost of each text a form sets.
void numberFont(QWidget *control);

// Makes the edit refuse typing or pasting past maxBytes of the double-byte code page.
// A text set by the program is not cut: readText then refuses it with the prompt.
void limitBytes(QLineEdit *edit, int maxBytes);

// The pure parts, for callers that check a text without a control.
bool parseInt(const QString &text, qint32 &value, Zero zero = Zero::AnySpelling);
// A sum of money as every money box reads it (Money::parse), up to kMaxMagnitude.
constexpr double kMaxMagnitude = Money::kMaxMagnitude;
bool parseDouble(const QString &text, double &value, Zero zero = Zero::AnySpelling);
// A number a till takes: finite and at most kMaxMagnitude in size.
bool inRange(double value);
// Refuses a control's text with the prompt of readDouble ("请键入一个数。"); false.
bool refuseNumber(QWidget *control);
// Refuses a control's text with prompt, as the exchange does: focus to it, its text selected.
bool refuse(QWidget *control, const QString &prompt);
QString formatDouble(double value);
// The classic decimal-prefix conversion: blanks and a sign, then digits up to the first
// non-digit; text without a number counts as 0. Clamped to the 32-bit range.
qint32 decimalPrefix(const QString &text);
int byteLength(const QString &text);

// Text shown by a line edit or a combo box.
QString controlText(const QWidget *control);
void setControlText(QWidget *control, const QString &text);

} // namespace Dx
