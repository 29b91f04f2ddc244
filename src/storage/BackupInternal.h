#pragma once

#include "Backup.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

struct sqlite3;

// What the copies, their zstd codec, the rescue and the restore share inside tavo_storage.
namespace Backup {

inline const QString kTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
inline const QString kReplacedPrefix = QStringLiteral("replaced-");
inline const QString kRescuePrefix = QStringLiteral("rescue-");
inline const QString kPartSuffix = QStringLiteral(".part");
inline const QString kZstSuffix = QStringLiteral(".zst");
// Level 3: a sixth of the size in well under a second for years of books.
constexpr int kZstdLevel = 3;
// A skippable zstd frame (magic 0x184D2A50..5F) ahead of the data: decompressors pass it by.
constexpr quint32 kSkippableMagic = 0x184D2A5A;

// The group, owner and mode of a file as last seen.
struct Owner
{
    bool known = false;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
};

QString baseName(const QString &books);
QString suffix(const QString &books);
// A name in the folder not taken yet (compressed or not), for a copy made at now.
QString freshName(const QString &books, const QString &prefix, const QDateTime &now, const QString &extra);
QString rescueNote(const QString &books);
inline QByteArray native(const QString &path) { return QFile::encodeName(path); }
QString sqliteText(sqlite3 *db, int rc);
bool removeWithJournals(const QString &file);
Owner ownerOf(const QString &path);
// The file takes the group (and, for root, the owner) and the mode given.
void adopt(const QString &path, const Owner &o, mode_t mode);
// A copy takes the books' group and mode whatever the umask.
void shareCopy(const QString &books, const QString &copy, bool rescued = false);
bool replaceFile(const QString &from, const QString &to);
bool startsWithSkippable(const QByteArray &head);
// Makes the folder of copies where it is missing: why no copy can be written into it (said
// with the folder), or empty.
QString readyFolder(const QString &books);
// Reads every byte of two files side by side: empty when they are equal.
QString compareWithDecompressed(const QString &compressed, const QString &plain);
QString copyFrom(sqlite3 *source, const QString &to);
sqlite3 *handleOf(const QSqlDatabase &db);
// Copies, checks, compresses and names a copy of from in the folder of books.
Result checkedCopy(const QString &books, const QString &from, const QString &prefix, const QDateTime &now,
                   sqlite3 *through = nullptr);

} // namespace Backup
