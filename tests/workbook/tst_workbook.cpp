/*
 * Saves workbooks with CWorkbook::Save in both formats and checks what ends up on disk. The
 * successful cases are read back through ReadBack, whose readers are not part of the writer, and
 * compared cell by cell with what was put in. The refused and failing cases start from a file
 * already in place and check that its bytes survive. Qt Test runs a slot once per row of the table
 * filled by its _data partner, and QFETCH picks the values up by column name. Books and temporary
 * folders are local to a run, so the tests share no state.
 */
#include "FileSizeLimit.h"
#include "ReadBack.h"
#include "TestEnv.h"
#include "Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ReadBack::Reader;

// The enums travel through the test tables as QVariant values, so addColumn and QFETCH need them
// registered. The declarations must stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(CWorkbook::Format)
Q_DECLARE_METATYPE(ReadBack::Reader)
Q_DECLARE_METATYPE(CWorkbook::Status)

namespace {

// Texts that a writer could mangle: Chinese, quotes and SQL, brackets, Latin-1 letters
// (written one byte each), characters beyond the basic plane, an empty cell between two.
std::vector<QStringList> trickyRows()
{
    // The cells of the last row check that leading and trailing spaces survive and that texts
    // which look like numbers come back with the same characters.
    return {
        {u"名称"_s, u"内容"_s, u"备注"_s},
        {u"引号"_s, u"O'Brien \"q\""_s, u"'); drop table 主体表; --"_s},
        {u"括号"_s, u"[营业额]]"_s, u"a]b"_s},
        {u"Latin"_s, u"café crème"_s, u"×÷"_s},
        {u"表情"_s, u"😀 Ünïcödé"_s, u"𠀀"_s},
        {u"空格"_s, QString(), u"右边"_s},
        {u"  前后空格  "_s, u"0.0"_s, u"-3.0"_s},
    };
}

// Long texts that span the 8224-byte records of the string table, in both encodings, and
// enough distinct texts to need many of them and many index buckets.
std::vector<QStringList> longRows()
{
    // At two bytes a character, 5000 Chinese letters take 10000 bytes and 20000 take 40000; 9000
    // Latin ones take 9000 at one byte each. So each of the three overflows a record, and the
    // closing "end" shows that the tail of the longest one was not lost.
    std::vector<QStringList> rows{{u"序号"_s, u"文字"_s}};
    rows.push_back({u"1"_s, QString(5000, QChar(u'营'))});
    rows.push_back({u"2"_s, QString(9000, QChar(u'x'))});
    rows.push_back({u"3"_s, QString(20000, QChar(u'支')) + u"end"_s});
    // Each pass adds two new texts, such as "4" and "第4行 row 4", which makes nearly 3000 distinct
    // entries.
    for (int i = 4; i < 1500; ++i)
        rows.push_back({QString::number(i), u"第%1行 row %1"_s.arg(i)});
    return rows;
}

// One small table, one of awkward texts and one of long texts. failureKeepsTheOldFile relies on
// this book being large: a shrunken one might fit under its size limit and no longer fail.
CWorkbook sampleBook()
{
    CWorkbook book;
    book.AddSheet(u"营业额统计表"_s, {{u"序号"_s, u"日期"_s, u"营业额"_s, u"扁肉"_s},
                                      {u"1"_s, u"2024-03-01"_s, u"12.5"_s, u"3.0"_s},
                                      {u"合计"_s, QString(), u"12.5"_s, u"3.0"_s}});
    book.AddSheet(u"支出统计表"_s, trickyRows());
    book.AddSheet(u"利润统计表"_s, longRows());
    return book;
}

// Reduces a row to its plain texts in column order, so it can be compared with the string lists a
// reader returns.
QStringList textsOf(const CWorkbook::Row &row)
{
    QStringList texts;
    for (const CWorkbook::Cell &cell : row)
        texts << cell.text;
    return texts;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The callers
// compare with non-empty bytes, so a vanished file still fails the test.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY leaves only this helper: the failure is recorded but the calling test goes on.
// The file is closed on return, so its bytes are on disk before Save runs.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What is in the folder besides the expected entries: a temporary file left behind.
QStringList strays(const QString &dir, const QStringList &expected)
{
    // Hidden entries are included because a temporary file may have a name starting with a dot. An
    // expected entry that is missing is not reported here.
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

} // namespace

// Reads the file back, failing with the reader's own words.
#define READ_BACK(path, reader, book)                                   \
    do {                                                                \
        const QString readError = ReadBack::read(path, reader, &book);  \
        QVERIFY2(readError.isEmpty(), qPrintable(readError));           \
    } while (false)

// Slots ending in _data are not tests themselves; Qt Test calls them to fill the table of the slot
// with the same stem, so the two names must change together.
class tst_Workbook : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data();
    void readsBack();
    void numbersAreNumbers_data();
    void numbersAreNumbers();
    void stringTableSplits_data();
    void stringTableSplits();
    void refused_data();
    void refused();
    void replacesAWholeFile_data();
    void replacesAWholeFile();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
};

// The xls format is read by two independent readers, so a quirk that one of them tolerates can
// still be caught by the other.
void tst_Workbook::readsBack_data()
{
    QTest::addColumn<CWorkbook::Format>("format");
    QTest::addColumn<Reader>("reader");
    QTest::newRow("xls by xlrd") << CWorkbook::Format::Xls << Reader::Xlrd;
    QTest::newRow("xls by ParseExcel") << CWorkbook::Format::Xls << Reader::ParseExcel;
    QTest::newRow("xlsx by openpyxl") << CWorkbook::Format::Xlsx << Reader::Openpyxl;
}

// The file name ends in .bin, which says nothing of the format: Save must go by its argument, and
// formatOf must tell the two apart without help from the extension.
void tst_Workbook::readsBack()
{
    QFETCH(CWorkbook::Format, format);
    QFETCH(Reader, reader);
    QTemporaryDir dir;
    const CWorkbook book = sampleBook();
    const QString path = dir.filePath(u"三表.bin"_s);
    const CWorkbook::Result result = book.Save(path, format);
    // The error is compared ahead of the status so that a failed save prints its message, not just
    // a differing enum value.
    QCOMPARE(result.error, QString());
    QCOMPARE(result.status, CWorkbook::Status::Written);
    QCOMPARE(ReadBack::formatOf(path), format == CWorkbook::Format::Xls ? u"xls"_s : u"xlsx"_s);

    ReadBack::Book read;
    READ_BACK(path, reader, read);
    QCOMPARE(read.warnings, QString());
    if (reader == Reader::Xlrd)
        QCOMPARE(read.extsst, u"ok"_s);
    // The counts are compared before the loops. A mismatch ends the test here, so the indexing
    // below stays within both lists.
    QCOMPARE(read.sheets.size(), qsizetype(book.Sheets().size()));
    for (int s = 0; s < read.sheets.size(); ++s) {
        const CWorkbook::Sheet &written = book.Sheets()[size_t(s)];
        QCOMPARE(read.sheets[s].name, written.name);
        QCOMPARE(read.sheets[s].rows.size(), qsizetype(written.rows.size()));
        for (int r = 0; r < read.sheets[s].rows.size(); ++r)
            QCOMPARE(read.sheets[s].rows[r], ReadBack::trimmed(textsOf(written.rows[size_t(r)])));
    }
    QCOMPARE(strays(dir.path(), {u"三表.bin"_s}), QStringList());
}

void tst_Workbook::numbersAreNumbers_data()
{
    QTest::addColumn<CWorkbook::Format>("format");
    QTest::addColumn<Reader>("reader");
    QTest::newRow("xls by xlrd") << CWorkbook::Format::Xls << Reader::Xlrd;
    QTest::newRow("xlsx by openpyxl") << CWorkbook::Format::Xlsx << Reader::Openpyxl;
}

// Covers cells made with Cell::count and Cell::amount, which must arrive as numbers with their own
// display formats, while strings stay text even in the amount column.
void tst_Workbook::numbersAreNumbers()
{
    QFETCH(CWorkbook::Format, format);
    QFETCH(Reader, reader);
    using Cell = CWorkbook::Cell;
    // Amounts that binary fractions cannot hold exactly, a negative one, zero, large
    // ones; counts; a text that looks like a number stays text.
    const QList<double> amounts{0.1, 0.2, 12.34, -3.0, 0.0, 123456.7, 0.3};
    std::vector<CWorkbook::Row> rows{{u"序号"_s, u"日期"_s, u"金额"_s}};
    // The date has room for one digit only: seven amounts give 2024-03-01 to 2024-03-07, and a
    // tenth would give "2024-03-010".
    for (int i = 0; i < amounts.size(); ++i)
        rows.push_back({Cell::count(i + 1), u"2024-03-0%1"_s.arg(i + 1), Cell::amount(amounts[i])});
    rows.push_back({u"合计"_s, QString(), u"123.4"_s});
    CWorkbook book;
    book.AddCells(u"营业额统计表"_s, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"数.bin"_s);
    QCOMPARE(book.Save(path, format).status, CWorkbook::Status::Written);

    ReadBack::Book read;
    READ_BACK(path, reader, read);
    QCOMPARE(read.warnings, QString());
    QCOMPARE(read.sheets.size(), 1);
    const ReadBack::Sheet &sheet = read.sheets[0];
    // The two extra rows are the headings and the total, so amounts[i] is found in row i + 1.
    QCOMPARE(sheet.cells.size(), amounts.size() + 2);
    for (const ReadBack::Cell &c : sheet.cells[0])
        QCOMPARE(c.kind, ReadBack::Cell::Kind::Text);
    double sum = 0.0;
    for (int i = 0; i < amounts.size(); ++i) {
        const QList<ReadBack::Cell> &row = sheet.cells[i + 1];
        QCOMPARE(row.size(), 3);
        QCOMPARE(row[0].kind, ReadBack::Cell::Kind::Number);
        QCOMPARE(row[0].number, double(i + 1));
        QCOMPARE(row[0].format, u"0"_s);
        QCOMPARE(row[1].kind, ReadBack::Cell::Kind::Text);
        QCOMPARE(row[2].kind, ReadBack::Cell::Kind::Number);
        QCOMPARE(row[2].number, amounts[i]); // the same double, bit for bit
        QCOMPARE(row[2].format, u"0.0"_s);
        sum += row[2].number;
    }
    // The amounts add up to 123466.64, which shows as 123466.6 with one decimal.
    QCOMPARE(QString::number(sum, 'f', 1), u"123466.6"_s);
    QCOMPARE(sheet.cells.last()[2].kind, ReadBack::Cell::Kind::Text);
    QCOMPARE(sheet.shown()[1], (QStringList{u"1"_s, u"2024-03-01"_s, u"0.1"_s}));
    // Row 3 holds amounts[2]: the stored number is still 12.34, and only its display is cut to
    // 12.3 by the format "0.0".
    QCOMPARE(sheet.shown()[3], (QStringList{u"3"_s, u"2024-03-03"_s, u"12.3"_s}));
    QCOMPARE(sheet.shown()[4], (QStringList{u"4"_s, u"2024-03-04"_s, u"-3.0"_s}));
}

void tst_Workbook::stringTableSplits_data()
{
    // The first record of the string table holds 8224 bytes: 8 of counts, then a filler
    // text of n Latin characters with its 3-byte header. What is left for the next text
    // runs from 5 bytes down to none.
    QTest::addColumn<int>("filler");
    QTest::addColumn<QString>("next");
    // The next text needs a 3-byte header too. With n = 8211 two bytes are left and the header
    // does not fit; with 8210 it fits exactly, with no character after it; with 8209 one byte
    // remains, enough for a Latin character but only half a Chinese one. The long Chinese text is
    // 4200 characters, or 8400 bytes, so it cannot fit in a single record wherever it starts.
    for (int n = 8208; n <= 8213; ++n) {
        const QByteArray left = QByteArray::number(8224 - 11 - n);
        QTest::newRow(left + " bytes left, Chinese next") << n << u"统计报表中文"_s.repeated(700);
        QTest::newRow(left + " bytes left, Latin next") << n << u"latin"_s.repeated(900);
        QTest::newRow(left + " bytes left, short next") << n << u"合"_s;
    }
}

void tst_Workbook::stringTableSplits()
{
    QFETCH(int, filler);
    QFETCH(QString, next);
    CWorkbook book;
    // The filler must be the first text of the book, since the byte counts in the table assume it
    // opens the string table. The two short texts at the end, one per encoding, come out wrong if
    // the reader loses its place after the split.
    book.AddSheet(u"表"_s, {{QString(filler, QChar(u'a'))}, {next}, {u"after"_s}, {u"之后"_s}});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"split.xls"_s);
    QCOMPARE(book.Save(path, CWorkbook::Format::Xls).status, CWorkbook::Status::Written);

    ReadBack::Book read;
    READ_BACK(path, Reader::Xlrd, read);
    QCOMPARE(read.warnings, QString());
    QCOMPARE(read.extsst, u"ok"_s);
    QCOMPARE(read.sheets.size(), 1);
    QCOMPARE(read.sheets[0].rows,
             (QList<QStringList>{{QString(filler, QChar(u'a'))}, {next}, {u"after"_s}, {u"之后"_s}}));
}

// The size cases go exactly one past the limit, for example 65537 rows against 65536 or a
// 32-character name against 31. The error column holds a fragment to look for, not the whole
// message.
void tst_Workbook::refused_data()
{
    QTest::addColumn<CWorkbook::Format>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("error");

    const auto xls = CWorkbook::Format::Xls;
    const auto xlsx = CWorkbook::Format::Xlsx;
    QTest::newRow("xls: more rows than it holds") << xls << u"表"_s << 65537 << 1 << 1 << u"65536行上限"_s;
    QTest::newRow("xls: more columns than it holds") << xls << u"表"_s << 1 << 257 << 1 << u"256列上限"_s;
    QTest::newRow("xls: a text too long") << xls << u"表"_s << 1 << 1 << 32768 << u"32767个字符"_s;
    QTest::newRow("xlsx: a text too long") << xlsx << u"表"_s << 1 << 1 << 32768 << u"32767个字符"_s;
    QTest::newRow("xls: sheet name too long") << xls << QString(32, QChar(u'表')) << 1 << 1 << 1 << u"1到31个字符"_s;
    QTest::newRow("xlsx: sheet name too long") << xlsx << QString(32, QChar(u'表')) << 1 << 1 << 1 << u"1到31个字符"_s;
    QTest::newRow("xls: slash in a sheet name") << xls << u"营业/支出"_s << 1 << 1 << 1 << u"不能含有/"_s;
    QTest::newRow("xlsx: bracket in a sheet name") << xlsx << u"[表]"_s << 1 << 1 << 1 << u"不能含有["_s;
    // An empty name is a signal to refused() to add two sheets with the same name; the three sizes
    // are then ignored.
    QTest::newRow("xls: two sheets of one name") << xls << QString() << 1 << 1 << 1 << u"重复"_s;
}

void tst_Workbook::refused()
{
    QFETCH(CWorkbook::Format, format);
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, textLength);
    QFETCH(QString, error);

    CWorkbook book;
    if (name.isEmpty()) {
        book.AddSheet(u"利润统计表"_s, {{u"a"_s}});
        book.AddSheet(u"利润统计表"_s, {{u"b"_s}});
    } else {
        const QStringList row(columns, QString(textLength, QChar(u'x')));
        book.AddSheet(name, std::vector<QStringList>(size_t(rows), row));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.xls"_s);
    // The old file is written before Save so that a refusal can be shown to leave it alone.
    writeFile(path, "the old workbook");

    const CWorkbook::Result result = book.Save(path, format);
    QCOMPARE(result.status, CWorkbook::Status::Failed);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QCOMPARE(contents(path), QByteArray("the old workbook"));
    QCOMPARE(strays(dir.path(), {u"old.xls"_s}), QStringList());
}

void tst_Workbook::replacesAWholeFile_data()
{
    QTest::addColumn<CWorkbook::Format>("format");
    QTest::addColumn<Reader>("reader");
    QTest::newRow("xls") << CWorkbook::Format::Xls << Reader::Xlrd;
    QTest::newRow("xlsx") << CWorkbook::Format::Xlsx << Reader::Openpyxl;
}

void tst_Workbook::replacesAWholeFile()
{
    QFETCH(CWorkbook::Format, format);
    QFETCH(Reader, reader);
    QTemporaryDir dir;
    // Square brackets in the path must be taken literally. The xlsx case also saves under this
    // .xls name, as the format comes from the argument alone.
    const QString path = dir.filePath(u"统计报表[20240301].xls"_s);
    writeFile(path, "the old workbook");
    // Group read is set so that a replacement created with owner-only rights would be noticed.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(path, permissions);

    // The first pass replaces a file that is no workbook, the second one that Save wrote itself.
    for (const QString &text : {u"第一次"_s, u"第二次"_s}) {
        CWorkbook book;
        book.AddSheet(u"营业额统计表"_s, {{u"序号"_s}, {text}});
        QCOMPARE(book.Save(path, format).status, CWorkbook::Status::Written);
        ReadBack::Book read;
        READ_BACK(path, reader, read);
        // value(0) gives an empty sheet if none was read, so the comparison fails instead of
        // indexing past the end.
        QCOMPARE(read.sheets.value(0).rows, (QList<QStringList>{{u"序号"_s}, {text}}));
    }
    // The mask keeps the owner, group and other bits and drops those Qt reports for the current
    // user, which were not part of the value set above.
    QCOMPARE(QFile::permissions(path) & 0x7077, permissions);
    QCOMPARE(strays(dir.path(), {u"统计报表[20240301].xls"_s}), QStringList());
}

// Only the folder case expects CannotReplace; the other two expect Failed, so callers can tell a
// blocked target from a save that went wrong earlier.
void tst_Workbook::failureKeepsTheOldFile_data()
{
    QTest::addColumn<CWorkbook::Format>("format");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<CWorkbook::Status>("status");
    QTest::addColumn<QString>("error");
    for (const auto format : {CWorkbook::Format::Xls, CWorkbook::Format::Xlsx}) {
        const QByteArray f = format == CWorkbook::Format::Xls ? "xls: " : "xlsx: ";
        QTest::newRow(f + "the disk takes no more bytes")
            << format << u"full"_s << CWorkbook::Status::Failed << u"写入文件时出错"_s;
        QTest::newRow(f + "a folder stands at the path")
            << format << u"folder"_s << CWorkbook::Status::CannotReplace << u"无法保存到"_s;
        QTest::newRow(f + "the folder is missing")
            << format << u"missing"_s << CWorkbook::Status::Failed << u"文件夹不存在"_s;
    }
}

void tst_Workbook::failureKeepsTheOldFile()
{
    QFETCH(CWorkbook::Format, format);
    QFETCH(QString, failure);
    QFETCH(CWorkbook::Status, status);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const CWorkbook book = sampleBook();
    QString path = dir.filePath(u"统计报表.xls"_s);
    writeFile(path, "the old workbook");
    // The folder is given a file of its own, so that clearing it away to make room for the
    // workbook would be detected.
    if (failure == u"folder"_s) {
        path = dir.filePath(u"文件夹"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"文件夹"_s));
        writeFile(path + u"/inside"_s, "kept");
    } else if (failure == u"missing"_s) {
        // The parent folder is never created. It is not in the expected list either, so a Save
        // that made it would be caught by strays().
        path = dir.filePath(u"没有/统计报表.xls"_s);
    }

    CWorkbook::Result result;
    {
        // The inner scope destroys the limit as soon as Save returns, before the checks below. The
        // result is declared outside so that it outlives the scope. The limit of 2048 is far below
        // the amount of text in sampleBook.
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == u"full"_s)
            limit = std::make_unique<FileSizeLimit>(2048);
        result = book.Save(path, format);
    }
    QCOMPARE(result.status, status);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    // This names the old file directly, because path has been pointed elsewhere in two of the
    // cases; there the neighbouring file must be untouched as well.
    QCOMPARE(contents(dir.filePath(u"统计报表.xls"_s)), QByteArray("the old workbook"));
    if (failure == u"folder"_s)
        QCOMPARE(contents(path + u"/inside"_s), QByteArray("kept"));
    QStringList expected{u"统计报表.xls"_s};
    if (failure == u"folder"_s)
        expected << u"文件夹"_s;
    QCOMPARE(strays(dir.path(), expected), QStringList());
}

// The moc include has to follow the class, because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
TAVO_TEST_MAIN(tst_Workbook)
#include "tst_workbook.moc"
