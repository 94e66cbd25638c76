#pragma once

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Checks that a package comes from the publisher: a detached minisign signature (the ".minisig" beside the
// package) against the publisher's public key line (the setting "updatekey"). A prehashed signature ("ED") is
// over the BLAKE2b-512 of the file, which is taken from the bytes as they arrive, so the package never has to be
// held in memory; a plain one ("Ed") is over the file itself, which is then mapped at the end. The hash runs on a
// thread of its own beside the transfer (it costs more than the transfer on loopback), through a ring of a few MiB.
class TPackageSignature {
public:
    // Usable() is false when the key or the signature cannot be read, when they belong to different keys, or when
    // the trusted comment's global signature does not verify.
    TPackageSignature(const QString& keyLine, const QByteArray& signatureFile);
    ~TPackageSignature();
    TPackageSignature(const TPackageSignature&) = delete;
    TPackageSignature& operator=(const TPackageSignature&) = delete;

    bool Usable() const { return usable; }
    // A field of the (verified) trusted comment: "version" of "...\tversion:1.184\t...", empty when it has none.
    QString Field(const QString& key) const;
    // What the publisher signed and nothing else: the signature and the trusted comment. The untrusted comment and
    // the text's layout are the host's to change; this is not.
    QByteArray SignedPart() const { return usable ? signature + trustedComment : QByteArray(); }
    // The package's bytes, in order.
    void Add(const char* data, qsizetype size);
    // Checks the signature over what was added (prehashed) or over the file at path (plain). Call once, after the
    // last Add.
    bool Verify(const QString& path);

private:
    void Hash();
    void FinishHashing();

    bool usable = false;
    bool prehashed = false;
    QByteArray publicKey;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;
    crypto_generichash_state hash{};
    std::thread hasher;
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::vector<unsigned char> ring; // bytes added and not hashed yet lie between hashed and added
    quint64 added = 0;
    quint64 hashed = 0;
    bool lastBlock = false;
};
