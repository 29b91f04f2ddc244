/*
 * Gives each test surroundings of its own. isolateProfile() has to run first: it points the
 * environment at a temp home and notes the path that the constructor looks for. The constructor
 * then copies a fixture database, registers the copy as a data source, empties the profile and
 * installs three Ui handlers that take their answers from queues the test fills, oldest first.
 * Rows are read and changed in the copied file over a separate short-lived connection, and a
 * failure there marks the test failed but lets it run on.
 */
#include "TestEnv.h"

#include "DataSource.h"
#include "Profile.h"
#include "Ui.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdlib>

namespace {

// Empty until isolateProfile() fills it, which is how the constructor tells that the call was left
// out.
QString &profileHome()
{
    static QString home;
    return home;
}

// Fails the running test without ending the program, so what it started is still stopped.
void failTest(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

// One connection per query, closed at once, so the file is never held open.
template<class F>
auto withDb(const QString &path, F &&f)
{
    const QString name = QStringLiteral("testenv-direct");
    // Stays at its empty value when the file cannot be opened, so exec() then gives false and
    // scalar() an invalid QVariant.
    decltype(f(std::declval<QSqlDatabase &>())) result{};
    {
        // The inner block ends db's life before removeDatabase(), because Qt warns about a
        // connection still in use if a QSqlDatabase for it remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            result = f(db);
        else
            failTest(QStringLiteral("cannot open %1").arg(path));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

void TestEnv::isolateProfile()
{
    // Static, so the home outlasts every TestEnv and is removed only as the program exits.
    static QTemporaryDir home;
    home.setAutoRemove(true);
    profileHome() = home.path();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("ODBCINI", (home.path() + QStringLiteral("/.odbc.ini")).toLocal8Bit());
}

TestEnv::TestEnv(const QString &fixture)
{
    if (profileHome().isEmpty())
        failTest(QStringLiteral("TestEnv::isolateProfile() must run before the application is created"));
    m_dbPath = m_dir.path() + QStringLiteral("/devov.uvu");
    const QString source = buildFile(fixture);
    if (!QFile::copy(source, m_dbPath))
        failTest(QStringLiteral("cannot copy %1").arg(source));
    // QFile::copy() carries the source's permissions over, so a read-only fixture would otherwise
    // give a database that cannot be written.
    QFile::setPermissions(m_dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataSource::registerUserDsn(QStringLiteral("rovaze"), m_dbPath, m_dir.path());
    clearProfile();

    Ui::setMessageHandler([this](const QString &text, QMessageBox::StandardButtons buttons) {
        m_messages << text;
        if (!m_answers.empty()) {
            const auto b = m_answers.front();
            m_answers.pop_front();
            return b;
        }
        // Unscripted, a box answers as Enter would: its default button, else the first offered.
        if (const auto b = Ui::answeringDefault(); b != QMessageBox::NoButton && buttons.testFlag(b))
            return b;
        // Goes from the lowest bit up, so Ok (0x400) is chosen before Cancel (0x400000).
        for (int bit = 0; bit < 32; ++bit) {
            const auto b = QMessageBox::StandardButton(1u << bit);
            if (buttons.testFlag(b))
                return b;
        }
        return QMessageBox::Ok;
    });
    Ui::setModalHandler([this](QDialog *dialog) {
        if (m_modals.empty()) {
            qWarning("unexpected modal dialog %s", qPrintable(dialog->objectName()));
            return int(QDialog::Rejected);
        }
        // Taken off the queue before it is called, so a handler that opens a further dialog meets
        // the next handler and not itself.
        auto handler = std::move(m_modals.front());
        m_modals.pop_front();
        return handler(dialog);
    });
    Ui::setSaveFileHandler([this](const Ui::SaveFileRequest &request, QString *selectedFilter) {
        if (m_saveFiles.empty()) {
            qWarning("unexpected file-save dialog %s", qPrintable(request.caption));
            return QString();
        }
        auto handler = std::move(m_saveFiles.front());
        m_saveFiles.pop_front();
        return handler(request, selectedFilter);
    });
}

TestEnv::~TestEnv()
{
    // The handlers capture this, so they must not outlive the object.
    Ui::setMessageHandler({});
    Ui::setModalHandler({});
    Ui::setSaveFileHandler({});
}

QStringList TestEnv::takeMessages()
{
    QStringList out;
    out.swap(m_messages);
    return out;
}

QVariant TestEnv::scalar(const QString &sql) const
{
    return withDb(m_dbPath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            failTest(sql + QStringLiteral(": ") + q.lastError().text());
            return QVariant();
        }
        // Only the first column of the first row is returned; no row gives an invalid QVariant.
        return q.next() ? q.value(0) : QVariant();
    });
}

bool TestEnv::exec(const QString &sql) const
{
    return withDb(m_dbPath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        failTest(sql + QStringLiteral(": ") + q.lastError().text());
        return false;
    });
}

void TestEnv::clearProfile() const
{
    QSettings s(Profile::fileName(), QSettings::IniFormat);
    s.clear();
    s.sync();
}

QString TestEnv::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TestEnv::dataFile(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("TAVO_TEST_DATA")) + QLatin1Char('/') + name;
}

QString TestEnv::buildFile(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("TAVO_BUILD_DIR")) + QLatin1Char('/') + name;
}
