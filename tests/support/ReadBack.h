#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a workbook back with a reader that shares no code with tavo, run as a separate
// process: xlrd or Spreadsheet::ParseExcel for .xls, openpyxl for .xlsx.
namespace ReadBack {

enum class Reader { Xlrd, ParseExcel, Openpyxl };

// One cell as the reader saw it.
struct Cell
{
    enum class Kind { Empty, Text, Number, Other };
    Kind kind = Kind::Empty;
    QString text;   // a text cell's text, else the reader's text of the value
    double number = 0.0;
    QString format; // a number cell's number format
};

struct Sheet
{
    QString name;
    // Text cells as read, empty cells as empty texts, trailing empty cells dropped; a cell
    // that is not text reads as "<not text: value>".
    QList<QStringList> rows;
    // Every cell with its kind, row by row, trailing empty cells dropped.
    QList<QList<Cell>> cells;
    // The rows as a spreadsheet shows them: number cells in their format ("0.0" with one
    // decimal, "0" whole); a number in any other format reads as "<format f: value>".
    QList<QStringList> shown() const;
};

struct Book
{
    QList<Sheet> sheets;
    // What the reader said on its error channel (warnings about the file's structure).
    QString warnings;
    // For xlrd: "ok" when the string index of the .xls points where it should.
    QString extsst;
};

// Fills *book, or returns the reader's error text.
QString read(const QString &path, Reader reader, Book *book);

// The first bytes of the file say its format: "xls" (OLE2), "xlsx" (zip) or "".
QString formatOf(const QString &path);

// Trailing empty cells dropped, as read() gives rows.
QStringList trimmed(QStringList row);

} // namespace ReadBack
