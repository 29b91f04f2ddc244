#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The per-user profile store: sections and keys as in the registry, compared without regard
// to case. Backed by QSettings under a fixed vendor key and the program's name; the file is
// readable by its owner only. A value that cannot be read yields its default; every write
// is synced and checked, and says whether it reached the file.
namespace Profile {

// The program whose profile is used ("tavo"); set once at start-up.
void setApplication(const QString &name);

QString GetProfileString(const QString &section, const QString &key, const QString &def);
bool WriteProfileString(const QString &section, const QString &key, const QString &value);
int GetProfileInt(const QString &section, const QString &key, int def);
bool WriteProfileInt(const QString &section, const QString &key, int value);

// The names of a section's keys, as they were written (in the store's folded case).
QStringList Keys(const QString &section);
// Removes each (section, key) given, and a whole section where the key is empty, in one
// write. True when the file holds the result.
bool Remove(const QList<std::pair<QString, QString>> &entries);

// Whether a write could reach the file now: its folder can be made and written, and the
// file, if there, opened for writing. Writes nothing into the file.
bool writable();

// The file behind the store, for tests and for the owner-only check.
QString fileName();

// Whether the store can be trusted. Only a store that does not exist is a first run; one
// that exists but cannot be read, or holds what this program never writes, is neither a
// first run nor a store to write into.
enum class State { Missing, Good, Unreadable, Corrupt };
State state();

} // namespace Profile
