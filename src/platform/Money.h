#pragma once

#include <QString>

// How a sum of money is read from a box and shown. Every money box (amount paid, cash
// counted, a price, a deduction, an expense) reads by parse(), and every amount on a
// screen, a receipt, a list or a workbook is shown by format().
namespace Money {

// No till means more, either way.
constexpr double kMaxMagnitude = 1000000.0;

// Plain decimal notation: an optional sign, digits and at most one point, with blanks
// around it. Full-width digits, point and sign (as a Chinese input method in full-width
// mode types them) read as the characters they show. Anything else (letters, a comma,
// hex, an exponent, an infinity) is refused, and so is a size past kMaxMagnitude.
bool parse(const QString &text, double &value);

// One decimal, the tie rounded away from zero in decimal: the value is taken as the 15
// significant digits it stands for, so 7.05 (stored a shade below) shows 7.1 and 2.35 x 3
// shows 7.1 as well. A value that rounds to nothing shows "0.0", never "-0.0".
QString format(double value);

// The value format() shows: what a box stores when it is to keep what it showed.
double shown(double value);

} // namespace Money
