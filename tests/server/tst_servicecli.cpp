// The kelo-service program itself: its command line, serving until a signal, the sms command beside a running
// service, and release signatures that Debian's minisign accepts.
#include "textsplit.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

#include <sys/resource.h>

namespace {

// Every helper and test starts this one program; its path comes from the KELO_SERVICE macro, which
// must be defined when compiling this file or it does not build.
const QString kProgram = QStringLiteral(KELO_SERVICE);

// The result of one finished child. exitCode stays -1 when the child hit the timeout or did not
// exit normally, so such a run never equals the 0, 1 or 2 that the tests expect. out and err stay
// empty after a timeout.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program and waits up to 60 seconds. A hung child is killed and reaped, and the
// default Run is returned, so the test fails on a comparison instead of blocking. Both output
// channels are read only after the child has finished.
Run run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A child ended by a signal (a crash or kill) counts as -1, not as whatever exit code QProcess
    // happens to report.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs one of the one-shot subcommands (adduser, sms, keygen, publish) to completion. Serve is
// used instead for the long-running serve command.
Run service(const QStringList& args) {
    return run(kProgram, args);
}

// `kelo-service serve` as a child process; ended by its PID.
class Serve {
public:
    // "serve" is placed before the caller's options. start() does not wait, so the child may still
    // be starting here; ports() is what waits for it to be listening. The destructor kills a child
    // that is still running, so a check that returns early never leaves a service behind.
    explicit Serve(const QStringList& args) { process_.start(kProgram, QStringList{QStringLiteral("serve")} + args); }
    ~Serve() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The ports of the first `count` "listening on" lines.
    QList<int> ports(int count) {
        // ports() gathers ports until it has count of them, 60 seconds pass, or the child exits.
        // It can return fewer than count, and callers catch that: value(0) on an empty list is 0,
        // and their QVERIFY(port > 0) then fails.
        QList<int> found;
        QByteArray pending;
        QDeadlineTimer deadline(60000);
        while (found.size() < count && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            // With no whole line buffered and nothing arriving before the deadline, continue goes
            // back to the loop condition, which then sees the expired deadline and stops.
            if (!process_.canReadLine() && !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                continue;
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("listening on 127.0.0.1:")))
                    found.append(line.section(u':', 1).toInt());
            }
        }
        return found;
    }

    // Sends the signal to the child's PID; its exit code, or -1 when it did not end normally.
    int stop(int signal) {
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        // A child that does not end within 60 seconds, or that dies from the signal itself instead
        // of handling it, yields -1. Comparing with 0 therefore checks that the service shuts down
        // cleanly on that signal.
        if (!process_.waitForFinished(60000) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }

private:
    QProcess process_;
};

// Plain HTTP GET on loopback. When there is no connection or no response, it returns the marker
// "<no answer>", which never equals an expected body, so a failed comparison shows a readable
// value.
QString get(int port, const QString& target) {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get(target.toStdString().c_str());
    return result ? QString::fromStdString(result->body) : QStringLiteral("<no answer>");
}

// The login answer has the form "OK|<token>", and the field after the first '|' is the token. An
// answer with no '|', such as "account_is_locked", gives an empty token.
QString token(int port, const QString& user, const QString& password) {
    return get(port, QStringLiteral("/http.aspx?action=loginIn&uid=%1&pwd=%2").arg(user, password)).section(u'|', 1);
}

// query is placed after "action=", so callers append their own parameters after an '&', as in
// "getUserInfos&". user and token are inserted without escaping.
QString action(int port, const QString& user, const QString& token, const QString& query) {
    return get(port, QStringLiteral("/http.aspx?uid=%1&token=%2&action=%3").arg(user, token, query));
}

// Overwrites the file. It is true only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Each slot runs the real program as a child process against a database in a fresh temporary
// directory.
class TestServiceCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serveUntilSignal_data();
    void serveUntilSignal();
    void smsCommandBesideServe();
    void addUser();
    void topUpOnlyWhenAllowed_data();
    void topUpOnlyWhenAllowed();
    void diskErrorNamesFile();
    void badArguments_data();
    void badArguments();
    void publishedPackagesVerify();
};

// Both termination signals must end serve with exit code 0.
void TestServiceCli::serveUntilSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestServiceCli::serveUntilSignal() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    Serve serve(
        {"--db", dir.filePath("kelo.db"), "--listen", "127.0.0.1:0", "--listen", "0", "--demo", "--sms-delay", "0"});
    const QList<int> ports = serve.ports(2);
    QCOMPARE(ports.size(), 2);
    QVERIFY(ports[0] != ports[1]);
    // One service on both ports: a token from one works on the other.
    QCOMPARE(get(ports[1], QStringLiteral("/check.txt")), QStringLiteral("OK"));
    const QString demo = token(ports[0], QStringLiteral("demo"), QStringLiteral("demo123"));
    // A login token is 32 characters long.
    QCOMPARE(demo.size(), 32);
    // As the addUser test below shows, the third field is the balance with two decimals and the
    // fourth is the per-account maximum.
    QCOMPARE(action(ports[1], QStringLiteral("demo"), demo, QStringLiteral("getUserInfos&")),
             QStringLiteral("demo;0;100.00;10"));
    QCOMPARE(serve.stop(signal), 0);
}

// An SMS delay of an hour means no simulated SMS comes during the test, so any text the poll
// returns must come from the separate sms command. That command writes into the same database file
// while serve is running.
void TestServiceCli::smsCommandBesideServe() {
    QTemporaryDir dir;
    const QString db = dir.filePath("kelo.db");
    Serve serve({"--db", db, "--listen", "127.0.0.1:0", "--demo", "--sms-delay", "3600"});
    const int port = serve.ports(1).value(0);
    QVERIFY(port > 0);
    const QString demo = token(port, QStringLiteral("demo"), QStringLiteral("demo123"));
    const QString answer =
        action(port, QStringLiteral("demo"), demo, QStringLiteral("getinfo&pid=1&lock=1&size=1&mobile=&cr=0"));
    // The leased number is the first '|' field of the getinfo answer. The test expects it to have
    // 11 characters.
    const QString number = DelimitedSplit(answer, u'|').value(0);
    QVERIFY2(number.size() == 11, qPrintable(answer));
    const QString poll = QStringLiteral("getVcodeAndHoldMobilenum&pid=1&mobile=") + number;
    // Nothing has been injected yet, and the simulated SMS is an hour away.
    QCOMPARE(action(port, QStringLiteral("demo"), demo, poll), QStringLiteral("not_receive"));

    // One text has non-ASCII characters, so it must pass through the command line and the database
    // unchanged. Each poll must return exactly the last injected text, as "number|text".
    for (const QString& text : {QStringLiteral("【外部】您的验证码是778899。"), QStringLiteral("second 112233")}) {
        const Run sent = service({"sms", "--db", db, "--mobile", number, "--text", text});
        QCOMPARE(sent.exitCode, 0);
        QCOMPARE(action(port, QStringLiteral("demo"), demo, poll), number + u'|' + text);
    }
    // Both texts have been handed over, and neither is handed over twice.
    QCOMPARE(action(port, QStringLiteral("demo"), demo, poll), QStringLiteral("not_receive"));
    // This number was never leased, so the sms command fails at run time with exit code 1. Bad
    // arguments give 2 instead; see badArguments.
    const Run unleased = service({"sms", "--db", db, "--mobile", "19999999999", "--text", "x"});
    QCOMPARE(unleased.exitCode, 1);
    QVERIFY(unleased.err.contains(QStringLiteral("not leased")));
    QCOMPARE(serve.stop(SIGTERM), 0);
}

// Each row gives the extra serve options and the HTTP status that a POST to the top-up page must
// get.
void TestServiceCli::topUpOnlyWhenAllowed_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    // Without the top-up the post is not there at all; with it, it asks for a session first.
    QTest::newRow("plain serve") << QStringList{} << 404;
    QTest::newRow("--demo") << QStringList{"--demo"} << 302;
    QTest::newRow("--allow-topup") << QStringList{"--allow-topup"} << 302;
}

void TestServiceCli::topUpOnlyWhenAllowed() {
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString db = dir.filePath("kelo.db");
    Serve serve(QStringList{"--db", db, "--listen", "127.0.0.1:0"} + options);
    const int port = serve.ports(1).value(0);
    QVERIFY(port > 0);
    httplib::Client client("127.0.0.1", port);
    // The POST carries no session cookie. When the page exists, this gives the redirect status
    // 302.
    const auto reply = client.Post("/User/money.aspx", "amount=10000", "application/x-www-form-urlencoded");
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    QCOMPARE(serve.stop(SIGTERM), 0);
}

// adduser writes into the database file that serve opens afterwards. A second account with an
// existing name is refused with exit code 1 and a message containing "exists".
void TestServiceCli::addUser() {
    QTemporaryDir dir;
    const QString db = dir.filePath("kelo.db");
    QCOMPARE(
        service({"adduser", "--db", db, "--user", "bob", "--password", "secret1", "--balance", "12.5", "--max", "3"})
            .exitCode,
        0);
    QCOMPARE(service({"adduser", "--db", db, "--user", "carol", "--password", "secret1", "--locked"}).exitCode, 0);
    const Run again = service({"adduser", "--db", db, "--user", "bob", "--password", "other12"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(again.err.contains(QStringLiteral("exists")));

    // The balance given as 12.5 shows as "12.50", and --max 3 shows as the fourth field. The
    // account created with --locked cannot log in.
    Serve serve({"--db", db, "--listen", "127.0.0.1:0"});
    const int port = serve.ports(1).value(0);
    QVERIFY(port > 0);
    const QString bob = token(port, QStringLiteral("bob"), QStringLiteral("secret1"));
    QCOMPARE(action(port, QStringLiteral("bob"), bob, QStringLiteral("getUserInfos&")),
             QStringLiteral("bob;0;12.50;3"));
    QCOMPARE(get(port, QStringLiteral("/http.aspx?action=loginIn&uid=carol&pwd=secret1")),
             QStringLiteral("account_is_locked"));
    QCOMPARE(serve.stop(SIGTERM), 0);

    // The client escapes every value, so the characters of a query are fine in names and passwords.
    const QString name = QStringLiteral("d&a=v+e#%");
    const QString password = QStringLiteral("p&w=1+2#3%");
    QCOMPARE(service({"adduser", "--db", db, "--user", name, "--password", password}).exitCode, 0);
    Serve symbols({"--db", db, "--listen", "127.0.0.1:0"});
    const int symbolsPort = symbols.ports(1).value(0);
    QVERIFY(symbolsPort > 0);
    QVERIFY(get(symbolsPort, QStringLiteral("/http.aspx?action=loginIn&uid=%1&pwd=%2")
                                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                                      QString::fromLatin1(QUrl::toPercentEncoding(password))))
                .startsWith(QStringLiteral("OK|")));
    QCOMPARE(symbols.stop(SIGTERM), 0);
}

void TestServiceCli::diskErrorNamesFile() {
    // A disk that takes no more bytes (here: a file size limit of 0): the message names the file and the cause.
    QTemporaryDir dir;
    const QString db = dir.filePath("kelo.db");
    QProcess process;
    // The modifier runs in the child after fork and before exec. SIGXFSZ is ignored so that a
    // write beyond the limit fails with the error "File too large" instead of killing the process.
    // With a limit of 0 on every file, the very first write to the database fails.
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
    });
    process.start(kProgram, {"adduser", "--db", db, "--user", "bob", "--password", "secret1"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(db), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("File too large")), qPrintable(err));
}

// DB, DIR, KEY and PLAYER are placeholders that badArguments replaces with real paths. names is
// text the error message must contain. Note that a key given without a certificate also names
// --tls-cert, and that the last row passes the player file as the key.
void TestServiceCli::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("names");
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "frobnicate";
    QTest::newRow("serve without db") << QStringList{"serve", "--listen", "127.0.0.1:0"} << "--db";
    QTest::newRow("listen without port") << QStringList{"serve", "--db", "DB", "--listen", "127.0.0.1"} << "--listen";
    QTest::newRow("port too big") << QStringList{"serve", "--db", "DB", "--listen", "127.0.0.1:70000"} << "--listen";
    QTest::newRow("listen without value") << QStringList{"serve", "--db", "DB", "--listen"} << "--listen";
    QTest::newRow("delay reversed") << QStringList{"serve", "--db", "DB", "--sms-delay", "9-3"} << "--sms-delay";
    QTest::newRow("delay not a number") << QStringList{"serve", "--db", "DB", "--sms-delay", "soon"} << "--sms-delay";
    QTest::newRow("unknown option") << QStringList{"serve", "--db", "DB", "--verbose"} << "--verbose";
    QTest::newRow("db given twice") << QStringList{"serve", "--db", "DB", "--db", "DB"} << "--db";
    QTest::newRow("ticket key too long") << QStringList{"serve", "--db", "DB", "--ticketkey", "123456789"}
                                         << "--ticketkey";
    QTest::newRow("public url with a path")
        << QStringList{"serve", "--db", "DB", "--public-url", "http://a/b?c"} << "--public-url";
    QTest::newRow("certificate without key")
        << QStringList{"serve", "--db", "DB", "--tls-cert", "DIR/none.pem"} << "--tls-cert";
    QTest::newRow("key without certificate")
        << QStringList{"serve", "--db", "DB", "--tls-key", "DIR/none.key"} << "--tls-cert";
    QTest::newRow("db in a missing folder") << QStringList{"serve", "--db", "DIR/none/kelo.db"} << "--db";
    QTest::newRow("adduser without password") << QStringList{"adduser", "--db", "DB", "--user", "bob"} << "--password";
    QTest::newRow("short password") << QStringList{"adduser", "--db", "DB", "--user", "bob", "--password", "abc"}
                                    << "--password";
    QTest::newRow("negative balance") << QStringList{"adduser",    "--db",    "DB",        "--user", "bob",
                                                     "--password", "secret1", "--balance", "-5"}
                                      << "--balance";
    QTest::newRow("max not a number") << QStringList{"adduser",    "--db",    "DB",    "--user", "bob",
                                                     "--password", "secret1", "--max", "many"}
                                      << "--max";
    QTest::newRow("sms to a missing database")
        << QStringList{"sms", "--db", "DB", "--mobile", "13300000000", "--text", "x"} << "--db";
    QTest::newRow("keygen without dir") << QStringList{"keygen"} << "--dir";
    QTest::newRow("publish a bad version") << QStringList{"publish", "--db",      "DB",  "--packages", "DIR/p", "--key",
                                                          "KEY",     "--version", "one", "--player",   "PLAYER"}
                                           << "--version";
    QTest::newRow("publish a missing package")
        << QStringList{"publish", "--db",      "DB",    "--packages", "DIR/p",       "--key",
                       "KEY",     "--version", "1.184", "--player",   "DIR/none.zip"}
        << "none.zip";
    QTest::newRow("publish with a key that is none")
        << QStringList{"publish", "--db",      "DB",    "--packages", "DIR/p", "--key",
                       "PLAYER",  "--version", "1.184", "--player",   "PLAYER"}
        << "--key";
}

// A real key pair is made first, so KEY names a valid key and only the argument under test is
// wrong. player.zip is not a real zip; the rows pass it where a file must exist or as a non-key.
void TestServiceCli::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, names);
    QTemporaryDir dir;
    const QString player = dir.filePath("player.zip");
    QVERIFY(writeFile(player, "not really a zip"));
    QTemporaryDir keyDir;
    QCOMPARE(service({"keygen", "--dir", keyDir.path()}).exitCode, 0);
    for (QString& arg : args) {
        arg.replace(QStringLiteral("DB"), dir.filePath("kelo.db"))
            .replace(QStringLiteral("DIR"), dir.path())
            .replace(QStringLiteral("KEY"), keyDir.filePath("kelo.key"))
            .replace(QStringLiteral("PLAYER"), player);
    }
    const Run result = service(args);
    // Every rejected command must exit with 2 and write exactly one line to stderr. The directory
    // must still hold only player.zip, so a refused command creates no database, package folder or
    // other file.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err.count(u'\n'), 1);
    QVERIFY2(result.err.contains(names), qPrintable(result.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"player.zip"});
}

// minisign must be on PATH. keygen writes kelo.key and kelo.pub into the given directory, and
// publish signs each package with kelo.key so that minisign accepts it with kelo.pub.
void TestServiceCli::publishedPackagesVerify() {
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    QVERIFY2(!minisign.isEmpty(), "minisign is not installed (scripts/install-deps installs it)");
    QTemporaryDir dir;
    const QString keys = dir.filePath("keys");
    const QString packages = dir.filePath("packages");
    const QString db = dir.filePath("kelo.db");
    QCOMPARE(service({"keygen", "--dir", keys}).exitCode, 0);
    // The secret key must not be readable by group or others.
    QCOMPARE(QFile::permissions(keys + "/kelo.key") & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(service({"keygen", "--dir", keys}).exitCode, 1); // never overwrites a key

    // 120 * 1024 = 122880 bytes of 'p'. The comparison after downloading checks that every byte
    // comes back.
    QByteArray player(120 * 1024, 'p');
    QVERIFY(writeFile(dir.filePath("player.zip"), player));
    QVERIFY(writeFile(dir.filePath("up.zip"), "updater package"));
    const Run published =
        service({"publish", "--db", db, "--packages", packages, "--key", keys + "/kelo.key", "--version", "1.184",
                 "--player", dir.filePath("player.zip"), "--updater", dir.filePath("up.zip")});
    QCOMPARE(published.exitCode, 0);
    // publish places each package under packages/<version>/<name>. minisign -Vm verifies that file
    // against the given public key, and its output includes the trusted comment.
    for (const char* name : {"player.zip", "up.zip"}) {
        const QString file = packages + "/1.184/" + name;
        const Run verified = run(minisign, {"-Vm", file, "-p", keys + "/kelo.pub"});
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.err + verified.out));
        QVERIFY(verified.out.contains(QStringLiteral("file:") + name));
        // The trusted comment, which minisign checked too, binds the package to the release.
        const QString role = QLatin1String(name) == QLatin1String("player.zip") ? "player" : "updater";
        // The size in the trusted comment must equal the size of the published file on disk.
        const qint64 size = QFileInfo(file).size();
        QVERIFY2(verified.out.contains(QStringLiteral("\trole:%1\tversion:1.184\tsize:%2\t").arg(role).arg(size)),
                 qPrintable(verified.out));
    }
    // A changed package is refused.
    QFile tampered(packages + "/1.184/up.zip");
    QVERIFY(tampered.open(QIODevice::Append));
    tampered.write("!");
    tampered.close();
    QVERIFY(run(minisign, {"-Vm", packages + "/1.184/up.zip", "-p", keys + "/kelo.pub"}).exitCode != 0);
    // minisign itself reads our secret key file.
    QVERIFY(writeFile(dir.filePath("other.bin"), "signed by minisign"));
    // -S signs with our secret key, which shows that minisign can read the key file that keygen
    // wrote.
    QCOMPARE(run(minisign, {"-S", "-s", keys + "/kelo.key", "-m", dir.filePath("other.bin")}).exitCode, 0);
    QCOMPARE(run(minisign, {"-Vm", dir.filePath("other.bin"), "-p", keys + "/kelo.pub"}).exitCode, 0);
    // And publish reads a key minisign made (unencrypted, its checksum left as zeros).
    const QString own = dir.filePath("own");
    QVERIFY(QDir().mkpath(own));
    // -G generates a key pair, and -W leaves the secret key without a password, so publish can
    // read it without any prompt.
    QCOMPARE(run(minisign, {"-G", "-W", "-p", own + "/own.pub", "-s", own + "/own.key"}).exitCode, 0);
    const Run ownPublished =
        service({"publish", "--db", dir.filePath("own.db"), "--packages", own + "/packages", "--key", own + "/own.key",
                 "--version", "1.185", "--player", dir.filePath("player.zip")});
    QVERIFY2(ownPublished.exitCode == 0, qPrintable(ownPublished.err));
    const Run ownVerified = run(minisign, {"-Vm", own + "/packages/1.185/player.zip", "-p", own + "/own.pub"});
    QVERIFY2(ownVerified.exitCode == 0, qPrintable(ownVerified.err + ownVerified.out));

    // --packages makes serve offer the releases that publish wrote there.
    Serve serve({"--db", db, "--listen", "127.0.0.1:0", "--packages", packages});
    const int port = serve.ports(1).value(0);
    QVERIFY(port > 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1/download/1.184/").arg(port);
    // Asked with v=1.183, the answer is the player URL, the updater URL and the version, separated
    // by backticks. The URLs use the address the request came to.
    QCOMPARE(get(port, QStringLiteral("/client.aspx?v=1.183&t=0&u=")), base + "player.zip`" + base + "up.zip`1.184");
    // The download returns exactly the bytes that were published.
    QCOMPARE(get(port, QStringLiteral("/download/1.184/player.zip")).toLatin1(), player);
    QCOMPARE(serve.stop(SIGTERM), 0);

    // Behind a proxy or on all addresses, the addresses handed out are the configured public one.
    Serve proxied(
        {"--db", db, "--listen", "127.0.0.1:0", "--packages", packages, "--public-url", "http://kelo.example:8080"});
    const int proxiedPort = proxied.ports(1).value(0);
    QVERIFY(proxiedPort > 0);
    // With --public-url, that base replaces the listening address in both URLs.
    QCOMPARE(get(proxiedPort, QStringLiteral("/client.aspx?v=1.183&t=0&u=")),
             QStringLiteral("http://kelo.example:8080/download/1.184/player.zip`"
                            "http://kelo.example:8080/download/1.184/up.zip`1.184"));
    QCOMPARE(proxied.stop(SIGTERM), 0);
}

QTEST_GUILESS_MAIN(TestServiceCli)
#include "tst_servicecli.moc"
