#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

// A hand-written HTTP host on 127.0.0.1 (a free port) for answers no real server gives: bodies that drip, labels
// that lie, signatures re-dressed at every fetch. One connection at a time, each closed after its answer; the
// handler gets the request's head and writes what it likes to the connection.
class RawHost {
public:
    using Handler = std::function<void(int connection, const QByteArray& head, const std::atomic<bool>& stopping)>;

    explicit RawHost(Handler handler);
    ~RawHost();
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    int Port() const { return port; }
    // The path of a request head, without its query.
    static QByteArray PathOf(const QByteArray& head);
    // Sends all of data unless the peer goes away first.
    static bool SendAll(int connection, const QByteArray& data);

private:
    void Serve();

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::thread thread;
};
