// The command line `kelo` as scripts run it: the program itself against the real kelo-service on loopback (a port
// of its own, a database and a client folder of its own, SMS after 1-2 s), read through its output, its exit status
// and the client's history.
#include "clientfolders.h"
#include "frmhistory.h"
#include "historystore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kKelo = QStringLiteral(KELO_PROGRAM);
const QString kService = QStringLiteral(KELO_SERVICE);
const QString kPassword = QStringLiteral("demo123");

// `kelo-service serve` with demo data as a child process on a port of its own; ended by its PID.
class Service {
public:
    explicit Service(const QString& smsDelay, const QStringList& extra = {}) {
        // Keeps standard error out of the stream being scanned, so only the service's standard
        // output lines are matched against the "listening on" prefix.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(kService, QStringList{QStringLiteral("serve"), QStringLiteral("--db"),
                                            dir.filePath(QStringLiteral("kelo.db")), QStringLiteral("--listen"),
                                            QStringLiteral("127.0.0.1:0"), QStringLiteral("--demo"),
                                            QStringLiteral("--sms-delay"), smsDelay} +
                                    extra);
        // The whole search for the port is bounded by this one deadline, not by the one-second
        // waits below.
        QDeadlineTimer deadline(60000);
        while (port == 0 && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            // A line may already sit in the buffer from an earlier read, and waitForReadyRead only
            // reports new data, so canReadLine is checked first. After a one-second wait with
            // nothing new, continue re-checks the deadline and whether the process has died.
            if (!process.canReadLine() && !process.waitForReadyRead(1000))
                continue;
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("listening on 127.0.0.1:")))
                port = line.section(u':', 1).toInt();
        }
    }
    // Sends SIGTERM to the service's PID and gives it up to 30 s to end, then kills it outright.
    // The final wait reaps the process, so it is gone before the members are destroyed.
    ~Service() {
        if (process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            if (!process.waitForFinished(30000))
                process.kill();
            process.waitForFinished();
        }
    }
    // The form written into hosts= of client.cfg; it is meaningful only once port is non-zero.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // The database that adduser is pointed at in twentyRunsAtOnce; the service's log is read from
    // this path with ".log" added.
    QString database() const { return dir.filePath(QStringLiteral("kelo.db")); }

    // Zero until the service has announced its address; zero afterwards means it never did.
    int port = 0;

private:
    // Declared before process, so it is destroyed after it: the database folder is removed only
    // once the service has been stopped by the destructor.
    QTemporaryDir dir;
    QProcess process;
};

// A port on loopback that refuses connections: bound, never listening, for as long as it lives.
class RefusingPort {
public:
    // Binds a TCP socket to loopback with port 0, so the kernel chooses a free port, and reads
    // that port back with getsockname. With no listen call, connection attempts to that port are
    // refused. Because the socket stays bound, no other program can take the port while the object
    // lives. If socket, bind or getsockname fails, port stays 0.
    RefusingPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname both reads and updates this length, so it has to be an lvalue and not a
        // constant.
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    // Closing the descriptor frees the port again.
    ~RefusingPort() { ::close(fd); }
    int port = 0;

private:
    int fd = -1;
};

// A loopback proxy in front of the service that holds the answers to number requests ("getinfo") until let
// through: a take is then out for as long as a test needs.
class HoldingProxy : public QObject {
public:
    // Listens on a free loopback port. Each connection kelo makes there is paired with a new
    // connection to the service's port target. hold starts true, so answers to number requests are
    // kept back from the first request on, until letThrough.
    explicit HoldingProxy(int target) : target(static_cast<quint16>(target)) {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so all pending
            // connections are drained here.
            while (QTcpSocket* client = server.nextPendingConnection())
                join(client);
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    // An answer to a number request has come from the service and is held.
    bool holding() const {
        // Goes through the live pairs; a pair removed on disconnect no longer counts.
        for (const Pair* p : pairs) {
            if (!p->held.isEmpty())
                return true;
        }
        return false;
    }
    // Turns holding off for good, so later answers pass straight through. It then writes each
    // pair's held bytes to its kelo side in the order the pairs were joined and empties the
    // buffers.
    void letThrough() {
        hold = false;
        for (Pair* p : pairs) {
            p->client->write(p->held);
            p->held.clear();
        }
    }

private:
    // One connection from kelo and its twin to the service; the pair lives in pairs from join
    // until kelo's side disconnects.
    struct Pair {
        // kelo's end of the pair.
        QTcpSocket* client;
        // Created as a child of client, so it is deleted along with it.
        QTcpSocket* upstream;
        bool numbers = false; // the request out asks for numbers
        // Bytes from the service that have not yet been passed on to kelo.
        QByteArray held;
    };
    // Connects to the service synchronously, for up to 30 s, before any of kelo's bytes are
    // forwarded, so the first request never reaches an unconnected socket.
    void join(QTcpSocket* client) {
        auto* upstream = new QTcpSocket(client);
        auto* pair = new Pair{client, upstream, false, {}};
        pairs.append(pair);
        upstream->connectToHost(QHostAddress::LocalHost, target);
        upstream->waitForConnected(30000);
        // Forwards each chunk from kelo unchanged. numbers is set again on every chunk, so it
        // follows the most recent chunk read: true only when that chunk contains "action=getinfo".
        connect(client, &QTcpSocket::readyRead, this, [pair] {
            const QByteArray request = pair->client->readAll();
            pair->numbers = request.contains("action=getinfo");
            pair->upstream->write(request);
        });
        // While holding is on and the latest request asked for numbers, the service's answer
        // builds up in held. Every other answer goes straight to kelo.
        connect(upstream, &QTcpSocket::readyRead, this, [this, pair] {
            if (hold && pair->numbers)
                pair->held += pair->upstream->readAll();
            else
                pair->client->write(pair->upstream->readAll());
        });
        // Drops the pair when kelo hangs up. deleteLater is used because this runs inside the
        // client's own signal. Deleting the client also deletes upstream, its child. Any bytes
        // still held in the pair are lost with it.
        connect(client, &QTcpSocket::disconnected, this, [this, pair] {
            pairs.removeOne(pair);
            pair->client->deleteLater();
            delete pair;
        });
    }
    // The service's port, stored as the 16-bit type connectToHost takes.
    quint16 target;
    QTcpServer server;
    QList<Pair*> pairs;
    // Starts true, so answers are held from the very first number request; only letThrough clears
    // it.
    bool hold = true;
};

// The result of one finished kelo run.
struct Run {
    // Stays -1 when kelo timed out or did not exit normally, such as on a crash; otherwise it is
    // kelo's exit code.
    int status = -1;
    QString out;
    QString err;
    QList<QJsonObject> events; // the JSON lines of standard output
};

// Treats each non-empty line of standard output as one JSON object. A line that is not a JSON
// object becomes an empty object, so it still takes a place in the list instead of being skipped.
QList<QJsonObject> eventsOf(const QString& out) {
    QList<QJsonObject> events;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
        events.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return events;
}

// Gives the "event" value of each object in order, or an empty string where there is none, so
// event sequences can be compared as lists.
QStringList kindsOf(const QList<QJsonObject>& events) {
    QStringList kinds;
    for (const QJsonObject& e : events)
        kinds.append(e.value(QStringLiteral("event")).toString());
    return kinds;
}

} // namespace

// Qt Test calls init before each test function, so every test, and every data row, gets a fresh
// HOME and client folder. No test sees another test's settings or history.
class TestKelo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void usageErrors_data();
    void usageErrors();
    void helpNamesExitStatuses();
    void takeWaitPrintsNumberThenCode();
    void countThreeGetsThreeCodes();
    void timeLimitReleases();
    void wrongPasswordIsRefused();
    void interruptReleasesAndRecords();
    void interruptDuringTakeReleasesWhatItHandsOut();
    void failsOverToSecondHost();
    void certificateRefusedWithReason();
    void loginKeepsAccountThenBalance();
    void takenNumbersShowInClientHistory();
    void twentyRunsAtOnce();
    void language_data();
    void language();
    void findsTheClient_data();
    void findsTheClient();
    void findsTheClientThatRan();

private:
    // client.cfg in the test's client folder, in the client's format.
    void writeConfig(const QString& hosts);
    // Builds the environment for a kelo run; an empty password leaves KELO_PASSWORD unset.
    QProcessEnvironment environment(const QString& password = kPassword) const;
    // Runs kelo to the end and collects its exit status, its output and the JSON events it
    // printed.
    Run kelo(const QStringList& args, const QString& password = kPassword) const;

    // Held through unique_ptr so init can replace it; replacing it deletes the previous test's
    // temporary folder.
    std::unique_ptr<QTemporaryDir> home;
    // Passed to kelo as KELO_CLIENT_DIR; client.cfg and history.db are read from here.
    QString clientDir;
};

void TestKelo::init() {
    // A new temporary folder, which the previous one's deletion does not affect.
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    clientDir = home->filePath(QStringLiteral("client"));
    // kelo and the tests expect this folder to exist before client.cfg or history.db is written
    // into it.
    QVERIFY(QDir().mkpath(clientDir));
}

void TestKelo::writeConfig(const QString& hosts) {
    // WriteOnly truncates, so each call replaces any earlier config, including lines appended
    // later such as cafile or language.
    QFile file(clientDir + QStringLiteral("/client.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF line ends and an INI [config] section. user=demo names the demo account, whose password
    // is kPassword. hosts may hold several addresses joined by "|", as failsOverToSecondHost
    // writes it.
    file.write(QStringLiteral("[config]\r\nhosts=%1\r\nuser=demo\r\n").arg(hosts).toLatin1());
}

QProcessEnvironment TestKelo::environment(const QString& password) const {
    // Starts from the tester's environment and then cuts kelo off from the tester's own settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home->path());
    env.insert(QStringLiteral("KELO_CLIENT_DIR"), clientDir);
    // Points the session bus at a socket path that does not exist inside the temporary home, so
    // nothing on the tester's own session bus is reached.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home->path()));
    // Removed first, so a password from the tester's shell never leaks into a run that is meant to
    // have none.
    env.remove(QStringLiteral("KELO_PASSWORD"));
    // With these removed, LANG alone decides the locale, so tests like language can steer it by
    // LANG only.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C")); // as scripts run: kelo's own words in English
    if (!password.isEmpty())
        env.insert(QStringLiteral("KELO_PASSWORD"), password);
    return env;
}

// Runs kelo synchronously for at most 120 s. On timeout the process is killed and a Run with
// status -1 and empty output comes back, so any comparison of status then fails. A run ended by a
// signal also gets status -1, so a crash cannot pass for an exit code.
Run TestKelo::kelo(const QStringList& args, const QString& password) const {
    QProcess process;
    process.setProcessEnvironment(environment(password));
    process.setStandardInputFile(QProcess::nullDevice()); // no terminal: nothing is prompted for
    process.start(kKelo, args);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // Only a normal exit has a meaningful exit code; QProcess reports a crash as CrashExit.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // The events are parsed once here, so each test can read run.events directly.
    run.events = eventsOf(run.out);
    return run;
}

// Each row gives the arguments and a fragment that must appear on standard error. No service is
// started and no client.cfg is written for these rows. The count rows test the edges of the
// 1-to-10 range: 0 and 11 are both refused, and so is the non-number "x".
void TestKelo::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("no command") << QStringList{} << "a command is needed";
    QTest::newRow("unknown command") << QStringList{"fly"} << "unknown command 'fly'";
    QTest::newRow("unknown option") << QStringList{"take", "1", "--fast"} << "Unknown option 'fast'";
    QTest::newRow("take without project") << QStringList{"take"} << "PROJECT is needed";
    QTest::newRow("two projects") << QStringList{"take", "1", "2"} << "one PROJECT only";
    QTest::newRow("count 0") << QStringList{"take", "1", "--count", "0"} << "--count must be 1 to 10";
    QTest::newRow("count 11") << QStringList{"take", "1", "--count", "11"} << "--count must be 1 to 10";
    QTest::newRow("count not a number") << QStringList{"take", "1", "--count", "x"} << "--count must be 1 to 10";
    QTest::newRow("count without value") << QStringList{"take", "1", "--count"} << "Missing value after '--count'";
    QTest::newRow("named number and count")
        << QStringList{"take", "1", "--number", "13800000001", "--count", "2"} << "leave out --count";
    QTest::newRow("short number") << QStringList{"take", "1", "--number", "1380000"} << "11 digits";
    QTest::newRow("unknown carrier") << QStringList{"take", "1", "--carrier", "pigeon"} << "--carrier must be";
    QTest::newRow("timeout 0") << QStringList{"take", "1", "--wait", "--timeout", "0"} << "--timeout must be";
    QTest::newRow("release after without wait") << QStringList{"take", "1", "--release-after"} << "needs --wait";
    QTest::newRow("option of another command")
        << QStringList{"balance", "--count", "2"} << "--count is not an option of balance";
    QTest::newRow("wait without number") << QStringList{"wait"} << "NUMBER is needed";
    QTest::newRow("wait for a word") << QStringList{"wait", "abc"} << "'abc' is not a phone number";
    QTest::newRow("release nothing") << QStringList{"release"} << "NUMBER... or --all is needed";
    QTest::newRow("release both") << QStringList{"release", "13800000001", "--all"} << "either NUMBER... or --all";
    QTest::newRow("send without text") << QStringList{"send", "13800000001", "--to", "10690001001"}
                                       << "--text TEXT is needed";
    QTest::newRow("send without recipient")
        << QStringList{"send", "13800000001", "--text", "hi"} << "--to RECIPIENT is needed";
    QTest::newRow("history json and csv") << QStringList{"history", "--json", "--csv"} << "either --json or --csv";
    QTest::newRow("history since nonsense") << QStringList{"history", "--since", "yesterday"} << "--since must be";
    QTest::newRow("projects page 0") << QStringList{"projects", "--page", "0"} << "--page must be";
    QTest::newRow("balance with argument") << QStringList{"balance", "now"} << "unexpected argument 'now'";
    QTest::newRow("empty user") << QStringList{"login", "--user", " "} << "--user needs a name";
}

void TestKelo::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    // Uses the default password, so a refusal here cannot come from a missing KELO_PASSWORD.
    const Run run = kelo(args);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err)); // where to look next
    // Usage errors go to standard error only, so a script reading standard output sees nothing.
    QVERIFY(run.out.isEmpty());
}

// The help must list the exit statuses 0 to 5 and 130, and every command, each indented by two
// spaces. "take --help" must describe --release-after, and --version must start with "kelo 1.".
// All three exit with 0.
void TestKelo::helpNamesExitStatuses() {
    const Run help = kelo({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char* line : {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "  5 ", "  130 "})
        QVERIFY2(help.out.contains(QLatin1String(line)), line);
    for (const char* command :
         {"login", "balance", "projects", "take", "wait", "release", "blacklist", "send", "history"})
        QVERIFY2(help.out.contains(QLatin1String("  ") + QLatin1String(command)), command);
    const Run takeHelp = kelo({QStringLiteral("take"), QStringLiteral("--help")});
    QCOMPARE(takeHelp.status, 0);
    QVERIFY(takeHelp.out.contains(QStringLiteral("--release-after")));
    const Run version = kelo({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith(QStringLiteral("kelo 1.")));
}

void TestKelo::takeWaitPrintsNumberThenCode() {
    // An SMS delay of 1-2 s lets the code arrive well within kelo's wait.
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    writeConfig(service.host());
    const Run run = kelo({"take", "1", "--wait", "--json"});
    QCOMPARE(run.status, 0);
    // The three events must come in exactly this order: the number as soon as it is taken, then
    // the SMS, then the code taken from it.
    QCOMPARE(kindsOf(run.events), (QStringList{"number", "sms", "code"}));
    const QString number = run.events[0].value(QStringLiteral("number")).toString();
    QCOMPARE(number.size(), 11);
    for (const QJsonObject& e : run.events) {
        QCOMPARE(e.value(QStringLiteral("number")).toString(), number);
        // Project "1" is named by id, and each event carries the demo project's name along with
        // the same 11-digit number.
        QCOMPARE(e.value(QStringLiteral("project")).toString(), QStringLiteral("某某网"));
        QVERIFY(!e.value(QStringLiteral("time")).toString().isEmpty());
    }
    const QString code = run.events[2].value(QStringLiteral("code")).toString();
    QVERIFY(!code.isEmpty());
    // The code must appear in the SMS text it was taken from.
    QVERIFY(run.events[1].value(QStringLiteral("sms")).toString().contains(code));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no terminal: no progress
}

void TestKelo::countThreeGetsThreeCodes() {
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    writeConfig(service.host());
    // By its exact name, which is not among the favourites: found in the catalogue.
    const Run run = kelo({"take", QStringLiteral("测试"), "--count", "3", "--wait", "--json", "--release-after"});
    QCOMPARE(run.status, 0);
    // Sets are used, so the events can come in any order and interleave across the three numbers.
    QSet<QString> numbers, coded, released;
    for (const QJsonObject& e : run.events) {
        const QString kind = e.value(QStringLiteral("event")).toString();
        const QString number = e.value(QStringLiteral("number")).toString();
        if (kind == QLatin1String("number"))
            numbers.insert(number);
        else if (kind == QLatin1String("code") && !e.value(QStringLiteral("code")).toString().isEmpty())
            coded.insert(number);
        else if (kind == QLatin1String("released"))
            released.insert(number);
    }
    QCOMPARE(numbers.size(), 3);
    // Comparing whole sets also fails if a code or a release appears for a number that was never
    // handed out.
    QCOMPARE(coded, numbers);
    QCOMPARE(released, numbers);
}

void TestKelo::timeLimitReleases() {
    // An SMS delay of 600 is far beyond the 3 s --timeout, so no code can come before the limit.
    Service service(QStringLiteral("600"));
    QVERIFY(service.port);
    writeConfig(service.host());
    const Run run = kelo({"take", "1", "--wait", "--timeout", "3", "--json"});
    // Status 2 for the time limit. The number is still released after the error event, as the
    // expected sequence shows.
    QCOMPARE(run.status, 2);
    QCOMPARE(kindsOf(run.events), (QStringList{"number", "error", "released"}));
    const QString number = run.events[0].value(QStringLiteral("number")).toString();
    QVERIFY2(run.err.contains(QStringLiteral("time limit")), qPrintable(run.err));
    // The service has it back: the same number can be named again at once.
    const Run again = kelo({"take", "1", "--number", number, "--json"});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.events.value(0).value(QStringLiteral("number")).toString(), number);
}

void TestKelo::wrongPasswordIsRefused() {
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    writeConfig(service.host());
    const QString wrong = QStringLiteral("not-the-password-7Q");
    // The wrong password goes through KELO_PASSWORD in place of kPassword.
    const Run run = kelo({"take", "1", "--wait", "--json"}, wrong);
    QCOMPARE(run.status, 3);
    QVERIFY2(!run.err.isEmpty(), "the reason is told");
    // Neither stream may echo the password it was given.
    QVERIFY(!run.out.contains(wrong));
    QVERIFY(!run.err.contains(wrong));
    QCOMPARE(kindsOf(run.events), QStringList{"error"});
    // Without any password and no terminal to ask on, it says how to give one.
    const Run none = kelo({"balance"}, QString());
    QCOMPARE(none.status, 3);
    QVERIFY2(none.err.contains(QStringLiteral("KELO_PASSWORD")), qPrintable(none.err));
}

void TestKelo::interruptReleasesAndRecords() {
    // The long SMS delay keeps kelo waiting for a code while the interrupt is sent.
    Service service(QStringLiteral("600"));
    QVERIFY(service.port);
    writeConfig(service.host());
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(kKelo, {"take", "1", "--wait", "--json"});
    QString out;
    // QTRY re-evaluates the whole expression, so output accumulates across polls until the first
    // full line, the number event, has arrived.
    QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(process.readAllStandardOutput())).contains(u'\n'), 60000);
    const QString number = eventsOf(out).value(0).value(QStringLiteral("number")).toString();
    QCOMPARE(number.size(), 11);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    // A normal exit with code 130 means kelo caught the signal itself, released the number and
    // exited; it was not ended by the signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    out += QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(kindsOf(eventsOf(out)), (QStringList{"number", "released"}));
    // Opens the same history file the run wrote to, in the client folder given through
    // KELO_CLIENT_DIR.
    THistoryStore store(clientDir + QStringLiteral("/history.db"));
    // Set to Open beforehand, so a LatestTask that does not write the outcome cannot pass for
    // Released.
    TTaskOutcome outcome = TTaskOutcome::Open;
    const std::optional<TOpenTask> task = store.LatestTask(QStringLiteral("demo"), number, &outcome);
    QVERIFY(task);
    QCOMPARE(outcome, TTaskOutcome::Released);
    QCOMPARE(task->task.source, TTaskSource::CommandLine);
}

void TestKelo::interruptDuringTakeReleasesWhatItHandsOut() {
    Service service(QStringLiteral("600"));
    QVERIFY(service.port);
    // The proxy sits between kelo and the service, so the numbers are handed out by the service
    // but not yet delivered to kelo.
    HoldingProxy proxy(service.port);
    writeConfig(proxy.host());
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(kKelo, {"take", "1", "--count", "2", "--wait", "--json"});
    // The service has handed the numbers out; kelo has not heard of them yet when Ctrl+C comes.
    QTRY_VERIFY_WITH_TIMEOUT(proxy.holding(), 60000);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    QString err;
    // Waits until kelo reports the interrupt on standard error, or until it has already exited,
    // before the held answers are let through.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(process.readAllStandardError())).contains(u'\n') ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(err.contains(QStringLiteral("interrupted")), qPrintable(err));
    // Only now does kelo learn of the two numbers. It must still release both even though it was
    // interrupted before it knew of them.
    proxy.letThrough();
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    const QList<QJsonObject> events = eventsOf(QString::fromUtf8(process.readAllStandardOutput()));
    // Both numbers are printed and then both released, with no sms or code events, because the
    // interrupt came first.
    QCOMPARE(kindsOf(events), (QStringList{"number", "number", "released", "released"}));
    THistoryStore store(clientDir + QStringLiteral("/history.db"));
    for (const QJsonObject& e : events.mid(0, 2)) {
        TTaskOutcome outcome = TTaskOutcome::Open;
        QVERIFY(store.LatestTask(QStringLiteral("demo"), e.value(QStringLiteral("number")).toString(), &outcome));
        QCOMPARE(outcome, TTaskOutcome::Released);
    }
}

void TestKelo::failsOverToSecondHost() {
    // A real service plus a port that refuses connections; the refusing host is listed first, so
    // kelo has to move on to the second.
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    RefusingPort refusing;
    QVERIFY(refusing.port);
    writeConfig(QStringLiteral("127.0.0.1:%1|%2").arg(refusing.port).arg(service.host()));
    const Run run = kelo({"balance", "--json"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.events.value(0).value(QStringLiteral("account")).toString(), QStringLiteral("demo"));
    // With the refusing host alone, the reason is said and the status is the network's.
    writeConfig(QStringLiteral("127.0.0.1:%1").arg(refusing.port));
    const Run alone = kelo({"balance"});
    // With no reachable host at all, the exit status is 4, the network status.
    QCOMPARE(alone.status, 4);
    QVERIFY2(alone.err.contains(QStringLiteral("Cannot reach the server")), qPrintable(alone.err));
}

void TestKelo::certificateRefusedWithReason() {
    QTemporaryDir tls;
    QProcess make;
    // Runs the program named by MAKE_DEMO_TLS with the target folder. The test then uses
    // server.pem, server.key and ca.pem from that folder.
    make.start(QStringLiteral(MAKE_DEMO_TLS), {tls.path()});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
    Service service(QStringLiteral("1-2"), {QStringLiteral("--tls-cert"), tls.filePath(QStringLiteral("server.pem")),
                                            QStringLiteral("--tls-key"), tls.filePath(QStringLiteral("server.key"))});
    QVERIFY(service.port);
    // An authority the system does not know: refused, and the message says which setting helps.
    writeConfig(QStringLiteral("https://") + service.host());
    const Run refused = kelo({"balance"});
    QCOMPARE(refused.status, 4);
    // The reason for the refusal and the cafile setting that helps must both be named.
    QVERIFY2(refused.err.contains(QStringLiteral("its authority is not trusted")), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("cafile")), qPrintable(refused.err));
    // Named in cafile, as the client is told of it.
    QFile file(clientDir + QStringLiteral("/client.cfg"));
    QVERIFY(file.open(QIODevice::Append));
    // The cafile line is appended, so the hosts and user lines written above stay in place.
    file.write(QStringLiteral("cafile=%1\r\n").arg(tls.filePath(QStringLiteral("ca.pem"))).toLocal8Bit());
    file.close();
    const Run trusted = kelo({"balance", "--json"});
    QCOMPARE(trusted.status, 0);
    QCOMPARE(trusted.events.value(0).value(QStringLiteral("account")).toString(), QStringLiteral("demo"));
}

void TestKelo::loginKeepsAccountThenBalance() {
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    // Written by hand without a user= line, so kelo has no account to use yet.
    QFile file(clientDir + QStringLiteral("/client.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[config]\r\nhosts=%1\r\n").arg(service.host()).toLatin1());
    file.close();
    const Run nobody = kelo({"balance"});
    // Status 1, with the message pointing to "kelo login --user".
    QCOMPARE(nobody.status, 1);
    QVERIFY2(nobody.err.contains(QStringLiteral("kelo login --user")), qPrintable(nobody.err));
    // KELO_PASSWORD is set from kPassword, so login needs no terminal. Neither the output nor the
    // errors may repeat the password.
    const Run login = kelo({"login", "--user", "demo"});
    QCOMPARE(login.status, 0);
    QVERIFY(!login.out.contains(kPassword));
    QVERIFY(!login.err.contains(kPassword));
    // The file was closed after writing, so it can be reopened to read what login saved.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray cfg = file.readAll();
    // login must have stored the account in client.cfg, so the balance run that follows works
    // without --user.
    QVERIFY2(cfg.contains("user=demo"), cfg.constData());
    const Run balance = kelo({"balance", "--json"});
    QCOMPARE(balance.status, 0);
    // The demo account's limit of numbers, as the demo data sets it.
    QCOMPARE(balance.events.value(0).value(QStringLiteral("maxNumbers")).toInt(), 10);
    const Run projects = kelo({"projects", "--favourites", "--json"});
    QCOMPARE(projects.status, 0);
    // One JSON line for each favourite project of the demo data.
    QCOMPARE(projects.events.size(), 3);
}

void TestKelo::takenNumbersShowInClientHistory() {
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    writeConfig(service.host());
    // The same take-and-wait as takeWaitPrintsNumberThenCode, so events 0 and 2 are the number and
    // the code.
    const Run run = kelo({"take", "1", "--wait", "--json"});
    QCOMPARE(run.status, 0);
    const QString number = run.events.value(0).value(QStringLiteral("number")).toString();
    const QString code = run.events.value(2).value(QStringLiteral("code")).toString();
    // The client's history window, on the same file.
    THistoryStore store(clientDir + QStringLiteral("/history.db"));
    // The client's own history window, built on the store kelo wrote to and filtered to the demo
    // account.
    Tfmhistory window(&store, QStringLiteral("demo"), nullptr);
    window.show();
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("tbhistory"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, Tfmhistory::kColMobile)->text(), number);
    QCOMPARE(table->item(0, Tfmhistory::kColCode)->text(), code);
    // The outcome column shows the text for a task whose code arrived, marked as coming from the
    // command line.
    QCOMPARE(table->item(0, Tfmhistory::kColOutcome)->text(), QStringLiteral("已收到验证码（命令行）"));
    // And kelo's own view of it.
    const Run history = kelo({"history", "--json"});
    QCOMPARE(history.status, 0);
    QCOMPARE(history.events.size(), 1);
    QCOMPARE(history.events[0].value(QStringLiteral("code")).toString(), code);
    // kelo's history view marks the same task as run from the command line.
    QVERIFY(history.events[0].value(QStringLiteral("commandLine")).toBool());
}

void TestKelo::twentyRunsAtOnce() {
    constexpr int kRuns = 20;
    Service service(QStringLiteral("1-2"));
    QVERIFY(service.port);
    // Creates an account whose --max equals kRuns, so all twenty numbers can be out at the same
    // time.
    QCOMPARE(QProcess::execute(kService, {"adduser", "--db", service.database(), "--user", "many", "--password",
                                          "many123", "--balance", "100", "--max", QString::number(kRuns)}),
             0);
    QFile file(clientDir + QStringLiteral("/client.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[config]\r\nhosts=%1\r\nuser=many\r\n").arg(service.host()).toLatin1());
    file.close();
    // All twenty processes are started before any of them is waited on, so they run at the same
    // time.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int n = 0; n < kRuns; ++n) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(environment(QStringLiteral("many123")));
        runs.back()->setStandardInputFile(QProcess::nullDevice());
        runs.back()->start(kKelo, {"take", "1", "--wait", "--json", "--release-after"});
    }
    QSet<QString> numbers;
    for (auto& run : runs) {
        // Each run gets up to 240 s, because twenty runs compete for the same service.
        QVERIFY(run->waitForFinished(240000));
        const QString err = QString::fromUtf8(run->readAllStandardError());
        QVERIFY2(run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0, qPrintable(err));
        const QString out = QString::fromUtf8(run->readAllStandardOutput());
        const QList<QJsonObject> events = eventsOf(out);
        // Each run must take, receive and release on its own; on a mismatch, its output and errors
        // are shown.
        QVERIFY2(kindsOf(events) == (QStringList{"number", "sms", "code", "released"}), qPrintable(out + err));
        numbers.insert(events[0].value(QStringLiteral("number")).toString());
    }
    // A set of twenty distinct numbers: no number was handed to two runs.
    QCOMPARE(numbers.size(), kRuns); // each its own
    // One sign-in for all: the service keeps only a few tokens of an account, and a client open at the same time
    // must keep its own.
    QFile log(service.database() + QStringLiteral(".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Counts " loginIn " in the service log next to the database; it must be there exactly once
    // for all twenty runs.
    QCOMPARE(log.readAll().count(" loginIn "), 1);
    THistoryStore store(clientDir + QStringLiteral("/history.db"));
    THistoryFilter all;
    // With limit -1, Search is expected to return every task, so all twenty show up in the
    // client's history.
    all.limit = -1;
    QCOMPARE(store.Search(all).size(), kRuns);
}

// Each row gives LANG, an optional language line for client.cfg, and whether English is expected.
// The en_* locales, C and POSIX give English, while zh_CN, zh_TW and de_DE give the Chinese text.
// A language line in client.cfg overrides LANG in both directions, as the last three rows show.
void TestKelo::language_data() {
    QTest::addColumn<QString>("lang");    // LANG, with LC_ALL and LC_MESSAGES unset
    QTest::addColumn<QString>("setting"); // the key language of client.cfg; empty: none
    QTest::addColumn<bool>("english");
    QTest::newRow("American") << "en_US.UTF-8"
                              << "auto" << true;
    QTest::newRow("British, no key") << "en_GB.UTF-8"
                                     << "" << true;
    QTest::newRow("C, as scripts run") << "C"
                                       << "" << true;
    QTest::newRow("POSIX") << "POSIX"
                           << "auto" << true;
    QTest::newRow("Chinese") << "zh_CN.UTF-8"
                             << "auto" << false;
    QTest::newRow("Taiwan") << "zh_TW.UTF-8"
                            << "" << false;
    QTest::newRow("German, as the client") << "de_DE.UTF-8"
                                           << "auto" << false;
    QTest::newRow("Chinese set on C") << "C"
                                      << "zh_CN" << false;
    QTest::newRow("Chinese set on an English desktop") << "en_US.UTF-8"
                                                       << "zh_CN" << false;
    QTest::newRow("English set on a Chinese desktop") << "zh_CN.UTF-8"
                                                      << "en" << true;
}

void TestKelo::language() {
    // kelo's own words (a usage error) and the client's words it passes on (the service out of reach), in one
    // language; the JSON keys and event words stay as they are.
    QFETCH(QString, lang);
    QFETCH(QString, setting);
    QFETCH(bool, english);
    // A port that refuses connections, so the balance run below ends with the client's "cannot
    // reach" message.
    RefusingPort refusing;
    QVERIFY(refusing.port);
    writeConfig(QStringLiteral("127.0.0.1:%1").arg(refusing.port));
    // An empty setting means no language line at all, as opposed to "auto".
    if (!setting.isEmpty()) {
        QFile file(clientDir + QStringLiteral("/client.cfg"));
        QVERIFY(file.open(QIODevice::Append));
        file.write(QStringLiteral("language=%1\r\n").arg(setting).toLatin1());
    }
    // Overrides the "C" that environment() sets with the row's LANG and returns standard error and
    // standard output together. No exit status is checked.
    const auto run = [&](const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LANG"), lang);
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(kKelo, args);
        process.waitForFinished(120000);
        return QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    };
    const QString usage = run({"fly"});
    // The usage error comes from kelo itself, in the expected language.
    QVERIFY2(usage.contains(english ? QStringLiteral("unknown command 'fly'") : QStringLiteral("未知命令“fly”")),
             qPrintable(usage));
    const QString unreachable = run({"balance", "--json"});
    // The network error comes from the client's words, which kelo passes on, in the same language.
    QVERIFY2(
        unreachable.contains(english ? QStringLiteral("Cannot reach the server") : QStringLiteral("无法连接服务器")),
        qPrintable(unreachable));
    // The JSON event word "error" stays in English in every language.
    QVERIFY2(unreachable.contains(QStringLiteral("\"event\":\"error\"")), qPrintable(unreachable));
}

namespace {

// kelo copied into a folder of a test's own, as a portable copy beside its client or alone; run there without
// KELO_CLIENT_DIR, in a HOME and XDG folders of the test's own.
struct Placed {
    // Copies the kelo program into root/bin and runs it from there.
    explicit Placed(const QString& root) : root(root) {
        QDir().mkpath(root + QStringLiteral("/bin"));
        // QFile::copy does not overwrite an existing file; findsTheClient checks afterwards that
        // the copy is executable.
        QFile::copy(kKelo, program());
    }
    QString program() const { return root + QStringLiteral("/bin/kelo"); }
    // Removes KELO_CLIENT_DIR, so kelo has to find the client folder on its own. The XDG variables
    // are removed too, so their default paths fall under HOME, which is root: for example
    // root/.config and root/.local/state.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KELO_CLIENT_DIR"));
        env.remove(QStringLiteral("KELO_PASSWORD"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(root));
        for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            env.remove(QString::fromLatin1(name));
        return env;
    }
    // The settings file kelo reads, as it names it when the account is missing.
    QString settingsUsed() const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program(), {QStringLiteral("balance")});
        if (!process.waitForFinished(120000) || process.exitCode() != 1)
            return QStringLiteral("(no answer)");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        static const QRegularExpression settings(QStringLiteral("\\(settings: (.*)\\)"));
        return settings.match(err).captured(1);
    }
    QString root;
};

// Creates the parent folders first. If the file cannot be opened, nothing is written and nothing
// is reported.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

void TestKelo::findsTheClient_data() {
    QTest::addColumn<bool>("besideConfigured"); // a client.cfg beside kelo
    QTest::addColumn<QString>("recorded");      // what the last client recorded: client, gone, installed or none
    QTest::addColumn<QString>("used");          // the settings kelo reads, under the test's root
    QTest::newRow("the client that ran last") << false << "client"
                                              << "client/client.cfg";
    QTest::newRow("a configured client beside kelo first") << true << "client"
                                                           << "bin/client.cfg";
    QTest::newRow("recorded folder gone") << false << "gone"
                                          << "bin/client.cfg";
    QTest::newRow("nothing recorded") << false << "none"
                                      << "bin/client.cfg";
    QTest::newRow("an installed client: its XDG folders") << false << "installed"
                                                          << ".config/kelo/client.cfg";
}

void TestKelo::findsTheClient() {
    QFETCH(bool, besideConfigured);
    QFETCH(QString, recorded);
    QFETCH(QString, used);
    const QString root = home->path();
    const Placed kelo(root);
    QVERIFY(QFileInfo(kelo.program()).isExecutable());
    // hosts without user=, so kelo stops with status 1 and names the file it read.
    const QByteArray config = "[config]\r\nhosts=127.0.0.1:9\r\n"; // no account: kelo names the file and ends
    if (besideConfigured)
        writeFile(root + QStringLiteral("/bin/client.cfg"), config);
    QString dir;
    // A recorded client folder with its own client.cfg.
    if (recorded == QLatin1String("client")) {
        dir = root + QStringLiteral("/client");
        writeFile(dir + QStringLiteral("/client.cfg"), config);
    } else if (recorded == QLatin1String("gone")) {
        // The recorded folder is never created.
        dir = root + QStringLiteral("/gone");
    } else if (recorded == QLatin1String("installed")) {
        // Its menu entry where the install rules put it; root may write anywhere, so the entry tells.
        dir = root + QStringLiteral("/usr/libexec/kelo");
        writeFile(dir + QStringLiteral("/kelo-client"), "");
        // InstalledMarker is resolved relative to the client folder and then cleaned, so ".."
        // parts are folded away.
        writeFile(QDir::cleanPath(dir + u'/' + InstalledMarker()), "");
        writeFile(root + QStringLiteral("/.config/kelo/client.cfg"), config);
    }
    // Writes the record at the path kelo derives from HOME; with "none", no record is written.
    if (!dir.isEmpty())
        QVERIFY(RecordRunningClient(ClientRecordPath(root, QString()), dir));
    // The reported path must match the row's expectation exactly.
    QCOMPARE(kelo.settingsUsed(), root + u'/' + used);
}

void TestKelo::findsTheClientThatRan() {
    // The real client, started from a copy of its own as ./run.sh starts it, tells kelo where it is.
    const QString root = home->path();
    const Placed kelo(root);
    const QString dir = root + QStringLiteral("/demo/client");
    QVERIFY(QDir().mkpath(dir));
    // The real client program, copied into a folder of its own.
    QVERIFY(QFile::copy(QStringLiteral(KELO_CLIENT), dir + QStringLiteral("/kelo-client")));
    writeFile(dir + QStringLiteral("/client.cfg"), "[config]\r\nhosts=127.0.0.1:9\r\n");
    QProcess client;
    QProcessEnvironment env = kelo.environment();
    // The offscreen platform lets the client start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.start(dir + QStringLiteral("/kelo-client"), {});
    QVERIFY(client.waitForStarted(60000));
    const QString record = ClientRecordPath(root, QString());
    // With XDG_STATE_HOME unset, the record lives under root/.local/state.
    QCOMPARE(record, root + QStringLiteral("/.local/state/kelo/client-folder"));
    // The client writes the record after starting, so this is polled. The recorded folder ends
    // with "/".
    QTRY_COMPARE_WITH_TIMEOUT(RecordedClient(record), dir + u'/', 60000);
    ::kill(static_cast<pid_t>(client.processId()), SIGTERM);
    if (!client.waitForFinished(60000))
        client.kill();
    client.waitForFinished();
    // kelo now reads the client.cfg of the folder the running client recorded.
    QCOMPARE(kelo.settingsUsed(), dir + QStringLiteral("/client.cfg"));
}

// The history window in takenNumbersShowInClientHistory needs a QApplication; QTEST_MAIN provides
// one when the widgets module is linked.
QTEST_MAIN(TestKelo)
#include "tst_kelo.moc"
