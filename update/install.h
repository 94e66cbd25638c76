#pragma once

#include "packagestage.h"

#include <QList>
#include <QString>

// One install of a package into the client's folder, as a transaction that survives being killed at any moment.
// The package is unpacked into ".update-stage" beside the files it replaces, then each top-level difference is
// swapped in, the replaced files kept in ".update-backup"; "update.journal" says, before each step, how far the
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

    // For a client that starts, before anything else: undoes an install that no updater is finishing (an updater
    // holds the lock while it does) and records its release as failed. True when files were put back: the running
    // program may be of the undone version and should start again.
    static bool RecoverAtStart(const QString& folder);
    // For a client whose window has painted: the sign of life ("update.alive") that an updater proving this
    // client waits for; nothing when no install is under way.
    static void ProveStarted(const QString& folder);

private:
    struct Move {
        QByteArray path; // relative to the folder
        bool hadOld;     // something stood there and waits in the backup
    };
    QString WriteJournal(const QString& phase);
    QString Plan(const QByteArray& relative);
    QString Undo();
    void RemoveWork();

    const QString folder;
    const QByteArray root, stage, backup;
    QString release;
    QList<Move> moves;
    int lockFd = -1;
};
