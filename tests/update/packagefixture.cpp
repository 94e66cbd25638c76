#include "packagefixture.h"

#include "updatemessages.h"

#include <sodium.h>

#include <QFileInfo>

PackageShelf::PackageShelf() : key(MinisignKey::Generate()) {}

void PackageShelf::Publish(const QString& path, const QByteArray& content) {
    server.script(path, content, "application/zip");
    server.script(path + QStringLiteral(".minisig"), key.Sign(content, QFileInfo(path).fileName(), 1700000000));
}

void PackageShelf::PublishChunked(const QString& path, const QByteArray& content) {
    server.scriptChunked(path, content);
    server.script(path + QStringLiteral(".minisig"), key.Sign(content, QFileInfo(path).fileName(), 1700000000));
}

QByteArray LegacySignature(const MinisignKey& key, const QByteArray& content) {
    const auto sign = [&](const QByteArray& message) {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
        return signature;
    };
    const QByteArray signature = sign(content);
    const QByteArray trusted = "timestamp:1700000000\tfile:update.zip";
    return "untrusted comment: legacy signature\n" + (QByteArray("Ed") + key.keyId + signature).toBase64() +
           "\ntrusted comment: " + trusted + "\n" + sign(signature + trusted).toBase64() + "\n";
}

QList<qintptr> UpdateEventLog::progress() const {
    QList<qintptr> out;
    for (const Entry& e : events) {
        if (e.type == WM_UPDATE_STATE && e.wParam == 2)
            out << e.lParam;
    }
    return out;
}

bool UpdateEventLog::event(QEvent* event) {
    if (event->type() == WM_UPDATE_STATE) {
        const auto* state = static_cast<TUpdateStateEvent*>(event);
        events.append({event->type(), state->wParam, state->lParam});
        return true;
    }
    return QObject::event(event);
}
