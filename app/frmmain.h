#pragma once

#include "httpresult.h"
#include "pipeline.h"
#include "serviceclient.h"
#include "servicereach.h"
#include "settingsfile.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

namespace Ui {
class Tfmkelomain;
}
class QLabel;
class QSystemTrayIcon;
class TAutoUpdate;
class TCheckHost;
class TServiceClient;
class TNumberTask;
class TSession;
class THistoryStore;
class TTaskRecorder;
class Tfmhistory;
class Tframemob;
class TPlugin;
class TUpdateThread;
class TPollTimer;
class Tfmupwin;
struct TGetUpInfo;
struct TUpdateResult;
class Tframepro;
class Tfrmcode;

// The main window: owner of everything that lives for the run. Created hidden; shown after a login; while
// signed in, closing it only hides it to the tray. Its creation starts the host probe, reads the settings and
// shows the login window; the window itself, its pages, the other windows and the history follow once the login
// window's form has been painted (EnsureBuilt), so that the user can type without waiting for them.
class Tfmkelomain final : public QMainWindow, public TPipelineView {
    Q_OBJECT
public:
    Tfmkelomain(); // the start-up sequence
    ~Tfmkelomain() override;
    // The rest of the start-up, once: the forms, pages, tray, history, wait window and specified-number
    // dialog.
    void EnsureBuilt();
    bool IsBuilt() const { return ui != nullptr; }

    // Settings file
    // client.cfg: beside the executable, or in the user's configuration folder for an installed copy.
    static QString SettingsPath();
    void LoadPara();
    // The remembered password, from the desktop's secret store (or moved there from the file, once).
    void LoadPassword();
    // Writes the settings file; a remembered password goes to the desktop's secret store, or, without one, into
    // the file as before, with a notice.
    void SavePara();
    void SetFirstTip();
    // The parameters dialog; saves what it applied.
    void ShowPara();

    // Login and account state
    void ShowLogin();
    void HideMain();
    void UserLogin(const QString& username, const QString& pwd, bool repwd, bool reauto);
    void LoginResult(const QString& answer);
    // Asks for the account figures; the answer goes into the session, whose change shows them (FiguresChanged).
    void GetUserInfo();
    void UserInfoResult(const QString& answer);
    void FiguresChanged();
    // The account line of the status bar: name, balance, numbers held out of the limit.
    void ShowAccountLine();
    // Signing out and ending: every number the page holds for the account is released at once, as 释放所有 does.
    void EndAccountTasks();
    void LoginClosed(); // ends the program when nobody is signed in

    // Account web pages
    void GoMainUrl(const QString& str);

    // Request pipeline
    void ExecCMD(const QString& cmd, const TParams& params, int isleep = 0);
    void SetWaitState(bool bdone) override;
    void SharedErrorArrived() override;
    THttpPipeline* Pipeline() const { return objpipe; }
    // The session of the account signed in: the host in use, the account, its figures.
    TSession* Session() const { return session.get(); }

    // Host selection
    void CheckHostDone();

    void ShowMainWindow();

    // Self-update
    // A release on offer: starts an update run unless one is under way.
    void WMUpdateInfo(const TGetUpInfo& info);
    // A package's signature was accepted and its transfer begins: the update window shows it.
    void UpdateTransferStarts();
    // The run has ended: the hand-over, or why not.
    void WMUpdateState(const TUpdateResult& result);
    void HandOver();
    void HandOverWhenFree();
    void ShowUpdateWindow();
    void StartVersionCheck();
    // A number task still waits for its code: an update found meanwhile waits for it.
    bool HasOpenTasks() const;
    QString UpdateKey() const;
    QString UpdateBlocker() const;
    void WriteUpLog();

    // Event handlers
    void N10Click();
    void N12Click();
    void chktopClick();
    void PageControl1Change(int index);
    void TrayIcon1DblClick();
    void WMQueryEndSession();
    void N11Click();
    void N14Click();
    void N15Click();
    void N16Click();
    void N17Click(); // the history window
    void N4Click();
    void N3Click();
    void API1Click();
    void N5Click();
    void N6Click();
    // 帮助 → 界面语言: the choice is written to "language" and applies at the next start.
    QAction* LanguageAction(const QString& setting) const;
    void LanguageChosen(QAction* action);

    QString MyExeAppName;
    bool bclose = true;
    bool bfirsttip = false;
    TCheckHost* objCheckHost = nullptr;
    QPointer<TUpdateThread> objupdate; // the version check, from the end of the host probe on
    QPointer<Tfmupwin> fmupwin;        // the update window of the latest run
    Tframepro* objfmpro = nullptr;
    Tfrmcode* objfmcode = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QPointer<Tfmhistory> fmhistory;
    TClientConfig Config;
    // The tray's latest balloon (tests read it: a tray shows it for a moment only).
    QString LastTrayTitle, LastTrayText;

Q_SIGNALS:
    // The main window has closed for good: the program ends.
    void Ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // the login window's paints
    void closeEvent(QCloseEvent* event) override;               // to the tray unless the program ends
    void showEvent(QShowEvent* event) override;                 // shown: closing hides again
    void hideEvent(QHideEvent* event) override;                 // keeps the place, lets a close end

private:
    // Qt's network stack (the plug-in's information page) trusts the authority of the setting cafile too.
    // The window's size, place and maximised state, kept in client.cfg between runs.
    void RestorePlace();
    void SavePlace();
    void CreatePages();
    void FreePages();
    void SettingsWritten(bool ok);
    // Shows the first settings-file trouble of the run in the status bar; later ones add nothing.
    void SettingsNotice(const QString& text);
    // Shows the first trouble with the history file in the status bar; later ones add nothing.
    void HistoryNotice(const QString& text);
    // A red line in the status bar for the rest of the run, named name; while one of that name is there, a
    // further one adds nothing: the user learns of a trouble once.
    void StatusNotice(const QString& name, const QString& text, const QString& toolTip = QString());
    // After a sign-in: offers the tasks of this account that were open when the client last ended.
    void OfferRestore();
    // The codes of a number's task get their notices.
    void FollowTask(TNumberTask* task);
    // A task has a new code: a desktop notice when the window is out of sight or not the active one.
    void CodeNotice(TNumberTask* task, const QString& code);
    // The main window on the get-code page, with the task's frame in view.
    void BringUpFrame(const TNumberTask* task);
    void TrayMessage(const QString& title, const QString& text);

    // The key of account's remembered password in the desktop's secret store (empty: the one key that earlier
    // clients kept for all accounts).
    static QString PasswordSecretKey(const QString& account);
    // Once in the status bar: without a secret store the password is kept in the file, weakly enciphered.
    void WeakPasswordNotice();

    struct TStatusNotice {
        QString name, text, toolTip;
    };
    std::unique_ptr<Ui::Tfmkelomain> ui; // null until built
    QList<TStatusNotice> earlyNotices;   // met before the status bar was built
    std::optional<QString> storedSecret; // what the secret store holds under storedSecretKey, as far as this run knows
    QString storedSecretKey;
    bool focusProjectOnFigures = false; // the first figures after a sign-in move the focus to the projects
    QPointer<QWidget> focusBeforeWait;  // the control that had the focus when the pages were disabled
    std::unique_ptr<TSettingsFile> settings;
    std::unique_ptr<THistoryStore> history;
    std::unique_ptr<TTaskRecorder> recorder; // follows the task frames into history; goes before it
    QPointer<TNumberTask> noticeTask;        // the task of the tray's latest notice
    std::unique_ptr<TSession> session;       // the account signed in and the host in use
    std::unique_ptr<TServiceClient> client;  // the service for the number tasks, on the session
    THttpPipeline* objpipe = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* ActionPanel = nullptr;              // what the user's last action did
    QLabel* ReachPanel = nullptr;               // shown while the service cannot be reached
    bool bfigures = false;                      // the account figures have come once
    bool btrayhinted = false;                   // the tray has said once that the program runs on
    QStringList trayNoticeLines;                // the codes of the tray's balloon, newest first
    qint64 trayNoticeAtMs = -1'000'000'000;     // when the latest came (the platform's clock)
    bool bhandingover = false;                  // ending for an update: the tasks are handed over, not released
    bool bprolistshown = false;                 // the catalogue page has been started (once per sign-in)
    bool bstartproved = false;                  // a window has been on the screen (an updater is told)
    bool bsignedout = false;                    // the login window was opened by a sign-out
    std::unique_ptr<TAutoUpdate> objautoupdate; // the update run under way or last ended
    bool bupdating = false;                     // a run is under way: further instructions wait
    bool bupdatenow = false;                    // the user chose to update before the open tasks end
    qint64 upwinShownAt = 0;                    // when the update window of the run came up (platform clock)
    TPollTimer* tmrhandover = nullptr;          // the hand-over's wait: for open tasks, or the window's least time
    TPollTimer* tmrinstalldone = nullptr;       // the version check's wait for the updater's end
    // The update window stays up at least this long, the open tasks are looked at this often, and the updater's
    // end is waited for in these steps.
    static constexpr qint64 kUpdateWindowLeastMs = 3000;
    static constexpr int kOpenTasksPollMs = 1000;
    static constexpr int kInstallPollMs = 1000;
    // Names the account whose open tasks an update handed over, for the next sign-in.
    inline static const QString kHandedOverTasks = QStringLiteral("update.tasks");
};

// The main window of the running client.
extern Tfmkelomain* fmkelomain;

// The message of a sign-in that brought no session: the cause of a failed request, or the service's own words.
QString LoginFailureText(const QString& answer, THttpFailure failure, long status, const QString& baseUrl,
                         TCertificateProblem certificate = TCertificateProblem::None);

// The application name: the executable's file name without its extension, or "Kelo平台客户端" when that is empty.
QString AppNameOf(const QString& exeName);
