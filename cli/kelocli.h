#pragma once

#include "clientfolders.h"
#include "clientsession.h"
#include "clioptions.h"
#include "clioutput.h"
#include "historystore.h"
#include "serviceclient.h"
#include "sessionfile.h"
#include "structutil.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class TCheckHost;
class TNumberTask;
class TTermSignal;

// The client folder named by --client-dir or KELO_CLIENT_DIR; empty when none is.
QString NamedClientDir(const TCliOptions& options);
// The client folders kelo works with: the named folder's; when none is named, the client's beside kelo when its
// client.cfg is there, else the folder of the client that ran last for this user, else kelo's own folder by the
// client's rule (beside it when portable, the XDG folders when installed).
ClientFolders KeloClientFolders(const QString& named);

// One run of `kelo`: reads the client's settings, signs in the way the client does (the same hosts, failover,
// certificate checks and request limit) and carries out one command on the client's own number tasks, recording
// what it takes in the client's history. Finished carries the exit status.
class TKeloCli final : public QObject {
    Q_OBJECT
public:
    explicit TKeloCli(const TCliOptions& options, QObject* parent = nullptr);
    ~TKeloCli() override;

    void Start();

Q_SIGNALS:
    void Finished(int status);

private:
    // One number this run holds.
    struct THeld {
        TNumberTask* task = nullptr;
        QString project;
        bool done = false;      // its code came (or its SMS was sent), or it ended
        bool releasing = false; // a release is out
        bool released = false;
    };

    bool Prepare();
    bool ReadPassword();
    void ProbeHosts();
    void SignIn();
    void FreshSignIn();
    // The service refused the shared token (another sign-in dropped it): the token another run got meanwhile, or a
    // new one.
    void Renew();
    void RunCommand();

    void Login();
    void Balance();
    void Projects();
    void ProjectsPage(const QList<QStringList>& records, int total);
    void Take();
    void TakeNumbers(const TFavPro& project);
    void Wait();
    void Release();
    void Blacklist();
    void Send();
    void History();

    // Finds PROJECT among the favourites, then in the catalogue.
    void FindProject(const QString& wanted, std::function<void(const TFavPro&)> found);
    void FindInCatalogue(const QString& wanted, int page, std::function<void(const TFavPro&)> found);

    // A task of this run for a number it holds, whose release is answered to the run.
    TNumberTask* Hold(const THistoryTask& task);
    // Follows a task of this run until its code, its time or its release.
    void Follow(const THistoryTask& task, const QList<THistorySms>& before);
    void TaskEnded(THeld& held);
    void ReleaseHeld(THeld& held);
    void ReleaseAnswered(TNumberTask* task, const TServiceResult<TDone>& result);
    void CheckAllDone();
    void TimeLimit();
    void Interrupted(int status);
    void ShowProgress();

    void Fail(int status, const QString& message, const QString& number = QString(),
              const QString& project = QString());
    void Finish(int status);
    THeld* HeldOf(const TNumberTask* task);
    QString SecretKey() const;

    TCliOptions options;
    TCliOutput out;
    ClientFolders folders;
    QString settingsPath;
    TSysInfo sys;
    TUserInfo stored; // the account as client.cfg has it
    QString user;
    QString password;
    QString hosts;
    std::unique_ptr<THistoryStore> history;
    std::unique_ptr<TSessionFile> sessionFile;
    bool renewing = false;
    TSession session;
    TServiceClient client{session};
    QPointer<TCheckHost> probe;
    QList<THeld> held;
    QTimer limit;
    QTimer progress;
    QElapsedTimer started;
    int pendingReleases = 0;
    bool takeOut = false; // a take has not been answered yet
    QString lastFailure;  // of the latest request of a task that failed
    int endStatus = -1;   // once decided: the status to finish with when the releases are in
    bool finished = false;
    TTermSignal* interrupt = nullptr;
    TTermSignal* terminate = nullptr;
};
