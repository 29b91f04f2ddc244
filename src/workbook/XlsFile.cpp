// The .xls writer: a BIFF8 workbook stream in an OLE2 compound document.
// glib's headers come before Qt's, whose keyword macros they would trip over.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "Workbook.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

// Record types of the BIFF8 records written here.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kFormat = 0x041E,
    kWindow2 = 0x023E,
};

// Data bytes of one record at most; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;

// Cell formats: 15 style formats, the default cell format, text, bold text, amount, count.
constexpr int kXfText = 16;
constexpr int kXfHeader = 17;
constexpr int kXfAmount = 18;
constexpr int kXfCount = 19;
// Number formats of our own start at 164; below are the built-in ones.
constexpr int kFormatAmount = 164;
constexpr int kFormatCount = 165;
// Fonts 0 to 3 are the normal font; index 4 does not exist in BIFF, so bold is 5.
constexpr int kFontBold = 5;

class Bytes
{
public:
    void u8(int v) { m_b.append(char(v & 0xff)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xffff));
        u16(int(v >> 16));
    }
    void raw(const QByteArray &b) { m_b.append(b); }
    const QByteArray &data() const { return m_b; }
    int size() const { return int(m_b.size()); }

private:
    QByteArray m_b;
};

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    Bytes head;
    head.u16(type);
    head.u16(int(data.size()));
    out.append(head.data());
    out.append(data);
}

bool latin1Only(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Characters of a string: one byte each when every character fits (the "compressed"
// form), else UTF-16LE.
QByteArray characters(const QString &text, bool compressed)
{
    QByteArray out;
    out.reserve(text.size() * (compressed ? 1 : 2));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        if (!compressed)
            out.append(char(c.unicode() >> 8));
    }
    return out;
}

// A short string with an 8-bit length: sheet and font names.
void shortString(Bytes &b, const QString &text)
{
    const bool compressed = latin1Only(text);
    b.u8(int(text.size()));
    b.u8(compressed ? 0 : 1);
    b.raw(characters(text, compressed));
}

// The shared string table, split into CONTINUE records as BIFF8 requires: a string's
// length and flags never split, and a string that goes on in the next record repeats
// its flags byte there. Also yields the bucket positions of the EXTSST record.
class SstWriter
{
public:
    SstWriter(qint64 streamOffset, int totalRefs, int unique)
        : m_offset(streamOffset)
        , m_bucket(std::max(8, unique / 128 + 1))
    {
        m_cur.u32(quint32(totalRefs));
        m_cur.u32(quint32(unique));
    }

    void add(const QString &text)
    {
        const bool compressed = latin1Only(text);
        const int width = compressed ? 1 : 2;
        // The header and at least one character stay in one record.
        if (kMaxRecordData - m_cur.size() < 3 + (text.isEmpty() ? 0 : width))
            flush();
        if (m_count++ % m_bucket == 0) {
            const int inRecord = 4 + m_cur.size();
            m_buckets.push_back({quint32(m_offset + m_out.size() + inRecord), inRecord});
        }
        m_cur.u16(int(text.size()));
        m_cur.u8(compressed ? 0 : 1);
        const QByteArray chars = characters(text, compressed);
        int done = 0;
        while (done < chars.size()) {
            const int room = (kMaxRecordData - m_cur.size()) / width * width;
            const int n = std::min(room, int(chars.size()) - done);
            m_cur.raw(chars.mid(done, n));
            done += n;
            if (done < chars.size()) {
                flush();
                m_cur.u8(compressed ? 0 : 1);
            }
        }
    }

    // The SST and its CONTINUE records, then the EXTSST record.
    QByteArray finish()
    {
        flush();
        Bytes ext;
        ext.u16(m_bucket);
        for (const Bucket &b : m_buckets) {
            ext.u32(b.streamPos);
            ext.u16(b.inRecord);
            ext.u16(0);
        }
        record(m_out, kExtSst, ext.data());
        return m_out;
    }

private:
    void flush()
    {
        record(m_out, m_type, m_cur.data());
        m_cur = Bytes();
        m_type = kContinue;
    }

    struct Bucket
    {
        quint32 streamPos;
        int inRecord;
    };

    qint64 m_offset;
    int m_bucket;
    int m_count = 0;
    quint16 m_type = kSst;
    Bytes m_cur;
    QByteArray m_out;
    std::vector<Bucket> m_buckets;
};

QByteArray bof(int type)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(type);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0x00000000);
    b.u32(0x00000006); // lowest version that can read it
    return b.data();
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(220);    // 11 points, in twips
    b.u16(0);      // no italic, strike-out, outline, shadow
    b.u16(0x7FFF); // automatic colour
    b.u16(bold ? 700 : 400);
    b.u16(0);      // no super- or subscript
    b.u8(0);       // no underline
    b.u8(0);       // family
    b.u8(0x86);    // GB2312 character set
    b.u8(0);
    shortString(b, QStringLiteral("宋体"));
    return b.data();
}

QByteArray xf(int fontIndex, int format, bool style, int usedAttributes)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell format style 0
    b.u8(0x20);                     // bottom-aligned, general
    b.u8(0);                        // no rotation
    b.u8(0);                        // no indent
    b.u8(usedAttributes);
    b.u32(0); // no borders
    b.u32(0); // no pattern
    b.u16(64 | (65 << 7)); // system foreground and background colours
    return b.data();
}

// Display width of a text in characters: a Chinese character takes two.
int textWidth(const QString &text)
{
    int w = 0;
    for (QChar c : text)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

QByteArray sheetStream(const CWorkbook::Sheet &sheet, bool first, const QHash<QString, int> &sst)
{
    QByteArray out;
    record(out, kBof, bof(0x0010));

    Bytes defWidth;
    defWidth.u16(8);
    record(out, kDefColWidth, defWidth.data());

    int columns = 0;
    for (const CWorkbook::Row &row : sheet.rows)
        columns = std::max(columns, int(row.size()));
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        for (const CWorkbook::Row &row : sheet.rows) {
            if (size_t(c) < row.size())
                width = std::max(width, textWidth(row[size_t(c)].shown()));
        }
        Bytes info;
        info.u16(c);
        info.u16(c);
        info.u16(std::clamp(width + 2, 6, 60) * 256);
        info.u16(15);
        info.u16(0);
        info.u16(0);
        record(out, kColInfo, info.data());
    }

    Bytes dim;
    dim.u32(0);
    dim.u32(quint32(sheet.rows.size()));
    dim.u16(0);
    dim.u16(columns);
    dim.u16(0);
    record(out, kDimensions, dim.data());

    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const CWorkbook::Row &row = sheet.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const CWorkbook::Cell &value = row[c];
            Bytes cell;
            cell.u16(int(r));
            cell.u16(int(c));
            if (value.isNumber()) {
                cell.u16(value.kind == CWorkbook::Cell::Kind::Amount ? kXfAmount : kXfCount);
                quint64 bits = 0;
                static_assert(sizeof bits == sizeof value.number);
                std::memcpy(&bits, &value.number, sizeof bits);
                cell.u32(quint32(bits & 0xffffffffu));
                cell.u32(quint32(bits >> 32));
                record(out, kNumber, cell.data());
                continue;
            }
            // An empty text is an empty cell.
            if (value.text.isEmpty())
                continue;
            cell.u16(r == 0 ? kXfHeader : kXfText);
            cell.u32(quint32(sst.value(value.text)));
            record(out, kLabelSst, cell.data());
        }
    }

    Bytes window;
    // Grid, headers, zeros, outline symbols; the first sheet is the selected, active one.
    window.u16(0x00B6 | (first ? 0x0600 : 0));
    window.u16(0);
    window.u16(0);
    window.u32(64);
    window.u16(0);
    window.u16(0);
    window.u32(0);
    record(out, kWindow2, window.data());

    record(out, kEof, {});
    return out;
}

// The workbook stream in an OLE2 compound document, made by libgsf in memory.
QByteArray compoundDocument(const QByteArray &workbook, QString *error)
{
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);

    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    QByteArray bytes;
    bool ok = ole != nullptr;
    if (ok) {
        // The class of an Excel workbook.
        static const guint8 excelClass[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), excelClass);
        GsfOutput *stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = stream != nullptr
             && gsf_output_write(stream, gsize(workbook.size()), reinterpret_cast<const guint8 *>(workbook.constData()));
        if (stream) {
            ok = gsf_output_close(stream) && ok;
            g_object_unref(stream);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (ok) {
        const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(gsf_output_size(sink)));
    }
    // Closing the document has closed its sink.
    g_object_unref(sink);
    if (!ok || bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法生成工作簿文件");
        return {};
    }
    return bytes;
}

} // namespace

QByteArray CWorkbook::XlsBytes(QString *error) const
{
    const QString problem = CheckSheets(kXlsMaxRows, kXlsMaxColumns);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return {};
    }

    // The shared strings, each once, in the order they first appear.
    QHash<QString, int> index;
    QStringList strings;
    int refs = 0;
    for (const Sheet &sheet : m_sheets) {
        for (const Row &row : sheet.rows) {
            for (const Cell &cell : row) {
                if (cell.isNumber() || cell.text.isEmpty())
                    continue;
                const QString &text = cell.text;
                ++refs;
                if (!index.contains(text)) {
                    index.insert(text, int(strings.size()));
                    strings << text;
                }
            }
        }
    }

    QByteArray globals;
    record(globals, kBof, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // UTF-16 code page
        record(globals, kInterfaceHdr, b.data());
        Bytes mms;
        mms.u16(0);
        record(globals, kMms, mms.data());
        record(globals, kInterfaceEnd, {});
        record(globals, kCodePage, b.data());
    }
    {
        Bytes w;
        w.u16(0x01E0);
        w.u16(0x005A);
        w.u16(0x3FCF);
        w.u16(0x2A4E);
        w.u16(0x0038); // scroll bars and sheet tabs shown
        w.u16(0);      // active sheet
        w.u16(0);      // first visible tab
        w.u16(1);      // selected sheets
        w.u16(0x0258); // tab bar width
        record(globals, kWindow1, w.data());
        Bytes d;
        d.u16(0);
        record(globals, kDateMode, d.data());
    }
    for (int i = 0; i < 4; ++i)
        record(globals, kFont, font(false));
    record(globals, kFont, font(true));
    const std::pair<int, const char *> formats[] = {{kFormatAmount, CWorkbook::kAmountFormat},
                                                    {kFormatCount, CWorkbook::kCountFormat}};
    for (const auto &[number, code] : formats) {
        Bytes f;
        f.u16(number);
        const QString text = QString::fromLatin1(code);
        f.u16(int(text.size()));
        f.u8(0); // one byte per character
        f.raw(characters(text, true));
        record(globals, kFormat, f.data());
    }
    for (int i = 0; i < 15; ++i)
        record(globals, kXf, xf(0, 0, true, i == 0 ? 0 : 0xF4));
    record(globals, kXf, xf(0, 0, false, 0));
    record(globals, kXf, xf(0, 49, false, 0x04));          // text, "@"
    record(globals, kXf, xf(kFontBold, 49, false, 0x0C)); // header: bold text
    record(globals, kXf, xf(0, kFormatAmount, false, 0x04));
    record(globals, kXf, xf(0, kFormatCount, false, 0x04));
    {
        Bytes s;
        s.u16(0x8000); // built-in style on format 0
        s.u8(0);       // "Normal"
        s.u8(0xFF);
        record(globals, kStyle, s.data());
    }
    // Sheet records, whose stream positions are filled in once the globals are whole.
    std::vector<int> positionAt;
    for (const Sheet &sheet : m_sheets) {
        positionAt.push_back(int(globals.size()) + 4);
        Bytes b;
        b.u32(0);
        b.u8(0); // visible
        b.u8(0); // worksheet
        shortString(b, sheet.name);
        record(globals, kBoundSheet, b.data());
    }
    SstWriter sst(globals.size(), refs, int(strings.size()));
    for (const QString &text : std::as_const(strings))
        sst.add(text);
    globals.append(sst.finish());
    record(globals, kEof, {});

    QByteArray stream = globals;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const quint32 pos = quint32(stream.size());
        for (int k = 0; k < 4; ++k)
            stream[positionAt[i] + k] = char((pos >> (8 * k)) & 0xff);
        stream.append(sheetStream(m_sheets[i], i == 0, index));
    }
    // A workbook stream of at least 4096 bytes lives in the document's regular sectors,
    // where every reader looks for it; readers stop at the last sheet's end record.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    return compoundDocument(stream, error);
}
