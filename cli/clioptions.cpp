#include "clioptions.h"

#include "clitr.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <variant>

namespace {

struct TCommand {
    const char* name;
    const char* args;    // the positional part of its synopsis
    const char* summary; // one line
};

const TCommand kCommands[] = {
    {"login", "[--user NAME]", QT_TRANSLATE_NOOP("kelo", "sign in and keep the account for later commands")},
    {"balance", "", QT_TRANSLATE_NOOP("kelo", "the account's name, balance and limits")},
    {"projects", "[--search TEXT] [--favourites] [--page N]",
     QT_TRANSLATE_NOOP("kelo", "id, name, price and type of the projects")},
    {"take", "PROJECT [--count N] [--number NUMBER] [--carrier C] [--wait] [--timeout S] [--release-after] [--keep]",
     QT_TRANSLATE_NOOP("kelo",
                       "take 1-10 numbers of a project (by id or exact name); with --wait, wait for their codes")},
    {"wait", "NUMBER... [--timeout S] [--release-after] [--keep]",
     QT_TRANSLATE_NOOP("kelo", "wait for the codes of numbers already taken")},
    {"release", "NUMBER...|--all", QT_TRANSLATE_NOOP("kelo", "release numbers")},
    {"blacklist", "NUMBER...", QT_TRANSLATE_NOOP("kelo", "put numbers on the account's blacklist (and release them)")},
    {"send", "NUMBER --to RECIPIENT --text TEXT [--wait]",
     QT_TRANSLATE_NOOP("kelo", "send an SMS from a number held; --wait follows its delivery")},
    {"history", "[--search TEXT] [--since DATE] [--json|--csv]",
     QT_TRANSLATE_NOOP("kelo", "the numbers, SMS and codes kept in history.db")},
};

const char* const kCarriers[] = {"any", "telecom", "mobile", "unicom", "virtual"};
const char* const kCarriersChinese[] = {"不限", "电信", "移动", "联通", "170虚拟运营商"};

bool isNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    return digits.match(text).hasMatch();
}

// The readers of the options whose values are checked; each says whether the value is one.
bool readUser(const QString& value, TCliOptions& o) {
    o.user = value.trimmed();
    return !o.user.isEmpty();
}

bool readPage(const QString& value, TCliOptions& o) {
    bool ok = false;
    o.page = value.toInt(&ok);
    return ok && o.page >= 1;
}

bool readCount(const QString& value, TCliOptions& o) {
    bool ok = false;
    o.count = value.toInt(&ok);
    return ok && o.count >= 1 && o.count <= 10;
}

bool readNumber(const QString& value, TCliOptions& o) {
    o.number = value;
    return isNumber(value);
}

bool readCarrier(const QString& value, TCliOptions& o) {
    bool number = false;
    const int n = value.toInt(&number);
    if (number) {
        o.carrier = n;
        return n >= 0 && n <= 4;
    }
    for (int i = 0; i < 5; ++i) {
        if (value.compare(QLatin1String(kCarriers[i]), Qt::CaseInsensitive) == 0 ||
            value == QString::fromUtf8(kCarriersChinese[i])) {
            o.carrier = i;
            return true;
        }
    }
    return false;
}

bool readTimeout(const QString& value, TCliOptions& o) {
    bool ok = false;
    o.timeoutS = value.toInt(&ok);
    return ok && o.timeoutS >= 1 && o.timeoutS <= 3600;
}

// A date ("2026-12-01") at the start of that local day, or a date and time ("2026-12-01T08:00", with or without
// seconds and offset).
bool readSince(const QString& value, TCliOptions& o) {
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid()) {
        o.sinceMs = date.startOfDay().toMSecsSinceEpoch();
        return true;
    }
    const QDateTime at = QDateTime::fromString(value, Qt::ISODate);
    if (!at.isValid())
        return false;
    o.sinceMs = at.toMSecsSinceEpoch();
    return true;
}

using TReader = bool (*)(const QString&, TCliOptions&);

// Every option once: its name, its value's name (none for a switch), the commands it belongs to (none: every
// command), and where it goes: a switch into a flag, a value as it stands or through its reader, which refuses
// what is not one with the message given.
struct TOption {
    const char* name;
    const char* value;
    QStringList commands;
    std::variant<bool TCliOptions::*, QString TCliOptions::*, TReader> member;
    const char* invalid = nullptr;
};

const TOption kOptions[] = {
    {"json", nullptr, {}, &TCliOptions::json},
    {"client-dir", "DIR", {}, &TCliOptions::clientDir},
    {"user", "NAME", {"login"}, readUser, QT_TRANSLATE_NOOP("kelo", "--user needs a name")},
    {"search", "TEXT", {"projects", "history"}, &TCliOptions::search},
    {"favourites", nullptr, {"projects"}, &TCliOptions::favourites},
    {"page", "N", {"projects"}, readPage, QT_TRANSLATE_NOOP("kelo", "--page must be a page number from 1")},
    {"count", "N", {"take"}, readCount, QT_TRANSLATE_NOOP("kelo", "--count must be 1 to 10")},
    {"number",
     "NUMBER",
     {"take"},
     readNumber,
     QT_TRANSLATE_NOOP("kelo", "--number must be a phone number of 11 digits")},
    {"carrier",
     "C",
     {"take"},
     readCarrier,
     QT_TRANSLATE_NOOP("kelo", "--carrier must be any, telecom, mobile, unicom or virtual (or 0 to 4)")},
    {"wait", nullptr, {"take", "send"}, &TCliOptions::wait},
    {"timeout",
     "S",
     {"take", "wait", "send"},
     readTimeout,
     QT_TRANSLATE_NOOP("kelo", "--timeout must be a number of seconds from 1 to 3600")},
    {"release-after", nullptr, {"take", "wait"}, &TCliOptions::releaseAfter},
    {"keep", nullptr, {"take", "wait"}, &TCliOptions::keep},
    {"all", nullptr, {"release"}, &TCliOptions::all},
    {"to", "RECIPIENT", {"send"}, &TCliOptions::to},
    {"text", "TEXT", {"send"}, &TCliOptions::text},
    {"since",
     "DATE",
     {"history"},
     readSince,
     QT_TRANSLATE_NOOP("kelo", "--since must be a date (2026-12-01) or a date and time (2026-12-01T08:00)")},
    {"csv", nullptr, {"history"}, &TCliOptions::csv},
};

const TCommand* findCommand(const QString& name) {
    for (const TCommand& c : kCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString exitStatusText() {
    return Kelo::tr("Exit status:\n"
                    "  0    every number got its code, or the command did what it says\n"
                    "  1    wrong usage\n"
                    "  2    the time limit was reached (numbers without a code are released)\n"
                    "  3    the sign-in was refused\n"
                    "  4    network, TLS or service failure (the reason on standard error)\n"
                    "  5    not enough balance, or over the account's limit of numbers\n"
                    "  130  interrupted by Ctrl+C, 143 by SIGTERM: the numbers this run took are released\n"
                    "       (unless --keep) and recorded; a second Ctrl+C ends at once\n");
}

QString mainHelp() {
    QString text = Kelo::tr("Usage: kelo [--json] [--client-dir DIR] COMMAND [ARGS]\n\n"
                            "Takes numbers of the SMS verification-code service and waits for their codes, with the "
                            "client's settings\n(client.cfg), secret store and history (history.db).\n\n"
                            "Commands:\n");
    for (const TCommand& c : kCommands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(c.name).leftJustified(10), Kelo::tr(c.summary));
    text +=
        Kelo::tr("\nOptions of every command:\n"
                 "  --json             one JSON object per line and event (number, sms, code, released, sent,\n"
                 "                     delivered, error), each with number, project and time\n"
                 "  --client-dir DIR   the client folder whose client.cfg and history.db to use (also\n"
                 "                     KELO_CLIENT_DIR); by default the client's beside kelo when its client.cfg\n"
                 "                     is there, else the client that ran last for this user (it notes its folder\n"
                 "                     in ~/.local/state/kelo), else kelo's own folder, or ~/.config/kelo and\n"
                 "                     ~/.local/share/kelo when installed\n"
                 "  -h, --help         this help; `kelo COMMAND --help` for one command\n"
                 "  --version          the version\n\n"
                 "The password comes from KELO_PASSWORD, the desktop's secret store (kept there by `kelo login`), or "
                 "a\nprompt without echo on a terminal; it is never printed and never taken from the command line.\n"
                 "Progress goes to standard error, and only on a terminal. The language is the key language of\n"
                 "client.cfg (en or zh_CN), else the locale's: English for en_* and C, Chinese for the others.\n\n");
    return text + exitStatusText();
}

} // namespace

QStringList CliCommands() {
    QStringList names;
    for (const TCommand& c : kCommands)
        names.append(QLatin1String(c.name));
    return names;
}

TParseResult ParseCliOptions(const QStringList& arguments, TCliOptions& options, QString& message) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({help, version});
    // Every option is known to the first reading, so that the command is found among them wherever the global ones
    // stand; which command an option belongs to is checked after.
    std::vector<QCommandLineOption> declared;
    declared.reserve(std::size(kOptions));
    for (const TOption& o : kOptions) {
        declared.emplace_back(QLatin1String(o.name), QString(), o.value ? QLatin1String(o.value) : QString());
        parser.addOption(declared.back());
    }
    parser.addPositionalArgument(QStringLiteral("command"), QString());

    const bool parsed = parser.parse(arguments);
    // Known whatever else is wrong: the language of the messages comes from that folder's settings.
    options.clientDir = parser.value(QStringLiteral("client-dir"));
    const QStringList positional = parser.positionalArguments();
    options.command = positional.isEmpty() ? QString() : positional.first();
    const TCommand* command = findCommand(options.command);
    const QString who = command ? QStringLiteral("kelo ") + options.command : QStringLiteral("kelo");
    auto synopsis = [&] {
        return QStringLiteral("kelo %1 %2").arg(options.command, QLatin1String(command->args)).trimmed();
    };
    auto usage = [&](const QString& what) {
        message = QStringLiteral("%1: %2\n").arg(who, what);
        if (command)
            message += Kelo::tr("usage: %1").arg(synopsis()) + u'\n';
        message += Kelo::tr("See `%1 --help`.").arg(who) + u'\n';
        return TParseResult::Usage;
    };
    if (parser.isSet(version) && parsed)
        return TParseResult::Version;
    if (parser.isSet(help) && parsed) {
        message = command ? Kelo::tr("Usage: %1").arg(synopsis()) +
                                QStringLiteral("\n\n%1.\n\n").arg(Kelo::tr(command->summary)) + exitStatusText()
                          : mainHelp();
        return TParseResult::Help;
    }
    if (options.command.isEmpty() && parsed)
        return usage(Kelo::tr("a command is needed: %1").arg(CliCommands().join(QStringLiteral(", "))));
    if (!command)
        return usage(options.command.isEmpty() ? parser.errorText()
                                               : Kelo::tr("unknown command '%1'; the commands are %2")
                                                     .arg(options.command, CliCommands().join(QStringLiteral(", "))));
    if (!parsed)
        return usage(parser.errorText());
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        const TOption& o = kOptions[i];
        if (!parser.isSet(declared[i]))
            continue;
        if (!o.commands.isEmpty() && !o.commands.contains(options.command))
            return usage(Kelo::tr("--%1 is not an option of %2").arg(QLatin1String(o.name), options.command));
        if (const auto* flag = std::get_if<bool TCliOptions::*>(&o.member))
            options.*(*flag) = true;
        else if (const auto* text = std::get_if<QString TCliOptions::*>(&o.member))
            options.*(*text) = parser.value(declared[i]);
        else if (!std::get<TReader>(o.member)(parser.value(declared[i]), options))
            return usage(Kelo::tr(o.invalid));
    }
    options.targets = positional.mid(1);

    const QString& name = options.command;
    const qsizetype targets = options.targets.size();
    if ((name == QLatin1String("login") || name == QLatin1String("balance") || name == QLatin1String("projects") ||
         name == QLatin1String("history")) &&
        targets > 0)
        return usage(Kelo::tr("unexpected argument '%1'").arg(options.targets.first()));
    if (name == QLatin1String("take")) {
        if (targets != 1)
            return usage(targets == 0 ? Kelo::tr("PROJECT is needed: a project id or its exact name")
                                      : Kelo::tr("one PROJECT only; --count takes more numbers"));
        if (!options.number.isEmpty() && options.count != 1)
            return usage(Kelo::tr("--number takes one named number: leave out --count"));
        if (options.releaseAfter && !options.wait)
            return usage(Kelo::tr("--release-after needs --wait"));
    }
    if (name == QLatin1String("wait") || name == QLatin1String("blacklist") || name == QLatin1String("send") ||
        (name == QLatin1String("release") && !options.all)) {
        if (targets == 0)
            return usage(name == QLatin1String("release") ? Kelo::tr("NUMBER... or --all is needed")
                                                          : Kelo::tr("NUMBER is needed"));
        for (const QString& n : options.targets) {
            if (!isNumber(n))
                return usage(Kelo::tr("'%1' is not a phone number of 11 digits").arg(n));
        }
    }
    if (name == QLatin1String("release") && options.all && targets > 0)
        return usage(Kelo::tr("either NUMBER... or --all"));
    if (name == QLatin1String("send")) {
        if (targets != 1)
            return usage(Kelo::tr("one NUMBER sends"));
        if (options.to.trimmed().isEmpty())
            return usage(Kelo::tr("--to RECIPIENT is needed"));
        if (options.text.isEmpty())
            return usage(Kelo::tr("--text TEXT is needed"));
    }
    if (name == QLatin1String("history") && options.csv && options.json)
        return usage(Kelo::tr("either --json or --csv"));
    return TParseResult::Run;
}
