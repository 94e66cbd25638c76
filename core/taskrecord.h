#pragma once

#include <QString>
#include <QtGlobal>

// Who took a number: the client's windows, or the command line `kelo`.
enum class TTaskSource {
    Windows = 0,
    CommandLine = 1,
};

// One number obtained for one project. key is made by the client and names the task in later records.
struct THistoryTask {
    QString key;
    QString account;
    QString pid;
    QString project;
    int protype = 0;
    QString mobile;
    int carrier = 0;
    bool lock = false;
    QString recvMobiles;  // the numbers an SMS may be sent to, separated by ","
    qint64 startedMs = 0; // wall clock
    TTaskSource source = TTaskSource::Windows;
};

// One SMS a task received, with the code taken out of it.
struct THistorySms {
    qint64 atMs = 0;
    QString text;
    QString code;
};
