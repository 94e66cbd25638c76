#pragma once

#include "httpmessage.h"
#include "workqueue.h"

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
    // A queue and threads of their own for requests that cost much (password hashes), so that a crowd of them
    // holds up neither the others nor another lane's; before Start. Returns the lane's number for Placement.
    // A request the lane turns away is answered 503 with Retry-After at once.
    int AddLane(const FairQueue::Limits& limits);
    struct Placement {
        int lane = 0;    // 0: the ordinary workers
        std::string key; // whose request: one at a time per key; empty: the client's address
        // Asked whenever a lane thread comes free, lowest first; may read the request, which lives until answered.
        std::function<int()> rank;
    };
    void SetPlacement(std::function<Placement(const HttpRequest&)> place);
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
