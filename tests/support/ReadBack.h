#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a workbook back with a reader that shares no code with tavo, run as a separate
// process: xlrd or Spreadsheet::ParseExcel for .xls, openpyxl for .xlsx.
namespace ReadBack {

enum class Reader { Xlrd, ParseExcel, Openpyxl };

struct Sheet
{
    QString name;
    // Text cells as read, empty cells as empty texts, trailing empty cells dropped; a cell
    // that is not text reads as "<not text: value>".
    QList<QStringList> rows;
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
