#include "frmmain.h"

#include "accountpages.h"
#include "checkhost.h"
#include "dllimport.h"
#include "framecode.h"
#include "frmlogin.h"
#include "frmpara.h"
#include "frmprolist.h"
#include "frmwait.h"
#include "global.h"
#include "osutils.h"
#include "platform.h"
#include "session.h"
#include "structutil.h"
#include "textsplit.h"

#include "ui_frmmain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabBar>

#include <cmath>

Tfmkelomain* fmkelomain = nullptr;

namespace {

const QString kVersion = QStringLiteral("1.183");
const QString kCaption = QStringLiteral("提示");

// A blue disc with a white "K", drawn with lines: no font has to be loaded for it at start-up.
QIcon appIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 60, 60);
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(23, 16), QPointF(23, 48));
    painter.drawPolyline(QPolygonF{QPointF(43, 16), QPointF(25, 33), QPointF(43, 48)});
    return QIcon(pixmap);
}

// A decimal of an answer: the service writes a point; the user's own separator is read too.
double readDecimal(const QString& text) {
    bool ok = false;
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        value = QLocale::system().toDouble(text, &ok);
    return ok ? value : 0;
}

int readInteger(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QString AppNameOf(const QString& exeName) {
    const QString name = TextBeforeLast(exeName, u'.');
    return name.isEmpty() ? QStringLiteral("Kelo平台客户端") : name;
}

Tfmkelomain::Tfmkelomain() : ui(new Ui::Tfmkelomain) {
    fmkelomain = this;
    ui->setupUi(this);
    // In the tab row, after the tabs (which are wider here than the designed 145 pixels).
    if (const auto* tabs = ui->PageControl1->findChild<QTabBar*>())
        ui->chktop->move(std::max(ui->chktop->x(), tabs->sizeHint().width() + 8), ui->chktop->y());
    ui->chktop->raise();
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(418);
    StatusPanel1 =
        new QLabel(QStringLiteral("本软件禁止用于任何违法犯罪活动，请勿侵害他人利益，否则与软件提供方无关。"), this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBar1->addWidget(StatusPanel0);
    ui->StatusBar1->addWidget(StatusPanel1, 1);

    // 1-2: the host probe runs while the rest of the start-up goes on; its host list is a setting.
    BaseUrl.clear();
    settings = std::make_unique<TSettingsFile>(AppDir() + QStringLiteral("client.cfg"));
    Config = settings->Config();
    objCheckHost = new TCheckHost(Config.hosts);
    connect(objCheckHost, &QThread::finished, this, &Tfmkelomain::CheckHostDone);
    objCheckHost->start();

    // 3-5
    bfavloaded = false;
    bclose = true;
    bfirsttip = false;
    Plugin = new TPlugin(this);
    MyExeAppName = AppNameOf(ExeName());
    setWindowTitle(MyExeAppName + QStringLiteral(" V") + kVersion);
    setWindowIcon(appIcon());
    TrayIcon1 = new QSystemTrayIcon(appIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(windowTitle());
    auto* PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->N8);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui->N10);
    TrayIcon1->setContextMenu(PopupMenu1);

    // 6-7
    ui->PageControl1->setCurrentWidget(ui->tabcode);
    SysInfo = new TSysInfo;
    UserInfo = new TUserInfo;
    objpipe = new THttpPipeline(this, this);
    objpipe->Route(QStringLiteral("loginIn"), [this](const QString& a) { LoginResult(a); });
    objpipe->Route(QStringLiteral("getUserInfos"), [this](const QString& a) { UserInfoResult(a); });
    objpipe->Route(QStringLiteral("getfavpro"), [this](const QString& a) {
        bfavloaded = true;
        objfmcode->getfavpro(a);
    });
    objpipe->Route(QStringLiteral("getinfo"), [this](const QString& a) { objfmcode->getMobilenum(a); });
    objpipe->Route(QStringLiteral("getprolist"), [this](const QString& a) { objfmpro->getprolist(a); });
    objpipe->Route(QStringLiteral("getfavlist"), [this](const QString& a) { objfmpro->getfavlist(a); });
    objpipe->Route(QStringLiteral("setfav"), [this](const QString& a) { objfmpro->setfav(a); });

    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &Tfmkelomain::PageControl1Change);
    connect(ui->chktop, &QCheckBox::toggled, this, &Tfmkelomain::chktopClick);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayIcon1DblClick();
    });
    connect(ui->N8, &QAction::triggered, this, &Tfmkelomain::ShowMainWindow);
    connect(ui->N10, &QAction::triggered, this, &Tfmkelomain::N10Click);
    connect(ui->E1, &QAction::triggered, this, &Tfmkelomain::N10Click);
    connect(ui->N12, &QAction::triggered, this, &Tfmkelomain::N12Click);
    connect(ui->N11, &QAction::triggered, this, &Tfmkelomain::N11Click);
    connect(ui->N7, &QAction::triggered, this, &Tfmkelomain::ShowPara); // N7Click
    connect(ui->N14, &QAction::triggered, this, &Tfmkelomain::N14Click);
    connect(ui->N15, &QAction::triggered, this, &Tfmkelomain::N15Click);
    connect(ui->N16, &QAction::triggered, this, &Tfmkelomain::N16Click);
    connect(ui->N4, &QAction::triggered, this, &Tfmkelomain::N4Click);
    connect(ui->N3, &QAction::triggered, this, &Tfmkelomain::N3Click);
    connect(ui->API1, &QAction::triggered, this, &Tfmkelomain::API1Click);
    connect(ui->N5, &QAction::triggered, this, &Tfmkelomain::N5Click);
    connect(ui->N6, &QAction::triggered, this, &Tfmkelomain::N6Click);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &Tfmkelomain::WMQueryEndSession);

    // 8-10
    LoadPara();
    ShowLogin();
    CreatePages();
}

Tfmkelomain::~Tfmkelomain() {
    // The process is ending: nothing here may stop the tear-down.
    try {
        delete objCheckHost; // waits for the probe to give up
        objCheckHost = nullptr;
        delete fmlogin;
        delete UserInfo;
        UserInfo = nullptr;
        delete SysInfo;
        SysInfo = nullptr;
        FreePages();
        delete objpipe;
        objpipe = nullptr;
        delete Plugin;
        Plugin = nullptr;
    } catch (...) {
    }
    BaseUrl.clear();
    bfavloaded = false;
    fmkelomain = nullptr;
}

void Tfmkelomain::LoadPara() {
    bfirsttip = settings->Load(*UserInfo, *SysInfo);
    if (!settings->WasRead())
        SettingsNotice(QStringLiteral("设置文件无法读取，本次使用默认设置，设置不会保存"));
    if (!settings->FirstDone()) {
        CreateDesktopLink(MyExeAppName, AppDir() + ExeName());
        SettingsWritten(settings->SetFirstDone());
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, SysInfo->WinTop);
}

void Tfmkelomain::SavePara() {
    SettingsWritten(settings->Save(*UserInfo, *SysInfo));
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
        SettingsNotice(QStringLiteral("设置文件无法写入，本次的设置不会保存"));
}

void Tfmkelomain::SettingsNotice(const QString& text) {
    if (bunwritable)
        return;
    // Start-up and login go on; the user learns once that nothing will be kept.
    bunwritable = true;
    auto* notice = new QLabel(text, this);
    notice->setObjectName(QStringLiteral("StatusNotice"));
    notice->setStyleSheet(QStringLiteral("color: #c00000;"));
    notice->setToolTip(AppDir() + QStringLiteral("client.cfg"));
    ui->StatusBar1->addPermanentWidget(notice);
}

void Tfmkelomain::ShowLogin() {
    if (!fmlogin)
        fmlogin = new Tfmlogin(this);
    fmlogin->setWindowTitle(MyExeAppName + QStringLiteral(" 用户登录"));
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
    bfavloaded = false;
}

void Tfmkelomain::UserLogin(const QString& username, const QString& pwd, bool repwd, bool reauto) {
    UserInfo->user = username;
    UserInfo->pwd = pwd;
    UserInfo->autologin = reauto;
    UserInfo->repwd = repwd;
    SavePara();
    ExecCMD(QStringLiteral("loginIn"), {{QStringLiteral("uid"), username}, {QStringLiteral("pwd"), pwd}});
}

void Tfmkelomain::LoginResult(const QString& answer) {
    const QStringList fields = DelimitedSplit(answer, u'|');
    if (fields.size() < 2) {
        if (fmlogin)
            fmlogin->SetBtn(true);
        ShowMessageBox(QStringLiteral("登录失败！"), kCaption, 1);
        return;
    }
    TrayIcon1->show();
    bclose = false;
    UserInfo->token = fields[1];
    bsignedout = false;
    if (fmlogin)
        fmlogin->close();
    show();
    GetUserInfo();
}

void Tfmkelomain::GetUserInfo() {
    ExecCMD(QStringLiteral("getUserInfos"), {});
}

void Tfmkelomain::UserInfoResult(const QString& answer) {
    const QStringList fields = DelimitedSplit(answer, u';');
    if (fields.size() < 4) {
        ShowMessageBox(QStringLiteral("获取用户信息发送了错误，请重新登录！"), kCaption, 1);
        return;
    }
    UserInfo->Money = std::nearbyint(readDecimal(fields[2]) / 0.01) * 0.01; // half to even
    UserInfo->jifen = readInteger(fields[1]);
    UserInfo->MaxMobNum = readInteger(fields[3]);
    objfmcode->upnum()->setMaximum(UserInfo->MaxMobNum < 11 ? UserInfo->MaxMobNum : 10);
    StatusPanel0->setText(
        QStringLiteral("%1 已登录  |  余额：%2  |  最多可获取号码数：%3")
            .arg(UserInfo->user, QString::number(UserInfo->Money, 'f', 2), QString::number(UserInfo->MaxMobNum)));
    if (!bfavloaded)
        objfmcode->GetFavProlist(0, QString());
}

void Tfmkelomain::LoginClosed() {
    // Nobody signed in (never, or signed out): closing the login window ends the program. Running number
    // tasks keep the token of a sign-out.
    if (UserInfo->token.isEmpty() || bsignedout)
        close();
}

void Tfmkelomain::N12Click() {
    UserInfo->autologin = false;
    HideMain();
    bsignedout = true;
    ShowLogin();
}

void Tfmkelomain::GoMainUrl(const QString& str) {
    Platform::current().openUrl(SignInTicketUrl(BaseUrl, UserInfo->user, UserInfo->pwd, str, Config.ticketkey));
}

void Tfmkelomain::ExecCMD(const QString& cmd, const TParams& params, int isleep) {
    objpipe->ExecCMD(cmd, params, isleep);
}

void Tfmkelomain::SetWaitState(bool bdone) {
    if (bdone) {
        if (!ui->PageControl1->isEnabled())
            ui->PageControl1->setEnabled(true);
        if (fmwait)
            fmwait->hide();
        return;
    }
    if (ui->PageControl1->isEnabled())
        ui->PageControl1->setEnabled(false);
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
    BaseUrl = QStringLiteral("http://") + probe->UseHost + u'/';
    probe->deleteLater();
    if (fmlogin) {
        fmlogin->HideWait();
        if (UserInfo->autologin)
            fmlogin->ClickLogin();
    }
    if (objfmcode)
        objfmcode->ShowWeb();
}

void Tfmkelomain::CreatePages() {
    objfmpro = new Tframepro(objpipe, ui->tabpro);
    ui->tabproLayout->addWidget(objfmpro);
    objfmcode = new Tfrmcode(objpipe, ui->tabcode);
    objfmcode->SetLinks({[this] { GetUserInfo(); }, [this] { SetFirstTip(); },
                         [this](const QString& s) {
                             GoMainUrl(s);
                         }});
    ui->tabcodeLayout->addWidget(objfmcode);
    if (!BaseUrl.isEmpty())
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
    if (ShowMessageBox(QStringLiteral("确定要退出") + MyExeAppName + QStringLiteral("吗？"), kCaption, 4) == kIdCancel)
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
    if (!bfavloaded && page == ui->tabcode) {
        objfmcode->GetFavProlist(0, QString());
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

void Tfmkelomain::N4Click() {
    Platform::current().openUrl(Config.homeurl);
}

void Tfmkelomain::N3Click() {
    Platform::current().openUrl(Config.helpurl);
}

void Tfmkelomain::API1Click() {
    Platform::current().openUrl(Config.apiurl);
}

void Tfmkelomain::N5Click() {
    Platform::current().openUrl(Config.contacturl);
}

void Tfmkelomain::N6Click() {
    Platform::current().openUrl(Config.levelurl);
}

void Tfmkelomain::closeEvent(QCloseEvent* event) {
    if (!bclose) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
    TrayIcon1->hide();
    Q_EMIT Ended();
}

void Tfmkelomain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        bclose = false;
}

void Tfmkelomain::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        bclose = true;
}
