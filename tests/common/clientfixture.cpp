/*
 * Sets up a client in a temporary folder that is made the AppDir, with a scripted server whose
 * check.txt answers "OK". writeConfig writes client.cfg through ToAnsi, and start creates the
 * windows. signIn scripts the login answers and then drives the login window's fields and button.
 * The destructor frees the windows only if start ran, then releases the server and clears AppDir.
 */
#include "clientfixture.h"

#include "clientwindows.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "global.h"
#include "session.h"
#include "textcodec.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

QWidget* LoginWindow() {
    return fmlogin;
}

QWidget* MainWindow() {
    return fmkelomain;
}

ClientFixture::ClientFixture(const ScriptedServer::Tls& tls) : server(tls) {
    SetAppDir(dir.path());
    server.script(QStringLiteral("/check.txt"), "OK");
}

ClientFixture::~ClientFixture() {
    // Windows exist only after start(), so a fixture that never started frees nothing.
    if (started)
        FreeClientWindows();
    server.release();
    // AppDir is cleared here, before the member dir and its folder are destroyed.
    SetAppDir(QString());
}

QString ClientFixture::configPath() const {
    return dir.filePath(QStringLiteral("client.cfg"));
}

QString ClientFixture::configText() const {
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A missing file gives an empty string.
    return FromAnsi(file.readAll());
}

void ClientFixture::writeConfig(const QStringList& lines) {
    QStringList all{QStringLiteral("[config]")};
    // The check covers the whole joined text, so lines {"hosts=a"} suppress the default entry.
    if (!lines.join(u'\n').contains(QLatin1String("hosts=")))
        all.append(QStringLiteral("hosts=") + server.host());
    all += lines;
    QFile file(configPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ToAnsi(all.join(u'\n') + u'\n'));
}

void ClientFixture::start(bool built) {
    CreateClientWindows();
    started = true;
    if (!built)
        return;
    // The rest of the main window follows the login window's first paint.
    QVERIFY2(QTest::qWaitFor([] { return fmkelomain->IsBuilt(); }, 30000), "the main window was not built");
}

bool ClientFixture::waitForHost() {
    // A non-empty BaseUrl is taken as the host probe's report; gives up after 30 seconds.
    return QTest::qWaitFor([] { return !BaseUrl.isEmpty(); }, 30000);
}

bool ClientFixture::signIn(const QString& user, const QString& pwd) {
    server.script(QStringLiteral("loginIn"), "OK|tok-1");
    server.script(QStringLiteral("getUserInfos"), user.toUtf8() + ";0;100.00;10");
    // fmlogin is checked first because the loginChild results below are used without null checks.
    if (!waitForHost() || !fmlogin)
        return false;
    loginChild<QLineEdit>("edtusers")->setText(user);
    loginChild<QLineEdit>("edtpwd")->setText(pwd);
    QTest::mouseClick(loginChild<QPushButton>("btnlogin"), Qt::LeftButton);
    return QTest::qWaitFor([] { return fmkelomain->isVisible() && UserInfo->MaxMobNum == 10; }, 30000);
}
