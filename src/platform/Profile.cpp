#include "Profile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

State state()
{
    const QString file = fileName();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return State::Missing;
    QFile f(file);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return State::Unreadable;
    const bool blank = f.readAll().trimmed().isEmpty();
    f.close();

    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    const QStringList keys = s.allKeys();
    if (s.status() == QSettings::AccessError)
        return State::Unreadable;
    if (s.status() != QSettings::NoError || (keys.isEmpty() && !blank))
        return State::Corrupt;
    // Every key is section/key as encode() writes them.
    static const QRegularExpression ours(QStringLiteral("^[A-Za-z0-9%._~-]+/[A-Za-z0-9%._~-]+$"));
    for (const QString &k : keys) {
        if (!ours.match(k).hasMatch())
            return State::Corrupt;
    }
    const QVariant initdata = s.value(path(QStringLiteral("xxx"), QStringLiteral("initdata")));
    bool ok = true;
    if (initdata.isValid())
        initdata.toInt(&ok);
    return ok ? State::Good : State::Corrupt;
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
