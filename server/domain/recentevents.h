#pragma once

#include <QString>

#include <deque>
#include <map>

// Counts events per key (an account, an address) within a sliding window; keys whose events have all left the
// window are forgotten. Not thread-safe: its owner locks.
class RecentEvents {
public:
    explicit RecentEvents(qint64 windowMs);

    void Add(const QString& key, qint64 now);
    qsizetype Count(const QString& key, qint64 now);
    void Forget(const QString& key);

private:
    qint64 windowMs_;
    std::map<QString, std::deque<qint64>> events_;
};
