/*
 * Walks a receipt's byte stream once, splitting it into commands and raw text lines, and decodes
 * the text only after the walk. read() asks commandLength() how far each command reaches, so
 * parameter bytes are not taken for text. The lines go through one iconv process together, joined
 * by LF, and are split again on LF.
 */
#include "EscPosText.h"
#include "TestFail.h"

#include <QProcess>

#include <optional>

namespace EscPosText {

namespace {

QString decode(const QByteArray &gb18030)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    p.write(gb18030);
    // iconv reads until end of input, so without this the unlimited wait below would not end.
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        failTest(QString::asprintf("iconv could not read the text: %s", p.readAllStandardError().constData()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Length of the command at bytes[i] (ESC, FS or GS first), 0 when unknown.
int commandLength(const QByteArray &bytes, qsizetype i)
{
    const char a = bytes.at(i);
    // A lead byte at the very end is paired with 0, which matches no case and gives length 0.
    const char b = i + 1 < bytes.size() ? bytes.at(i + 1) : 0;
    if (a == 0x1b) {
        switch (b) {
        case '@': return 2;
        case 'a': case 'E': case 'd': case '!': return 3;
        case 'p': return 5;
        }
    } else if (a == 0x1c) {
        switch (b) {
        case '&': case '.': return 2;
        case '!': return 3;
        }
    } else if (a == 0x1d) {
        switch (b) {
        case '!': return 3;
        // Modes 65 and 66 carry one more parameter: 1d 56 42 00 is four bytes, 1d 56 00 three. If
        // the mode byte is cut off, 3 runs past the end and read() rejects it.
        case 'V': return i + 2 < bytes.size() && (bytes.at(i + 2) == 65 || bytes.at(i + 2) == 66) ? 4 : 3;
        }
    }
    return 0;
}

} // namespace

Printed read(const QByteArray &bytes)
{
    Printed out;
    QList<QByteArray> rawLines;
    QByteArray current;
    // Bold as the printer holds it: ESC E n sets it, ESC @ clears it; a line is bold when
    // its first character (or its LF) comes while bold is on.
    bool bold = false;
    // Unset until the line's first character; an empty line takes the state at its LF.
    std::optional<bool> lineBold;
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes.at(i);
        if (c == 0x1b || c == 0x1c || c == 0x1d) {
            const int n = commandLength(bytes, i);
            if (n == 0 || i + n > bytes.size()) {
                failTest(QString::asprintf("unknown command at byte %lld", qlonglong(i)));
                return out;
            }
            const QByteArray command = bytes.mid(i, n);
            if (command.startsWith("\x1b@"))
                bold = false;
            else if (command.startsWith("\x1b" "E"))
                bold = command.at(2) & 1;
            out.commands << command;
            // Counts ended lines only: a command after "AB\nCD" gets 1.
            out.linesBefore << int(rawLines.size());
            i += n;
        } else if (c == '\n') {
            rawLines << current;
            out.bold << lineBold.value_or(bold);
            lineBold.reset();
            current.clear();
            ++i;
        } else if (uchar(c) < 0x20) {
            failTest(QString::asprintf("control byte %d at %lld", int(uchar(c)), qlonglong(i)));
            return out;
        } else {
            if (!lineBold)
                lineBold = bold;
            current += c;
            ++i;
        }
    }
    // Text without a final LF still makes a line, while a final LF adds no empty one.
    if (!current.isEmpty()) {
        rawLines << current;
        out.bold << lineBold.value_or(bold);
    }
    for (const QByteArray &line : rawLines)
        out.widths << int(line.size());
    const QStringList decoded = decode(rawLines.join('\n')).split(QLatin1Char('\n'));
    // Splitting an empty string gives one empty entry; cutting to the raw count drops it when
    // nothing was printed.
    out.lines = decoded.mid(0, rawLines.size());
    return out;
}

} // namespace EscPosText
