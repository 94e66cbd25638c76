#pragma once

#include "recentevents.h"
#include "serviceconfig.h"

#include <QString>

#include <mutex>

// Bounds the accounts one client address may create within a window: each costs a slow password hash, so a
// flood of them would hold up every sign-in.
class RegistrationGuard {
public:
    explicit RegistrationGuard(const ServiceConfig& config);

    // True, and counted, when address may register one more account now.
    bool Admit(const QString& address);

private:
    const ServiceConfig& config_;
    std::mutex mutex_;
    RecentEvents byAddress_;
};
