#pragma once

#include "DayClose.h"
#include "Printing.h"

#include <QString>
#include <QStringList>

#include <vector>

class CEscPos;
class QPainter;
class QPaintDevice;

// The day's close on paper, line by line, wrapping what does not fit: on the receipt
// printer's roll (58 or 80 mm) in the receipt's type, on sheets, or as ESC/POS text.
namespace DayClosePrint {

struct Content
{
    QStringList heading; // shop name, title, when printed, by whom
    std::vector<ReportSection> sections;
};

// The report as the receipt printer prints it.
class Document : public Printing::Document
{
public:
    explicit Document(Content content)
        : m_content(std::move(content))
    {
    }
    double rollLength(const QPaintDevice *device, double width, double pageHeight) const override;
    void drawRoll(QPainter &painter, double width, double pageHeight, int page) const override;
    // On a printer's sheets (a job's or a preview's) a report longer than one goes on over
    // further sheets.
    void drawSheet(QPainter &painter) const override;
    void writeEscPos(CEscPos &out) const override;

private:
    Content m_content;
};

// Writes the report as a PDF file at path, on A4 sheets.
bool SavePdf(const Content &content, const QString &path, QString *error);

} // namespace DayClosePrint
