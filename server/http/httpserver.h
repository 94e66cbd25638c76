#pragma once

#include "httpmessage.h"

#include <functional>
#include <memory>
#include <string>

// An HTTP/1.1 server on one listening socket: libmicrohttpd reads and writes every connection from one epoll
// thread, so an idle or slow connection costs a socket and never a thread; a request whose headers and body are
// in runs its handler on a small pool of worker threads while its connection waits suspended. Keep-alive and
// pipelined requests are answered in order.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    struct Limits {
        int workerThreads = 8;
        // Threads for the requests marked slow (password checks), apart from the others.
        int slowThreads = 2;
        // Beyond this many connections the one idle longest is closed for each new one.
        int connections = 4000;
        int connectionsPerAddress = 256;
        // A request, headers and body, must be in within this time after its connection opened, or after the
        // previous answer on it; also the longest silence on a connection.
        int requestDeadlineSec = 10;
        // A body must come at least this fast on average, once it has had a second.
        int slowestBodyBytesPerSec = 1024;
        size_t longestBody = 64 * 1024;
    };

    explicit HttpServer(const Limits& limits);
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes by exact path; HEAD is answered by the GET handler.
    void Get(const std::string& path, Handler handler);
    void Post(const std::string& path, Handler handler);
    // Serves the regular files below folder under the path prefix, streamed from the disk, with at most one
    // byte range.
    void Files(const std::string& prefix, const std::string& folder);
    // Requests for which this is true run on the slow threads.
    void SetSlow(std::function<bool(const HttpRequest&)> isSlow);
    // Serves HTTPS with this certificate (its chain after it) and key, both PEM; before Start.
    void UseTls(const std::string& certificatePem, const std::string& keyPem);
    // Called once for every answered request.
    void SetLog(std::function<void(const HttpRequest&, const HttpResponse&)> log);

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves on threads of its own until Stop. False when the server could not start.
    bool Start();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
