#pragma once

#include <QString>

// Every stored password is a digest, never the password. The current form is libsodium's
// Argon2id string (salted, slow, self-describing). The earlier form, MD5 as 32 lower-case
// hex digits, is still recognised so that an account of an older profile can log in once;
// it is then replaced. An MD5 digest that has been moved into the books is kept wrapped in
// the current form ("md5" followed by the Argon2id string of the MD5 digits), so that the
// shared books never hold a digest a table lookup reverses.
namespace Digest {

// The current form of the digest of password.
QString digest(const QString &password);
// True when the typed password is the one the stored digest was made of, in any form.
bool verify(const QString &stored, const QString &typed);
// True when a stored digest that verified should be replaced by digest(password): an
// earlier form, or one made with another cost.
bool needsUpgrade(const QString &stored);

// The earlier form: MD5 of the text's bytes in the locale's encoding.
QString md5(const QString &password);
bool isMd5(const QString &stored);
// An MD5 digest wrapped in the current form; verify() accepts the password it was made of.
QString wrapMd5(const QString &md5Digest);

// The lowest cost libsodium allows, for test programs only: the program itself never calls
// this, so a shop's digests always take the interactive cost (about 0.15 s here).
void useTestCost();

} // namespace Digest
