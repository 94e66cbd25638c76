#include "version.h"

QString ClientVersion() {
    return QStringLiteral(KELO_CLIENT_VERSION);
}
