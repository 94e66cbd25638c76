#pragma once

#include "actions.h"
#include "webpages.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class Database;
struct ServiceConfig;

// Everything the service answers over HTTP; one instance serves every listener.
class KeloService {
public:
    KeloService(Database& db, const ServiceConfig& config);
    // Routes and limits of one listener.
    void Configure(httplib::Server& server);

private:
    Database& db_;
    const ServiceConfig& config_;
    Actions actions_;
    WebPages pages_;
};

// One listening socket with its own bounded pool of worker threads.
class Listener {
public:
    explicit Listener(KeloService& service);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves on a thread of its own until Stop.
    void Start();
    void Stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
};
