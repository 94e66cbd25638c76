/*
 * Returns the version and update key strings set by build macros.
 */
#include "version.h"

QString ClientVersion() {
    return QStringLiteral(KELO_CLIENT_VERSION);
}

QString PublisherKey() {
    return QStringLiteral(KELO_UPDATE_KEY);
}
