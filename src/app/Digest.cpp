#include "Digest.h"

#include <QCryptographicHash>

namespace Digest {

QString digest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toLocal8Bit(), QCryptographicHash::Md5).toHex());
}

bool verify(const QString &stored, const QString &typed) { return stored == digest(typed); }

} // namespace Digest
