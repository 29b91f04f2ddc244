#pragma once

#include "DataSource.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// A bench's world: no display, a throw-away profile, and a copy of the books in a temp dir
// that the data source names, so that the original file is never written.
class BenchBooks
{
public:
    // Before the application exists.
    BenchBooks()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
    }

    // Copies source and registers the copy as "rovaze"; false (said) when it cannot.
    bool Copy(const QString &source)
    {
        m_path = m_dir.path() + QStringLiteral("/devov.uvu");
        if (!QFile::copy(source, m_path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return false;
        }
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DataSource::registerUserDsn(QStringLiteral("rovaze"), m_path, m_dir.path());
        return true;
    }

    const QString &Path() const { return m_path; }

private:
    QTemporaryDir m_home, m_dir;
    QString m_path;
};
