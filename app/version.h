#pragma once

#include <QString>

// The client's version ("1.183"), set in one place by the build (KELO_CLIENT_VERSION).
QString ClientVersion();
// The publisher's minisign public key line that update packages must be signed with, built in by the build
// (KELO_UPDATE_KEY; scripts/make-release passes its key); empty when the build has none. The setting
// "updatekey" overrides it.
QString PublisherKey();
