#pragma once

#include "serviceconfig.h"

#include <QString>

#include <deque>
#include <map>
#include <mutex>

// Slows down password guessing: after too many failed sign-ins within a window, an account name (whoever
// tries it) or a client address (whatever name it tries) is refused at once, without checking the password,
// until its older failures have left the window.
class SignInGuard {
public:
    explicit SignInGuard(const ServiceConfig& config);

    bool Refused(const QString& name, const QString& address);
    void Failed(const QString& name, const QString& address);
    // A correct password clears the account's failures (not the address's).
    void Succeeded(const QString& name);

private:
    using Failures = std::map<QString, std::deque<qint64>>;
    // The failures of key still within the window; forgets the older ones.
    qsizetype recent(Failures& failures, const QString& key, qint64 now) const;
    void add(Failures& failures, const QString& key, qint64 now);

    const ServiceConfig& config_;
    std::mutex mutex_;
    Failures byAccount_;
    Failures byAddress_;
};
