#pragma once

#include <QString>

// What the updater does, in the client's folder: first it undoes an install that an earlier updater left
// unfinished; then it reads the client's name from "uplog.txt", waits (at most waitMs) until no process of this
// user runs that program from this folder, and installs "update.zip" as one transaction (TInstall). The new client
// must then prove it starts: it is started and, within proofMs, must leave its sign of life ("update.alive", which
// the client writes once its login window has painted); if it ends or stays silent, the old files come back. In
// every case but a success the previous client is started again, also when libarchive is missing. The release
// ("update.release", written by the client) is recorded in the folder's release ledger as installed or failed; a
// failure of the machine (a full disk, libarchive missing) is not the release's and is not recorded. A package that
// was not installed is removed all the same: the next try starts from a fresh download. The lock of the folder is
// held until the outcome is recorded, which the new client waits for before it looks for updates.
// Every step and error goes to "update.log" (kept under 1 MiB, one older file beside it). Returns true when the
// package was installed.
bool RunUpdate(const QString& folder, int waitMs = 30000, int proofMs = 60000);
