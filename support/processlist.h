#pragma once

#include <QList>
#include <QString>

struct ProcessEntry {
    qint64 pid = 0;
    uint uid = 0;
    QString exePath; // full path of the executable, empty when it cannot be read
};

// The running processes that can be seen in /proc. Kept out of the platform layer so that the updater, which
// has no GUI, reads the same list as the client.
QList<ProcessEntry> RunningProcesses();
