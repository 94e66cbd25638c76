#pragma once

#include "httpresult.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The addresses the version check found.
struct TGetUpInfo {
    QString DownUrl; // the player package, or empty
    QString UpUrl;   // the updater package, or empty
    QString Version; // the release's version, from the answer's third field, or empty
};

// What one version check brought: the release on offer, or why the service's answer could not be read.
struct TVersionAnswer {
    THttpFailure failure = THttpFailure::None; // None: the service answered
    long status = 0;                           // the HTTP status, for HttpStatus
    std::optional<TGetUpInfo> info;            // an answer of the expected shape; none: nothing on offer
};

// How one download ended.
enum class TDownloadOutcome {
    Done,          // written, checked, unpacked as asked
    Unfinished,    // the transfer did not finish (failure says why), or it was stopped
    Refused,       // not the package that was signed for this release, or not signed at all
    Known,         // the folder's release ledger knows this release already: nothing was fetched
    MachineFailed, // too little room on the disk, or a write that failed: not the release's fault
    UnpackFailed,  // the archive could not be unpacked safely
};

struct TDownloadResult {
    TDownloadOutcome outcome = TDownloadOutcome::Unfinished;
    THttpFailure failure = THttpFailure::None; // why a transfer did not finish
    long status = 0;                           // the HTTP status, for HttpStatus
};

// How an update run ended.
enum class TUpdateState {
    HandOver,      // the packages are there: the updater takes over
    PlayerFailed,  // the player package is not usable (missing or too small)
    Refused,       // the player package was refused (signature, size, a release tried before)
    Unfinished,    // the player download did not finish
    MachineFailed, // the machine failed, not the release (no room on the disk): tried again later
};

struct TUpdateResult {
    TUpdateState state = TUpdateState::Unfinished;
    THttpFailure failure = THttpFailure::None; // why the player download did not finish
    long status = 0;
};

Q_DECLARE_METATYPE(TVersionAnswer)
Q_DECLARE_METATYPE(TUpdateResult)
