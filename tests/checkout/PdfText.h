#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

// Reads a PDF back with poppler's pdftotext, as an independent reader of what was printed.
namespace PdfText {

struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax; // points from the top-left of the page
};

// The words of a page (the first by default) with their boxes (pdftotext -bbox); words split
// at spaces.
QList<Word> words(const QString &pdf, int page = 1);
// A page as laid-out text (pdftotext -layout).
QString layout(const QString &pdf, int page = 1);
// Width and height of the first page in points (pdfinfo).
QSizeF pageSize(const QString &pdf);
// The first word that a guest could not read on a receipt roll pageWidth points wide: one
// less than 2.5 mm high, or outside the margin (points, give or take slack) that the printer
// does not print on, described; empty when there is none.
QString unreadableWord(const QList<Word> &words, double pageWidth, double margin, double slack);
// Number of pages (pdfinfo).
int pages(const QString &pdf);

} // namespace PdfText
