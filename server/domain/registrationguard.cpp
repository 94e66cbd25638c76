/*
 * Admits an address while its admitted registrations within the window stay below
 * registrationsPerAddress; refused attempts are not counted.
 */
#include "registrationguard.h"

RegistrationGuard::RegistrationGuard(const ServiceConfig& config)
    : config_(config), byAddress_(config.registrationWindowSec * 1000LL) {}

bool RegistrationGuard::Admit(const QString& address) {
    const qint64 now = config_.clock();
    std::lock_guard lock(mutex_);
    if (byAddress_.Count(address, now) >= config_.registrationsPerAddress)
        return false;
    byAddress_.Add(address, now);
    return true;
}
