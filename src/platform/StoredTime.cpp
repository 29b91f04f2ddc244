#include "StoredTime.h"

namespace StoredTime {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The number written in n digits at [pos, pos + n) of text, or -1.
int digits(const QString &text, int pos, int n)
{
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

bool at(const QString &text, int pos, char16_t c) { return text.at(pos).unicode() == c; }

} // namespace

QString format(const QDateTime &time) { return time.toString(kFormat); }

// Read by hand: a year's list reads tens of thousands of these.
QDateTime parse(const QString &text)
{
    if (text.size() < 16 || !at(text, 4, u'-') || !at(text, 7, u'-') || !at(text, 10, u' ') || !at(text, 13, u':'))
        return {};
    const int year = digits(text, 0, 4); // -1 would be a valid year before Christ
    const QDate date(year, digits(text, 5, 2), digits(text, 8, 2));
    const QTime minutes(digits(text, 11, 2), digits(text, 14, 2));
    if (year < 0 || !date.isValid() || !minutes.isValid())
        return {};
    if (text.size() >= 19 && at(text, 16, u':')) {
        const QTime seconds(minutes.hour(), minutes.minute(), digits(text, 17, 2));
        if (seconds.isValid())
            return QDateTime(date, seconds);
    }
    return QDateTime(date, minutes);
}

QDateTime read(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return parse(format(value.toDateTime()));
    return parse(value.toString());
}

} // namespace StoredTime
