#include "ReadBack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace ReadBack {

QStringList trimmed(QStringList row)
{
    while (!row.isEmpty() && row.constLast().isEmpty())
        row.removeLast();
    return row;
}

QString read(const QString &path, Reader reader, Book *book)
{
    const QString dir = QStringLiteral(TAVO_SUPPORT_DIR);
    QString program;
    QStringList args;
    switch (reader) {
    case Reader::Xlrd:
        program = dir + QStringLiteral("/read_workbook.py");
        args << QStringLiteral("xlrd") << path;
        break;
    case Reader::Openpyxl:
        program = dir + QStringLiteral("/read_workbook.py");
        args << QStringLiteral("openpyxl") << path;
        break;
    case Reader::ParseExcel:
        program = dir + QStringLiteral("/read_xls.pl");
        args << path;
        break;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, err);

    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError)
        return QStringLiteral("unreadable output: %1").arg(parse.errorString());
    *book = Book();
    book->warnings = err;
    book->extsst = doc.object().value(QStringLiteral("extsst")).toString();
    for (const QJsonValue &s : doc.object().value(QStringLiteral("sheets")).toArray()) {
        Sheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const QJsonValue &r : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList row;
            for (const QJsonValue &cell : r.toArray()) {
                if (cell.isString())
                    row << cell.toString();
                else if (cell.isNull())
                    row << QString();
                else
                    row << QStringLiteral("<not text: %1>").arg(cell.toObject().value(QStringLiteral("value")).toString());
            }
            sheet.rows << trimmed(row);
        }
        book->sheets << sheet;
    }
    return {};
}

QString formatOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return QStringLiteral("xls");
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("xlsx");
    return {};
}

} // namespace ReadBack
