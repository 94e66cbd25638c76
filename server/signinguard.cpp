/*
 * Counts failed sign-ins per account name and per client address, each a map from key to the times
 * of its failures, all under one lock. A key is refused once its failures inside the configured
 * window reach their limit. Expired times are dropped lazily whenever a key is looked at, and add
 * sweeps every key once the map holds many.
 */
#include "signinguard.h"

namespace {

// Names and addresses that nobody tries again are dropped once there are this many.
constexpr size_t kKeysBeforeSweep = 10000;

} // namespace

SignInGuard::SignInGuard(const ServiceConfig& config) : config_(config) {}

qsizetype SignInGuard::recent(Failures& failures, const QString& key, qint64 now) const {
    const auto found = failures.find(key);
    if (found == failures.end())
        return 0;
    std::deque<qint64>& times = found->second;
    // The window is in seconds and the times in milliseconds: with a 300-second window, a failure
    // at 0 has left it at now = 300000, since the test is >=.
    while (!times.empty() && now - times.front() >= config_.signInWindowSec * 1000LL)
        times.pop_front();
    // An empty entry is erased so that keys nobody tries again do not stay in the map.
    if (times.empty()) {
        failures.erase(found);
        return 0;
    }
    return static_cast<qsizetype>(times.size());
}

void SignInGuard::add(Failures& failures, const QString& key, qint64 now) {
    if (failures.size() >= kKeysBeforeSweep) {
        // The key is copied and the iterator advanced before recent runs, because recent may erase
        // the entry the iterator points to.
        for (auto it = failures.begin(); it != failures.end();) {
            const QString k = it->first;
            ++it;
            recent(failures, k, now);
        }
    }
    failures[key].push_back(now);
}

bool SignInGuard::Refused(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    // Either limit refuses; when the account is already refused, the address's failures are not
    // looked at.
    return recent(byAccount_, name, now) >= config_.signInFailuresPerAccount ||
           recent(byAddress_, address, now) >= config_.signInFailuresPerAddress;
}

void SignInGuard::Failed(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    add(byAccount_, name, now);
    add(byAddress_, address, now);
}

void SignInGuard::Succeeded(const QString& name) {
    std::lock_guard lock(mutex_);
    byAccount_.erase(name);
}
