/*
 * Parses a minisign key line and signature file, checking the trusted comment's global signature
 * before anything else is usable. For a prehashed signature, Add copies the package's bytes into a
 * ring that a hasher thread drains into a BLAKE2b state, and Verify stops the thread and checks
 * the digest. For a plain one, Verify maps the file instead. The destructor joins a thread that
 * Verify never stopped.
 */
#include "packagesignature.h"

#include "sodiumlibrary.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kKeyIdBytes = 8;
constexpr quint64 kRingBytes = 4 * 1024 * 1024;
const QByteArray kTrustedPrefix("trusted comment: ");

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

bool verifyDetached(const QByteArray& signature, const unsigned char* message, size_t size, const QByteArray& key) {
    return Sodium().sign_verify_detached(bytes(signature), message, size, bytes(key)) == 0;
}

} // namespace

TPackageSignature::TPackageSignature(const QString& keyLine, const QByteArray& signatureFile) {
    if (Sodium().init() < 0)
        return;
    const QByteArray key =
        QByteArray::fromBase64(keyLine.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The key decodes to two algorithm bytes, eight key-id bytes and the Ed25519 public key, so 2
    // + 8 + 32 = 42 bytes.
    if (key.size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || !key.startsWith("Ed"))
        return;
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    // lines[1] is the signature, lines[2] the trusted comment and lines[3] the global signature;
    // lines[0] is never read.
    if (lines.size() < 4 || !lines[2].startsWith(kTrustedPrefix))
        return;
    const QByteArray sig = QByteArray::fromBase64(lines[1], QByteArray::AbortOnBase64DecodingErrors);
    globalSignature = QByteArray::fromBase64(lines[3], QByteArray::AbortOnBase64DecodingErrors);
    // That is 2 + 8 + 64 = 74 bytes for the signature and 64 for the global one.
    if (sig.size() != 2 + kKeyIdBytes + crypto_sign_BYTES || globalSignature.size() != crypto_sign_BYTES)
        return;
    const QByteArray algorithm = sig.left(2);
    if (algorithm != "ED" && algorithm != "Ed")
        return;
    if (sig.mid(2, kKeyIdBytes) != key.mid(2, kKeyIdBytes))
        return; // signed with another key
    prehashed = algorithm == "ED";
    publicKey = key.mid(2 + kKeyIdBytes);
    signature = sig.mid(2 + kKeyIdBytes);
    trustedComment = lines[2].mid(kTrustedPrefix.size());
    // The trusted comment is checked before any byte of the package is fetched: what it says decides whether to.
    const QByteArray global = signature + trustedComment;
    // The global signature covers the 64 signature bytes followed by the comment text, binding the
    // comment to this signature.
    if (!verifyDetached(globalSignature, bytes(global), static_cast<size_t>(global.size()), publicKey))
        return;
    Sodium().generichash_init(&hash, nullptr, 0, crypto_generichash_BYTES_MAX);
    usable = true;
}

TPackageSignature::~TPackageSignature() {
    FinishHashing();
}

void TPackageSignature::Add(const char* data, qsizetype size) {
    if (!usable || !prehashed)
        return;
    if (!hasher.joinable()) {
        ring.resize(kRingBytes);
        hasher = std::thread([this] { Hash(); });
    }
    while (size > 0) {
        std::unique_lock lock(queueMutex);
        // Waits while the ring is full, that is while added - hashed equals its 4 MiB.
        queueChanged.wait(lock, [this] { return added - hashed < kRingBytes; });
        const quint64 at = added % kRingBytes;
        // Never past the ring's end: when added is 100 bytes short of it, only 100 bytes are
        // copied now and the rest wraps to the start.
        const quint64 n = std::min({static_cast<quint64>(size), kRingBytes - (added - hashed), kRingBytes - at});
        lock.unlock(); // the hasher reads only what lies between hashed and added
        std::memcpy(ring.data() + at, data, n);
        lock.lock();
        added += n;
        queueChanged.notify_all();
        data += n;
        size -= static_cast<qsizetype>(n);
    }
}

void TPackageSignature::Hash() {
    for (;;) {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [this] { return added > hashed || lastBlock; });
        // Waking with nothing left means lastBlock is set, so everything added has been hashed
        // before the thread ends.
        if (added == hashed)
            return;
        const quint64 at = hashed % kRingBytes;
        const quint64 n = std::min(added - hashed, kRingBytes - at);
        lock.unlock();
        Sodium().generichash_update(&hash, ring.data() + at, n);
        lock.lock();
        hashed += n;
        queueChanged.notify_all();
    }
}

void TPackageSignature::FinishHashing() {
    if (!hasher.joinable())
        return;
    {
        std::lock_guard lock(queueMutex);
        // Set under the lock so the hasher cannot miss it between checking its predicate and
        // waiting.
        lastBlock = true;
    }
    queueChanged.notify_all();
    hasher.join();
}

QString TPackageSignature::Field(const QString& key) const {
    const QByteArray prefix = key.toUtf8() + ':';
    for (const QByteArray& field : trustedComment.split('\t')) {
        if (field.startsWith(prefix))
            return QString::fromUtf8(field.mid(prefix.size()));
    }
    return QString();
}

bool TPackageSignature::Verify(const QString& path) {
    if (!usable)
        return false;
    usable = false; // the hash state is spent
    bool good = false;
    if (prehashed) {
        FinishHashing();
        unsigned char digest[crypto_generichash_BYTES_MAX];
        Sodium().generichash_final(&hash, digest, sizeof digest);
        good = verifyDetached(signature, digest, sizeof digest, publicKey);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // An empty file cannot be mapped, so the signature is checked over an empty message
        // instead; a failed map leaves good false.
        if (file.size() == 0) {
            good = verifyDetached(signature, bytes(QByteArray()), 0, publicKey);
        } else if (const uchar* mapped = file.map(0, file.size())) {
            good = verifyDetached(signature, mapped, static_cast<size_t>(file.size()), publicKey);
            file.unmap(const_cast<uchar*>(mapped));
        }
    }
    return good;
}
