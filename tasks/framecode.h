#pragma once

#include "favpro.h"
#include "historyrecords.h"
#include "numbertask.h"
#include "polltimer.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class Tfrmcode;
}
class THttpPipeline;
class TNumberTask;
class TServiceClient;
class TSysInfo;
class TTaskRecorder;
class Tframemob;

// The get-code page ("获取验证码"): the favourite-project picker, the number requests, and the task area where
// each number handed out gets a task frame. While no frame is there the plug-in shows the information page.
// It takes numbers through client (the pipeline shows the wait window meanwhile), makes a number task
// (TNumberTask) on client for each number and a frame that shows it, asks client for the account figures (the
// session tells whoever shows them), releases and blacklists through the tasks (or the client, for all numbers),
// asks the pipeline for the favourites ("getfavpro"), and asks the main window for the rest by signals.
class Tfrmcode final : public QWidget {
    Q_OBJECT
public:
    // settings: the extraction settings and poll interval the page's tasks work with (may be none).
    Tfrmcode(THttpPipeline* pipeline, TServiceClient* client, const TSysInfo* settings, QWidget* parent);
    ~Tfrmcode() override;

    // Asks for the favourite projects: itype 0 all (keystr empty), 1 those matching keystr.
    void GetFavProlist(int itype, const QString& keystr);
    // The picker holds the favourites of this sign-in (an answer to "getfavpro" has come since the last reset).
    bool FavouritesLoaded() const { return bfavloaded; }
    // Asks for all favourites unless the picker holds them already.
    void EnsureFavourites();
    // The project box takes the focus, its mark drawn.
    void FocusProject();
    // The favourites have changed elsewhere: the picker asks for them again when it is next needed.
    void FavouritesChanged();
    // The most numbers one request may ask for (the spin box's maximum).
    void SetMaxNumbers(int most);
    // Shows the service's information page BaseUrl + "info/info.html" in the task area (through the plug-in).
    void ShowWeb();
    // true: the first-number guide is shown on the first numbers obtained.
    void SetFirst(bool b);
    // Ends every task and empties the picker and its notes, and forgets the favourites: the page as before
    // anybody signed in.
    void ResetPage();
    // The service has charged the account (a number's first SMS, an SMS sent): the figures are asked for
    // again, at most once per Timing().figuresIntervalMs however many frames are charged at once.
    void AccountCharged();
    // Asks the service for the account figures ("getUserInfos", through the pipeline): they reach the session, whose
    // change the status bar follows.
    void RefreshFigures();
    bool FirstArmed() const { return itip1 == 1; }

    // Answers of the page's actions.
    void getfavpro(const QString& sRtn);
    void getMobilenum(const TServiceResult<QStringList>& taken);
    // How a release (of mob, or of all: empty) and a blacklisting of mob went.
    void ReleaseAnswered(const QString& mob, const TServiceResult<TDone>& released);
    void BlacklistAnswered(const QString& mob, const TServiceResult<int>& blacklisted);

    // Takes numbers of the chosen project through the client, the wait window shown meanwhile; mob is empty for
    // several numbers, else the one number named.
    void RequestMobile(const QString& mob);
    void AddFrame(const QString& mob, bool block, bool showtip);
    // Frames again for tasks that were open when the client ended, each with the budget it had left. The first
    // few come at once, the rest in slices after it.
    void RestoreTasks(const QList<TOpenTask>& tasks);
    // The frame of that name goes, its task ended as how says.
    void DelFrame(const QString& fname, TTaskState how = TTaskState::Closed);
    // Puts the frames below top after it in the focus chain, in the order they read.
    void ChainAfter(Tframemob* top);
    // The frame goes, its task ended by end (the keyboard focus moves on to a neighbour first).
    void RemoveFrame(Tframemob* frame, const std::function<void(TNumberTask*)>& end);
    // Every frame goes; outcome is what the history keeps for the tasks that had not ended yet.
    void DelAllFrames(TTaskOutcome outcome);
    // Scrolls the task area to the frame.
    void ShowFrame(Tframemob* frame);
    // Scrolls the task area to the frame of task, if it still has one.
    void ShowTask(const TNumberTask* task);
    // Every task of the page goes into recorder's history from now on.
    void RecordTasks(TTaskRecorder* recorder);
    // The task frames still in the task area, newest first.
    QList<Tframemob*> Frames() const;
    // The numbers this page holds for the account: its frames and the restored tasks still to be shown.
    int HeldNumbers() const;
    // Every frame goes without an end in the history: its task stays open for the restore offer (a release
    // that did not reach the service).
    void DropAllFrames();

    // True when a project item is chosen; tells the user otherwise.
    bool CheckProject();
    // False, after telling the user, when a frame already holds mob for the chosen project.
    bool CheckSameMobile(const QString& mob);
    // Releases selmob, or every number of the account (empty), the wait window shown meanwhile.
    void FreeNum(const QString& selmob);

Q_SIGNALS:
    // The first-number guide has been shown: it is not shown again.
    void FirstTipShown();
    // A page of the service should open, signed in (path under the service's address).
    void ServicePageWanted(const QString& path);
    // The numbers held (HeldNumbers) may have changed.
    void HeldChanged();
    // What the user's last action did, for the status line ("号码 … 已释放").
    void ActionDone(const QString& text);
    // The favourites have no project matching key: the catalogue should search all projects for it.
    void CatalogueSearchWanted(const QString& key);
    // A number's task began, or came back from the history under its key; then the page ended the task of that
    // key (released, blacklisted, removed), before its frame went or before it had one.
    void TaskStarted(TNumberTask* task);
    void TaskRestored(TNumberTask* task);
    void TaskEnded(const QString& key, TTaskOutcome outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override; // scrolls the task list from anywhere in the page

private:
    void cboproChange();
    void btnsearchClick();
    void linklblClick();
    void btngetoneClick();
    void btnfreeClick();
    void edtnumExit();
    // The index into SLCbo of the chosen item; -1 for the header or no choice.
    int SelectedIndex() const;
    void ClearList();
    void TaskAreaEmptied();
    // A task for what spec says and its frame on top of the list; a restored task (elapsedMs >= 0) has run that long
    // and had sms. The task is not started yet.
    Tframemob* MakeFrame(const THistoryTask& spec, qint64 elapsedMs = -1, const QList<THistorySms>& sms = {});
    // The frame's task, which is to be released or blacklisted (outcome, in the history too): the page keeps it
    // until the service has answered, its frame goes at once.
    TNumberTask* TakeTask(Tframemob* frame, TTaskOutcome outcome);
    // The user waits for the task's release or blacklisting; action says what is under way.
    void Awaiting(const TNumberTask* task, const QString& action);
    void EndAnswered(TNumberTask* task);
    void RestoreSome();
    // The service refused a number for the account's limit.
    void LimitReached();
    void FollowView(Tframemob* frame);

    void tmrfiguresTimer();

    std::unique_ptr<Ui::Tfrmcode> ui;
    THttpPipeline* pipeline;
    TServiceClient* client;
    const TSysInfo* settings;
    TServiceCall numbersCall; // the number request out
    TServiceCall releaseCall; // the release of a number the page holds no task for, or of all
    bool bfavloaded = false;
    TPollTimer tmrfigures{this};           // runs for a figures interval after each refresh of the account figures
    QTimer tmrrestore{this};               // the next slice of restored tasks
    QList<TOpenTask> restoring;            // restored tasks without a frame yet
    bool bfiguresdue = false;              // a charge came while it ran
    QList<QPair<QString, TFavPro*>> SLCbo; // owned records, in the order of the answer
    TFavPro CurPro;                        // the project of the latest number request
    int iAskSize = 1;                      // how many numbers the latest number request asked for
    qint32 iMaxID = 0;
    int itip1 = 0;
};
