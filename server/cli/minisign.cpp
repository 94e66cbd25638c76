/*
 * Reads, writes and uses Ed25519 keys in minisign's formats by way of libsodium. Generate makes a
 * new key pair with a random key id. FromSecretKeyFile parses an unencrypted secret key file,
 * checks its checksum and derives the public key from it. PublicKeyFile and SecretKeyFile write
 * the two text files. Sign signs a BLAKE2b hash of the content, then signs that signature together
 * with a trusted comment, such as one built by ReleaseComment.
 */
#include "minisign.h"

#include <sodium.h>

#include <QList>

#include <algorithm>

namespace {

constexpr int kKeyIdBytes = 8;
constexpr int kSaltBytes = 32;
constexpr int kChecksumBytes = 32;
const QByteArray kEd("Ed");

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray blake2b(const QByteArray& data, int size) {
    QByteArray out(size, '\0');
    // Unkeyed BLAKE2b with an output of the requested length.
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(size), bytes(data),
                       static_cast<size_t>(data.size()), nullptr, 0);
    return out;
}

// An Ed25519 secret key is its seed followed by its public key: the public key made from the seed must be it.
bool halvesAgree(const QByteArray& secretKey) {
    QByteArray seed(crypto_sign_SEEDBYTES, '\0');
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray remade(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_seed(reinterpret_cast<unsigned char*>(seed.data()), bytes(secretKey));
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                             reinterpret_cast<unsigned char*>(remade.data()), bytes(seed));
    // The comparison takes the same time whatever the bytes are.
    return sodium_memcmp(remade.constData(), secretKey.constData(), crypto_sign_SECRETKEYBYTES) == 0;
}

QByteArray detachedSignature(const QByteArray& message, const QByteArray& secretKey) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(message),
                         static_cast<unsigned long long>(message.size()), bytes(secretKey));
    return signature;
}

// minisign prints the key id as the little-endian number it stores.
QByteArray keyIdText(const QByteArray& keyId) {
    // Stored bytes 01 02 03 04 05 06 07 08 print as 0807060504030201.
    QByteArray reversed = keyId;
    std::reverse(reversed.begin(), reversed.end());
    return reversed.toHex().toUpper();
}

} // namespace

MinisignKey MinisignKey::Generate() {
    MinisignKey key;
    key.keyId.resize(kKeyIdBytes);
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    // The key id is random and does not depend on the key itself.
    randombytes_buf(key.keyId.data(), kKeyIdBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                        reinterpret_cast<unsigned char*>(key.secretKey.data()));
    return key;
}

MinisignKey MinisignKey::FromSecretKeyFile(const QByteArray& fileText) {
    const QList<QByteArray> lines = fileText.split('\n');
    // The file is a comment line followed by one base64 line holding the key record.
    if (lines.size() < 2 || !lines[0].startsWith("untrusted comment:"))
        throw MinisignError("not a minisign secret key file");
    const QByteArray raw = QByteArray::fromBase64(lines[1].trimmed());
    // Ed, kdf, checksum algorithm, salt, opslimit, memlimit, key id, secret key, checksum
    constexpr int kSize = 2 + 2 + 2 + kSaltBytes + 8 + 8 + kKeyIdBytes + crypto_sign_SECRETKEYBYTES + kChecksumBytes;
    // The record is 2+2+2+32+8+8+8+64+32 = 158 bytes.
    if (raw.size() != kSize || !raw.startsWith(kEd))
        throw MinisignError("not a minisign secret key file");
    // The two key-derivation bytes must be zero, which marks the key as stored unencrypted.
    if (raw.mid(2, 2) != QByteArray(2, '\0'))
        throw MinisignError("the secret key is encrypted; write it unencrypted (minisign -G -W)");
    MinisignKey key;
    // The key id starts at byte 54, after the algorithm bytes, the salt and the two limits.
    int at = 2 + 2 + 2 + kSaltBytes + 8 + 8;
    key.keyId = raw.mid(at, kKeyIdBytes);
    key.secretKey = raw.mid(at + kKeyIdBytes, crypto_sign_SECRETKEYBYTES);
    at += kKeyIdBytes + crypto_sign_SECRETKEYBYTES;
    // Otherwise the checksum is a 32-byte BLAKE2b over "Ed", the key id and the secret key.
    const QByteArray checksum = raw.mid(at, kChecksumBytes);
    // minisign writes an unencrypted key with its checksum all zeros: then the key's two halves must agree.
    const bool damaged = checksum == QByteArray(kChecksumBytes, '\0')
                             ? !halvesAgree(key.secretKey)
                             : blake2b(kEd + key.keyId + key.secretKey, kChecksumBytes) != checksum;
    if (damaged)
        throw MinisignError("the secret key file is damaged (checksum mismatch)");
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    // The public key is derived from the secret key, whose second half it is.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(key.publicKey.data()), bytes(key.secretKey));
    return key;
}

QByteArray MinisignKey::PublicKeyLine() const {
    // 2 + 8 + 32 = 42 bytes, which give 56 base64 characters.
    return (kEd + keyId + publicKey).toBase64();
}

QByteArray MinisignKey::PublicKeyFile() const {
    return "untrusted comment: minisign public key " + keyIdText(keyId) + "\n" + PublicKeyLine() + "\n";
}

QByteArray MinisignKey::SecretKeyFile() const {
    // Each call draws a new salt, so two files of the same key differ. The record written here has
    // zero key-derivation bytes, the B2 checksum algorithm and 16 zero bytes of limits, as
    // FromSecretKeyFile expects.
    QByteArray salt(kSaltBytes, '\0');
    randombytes_buf(salt.data(), kSaltBytes);
    const QByteArray raw = kEd + QByteArray(2, '\0') + QByteArray("B2") + salt + QByteArray(16, '\0') + keyId +
                           secretKey + blake2b(kEd + keyId + secretKey, kChecksumBytes);
    return "untrusted comment: minisign secret key " + keyIdText(keyId) + "\n" + raw.toBase64() + "\n";
}

QByteArray ReleaseComment(qint64 timestamp, const QString& fileName, const QString& role, const QString& version,
                          qint64 size) {
    // Fields are separated by tabs: (1, a.zip, player, 1.184, 10) gives timestamp:1, file:a.zip,
    // role:player, version:1.184 and size:10, then hashed.
    return "timestamp:" + QByteArray::number(timestamp) + "\tfile:" + fileName.toUtf8() + "\trole:" + role.toUtf8() +
           "\tversion:" + version.toUtf8() + "\tsize:" + QByteArray::number(size) + "\thashed";
}

QByteArray MinisignKey::Sign(const QByteArray& content, const QByteArray& trusted) const {
    // The content is signed through its 64-byte BLAKE2b hash, which the "ED" prefix marks. The
    // second signature covers the first signature plus the trusted comment, so the comment cannot
    // be altered without breaking it.
    const QByteArray signature = detachedSignature(blake2b(content, crypto_generichash_BYTES_MAX), secretKey);
    const QByteArray global = detachedSignature(signature + trusted, secretKey);
    return "untrusted comment: signature from kelo-service secret key\n" +
           (QByteArray("ED") + keyId + signature).toBase64() + "\ntrusted comment: " + trusted + "\n" +
           global.toBase64() + "\n";
}
