#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back what a receipt printer in ESC/POS would print: the commands apart, the text
// decoded from GB18030 by iconv, an independent decoder.
namespace EscPosText {

struct Printed
{
    QList<QByteArray> commands; // each command with its parameters, in order
    QStringList lines;          // the text lines, decoded
    QList<int> widths;          // each line's width in columns: its GB18030 bytes
    QList<bool> bold;           // each line printed with ESC E 1 in force
    QList<int> linesBefore;     // for each command, the lines ended before it
};

// Fails the test, and returns what it read so far, on a byte sequence that is neither text nor a known command.
Printed read(const QByteArray &bytes);

} // namespace EscPosText
