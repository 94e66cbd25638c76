#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class MinisignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An Ed25519 key pair in the form of the minisign tool, which the client's update check and Debian's
// `minisign -V` both accept.
struct MinisignKey {
    QByteArray keyId;     // 8 bytes
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes (libsodium's seed + public key)

    static MinisignKey Generate();
    // Reads an unencrypted secret key file (`minisign -G -W`, or ours); throws MinisignError otherwise.
    static MinisignKey FromSecretKeyFile(const QByteArray& fileText);

    QByteArray PublicKeyFile() const;
    QByteArray SecretKeyFile() const;
    // The public key line alone, as the client's `updatekey` setting holds it.
    QByteArray PublicKeyLine() const;

    // A prehashed ("ED") signature file for the content, with the trusted comment given (see ReleaseComment).
    QByteArray Sign(const QByteArray& content, const QByteArray& trustedComment) const;
};

// The trusted comment that binds a package to its release, in minisign's tab-separated key:value style: the
// client takes a package only for the role ("player" or "updater") and version it was offered, and no byte past
// its size.
QByteArray ReleaseComment(qint64 timestamp, const QString& fileName, const QString& role, const QString& version,
                          qint64 size);
