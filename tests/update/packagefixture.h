#pragma once

#include "minisign.h"
#include "scriptedserver.h"

#include <QByteArray>
#include <QString>

// Packages on a scripted loopback server, each with the publisher's signature beside it, as version 1.184 of the
// client (the tests' clients are 1.183).
class PackageShelf {
public:
    explicit PackageShelf(const ScriptedServer::Tls& tls = {});

    // Serves content at path (e.g. "/download/update.zip") and its signature at path + ".minisig", for the role.
    void Publish(const QString& path, const QByteArray& content, const QString& role = QStringLiteral("player"));
    // The same without a Content-Length.
    void PublishChunked(const QString& path, const QByteArray& content);
    // The signature file of content as publish signs it; size: what the trusted comment says (-1: the content's).
    QByteArray Signature(const QByteArray& content, const QString& fileName,
                         const QString& role = QStringLiteral("player"),
                         const QString& version = QStringLiteral("1.184"), qint64 size = -1) const;
    QString Url(const QString& path) const { return server.baseUrl().chopped(1) + path; }
    QString KeyLine() const { return QString::fromLatin1(key.PublicKeyLine()); }

    ScriptedServer server;
    MinisignKey key;
};

// A plain signature ("Ed": over the file itself, as `minisign -S -l` makes it) with the trusted comment given.
QByteArray PlainSignature(const MinisignKey& key, const QByteArray& content, const QByteArray& trusted);
