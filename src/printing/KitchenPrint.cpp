/*
 * Lays out a kitchen slip once, in lay(), and hands its lines to one of two sinks: one measures or
 * paints them on a paint device, the other turns them into ESC/POS commands. The Document methods
 * pick the sink, so every output has the same content in the same order. The rest keeps the list
 * of kitchen printers and the till's name in one profile section, under keys numbered from 1 that
 * load() and save() must spell alike.
 */
#include "KitchenPrint.h"

#include "EscPos.h"
#include "Profile.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace KitchenPrint {

namespace {

const QString kSection = u"kitchen"_s;

QString groupsText(const Printer &p)
{
    if (p.all)
        return u"all"_s;
    // A QSet has no fixed order; sorting makes the same groups always give the same word, so {7,
    // 1, 3} is written as "1,3,7".
    QList<int> list = p.groups.values();
    std::sort(list.begin(), list.end());
    QStringList words;
    for (int g : list)
        words << QString::number(g);
    return words.join(u',');
}

// The slip's lines, the same on paper and in ESC/POS: large where the cook reads from afar.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void large(const QString &text, bool centred) = 0;
    virtual void text(const QString &text) = 0;
    virtual void pair(const QString &left, const QString &right, bool large) = 0;
    virtual void rule() = 0;
    // Does nothing unless overridden: only Paper has margins of its own, while an ESC/POS job gets
    // its closing feed from Printing::escPosJob().
    virtual void space(double mm) { Q_UNUSED(mm); }
};

void lay(const Slip &s, Sink &out)
{
    out.space(1.0);
    out.large(s.again ? s.heading + u"【补打】"_s : s.heading, true);
    out.large(u"桌号："_s + (s.table.isEmpty() ? u"—"_s : s.table), false);
    out.pair(u"单号："_s + s.number, u"第 "_s + s.dayNumber + u" 张"_s, false);
    out.text(u"时间："_s + s.time);
    out.text(u"营业员："_s + s.clerk);
    out.rule();
    for (const Slip::Line &l : s.lines) {
        out.pair(l.text, l.qty, true);
        if (!l.note.isEmpty())
            out.large(u"  ("_s + l.note + u')', false);
    }
    if (!s.orderNote.isEmpty()) {
        out.rule();
        out.large(u"整单备注："_s + s.orderNote, false);
    }
    out.rule();
    out.text(s.printer);
    out.space(3.0);
}

class Paper : public Sink
{
public:
    // Without a painter the page is -1, which no line is ever on, so a run only measures. A
    // pageHeight of 0 means one endless page.
    Paper(const QPaintDevice *device, double width, double pageHeight, int page, QPainter *painter, double cellMm)
        : m_device(device)
        , m_width(width)
        , m_lines(pageHeight, painter ? page : -1)
        , m_painter(painter)
        , m_mm(device->logicalDpiY() / 25.4)
        , m_body(Printing::withCell(Printing::faces(true), device, cellMm))
        , m_large(Printing::withCell(Printing::faces(true), device, cellMm * 2.0))
    {
    }
    // Goes through the whole slip and returns the length used. The line position only moves
    // forward, so each run needs a fresh Paper.
    double run(const Slip &s)
    {
        lay(s, *this);
        return m_lines.length();
    }
    void large(const QString &text, bool centred) override
    {
        block(m_large, text, centred ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    void text(const QString &text) override { block(m_body, text, Qt::AlignLeft); }
    void pair(const QString &left, const QString &right, bool large) override
    {
        const QFont &f = large ? m_large : m_body;
        const QFontMetricsF fm(f, m_device);
        // Both texts share a line only with at least 2 mm between them: on 72 mm with a right text
        // of 10 mm, the left one may take 60 mm. Otherwise the left text wraps over the full width
        // and the right one gets a line of its own below.
        if (fm.horizontalAdvance(left) + 2 * m_mm + fm.horizontalAdvance(right) <= m_width) {
            line(f);
            put(f, left, Qt::AlignLeft);
            put(f, right, Qt::AlignRight);
            return;
        }
        block(f, left, Qt::AlignLeft);
        line(f);
        put(f, right, Qt::AlignRight);
    }
    void rule() override
    {
        // next() stands before the painter test because the position must advance even when
        // nothing is drawn; otherwise measured and painted lengths would differ.
        m_visible = m_lines.next(1.8 * m_mm) && m_painter;
        if (m_visible) {
            const double y = m_lines.top() + 0.8 * m_mm;
            m_painter->setPen(QPen(Qt::black, 0.25 * m_mm));
            m_painter->drawLine(QPointF(0, y), QPointF(m_width, y));
        }
    }
    void space(double mm) override { m_lines.space(mm * m_mm); }

private:
    // Takes the next line, the font's height plus 0.5 mm, and notes whether it is on the page
    // being painted. It must come before put(), which relies on that note and on the line's top;
    // several put() calls may then share the line.
    void line(const QFont &f) { m_visible = m_lines.next(QFontMetricsF(f, m_device).height() + 0.5 * m_mm) && m_painter; }
    void put(const QFont &f, const QString &s, Qt::Alignment align)
    {
        if (!m_visible || s.isEmpty())
            return;
        m_painter->setFont(f);
        m_painter->setPen(Qt::black);
        const QFontMetricsF fm(f, m_device);
        double left = 0;
        if (align & Qt::AlignRight)
            left = m_width - fm.horizontalAdvance(s);
        else if (align & Qt::AlignHCenter)
            left = (m_width - fm.horizontalAdvance(s)) / 2.0;
        // drawText() takes the baseline, not the top, hence the added ascent.
        m_painter->drawText(QPointF(left, m_lines.top() + fm.ascent()), s);
    }
    void block(const QFont &f, const QString &text, Qt::Alignment align)
    {
        // wrap() returns at least one line, so an empty text still takes up a blank one.
        for (const QString &l : Printing::wrap(f, m_device, text, m_width)) {
            line(f);
            put(f, l, align);
        }
    }

    const QPaintDevice *m_device;
    double m_width;
    Printing::Lines m_lines;
    QPainter *m_painter;
    bool m_visible = false;
    double m_mm;
    QFont m_body;
    QFont m_large;
};

class EscPosLines : public Sink
{
public:
    explicit EscPosLines(CEscPos &out)
        : m_out(out)
    {
    }
    void large(const QString &text, bool centred) override
    {
        m_out.SetAlign(centred ? CEscPos::Align::Centre : CEscPos::Align::Left);
        // The size must be set before the text is sent, because CEscPos breaks lines by the
        // current size: 32 columns become 16. It is reset afterwards, since text() and rule()
        // expect normal size and left alignment.
        m_out.SetLarge(true);
        m_out.Text(text);
        m_out.SetLarge(false);
        if (centred)
            m_out.SetAlign(CEscPos::Align::Left);
    }
    void text(const QString &text) override { m_out.Text(text); }
    void pair(const QString &left, const QString &right, bool large) override
    {
        if (large)
            m_out.SetLarge(true);
        m_out.Pair(left, right);
        if (large)
            m_out.SetLarge(false);
    }
    void rule() override { m_out.Rule(); }

private:
    CEscPos &m_out;
};

// A sheet's cell: a kitchen reads an A4 slip from further than a roll.
constexpr double kSheetCellMm = 5.0;

} // namespace

Printing::ReceiptPrinter Printer::Setting() const
{
    Printing::ReceiptPrinter r;
    r.printer = queue;
    r.paper = paper;
    r.way = way;
    r.drawer = false;
    return r;
}

QList<Printer> load()
{
    QList<Printer> list;
    const int n = Profile::GetProfileInt(kSection, u"count"_s, 0);
    for (int i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        Printer p;
        p.name = Profile::GetProfileString(kSection, u"name"_s + k, QString());
        p.queue = Profile::GetProfileString(kSection, u"queue"_s + k, QString());
        // Paper and way are stored as the enums' numbers, so reordering either enum would change
        // what saved profiles mean. Clamping keeps a stray number within the range: a paper of 9
        // reads as 3.
        p.paper = Printing::PaperChoice(std::clamp(Profile::GetProfileInt(kSection, u"paper"_s + k, 0), 0, 3));
        p.way = Printing::Way(std::clamp(Profile::GetProfileInt(kSection, u"way"_s + k, 0), 0, 2));
        const QString groups = Profile::GetProfileString(kSection, u"groups"_s + k, u"all"_s);
        p.all = groups == u"all"_s;
        if (!p.all) {
            // Empty parts are skipped, as toInt() would turn them into group 0: "1,,3" gives {1,
            // 3}.
            for (const QString &g : groups.split(u',', Qt::SkipEmptyParts))
                p.groups.insert(g.toInt());
        }
        // An entry without a queue is left out, so a position in the list need not match the
        // number in its keys.
        if (!p.queue.isEmpty())
            list << p;
    }
    return list;
}

bool save(const QList<Printer> &printers)
{
    // load() reads no further than this count, so when three printers become two, the third one's
    // old keys may stay in the profile unread.
    bool ok = Profile::WriteProfileInt(kSection, u"count"_s, int(printers.size()));
    for (int i = 0; i < printers.size(); ++i) {
        const Printer &p = printers.at(i);
        const QString k = QString::number(i + 1);
        // After a failed write the && skips the remaining ones, and the result stays false.
        ok = ok && Profile::WriteProfileString(kSection, u"name"_s + k, p.name)
             && Profile::WriteProfileString(kSection, u"queue"_s + k, p.queue)
             && Profile::WriteProfileInt(kSection, u"paper"_s + k, int(p.paper))
             && Profile::WriteProfileInt(kSection, u"way"_s + k, int(p.way))
             && Profile::WriteProfileString(kSection, u"groups"_s + k, groupsText(p));
    }
    return ok;
}

QString till()
{
    QString name = Profile::GetProfileString(kSection, u"till"_s, QString());
    // An empty name counts as none. A UUID keeps tills apart without their having to agree on
    // names.
    if (name.isEmpty()) {
        name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Profile::WriteProfileString(kSection, u"till"_s, name);
    }
    return name;
}

QStringList groupNames()
{
    // The order follows the group numbers in Printer::groups: group n is at index n - 1.
    return {u"第一组（1-8）"_s, u"第二组（9-16）"_s, u"第三组（17-24）"_s, u"第四组（25-32）"_s,
            u"其它行（33-36）"_s, u"其它菜一"_s, u"其它菜二"_s};
}

Slip testSlip(const QString &printer)
{
    Slip s;
    s.heading = u"厨房单"_s;
    s.table = u"测试"_s;
    s.number = u"0"_s;
    s.dayNumber = u"0"_s;
    s.time = u"打印测试"_s;
    s.clerk = u"测试"_s;
    s.printer = printer;
    // One dish with a note and one without, plus an order note, take the slip through each
    // optional part of lay() except the reprint mark.
    s.lines = {{u"扁肉"_s, u"×2"_s, u"不要辣"_s}, {u"牛肉面"_s, u"×1"_s, QString()}};
    s.orderNote = u"打包"_s;
    return s;
}

double Document::rollLength(const QPaintDevice *device, double width, double pageHeight) const
{
    // Width, page height and cell size must match those in drawRoll(), since the page count is
    // worked out from this length.
    return Paper(device, width, pageHeight, 0, nullptr, Printing::kRollCellMm).run(m_slip);
}

void Document::drawRoll(QPainter &painter, double width, double pageHeight, int page) const
{
    painter.save();
    // Lays out the whole slip for each page and paints only the lines that fall on this one, so
    // breaks come at the same places on every call.
    Paper(painter.device(), width, pageHeight, page, &painter, Printing::kRollCellMm).run(m_slip);
    painter.restore();
}

void Document::drawSheet(QPainter &painter) const
{
    painter.save();
    const QPaintDevice *device = painter.device();
    // The top half of the sheet's printable width, from its top-left.
    const double width = device->width();
    // With a page height of 0 there are no page breaks: every line counts as being on page 0, the
    // one asked for.
    Paper(device, width, 0, 0, &painter, kSheetCellMm).run(m_slip);
    painter.restore();
}

// Writes the slip's body only; Printing::escPosJob() puts the initialisation before it and the
// feed and cut after it.
void Document::writeEscPos(CEscPos &out) const
{
    EscPosLines lines(out);
    lay(m_slip, lines);
}

} // namespace KitchenPrint
