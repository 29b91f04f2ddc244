#include "Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <functional>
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

// Syncs, keeps the file its owner's, and says whether the change reached the file.
bool store(QSettings &s)
{
    s.sync();
    const bool stored = s.status() == QSettings::NoError;
    if (QFile::exists(s.fileName()))
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return stored;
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

// Makes a change and writes it. Qt keeps a change it could not write and writes it at some
// later sync, after the person was told it failed: then what the file holds is put back.
bool write(const std::function<void(QSettings &)> &change)
{
    std::unique_ptr<QSettings> s(open());
    QList<std::pair<QString, QVariant>> before;
    for (const QString &k : s->allKeys())
        before.append({k, s->value(k)});
    change(*s);
    if (store(*s))
        return true;
    s->clear();
    for (const auto &[k, v] : before)
        s->setValue(k, v);
    s->sync();
    return false;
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

bool WriteProfileString(const QString &section, const QString &key, const QString &value)
{
    return write([&](QSettings &s) { s.setValue(path(section, key), value); });
}

int GetProfileInt(const QString &section, const QString &key, int def)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    const QVariant v = s.value(path(section, key));
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? n : def;
}

bool WriteProfileInt(const QString &section, const QString &key, int value)
{
    return write([&](QSettings &s) { s.setValue(path(section, key), value); });
}

QStringList Keys(const QString &section)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kVendor, application());
    s.beginGroup(encode(section));
    QStringList names;
    for (const QString &k : s.childKeys())
        names << QString::fromUtf8(QByteArray::fromPercentEncoding(k.toLatin1()));
    return names;
}

bool Remove(const QList<std::pair<QString, QString>> &entries)
{
    return write([&](QSettings &s) {
        for (const auto &[section, key] : entries)
            s.remove(key.isEmpty() ? encode(section) : path(section, key));
    });
}

bool writable()
{
    const QFileInfo info(fileName());
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The store writes a new file beside the old one and renames it into place.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.probe-XXXXXX"));
    if (!probe.open())
        return false;
    if (info.exists()) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadWrite))
            return false;
    }
    return true;
}

} // namespace Profile
