#include "Profile.h"

#include <QFile>
#include <QSettings>

#include <memory>

namespace Profile {

namespace {

const QString kVendor = QStringLiteral("LiuTangXiang");

QString &application()
{
    static QString name = QStringLiteral("tavo");
    return name;
}

// Registry names are case-insensitive and may hold any character; QSettings keys are
// case-sensitive and treat '/' and '\' specially. Fold the case and percent-encode
// everything but letters and digits so that each name stays one key.
QString encode(const QString &name)
{
    return QString::fromLatin1(name.toCaseFolded().toUtf8().toPercentEncoding());
}

QString path(const QString &section, const QString &key)
{
    return encode(section) + QLatin1Char('/') + encode(key);
}

void restrictToOwner(QSettings &s)
{
    s.sync();
    QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QSettings *open()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    // Create the file owner-only before anything is written into it.
    if (!QFile::exists(s->fileName())) {
        QFile f(s->fileName());
        if (f.open(QIODevice::WriteOnly))
            f.close();
        QFile::setPermissions(s->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return s;
}

} // namespace

void setApplication(const QString &name) { application() = name; }

QString fileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kVendor, application()).fileName();
}

QString GetProfileString(const QString &section, const QString &key, const QString &def)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    const QVariant v = s.value(path(section, key));
    return v.isValid() ? v.toString() : def;
}

void WriteProfileString(const QString &section, const QString &key, const QString &value)
{
    std::unique_ptr<QSettings> s(open());
    s->setValue(path(section, key), value);
    restrictToOwner(*s);
}

int GetProfileInt(const QString &section, const QString &key, int def)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    const QVariant v = s.value(path(section, key));
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? n : def;
}

void WriteProfileInt(const QString &section, const QString &key, int value)
{
    std::unique_ptr<QSettings> s(open());
    s->setValue(path(section, key), value);
    restrictToOwner(*s);
}

} // namespace Profile
