#pragma once

#include <QString>

// The client's version ("1.183"), set in one place by the build (KELO_CLIENT_VERSION).
QString ClientVersion();
