#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A workbook of sheets, saved as an Excel 97-2003 file (BIFF8 records in an OLE2 compound
// document, our own writer) or as an Excel 2007 file. A text cell holds the text it was
// given, as data: nothing in it is ever parsed or run. Amounts and counts are number cells
// with a number format, so that they show as on the page and a spreadsheet can add them up.
class CWorkbook
{
public:
    enum class Format { Xls, Xlsx };

    struct Cell
    {
        enum class Kind { Text, Amount, Count };
        Cell() = default;
        Cell(const QString &t)
            : text(t)
        {
        }
        Cell(const char16_t *t)
            : text(QString::fromUtf16(t))
        {
        }
        // Shown with one decimal ("0.0").
        static Cell amount(double value) { return Cell(Kind::Amount, value); }
        // Shown as a whole number ("0").
        static Cell count(qint64 value) { return Cell(Kind::Count, double(value)); }

        bool isNumber() const { return kind != Kind::Text; }
        // What a spreadsheet shows: the text, or the number in its format.
        QString shown() const;

        Kind kind = Kind::Text;
        double number = 0.0;
        QString text; // an empty text is an empty cell

    private:
        Cell(Kind k, double v)
            : kind(k)
            , number(v)
        {
        }
    };
    using Row = std::vector<Cell>;

    struct Sheet
    {
        QString name;
        std::vector<Row> rows; // the first row is the header
    };

    // The number formats of amount and count cells.
    static constexpr const char *kAmountFormat = "0.0";
    static constexpr const char *kCountFormat = "0";

    enum class Status {
        Written,       // the file at the path is the new workbook
        CannotReplace, // the workbook was made, but the file at the path could not be replaced
        Failed,        // the workbook could not be made; error says why
    };
    struct Result
    {
        Status status = Status::Failed;
        QString error;
    };

    // A sheet of text cells only.
    void AddSheet(const QString &name, const std::vector<QStringList> &rows);
    void AddCells(const QString &name, std::vector<Row> rows);
    const std::vector<Sheet> &Sheets() const { return m_sheets; }

    // Writes the workbook to a temporary file beside path and moves it onto path only once
    // it is whole and on disk, so that on any failure the file at path stays as it was.
    Result Save(const QString &path, Format format) const;

    // The bytes of the .xls file; empty, with *error set, when the sheets do not fit it.
    QByteArray XlsBytes(QString *error) const;

    // Limits of the .xls format.
    static constexpr int kXlsMaxRows = 65536;
    static constexpr int kXlsMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;
    static constexpr int kMaxSheetName = 31;

private:
    QString CheckSheets(int maxRows, int maxColumns) const;
    QString WriteXlsx(const QString &path) const;

    std::vector<Sheet> m_sheets;
};
