/*
 * Keeps a queue of event times per key and trims it lazily. Count drops times at least windowMs_
 * old from the front and erases the key once none remain, while Add appends the new time. Once the
 * map holds kKeysBeforeSweep keys, Add first runs Count over every key so that stale ones go.
 */
#include "recentevents.h"

namespace {

// Keys that nobody uses again are dropped once there are this many.
constexpr size_t kKeysBeforeSweep = 10000;

} // namespace

RecentEvents::RecentEvents(qint64 windowMs) : windowMs_(windowMs) {}

void RecentEvents::Add(const QString& key, qint64 now) {
    if (events_.size() >= kKeysBeforeSweep) {
        for (auto it = events_.begin(); it != events_.end();) {
            const QString k = it->first;
            // The iterator moves on before Count runs, because Count may erase the current entry
            // and invalidate it.
            ++it;
            Count(k, now);
        }
    }
    events_[key].push_back(now);
}

qsizetype RecentEvents::Count(const QString& key, qint64 now) {
    const auto found = events_.find(key);
    if (found == events_.end())
        return 0;
    std::deque<qint64>& times = found->second;
    while (!times.empty() && now - times.front() >= windowMs_)
        times.pop_front();
    if (times.empty()) {
        events_.erase(found);
        return 0;
    }
    return static_cast<qsizetype>(times.size());
}

void RecentEvents::Forget(const QString& key) {
    events_.erase(key);
}
