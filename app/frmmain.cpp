#include "frmmain.h"

#include "accountpages.h"
#include "announcement.h"
#include "autoupdate.h"
#include "checkhost.h"
#include "clientfolders.h"
#include "clientsession.h"
#include "dllimport.h"
#include "elidedlabel.h"
#include "focusstyle.h"
#include "framecode.h"
#include "framemob.h"
#include "frmgetone.h"
#include "frmhistory.h"
#include "frmlogin.h"
#include "frmpara.h"
#include "frmprolist.h"
#include "frmupwin.h"
#include "frmwait.h"
#include "global.h"
#include "historystore.h"
#include "httpget.h"
#include "install.h"
#include "osutils.h"
#include "palettecolours.h"
#include "platform.h"
#include "polltimer.h"
#include "releaseledger.h"
#include "serviceclient.h"
#include "servicereach.h"
#include "servicerequest.h"
#include "session.h"
#include "structutil.h"
#include "taskrecorder.h"
#include "termsignal.h"
#include "textcodec.h"
#include "textsplit.h"
#include "uilanguage.h"
#include "updatethread.h"
#include "version.h"
#include "windowfit.h"
#include "wirenumbers.h"

#include "ui_frmmain.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <unistd.h>

Tfmkelomain* fmkelomain = nullptr;

namespace {

// The main window is built once the login window's form has been painted, or after this long without that (a
// slow host probe, a window that never paints).
constexpr int kBuildAfterMs = 500;
// A status-bar notice keeps at least this much of the bar, however many there are: together they must still fit
// beside the account line in the least window.
constexpr int kNoticeLeastWidth = 120;
// How long signing out or ending waits for the release of the account's numbers.
constexpr int kEndReleaseLimitMs = 3000;
// Codes noticed within this long of the one before share the tray's balloon, which lists the newest few.
constexpr qint64 kNoticeGroupMs = 10000;
constexpr int kNoticeGroupLines = 5;

// The menu entry's icon, every size of it: the files are the ones installed into the icon theme.
QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

QString LoginFailureText(const QString& answer, THttpFailure failure, long status, const QString& baseUrl,
                         TCertificateProblem certificate) {
    switch (failure) {
    case THttpFailure::None:
    case THttpFailure::Cancelled:
        break;
    case THttpFailure::CannotConnect:
        return Tfmkelomain::tr("登录失败：无法连接服务器 %1\n请检查网络，或服务是否在运行").arg(baseUrl);
    case THttpFailure::TimedOut:
        return Tfmkelomain::tr("登录失败：服务器没有应答，请稍后再试");
    case THttpFailure::Certificate:
        return Tfmkelomain::tr("登录失败：%1").arg(CertificateMessage(certificate, baseUrl));
    case THttpFailure::Unrecognised:
        return Tfmkelomain::tr("登录失败：服务器的应答无法识别（可能被网络代理或认证页面拦截）");
    case THttpFailure::HttpStatus:
    case THttpFailure::Other:
        return Tfmkelomain::tr("登录失败：%1").arg(FailureText(failure, status));
    }
    // The service answered, but with no session: its own words say why.
    const TServiceResult<QString> read = ReadSignIn({answer, THttpFailure::None, status});
    return read.Ok() ? SignInRefusedText(QString()) : read.Failure().Message();
}

QString AppNameOf(const QString& exeName) {
    const QString name = TextBeforeLast(exeName, u'.');
    return name.isEmpty() ? Tfmkelomain::tr("Kelo平台客户端") : name;
}

Tfmkelomain::Tfmkelomain() {
    fmkelomain = this;
    // Only what the login window needs comes before its first paint; the rest follows it (EnsureBuilt).
    BaseUrl.clear();
    settings = std::make_unique<TSettingsFile>(SettingsPath());
    Config = settings->Config();
    if (!Config.cafile.isEmpty())
        SetCaFile(QDir(CurrentClientFolders().config).absoluteFilePath(Config.cafile));
    // The host probe starts first: opening the network library on its thread overlaps the login window's first
    // paint, and its answer lifts the wait panel. Its hosts are a setting.
    objCheckHost = new TCheckHost(Config.hosts);
    connect(objCheckHost, &QThread::finished, this, &Tfmkelomain::CheckHostDone);
    objCheckHost->start();

    bclose = true;
    bfirsttip = false;
    MyExeAppName = AppNameOf(ExeName());
    QApplication::setWindowIcon(appIcon()); // every window and message box carries it

    SysInfo = new TSysInfo;
    session = std::make_unique<TSession>();
    UserInfo = &session->Account(); // for the pages that still read it
    client = std::make_unique<TServiceClient>(*session);
    TServiceReach::Instance().Reset();
    objpipe = new THttpPipeline(this, this);
    objpipe->SetTarget([this] { return session->Target(); });
    objpipe->Route(QStringLiteral("loginIn"), [this](const QString& a) { LoginResult(a); });
    // Whoever asked for the account figures, the session has them, and the status bar follows its change.
    objpipe->Route(QStringLiteral("getUserInfos"), [this](const QString& a) { UserInfoResult(a); });
    connect(session.get(), &TSession::FiguresChanged, this, &Tfmkelomain::FiguresChanged);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &Tfmkelomain::WMQueryEndSession);
    // A desktop that logs out without session management ends its programs with SIGTERM: the same end.
    connect(new TTermSignal(this), &TTermSignal::Received, this, &Tfmkelomain::WMQueryEndSession);

    LoadPara();
    ShowLogin();
    if (QWindow* window = fmlogin->windowHandle())
        window->installEventFilter(this);
    fmlogin->installEventFilter(this);
    // Should the login window never paint (started minimised, say), the client is built all the same.
    QTimer::singleShot(kBuildAfterMs, this, &Tfmkelomain::EnsureBuilt);
}

void Tfmkelomain::EnsureBuilt() {
    if (ui)
        return;
    ui = std::make_unique<Ui::Tfmkelomain>();
    if (!Config.cafile.isEmpty())
        TPlugin::TrustAuthority(QDir(CurrentClientFolders().config).absoluteFilePath(Config.cafile));
    Plugin = new TPlugin(this); // the frames' guides and notices
    ui->setupUi(this);
    setWindowTitle(MyExeAppName + QStringLiteral(" V") + ClientVersion());
    RestorePlace();
    // In the tab row, after the tabs (which are wider here than the designed 145 pixels), as wide as its caption.
    if (const auto* tabs = ui->PageControl1->findChild<QTabBar*>())
        ui->chktop->move(std::max(ui->chktop->x(), tabs->sizeHint().width() + 8), ui->chktop->y());
    ui->chktop->resize(std::max(ui->chktop->width(), ui->chktop->sizeHint().width()), ui->chktop->height());
    ui->chktop->raise();
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(418);
    // It yields its room to the notices after it.
    StatusPanel1 =
        new TElidedLabel(tr("本软件禁止用于任何违法犯罪活动，请勿侵害他人利益，否则与软件提供方无关。"), this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBar1->addWidget(StatusPanel0);
    ui->StatusBar1->addWidget(StatusPanel1, 1);
    // Without its size grip the bar runs its first and last texts into the window's edges, where a frame covers them.
    ui->StatusBar1->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                       style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    // What the last action did, and whether the service answers: shown while there is something to say.
    ActionPanel = new TElidedLabel(QString(), this);
    ActionPanel->setObjectName(QStringLiteral("ActionPanel"));
    ActionPanel->hide();
    ui->StatusBar1->addPermanentWidget(ActionPanel);
    ReachPanel = new QLabel(TServiceReach::UnreachableText(), this);
    ReachPanel->setObjectName(QStringLiteral("ReachPanel"));
    SetAlertColour(ReachPanel);
    ReachPanel->setVisible(TServiceReach::Instance().Unreachable());
    ui->StatusBar1->addPermanentWidget(ReachPanel);
    connect(&TServiceReach::Instance(), &TServiceReach::Changed, ReachPanel, [this](bool unreachable) {
        ReachPanel->setVisible(unreachable);
        if (unreachable)
            Announce(this, ReachPanel->text());
    });
    for (const TStatusNotice& notice : std::exchange(earlyNotices, {}))
        StatusNotice(notice.name, notice.text, notice.toolTip);

    history = std::make_unique<THistoryStore>(CurrentClientFolders().data + QStringLiteral("history.db"));
    recorder = std::make_unique<TTaskRecorder>(history.get());
    if (!history->OpeningNotice().isEmpty())
        HistoryNotice(history->OpeningNotice());
    connect(history.get(), &THistoryStore::WriteFailed, this,
            [this] { HistoryNotice(tr("历史记录已关闭：无法写入 history.db")); });

    TrayIcon1 = new QSystemTrayIcon(QApplication::windowIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(windowTitle());
    auto* PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->N8);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui->N10);
    TrayIcon1->setContextMenu(PopupMenu1);
    ui->PageControl1->setCurrentWidget(ui->tabcode);

    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &Tfmkelomain::PageControl1Change);
    connect(ui->chktop, &QCheckBox::toggled, this, &Tfmkelomain::chktopClick);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // StatusNotifier trays send only single clicks (Trigger).
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            TrayIcon1DblClick();
    });
    connect(ui->N8, &QAction::triggered, this, &Tfmkelomain::ShowMainWindow);
    connect(ui->N10, &QAction::triggered, this, &Tfmkelomain::N10Click);
    connect(ui->E1, &QAction::triggered, this, &Tfmkelomain::N10Click);
    connect(ui->N12, &QAction::triggered, this, &Tfmkelomain::N12Click);
    connect(ui->N11, &QAction::triggered, this, &Tfmkelomain::N11Click);
    // The keys stand beside the menu items, where a user finds them.
    ui->N7->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    ui->N17->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(ui->N7, &QAction::triggered, this, &Tfmkelomain::ShowPara); // N7Click
    connect(ui->N14, &QAction::triggered, this, &Tfmkelomain::N14Click);
    connect(ui->N15, &QAction::triggered, this, &Tfmkelomain::N15Click);
    connect(ui->N16, &QAction::triggered, this, &Tfmkelomain::N16Click);
    connect(ui->N17, &QAction::triggered, this, &Tfmkelomain::N17Click);
    connect(ui->About1, &QAction::triggered, this, [this] {
        ShowMessageBox(tr("%1\n版本 V%2").arg(MyExeAppName, ClientVersion()) +
                           (session->BaseUrl().isEmpty() ? QString() : tr("\n服务器 %1").arg(session->BaseUrl())),
                       tr("关于"), 1);
    });
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] { BringUpFrame(noticeTask); });
    connect(ui->N4, &QAction::triggered, this, &Tfmkelomain::N4Click);
    connect(ui->N3, &QAction::triggered, this, &Tfmkelomain::N3Click);
    connect(ui->API1, &QAction::triggered, this, &Tfmkelomain::API1Click);
    connect(ui->N5, &QAction::triggered, this, &Tfmkelomain::N5Click);
    connect(ui->N6, &QAction::triggered, this, &Tfmkelomain::N6Click);
    auto* languages = new QActionGroup(this);
    for (QAction* action : {ui->LanguageAuto, ui->LanguageChinese, ui->LanguageEnglish})
        languages->addAction(action);
    LanguageAction(settings->Language())->setChecked(true);
    connect(languages, &QActionGroup::triggered, this, &Tfmkelomain::LanguageChosen);

    CreatePages();
    fmwait = new Tfmwait(objpipe);
    FrmGetOne = new TFrmGetOne(this);
}

bool Tfmkelomain::eventFilter(QObject* watched, QEvent* event) {
    // Widgets paint an exposed window while its expose event is handled, and a widget's dirty parts while its
    // update request is: what is posted here comes after that paint.
    QWindow* window = fmlogin ? fmlogin->windowHandle() : nullptr;
    const bool exposed = event->type() == QEvent::Expose && window && watched == window && window->isExposed();
    if (exposed && !bstartproved) {
        bstartproved = true;
        TInstall::ProveStarted(AppDir());
    }
    // The rest of the client waits until the user has the form (the probe has reported) on the screen.
    const bool painting =
        exposed || (event->type() == QEvent::UpdateRequest && watched == fmlogin && window && window->isExposed());
    if (painting && !objCheckHost) {
        fmlogin->removeEventFilter(this);
        window->removeEventFilter(this);
        QTimer::singleShot(0, this, &Tfmkelomain::EnsureBuilt);
    }
    return QMainWindow::eventFilter(watched, event);
}

Tfmkelomain::~Tfmkelomain() {
    delete objupdate;      // stops it and waits: a check under way gives up at once
    objautoupdate.reset(); // stops a download under way
    delete objCheckHost;   // waits for the probe to give up
    objCheckHost = nullptr;
    delete fmlogin;
    delete FrmGetOne;
    FrmGetOne = nullptr;
    delete fmwait; // it refers to the pipeline
    fmwait = nullptr;
    FreePages(); // their tasks use the client and the settings
    UserInfo = nullptr;
    delete SysInfo;
    SysInfo = nullptr;
    delete objpipe;
    objpipe = nullptr;
    delete Plugin;
    Plugin = nullptr;
    BaseUrl.clear();
    SetCaFile(QString());
    fmkelomain = nullptr;
}

void Tfmkelomain::LoadPara() {
    bfirsttip = settings->Load(*UserInfo, *SysInfo);
    if (!settings->WasRead())
        SettingsNotice(tr("设置文件无法读取，本次使用默认设置，设置不会保存"));
    LoadPassword();
    if (!settings->FirstDone()) {
        CreateDesktopLink(MyExeAppName, AppDir() + ExeName());
        SettingsWritten(settings->SetFirstDone());
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, SysInfo->WinTop);
}

void Tfmkelomain::LoadPassword() {
    if (!UserInfo->repwd)
        return;
    const QString key = PasswordSecretKey(UserInfo->user);
    if (!UserInfo->pwd.isEmpty()) { // remembered the old way, in the file: into the secret store, once
        if (Platform::current().writeSecret(key, UserInfo->pwd)) {
            storedSecret = UserInfo->pwd;
            storedSecretKey = key;
            SavePara();
        } else {
            WeakPasswordNotice();
        }
        return;
    }
    QString pwd;
    if (Platform::current().readSecret(key, pwd)) {
        UserInfo->pwd = pwd;
        storedSecret = pwd;
        storedSecretKey = key;
        return;
    }
    // Kept by an earlier client under one name for all accounts: moved under this account's own.
    const QString shared = PasswordSecretKey(QString());
    if (Platform::current().readSecret(shared, pwd) && !pwd.isEmpty() && Platform::current().writeSecret(key, pwd)) {
        Platform::current().writeSecret(shared, QString());
        UserInfo->pwd = pwd;
        storedSecret = pwd;
        storedSecretKey = key;
    }
}

void Tfmkelomain::SavePara() {
    const QString secret = UserInfo->repwd ? UserInfo->pwd : QString();
    const QString key = PasswordSecretKey(UserInfo->user);
    const bool kept =
        (storedSecretKey == key && storedSecret == secret) || Platform::current().writeSecret(key, secret);
    if (kept) {
        storedSecret = secret;
        storedSecretKey = key;
    }
    const bool passwordInFile = UserInfo->repwd && !kept;
    if (passwordInFile)
        WeakPasswordNotice();
    SettingsWritten(settings->Save(*UserInfo, *SysInfo, passwordInFile));
}

void Tfmkelomain::WeakPasswordNotice() {
    StatusNotice(QStringLiteral("PasswordNotice"),
                 tr("没有可用的系统密钥环，记住的密码以较弱的加密保存在 client.cfg 中"), SettingsPath());
}

QString Tfmkelomain::PasswordSecretKey(const QString& account) {
    // One per account of the installation: a second account must not take the first one's password.
    const QString file = SettingsPath();
    return account.isEmpty() ? file : file + u'#' + account;
}

QString Tfmkelomain::SettingsPath() {
    return CurrentClientFolders().config + QStringLiteral("client.cfg");
}

void Tfmkelomain::ShowPara() {
    if (Tfmpara::Execute(this, *SysInfo))
        SavePara();
}

void Tfmkelomain::SetFirstTip() {
    SettingsWritten(settings->SetFirstTip());
}

void Tfmkelomain::SettingsWritten(bool ok) {
    if (!ok)
        SettingsNotice(tr("设置文件无法写入，本次的设置不会保存"));
}

void Tfmkelomain::SettingsNotice(const QString& text) {
    // Start-up and login go on; the user learns once that nothing will be kept.
    StatusNotice(QStringLiteral("StatusNotice"), text, SettingsPath());
}

void Tfmkelomain::HistoryNotice(const QString& text) {
    StatusNotice(QStringLiteral("HistoryNotice"), text);
}

void Tfmkelomain::StatusNotice(const QString& name, const QString& text, const QString& toolTip) {
    if (!ui) { // met before the status bar exists: shown once it is built
        if (std::none_of(earlyNotices.cbegin(), earlyNotices.cend(),
                         [&name](const TStatusNotice& n) { return n.name == name; }))
            earlyNotices.append({name, text, toolTip});
        return;
    }
    if (ui->StatusBar1->findChild<QLabel*>(name))
        return;
    auto* notice = new TElidedLabel(text, this);
    notice->setObjectName(name);
    SetAlertColour(notice);
    if (!toolTip.isEmpty())
        notice->setToolTip(text + u'\n' + toolTip);
    // Whole where the bar has room for it, shortened in the middle (never cut) where it has not.
    notice->setMinimumWidth(std::min(notice->sizeHint().width(), kNoticeLeastWidth));
    ui->StatusBar1->addPermanentWidget(notice);
}

void Tfmkelomain::OfferRestore() {
    // Tasks that an update handed over are this account's when the file names it; it counts once.
    QFile handed(AppDir() + kHandedOverTasks);
    const bool resume =
        handed.open(QIODevice::ReadOnly) && QString::fromUtf8(handed.read(1024)).trimmed() == UserInfo->user;
    handed.close();
    QFile::remove(handed.fileName());
    const QList<TOpenTask> open = recorder->OfferRestore(UserInfo->user, [resume](qsizetype count) {
        return resume ||
               ShowMessageBox(tr("上次还有%1个号码未完成，是否恢复？").arg(count), NoticeCaption(), 4) == kIdOk;
    });
    if (!open.isEmpty())
        objfmcode->RestoreTasks(open);
}

void Tfmkelomain::FollowTask(TNumberTask* task) {
    connect(task, &TNumberTask::SmsArrived, this, [this, task](const QString&, const QString& code) {
        if (!code.isEmpty())
            CodeNotice(task, code);
    });
}

void Tfmkelomain::CodeNotice(TNumberTask* task, const QString& code) {
    if (!SysInfo->NotifyCode || (isVisible() && !isMinimized() && isActiveWindow()))
        return;
    const QString title = tr("收到验证码 %1").arg(code);
    const QString text =
        //: project, number, code
        tr("%1  %2  验证码：%3").arg(task->Task().project, task->Mobile(), code);
    if (Platform::current().trayAvailable() && TrayIcon1->isVisible()) {
        noticeTask = task;
        // A tray shows only the latest of balloons that come close together: codes that come so share one.
        const qint64 now = Platform::current().tickMs();
        if (now - trayNoticeAtMs > kNoticeGroupMs)
            trayNoticeLines.clear();
        trayNoticeAtMs = now;
        trayNoticeLines.prepend(text);
        const QString shownTitle = trayNoticeLines.size() > 1 ? tr("%1个验证码").arg(trayNoticeLines.size()) : title;
        TrayMessage(shownTitle, trayNoticeLines.mid(0, kNoticeGroupLines).join(u'\n'));
        return;
    }
    Platform::current().desktopNotice(title, text,
                                      [window = QPointer<Tfmkelomain>(this), at = QPointer<TNumberTask>(task)] {
                                          if (window)
                                              window->BringUpFrame(at);
                                      });
}

void Tfmkelomain::TrayMessage(const QString& title, const QString& text) {
    LastTrayTitle = title;
    LastTrayText = text;
    TrayIcon1->showMessage(title, text, QSystemTrayIcon::Information);
}

void Tfmkelomain::BringUpFrame(const TNumberTask* task) {
    ShowMainWindow();
    ui->PageControl1->setCurrentWidget(ui->tabcode);
    if (task)
        objfmcode->ShowTask(task);
}

void Tfmkelomain::ShowLogin() {
    if (!fmlogin) {
        fmlogin = new Tfmlogin;
        connect(fmlogin, &Tfmlogin::LoginRequested, this, &Tfmkelomain::UserLogin);
        connect(fmlogin, &Tfmlogin::Closed, this, &Tfmkelomain::LoginClosed);
        connect(fmlogin, &Tfmlogin::AccountChosen, this, [this](const QString& user) {
            if (!fmlogin) // its user box let go of the focus as it closed
                return;
            QString pwd;
            fmlogin->FillPassword(Platform::current().readSecret(PasswordSecretKey(user), pwd) ? pwd : QString());
        });
    }
    //: the login window's title after the program's name
    fmlogin->setWindowTitle(tr("%1 用户登录").arg(MyExeAppName));
    fmlogin->Fill(UserInfo->user, UserInfo->pwd, UserInfo->repwd, UserInfo->autologin);
    fmlogin->show();
    fmlogin->ShowMe();
    if (!objCheckHost) {
        fmlogin->HideWait();
        if (UserInfo->autologin)
            fmlogin->ClickLogin();
    }
}

void Tfmkelomain::HideMain() {
    hide();
    TrayIcon1->hide();
    objfmcode->FavouritesChanged();
}

void Tfmkelomain::UserLogin(const QString& username, const QString& pwd, bool repwd, bool reauto) {
    UserInfo->user = username;
    UserInfo->pwd = pwd;
    UserInfo->autologin = reauto;
    UserInfo->repwd = repwd;
    SavePara();
    EnsureBuilt(); // its answer needs the main window, also before the login window has painted
    ExecCMD(QStringLiteral("loginIn"), {{QStringLiteral("uid"), username}, {QStringLiteral("pwd"), pwd}});
}

void Tfmkelomain::LoginResult(const QString& answer) {
    const TServiceResult<QString> token = ReadSignIn({answer, objpipe->AnswerFailure(), objpipe->AnswerStatus()});
    if (!token.Ok()) {
        if (fmlogin)
            fmlogin->SetBtn(true);
        ShowMessageBox(LoginFailureText(answer, objpipe->AnswerFailure(), objpipe->AnswerStatus(), session->BaseUrl(),
                                        objpipe->AnswerCertificate()),
                       NoticeCaption(), 1);
        return;
    }
    TrayIcon1->show();
    bclose = false;
    session->SetSignedIn(UserInfo->user, token.Value());
    bsignedout = false;
    focusProjectOnFigures = true;
    if (fmlogin)
        fmlogin->close();
    show();
    // Signed in by itself before the window manager put the login window on the screen: the main window is the
    // sign of life an updater waits for.
    if (!std::exchange(bstartproved, true))
        TInstall::ProveStarted(AppDir());
    activateWindow(); // also where no window manager hands it the focus (the guide shows in the active window)
    GetUserInfo();
    OfferRestore();
    // The password and every token went over the network in clear: say so for the rest of the run.
    if (session->BaseUrl().startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        StatusNotice(QStringLiteral("PlainNotice"), tr("连接未加密"),
                     tr("密码以明文传送。在 client.cfg 的 hosts 中把服务器地址写成 https://主机名 可加密连接"));
}

void Tfmkelomain::GetUserInfo() {
    ExecCMD(QStringLiteral("getUserInfos"), {});
}

void Tfmkelomain::UserInfoResult(const QString& answer) {
    const TServiceResult<TAccountFigures> figures =
        ReadAccountFigures({answer, objpipe->AnswerFailure(), objpipe->AnswerStatus()});
    if (!figures.Ok()) {
        ShowMessageBox(FiguresFailureText(figures.Failure()), NoticeCaption(), 1);
        return;
    }
    session->SetFigures(figures.Value()); // the status bar follows (FiguresChanged)
}

void Tfmkelomain::FiguresChanged() {
    if (!objfmcode)
        return; // not built yet: the figures show once it is
    objfmcode->SetMaxNumbers(UserInfo->MaxMobNum < 11 ? UserInfo->MaxMobNum : 10);
    bfigures = true;
    ShowAccountLine();
    // Just signed in: the user goes on by choosing a project.
    if (std::exchange(focusProjectOnFigures, false))
        objfmcode->FocusProject();
    objfmcode->EnsureFavourites();
}

void Tfmkelomain::ShowAccountLine() {
    if (!bfigures || !StatusPanel0)
        return; // the line keeps what it had until the figures have come
    StatusPanel0->setText(tr("%1 已登录  |  余额：%2  |  已占用号码：%3/%4")
                              .arg(UserInfo->user, QString::number(UserInfo->Money, 'f', 2))
                              .arg(objfmcode->HeldNumbers())
                              .arg(UserInfo->MaxMobNum));
}

void Tfmkelomain::EndAccountTasks() {
    if (!objfmcode || objfmcode->HeldNumbers() == 0 || !UserInfo || UserInfo->token.isEmpty() ||
        session->BaseUrl().isEmpty())
        return;
    // Answered here, before the session ends: no event loop may run for it any more. The limit is short, as the
    // user waits for it; a release that does not get through leaves the tasks open for the restore offer.
    THttpFailure failure = THttpFailure::None;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString answer = RunActionNow(session->Target(), QStringLiteral("ReleaseMobile"),
                                        {{QStringLiteral("mobile"), QString()}}, kEndReleaseLimitMs, &failure);
    QApplication::restoreOverrideCursor();
    if (answer == QLatin1String("OK"))
        objfmcode->DelAllFrames(TTaskOutcome::Released);
    else
        objfmcode->DropAllFrames();
}

void Tfmkelomain::LoginClosed() {
    // Nobody signed in (never, or signed out): closing the login window ends the program. Running number
    // tasks keep the token of a sign-out.
    if (UserInfo->token.isEmpty() || bsignedout)
        close();
}

void Tfmkelomain::N12Click() {
    UserInfo->autologin = false;
    objpipe->EndSession();
    EndAccountTasks();   // held on with nothing on screen, they would count against the account's limit
    ActionPanel->hide(); // what was done concerned this account
    if (fmhistory)
        fmhistory->close(); // it shows this account's numbers
    HideMain();
    // Nothing of this account may go on or be shown under the next one: its tasks end as at the end of the
    // program, and both pages start again as after the start of the program.
    objfmcode->ResetPage();
    objfmpro->ResetPage();
    bprolistshown = false;
    {
        const QSignalBlocker blocker(ui->PageControl1); // nobody is signed in to load the page for
        ui->PageControl1->setCurrentWidget(ui->tabcode);
    }
    bsignedout = true;
    ShowLogin();
}

void Tfmkelomain::GoMainUrl(const QString& str) {
    OpenUrl(SignInTicketUrl(session->BaseUrl(), UserInfo->user, UserInfo->pwd, str, Config.ticketkey));
}

void Tfmkelomain::ExecCMD(const QString& cmd, const TParams& params, int isleep) {
    objpipe->ExecCMD(cmd, params, isleep);
}

void Tfmkelomain::SetWaitState(bool bdone) {
    if (bdone) {
        if (!ui->PageControl1->isEnabled())
            ui->PageControl1->setEnabled(true);
        // The pages lost the focus while they were disabled: it goes back to the control that sent the request
        // (an answer's handler may move it on, to a new frame say).
        if (QWidget* back = std::exchange(focusBeforeWait, nullptr); back && back->isEnabled() && back->isVisible())
            FocusWithMark(back);
        if (fmwait) {
            // A window system may give the wait window the focus after all: it goes back, and only then.
            const bool hadFocus = fmwait->isActiveWindow();
            fmwait->hide();
            if (hadFocus && isVisible())
                activateWindow();
        }
        return;
    }
    if (ui->PageControl1->isEnabled()) {
        // The window's own focus, also while another window is still active (a question box just closed: the
        // desktop gives the activation back a moment later).
        if (QWidget* focus = focusWidget(); focus && ui->PageControl1->isAncestorOf(focus))
            focusBeforeWait = focus;
        ui->PageControl1->setEnabled(false);
    }
    if (!fmwait)
        return;
    const QRect outer = frameGeometry();
    const QRect wait = fmwait->frameGeometry();
    fmwait->move(outer.left() + (outer.width() - wait.width()) / 2, outer.top() + (outer.height() - wait.height()) / 2);
    fmwait->show();
}

void Tfmkelomain::SharedErrorArrived() {
    if (fmlogin)
        fmlogin->SetBtn(true);
}

void Tfmkelomain::CheckHostDone() {
    TCheckHost* probe = objCheckHost;
    objCheckHost = nullptr;
    session->UseHost(probe->UseHost);
    BaseUrl = session->BaseUrl();
    const bool certificateRejected = probe->CertificateRejected;
    const TCertificateProblem certificateProblem = probe->CertificateProblem;
    probe->deleteLater();
    if (const QString reason = UpdateBlocker(); reason.isEmpty())
        StartVersionCheck();
    else
        StatusNotice(QStringLiteral("UpdateNotice"), reason);
    if (fmlogin) {
        fmlogin->HideWait();
        if (UserInfo->autologin)
            fmlogin->ClickLogin();
    }
    if (objfmcode)
        objfmcode->ShowWeb();
    // No host answered, and the last one's certificate was no good: a sign-in would only fail without a reason.
    if (certificateRejected)
        ShowMessageBox(CertificateMessage(certificateProblem, session->BaseUrl()), NoticeCaption(), 3);
}

// Started by the updater, this client looks for updates only once the updater has recorded how the install ended:
// asked earlier, it would fetch the release it is made of again, beside the updater's work.
void Tfmkelomain::StartVersionCheck() {
    if (objupdate)
        return;
    if (TInstall::Busy(AppDir())) {
        if (!tmrinstalldone) {
            tmrinstalldone = new TPollTimer(this);
            tmrinstalldone->setInterval(kInstallPollMs);
            tmrinstalldone->setSingleShot(true);
            connect(tmrinstalldone, &TPollTimer::timeout, this, &Tfmkelomain::StartVersionCheck);
        }
        tmrinstalldone->start();
        return;
    }
    objupdate = new TUpdateThread(session->BaseUrl(), ClientVersion(), QStringLiteral("0"), this);
    // A check that failed shows nothing: the next one follows in two minutes.
    connect(objupdate, &TUpdateThread::Checked, this, [this](const TVersionAnswer& answer) {
        if (answer.info)
            WMUpdateInfo(*answer.info);
    });
    objupdate->start();
}

bool Tfmkelomain::HasOpenTasks() const {
    if (!objfmcode)
        return false;
    const QList<Tframemob*> frames = objfmcode->Frames();
    return std::any_of(frames.cbegin(), frames.cend(), [](const Tframemob* frame) { return frame->TaskOpen(); });
}

QString Tfmkelomain::UpdateKey() const {
    return Config.updatekey.isEmpty() ? PublisherKey() : Config.updatekey;
}

// Why no update can run, or empty: without a key nothing could be verified, and without a writable folder
// nothing could be installed; checking every two minutes would only fetch signatures for nothing. An installed
// copy is the package manager's to update.
QString Tfmkelomain::UpdateBlocker() const {
    if (CurrentClientFolders().installed)
        return tr("不自动升级：本程序已安装在系统中，由软件包管理器升级");
    if (UpdateKey().trimmed().isEmpty())
        return tr("无法自动升级：没有发布者公钥");
    if (::access(QFile::encodeName(AppDir()).constData(), W_OK) != 0)
        return tr("无法自动升级：程序目录不可写");
    return QString();
}

void Tfmkelomain::CreatePages() {
    objfmpro = new Tframepro(objpipe, ui->tabpro);
    ui->tabproLayout->addWidget(objfmpro);
    objfmcode = new Tfrmcode(objpipe, client.get(), SysInfo, ui->tabcode);
    connect(objfmcode, &Tfrmcode::FirstTipShown, this, &Tfmkelomain::SetFirstTip);
    connect(objfmcode, &Tfrmcode::ServicePageWanted, this, &Tfmkelomain::GoMainUrl);
    connect(objfmpro, &Tframepro::FavouritesChanged, objfmcode, &Tfrmcode::FavouritesChanged);
    objfmcode->RecordTasks(recorder.get());
    // A code's notice comes from its task.
    connect(objfmcode, &Tfrmcode::TaskStarted, this, &Tfmkelomain::FollowTask);
    connect(objfmcode, &Tfrmcode::TaskRestored, this, &Tfmkelomain::FollowTask);
    connect(objfmcode, &Tfrmcode::HeldChanged, this, &Tfmkelomain::ShowAccountLine);
    connect(objfmcode, &Tfrmcode::CatalogueSearchWanted, this, [this](const QString& key) {
        bprolistshown = true; // its first showing is this search
        {
            const QSignalBlocker blocker(ui->PageControl1);
            ui->PageControl1->setCurrentWidget(ui->tabpro);
        }
        objfmpro->showlist(key);
    });
    connect(objfmcode, &Tfrmcode::ActionDone, this, [this](const QString& text) {
        ActionPanel->setText(text);
        ActionPanel->setToolTip(text);
        ActionPanel->setMinimumWidth(std::min(ActionPanel->sizeHint().width(), kNoticeLeastWidth));
        ActionPanel->show();
        Announce(this, text);
    });
    ui->tabcodeLayout->addWidget(objfmcode);
    if (!session->BaseUrl().isEmpty())
        objfmcode->ShowWeb();
    ui->chktop->setChecked(SysInfo->WinTop);
    if (!bfirsttip)
        objfmcode->SetFirst(true);
}

void Tfmkelomain::FreePages() {
    delete objfmpro;
    objfmpro = nullptr;
    delete objfmcode;
    objfmcode = nullptr;
}

void Tfmkelomain::ShowMainWindow() {
    show();
    if (isMinimized())
        showNormal();
    // Raised without giving up keep-on-top: the window stays top-most while "窗口置顶" is checked.
    raise();
    activateWindow();
    if (fmlogin)
        fmlogin->ShowMe();
}

void Tfmkelomain::N10Click() {
    if (ShowMessageBox(tr("确定要退出%1吗？").arg(MyExeAppName), NoticeCaption(), kAskCautious) == kIdCancel)
        return;
    bclose = true;
    close();
}

void Tfmkelomain::chktopClick() {
    const bool on = ui->chktop->isChecked();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a visible window
    if (wasVisible)
        show();
    SysInfo->WinTop = on;
    SavePara();
}

void Tfmkelomain::PageControl1Change(int index) {
    QWidget* page = ui->PageControl1->widget(index);
    if (page == ui->tabcode) {
        objfmcode->EnsureFavourites();
        return;
    }
    if (!bprolistshown && page == ui->tabpro) {
        bprolistshown = true;
        objfmpro->showlist();
    }
}

void Tfmkelomain::TrayIcon1DblClick() {
    ShowMainWindow();
}

void Tfmkelomain::WMQueryEndSession() {
    bclose = true;
    close();
}

void Tfmkelomain::N11Click() {
    GoMainUrl(QStringLiteral("/User/money.aspx"));
}

void Tfmkelomain::N14Click() {
    GoMainUrl(QStringLiteral("/User/record.aspx"));
}

void Tfmkelomain::N15Click() {
    GoMainUrl(QStringLiteral("/User/message.aspx"));
}

void Tfmkelomain::N16Click() {
    GoMainUrl(QStringLiteral("/User/personal.aspx"));
}

void Tfmkelomain::N17Click() {
    if (!fmhistory) {
        fmhistory = new Tfmhistory(history.get(), UserInfo->user, this);
        fmhistory->setAttribute(Qt::WA_DeleteOnClose);
        // Cascaded from the main window, not over its task list.
        fmhistory->move(frameGeometry().topLeft() + QPoint(40, 40));
    } else {
        fmhistory->Search();
    }
    fmhistory->show();
    fmhistory->raise();
    fmhistory->activateWindow();
}

void Tfmkelomain::N4Click() {
    OpenUrl(Config.homeurl);
}

void Tfmkelomain::N3Click() {
    OpenUrl(Config.helpurl);
}

void Tfmkelomain::API1Click() {
    OpenUrl(Config.apiurl);
}

void Tfmkelomain::N5Click() {
    OpenUrl(Config.contacturl);
}

void Tfmkelomain::N6Click() {
    OpenUrl(Config.levelurl);
}

QAction* Tfmkelomain::LanguageAction(const QString& setting) const {
    if (setting == UiLanguageSetting(TUiLanguage::English))
        return ui->LanguageEnglish;
    if (setting == UiLanguageSetting(TUiLanguage::Chinese))
        return ui->LanguageChinese;
    return ui->LanguageAuto;
}

void Tfmkelomain::LanguageChosen(QAction* action) {
    const QString setting = action == ui->LanguageEnglish   ? UiLanguageSetting(TUiLanguage::English)
                            : action == ui->LanguageChinese ? UiLanguageSetting(TUiLanguage::Chinese)
                                                            : QStringLiteral("auto");
    if (LanguageAction(settings->Language()) == action)
        return;
    SettingsWritten(settings->SetLanguage(setting));
    // Every window is built in the language of the start; rebuilding them all would lose the tasks on show.
    ShowMessageBox(tr("界面语言将在程序下次启动时更改"), NoticeCaption(), 1);
}

void Tfmkelomain::WMUpdateInfo(const TGetUpInfo& info) {
    // One run at a time: two would write the same files. An offer of the updater package alone starts none.
    if (bupdating || info.DownUrl.isEmpty())
        return;
    auto upInfo = std::make_unique<TUpDateInfo>();
    upInfo->isplayer = true;
    upInfo->PlayerUrl = info.DownUrl;
    upInfo->isupdate = !info.UpUrl.isEmpty();
    upInfo->UpdateUrl = info.UpUrl;
    upInfo->Version = info.Version;
    // The update window comes with the first transfer: a release refused by its signature, or already tried, shows
    // nothing.
    bupdating = true;
    objautoupdate = std::make_unique<TAutoUpdate>(std::move(upInfo), UpdateKey(), ClientVersion(), this);
    connect(objautoupdate.get(), &TAutoUpdate::TransferStarts, this, &Tfmkelomain::UpdateTransferStarts);
    connect(objautoupdate.get(), &TAutoUpdate::Finished, this, &Tfmkelomain::WMUpdateState);
    objautoupdate->StartWork();
}

// One window per run: the updater package's transfer goes on in the player package's window. While number tasks
// are open the run works unseen; the status line says when the update is ready.
void Tfmkelomain::UpdateTransferStarts() {
    if (!HasOpenTasks())
        ShowUpdateWindow();
}

void Tfmkelomain::WMUpdateState(const TUpdateResult& result) {
    switch (result.state) {
    case TUpdateState::Refused:
        // Not the release that was signed, or one tried before: the window goes, and nothing more is said.
        if (fmupwin)
            fmupwin->hide();
        bupdating = false;
        break;
    case TUpdateState::Unfinished:
        // The next check may start another run; the user learns why this one stopped.
        if (fmupwin)
            fmupwin->hide();
        if (const QString why = FailureText(result.failure, result.status); !why.isEmpty())
            StatusNotice(QStringLiteral("UpdateNotice"),
                         QCoreApplication::translate("Tfmkelomain", "无法自动升级：%1").arg(why));
        bupdating = false;
        break;
    case TUpdateState::MachineFailed:
        // Not the release's fault: a later check tries it again.
        if (fmupwin)
            fmupwin->hide();
        StatusNotice(QStringLiteral("UpdateNotice"), tr("无法自动升级：磁盘空间不足或无法写入，稍后再试"));
        bupdating = false;
        break;
    case TUpdateState::PlayerFailed:
        if (fmupwin)
            fmupwin->hide();
        ShowMessageBox(tr("发现新版本，自动升级失败！请前往官网下载最新版本"), NoticeCaption(), 1);
        OpenUrl(session->BaseUrl() + QStringLiteral("htm.aspx?id=34"));
        bupdating = false;
        break;
    case TUpdateState::HandOver:
        HandOverWhenFree();
        break;
    }
}

// An earlier update window stays as it is, hidden; the main window frees them all.
void Tfmkelomain::ShowUpdateWindow() {
    if (fmupwin && fmupwin->isVisible())
        return;
    fmupwin = new Tfmupwin(this);
    if (objautoupdate)
        connect(objautoupdate.get(), &TAutoUpdate::Progress, fmupwin->pro1(), &QProgressBar::setValue);
    fmupwin->show();
    upwinShownAt = Platform::current().tickMs();
}

// The update is ready. While number tasks are open it waits until they end, or until the user asks for it;
// then the update window is on the screen long enough to be read before the client ends.
void Tfmkelomain::HandOverWhenFree() {
    if (!tmrhandover) {
        tmrhandover = new TPollTimer(this);
        tmrhandover->setSingleShot(true);
        connect(tmrhandover, &TPollTimer::timeout, this, &Tfmkelomain::HandOverWhenFree);
    }
    if (!bupdatenow && HasOpenTasks()) {
        if (ui && !ui->StatusBar1->findChild<QPushButton*>(QStringLiteral("UpdateNow"))) {
            auto* ready = new QLabel(tr("新版本已就绪，号码任务结束后自动升级"), this);
            ready->setObjectName(QStringLiteral("UpdateReady"));
            auto* now = new QPushButton(tr("立即升级"), this);
            now->setObjectName(QStringLiteral("UpdateNow"));
            connect(now, &QPushButton::clicked, this, [this] {
                bupdatenow = true;
                HandOverWhenFree();
            });
            ui->StatusBar1->addPermanentWidget(ready);
            ui->StatusBar1->addPermanentWidget(now);
        }
        tmrhandover->setInterval(kOpenTasksPollMs);
        tmrhandover->start();
        return;
    }
    if (ui) {
        delete ui->StatusBar1->findChild<QLabel*>(QStringLiteral("UpdateReady"));
        delete ui->StatusBar1->findChild<QPushButton*>(QStringLiteral("UpdateNow"));
    }
    ShowUpdateWindow();
    const qint64 shown = Platform::current().tickMs() - upwinShownAt;
    if (shown < kUpdateWindowLeastMs) {
        tmrhandover->setInterval(static_cast<int>(kUpdateWindowLeastMs - shown));
        tmrhandover->start();
        return;
    }
    HandOver();
}

// The client ends only once the updater runs; it ends the normal way, so that the history written last is kept.
// The updater is a program of its own that starts once this one is gone: what it needs (the client to start again,
// the release whose outcome it records, whose open tasks go on) can only wait for it in files.
void Tfmkelomain::HandOver() {
    const QString release = objautoupdate ? objautoupdate->Release() : QString();
    const QString updater = AppDir() + QStringLiteral("update");
    WriteUpLog();
    QSaveFile releaseFile(AppDir() + QStringLiteral("update.release")); // what the updater records the outcome of
    if (releaseFile.open(QIODevice::WriteOnly)) {
        releaseFile.write(release.toUtf8() + '\n');
        releaseFile.commit();
    }
    // The tasks still open go on after the restart without a question: the user did not end them.
    QFile::remove(AppDir() + kHandedOverTasks);
    if (UserInfo && !UserInfo->user.isEmpty() && HasOpenTasks()) {
        QSaveFile tasks(AppDir() + kHandedOverTasks);
        if (tasks.open(QIODevice::WriteOnly)) {
            tasks.write(UserInfo->user.toUtf8() + '\n');
            tasks.commit();
        }
    }
    // A missing or not executable updater does not start.
    if (!Platform::current().startProgram(updater, {}, true)) {
        if (fmupwin)
            fmupwin->hide();
        // Not tried again: it would fail the same way every two minutes.
        ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        QFile::remove(AppDir() + QStringLiteral("uplog.txt"));
        QFile::remove(AppDir() + QStringLiteral("update.release"));
        QFile::remove(AppDir() + QStringLiteral("update.zip"));
        QFile::remove(AppDir() + kHandedOverTasks);
        StatusNotice(QStringLiteral("UpdateNotice"), tr("无法自动升级：升级程序无法启动"), updater);
        return; // bupdating stays: no other run in this session
    }
    TrayIcon1->hide();
    bclose = true;
    bhandingover = true; // the open tasks go on in the new client
    close();             // the history store writes what is queued as it is freed
}

void Tfmkelomain::WriteUpLog() {
    QSaveFile file(AppDir() + QStringLiteral("uplog.txt"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(ToAnsi(ExeName()) + "\r\n");
        file.commit();
    }
}

void Tfmkelomain::closeEvent(QCloseEvent* event) {
    if (!bclose) {
        event->ignore();
        // Without a tray a hidden window could not be brought back, nor the program ended.
        if (Platform::current().trayAvailable()) {
            hide();
            if (!btrayhinted && TrayIcon1 && TrayIcon1->isVisible()) { // once: a closed window seems an ended program
                btrayhinted = true;
                TrayMessage(MyExeAppName, tr("程序仍在后台运行，点击托盘图标可打开主窗口；"
                                             "在托盘菜单中选择“退出”可结束程序"));
            }
        } else {
            showMinimized();
        }
        return;
    }
    event->accept();
    if (TrayIcon1)
        TrayIcon1->hide();
    // A crash leaves them to the restore offer instead. An update hands open tasks over; when it waited until they
    // ended, the numbers they still hold would count against the limit with nothing on screen after the restart.
    if (!bhandingover || !HasOpenTasks())
        EndAccountTasks();
    Q_EMIT Ended();
}

void Tfmkelomain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        bclose = false;
}

void Tfmkelomain::RestorePlace() {
    const TWindowPlace place = settings->Place();
    const bool saved = place.normal.width() > 0 && place.normal.height() > 0;
    // Where it was only while that spot is on a screen still there: a second monitor may be gone.
    const QScreen* screen = saved ? QGuiApplication::screenAt(place.normal.center()) : nullptr;
    const QRect room = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    // Within the screen's free area, frame and title bar counted: a place saved at 100 % or on a larger screen
    // keeps neither a size nor a corner that puts the status bar with the balance beyond the edge. Never below
    // the least size, at which the task list scrolls.
    const QRect fitted =
        FitWithin(QRect(saved ? place.normal.topLeft() : room.topLeft(), saved ? place.normal.size() : this->size()),
                  minimumSize(), room);
    if (screen) {
        setGeometry(fitted); // the inside of the frame, as it was saved
    } else {                 // centred; a window larger than the screen keeps its top left corner on it
        setGeometry(
            FitWithin(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, fitted.size(), room), minimumSize(), room));
    }
    if (place.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void Tfmkelomain::SavePlace() {
    SettingsWritten(settings->SavePlace({isMaximized() ? normalGeometry() : geometry(), isMaximized()}));
}

void Tfmkelomain::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && ui)
        SavePlace(); // to the tray, signed out or ending: the next start opens it here again
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        bclose = true;
}
