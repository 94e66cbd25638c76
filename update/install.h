#pragma once

#include "packagestage.h"

#include <QList>
#include <QString>
#include <QStringList>

// One install of a package into the client's folder, as a transaction that survives being killed at any moment.
// The package is unpacked into ".update-stage" beside the files it replaces, then each top-level difference is
// swapped in, the replaced files kept in ".update-backup" (a file by a hard link, the new one then renamed over it:
// the program is in place at every instant); "update.journal" says, before each step, how far the
// install has come and which moves it makes. Commit() drops the backup; RollBack() puts every file back. An install
// whose process died is found by Recover() (the next updater or client start), which undoes it: the folder holds
// one whole version, the old one, whatever moment it stopped at. Only the holder of the folder's install lock
// (an flock on the folder itself, released when its process ends) may install or recover.
class TInstall {
public:
    explicit TInstall(const QString& folder);
    ~TInstall();
    TInstall(const TInstall&) = delete;
    TInstall& operator=(const TInstall&) = delete;

    // Takes the install lock, waiting at most waitMs; false when another process holds it.
    bool Lock(int waitMs = 0);

    struct Recovery {
        bool found = false;      // a journal was there
        bool rolledBack = false; // files were put back: the running program may be of the undone version
        bool committed = false;  // the install had committed: it was finished, not undone
        QString release;         // what the interrupted install installed, as the journal names it
        QString error;           // the folder could not be put right
    };
    // Undoes an interrupted install (finishes one that had committed) and removes stale staging and backup
    // folders. Needs the lock.
    Recovery Recover();

    // Unpacks the package beside the folder; release names it in the journal. Needs the lock.
    QString Stage(const QString& archivePath, const QString& release, const PackageLimits& limits = {});
    // Moves the staged files in, the replaced ones into the backup; undoes what it did when a move fails.
    QString Swap();
    // The new files are in place and the new program is being tried: a process that dies now is undone too.
    QString MarkProving();
    QString Commit();
    QString RollBack();

    // Names of the install's own files in the folder: a package must not carry them.
    static bool IsOwnName(const QString& name);
    // Names of the user's files in the folder (settings, history and its side files, logs): an install leaves
    // them as they are, and a package's files of these names are not installed.
    static bool IsUserData(const QString& name);
    // The user's files the staged package carried, left out of the install.
    QStringList LeftOut() const { return kept; }
    // The last failure was the machine's (a full disk, a failing device, libarchive missing), not the package's:
    // the release may install once the cause is gone.
    bool MachineFault() const { return machineFault; }

    // For a client that starts, before anything else: undoes an install that no updater is finishing (an updater
    // holds the lock while it does) and records its release as failed. True when files were put back: the running
    // program may be of the undone version and should start again.
    static bool RecoverAtStart(const QString& folder);
    // The same for the program itself, in main() before anything else: its path is read before anything moves,
    // and when files were put back the program now at that path is started in this process (execv). Returns only
    // when nothing was put back; a program that cannot be started again ends here rather than run as the undone
    // version beside the old files.
    static void RecoverAtStartAndRestart(char* argv[]);
    // Whether an install runs in the folder (another process holds the install lock):
    // the client looks for updates only once it is over, so that it knows the release just installed.
    static bool Busy(const QString& folder);
    // For a client whose window has painted: the sign of life ("update.alive") that an updater proving this
    // client waits for; nothing when no install is under way.
    static void ProveStarted(const QString& folder);

private:
    struct Move {
        QByteArray path; // relative to the folder
        bool hadOld;     // something stood there and waits in the backup
    };
    QString WriteJournal(const QString& phase);
    QString Fail(const QString& what);
    QString Plan(const QByteArray& relative);
    QString Undo();
    void RemoveWork();

    const QString folder;
    const QByteArray root, stage, backup;
    QString release;
    QList<Move> moves;
    QStringList kept;
    bool machineFault = false;
    int lockFd = -1;
};
