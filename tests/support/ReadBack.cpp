/*
 * Runs an outside reader script on a workbook and turns the JSON it prints into a Book. read()
 * picks the script, waits for it and parses its output, building each row twice: as plain texts in
 * rows and as typed cells in cells. shown() later works from the typed cells alone, and both paths
 * end in trimmed(), so their rows compare directly with expected lists. formatOf() stands apart
 * and looks only at the leading bytes of a file.
 */
#include "ReadBack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace ReadBack {

QStringList trimmed(QStringList row)
{
    // Only the tail goes: "a", "", "b", "", "" becomes "a", "", "b", so the gap keeps "b" in its
    // column. A row of empty texts ends up empty.
    while (!row.isEmpty() && row.constLast().isEmpty())
        row.removeLast();
    return row;
}

QString read(const QString &path, Reader reader, Book *book)
{
    const QString dir = QStringLiteral(TAVO_SUPPORT_DIR);
    QString program;
    QStringList args;
    switch (reader) {
    case Reader::Xlrd:
        program = dir + QStringLiteral("/read_workbook.py");
        args << QStringLiteral("xlrd") << path;
        break;
    case Reader::Openpyxl:
        program = dir + QStringLiteral("/read_workbook.py");
        args << QStringLiteral("openpyxl") << path;
        break;
    case Reader::ParseExcel:
        program = dir + QStringLiteral("/read_xls.pl");
        args << path;
        break;
    }
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so errorString() tells a missing script
    // from one that ran past the 60 seconds.
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, err);

    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError)
        return QStringLiteral("unreadable output: %1").arg(parse.errorString());
    *book = Book();
    // A reader can exit with 0 and still have complained. The book is replaced only from here on,
    // so a failed read leaves the caller's as it was.
    book->warnings = err;
    book->extsst = doc.object().value(QStringLiteral("extsst")).toString();
    for (const QJsonValue &s : doc.object().value(QStringLiteral("sheets")).toArray()) {
        Sheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const QJsonValue &r : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList row;
            QList<Cell> cells;
            for (const QJsonValue &value : r.toArray()) {
                Cell cell;
                // A JSON string is a text cell, null an empty one, and an object carries any other
                // value.
                if (value.isString()) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = value.toString();
                    row << cell.text;
                } else if (value.isNull()) {
                    row << QString();
                } else {
                    const QJsonObject o = value.toObject();
                    cell.text = o.value(QStringLiteral("value")).toString();
                    cell.kind = o.contains(QStringLiteral("number")) ? Cell::Kind::Number : Cell::Kind::Other;
                    cell.number = o.value(QStringLiteral("number")).toDouble();
                    cell.format = o.value(QStringLiteral("format")).toString();
                    row << QStringLiteral("<not text: %1>").arg(cell.text);
                }
                cells << cell;
            }
            // Trimmed by kind, not by text: a trailing text cell holding "" stays here but is
            // dropped from rows, so the two can differ in length.
            while (!cells.isEmpty() && cells.constLast().kind == Cell::Kind::Empty)
                cells.removeLast();
            sheet.rows << trimmed(row);
            sheet.cells << cells;
        }
        book->sheets << sheet;
    }
    return {};
}

QList<QStringList> Sheet::shown() const
{
    QList<QStringList> out;
    for (const QList<Cell> &row : cells) {
        QStringList texts;
        for (const Cell &c : row) {
            // With the value 12, format "0.0" gives "12.0" and "0" gives "12".
            if (c.kind != Cell::Kind::Number)
                texts << c.text;
            else if (c.format == QStringLiteral("0.0"))
                texts << QString::number(c.number, 'f', 1);
            else if (c.format == QStringLiteral("0"))
                texts << QString::number(c.number, 'f', 0);
            else
                texts << QStringLiteral("<format %1: %2>").arg(c.format, c.text);
        }
        out << trimmed(texts);
    }
    return out;
}

QString formatOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file shorter than a signature gives fewer bytes and matches neither.
    const QByteArray head = f.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return QStringLiteral("xls");
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("xlsx");
    return {};
}

} // namespace ReadBack
