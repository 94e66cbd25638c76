/*
 * Qt Test cases for the client's settings file, its first-start desktop launcher and its
 * remembered password. Most tests build a ClientFixture, seed the file with writeConfig and call
 * start. They then check the global SysInfo, UserInfo, fmkelomain and fmlogin objects, the login
 * and main-window widgets, and the file text read back through configText. cleanup drops the
 * fixture after every test and data row, so no client state carries from one case to the next.
 * Password cases cover both a file holding the password enciphered with the pwdkey and a secret
 * store kept in the fixture's platform.secrets when platform.keyring is set.
 */
#include "clientfixture.h"
#include "clientwindows.h"
#include "framecode.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "global.h"
#include "session.h"
#include "settingsfile.h"
#include "structutil.h"
#include "textcodec.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <sys/stat.h>

// Qt Test runs these private slots in declaration order and calls cleanup after each one; the
// fixture pointer is the only state the slots share.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void firstStart();
    void laterStartWritesNoShortcut();
    void firstStartWithoutDesktop();
    void launcherQuoting_data();
    void launcherQuoting();
    void numbers_data();
    void numbers();
    void defaultsAndKeys();
    void saveWritesTheElevenKeys();
    void getKeyKeptAsTyped();
    void rememberedPassword_data();
    void rememberedPassword();
    void forgottenPassword();
    void passwordInTheKeyring();
    void passwordOfTheAccountChosen_data();
    void passwordOfTheAccountChosen();
    void storedPasswordMovesToTheKeyring();
    void withoutKeyringTheFileKeepsIt();
    void configKeys();
    void keepOnTopStoredOn();
    void unwritableFile();
    void fileNotRead_data();
    void fileNotRead();

private:
    // Owned here and destroyed in cleanup, so each test that creates one starts from a new client.
    std::unique_ptr<ClientFixture> client;
};

void TestSettings::cleanup() {
    // Runs after every test function and after every data row, before the next case creates its
    // own fixture.
    client.reset();
}

void TestSettings::firstStart() {
    client = std::make_unique<ClientFixture>();
    QTemporaryDir desktop;
    client->platform.desktop = desktop.path();
    // The settings file must be absent so that start takes the first-start path.
    QVERIFY(!QFile::exists(client->configPath()));
    client->start();
    // The file holds only the marker; the probe used the built-in host list meanwhile.
    QCOMPARE(client->configText(), QStringLiteral("[config]\nfirst=1\n"));
    // Group and other read bits must both be clear, so only the owner can read a file that may
    // hold a password.
    QCOMPARE(QFileInfo(client->configPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // A fresh file gives the built-in defaults: code time 3, automatic code fetching on, code type
    // 0 and the default getkey list.
    QCOMPARE(SysInfo->GetCodeTime(), 3);
    QVERIFY(SysInfo->AutoGetCode);
    QCOMPARE(SysInfo->CodeType, qint8(0));
    QCOMPARE(SysInfo->GetKey(), QStringLiteral("验证码,校检码,激活码"));
    // On a first start bfirsttip stays false and the code frame is armed; defaultsAndKeys shows
    // the opposite once firsttip=1 is stored.
    QVERIFY(!fmkelomain->bfirsttip);
    QVERIFY(fmkelomain->objfmcode->FirstArmed());

    // The entry is named after the running executable, which for this binary is tst_settings.
    const QString link = QDir(desktop.path()).filePath(QStringLiteral("tst_settings.desktop"));
    QFile file(link);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    QVERIFY(text.contains(QLatin1String("\nName=tst_settings\n")));
    // Exec wraps the full executable path in quotes, while Path holds the client folder unquoted.
    QVERIFY(text.contains(QStringLiteral("\nExec=\"%1\"\n").arg(client->dir.filePath(QStringLiteral("tst_settings")))));
    QVERIFY(text.contains(QStringLiteral("\nPath=%1\n").arg(client->dir.path())));
    // The launcher must carry the owner execute bit.
    QVERIFY(QFileInfo(link).permissions() & QFile::ExeOwner);
}

void TestSettings::laterStartWritesNoShortcut() {
    client = std::make_unique<ClientFixture>();
    QTemporaryDir desktop;
    client->platform.desktop = desktop.path();
    // With first=1 already present the start is a later one: no launcher is written and the file
    // must stay byte for byte as it was.
    client->writeConfig({QStringLiteral("first=1")});
    const QString before = client->configText();
    client->start();
    QVERIFY(QDir(desktop.path()).isEmpty());
    QCOMPARE(client->configText(), before);
}

void TestSettings::firstStartWithoutDesktop() {
    client = std::make_unique<ClientFixture>();
    // No lines and no desktop path on the platform: the launcher has nowhere to go, yet the
    // first-start marker must still be stored.
    client->writeConfig();
    client->start();
    QVERIFY(client->configText().contains(QLatin1String("first=1")));
}

void TestSettings::launcherQuoting_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/kelo/kelo-client"
                           << "\"/opt/kelo/kelo-client\"";
    QTest::newRow("blank") << "/opt/my kelo/kelo-client"
                           << "\"/opt/my kelo/kelo-client\"";
    QTest::newRow("reserved") << "/opt/a$b`c\"d\\e/k"
                              << "\"/opt/a\\\\$b\\\\`c\\\\\"d\\\\\\\\e/k\"";
    QTest::newRow("field code") << "/opt/100%/k"
                                << "\"/opt/100%%/k\"";
}

// Calls CreateDesktopLink directly with a local RecordingPlatform; the platform's desktop path
// decides which folder the entry lands in.
void TestSettings::launcherQuoting() {
    QFETCH(QString, exe);
    QFETCH(QString, exec);
    RecordingPlatform platform;
    QTemporaryDir desktop;
    platform.desktop = desktop.path();
    QVERIFY(CreateDesktopLink(QStringLiteral("客户端"), exe));
    QFile file(QDir(desktop.path()).filePath(QStringLiteral("客户端.desktop")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text is split into lines, so the Exec and Name checks below must each match a whole
    // line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("Exec=") + exec));
    QVERIFY(lines.contains(QStringLiteral("Name=客户端")));
}

// codetime below 1 is raised to 1 (0 and -5 both give 1), and a value that is not a number keeps
// the default 3. codetype lands in a qint8, so 256 wraps to 0, 257 to 1 and 255 to -1.
void TestSettings::numbers_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("codetime");
    QTest::addColumn<int>("codetype");
    QTest::newRow("codetime 0") << "codetime=0" << 1 << 0;
    QTest::newRow("codetime -5") << "codetime=-5" << 1 << 0;
    QTest::newRow("codetime 7") << "codetime=7" << 7 << 0;
    QTest::newRow("codetime not a number") << "codetime=abc" << 3 << 0;
    QTest::newRow("codetype 256") << "codetype=256" << 3 << 0;
    QTest::newRow("codetype 1") << "codetype=1" << 3 << 1;
    QTest::newRow("codetype 255") << "codetype=255" << 3 << -1;
    QTest::newRow("codetype 257") << "codetype=257" << 3 << 1;
}

void TestSettings::numbers() {
    QFETCH(QString, line);
    QFETCH(int, codetime);
    QFETCH(int, codetype);
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), line});
    client->start();
    QCOMPARE(SysInfo->GetCodeTime(), codetime);
    // Cast to int so the qint8 is compared as a number, not as a character.
    QCOMPARE(int(SysInfo->CodeType), codetype);
}

// The keys USER and AutoGetCode are found despite their case. repwd=x reads as off, and wintop=2
// reads as on.
void TestSettings::defaultsAndKeys() {
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("USER=张三"), QStringLiteral("AutoGetCode=0"),
                         QStringLiteral("firsttip=1"), QStringLiteral("repwd=x"), QStringLiteral("wintop=2")});
    client->start();
    QCOMPARE(UserInfo->user, QStringLiteral("张三"));
    QVERIFY(!SysInfo->AutoGetCode);
    QVERIFY(fmkelomain->bfirsttip);
    QVERIFY(!fmkelomain->objfmcode->FirstArmed());
    QVERIFY(!UserInfo->repwd);
    QVERIFY(SysInfo->WinTop);
    // The stored user name also fills the login window's user box.
    QCOMPARE(client->loginChild<QLineEdit>("edtusers")->text(), QStringLiteral("张三"));
}

// homeurl is present in the seeded file, so it is written back out; hosts takes the fixture
// server's host.
void TestSettings::saveWritesTheElevenKeys() {
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("firsttip=1"), QStringLiteral("homeurl=http://h/")});
    client->start();
    SysInfo->SetGetCodeTime(5);
    SysInfo->CodeType = 1;
    // The login saves the settings. The whole text is compared below, so key order, the [config]
    // header and the final newline must all match.
    fmkelomain->UserLogin(QStringLiteral("李四"), QStringLiteral("pw"), true, false);
    const QString text = client->configText();
    const QStringList expected{"[config]",          "hosts=" + client->server.host(),
                               "first=1",           "firsttip=1",
                               "homeurl=http://h/", "user=李四",
                               "repwd=1",           "pwd=" + EncipherPassword("pw", "mwtk7163"),
                               "autologin=0",       "wintop=0",
                               "autogetcode=1",     "getkey=验证码,校检码,激活码",
                               "codetime=5",        "codetype=1",
                               "codenotice=1",      "codecopy=0"};
    QCOMPARE(text, expected.join(u'\n') + u'\n');
    // Written in the ANSI code page.
    QFile file(client->configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // configText decodes the file, so the raw bytes are checked as well, against ToAnsi of the
    // same line.
    QVERIFY(file.readAll().contains(ToAnsi(QStringLiteral("user=李四"))));
}

// A getkey value with a full-width comma and inner spaces is neither split nor trimmed, either
// when read at start or when written by SavePara.
void TestSettings::getKeyKeptAsTyped() {
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("getkey=验证码，动态码, code")});
    client->start();
    QCOMPARE(SysInfo->GetKey(), QStringLiteral("验证码，动态码, code"));
    fmkelomain->SavePara();
    QVERIFY(client->configText().contains(QStringLiteral("\ngetkey=验证码，动态码, code\n")));
}

// A stored password shows only with repwd on. Values that are not hex, or that fail to decipher,
// leave the field empty. Lower-case hex is still accepted.
void TestSettings::rememberedPassword_data() {
    QTest::addColumn<QString>("stored"); // the pwd line's value; "@" + text: that text enciphered
    QTest::addColumn<bool>("repwd");
    QTest::addColumn<QString>("pwd");
    QTest::newRow("round trip") << "@demo123" << true << "demo123";
    QTest::newRow("Chinese and signs") << "@密码 a+b&c=%#" << true << "密码 a+b&c=%#";
    QTest::newRow("repwd without pwd") << "" << true << "";
    QTest::newRow("remembered but repwd off") << "@demo123" << false << "";
    QTest::newRow("not hex") << "XYZ0" << true << "";
    QTest::newRow("lower-case hex reads") << "@lower" << true << "lower";
    QTest::newRow("does not decipher") << "0123456789ABCDEF" << true << "";
}

void TestSettings::rememberedPassword() {
    QFETCH(QString, stored);
    QFETCH(bool, repwd);
    QFETCH(QString, pwd);
    // Rows marked "@" are enciphered here with the default key; the "lower" row then lowercases
    // the resulting hex.
    if (stored.startsWith(u'@')) {
        stored = EncipherPassword(stored.mid(1), QStringLiteral("mwtk7163"));
        if (pwd == QLatin1String("lower"))
            stored = stored.toLower();
    }
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("user=demo"), QStringLiteral("pwd=") + stored,
                         QStringLiteral("repwd=") + (repwd ? u'1' : u'0')});
    client->start();
    QCOMPARE(client->loginChild<QLineEdit>("edtpwd")->text(), pwd);
    // The checkbox follows repwd even when the password could not be deciphered.
    QCOMPARE(client->loginChild<QCheckBox>("chkpwd")->isChecked(), repwd);
}

void TestSettings::forgottenPassword() {
    // A login with "记住密码" unchecked removes the remembered password.
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("user=demo"), QStringLiteral("repwd=1"),
                         QStringLiteral("pwd=") + EncipherPassword("demo123", "mwtk7163")});
    client->start();
    QVERIFY(client->waitForHost());
    // repwd=1 starts the box checked, so this click unchecks it.
    client->loginChild<QCheckBox>("chkpwd")->click();
    // The server answers loginIn with an error, yet the file must still show repwd=0 with an empty
    // pwd.
    client->server.script(QStringLiteral("loginIn"), "login_error");
    fmlogin->btnloginClick();
    QVERIFY(client->configText().contains(QLatin1String("\nrepwd=0\npwd=\n")));
}

void TestSettings::passwordInTheKeyring() {
    // 记住密码 with a secret store: the password goes there, never into the file, and comes back from it at the
    // next start; unchecked, it goes from there too.
    client = std::make_unique<ClientFixture>();
    client->platform.keyring = true;
    client->writeConfig({QStringLiteral("first=1")});
    client->start();
    QVERIFY(client->waitForHost());
    // A fresh file leaves the box unchecked, so this click checks it.
    client->loginChild<QCheckBox>("chkpwd")->click();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("s3cret-pw")));
    QCOMPARE(client->platform.secrets.values(), QStringList{QStringLiteral("s3cret-pw")});
    // The file records that a password is remembered but leaves the pwd value empty.
    QVERIFY(client->configText().contains(QLatin1String("\nrepwd=1\npwd=\n")));
    // With a secret store available, no PasswordNotice label is created.
    QVERIFY(!fmkelomain->findChild<QLabel*>(QStringLiteral("PasswordNotice")));

    // The windows are rebuilt within the same process, so the password shown next can only come
    // from platform.secrets, since the file's pwd is empty.
    FreeClientWindows();
    CreateClientWindows();
    QCOMPARE(client->loginChild<QLineEdit>("edtpwd")->text(), QStringLiteral("s3cret-pw"));
    // The box starts checked from the stored entry; this click unchecks it, and the next sign-in
    // removes the entry.
    client->loginChild<QCheckBox>("chkpwd")->click();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("s3cret-pw")));
    QVERIFY(client->platform.secrets.isEmpty());
}

void TestSettings::passwordOfTheAccountChosen_data() {
    QTest::addColumn<QString>("typed");   // a password the user typed before the name; empty: none
    QTest::addColumn<QString>("account"); // typed in the user box
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::newRow("another account remembered") << ""
                                                << "second"
                                                << "second-pw" << true;
    QTest::newRow("an account not remembered") << ""
                                               << "nobody"
                                               << "" << false;
    QTest::newRow("the same account") << ""
                                      << "demo"
                                      << "demo-pw" << true;
    QTest::newRow("a password typed first") << "typed-pw"
                                            << "second"
                                            << "typed-pw" << true;
}

void TestSettings::passwordOfTheAccountChosen() {
    // The secret store keeps a password per account: the one of the account typed in the user box fills the
    // password field, in place of the one filled for the account before; what the user typed stays.
    QFETCH(QString, typed);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    client = std::make_unique<ClientFixture>();
    client->platform.keyring = true;
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("user=demo"), QStringLiteral("repwd=1")});
    // Each entry's key is the settings path plus "#" and the account name, so each account has an
    // entry of its own.
    client->platform.secrets.insert(client->configPath() + QStringLiteral("#demo"), QStringLiteral("demo-pw"));
    client->platform.secrets.insert(client->configPath() + QStringLiteral("#second"), QStringLiteral("second-pw"));
    client->start();
    auto* pwd = client->loginChild<QLineEdit>("edtpwd");
    QCOMPARE(pwd->text(), QStringLiteral("demo-pw"));
    if (!typed.isEmpty())
        pwd->setText(typed);
    auto* user = client->loginChild<QLineEdit>("edtusers");
    // The login window must be active before it can take focus and key clicks.
    fmlogin->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmlogin));
    user->setFocus();
    // Selecting all first makes the typed name replace "demo" rather than add to it.
    user->selectAll();
    QTest::keyClicks(user, account);
    QTest::keyClick(user, Qt::Key_Tab); // on to the password: the name is finished
    // An account with no entry clears the field and the box, while a password typed by the user is
    // never replaced.
    QCOMPARE(pwd->text(), password);
    QCOMPARE(client->loginChild<QCheckBox>("chkpwd")->isChecked(), remember);
}

void TestSettings::storedPasswordMovesToTheKeyring() {
    // A password remembered by an earlier client, in the file: into the secret store at the start, and out of
    // the file.
    client = std::make_unique<ClientFixture>();
    client->platform.keyring = true;
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("user=demo"), QStringLiteral("repwd=1"),
                         QStringLiteral("pwd=") + EncipherPassword("demo123", "mwtk7163")});
    client->start();
    QCOMPARE(client->loginChild<QLineEdit>("edtpwd")->text(), QStringLiteral("demo123"));
    QCOMPARE(client->platform.secrets.values(), QStringList{QStringLiteral("demo123")});
    // After the move, the file keeps the pwd key with an empty value.
    QVERIFY(client->configText().contains(QLatin1String("\npwd=\n")));
}

void TestSettings::withoutKeyringTheFileKeepsIt() {
    // No secret store (a bare X session): the file keeps the password as before, and the user is told once.
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1")});
    client->start();
    QVERIFY(client->waitForHost());
    client->loginChild<QCheckBox>("chkpwd")->click();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    // The file is saved again after sign-in, and it must hold the password enciphered with the
    // default key.
    fmkelomain->SavePara();
    QVERIFY(client->configText().contains(QStringLiteral("\npwd=") + EncipherPassword("demo123", "mwtk7163")));
    // Exactly one notice exists even after the extra save.
    QCOMPARE(fmkelomain->findChildren<QLabel*>(QStringLiteral("PasswordNotice")).size(), 1);
}

void TestSettings::configKeys() {
    // Keys beyond the user's settings: read with their defaults, never written, kept when present.
    TSettingsFile none(QDir(QDir::tempPath()).filePath(QStringLiteral("missing/client.cfg")));
    const TClientConfig defaults = none.Config();
    QCOMPARE(defaults.pwdkey, QStringLiteral("mwtk7163"));
    QCOMPARE(defaults.ticketkey, QStringLiteral("toruv63k"));
    // The hosts value is a '|'-separated list of three hosts by default.
    QCOMPARE(defaults.hosts.split(u'|').size(), 3);
    QVERIFY(defaults.updatekey.isEmpty());
    for (const QString& page :
         {defaults.homeurl, defaults.helpurl, defaults.apiurl, defaults.contacturl, defaults.levelurl})
        QVERIFY(page.startsWith(QLatin1String("http://")));

    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("pwdkey=otherkey"),
                         QStringLiteral("updatekey=RWQabc"), QStringLiteral("repwd=1"),
                         QStringLiteral("pwd=") + EncipherPassword("secret", "otherkey")});
    client->start();
    QCOMPARE(client->loginChild<QLineEdit>("edtpwd")->text(), QStringLiteral("secret"));
    QCOMPARE(fmkelomain->Config.updatekey, QStringLiteral("RWQabc"));
    fmkelomain->SavePara();
    const QString text = client->configText();
    QVERIFY(text.contains(QLatin1String("\npwdkey=otherkey\n")));
    QVERIFY(text.contains(QLatin1String("\nupdatekey=RWQabc\n")));
    QVERIFY(text.contains(QLatin1String("\npwd=") + EncipherPassword("secret", "otherkey") + u'\n'));
    // Keys absent from the seeded file must not appear after SavePara, even though they are read
    // with defaults.
    for (const char* key : {"ticketkey=", "homeurl=", "helpurl=", "apiurl=", "contacturl=", "levelurl="})
        QVERIFY2(!text.contains(QLatin1String(key)), key);
}

void TestSettings::keepOnTopStoredOn() {
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("wintop=1")});
    client->start();
    // wintop=1 sets the stay-on-top flag and checks chktop, while the main window stays hidden
    // before login.
    QVERIFY(fmkelomain->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(client->mainChild<QCheckBox>("chktop")->isChecked());
    QVERIFY(!fmkelomain->isVisible());
    // Checking the box at start-up saved the settings once more.
    QVERIFY(client->configText().contains(QLatin1String("\nwintop=1\n")));
    // The seeded file has no codetime, so this line proves that a full save ran.
    QVERIFY(client->configText().contains(QLatin1String("\ncodetime=3\n")));
}

void TestSettings::unwritableFile() {
    // The client's folder turns into a file after start-up, so that not even root can write the settings:
    // login goes on, and the user is told once.
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1")});
    // The settings are moved into an app subfolder and the client is pointed there, so that folder
    // can be swapped for a plain file once start has run.
    const QString folder = client->dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::rename(client->configPath(), folder + QStringLiteral("/client.cfg")));
    SetAppDir(folder);
    client->start();
    // A plain file now stands where the folder was, so the settings path below it cannot be
    // created or written.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(client->signIn());
    fmkelomain->SavePara();
    fmkelomain->SetFirstTip();
    // The login save, SavePara and SetFirstTip all fail to write, yet they leave a single visible
    // notice between them.
    const auto notices = fmkelomain->findChildren<QLabel*>(QStringLiteral("StatusNotice"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0]->isVisible());
    QCOMPARE(notices[0]->text(), QStringLiteral("设置文件无法写入，本次的设置不会保存"));
    // The status panel still reports the signed-in state, and no message box interrupts it.
    QCOMPARE(client->mainChild<QLabel>("StatusPanel0")->text(),
             QStringLiteral("demo 已登录  |  余额：100.00  |  已占用号码：0/10"));
    QVERIFY(client->platform.messageBoxes.isEmpty());
}

void TestSettings::fileNotRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("larger than 1 MiB") << "large";
    QTest::newRow("folder") << "folder";
}

void TestSettings::fileNotRead() {
    // Something at the settings path that is no settings file: the client starts with the defaults, says so
    // once and leaves it as it is.
    QFETCH(QString, kind);
    client = std::make_unique<ClientFixture>();
    // mkfifo takes the path in the local file-name encoding.
    const QByteArray path = QFile::encodeName(client->configPath());
    QByteArray large;
    if (kind == QLatin1String("fifo")) {
        // A plain open of a FIFO for reading waits until a writer appears, and no writer ever
        // does; start must still return.
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("large")) {
        // The ';' comment line pads the file beyond kLargestFile, while its codetime=9 would show
        // up if the file were read.
        large = "[config]\ncodetime=9\nfirst=1\n;" + QByteArray(ProfileFile::kLargestFile, 'x') + '\n';
        QFile file(client->configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(large);
    } else {
        QVERIFY(QDir().mkpath(client->configPath()));
    }
    client->start();
    // The default 3 rather than 9 shows the file's contents were not used.
    QCOMPARE(SysInfo->GetCodeTime(), 3);
    // Both saves run, but the object at the path must come out unchanged.
    fmkelomain->SavePara();
    fmkelomain->SetFirstTip();
    const auto notices = fmkelomain->findChildren<QLabel*>(QStringLiteral("StatusNotice"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0]->text(), QStringLiteral("设置文件无法读取，本次使用默认设置，设置不会保存"));
    const QFileInfo after(client->configPath());
    if (kind == QLatin1String("fifo")) {
        QVERIFY(!after.isFile() && !after.isDir() && after.exists());
    } else if (kind == QLatin1String("large")) {
        QFile file(client->configPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The oversized file must still hold exactly the bytes written above.
        QVERIFY(file.readAll() == large);
    } else {
        QVERIFY(after.isDir());
    }
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
