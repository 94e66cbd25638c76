/*
 * Thin wrappers over libsodium: random hex strings and bounded integers, a keyless generic-hash
 * digest, and password hashing and checking in libsodium's string format.
 */
#include "secrets.h"

#include <sodium.h>

#include <stdexcept>

void InitSecrets() {
    // sodium_init returns 1 when already initialised, which counts as success here; only a
    // negative result throws.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

QString RandomHex(int bytes) {
    // Two hex characters per byte, so RandomHex(16) gives 32 characters.
    QByteArray raw(bytes, '\0');
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return QString::fromLatin1(raw.toHex());
}

quint32 RandomBelow(quint32 bound) {
    // randombytes_uniform avoids modulo bias; a bound below 2 yields 0.
    return randombytes_uniform(bound);
}

QString SecretDigest(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    // crypto_generichash_BYTES is 32, giving 64 hex characters; no key is passed.
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), static_cast<size_t>(digest.size()),
                       reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<size_t>(utf8.size()),
                       nullptr, 0);
    return QString::fromLatin1(digest.toHex());
}

QString HashPassword(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated string within crypto_pwhash_STRBYTES, which
    // fromLatin1 reads up to.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& hash) {
    const QByteArray utf8 = password.toUtf8();
    // The stored hash is ASCII, so the Latin-1 conversion keeps it intact; a wrong password or a
    // malformed hash both give false.
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}
