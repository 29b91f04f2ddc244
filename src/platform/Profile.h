#pragma once

#include <QString>

// The per-user profile store: sections and keys as in the registry, compared without regard
// to case. Backed by QSettings under a fixed vendor key and the program's name; the file is
// readable by its owner only. Failures are silent: a value that cannot be read yields its
// default.
namespace Profile {

// The program whose profile is used ("tavo"); set once at start-up.
void setApplication(const QString &name);

QString GetProfileString(const QString &section, const QString &key, const QString &def);
void WriteProfileString(const QString &section, const QString &key, const QString &value);
int GetProfileInt(const QString &section, const QString &key, int def);
void WriteProfileInt(const QString &section, const QString &key, int value);

// The file behind the store, for tests and for the owner-only check.
QString fileName();

// Whether the store can be trusted. Only a store that does not exist is a first run; one
// that exists but cannot be read, or holds what this program never writes, is neither a
// first run nor a store to write into.
enum class State { Missing, Good, Unreadable, Corrupt };
State state();

} // namespace Profile
