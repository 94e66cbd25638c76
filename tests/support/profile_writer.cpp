// Rewrites a settings file for ever, switching one value between two texts, until it is killed.
#include "profilefile.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ProfileFile profile(app.arguments().value(1));
    const QString a(4000, u'a'), b(3000, u'b');
    for (bool first = false;; first = !first) {
        if (!profile.writeString("config", "value", first ? a : b))
            return 1;
    }
}
