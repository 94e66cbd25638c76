#pragma once

#include "minisign.h"

#include <QString>

#include <stdexcept>

class Database;

class PublishError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One release to publish, checked before anything is written.
struct PublishJob {
    QString packagesDir;
    QString version;
    QString playerPath;
    QString updaterPath; // empty: no updater package
    MinisignKey key;
};

// Copies each package to <packagesDir>/<version>/, writes its signature beside it (the trusted comment names the
// package's role, the version and the size: ReleaseComment) and records the release.
void PublishRelease(Database& db, const PublishJob& job, qint64 now);
// Empty when the file can be published, else the problem.
QString PackageProblem(const QString& path);
