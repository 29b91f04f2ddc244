/*
 * Runs poppler's pdfinfo and pdftotext and turns their output into sizes, counts, words and text.
 * A call that takes a PDF path starts a new process and nothing is cached, so the file must be
 * completely written first. unreadableWord and missingInOrder check what was already read and
 * return an empty string when they find nothing.
 */
#include "PdfText.h"
#include "TestFail.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace PdfText {

namespace {

QString run(const QString &tool, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) {
        failTest(QString::asprintf("%s is missing (package poppler-utils)", qPrintable(tool)));
        return QString();
    }
    QProcess p;
    p.start(exe, args);
    // -1 waits without a time limit; a tool that cannot start also makes waitForFinished false.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        failTest(QString::asprintf("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QList<Word> words(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    const QString html = run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, n, u"-l"_s, n, pdf, u"-"_s});
    static const QRegularExpression word(
        uR"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">(.*?)</word>)re"_s);
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The captured text is still HTML, so fromHtml turns an entity such as &amp; back into its
        // character.
        out << Word{QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(), m.captured(1).toDouble(),
                    m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
    }
    return out;
}

QString layout(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return run(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, n, u"-l"_s, n, pdf, u"-"_s});
}

QSizeF pageSize(const QString &pdf)
{
    // MultilineOption lets ^ match at the line inside pdfinfo's output; without a match both
    // captures are empty and the size is 0 x 0.
    static const QRegularExpression line(uR"(^Page size:\s+([\d.]+) x ([\d.]+) pts)"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(run(u"pdfinfo"_s, {pdf}));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

QString unreadableWord(const QList<Word> &words, double pageWidth, double margin, double slack)
{
    // 2.5 mm is about 7.09 pt.
    constexpr double minimum = 2.5 * 72 / 25.4;
    for (const Word &w : words) {
        if (w.yMax - w.yMin < minimum)
            return u"%1: %2 pt high"_s.arg(w.text).arg(w.yMax - w.yMin);
        // An 80 mm page (226.8 pt) with an 11.3 pt margin and 1 pt slack allows x from about 10.3
        // to 216.4.
        if (w.xMin < margin - slack || w.xMax > pageWidth - margin + slack)
            return u"%1: from %2 to %3 pt of %4"_s.arg(w.text).arg(w.xMin).arg(w.xMax).arg(pageWidth);
    }
    return QString();
}

int pages(const QString &pdf)
{
    static const QRegularExpression line(uR"(^Pages:\s+(\d+))"_s, QRegularExpression::MultilineOption);
    return line.match(run(u"pdfinfo"_s, {pdf})).captured(1).toInt();
}

QString missingInOrder(const QString &text, const QStringList &order)
{
    qsizetype at = 0;
    for (const QString &s : order) {
        const qsizetype found = text.indexOf(s, at);
        if (found < 0)
            return s + u" missing after: "_s + text.left(at);
        // Continuing behind the match keeps one occurrence from serving two entries: "1×10.0"
        // followed by "10.0" needs a second 10.0.
        at = found + s.size();
    }
    return QString();
}

} // namespace PdfText
