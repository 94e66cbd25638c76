/*
 * Provides loopback endpoints for network tests. ScriptedServer runs an httplib server on its own
 * thread, and its handler records every GET, keys it by action or path, waits while that key is
 * held, and then sends the scripted reply or a 404. The test thread's calls and the handler
 * threads share the replies, holds, answer counts and request log under one mutex, with a
 * condition variable that release and the destructor signal. TestCa makes certificates with the
 * openssl tool. BlackHole, SilentHost and RefusingHost give ports whose connections hang, are
 * never answered, or are refused.
 */
#include "scriptedserver.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// "/http.aspx?action=Login" is keyed "Login", and a /http.aspx request without an action is keyed
// by the empty string. Any other path is its own key, so "/check.txt" is keyed "/check.txt".
QString keyOf(const httplib::Request& req) {
    if (req.path == "/http.aspx")
        return QString::fromStdString(req.get_param_value("action"));
    return QString::fromStdString(req.path);
}

// Binds to a loopback port the kernel picks. A negative backlog leaves the socket bound but not
// listening.
int boundSocket(int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (backlog >= 0)
        ::listen(fd, backlog);
    return fd;
}

int portOf(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Large and chunked bodies are streamed from the scripted bytes, never copied: a test of the client's memory
// must not see the server's.
void serve(httplib::Response& res, const ScriptedServer::Reply& reply) {
    static constexpr size_t kSlice = 64 * 1024;
    const QByteArray body = reply.body; // shared
    const std::string type = reply.contentType.toStdString();
    if (reply.chunked) {
        // offset grows by what each call writes. A 150 KiB body goes out as 64, 64 and then 22
        // KiB, and done comes on that third call, when offset plus 64 KiB first reaches the size.
        // An empty body writes nothing and ends on the first call.
        res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink& sink) {
            const size_t size = static_cast<size_t>(body.size());
            if (offset < size)
                sink.write(body.constData() + offset, std::min(kSlice, size - offset));
            if (offset + kSlice >= size)
                sink.done();
            return true;
        });
    } else if (static_cast<size_t>(body.size()) > kSlice) {
        // Here the length is sent up front, and httplib asks for bytes from offset; each call
        // writes at most 64 KiB of what was asked.
        res.set_content_provider(static_cast<size_t>(body.size()), type,
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(body.constData() + offset, std::min(kSlice, length));
                                     return true;
                                 });
    } else {
        // A body of 64 KiB or less is copied into the response whole.
        res.set_content(body.toStdString(), type);
    }
}

} // namespace

// Runs openssl in the temporary folder four times: a self-signed authority, a server key and
// request, that request signed by the authority, and a separate self-signed certificate.
TestCa::TestCa() {
    const auto run = [this](const QStringList& args) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), args);
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    };
    QFile names(dir.filePath(QStringLiteral("names.cnf")));
    // The signing step reads the subject alternative names from this file. Returning here leaves
    // ok false.
    if (!names.open(QIODevice::WriteOnly) || names.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0)
        return;
    names.close();
    const QStringList newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const QStringList authority{"req", "-x509", "-days", "2", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"};
    // The && chain stops at the first run that fails. A run only counts if openssl exits normally
    // with code 0 within a minute.
    ok = run(authority + newKey + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Kelo test CA"}) &&
         run(QStringList{"req"} + newKey +
             QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
         run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
              "server.pem", "-days", "2", "-extfile", "names.cnf"}) &&
         run(authority + newKey + QStringList{"-keyout", "self.key", "-out", "self.pem", "-subj", "/CN=127.0.0.1"});
}

// An empty certFile gives plain HTTP; otherwise an SSLServer loads the certificate and key files.
ScriptedServer::ScriptedServer(const Tls& tls)
    : m_server(tls.certFile.isEmpty() ? std::make_unique<httplib::Server>()
                                      : std::make_unique<httplib::SSLServer>(tls.certFile.toLocal8Bit().constData(),
                                                                             tls.keyFile.toLocal8Bit().constData())),
      m_tls(!tls.certFile.isEmpty()) {
    m_server->set_tcp_nodelay(true);
    // One request per connection: no idle keep-alive connection holds up the server's end.
    m_server->set_keep_alive_max_count(1);
    // Runs on httplib's worker threads. Everything the handler reads or changes in this object is
    // taken under m_mutex.
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.path = QString::fromStdString(req.path);
        r.target = QByteArray::fromStdString(req.target);
        r.action = QString::fromStdString(req.get_param_value("action"));
        for (const auto& [name, value] : req.params)
            r.params.insert(QString::fromStdString(name), QString::fromStdString(value));
        r.version = QByteArray::fromStdString(req.version);
        r.userAgent = QByteArray::fromStdString(req.get_header_value("User-Agent"));
        const QString key = keyOf(req);
        // The request is logged before any hold, so a test sees a held request in requests() while
        // its answer still waits.
        std::unique_lock lock(m_mutex);
        m_requests.append(r);
        // A held answer waits for the test, but never longer than a minute.
        m_released.wait_for(lock, std::chrono::seconds(60), [&] { return m_stopping || !m_held.value(key); });
        // The reply is looked up after the wait, so a script set while the request was held is the
        // one that gets sent.
        const auto reply = m_replies.constFind(key);
        if (reply == m_replies.constEnd()) {
            res.status = 404;
        } else {
            res.status = reply->status;
            serve(res, *reply);
            if (!reply->location.isEmpty())
                res.set_header("Location", reply->location.toStdString());
        }
        // This count rises once the response is prepared, which happens before httplib sends its
        // bytes.
        ++m_answered[key];
    });
    // Binds to a free loopback port now, so port() is known at once; listening then runs on
    // m_thread.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits until the server is running, so a request made right after construction finds it
    // accepting.
    while (!m_server->is_running())
        QThread::yieldCurrentThread();
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard lock(m_mutex);
        // Setting m_stopping under the lock and waking the waiters lets every held handler finish.
        // The join below then does not wait out a held answer's minute.
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    m_thread.join();
}

void ScriptedServer::script(const QString& key, const QByteArray& body, const QByteArray& contentType, int status) {
    std::lock_guard lock(m_mutex);
    // A later script for the same key replaces the earlier one, also for requests that are still
    // held.
    m_replies.insert(key, {body, contentType, status, QByteArray(), false});
}

void ScriptedServer::scriptChunked(const QString& key, const QByteArray& body) {
    std::lock_guard lock(m_mutex);
    m_replies.insert(key, {body, "application/zip", 200, QByteArray(), true});
}

void ScriptedServer::redirect(const QString& key, const QString& url) {
    std::lock_guard lock(m_mutex);
    m_replies.insert(key, {"moved", "text/plain", 302, url.toUtf8(), false});
}

// Holds are per key; release clears all of them at once.
void ScriptedServer::hold(const QString& key) {
    std::lock_guard lock(m_mutex);
    m_held.insert(key, true);
}

// Clears every hold under the lock, then wakes the waiting handlers, whose wait condition now
// finds no hold.
void ScriptedServer::release() {
    {
        std::lock_guard lock(m_mutex);
        m_held.clear();
    }
    m_released.notify_all();
}

int ScriptedServer::answered(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_answered.value(key);
}

QList<ScriptedServer::Request> ScriptedServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<ScriptedServer::Request> ScriptedServer::requestsOf(const QString& action) const {
    QList<Request> out;
    for (const Request& r : requests()) {
        // A request matches on its action or, when it has none, on its path, so
        // requestsOf("/check.txt") finds requests keyed by path.
        if (r.action == action || (r.action.isEmpty() && r.path == action))
            out.append(r);
    }
    return out;
}

// The listener has backlog 0 and never accepts. The four non-blocking connects below fill its
// queue, so later connects to the port hang.
BlackHole::BlackHole() {
    m_listener = boundSocket(0);
    m_port = portOf(m_listener);
    // Fill the accept queue; the kernel then drops further connection attempts.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        m_fillers.append(fd);
    }
}

BlackHole::~BlackHole() {
    for (int fd : std::as_const(m_fillers))
        ::close(fd);
    ::close(m_listener);
}

// The listener is never accepted on, so connections wait in the queue and whatever the client
// sends is never read.
SilentHost::SilentHost() {
    m_listener = boundSocket(64); // never accepted: each connection waits in the queue
    m_port = portOf(m_listener);
}

SilentHost::~SilentHost() {
    ::close(m_listener);
}

QString RefusingHost() {
    // Bound but not listening: the port stays ours, and connections to it are refused.
    static const int fd = boundSocket(-1);
    // The static socket is made once and never closed, so every call in the process returns the
    // same host.
    return QStringLiteral("127.0.0.1:%1").arg(portOf(fd));
}
