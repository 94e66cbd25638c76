#include "signinguard.h"

#include "httpmessage.h"

#include <algorithm>
#include <iterator>

namespace {

QString pair(const QString& name, const QString& address) {
    return name + QChar(u'\n') + address;
}

// Addresses that signed in are remembered this long, and at most this many.
constexpr qint64 kKnownForMs = 30LL * 24 * 60 * 60 * 1000;
constexpr size_t kMostKnown = 100000;

} // namespace

SignInGuard::SignInGuard(const ServiceConfig& config)
    : config_(config), byAccountAndAddress_(config.signInWindowSec * 1000LL),
      byAddress_(config.signInWindowSec * 1000LL), byAccount_(config.signInWindowSec * 1000LL),
      knownForMs_(kKnownForMs) {}

bool SignInGuard::knownLocked(const QString& name, const QString& address, qint64 now) const {
    const auto found = lastSuccess_.find(pair(name, address));
    return found != lastSuccess_.end() && now - found->second < knownForMs_;
}

int SignInGuard::Rank(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    if (knownLocked(name, address, now))
        return 0;
    return 1 + static_cast<int>(std::min<qsizetype>(byAddress_.Count(address, now), 1000));
}

bool SignInGuard::Refused(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    return byAccountAndAddress_.Count(pair(name, address), now) >= config_.signInFailuresPerAccountAndAddress ||
           byAddress_.Count(address, now) >= config_.signInFailuresPerAddress;
}

int SignInGuard::delayMs(const QString& name, qint64 now) {
    // One step at the threshold, doubled for each further threshold's worth of failures.
    const qsizetype failures = byAccount_.Count(name, now);
    const int threshold = std::max(1, config_.signInFailuresBeforeDelay);
    if (failures < threshold)
        return 0;
    const qsizetype doublings = std::min<qsizetype>((failures - threshold) / threshold, 16);
    return static_cast<int>(
        std::min<qint64>(config_.signInDelayStepMs * (1LL << doublings), config_.signInLongestDelayMs));
}

bool SignInGuard::Hold(const QString& name, const HttpRequest& req, HttpResponse& res) {
    const qint64 now = config_.clock();
    int wait = 0;
    {
        std::lock_guard lock(mutex_);
        const QString address = QString::fromStdString(req.remote_addr);
        // The owner at an address that has not failed is never kept waiting by a crowd guessing elsewhere.
        if (byAddress_.Count(address, now) == 0 || knownLocked(name, address, now))
            return false;
        // Once per request: a crowd's failures meanwhile only lengthen the waits of the requests to come, so that
        // no request waits in turn after turn.
        if (req.heldMs > 0)
            return false;
        wait = delayMs(name, now);
    }
    if (wait <= 0)
        return false;
    res.holdMs = wait;
    return true;
}

void SignInGuard::Failed(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    byAccountAndAddress_.Add(pair(name, address), now);
    byAddress_.Add(address, now);
    byAccount_.Add(name, now);
}

void SignInGuard::Succeeded(const QString& name, const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    byAccountAndAddress_.Forget(pair(name, address));
    if (lastSuccess_.size() >= kMostKnown) {
        for (auto it = lastSuccess_.begin(); it != lastSuccess_.end();)
            it = now - it->second >= knownForMs_ ? lastSuccess_.erase(it) : std::next(it);
        if (lastSuccess_.size() >= kMostKnown)
            lastSuccess_.clear(); // only right passwords come here: so many means a long-running service at worst
    }
    lastSuccess_[pair(name, address)] = now;
}
