#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A workbook of text sheets, saved as an Excel 97-2003 file (BIFF8 records in an OLE2
// compound document, our own writer) or as an Excel 2007 file. Every cell holds the text
// it was given, as data: nothing in it is ever parsed or run.
class CWorkbook
{
public:
    enum class Format { Xls, Xlsx };

    struct Sheet
    {
        QString name;
        std::vector<QStringList> rows; // the first row is the header
    };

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

    void AddSheet(const QString &name, std::vector<QStringList> rows);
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
