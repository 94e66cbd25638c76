#pragma once

#include "recentevents.h"
#include "serviceconfig.h"

#include <QString>

#include <map>
#include <mutex>

struct HttpRequest;
struct HttpResponse;

// Slows down password guessing without handing anyone a way to lock the owner out. Failures count per account
// and address, per address, and per account from all addresses. An address that failed too often on one
// account, or on any accounts, is refused at once without a check of the password until its older failures
// have left the window. Failures on one account from very many addresses make the sign-ins of that account
// from addresses that have failed wait, longer the more there are; an address that has not failed, or that
// signed in to the account before, never waits, and its checks go before those of failing addresses.
class SignInGuard {
public:
    explicit SignInGuard(const ServiceConfig& config);

    bool Refused(const QString& name, const QString& address);
    // True when a sign-in of name must wait first: res then asks the server to hold the request that long,
    // without a thread, and to run its handler again. A request is held once at most.
    bool Hold(const QString& name, const HttpRequest& req, HttpResponse& res);
    // The order in which waiting password checks run, lowest first: an address that signed in to the account
    // before, then addresses without failures, then the others by how often they failed.
    int Rank(const QString& name, const QString& address);
    void Failed(const QString& name, const QString& address);
    // A correct password clears the failures of the account from that address.
    void Succeeded(const QString& name, const QString& address);

private:
    int delayMs(const QString& name, qint64 now);
    bool knownLocked(const QString& name, const QString& address, qint64 now) const;

    const ServiceConfig& config_;
    std::mutex mutex_;
    RecentEvents byAccountAndAddress_;
    RecentEvents byAddress_;
    RecentEvents byAccount_;
    // When each address last signed in to each account; entries older than knownForMs_ are dropped.
    std::map<QString, qint64> lastSuccess_;
    const qint64 knownForMs_;
};
