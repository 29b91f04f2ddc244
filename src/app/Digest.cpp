/*
 * Makes and checks password digests whose form is told from the stored text alone. New digests and
 * wrapped MD5 ones both come from hash(), and verify() picks the matching comparison. hash() and
 * needsUpgrade() share the cost in cost(), so changing it also makes existing digests count as
 * outdated.
 */
#include "Digest.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace Digest {

namespace {

const QString kWrapped = u"md5"_s;

struct Cost
{
    unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
};

Cost &cost()
{
    static Cost c;
    return c;
}

void ready()
{
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is a failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot be initialised");
}

QString hash(const QByteArray &secret)
{
    ready();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), size_t(secret.size()), cost().ops, cost().mem) != 0)
        throw std::runtime_error("out of memory while making a password digest");
    return QString::fromLatin1(out);
}

bool hashVerifies(const QString &stored, const QByteArray &secret)
{
    ready();
    const QByteArray str = stored.toLatin1();
    // A text in another form, such as "noinit", fails the prefix test and is verified by no
    // password.
    return str.startsWith("$argon2") && crypto_pwhash_str_verify(str.constData(), secret.constData(), size_t(secret.size())) == 0;
}

} // namespace

QString md5(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toLocal8Bit(), QCryptographicHash::Md5).toHex());
}

bool isMd5(const QString &stored)
{
    static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
    return hex.match(stored).hasMatch();
}

QString digest(const QString &password) { return hash(password.toUtf8()); }

QString wrapMd5(const QString &md5Digest) { return kWrapped + hash(md5Digest.toLatin1()); }

bool verify(const QString &stored, const QString &typed)
{
    if (isMd5(stored))
        return stored == md5(typed);
    // The secret inside a wrapped digest is the 32 MD5 digits, so the typed password goes through
    // md5() before the comparison.
    if (stored.startsWith(kWrapped))
        return hashVerifies(stored.mid(kWrapped.size()), md5(typed).toLatin1());
    return hashVerifies(stored, typed.toUtf8());
}

bool needsUpgrade(const QString &stored)
{
    // A wrapped digest starts with "md5" and is therefore replaced too, despite its Argon2id core.
    if (!stored.startsWith(u"$argon2"_s))
        return true;
    ready();
    // Nonzero covers both another cost (1) and a string that cannot be parsed (-1).
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), cost().ops, cost().mem) != 0;
}

void useTestCost()
{
    cost() = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

} // namespace Digest
