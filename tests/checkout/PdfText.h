#pragma once

#include <QList>
#include <QString>

// Reads a PDF back with poppler's pdftotext, as an independent reader of what was printed.
namespace PdfText {

struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax; // points from the top-left of the page
};

// The words of the first page with their boxes (pdftotext -bbox); words split at spaces.
QList<Word> words(const QString &pdf);
// The first page as laid-out text (pdftotext -layout).
QString layout(const QString &pdf);
// Number of pages (pdfinfo).
int pages(const QString &pdf);

} // namespace PdfText
