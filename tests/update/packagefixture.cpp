/*
 * Serves signed packages for update tests: Publish and PublishChunked script the content and a
 * ".minisig" file on the scripted server, and both get their signature from Signature, which signs
 * with the shelf's generated key. PlainSignature builds a signature file by hand with libsodium.
 */
#include "packagefixture.h"

#include <sodium.h>

#include <QFileInfo>

PackageShelf::PackageShelf(const ScriptedServer::Tls& tls) : server(tls), key(MinisignKey::Generate()) {}

void PackageShelf::Publish(const QString& path, const QByteArray& content, const QString& role) {
    server.script(path, content, "application/zip");
    // The signature names only the file, so "/download/update.zip" is signed as "update.zip".
    server.script(path + QStringLiteral(".minisig"), Signature(content, QFileInfo(path).fileName(), role));
}

void PackageShelf::PublishChunked(const QString& path, const QByteArray& content) {
    server.scriptChunked(path, content);
    server.script(path + QStringLiteral(".minisig"), Signature(content, QFileInfo(path).fileName()));
}

QByteArray PackageShelf::Signature(const QByteArray& content, const QString& fileName, const QString& role,
                                   const QString& version, qint64 size) const {
    // A negative size stands for the content's own size, so -1 with 10 bytes of content puts 10 in
    // the comment.
    return key.Sign(content, ReleaseComment(1700000000, fileName, role, version, size < 0 ? content.size() : size));
}

QByteArray PlainSignature(const MinisignKey& key, const QByteArray& content, const QByteArray& trusted) {
    const auto sign = [&](const QByteArray& message) {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
        return signature;
    };
    // The first signature covers the file; the second covers that signature followed by the
    // trusted comment, so changing either breaks it.
    const QByteArray signature = sign(content);
    return "untrusted comment: legacy signature\n" + (QByteArray("Ed") + key.keyId + signature).toBase64() +
           "\ntrusted comment: " + trusted + "\n" + sign(signature + trusted).toBase64() + "\n";
}
