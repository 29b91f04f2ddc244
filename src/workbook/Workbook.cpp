/*
 * Collects sheets of cells in memory and saves them as a workbook in one of two formats. Save
 * drives the work: it fills a temporary file beside the target, syncs it to disk, sets its
 * permissions and renames it over the target, so an existing file stays as it was until the
 * rename. For xlsx, WriteXlsx first has CheckSheets test the sheets against the format's limits,
 * then passes the cells to libxlsxwriter. Both return an empty string when there is no problem.
 */
#include <xlsxwriter.h>

#include "Workbook.h"

#include "Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Makes the written bytes durable before the file takes the old one's place.
bool syncFile(const QString &path, QString *error)
{
    QFile f(path);
    // ReadWrite does not truncate, so the bytes already written stay. Reopening is enough, since
    // fsync works on the file and not just on what this handle wrote.
    if (!f.open(QIODevice::ReadWrite)) {
        *error = f.errorString();
        return false;
    }
    if (::fsync(f.handle()) != 0) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

} // namespace

// A count has no decimals, so 12.0 gives "12". WriteXlsx uses this text only to measure columns;
// the file gets the number itself.
QString CWorkbook::Cell::shown() const
{
    switch (kind) {
    case Kind::Amount:
        return Money::format(number);
    case Kind::Count:
        return QString::number(number, 'f', 0);
    case Kind::Text:
        break;
    }
    return text;
}

void CWorkbook::AddSheet(const QString &name, const std::vector<QStringList> &rows)
{
    std::vector<Row> cells;
    cells.reserve(rows.size());
    for (const QStringList &row : rows)
        cells.emplace_back(row.begin(), row.end());
    AddCells(name, std::move(cells));
}

// Takes the sheet as it comes; a duplicate name or too many rows is found only by CheckSheets.
void CWorkbook::AddCells(const QString &name, std::vector<Row> rows)
{
    m_sheets.push_back({name, std::move(rows)});
}

// Returns the first problem found. The row and column limits come from the caller because they
// belong to the file format.
QString CWorkbook::CheckSheets(int maxRows, int maxColumns) const
{
    QSet<QString> names;
    for (const Sheet &sheet : m_sheets) {
        if (sheet.name.isEmpty() || sheet.name.size() > kMaxSheetName)
            return QStringLiteral("工作表名称“%1”不可用：须为1到%2个字符").arg(sheet.name).arg(kMaxSheetName);
        for (QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'}) {
            if (sheet.name.contains(c))
                return QStringLiteral("工作表名称“%1”不可用：不能含有%2").arg(sheet.name, QString(c));
        }
        // Names are compared in lower case, so "Data" and "DATA" count as duplicates, as they do
        // in Excel.
        if (names.contains(sheet.name.toLower()))
            return QStringLiteral("工作表名称“%1”重复").arg(sheet.name);
        names.insert(sheet.name.toLower());
        if (int(sheet.rows.size()) > maxRows)
            return QStringLiteral("工作表“%1”有%2行，超过此文件格式的%3行上限")
                .arg(sheet.name)
                .arg(sheet.rows.size())
                .arg(maxRows);
        for (const Row &row : sheet.rows) {
            if (row.size() > size_t(maxColumns))
                return QStringLiteral("工作表“%1”有%2列，超过此文件格式的%3列上限")
                    .arg(sheet.name)
                    .arg(row.size())
                    .arg(maxColumns);
            for (const Cell &cell : row) {
                // Numbers are exempt because their text is not what gets written.
                if (!cell.isNumber() && cell.text.size() > kMaxTextLength)
                    return QStringLiteral("工作表“%1”中有超过%2个字符的单元格").arg(sheet.name).arg(kMaxTextLength);
            }
        }
    }
    return {};
}

QString CWorkbook::WriteXlsx(const QString &path) const
{
    // The most rows and columns an xlsx sheet can hold. Passing this check also keeps r and c
    // within range for the casts to lxw_row_t and lxw_col_t.
    const QString problem = CheckSheets(1048576, 16384);
    if (!problem.isEmpty())
        return problem;

    lxw_workbook_options options{};
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return QStringLiteral("无法生成工作簿文件");
    lxw_format *text = workbook_add_format(book);
    // "@" is the spreadsheet's text format: an entry such as 007 keeps its zeros even when it is
    // typed again.
    format_set_num_format(text, "@");
    lxw_format *header = workbook_add_format(book);
    format_set_num_format(header, "@");
    format_set_bold(header);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, kAmountFormat);
    lxw_format *count = workbook_add_format(book);
    format_set_num_format(count, kCountFormat);

    // The first error ends the loops over cells and columns, but control still reaches the close
    // at the end.
    lxw_error failed = LXW_NO_ERROR;
    for (const Sheet &sheet : m_sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        if (!ws) {
            // This return skips the close further down, so the book has to be closed here.
            workbook_close(book);
            return QStringLiteral("工作表名称“%1”不可用").arg(sheet.name);
        }
        std::vector<int> widths;
        for (size_t r = 0; r < sheet.rows.size() && failed == LXW_NO_ERROR; ++r) {
            const Row &row = sheet.rows[r];
            // Rows may differ in length; widths grows to the longest one.
            if (widths.size() < row.size())
                widths.resize(row.size(), 0);
            for (size_t c = 0; c < row.size() && failed == LXW_NO_ERROR; ++c) {
                const Cell &cell = row[c];
                int w = 0;
                // Characters from U+1100 up, Chinese among them, count as two columns: "编号A"
                // measures 5.
                for (QChar ch : cell.shown())
                    w += ch.unicode() >= 0x1100 ? 2 : 1;
                widths[c] = std::max(widths[c], w);
                if (cell.isNumber()) {
                    failed = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number,
                                                    cell.kind == Cell::Kind::Amount ? amount : count);
                    continue;
                }
                // An empty text is an empty cell.
                if (cell.text.isEmpty())
                    continue;
                // The first row is taken as the heading, and its texts are set in bold.
                failed = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(),
                                                r == 0 ? header : text);
            }
        }
        // Two columns of padding, kept within 6 to 60: a measure of 5 gives 7, 1 gives 6 and 100
        // gives 60.
        for (size_t c = 0; c < widths.size() && failed == LXW_NO_ERROR; ++c)
            failed = worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr);
    }
    // Closing writes the file, and frees the workbook even after a failure.
    const lxw_error closed = workbook_close(book);
    // An error from a cell or column is reported ahead of one from closing, as it came first.
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        return QStringLiteral("写入文件时出错：%1").arg(QString::fromUtf8(lxw_strerror(failed != LXW_NO_ERROR ? failed : closed)));
    return {};
}

CWorkbook::Result CWorkbook::Save(const QString &path, Format format) const
{
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    if (!QFileInfo(dir).isDir())
        return {Status::Failed, QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(dir))};

    // Hidden beside the target, so that the final move stays on one file system.
    QTemporaryFile temp(dir + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // From here on, each early return lets the destructor of temp delete the unfinished file.
    if (!temp.open())
        return {Status::Failed, QStringLiteral("无法在%1中写文件：%2").arg(QDir::toNativeSeparators(dir), temp.errorString())};
    const QString tempPath = temp.fileName();

    QString error;
    if (format == Format::Xls) {
        const QByteArray bytes = XlsBytes(&error);
        // Empty bytes mean failure, with the reason in error.
        if (bytes.isEmpty())
            return {Status::Failed, error};
        // write may only fill Qt's buffer; the flush brings out errors such as a full disk while
        // they can still be reported.
        if (temp.write(bytes) != bytes.size() || !temp.flush())
            return {Status::Failed, QStringLiteral("写入文件时出错：%1").arg(temp.errorString())};
        temp.close();
    } else {
        // The library opens the path by itself, so this handle is closed first. Closing a
        // QTemporaryFile does not delete it.
        temp.close();
        error = WriteXlsx(tempPath);
        if (!error.isEmpty())
            return {Status::Failed, error};
    }
    if (!syncFile(tempPath, &error))
        return {Status::Failed, QStringLiteral("写入文件时出错：%1").arg(error)};

    // A replaced file keeps its permissions; a new one is readable by all, as files are.
    if (target.exists() && target.isFile())
        QFile::setPermissions(tempPath, QFile::permissions(path));
    else
        QFile::setPermissions(tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther);

    // POSIX rename replaces an existing target in one step, whereas QFile::rename refuses to
    // overwrite.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read at once, before another call can change it.
        const QString why = systemError(errno);
        // CannotReplace tells the caller that something already stood at the path.
        return {target.exists() ? Status::CannotReplace : Status::Failed,
                QStringLiteral("无法保存到%1：%2").arg(QDir::toNativeSeparators(path), why)};
    }
    temp.setAutoRemove(false);
    return {Status::Written, {}};
}
