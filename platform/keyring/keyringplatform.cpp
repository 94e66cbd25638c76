#include "keyringplatform.h"

#include <QDBusConnection>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString kSecretService = QStringLiteral("kelo-client");

// Runs a keychain job to its end; the store answers over D-Bus in a moment, or at once when there is none.
void finish(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool KeyringPlatform::readSecret(const QString& key, QString& secret) {
    secret.clear();
    if (!QDBusConnection::sessionBus().isConnected())
        return false; // no session, no store: never wait in finish() for a backend that is not there
    QKeychain::ReadPasswordJob job(kSecretService);
    job.setKey(key);
    finish(job);
    secret = job.error() == QKeychain::NoError ? job.textData() : QString();
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

bool KeyringPlatform::writeSecret(const QString& key, const QString& secret) {
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    if (secret.isEmpty()) {
        QKeychain::DeletePasswordJob job(kSecretService);
        job.setKey(key);
        finish(job);
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(kSecretService);
    job.setKey(key);
    job.setTextData(secret);
    finish(job);
    return job.error() == QKeychain::NoError;
}
