/*
 * Serves HTTP or HTTPS through libmicrohttpd, but drives it from a poll loop of its own, so
 * libmicrohttpd never blocks on its own. onUri gives each request an Exchange. onRequest takes in
 * the headers and body. Once the request is complete, it suspends the connection and hands the
 * Exchange to the shared WorkQueue or to a FairQueue lane chosen by the placement callback. A
 * worker routes the request, stores a built reply in the Exchange and resumes the connection; the
 * next onRequest call queues that reply. A sweeper thread shares connectionsMutex with the
 * callbacks: it cuts connections that miss the request deadline or send their body too slowly, and
 * re-dispatches requests whose handler asked to be held back.
 */
#include "httpserver.h"

#include "fileserving.h"
#include "workqueue.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Connections beyond the limit accepted while those making way for them are still closing.
constexpr int kClosingRoom = 64;

// Monotonic milliseconds, so deadlines and hold times do not jump when the wall clock is set.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One TCP connection: while it waits for a whole request, the clock of the request deadline runs.
struct ConnectionState {
    // Raw socket, used only by cut to shut it down; stays -1 when libmicrohttpd reports no
    // descriptor, and then cut can only mark the state.
    int fd = -1;
    // Set when the connection opens and again in onCompleted after each request; the request
    // deadline is measured from here.
    std::int64_t waitingSince = 0;
    // Cleared from dispatch until onCompleted; only connections with this set are cut by the
    // sweeper or chosen by makeRoom.
    bool awaitingRequest = true;
    // Since when the current request's body is coming (0: its headers are not in), and how much came.
    std::int64_t bodySince = 0;
    // Body bytes received for the current request, compared with bodySince to get the average
    // rate.
    std::int64_t bodyBytes = 0;
    // Once set, makeRoom no longer counts this connection as open and the sweeper skips it, so a
    // connection is shut down once at most.
    bool cut = false;
};

// One request from its first line to its answer.
struct Exchange {
    std::string target; // as sent: path and query, undecoded
    // Filled by fillRequest only after the whole body has arrived.
    HttpRequest request;
    HttpResponse response;
    // The first onRequest call for a request carries only the headers; this marks that it has been
    // seen.
    bool headersIn = false;
    // Keeps the handler from running again when libmicrohttpd calls onRequest after the connection
    // resumes.
    bool dispatched = false;
    // Built by a worker (answer or refuse) and queued and released by onRequest on the event loop
    // thread.
    MHD_Response* reply = nullptr;
    unsigned int status = 0;

    // Releases a reply that was built but never queued, for example when the connection ended
    // first.
    ~Exchange() {
        if (reply)
            MHD_destroy_response(reply);
    }
};

// Returns the ConnectionState that onConnection stored as the socket context, or nullptr when
// libmicrohttpd gives no info.
ConnectionState* stateOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

// Numeric text of the peer address; an empty string when there is no address or its family is
// neither IPv4 nor IPv6, because the buffer starts zeroed.
std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return std::string();
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// The bytes are copied into the response, so a temporary string may be passed.
MHD_Response* textReply(const std::string& text) {
    MHD_Response* reply =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(reply, "Content-Type", "text/plain; charset=utf-8");
    return reply;
}

} // namespace

struct HttpServer::Impl {
    // The ordinary worker threads start here, before Bind or Start.
    explicit Impl(const Limits& l) : limits(l), workers(l.workerThreads) {}

    Limits limits;
    // Keyed by the decoded path and matched exactly; HEAD uses gets.
    std::map<std::string, Handler> gets;
    std::map<std::string, Handler> posts;
    // PEM; empty: plain HTTP.
    std::string tlsCertificate;
    std::string tlsKey;
    std::string filesPrefix;
    std::string filesFolder;
    std::function<Placement(const HttpRequest&)> place;
    std::function<void(const HttpRequest&, const HttpResponse&)> log;

    // Set by Bind and handed to the daemon in Start.
    int listenFd = -1;
    MHD_Daemon* daemon = nullptr;
    // Wakes the event loop: to send a resumed connection's answer, or to stop.
    int wakeFd = -1;
    std::atomic<bool> loopStop{false};
    std::thread loop;
    WorkQueue workers;
    // Lane number n, as returned by AddLane, is lanes[n - 1].
    std::vector<std::unique_ptr<FairQueue>> lanes;

    // Guards connections, every ConnectionState field, held and sweeperStop; it is taken from the
    // event loop, worker and sweeper threads.
    std::mutex connectionsMutex;
    std::set<ConnectionState*> connections;
    std::condition_variable sweeperWake;
    bool sweeperStop = false;
    std::thread sweeper;
    // Requests their handlers asked to hold back, by the time they run again.
    std::multimap<std::int64_t, std::pair<MHD_Connection*, Exchange*>> held;

    void route(const HttpRequest& req, HttpResponse& res);
    // False when the handler asked to hold the request back: nothing is answered yet.
    bool answer(Exchange& exchange);
    void dispatch(MHD_Connection* connection, Exchange* exchange);
    // Answers 503 at once: the server is too busy or stopping.
    void refuse(MHD_Connection* connection, Exchange* exchange);
    MHD_Response* makeReply(const HttpRequest& req, HttpResponse& res);
    void cut(ConnectionState& state);
    void makeRoom(const ConnectionState* newcomer);
    void runLoop();
    void wakeLoop();
    void resume(MHD_Connection* connection);
    void sweep();
    void fillRequest(MHD_Connection* connection, const char* method, Exchange& exchange);

    static void* onUri(void* cls, const char* uri, MHD_Connection* connection);
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* upload, size_t* uploadSize, void** requestContext);
    static void onCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                            MHD_RequestTerminationCode code);
    static void onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code);
};

// libmicrohttpd calls this before onRequest, and the returned pointer becomes *requestContext, so
// every request gets an Exchange; onCompleted deletes it.
void* HttpServer::Impl::onUri(void*, const char* uri, MHD_Connection*) {
    auto* exchange = new Exchange;
    exchange->target = uri ? uri : "";
    return exchange;
}

// Runs once, after the body is complete, so a form POST body can add its fields to params after
// those of the query string.
void HttpServer::Impl::fillRequest(MHD_Connection* connection, const char* method, Exchange& exchange) {
    HttpRequest& req = exchange.request;
    req.method = method;
    const size_t query = exchange.target.find('?');
    req.path = PercentDecode(exchange.target.substr(0, query), false);
    if (query != std::string::npos)
        ParseQuery(exchange.target.substr(query + 1), req.params);
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            static_cast<HttpHeaders*>(cls)->emplace(key, value ? value : "");
            return MHD_YES;
        },
        &req.headers);
    req.remote_addr = clientAddress(connection);
    const std::string type = req.get_header_value("Content-Type");
    // A prefix match, so a Content-Type of application/x-www-form-urlencoded followed by a charset
    // parameter still counts; 33 is the length of that type.
    if (req.method == "POST" && type.compare(0, 33, "application/x-www-form-urlencoded") == 0)
        ParseQuery(req.body, req.params);
}

// libmicrohttpd calls this several times per request: first with headers only, then once per body
// chunk, then with an empty chunk when the body is done, and again after a resume, when the reply
// is queued.
MHD_Result HttpServer::Impl::onRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                                       const char*, const char* upload, size_t* uploadSize, void** requestContext) {
    auto* self = static_cast<Impl*>(cls);
    auto* exchange = static_cast<Exchange*>(*requestContext);
    // MHD_NO makes libmicrohttpd close the connection.
    if (!exchange)
        return MHD_NO;
    if (!exchange->headersIn) {
        exchange->headersIn = true;
        bool late = false;
        if (ConnectionState* state = stateOf(connection)) {
            std::lock_guard lock(self->connectionsMutex);
            state->bodySince = steadyMs();
            state->bodyBytes = 0;
            // With a 10 s deadline, a connection waiting since 0 ms whose headers complete at
            // 10500 ms is late: 10500 > 10000.
            late = state->bodySince - state->waitingSince > self->limits.requestDeadlineSec * 1000LL;
        }
        if (late) {
            // The answer is 408 with Connection: close; the response is released right after
            // queuing, as libmicrohttpd holds its own reference.
            MHD_Response* reply = textReply("");
            MHD_add_response_header(reply, "Connection", "close");
            const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_REQUEST_TIMEOUT, reply);
            MHD_destroy_response(reply);
            return queued;
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // With the 64 KiB default, 60 KiB already in plus an 8 KiB chunk exceeds the limit; MHD_NO
        // ends the connection without an answer.
        if (exchange->request.body.size() + *uploadSize > self->limits.longestBody)
            return MHD_NO; // the service takes short forms only
        exchange->request.body.append(upload, *uploadSize);
        if (ConnectionState* state = stateOf(connection)) {
            std::lock_guard lock(self->connectionsMutex);
            state->bodyBytes += static_cast<std::int64_t>(*uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // Runs on the call after the worker's resume: the reply built off-thread is queued on the
    // event loop thread.
    if (exchange->reply) {
        const MHD_Result queued = MHD_queue_response(connection, exchange->status, exchange->reply);
        MHD_destroy_response(exchange->reply);
        exchange->reply = nullptr;
        return queued;
    }
    // Called again while the worker is still busy: nothing to do yet.
    if (exchange->dispatched)
        return MHD_YES;
    exchange->dispatched = true;
    if (ConnectionState* state = stateOf(connection)) {
        std::lock_guard lock(self->connectionsMutex);
        // From here until onCompleted, neither the deadline nor makeRoom can cut this connection
        // while its answer is being made.
        state->awaitingRequest = false;
    }
    self->fillRequest(connection, method, *exchange);
    // The connection sleeps while a worker makes its answer; its socket costs nothing meanwhile.
    MHD_suspend_connection(connection);
    // Every path out of dispatch and its job ends in resume, either from answer or from refuse, so
    // the suspended connection always wakes.
    self->dispatch(connection, exchange);
    return MHD_YES;
}

// The job runs answer on a worker; a held request goes into held for the sweeper, which later
// calls dispatch again with the same Exchange.
void HttpServer::Impl::dispatch(MHD_Connection* connection, Exchange* exchange) {
    auto job = [this, connection, exchange] {
        if (answer(*exchange)) {
            resume(connection);
            return;
        }
        std::unique_lock lock(connectionsMutex);
        // Once the sweeper has stopped, nothing drains held, so a request held now would sleep
        // forever; it is refused instead.
        if (sweeperStop) {
            lock.unlock();
            refuse(connection, exchange);
            return;
        }
        // Due time is now plus holdMs; the notify lets the sweeper shorten its wait to this entry.
        held.emplace(steadyMs() + exchange->response.holdMs, std::pair(connection, exchange));
        sweeperWake.notify_all();
    };
    // Without a placement callback the default Placement has lane 0, the ordinary workers.
    Placement placement = place ? place(exchange->request) : Placement();
    bool posted = false;
    // Only 1 to lanes.size() picks a lane; with two lanes, lane 3 or a negative lane goes to the
    // ordinary workers.
    if (placement.lane > 0 && placement.lane <= static_cast<int>(lanes.size())) {
        if (placement.key.empty())
            placement.key = exchange->request.remote_addr;
        // The lane calls the refuse callback if it later drops the job, either when the job waits
        // too long or when the lane stops.
        posted = lanes[static_cast<size_t>(placement.lane - 1)]->Post(
            placement.key, std::move(placement.rank), std::move(job),
            [this, connection, exchange] { refuse(connection, exchange); });
    } else {
        posted = workers.Post(std::move(job));
    }
    // Post returns false when the queue is stopping, or when a lane is full for everyone or for
    // this key; the client gets 503 at once.
    if (!posted)
        refuse(connection, exchange);
}

// Discards anything a handler may have set, builds a 503 with Retry-After: 5 and a short
// plain-text notice, logs it and wakes the connection; it runs on whatever thread refuses.
void HttpServer::Impl::refuse(MHD_Connection* connection, Exchange* exchange) {
    HttpResponse& res = exchange->response;
    res = HttpResponse();
    res.status = MHD_HTTP_SERVICE_UNAVAILABLE;
    res.set_header("Retry-After", "5");
    res.set_header("Cache-Control", "no-store");
    res.set_content("服务器繁忙，请稍后再试", "text/plain; charset=utf-8");
    exchange->reply = makeReply(exchange->request, res);
    exchange->status = MHD_HTTP_SERVICE_UNAVAILABLE;
    if (log)
        log(exchange->request, res);
    resume(connection);
}

// Runs for every request, answered or aborted: the Exchange is freed, and the connection's
// deadline clock restarts for the next request.
void HttpServer::Impl::onCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                                   MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    delete static_cast<Exchange*>(*requestContext);
    *requestContext = nullptr;
    if (ConnectionState* state = stateOf(connection)) {
        // The next request on a kept-alive connection gets its own deadline.
        std::lock_guard lock(self->connectionsMutex);
        state->awaitingRequest = true;
        state->waitingSince = steadyMs();
        state->bodySince = 0;
    }
}

// Connection state is created and freed only here, under the same lock that sweep and makeRoom use
// to walk connections.
void HttpServer::Impl::onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                                    MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard lock(self->connectionsMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* state = new ConnectionState;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        state->fd = info ? info->connect_fd : -1;
        state->waitingSince = steadyMs();
        self->connections.insert(state);
        *socketContext = state;
        // Each new connection may push the count over the limit, so room is made right away, never
        // at the newcomer's expense.
        self->makeRoom(state);
    } else {
        auto* state = static_cast<ConnectionState*>(*socketContext);
        self->connections.erase(state);
        delete state;
        *socketContext = nullptr;
    }
}

void HttpServer::Impl::runLoop() {
    // libmicrohttpd's own epoll thread calls epoll_wait again with its full idle timeout whenever a call
    // returned exactly its batch of 128 events, before it serves them: with 128 busy connections it then sleeps
    // up to the connection timeout while every one of them holds an unread request. Here the waiting is ours
    // and libmicrohttpd only ever polls without blocking.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    // The epoll descriptor becomes readable when any connection it watches is ready, so one poll
    // covers libmicrohttpd and the wake eventfd.
    pollfd watched[2] = {{info->epoll_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    while (!loopStop) {
        MHD_UNSIGNED_LONG_LONG timeout = 0;
        // With no pending timeout, libmicrohttpd reports MHD_NO and poll blocks until there is
        // activity or a wake; a very large timeout is clamped to INT_MAX for poll.
        const int waitMs = MHD_get_timeout(daemon, &timeout) == MHD_YES
                               ? static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, INT_MAX))
                               : -1;
        // EINTR only repeats the loop; any other poll failure ends it.
        if (poll(watched, 2, waitMs) < 0 && errno != EINTR)
            break;
        std::uint64_t wakes = 0;
        // Reading the eventfd resets its counter so the next poll blocks again; EAGAIN just means
        // no wake was pending.
        if ((watched[1].revents & POLLIN) && read(wakeFd, &wakes, sizeof wakes) < 0 && errno != EAGAIN)
            break;
        // Serves everything ready without blocking, including the replies of resumed connections.
        MHD_run(daemon);
    }
}

void HttpServer::Impl::wakeLoop() {
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter; EAGAIN can only mean the counter is full, so a wake is
    // already pending.
    if (write(wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        std::cerr << "kelo-service: cannot wake the event loop" << std::endl;
}

void HttpServer::Impl::resume(MHD_Connection* connection) {
    // Outside its own thread libmicrohttpd sees a resumed connection only on its next run.
    MHD_resume_connection(connection);
    wakeLoop();
}

void HttpServer::Impl::cut(ConnectionState& state) {
    // Shutting the socket down makes the event loop see its end and close it.
    if (state.fd >= 0)
        shutdown(state.fd, SHUT_RDWR);
    // Marked even without a descriptor, so makeRoom stops counting the connection.
    state.cut = true;
}

void HttpServer::Impl::makeRoom(const ConnectionState* newcomer) {
    // A full table must not lock new clients out: whoever has waited longest without a request in progress
    // makes way. Connections whose answers are being made or sent stay.
    int open = 0;
    // With connections at 4000, a 4001st uncut connection cuts the one that has been waiting
    // longest for a request, never the newcomer. libmicrohttpd allows kClosingRoom more, since cut
    // connections stay open until the loop closes them.
    ConnectionState* oldest = nullptr;
    for (ConnectionState* state : connections) {
        if (state->cut)
            continue;
        ++open;
        if (state != newcomer && state->awaitingRequest && (!oldest || state->waitingSince < oldest->waitingSince))
            oldest = state;
    }
    if (open > limits.connections && oldest)
        cut(*oldest);
}

void HttpServer::Impl::sweep() {
    // A client that sends its request a byte at a time is cut off once the deadline has passed, or as soon as
    // its body comes slower than the slowest rate allowed. Held requests go back to the workers when due.
    std::unique_lock lock(connectionsMutex);
    while (!sweeperStop) {
        std::vector<std::pair<MHD_Connection*, Exchange*>> due;
        // held is ordered by due time, so the scan stops at the first entry that is not yet due;
        // due entries are removed as they are taken.
        for (auto it = held.begin(); it != held.end() && it->first <= steadyMs(); it = held.erase(it))
            due.push_back(it->second);
        if (!due.empty()) {
            // The lock is released while dispatching, because dispatch can refuse, which builds
            // and logs a reply and resumes the connection.
            lock.unlock();
            for (const auto& [connection, exchange] : due) {
                // heldMs adds up every hold, so the handler can see how long the request has
                // waited; the response is cleared so the rerun starts fresh.
                exchange->request.heldMs += exchange->response.holdMs;
                exchange->response = HttpResponse();
                dispatch(connection, exchange);
            }
            lock.lock();
        }
        const std::int64_t now = steadyMs();
        for (ConnectionState* state : connections) {
            if (!state->awaitingRequest || state->cut)
                continue;
            // bodySince is 0 until the headers are in, so no rate is checked before then.
            const std::int64_t bodyMs = state->bodySince ? now - state->bodySince : 0;
            const bool late = now - state->waitingSince > limits.requestDeadlineSec * 1000LL;
            // At 1024 B/s, a body that has been arriving for 4000 ms with 3000 bytes is too slow:
            // 3000 * 1000 = 3000000 < 1024 * 4000 = 4096000.
            const bool dragging = bodyMs > 1000 && state->bodyBytes * 1000 < limits.slowestBodyBytesPerSec * bodyMs;
            if (late || dragging)
                cut(*state);
        }
        // Checks at least every 250 ms; sooner when a held request is due, and at once (0) when
        // one is overdue.
        std::int64_t waitMs = 250;
        if (!held.empty())
            waitMs = std::clamp<std::int64_t>(held.begin()->first - steadyMs(), 0, waitMs);
        sweeperWake.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
    // Whatever is still held is turned away, so that no connection stays asleep.
    const auto left = std::move(held);
    held.clear();
    lock.unlock();
    // Refused outside the lock, since refuse logs and resumes the connection.
    for (const auto& [due, request] : left)
        refuse(request.first, request.second);
}

void HttpServer::Impl::route(const HttpRequest& req, HttpResponse& res) {
    // HEAD uses the GET table, and falls through to file serving like GET.
    const bool get = req.method == "GET" || req.method == "HEAD";
    const std::map<std::string, Handler>* table = get ? &gets : req.method == "POST" ? &posts : nullptr;
    if (table) {
        const auto found = table->find(req.path);
        if (found != table->end()) {
            found->second(req, res);
            return;
        }
    }
    // Matching the prefix plus '/' means that with prefix /static, /static/a.css is served but
    // /staticx and /static are not.
    if (get && !filesPrefix.empty() && req.path.compare(0, filesPrefix.size() + 1, filesPrefix + '/') == 0) {
        ServeFile(filesFolder, req.path.substr(filesPrefix.size() + 1), res);
        return;
    }
    // Unknown paths and other methods all get 404 with an empty body.
    res.status = 404;
}

MHD_Response* HttpServer::Impl::makeReply(const HttpRequest& req, HttpResponse& res) {
    // FileReply may give nullptr; the in-memory body is used then.
    MHD_Response* reply = res.file.empty() ? nullptr : FileReply(req, res);
    if (!reply)
        reply = MHD_create_response_from_buffer(res.body.size(), res.body.data(), MHD_RESPMEM_MUST_COPY);
    for (const auto& [name, value] : res.headers)
        MHD_add_response_header(reply, name.c_str(), value.c_str());
    // Every answer is what its type says, and a browser that once reached this service over HTTPS keeps to it
    // for a year, so a plain-HTTP page on the same host never sees the session cookie.
    MHD_add_response_header(reply, "X-Content-Type-Options", "nosniff");
    if (!tlsCertificate.empty())
        MHD_add_response_header(reply, "Strict-Transport-Security", "max-age=31536000");
    return reply;
}

bool HttpServer::Impl::answer(Exchange& exchange) {
    HttpResponse& res = exchange.response;
    // A throwing handler gets a fresh 500 response, whatever it had already set.
    try {
        route(exchange.request, res);
    } catch (const std::exception& e) {
        // Only the path: queries carry passwords, tokens and tickets.
        std::cerr << "kelo-service: " << exchange.request.method << ' ' << exchange.request.path << ": " << e.what()
                  << std::endl;
        res = HttpResponse();
        res.status = 500;
    }
    // Nothing is built or logged for a held request; the log runs once, when the real answer is
    // made.
    if (res.holdMs > 0)
        return false;
    exchange.reply = makeReply(exchange.request, res);
    exchange.status = static_cast<unsigned int>(res.status);
    if (log)
        log(exchange.request, res);
    return true;
}

HttpServer::HttpServer(const Limits& limits) : impl_(std::make_unique<Impl>(limits)) {}

// Also closes a bound socket when the server never started.
HttpServer::~HttpServer() {
    Stop();
}

void HttpServer::Get(const std::string& path, Handler handler) {
    // A second registration for the same path replaces the first.
    impl_->gets[path] = std::move(handler);
}

void HttpServer::Post(const std::string& path, Handler handler) {
    impl_->posts[path] = std::move(handler);
}

void HttpServer::Files(const std::string& prefix, const std::string& folder) {
    impl_->filesPrefix = prefix;
    impl_->filesFolder = folder;
}

int HttpServer::AddLane(const FairQueue::Limits& limits) {
    // The lane's threads start now; its number is its 1-based position.
    impl_->lanes.push_back(std::make_unique<FairQueue>(limits));
    return static_cast<int>(impl_->lanes.size());
}

void HttpServer::SetPlacement(std::function<Placement(const HttpRequest&)> place) {
    impl_->place = std::move(place);
}

void HttpServer::UseTls(const std::string& certificatePem, const std::string& keyPem) {
    impl_->tlsCertificate = certificatePem;
    impl_->tlsKey = keyPem;
}

void HttpServer::SetLog(std::function<void(const HttpRequest&, const HttpResponse&)> log) {
    impl_->log = std::move(log);
}

// Tries each resolved address until one socket binds and listens. With port 0 the kernel picks the
// port, and getsockname reports it.
int HttpServer::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    impl_->listenFd = fd;
    // The port is stored in network byte order and converted here.
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

bool HttpServer::Start() {
    // Bind must have succeeded first, and a running server cannot start twice.
    if (impl_->listenFd < 0 || impl_->daemon)
        return false;
    const Limits& limits = impl_->limits;
    const bool tls = !impl_->tlsCertificate.empty();
    std::vector<MHD_OptionItem> tlsOptions;
    if (tls) {
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, impl_->tlsCertificate.data()});
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, impl_->tlsKey.data()});
    }
    // The option array always ends with MHD_OPTION_END, even without TLS.
    tlsOptions.push_back({MHD_OPTION_END, 0, nullptr});
    // No internal thread flag is given, so libmicrohttpd runs only when runLoop calls MHD_run;
    // with the defaults, the connection limit is 4000 + 64 = 4064.
    impl_->daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | (tls ? MHD_USE_TLS : 0), 0, nullptr, nullptr, &Impl::onRequest,
        impl_.get(), MHD_OPTION_LISTEN_SOCKET, impl_->listenFd, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned int>(limits.connections + kClosingRoom), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        static_cast<unsigned int>(limits.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned int>(limits.requestDeadlineSec), MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri, impl_.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(), MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection,
        impl_.get(), MHD_OPTION_ARRAY, tlsOptions.data(), MHD_OPTION_END);
    if (!impl_->daemon)
        return false;
    // The eventfd exists before either thread starts, since both the loop and every resume use it.
    impl_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    impl_->loop = std::thread([this] { impl_->runLoop(); });
    impl_->sweeper = std::thread([this] { impl_->sweep(); });
    return true;
}

// Order matters. The sweeper stops first, refusing held requests. Then the workers finish their
// queued jobs, and the lanes refuse what still waits. Only then does the loop stop, so every reply
// is made first.
void HttpServer::Stop() {
    if (!impl_->daemon) {
        if (impl_->listenFd >= 0)
            close(impl_->listenFd);
        impl_->listenFd = -1;
        return;
    }
    {
        std::lock_guard lock(impl_->connectionsMutex);
        impl_->sweeperStop = true;
    }
    impl_->sweeperWake.notify_all();
    impl_->sweeper.join();
    // The answers being made go out first; requests that come meanwhile are turned away.
    impl_->workers.Stop();
    for (const std::unique_ptr<FairQueue>& lane : impl_->lanes)
        lane->Stop();
    // The wake makes the loop see the flag at once instead of after its poll timeout.
    impl_->loopStop = true;
    impl_->wakeLoop();
    impl_->loop.join();
    close(impl_->wakeFd);
    impl_->wakeFd = -1;
    MHD_stop_daemon(impl_->daemon); // closes the listening socket too
    impl_->daemon = nullptr;
    impl_->listenFd = -1;
}
