#include "Money.h"

#include <QLocale>

#include <cmath>

namespace Money {

namespace {

// Full-width forms of the characters a number is written with.
QChar narrow(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0xFF0E: // ．
        return QLatin1Char('.');
    case 0xFF0B: // ＋
        return QLatin1Char('+');
    case 0xFF0D: // －
        return QLatin1Char('-');
    default:
        return c;
    }
}

} // namespace

bool parse(const QString &text, double &value)
{
    // trimmed() takes the ideographic space too.
    const QString trimmed = text.trimmed();
    QString plain;
    plain.reserve(trimmed.size());
    int digits = 0;
    int points = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = narrow(trimmed.at(i));
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.')) {
            if (++points > 1)
                return false;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (i != 0)
                return false;
        } else {
            return false;
        }
        plain.append(c);
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > kMaxMagnitude)
        return false;
    value = v;
    return true;
}

QString format(double value)
{
    static const QString zero = QStringLiteral("0.0");
    if (!std::isfinite(value))
        return QString::number(value, 'f', 1);
    const double size = std::fabs(value);
    // Less than a twentieth of a fen is nothing; past 10^14 a double holds no tenths.
    if (size < 1e-4)
        return zero;
    if (size >= 1e14)
        return QString::number(value, 'f', 1);
    // Whole amounts are most prices and totals.
    if (value == std::trunc(value))
        return QString::number(qint64(value)) + QStringLiteral(".0");
    // The decimal digits the value stands for: 15 significant ones (what a double holds
    // for sure), so the binary error below the last of them cannot move the tie.
    const int whole = int(std::floor(std::log10(size))) + 1;
    const QString digits = QString::number(size, 'f', qBound(2, 15 - whole, 18));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    qint64 tenths = digits.left(point).toLongLong() * 10 + (digits.at(point + 1).unicode() - u'0');
    if (digits.at(point + 2) >= QLatin1Char('5'))
        ++tenths;
    if (tenths == 0)
        return zero;
    const QString text = QString::number(tenths / 10) + QLatin1Char('.') + QChar(char16_t(u'0' + tenths % 10));
    return value < 0 ? QLatin1Char('-') + text : text;
}

double shown(double value) { return QLocale::c().toDouble(format(value)); }

} // namespace Money
