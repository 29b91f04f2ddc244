#include "ReceiptQueues.h"

#include "Cups.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ReceiptQueues {

QStringList names()
{
    return {u"TAVO_ROLL80"_s, u"TAVO_ROLL58"_s, u"TAVO_ROLL80_ANY"_s, u"TAVO_SHEET_A4"_s,
            u"TAVO_RAW"_s, u"TAVO_STOPPED"_s, u"TAVO_REJECTING"_s};
}

namespace {

bool missing()
{
    const QStringList have = Cups::queues();
    for (const QString &q : names())
        if (!have.contains(q))
            return true;
    return false;
}

QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

bool ensure(const QString &scriptsDir)
{
    if (missing() && geteuid() == 0) {
        QProcess p;
        p.start(u"bash"_s, {scriptsDir + u"/receipt-queues.sh"_s});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            qWarning("receipt-queues.sh: %s", p.readAllStandardError().constData());
    }
    return !missing();
}

QString missingSkip() { return u"no receipt printer queues: run scripts/start-cups.sh as root"_s; }

QString missingFailure() { return u"the receipt printers' queues are missing: scripts/start-cups.sh did not make them"_s; }

QString jobs(const QString &queue) { return run(u"lpstat"_s, {u"-o"_s, queue}).trimmed(); }

bool waitForJob(const QString &queue, const QString &file)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        if (QFileInfo(file).size() > 0 && jobs(queue).isEmpty())
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace ReceiptQueues

RawPrinter::RawPrinter(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *s = m_server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [this, s] { m_bytes += s->readAll(); });
        connect(s, &QTcpSocket::readChannelFinished, s, [this, s] {
            m_bytes += s->readAll();
            m_ended = true;
            s->disconnectFromHost();
        });
    });
}

bool RawPrinter::listen(QString *error)
{
    if (m_server.listen(QHostAddress::LocalHost, 9191))
        return true;
    *error = m_server.errorString();
    return false;
}
