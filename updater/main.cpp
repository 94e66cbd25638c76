// The updater: started by the client after it has left a package in its folder, it installs the package once
// the client has ended and starts the client again.
#include "updaterun.h"
#include "versionrecord.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

KELO_VERSION_RECORD(1, 1, 0, 0);

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::printf("update %s: the client's updater; the client starts it after leaving a package in its "
                    "folder\n",
                    KELO_PROJECT_VERSION);
        return 0;
    }
    // A file grown past the size limit fails its write, which the install undoes, instead of ending the updater.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    return RunUpdate(QCoreApplication::applicationDirPath()) ? 0 : 1;
}
