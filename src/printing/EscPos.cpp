#include "EscPos.h"

#include <QStringEncoder>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

constexpr char kEsc = 0x1b;
constexpr char kFs = 0x1c;
constexpr char kGs = 0x1d;

QByteArray seq(std::initializer_list<char> bytes) { return QByteArray(bytes.begin(), qsizetype(bytes.size())); }

// Qt's GB18030 comes from ICU; its substitution for what it cannot encode is '?' only
// when asked, so characters go one by one.
QByteArray encodeChar(const QString &ch)
{
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(ch);
    if (encoder.hasError() || bytes.isEmpty())
        return QByteArrayLiteral("?");
    return bytes;
}

// The characters of a text, a surrogate pair kept together.
QStringList characters(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << QString(text.at(i));
        }
    }
    return out;
}

int charWidth(const QString &ch) { return std::min<int>(2, int(encodeChar(ch).size())); }

// Where a line may break between two characters: after a blank, and beside a Chinese
// character, except before closing or after opening punctuation; never inside a run of
// one-column characters (a figure, a time, a word).
bool breakBetween(const QString &a, const QString &b)
{
    static const QString closing = u"，。、；：？！）】》”’)]}:;,.%"_s;
    static const QString opening = u"（【《“‘([{"_s;
    if (a == u" "_s)
        return true;
    if (b == u" "_s || closing.contains(b) || opening.contains(a))
        return false;
    return charWidth(a) > 1 || charWidth(b) > 1;
}

QString pad(const QString &text, int width, CEscPos::Align align)
{
    const int room = std::max(0, width - CEscPos::Width(text));
    switch (align) {
    case CEscPos::Align::Left:
        return text + QString(room, QLatin1Char(' '));
    case CEscPos::Align::Right:
        return QString(room, QLatin1Char(' ')) + text;
    case CEscPos::Align::Centre:
        return QString(room / 2, QLatin1Char(' ')) + text + QString(room - room / 2, QLatin1Char(' '));
    }
    return text;
}

} // namespace

CEscPos::CEscPos(int columns)
    : m_columns(std::max(8, columns))
{
}

int CEscPos::ColumnsFor(double printableWidthMm) { return std::max(8, int(printableWidthMm * 8.0 / 12.0 + 1e-6)); }

int CEscPos::Width(const QString &text)
{
    int width = 0;
    for (const QString &ch : characters(text))
        width += charWidth(ch);
    return width;
}

QByteArray CEscPos::Encode(const QString &text)
{
    QByteArray out;
    for (const QString &ch : characters(text))
        out += encodeChar(ch);
    return out;
}

QStringList CEscPos::Wrap(const QString &text, int width)
{
    const QStringList chars = characters(text);
    QStringList pieces;
    qsizetype start = 0; // of the line being filled
    while (start < chars.size()) {
        int used = 0;
        bool printed = false;     // the line holds more than blanks
        qsizetype end = start;    // one past the last character that fits
        qsizetype lastBreak = -1; // where the line may end, the next one starting there
        for (; end < chars.size(); ++end) {
            const int w = charWidth(chars.at(end));
            if (used + w > width && end > start)
                break;
            used += w;
            printed = printed || chars.at(end) != u" "_s;
            if (printed && end + 1 < chars.size() && breakBetween(chars.at(end), chars.at(end + 1)))
                lastBreak = end + 1;
        }
        // A run of figures or letters stays whole unless it is wider than the line itself.
        const qsizetype cut = end < chars.size() && lastBreak > start ? lastBreak : end;
        QString piece = chars.mid(start, cut - start).join(QString());
        while (piece.endsWith(QLatin1Char(' ')))
            piece.chop(1);
        pieces << piece;
        start = cut;
        while (start < chars.size() && chars.at(start) == u" "_s)
            ++start;
    }
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}

CEscPos &CEscPos::Init()
{
    m_bytes += seq({kEsc, '@'});
    m_bytes += seq({kFs, '&'});
    m_large = false;
    return *this;
}

CEscPos &CEscPos::SetAlign(Align align)
{
    const char n = align == Align::Left ? 0 : align == Align::Centre ? 1 : 2;
    m_bytes += seq({kEsc, 'a', n});
    return *this;
}

CEscPos &CEscPos::SetBold(bool on)
{
    m_bytes += seq({kEsc, 'E', char(on ? 1 : 0)});
    return *this;
}

CEscPos &CEscPos::SetLarge(bool on)
{
    m_bytes += seq({kGs, '!', char(on ? 0x11 : 0x00)});
    // Chinese characters have their own size command in the Chinese mode.
    m_bytes += seq({kFs, '!', char(on ? 0x0c : 0x00)});
    m_large = on;
    return *this;
}

void CEscPos::line(const QString &text)
{
    m_bytes += Encode(text);
    m_bytes += '\n';
}

CEscPos &CEscPos::Text(const QString &text)
{
    for (const QString &piece : text.split(QLatin1Char('\n')))
        for (const QString &part : Wrap(piece, lineColumns()))
            line(part);
    return *this;
}

CEscPos &CEscPos::Row(const QList<Cell> &cells)
{
    QList<QStringList> pieces;
    qsizetype lines = 1;
    for (const Cell &cell : cells) {
        const QStringList p = cell.align == Align::Left ? Wrap(cell.text, std::max(1, cell.width)) : QStringList{cell.text};
        lines = std::max(lines, p.size());
        pieces << p;
    }
    for (qsizetype l = 0; l < lines; ++l) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += pad(pieces.at(c).value(l), cells.at(c).width, cells.at(c).align);
        // Trailing blanks cost nothing on paper but a line's worth of bytes.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        line(text);
    }
    return *this;
}

CEscPos &CEscPos::Pair(const QString &left, const QString &right)
{
    const int columns = lineColumns();
    const int rightWidth = std::min(Width(right), columns);
    if (Width(left) + 1 + rightWidth <= columns) {
        line(pad(left, columns - rightWidth, Align::Left) + right);
        return *this;
    }
    const QStringList leftLines = Wrap(left, columns);
    for (qsizetype i = 0; i + 1 < leftLines.size(); ++i)
        line(leftLines.at(i));
    const QString last = leftLines.last();
    if (Width(last) + 1 + rightWidth <= columns)
        line(pad(last, columns - rightWidth, Align::Left) + right);
    else {
        line(last);
        line(pad(right, columns, Align::Right));
    }
    return *this;
}

CEscPos &CEscPos::Rule()
{
    line(QString(lineColumns(), QLatin1Char('-')));
    return *this;
}

CEscPos &CEscPos::Feed(int lines)
{
    m_bytes += seq({kEsc, 'd', char(std::clamp(lines, 0, 255))});
    return *this;
}

CEscPos &CEscPos::DrawerPulse()
{
    m_bytes += seq({kEsc, 'p', 0, 25, char(250)});
    return *this;
}

CEscPos &CEscPos::FeedAndCut()
{
    m_bytes += seq({kGs, 'V', 66, 0});
    return *this;
}
