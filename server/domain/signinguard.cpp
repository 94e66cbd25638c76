#include "signinguard.h"

#include "httpmessage.h"

#include <algorithm>

namespace {

QString pair(const QString& name, const QString& address) {
    return name + QChar(u'\n') + address;
}

} // namespace

SignInGuard::SignInGuard(const ServiceConfig& config)
    : config_(config), byAccountAndAddress_(config.signInWindowSec * 1000LL),
      byAddress_(config.signInWindowSec * 1000LL), byAccount_(config.signInWindowSec * 1000LL) {}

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
        wait = delayMs(name, now) - req.heldMs;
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
    std::lock_guard lock(mutex_);
    byAccountAndAddress_.Forget(pair(name, address));
}
