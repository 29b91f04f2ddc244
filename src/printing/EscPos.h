#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// ESC/POS for the thermal receipt printers of Chinese shops: text in GB18030 (their Chinese
// mode), laid out in columns of the printer's normal font. A Chinese (two-byte) character
// takes two columns, a one-byte character one.
class CEscPos
{
public:
    enum class Align { Left, Centre, Right };

    // A cell of a line in columns: its width in columns, its alignment. A left-aligned cell
    // wraps onto further lines of its own; other cells stay whole on the first line (an
    // amount is never cut), so their widths must hold them.
    struct Cell
    {
        QString text;
        int width = 0;
        Align align = Align::Left;
    };

    // columns: characters of the normal font a line holds (32 on 58 mm paper, 48 on 80 mm).
    explicit CEscPos(int columns);

    // Columns of the normal 12-dot font over a printable width, at the 8 dots a millimetre of
    // these printers.
    static int ColumnsFor(double printableWidthMm);
    // Columns a text takes: its bytes in GB18030, a four-byte character counted as two.
    static int Width(const QString &text);
    // The text in GB18030; what the encoding lacks becomes "?".
    static QByteArray Encode(const QString &text);
    // Splits text into pieces no wider than width columns, never inside a character: at a
    // blank or beside a Chinese character, a run of one-column characters (a figure, a
    // time) kept whole unless it is wider than the line. Blanks at a break are dropped.
    static QStringList Wrap(const QString &text, int width);

    int Columns() const { return m_columns; }

    // ESC @: the printer as it was switched on; FS &: its Chinese character mode.
    CEscPos &Init();
    // ESC a n.
    CEscPos &SetAlign(Align align);
    // ESC E n.
    CEscPos &SetBold(bool on);
    // GS ! n: characters twice as high (and as wide); a line then holds half the columns.
    CEscPos &SetLarge(bool on);
    // Text as lines no wider than the current line, each ended with LF.
    CEscPos &Text(const QString &text);
    // One line of cells side by side; wrapped cells continue below, the others stay on the
    // first line. Cells left of a wider total are padded.
    CEscPos &Row(const QList<Cell> &cells);
    // A left text and a right text on one line, the right one against the edge; the left
    // one wraps before it when both do not fit.
    CEscPos &Pair(const QString &left, const QString &right);
    // A rule of '-' across the line.
    CEscPos &Rule();
    // ESC d n: prints and feeds n lines.
    CEscPos &Feed(int lines);
    // ESC p 0: a pulse on the cash drawer's pin 2 (25 ms on, 250 ms off).
    CEscPos &DrawerPulse();
    // GS V 66 n: feeds to the cutter and cuts the paper partly, leaving a tab.
    CEscPos &FeedAndCut();

    const QByteArray &Bytes() const { return m_bytes; }

private:
    int lineColumns() const { return m_large ? m_columns / 2 : m_columns; }
    void line(const QString &text);

    int m_columns;
    bool m_large = false;
    QByteArray m_bytes;
};
