#pragma once

#include "linux/linuxplatform.h"

// The Linux services plus the desktop's secret store (the Secret Service keyring, over D-Bus): Qt Core and D-Bus
// only, so a program without windows keeps its password where the client with windows keeps it.
class KeyringPlatform : public LinuxPlatform {
public:
    bool readSecret(const QString& key, QString& secret) override;
    bool writeSecret(const QString& key, const QString& secret) override;
};
