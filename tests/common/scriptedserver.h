#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// A certificate authority made for one test (openssl), with a server certificate for 127.0.0.1 and localhost
// that it signed, and a self-signed one that nobody trusts.
class TestCa {
public:
    TestCa();
    bool valid() const { return ok; }
    QString caFile() const { return dir.filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return dir.filePath(QStringLiteral("server.key")); }
    QString selfSignedCertFile() const { return dir.filePath(QStringLiteral("self.pem")); }
    QString selfSignedKeyFile() const { return dir.filePath(QStringLiteral("self.key")); }

private:
    QTemporaryDir dir;
    bool ok = false;
};

// An HTTP server on 127.0.0.1 (a free port) that answers the client's requests with scripted texts, keyed by
// the "action" parameter ("http.aspx") or by the path (anything else). It records every request and can hold
// the answers of an action back until the test releases them. Given a certificate and key it speaks HTTPS.
class ScriptedServer {
public:
    struct Tls {
        QString certFile;
        QString keyFile;
    };
    struct Reply {
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        int status = 200;
        QByteArray location;
        bool chunked = false; // sent without Content-Length
    };
    struct Request {
        QString path;
        QByteArray target; // as sent, query undecoded
        QString action;
        QHash<QString, QString> params; // decoded
        QByteArray version;             // "HTTP/1.0" or "HTTP/1.1"
        QByteArray userAgent;
    };

    explicit ScriptedServer(const Tls& tls = {});
    ~ScriptedServer();

    int port() const { return m_port; }
    // The entry of the host list: "127.0.0.1:port", with "https://" in front for HTTPS.
    QString host() const {
        return (m_tls ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(m_port);
    }
    QString baseUrl() const { return (m_tls ? QString() : QStringLiteral("http://")) + host() + u'/'; }

    // key: an action name, or a path such as "/check.txt". Unscripted requests get 404 and an empty body.
    void script(const QString& key, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8",
                int status = 200);
    // Answers key with the body in chunks, without a Content-Length.
    void scriptChunked(const QString& key, const QByteArray& body);
    // Answers key with 302, the body "moved" and a Location header.
    void redirect(const QString& key, const QString& url);
    void hold(const QString& key); // answers of key wait until release()
    void release();
    int answered(const QString& key) const; // answers of key sent so far

    QList<Request> requests() const;
    QList<Request> requestsOf(const QString& action) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QHash<QString, Reply> m_replies;
    QHash<QString, bool> m_held;
    QHash<QString, int> m_answered;
    QList<Request> m_requests;
    bool m_stopping = false;
};

// A port on 127.0.0.1 that never completes a connection: its listen queue is full, so new connection
// attempts hang until the client's connect time-out.
class BlackHole {
public:
    BlackHole();
    ~BlackHole();
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    int m_listener = -1;
    QList<int> m_fillers;
    int m_port = 0;
};

// A host on 127.0.0.1 that has stopped (a service under SIGSTOP): the kernel completes every connection and takes
// the requests, and nothing ever answers them.
class SilentHost {
public:
    SilentHost();
    ~SilentHost();
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    int m_listener = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens: connections are refused at once.
QString RefusingHost();
