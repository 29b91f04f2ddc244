#pragma once

#include <QString>

// Every stored password is this digest: MD5 of the text's bytes in the locale's encoding,
// 32 lower-case hex digits. No password is stored, shown or compared in clear.
namespace Digest {

QString digest(const QString &password);
// True when the stored text equals the digest of the typed password, exactly.
bool verify(const QString &stored, const QString &typed);

} // namespace Digest
