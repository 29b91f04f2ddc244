#pragma once

#include "DayClose.h"

#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QPrinter;
class QWidget;

// The day's close on paper: laid out on whatever width the printer's page has (a 58 or
// 80 mm receipt roll, or a sheet), line by line, wrapping what does not fit.
namespace DayClosePrint {

struct Document
{
    QStringList heading; // shop name, title, when printed
    std::vector<ReportSection> sections;
};

// Lays the document out on painter, width device pixels wide, starting a new page through
// printer (when given) where one is full. Returns the height used on the last page.
double Render(QPainter &painter, QPrinter *printer, const Document &document);

// Prints on the default printer at its default paper size, or on the one the person picks
// where there is no default. False when nothing was printed; *error says why (empty when
// the person cancelled).
bool Print(const Document &document, QWidget *parent, QString *error);

// Writes the document as a PDF file at path, on A4.
bool SavePdf(const Document &document, const QString &path, QString *error);

} // namespace DayClosePrint
