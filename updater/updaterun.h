#pragma once

#include <QString>

// What the updater does, in the client's folder: reads the client's name from "uplog.txt", waits (at most
// waitMs) until no process of this user runs that program from this folder, unpacks "update.zip" into the folder
// all or nothing, deletes it and "uplog.txt", and starts the client again, also when anything failed. Every step
// and error goes to "update.log". Returns true when the package was installed.
bool RunUpdate(const QString& folder, int waitMs = 30000);
