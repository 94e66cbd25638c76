#include "kelocli.h"

#include "checkhost.h"
#include "clientfolders.h"
#include "global.h"
#include "numbertask.h"
#include "passwordprompt.h"
#include "platform.h"
#include "servicereach.h"
#include "settingsfile.h"
#include "termsignal.h"

#include "historycsv.h"
#include "historyrecords.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

namespace {

// What a failure of the service means to a script.
int StatusOf(const TServiceFailure& failure) {
    if (failure.kind() == TServiceFailure::Kind::Transport)
        return kExitService;
    if (failure.Word() == QLatin1String("max_count_disable"))
        return kExitBalance;
    if (failure.Word() == QLatin1String("message") && failure.Message().contains(QStringLiteral("余额")))
        return kExitBalance;
    if (failure.Word() == QLatin1String("login_error"))
        return kExitSignIn;
    return kExitService;
}

QString TypeName(int protype) {
    switch (protype) {
    case 0:
        return QStringLiteral("receive");
    case 1:
        return QStringLiteral("send");
    case 2:
        return QStringLiteral("both");
    }
    return QString::number(protype);
}

// How long Ctrl+C waits for the answer of a take that is out.
constexpr int kTakeGraceMs = 5000;

QString Countdown(qint64 ms) {
    const qint64 s = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString NamedClientDir(const TCliOptions& options) {
    return options.clientDir.isEmpty() ? qEnvironmentVariable("KELO_CLIENT_DIR") : options.clientDir;
}

ClientFolders KeloClientFolders(const QString& named) {
    if (!named.isEmpty()) {
        SetAppDir(QDir(named).absolutePath() + u'/');
        return CurrentClientFolders();
    }
    const QString home = qEnvironmentVariable("HOME");
    QString dir = AppDir();
    if (!QFileInfo::exists(dir + QStringLiteral("client.cfg"))) {
        // A build folder holds the client's program too, while ./run.sh runs a copy of it elsewhere: the client
        // that ran last is the one the user means.
        const QString recorded = RecordedClient(ClientRecordPath(home, qEnvironmentVariable("XDG_STATE_HOME")));
        if (!recorded.isEmpty())
            dir = recorded;
    }
    return ChooseClientFolders(dir, home, qEnvironmentVariable("XDG_CONFIG_HOME"),
                               qEnvironmentVariable("XDG_DATA_HOME"));
}

TKeloCli::TKeloCli(const TCliOptions& options, QObject* parent) : QObject(parent), options(options), out(options.json) {
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, &TKeloCli::TimeLimit);
    progress.setInterval(1000);
    connect(&progress, &QTimer::timeout, this, &TKeloCli::ShowProgress);
}

TKeloCli::~TKeloCli() {
    out.EndProgress();
    for (THeld& h : held)
        delete h.task;
    if (probe) {
        probe->wait();
        delete probe;
    }
}

void TKeloCli::Fail(int status, const QString& message, const QString& number, const QString& project) {
    out.Error(message, number, project);
    if (endStatus < 0)
        endStatus = status;
    CheckAllDone();
}

void TKeloCli::Finish(int status) {
    if (finished)
        return;
    finished = true;
    progress.stop();
    limit.stop();
    out.EndProgress();
    if (history)
        history->Flush();
    Q_EMIT Finished(status);
}

void TKeloCli::Start() {
    started.start();
    if (!Prepare())
        return;
    if (options.command == QLatin1String("history")) {
        History();
        return;
    }
    // Ctrl+C and SIGTERM release what this run holds; a second one ends at once.
    interrupt = new TTermSignal(SIGINT, true, this);
    connect(interrupt, &TTermSignal::Received, this, [this] { Interrupted(kExitInterrupt); });
    terminate = new TTermSignal(SIGTERM, true, this);
    connect(terminate, &TTermSignal::Received, this, [this] { Interrupted(kExitTerminate); });
    ProbeHosts();
}

bool TKeloCli::Prepare() {
    const QString dir = NamedClientDir(options);
    if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        Fail(kExitUsage, tr("no client folder %1").arg(dir));
        return false;
    }
    folders = KeloClientFolders(dir);
    settingsPath = folders.config + QStringLiteral("client.cfg");
    TSettingsFile settings(settingsPath);
    settings.Load(stored, sys);
    const TClientConfig config = settings.Config();
    hosts = config.hosts;
    if (!config.cafile.isEmpty())
        SetCaFile(QDir(folders.config).absoluteFilePath(config.cafile));
    history = std::make_unique<THistoryStore>(folders.data + QStringLiteral("history.db"));
    if (!history->OpeningNotice().isEmpty())
        out.Error(history->OpeningNotice()); // a warning: the numbers still come
    user = options.user.isEmpty() ? stored.user : options.user.trimmed();
    if (user.isEmpty() && options.command != QLatin1String("history")) {
        Fail(kExitUsage, tr("no account: sign in once with `kelo login --user NAME` (settings: %1)").arg(settingsPath));
        return false;
    }
    return true;
}

QString TKeloCli::SecretKey() const {
    // The client's own key: its remembered password is the same secret.
    return settingsPath + u'#' + user;
}

bool TKeloCli::ReadPassword() {
    password = qEnvironmentVariable("KELO_PASSWORD");
    if (password.isEmpty())
        Platform::current().readSecret(SecretKey(), password);
    if (password.isEmpty() && stored.user == user && stored.repwd)
        password = stored.pwd; // remembered in client.cfg by a client that had no secret store
    if (password.isEmpty() && CanPromptForPassword())
        password = PromptForPassword(tr("Password for %1: ").arg(user));
    if (password.isEmpty()) {
        Fail(kExitSignIn, tr("no password for %1: set KELO_PASSWORD, or run `kelo login` on a terminal").arg(user));
        return false;
    }
    return true;
}

void TKeloCli::ProbeHosts() {
    // The client's host probe: the first host of client.cfg that answers, never plain http after https.
    probe = new TCheckHost(hosts);
    connect(probe, &QThread::finished, this, [this] {
        session.SetHosts(hosts.split(u'|', Qt::SkipEmptyParts));
        session.UseHost(probe->UseHost);
        if (probe->CertificateRejected) {
            Fail(kExitService, CertificateMessage(probe->CertificateProblem, session.BaseUrl()));
            return;
        }
        SignIn();
    });
    probe->start();
}

void TKeloCli::SignIn() {
    sessionFile = std::make_unique<TSessionFile>(folders.data + QStringLiteral("kelo.session"));
    sessionFile->Lock(); // without the file, each run signs in on its own
    const QString token = sessionFile->Token(user, session.BaseUrl());
    if (token.isEmpty() || options.command == QLatin1String("login")) {
        FreshSignIn();
        return;
    }
    // The token of an earlier run, if the service still takes it.
    session.SetSignedIn(user, token);
    client.AccountFigures([this](const TServiceResult<TAccountFigures>& result) {
        if (result.Ok()) {
            sessionFile->Unlock();
            RunCommand();
        } else if (result.Failure().kind() == TServiceFailure::Kind::Transport) {
            sessionFile->Unlock();
            Fail(kExitService, result.Message() + u' ' + session.BaseUrl());
        } else {
            FreshSignIn();
        }
    });
}

void TKeloCli::FreshSignIn() {
    if (password.isEmpty() && !ReadPassword()) {
        sessionFile->Unlock();
        return;
    }
    client.SignIn(user, password, [this](const TServiceResult<QString>& result) {
        if (!result.Ok()) {
            sessionFile->Unlock();
            const bool refused = result.Failure().kind() != TServiceFailure::Kind::Transport;
            Fail(refused ? kExitSignIn : kExitService,
                 refused ? result.Message() : result.Message() + u' ' + session.BaseUrl());
            return;
        }
        sessionFile->Keep(user, session.BaseUrl(), result.Value());
        sessionFile->Unlock();
        RunCommand();
    });
}

void TKeloCli::Renew() {
    if (renewing || !sessionFile)
        return;
    renewing = true;
    sessionFile->Lock();
    const QString kept = sessionFile->Token(user, session.BaseUrl());
    if (!kept.isEmpty() && kept != session.Token()) {
        session.SetSignedIn(user, kept);
        sessionFile->Unlock();
        renewing = false;
        return;
    }
    if (password.isEmpty() && !ReadPassword()) {
        sessionFile->Unlock();
        renewing = false;
        return;
    }
    client.SignIn(user, password, [this](const TServiceResult<QString>& result) {
        if (result.Ok())
            sessionFile->Keep(user, session.BaseUrl(), result.Value());
        else
            lastFailure = result.Message();
        sessionFile->Unlock();
        renewing = false;
    });
}

void TKeloCli::RunCommand() {
    const QString& c = options.command;
    if (c == QLatin1String("login"))
        Login();
    else if (c == QLatin1String("balance"))
        Balance();
    else if (c == QLatin1String("projects"))
        Projects();
    else if (c == QLatin1String("take"))
        Take();
    else if (c == QLatin1String("wait"))
        Wait();
    else if (c == QLatin1String("release"))
        Release();
    else if (c == QLatin1String("blacklist"))
        Blacklist();
    else if (c == QLatin1String("send"))
        Send();
}

void TKeloCli::Login() {
    // The account is remembered as the client's login window remembers it: its name in client.cfg, the password
    // in the desktop's secret store (never in the file, where only a weak cipher would guard it).
    const bool kept = Platform::current().writeSecret(SecretKey(), password);
    TUserInfo account = stored;
    const bool hadFilePassword = stored.repwd && !stored.pwd.isEmpty() && stored.user == user;
    account.user = user;
    account.pwd = password;
    account.repwd = kept || hadFilePassword;
    TSettingsFile settings(settingsPath);
    if (!settings.Save(account, sys, !kept && hadFilePassword))
        out.Error(tr("could not write %1: the account is not remembered").arg(settingsPath));
    if (!kept)
        out.Error(tr("no secret store: later commands need KELO_PASSWORD or a terminal"));
    out.Record({{QStringLiteral("event"), QStringLiteral("login")},
                {QStringLiteral("account"), user},
                {QStringLiteral("passwordKept"), kept}},
               tr("signed in as %1").arg(user));
    Finish(kExitOk);
}

void TKeloCli::Balance() {
    client.AccountFigures([this](const TServiceResult<TAccountFigures>& result) {
        if (!result.Ok())
            return Fail(StatusOf(result.Failure()), result.Message());
        const TAccountFigures& f = result.Value();
        out.Record({{QStringLiteral("account"), f.user},
                    {QStringLiteral("balance"), f.money},
                    {QStringLiteral("points"), f.points},
                    {QStringLiteral("maxNumbers"), f.maxNumbers}},
                   tr("account  %1\nbalance  %2\npoints   %3\nnumbers  at most %4 at once")
                       .arg(f.user, QString::number(f.money, 'f', 2))
                       .arg(f.points)
                       .arg(f.maxNumbers));
        Finish(kExitOk);
    });
}

void TKeloCli::Projects() {
    if (options.favourites) {
        client.Favourites(options.search, [this](const TServiceResult<QList<TFavPro>>& result) {
            if (!result.Ok())
                return Fail(StatusOf(result.Failure()), result.Message());
            for (const TFavPro& p : result.Value()) {
                out.Record({{QStringLiteral("id"), p.PID},
                            {QStringLiteral("name"), p.PName},
                            {QStringLiteral("price"), p.Cost},
                            {QStringLiteral("type"), TypeName(p.Protype)}},
                           QStringLiteral("%1\t%2\t%3\t%4")
                               .arg(p.PID)
                               .arg(p.PName, PriceText(QString::number(p.Cost)), TypeName(p.Protype)));
            }
            Finish(kExitOk);
        });
        return;
    }
    TProjectQuery query;
    query.page = options.page;
    query.key = options.search;
    client.ProjectPage(query, [this, query](const TServiceResult<TProPage>& result) {
        if (!result.Ok())
            return Fail(StatusOf(result.Failure()), result.Message());
        for (const QStringList& f : result.Value().records) {
            out.Record({{QStringLiteral("id"), f[0].toInt()},
                        {QStringLiteral("name"), f[1]},
                        {QStringLiteral("price"), PriceText(f[3]).toDouble()},
                        {QStringLiteral("type"), TypeName(f[4].toInt())}},
                       QStringLiteral("%1\t%2\t%3\t%4").arg(f[0], f[1], PriceText(f[3]), TypeName(f[4].toInt())));
        }
        const int total = result.Value().total;
        const int pages = (total + query.pageSize - 1) / query.pageSize;
        out.Progress(tr("page %1 of %2, %3 projects").arg(query.page).arg(pages).arg(total));
        Finish(kExitOk);
    });
}

void TKeloCli::FindProject(const QString& wanted, std::function<void(const TFavPro&)> found) {
    client.Favourites(QString(), [this, wanted, found](const TServiceResult<QList<TFavPro>>& result) {
        if (!result.Ok())
            return Fail(StatusOf(result.Failure()), result.Message());
        for (const TFavPro& p : result.Value()) {
            if (QString::number(p.PID) == wanted || p.PName == wanted)
                return found(p);
        }
        FindInCatalogue(wanted, 1, found);
    });
}

void TKeloCli::FindInCatalogue(const QString& wanted, int page, std::function<void(const TFavPro&)> found) {
    TProjectQuery query;
    query.pageSize = 100;
    query.page = page;
    bool id = false;
    wanted.toInt(&id);
    if (!id)
        query.key = wanted; // a name is searched for; an id is looked for page by page
    client.ProjectPage(query, [this, wanted, page, query, found](const TServiceResult<TProPage>& result) {
        if (!result.Ok())
            return Fail(StatusOf(result.Failure()), result.Message());
        for (const QStringList& f : result.Value().records) {
            if (f[0] == wanted || f[1] == wanted) {
                TFavPro p;
                p.PID = f[0].toInt();
                p.PName = f[1];
                p.Cost = PriceText(f[3]).toDouble();
                p.Protype = f[4].toInt();
                return found(p);
            }
        }
        if (page * query.pageSize < result.Value().total && !result.Value().records.isEmpty())
            return FindInCatalogue(wanted, page + 1, found);
        Fail(kExitUsage, tr("no project '%1': `kelo projects --search TEXT` lists them").arg(wanted));
    });
}

void TKeloCli::Take() {
    FindProject(options.targets.first(), [this](const TFavPro& project) { TakeNumbers(project); });
}

void TKeloCli::TakeNumbers(const TFavPro& project) {
    TNumberRequest request;
    request.pid = project.PID;
    request.size = options.count;
    request.mobile = options.number;
    request.carrier = options.carrier;
    takeOut = true;
    client.TakeNumbers(request, [this, project](const TServiceResult<QStringList>& result) {
        takeOut = false;
        if (!result.Ok())
            return Fail(StatusOf(result.Failure()), result.Message(), options.number, project.PName);
        const bool interrupted = endStatus == kExitInterrupt || endStatus == kExitTerminate;
        const qint64 now = Platform::current().wallClockMs();
        for (const QString& number : result.Value()) {
            THistoryTask task;
            task.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
            task.account = user;
            task.pid = QString::number(project.PID);
            task.project = project.PName;
            task.protype = project.Protype;
            task.mobile = number;
            task.carrier = options.carrier;
            task.recvMobiles = project.RecvMob;
            task.startedMs = now;
            task.source = TTaskSource::CommandLine;
            history->TaskStarted(task);
            out.Event(QStringLiteral("number"), number, project.PName, {{QStringLiteral("pid"), project.PID}},
                      QString());
            if (interrupted) {
                // Handed out after Ctrl+C: they go back at once, as the ones held before it.
                Hold(task);
                if (options.keep)
                    held.last().done = true;
                else
                    ReleaseHeld(held.last());
            } else if (options.wait) {
                Follow(task, {});
            }
        }
        if (interrupted)
            CheckAllDone();
        else if (!options.wait)
            Finish(kExitOk);
    });
}

void TKeloCli::Wait() {
    QList<TOpenTask> tasks;
    for (const QString& number : options.targets) {
        TTaskOutcome outcome = TTaskOutcome::Open;
        const std::optional<TOpenTask> found = history->LatestTask(user, number, &outcome);
        if (!found || outcome != TTaskOutcome::Open)
            return Fail(kExitUsage, tr("%1 is not a number %2 is waiting for (history.db knows the "
                                       "numbers kelo and the client take)")
                                        .arg(number, user));
        tasks.append(*found);
    }
    for (const TOpenTask& t : tasks)
        Follow(t.task, t.sms);
}

TNumberTask* TKeloCli::Hold(const THistoryTask& task) {
    auto* t = new TNumberTask(client, task, &sys);
    held.append(THeld{t, task.project});
    connect(t, &TNumberTask::ReleaseDone, this,
            [this, t](const TServiceResult<TDone>& result) { ReleaseAnswered(t, result); });
    return t;
}

void TKeloCli::Follow(const THistoryTask& task, const QList<THistorySms>& before) {
    TNumberTask* t = Hold(task);
    const QString key = task.key;
    connect(t, &TNumberTask::SmsArrived, this, [this, t, key](const QString& sms, const QString& code) {
        const QString project = t->Task().project;
        history->SmsReceived(key, {Platform::current().wallClockMs(), sms, code});
        out.Event(QStringLiteral("sms"), t->Mobile(), project, {{QStringLiteral("sms"), sms}},
                  QString(sms).replace(u'\n', u' '));
        if (!code.isEmpty())
            out.Event(QStringLiteral("code"), t->Mobile(), project, {{QStringLiteral("code"), code}}, code);
    });
    connect(t, &TNumberTask::RequestFailed, this, [this](const TServiceFailure& failure) {
        lastFailure = failure.Message();
        if (failure.Word() == QLatin1String("login_error"))
            Renew(); // the next poll goes with the new token
    });
    connect(t, &TNumberTask::StateChanged, this, [this, t, key](TTaskState state) {
        THeld* h = HeldOf(t);
        if (!h)
            return;
        const qint64 now = Platform::current().wallClockMs();
        if (state == TTaskState::Received) {
            history->TaskEnded(key, TTaskOutcome::CodeReceived, now);
            TaskEnded(*h);
            if (options.releaseAfter)
                ReleaseHeld(*h);
        } else if (state == TTaskState::TimedOut) {
            history->TaskEnded(key, TTaskOutcome::BudgetOver, now);
            out.Error(tr("no SMS within the five minutes"), t->Mobile(), h->project);
            if (endStatus < 0)
                endStatus = kExitTimeLimit;
            TaskEnded(*h);
            if (!options.keep)
                ReleaseHeld(*h);
        }
        CheckAllDone();
    });
    if (!before.isEmpty()) {
        // Its SMS came before this run: said at once, and nothing more to wait for unless the number is locked.
        for (const THistorySms& sms : before) {
            out.Event(QStringLiteral("sms"), task.mobile, task.project, {{QStringLiteral("sms"), sms.text}},
                      QString(sms.text).replace(u'\n', u' '));
            if (!sms.code.isEmpty())
                out.Event(QStringLiteral("code"), task.mobile, task.project, {{QStringLiteral("code"), sms.code}},
                          sms.code);
        }
        THeld& h = held.last();
        TaskEnded(h);
        if (options.releaseAfter)
            ReleaseHeld(h);
        CheckAllDone();
        return;
    }
    t->Resume(Platform::current().wallClockMs() - task.startedMs, {});
    t->Start();
    if (!limit.isActive()) {
        limit.start(options.timeoutS * 1000);
        progress.start();
        ShowProgress();
    }
}

TKeloCli::THeld* TKeloCli::HeldOf(const TNumberTask* task) {
    for (THeld& h : held) {
        if (h.task == task)
            return &h;
    }
    return nullptr;
}

void TKeloCli::TaskEnded(THeld& h) {
    h.done = true;
}

void TKeloCli::ReleaseHeld(THeld& h) {
    if (h.released || h.releasing)
        return;
    h.releasing = true;
    h.done = true;
    ++pendingReleases;
    h.task->Release();
}

void TKeloCli::ReleaseAnswered(TNumberTask* task, const TServiceResult<TDone>& result) {
    THeld* h = HeldOf(task);
    if (!h)
        return;
    h->releasing = false;
    --pendingReleases;
    if (result.Ok()) {
        h->released = true;
        history->TaskEnded(task->Key(), TTaskOutcome::Released, Platform::current().wallClockMs());
        out.Event(QStringLiteral("released"), task->Mobile(), h->project, {}, QString());
    } else {
        out.Error(tr("not released: ") + result.Message(), task->Mobile(), h->project);
        if (endStatus < 0 || endStatus == kExitOk)
            endStatus = StatusOf(result.Failure());
    }
    CheckAllDone();
}

void TKeloCli::CheckAllDone() {
    if (finished)
        return;
    if (endStatus >= 0 && held.isEmpty()) {
        Finish(endStatus);
        return;
    }
    for (const THeld& h : held) {
        if (!h.done)
            return;
    }
    if (pendingReleases > 0)
        return;
    Finish(endStatus < 0 ? kExitOk : endStatus);
}

void TKeloCli::TimeLimit() {
    // Polls that found no service are a failure of the service, not a late SMS.
    const bool unreachable = TServiceReach::Instance().Unreachable();
    for (THeld& h : held) {
        if (h.done)
            continue;
        history->TaskEnded(h.task->Key(), TTaskOutcome::BudgetOver, Platform::current().wallClockMs());
        out.Error(unreachable ? TServiceReach::UnreachableText() + u' ' + lastFailure
                              : tr("no SMS within the time limit of %1 s").arg(options.timeoutS),
                  h.task->Mobile(), h.project);
        if (options.keep) {
            h.task->End(TTaskState::Closed);
            h.done = true;
        } else {
            ReleaseHeld(h);
        }
    }
    if (endStatus < 0 || endStatus == kExitOk)
        endStatus = unreachable ? kExitService : kExitTimeLimit;
    CheckAllDone();
}

void TKeloCli::Interrupted(int status) {
    endStatus = status;
    bool any = false;
    for (THeld& h : held) {
        if (h.released)
            continue;
        if (options.keep || h.releasing) {
            any = any || h.releasing;
            continue;
        }
        ReleaseHeld(h);
        any = true;
    }
    if (takeOut) {
        // The numbers a take hands out are charged even when nobody waits for them: the answer is awaited, for a
        // while, to release them.
        out.Notice(tr("interrupted: waiting up to %1 s for the numbers being taken, to release them "
                      "(Ctrl+C again to leave them held)")
                       .arg(kTakeGraceMs / 1000));
        QTimer::singleShot(kTakeGraceMs, this, [this, status] {
            if (takeOut)
                Finish(status);
        });
        return;
    }
    if (!any) {
        Finish(status);
        return;
    }
    out.Progress(tr("releasing the numbers of this run (Ctrl+C again to leave them held)"));
    CheckAllDone();
}

void TKeloCli::ShowProgress() {
    int waiting = 0;
    qint64 left = limit.remainingTime();
    for (const THeld& h : held) {
        if (!h.done) {
            ++waiting;
            left = std::min(left, h.task->TimeLeftMs());
        }
    }
    if (waiting == 0)
        return;
    out.Progress((waiting == 1 ? tr("waiting for %1 code, %2 left") : tr("waiting for %1 codes, %2 left"))
                     .arg(waiting)
                     .arg(Countdown(left)));
}

void TKeloCli::Release() {
    const QStringList numbers = options.all ? QStringList{QString()} : options.targets;
    auto left = std::make_shared<int>(static_cast<int>(numbers.size()));
    for (const QString& number : numbers) {
        client.Release(number, [this, number, left](const TServiceResult<TDone>& result) {
            const qint64 now = Platform::current().wallClockMs();
            if (result.Ok()) {
                TTaskOutcome outcome = TTaskOutcome::Open;
                const std::optional<TOpenTask> task =
                    number.isEmpty() ? std::nullopt : history->LatestTask(user, number, &outcome);
                if (number.isEmpty())
                    history->EndOpenTasks(user, TTaskOutcome::Released, now);
                else if (task)
                    history->TaskEnded(task->task.key, TTaskOutcome::Released, now);
                out.Event(QStringLiteral("released"), number, task ? task->task.project : QString(),
                          {{QStringLiteral("all"), number.isEmpty()}},
                          number.isEmpty() ? QStringLiteral("all") : QString());
            } else {
                out.Error(result.Message(), number);
                if (endStatus < 0)
                    endStatus = StatusOf(result.Failure());
            }
            if (--*left == 0)
                Finish(endStatus < 0 ? kExitOk : endStatus);
        });
    }
}

void TKeloCli::Blacklist() {
    // The service blacklists per project: the numbers go in groups of the project they were taken for.
    QMap<QString, QList<TOpenTask>> byProject;
    for (const QString& number : options.targets) {
        const std::optional<TOpenTask> task = history->LatestTask(user, number, nullptr);
        if (!task)
            return Fail(kExitUsage,
                        tr("%1 was never taken by %2 (history.db has no project for it)").arg(number, user));
        byProject[task->task.pid].append(*task);
    }
    auto left = std::make_shared<int>(static_cast<int>(byProject.size()));
    for (auto it = byProject.cbegin(); it != byProject.cend(); ++it) {
        QStringList numbers;
        for (const TOpenTask& t : it.value())
            numbers.append(t.task.mobile);
        const QList<TOpenTask> tasks = it.value();
        client.Blacklist(it.key(), numbers.join(u','), [this, tasks, left](const TServiceResult<int>& result) {
            for (const TOpenTask& t : tasks) {
                if (result.Ok()) {
                    history->TaskEnded(t.task.key, TTaskOutcome::Blacklisted, Platform::current().wallClockMs());
                    out.Event(QStringLiteral("blacklisted"), t.task.mobile, t.task.project, {}, QString());
                } else {
                    out.Error(result.Message(), t.task.mobile, t.task.project);
                }
            }
            if (!result.Ok() && endStatus < 0)
                endStatus = StatusOf(result.Failure());
            if (--*left == 0)
                Finish(endStatus < 0 ? kExitOk : endStatus);
        });
    }
}

void TKeloCli::Send() {
    const QString number = options.targets.first();
    TTaskOutcome outcome = TTaskOutcome::Open;
    const std::optional<TOpenTask> found = history->LatestTask(user, number, &outcome);
    if (!found || outcome == TTaskOutcome::Released || outcome == TTaskOutcome::Blacklisted)
        return Fail(kExitUsage, tr("%1 is not a number %2 holds").arg(number, user));
    auto* t = new TNumberTask(client, found->task, &sys);
    held.append(THeld{t, found->task.project});
    const QString key = found->task.key;
    const QString project = found->task.project;
    connect(t, &TNumberTask::SmsSubmitted, this, [this, key](const QString& to, const QString& text) {
        history->SendSubmitted(key, to, text, Platform::current().wallClockMs());
    });
    connect(t, &TNumberTask::RequestFailed, this, [this](const TServiceFailure& failure) {
        lastFailure = failure.Message();
        if (failure.kind() != TServiceFailure::Kind::Transport)
            endStatus = StatusOf(failure);
    });
    connect(t, &TNumberTask::SendStateChanged, this, [this, t, key, project, number](TSendState state) {
        THeld* h = HeldOf(t);
        if (!h)
            return;
        switch (state) {
        case TSendState::Submitted:
            out.Event(QStringLiteral("sent"), number, project, {{QStringLiteral("to"), options.to}}, options.to);
            if (!options.wait) {
                h->done = true;
                CheckAllDone();
            }
            break;
        case TSendState::Delivered:
            history->SendState(key, kSendDelivered);
            out.Event(QStringLiteral("delivered"), number, project, {{QStringLiteral("to"), options.to}}, options.to);
            h->done = true;
            t->End(TTaskState::Closed);
            CheckAllDone();
            break;
        case TSendState::Failed:
            history->SendState(key, kSendFailed);
            h->done = true;
            t->End(TTaskState::Closed);
            Fail(kExitService, tr("the SMS was not delivered"), number, project);
            break;
        case TSendState::SubmitFailed:
            history->SendState(key, kSendRejected);
            h->done = true;
            t->End(TTaskState::Closed);
            Fail(endStatus >= 0 ? endStatus : kExitService,
                 lastFailure.isEmpty() ? tr("the service did not take the SMS") : lastFailure, number, project);
            break;
        default:
            break;
        }
    });
    limit.start(options.timeoutS * 1000);
    t->Send(options.to, options.text);
}

void TKeloCli::History() {
    THistoryFilter filter;
    filter.text = options.search;
    filter.fromMs = options.sinceMs;
    filter.limit = -1;
    const QList<THistoryRow> rows = history->Search(filter);
    if (options.csv) {
        out.Raw(HistoryCsv(rows));
        Finish(kExitOk);
        return;
    }
    for (const THistoryRow& row : rows) {
        QJsonObject fields{
            {QStringLiteral("time"), HistoryTime(row.startedMs)},
            {QStringLiteral("account"), row.account},
            {QStringLiteral("project"), row.project},
            {QStringLiteral("number"), row.mobile},
            {QStringLiteral("code"), row.code},
            {QStringLiteral("sms"), row.text},
            {QStringLiteral("result"), row.sent ? SendStateText(row.sendState) : OutcomeText(row.outcome)},
            {QStringLiteral("commandLine"), row.source == TTaskSource::CommandLine}};
        if (row.sent)
            fields.insert(QStringLiteral("to"), row.recipient);
        out.Record(fields, QStringList{HistoryTime(row.startedMs), row.account, row.project, row.mobile,
                                       row.code.isEmpty() ? QStringLiteral("-") : row.code,
                                       row.source == TTaskSource::CommandLine
                                           ? tr("%1 (%2)").arg(fields.value(QStringLiteral("result")).toString(),
                                                               SourceText(row.source))
                                           : fields.value(QStringLiteral("result")).toString(),
                                       QString(row.text).replace(u'\n', u' ')}
                               .join(u'\t'));
    }
    Finish(kExitOk);
}
