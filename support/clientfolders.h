#pragma once

#include <QString>

// Where the client keeps what it writes. A portable folder (the build, a copy the self-update serves) keeps
// everything beside the executable. An installed copy (its folder is not writable, or its menu entry sits where
// the install rules put it) keeps settings in $XDG_CONFIG_HOME/kelo/ and history in $XDG_DATA_HOME/kelo/, both
// owner-only, so users of one machine never share them.
struct ClientFolders {
    bool installed = false;
    QString config; // client.cfg; ends in "/"
    QString data;   // history.db; ends in "/"
};

// The choice for an executable in appDir. home, xdgConfig and xdgData are the environment's values (relative XDG
// values are ignored, as the XDG rules say). The XDG folders are created 0700 when missing; a folder that cannot
// be made is still returned, and whatever opens a file in it reports the failure.
ClientFolders ChooseClientFolders(const QString& appDir, const QString& home, const QString& xdgConfig,
                                  const QString& xdgData);

// The installed menu entry, relative to an installed client's folder: its presence makes a copy installed.
QString InstalledMarker();

// The running client's folders: AppDir() when a test has pointed it elsewhere, else the choice above for the
// executable's folder and this process's environment, made once.
const ClientFolders& CurrentClientFolders();
// Tests: a client pointed elsewhere by SetAppDir keeps its files there and acts as an installed copy or not.
void SetPointedInstalled(bool installed);

// The client that ran last for a user records its folder, so that the command line finds the client the user runs
// (a copy of its own, as ./run.sh starts) without being told: $XDG_STATE_HOME/kelo/client-folder, by default
// ~/.local/state/kelo/client-folder. Empty when home is not absolute and the XDG value is not either.
QString ClientRecordPath(const QString& home, const QString& xdgState);
// Writes appDir into the record (the folder made owner-only when missing); false when it cannot be written.
bool RecordRunningClient(const QString& recordPath, const QString& appDir);
// The recorded folder, when it still holds a client (its client.cfg or its program); empty otherwise.
QString RecordedClient(const QString& recordPath);
