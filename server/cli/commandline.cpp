/*
 * Parses the service's command line and runs one of five commands: serve, adduser, sms, keygen and
 * publish. Each command builds its options, checks every argument, and only then opens and
 * prepares the database, so a rejected argument never touches the database. Bad arguments are
 * thrown as UsageError through usage and turned into exit code 2 in RunCommandLine, and any other
 * exception becomes 1. serve fills a ServiceConfig, blocks the stop signals, binds every listener
 * before it starts any, then waits for SIGINT or SIGTERM and stops the listeners.
 */
#include "commandline.h"

#include "accounts.h"
#include "database.h"
#include "demodata.h"
#include "httpservice.h"
#include "leases.h"
#include "minisign.h"
#include "money.h"
#include "options.h"
#include "publisher.h"
#include "releases.h"
#include "schema.h"
#include "secrets.h"
#include "serviceconfig.h"
#include "versions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <csignal>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

constexpr char kUsage[] =
    "usage: kelo-service serve --db PATH [--listen HOST:PORT ...] [--demo] [--allow-topup] [--sms-delay MIN[-MAX]]\n"
    "                          [--sms-repeat SECONDS] [--send-delay SECONDS] [--packages DIR] [--ticketkey KEY]\n"
    "                          [--public-url URL] [--log PATH] [--tls-cert FILE --tls-key FILE]\n"
    "       kelo-service adduser --db PATH --user U --password P [--balance X] [--max N] [--locked]\n"
    "       kelo-service sms --db PATH --mobile M --text TEXT\n"
    "       kelo-service keygen --dir DIR\n"
    "       kelo-service publish --db PATH --packages DIR --key PATH --version V --player FILE [--updater FILE]\n"
    "       kelo-service --help | --version\n"
    "\n"
    "serve --tls-cert FILE --tls-key FILE serves HTTPS only, with that PEM certificate (its chain after it) and\n"
    "key; the package addresses then start with https:// unless --public-url says otherwise.\n"
    "serve --demo writes the demo data into an empty database and, like --allow-topup, lets an account add money\n"
    "to itself on the account page /User/money.aspx; never give either to a service with real accounts.\n";

// Throwing lets any check, however deep, end the command; RunCommandLine catches it and exits with
// 2.
[[noreturn]] void usage(const QString& message) {
    throw UsageError(message.toStdString());
}

// The database file may be new, but its folder must be there: a wrong path should not scatter folders.
QString databasePath(const Options& options, bool mustExist) {
    const QString path = options.required("db");
    const QFileInfo info(path);
    // Only sms demands an existing file, since it needs a lease already stored; the other commands
    // may start a new database.
    if (mustExist && !info.isFile())
        usage(QStringLiteral("--db: no database at %1").arg(path));
    if (!info.absoluteDir().exists())
        usage(QStringLiteral("--db: the folder %1 does not exist").arg(info.absolutePath()));
    return path;
}

// One of the PEM files of --tls-cert and --tls-key, which come together.
QByteArray pemFile(const Options& options, const char* name) {
    const QString path = options.required(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        usage(QStringLiteral("--%1: cannot read %2").arg(QString::fromLatin1(name), path));
    // At most 1 MiB is read. The test only looks for a PEM header, so a file that does not parse
    // still passes here.
    const QByteArray pem = file.read(1024 * 1024);
    if (!pem.contains("-----BEGIN "))
        usage(QStringLiteral("--%1: %2 is not a PEM file").arg(QString::fromLatin1(name), path));
    return pem;
}

std::unique_ptr<Database> openDatabase(const QString& path) {
    // Every command that opens the database prepares the schema first, so a new file is ready
    // before it is used.
    auto db = std::make_unique<Database>(path);
    PrepareSchema(*db);
    return db;
}

int serve(const QStringList& args) {
    const Options options({{"db", true, false},
                           {"listen", true, true},
                           {"demo", false, false},
                           {"allow-topup", false, false},
                           {"sms-delay", true, false},
                           {"sms-repeat", true, false},
                           {"send-delay", true, false},
                           {"packages", true, false},
                           {"ticketkey", true, false},
                           {"public-url", true, false},
                           {"log", true, false},
                           {"tls-cert", true, false},
                           {"tls-key", true, false}},
                          args);
    const QString dbPath = databasePath(options, false);
    ServiceConfig config;
    if (const auto url = options.value("public-url")) {
        // Accepts a scheme, a host of letters, digits, dots and hyphens or a bracketed IPv6
        // address, an optional port of up to five digits and an optional trailing slash, but no
        // path.
        static const QRegularExpression pattern(QStringLiteral("^https?://[A-Za-z0-9.\\-]+(:\\d{1,5})?/?$|"
                                                               "^https?://\\[[0-9A-Fa-f:.]+\\](:\\d{1,5})?/?$"));
        if (!pattern.match(*url).hasMatch())
            usage(QStringLiteral("--public-url must be http(s)://HOST[:PORT]/, not \"%1\"").arg(*url));
        // The address always ends in a slash, so HOST:PORT becomes HOST:PORT/.
        config.publicUrl = url->endsWith(u'/') ? *url : *url + u'/';
    }
    // --demo implies top-up, since the demo accounts need it.
    config.allowTopUp = options.flag("demo") || options.flag("allow-topup");
    // By default the log sits beside the database: a database at svc.db logs to svc.db.log.
    config.logPath = options.value("log").value_or(dbPath + QStringLiteral(".log"));
    if (const auto delay = options.value("sms-delay"))
        std::tie(config.smsDelayMinSec, config.smsDelayMaxSec) = RangeOption(*delay, "sms-delay");
    if (const auto repeat = options.value("sms-repeat"))
        config.smsRepeatSec = IntegerOption(*repeat, "sms-repeat", 0, 3600);
    if (const auto send = options.value("send-delay"))
        config.sendDelaySec = IntegerOption(*send, "send-delay", 0, 3600);
    if (const auto packages = options.value("packages")) {
        if (packages->isEmpty())
            usage(QStringLiteral("--packages must not be empty"));
        config.packagesDir = *packages;
    }
    if (const auto key = options.value("ticketkey")) {
        // The limit counts UTF-8 bytes, not characters: four CJK characters take 12 bytes and are
        // refused.
        if (key->isEmpty() || key->toUtf8().size() > 8)
            usage(QStringLiteral("--ticketkey must be 1 to 8 bytes"));
        config.ticketKey = key->toUtf8();
    }
    // Either option calls for both, because pemFile requires each name: --tls-cert alone ends with
    // a usage error about --tls-key.
    if (options.value("tls-cert") || options.value("tls-key")) {
        config.tlsCertificate = pemFile(options, "tls-cert");
        config.tlsKey = pemFile(options, "tls-key");
    }
    std::vector<std::pair<std::string, int>> listens;
    for (const QString& listen : options.values("listen"))
        listens.push_back(ListenOption(listen));
    // Without --listen the service listens on the loopback address only, port 8080.
    if (listens.empty())
        listens.emplace_back("127.0.0.1", 8080);

    // Signals are taken by sigwait below; blocked before any thread starts, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up while its answer is being written must not end the service.
    std::signal(SIGPIPE, SIG_IGN);

    const std::unique_ptr<Database> db = openDatabase(dbPath);
    // The message is printed only when demo data was actually written, which requires an empty
    // database.
    if (options.flag("demo") && DemoData::FillIfEmpty(*db, config.clock()))
        std::cerr << "kelo-service: demo data written (user demo, password demo123)" << std::endl;
    KeloService service(*db, config);
    std::vector<std::unique_ptr<Listener>> listeners;
    for (const auto& [host, port] : listens) {
        auto listener = std::make_unique<Listener>(service);
        // A negative result ends the command before any listener serves; any other result is the
        // port that is printed and put into the public address.
        const int bound = listener->Bind(host, port);
        if (bound < 0) {
            std::cerr << "kelo-service: cannot listen on " << host << ':' << port << std::endl;
            return kFailed;
        }
        // IPv6 hosts are bracketed so the port stays unambiguous: ::1 on port 8080 shows as
        // [::1]:8080.
        const std::string shown = host.find(':') != std::string::npos ? '[' + host + ']' : host;
        std::cout << "listening on " << shown << ':' << bound << std::endl;
        // Package addresses go out on the first listener unless told otherwise; never from a request's Host.
        if (config.publicUrl.isEmpty()) {
            const QString scheme = config.tlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
            config.publicUrl = QStringLiteral("%1://%2:%3/").arg(scheme, QString::fromStdString(shown)).arg(bound);
        }
        listeners.push_back(std::move(listener));
    }
    // Starting waits until every bind has succeeded, so a failed bind leaves nothing serving.
    for (auto& listener : listeners) {
        if (!listener->Start()) {
            std::cerr << "kelo-service: cannot start serving"
                      << (config.tlsCertificate.isEmpty() ? "" : " (is the certificate of --tls-cert the key's?)")
                      << std::endl;
            return kFailed;
        }
    }
    int signal = 0;
    // Blocks until SIGINT or SIGTERM arrives. Because both are blocked in every thread, they end
    // up here and do not kill the process.
    sigwait(&stopSignals, &signal);
    for (auto& listener : listeners)
        listener->Stop();
    return kDone;
}

int addUser(const QStringList& args) {
    const Options options({{"db", true, false},
                           {"user", true, false},
                           {"password", true, false},
                           {"balance", true, false},
                           {"max", true, false},
                           {"locked", false, false}},
                          args);
    const QString dbPath = databasePath(options, false);
    NewAccount account;
    account.name = options.required("user");
    account.password = options.required("password");
    // Each check returns an empty text when the value is acceptable; otherwise that text becomes
    // the usage message.
    if (const QString problem = Accounts::NameProblem(account.name); !problem.isEmpty())
        usage(QStringLiteral("--user: ") + problem);
    if (const QString problem = Accounts::PasswordProblem(account.password); !problem.isEmpty())
        usage(QStringLiteral("--password: ") + problem);
    if (const auto balance = options.value("balance")) {
        // A negative result means the amount could not be parsed, so negative amounts are refused
        // as well.
        account.balance = ParseMoney(*balance);
        if (account.balance < 0)
            usage(QStringLiteral("--balance must be an amount like 100 or 12.50, not \"%1\"").arg(*balance));
    }
    if (const auto most = options.value("max"))
        account.maxNumbers = IntegerOption(*most, "max", 0, 1000);
    account.locked = options.flag("locked");

    const std::unique_ptr<Database> db = openDatabase(dbPath);
    const QString hash = HashPassword(account.password);
    Transaction tx(*db);
    // A result of 0 means the name is taken, and the command returns without committing.
    if (Accounts::Create(*db, account, hash, WallClock()()) == 0) {
        std::cerr << "kelo-service: the user " << account.name.toStdString() << " exists already" << std::endl;
        return kFailed;
    }
    tx.commit();
    std::cout << "user " << account.name.toStdString() << " added" << std::endl;
    return kDone;
}

int sms(const QStringList& args) {
    const Options options({{"db", true, false}, {"mobile", true, false}, {"text", true, false}}, args);
    const QString dbPath = databasePath(options, true);
    const QString mobile = options.required("mobile");
    const QString text = options.required("text");
    if (!IsPhoneNumber(mobile))
        usage(QStringLiteral("--mobile must be a phone number of digits, not \"%1\"").arg(mobile));
    // The length is counted in UTF-16 code units.
    if (text.size() > 500)
        usage(QStringLiteral("--text is longer than 500 characters"));

    const std::unique_ptr<Database> db = openDatabase(dbPath);
    Transaction tx(*db);
    // The lease is looked up and the SMS added in one transaction, so both see the same state.
    const std::optional<Lease> lease = Leases::OpenLeaseOfNumber(*db, mobile);
    if (!lease) {
        std::cerr << "kelo-service: the number " << mobile.toStdString() << " is not leased now" << std::endl;
        return kFailed;
    }
    Leases::AddSms(*db, lease->id, text, WallClock()());
    tx.commit();
    std::cout << "SMS delivered to lease " << lease->id << std::endl;
    return kDone;
}

void writeKeyFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QSaveFile file(path);
    // Permissions are set on the temporary file before any content is written, so the secret key
    // is never readable by others. A short write also fails the whole file, and nothing replaces
    // the target unless commit succeeds.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) ||
        file.write(content) != content.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int keygen(const QStringList& args) {
    const Options options({{"dir", true, false}}, args);
    const QDir dir(options.required("dir"));
    const QString pub = dir.filePath(QStringLiteral("kelo.pub"));
    const QString key = dir.filePath(QStringLiteral("kelo.key"));
    // If either file already exists, nothing is written, so a key pair is never half replaced.
    if (QFileInfo::exists(pub) || QFileInfo::exists(key)) {
        std::cerr << "kelo-service: " << dir.path().toStdString() << " already holds a key pair; not overwritten"
                  << std::endl;
        return kFailed;
    }
    // Creates missing parent folders too and succeeds when the folder already exists.
    if (!QDir().mkpath(dir.path())) {
        std::cerr << "kelo-service: cannot create " << dir.path().toStdString() << std::endl;
        return kFailed;
    }
    const MinisignKey pair = MinisignKey::Generate();
    // The secret key is readable by its owner only; the public key is readable by everyone.
    writeKeyFile(key, pair.SecretKeyFile(), QFile::ReadOwner | QFile::WriteOwner);
    writeKeyFile(pub, pair.PublicKeyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::cout << "public key " << pair.PublicKeyLine().toStdString() << std::endl;
    return kDone;
}

int publish(const QStringList& args) {
    const Options options({{"db", true, false},
                           {"packages", true, false},
                           {"key", true, false},
                           {"version", true, false},
                           {"player", true, false},
                           {"updater", true, false}},
                          args);
    const QString dbPath = databasePath(options, false);
    PublishJob job;
    job.packagesDir = options.required("packages");
    job.version = options.required("version");
    job.playerPath = options.required("player");
    job.updaterPath = options.value("updater").value_or(QString());
    if (!IsVersion(job.version))
        usage(QStringLiteral("--version must be numbers joined by points, like 1.184, not \"%1\"").arg(job.version));
    // The updater is optional, so an empty path is skipped; a check returns an empty text when the
    // package is acceptable.
    for (const QString& package : {job.playerPath, job.updaterPath}) {
        if (const QString problem = package.isEmpty() ? QString() : PackageProblem(package); !problem.isEmpty())
            usage(problem);
    }
    // Only the bare file names are compared, so the same name in two different folders is still
    // refused.
    if (!job.updaterPath.isEmpty() && QFileInfo(job.updaterPath).fileName() == QFileInfo(job.playerPath).fileName())
        usage(QStringLiteral("the player and updater packages need different file names"));
    const QString keyPath = options.required("key");
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        usage(QStringLiteral("--key: cannot read %1").arg(keyPath));
    try {
        // At most 64 KiB is read, and a key that does not parse becomes a usage error with exit
        // code 2.
        job.key = MinisignKey::FromSecretKeyFile(keyFile.read(64 * 1024));
    } catch (const MinisignError& e) {
        usage(QStringLiteral("--key: %1").arg(QString::fromStdString(e.what())));
    }

    const std::unique_ptr<Database> db = openDatabase(dbPath);
    PublishRelease(*db, job, WallClock()());
    std::cout << "published " << job.version.toStdString() << std::endl;
    return kDone;
}

} // namespace

// The arguments are decoded from the local 8-bit encoding. The first argument names the command
// and the rest go to it.
int RunCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // Help and version are answered before secrets are set up and outside the try block.
    if (command == u"--help" || command == u"help") {
        std::cout << kUsage;
        return kDone;
    }
    if (command == u"--version") {
        std::cout << "kelo-service " << KELO_PROJECT_VERSION << std::endl;
        return kDone;
    }
    try {
        InitSecrets();
        if (command == u"serve")
            return serve(args);
        if (command == u"adduser")
            return addUser(args);
        if (command == u"sms")
            return sms(args);
        if (command == u"keygen")
            return keygen(args);
        if (command == u"publish")
            return publish(args);
        // usage throws, so control always leaves through a return or one of the catch blocks
        // below.
        usage(command.isEmpty() ? QStringLiteral("no command given (serve, adduser, sms, keygen or publish)")
                                : QStringLiteral("unknown command %1").arg(command));
    } catch (const UsageError& e) {
        std::cerr << "kelo-service: " << e.what() << std::endl;
        return kBadArguments;
    } catch (const std::exception& e) {
        std::cerr << "kelo-service: " << e.what() << std::endl;
        return kFailed;
    }
}
