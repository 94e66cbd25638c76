#pragma once

#include "minisign.h"
#include "scriptedserver.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

// Packages on a scripted loopback server, each with the publisher's signature beside it.
class PackageShelf {
public:
    PackageShelf();

    // Serves content at path (e.g. "/download/update.zip") and its signature at path + ".minisig".
    void Publish(const QString& path, const QByteArray& content);
    // The same without a Content-Length.
    void PublishChunked(const QString& path, const QByteArray& content);
    QString Url(const QString& path) const { return QStringLiteral("http://") + server.host() + path; }
    QString KeyLine() const { return QString::fromLatin1(key.PublicKeyLine()); }

    ScriptedServer server;
    MinisignKey key;
};

// A plain signature ("Ed": over the file itself, as `minisign -S -l` makes it).
QByteArray LegacySignature(const MinisignKey& key, const QByteArray& content);

// Collects the update events posted to it.
class UpdateEventLog final : public QObject {
public:
    struct Entry {
        QEvent::Type type;
        qintptr wParam;
        qintptr lParam;
    };
    QList<Entry> events;
    QList<qintptr> progress() const; // lParam of every wParam-2 state event, in order

protected:
    bool event(QEvent* event) override;
};
