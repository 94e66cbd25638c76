#pragma once

#include <QString>
#include <QStringList>

// The exit statuses scripts rely on; `kelo --help` lists them.
enum TExitStatus : int {
    kExitOk = 0,          // every number got its code, or the command did what it says
    kExitUsage = 1,       // wrong usage
    kExitTimeLimit = 2,   // the time limit came first
    kExitSignIn = 3,      // the sign-in was refused
    kExitService = 4,     // network, TLS or service failure
    kExitBalance = 5,     // not enough balance, or over the account's limit
    kExitInterrupt = 130, // Ctrl+C (128 + SIGINT)
    kExitTerminate = 143, // SIGTERM (128 + SIGTERM)
};

// One command line, read and checked.
struct TCliOptions {
    QString command;     // login, balance, projects, take, wait, release, blacklist, send, history
    QStringList targets; // PROJECT, or the numbers
    bool json = false;
    QString clientDir; // the client folder whose client.cfg and history.db are used; empty: kelo's own
    // login
    QString user;
    // projects
    QString search;
    bool favourites = false;
    int page = 1;
    // take
    int count = 1;
    QString number;
    int carrier = 0; // 0 any, 1 telecom, 2 mobile, 3 unicom, 4 the virtual carriers
    bool wait = false;
    int timeoutS = 300; // the five-minute budget
    bool releaseAfter = false;
    bool keep = false;
    // release
    bool all = false;
    // send
    QString to;
    QString text;
    // history
    qint64 sinceMs = 0;
    bool csv = false;
};

enum class TParseResult { Run, Help, Version, Usage };

// Reads arguments (the program's name first). Help: message is the help text; Usage: message says what is wrong
// and where to look.
TParseResult ParseCliOptions(const QStringList& arguments, TCliOptions& options, QString& message);

// The commands, as `kelo --help` lists them.
QStringList CliCommands();
