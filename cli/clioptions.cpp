#include "clioptions.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>

namespace {

struct TCommand {
    const char* name;
    const char* args;    // the positional part of its synopsis
    const char* summary; // one line
};

const TCommand kCommands[] = {
    {"login", "[--user NAME]", "sign in and keep the account for later commands"},
    {"balance", "", "the account's name, balance and limits"},
    {"projects", "[--search TEXT] [--favourites] [--page N]", "id, name, price and type of the projects"},
    {"take", "PROJECT [--count N] [--number NUMBER] [--carrier C] [--wait] [--timeout S] [--release-after] [--keep]",
     "take 1-10 numbers of a project (by id or exact name); with --wait, wait for their codes"},
    {"wait", "NUMBER... [--timeout S] [--release-after] [--keep]", "wait for the codes of numbers already taken"},
    {"release", "NUMBER...|--all", "release numbers"},
    {"blacklist", "NUMBER...", "put numbers on the account's blacklist (and release them)"},
    {"send", "NUMBER --to RECIPIENT --text TEXT [--wait]",
     "send an SMS from a number held; --wait follows its delivery"},
    {"history", "[--search TEXT] [--since DATE] [--json|--csv]", "the numbers, SMS and codes kept in history.db"},
};

const char* const kCarriers[] = {"any", "telecom", "mobile", "unicom", "virtual"};
const char* const kCarriersChinese[] = {"不限", "电信", "移动", "联通", "170虚拟运营商"};

const TCommand* findCommand(const QString& name) {
    for (const TCommand& c : kCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString exitStatusText() {
    return QStringLiteral("Exit status:\n"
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
    QString text = QStringLiteral("Usage: kelo [--json] [--client-dir DIR] COMMAND [ARGS]\n\n"
                                  "Takes numbers of the SMS verification-code service and waits for their codes, with "
                                  "the client's settings\n(client.cfg), secret store and history (history.db).\n\n"
                                  "Commands:\n");
    for (const TCommand& c : kCommands)
        text +=
            QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(c.name).leftJustified(10), QLatin1String(c.summary));
    text += QStringLiteral(
        "\nOptions of every command:\n"
        "  --json             one JSON object per line and event (number, sms, code, released, sent, delivered,\n"
        "                     error), each with number, project and time\n"
        "  --client-dir DIR   the client folder whose client.cfg and history.db to use (also KELO_CLIENT_DIR);\n"
        "                     by default the client's own beside kelo, or ~/.config/kelo for an installed one\n"
        "  -h, --help         this help; `kelo COMMAND --help` for one command\n"
        "  --version          the version\n\n"
        "The password comes from KELO_PASSWORD, the desktop's secret store (kept there by `kelo login`), or a\n"
        "prompt without echo on a terminal; it is never printed and never taken from the command line.\n"
        "Progress goes to standard error, and only on a terminal.\n\n");
    return text + exitStatusText();
}

bool setCarrier(const QString& value, int& carrier) {
    bool number = false;
    const int n = value.toInt(&number);
    if (number) {
        carrier = n;
        return n >= 0 && n <= 4;
    }
    for (int i = 0; i < 5; ++i) {
        if (value.compare(QLatin1String(kCarriers[i]), Qt::CaseInsensitive) == 0 ||
            value == QString::fromUtf8(kCarriersChinese[i])) {
            carrier = i;
            return true;
        }
    }
    return false;
}

bool isNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    return digits.match(text).hasMatch();
}

// A date ("2026-12-01") at the start of that local day, or a date and time ("2026-12-01T08:00", with or without
// seconds and offset).
bool readSince(const QString& text, qint64& ms) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) {
        ms = date.startOfDay().toMSecsSinceEpoch();
        return true;
    }
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return false;
    ms = at.toMSecsSinceEpoch();
    return true;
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
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption clientDir(QStringLiteral("client-dir"), QString(), QStringLiteral("DIR"));
    parser.addOptions({json, help, version, clientDir});

    // The command's own options, known once the command is: every option is known to the first reading, so that
    // the command can be found among them wherever the global ones stand.
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption search(QStringLiteral("search"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption favourites(QStringLiteral("favourites"));
    const QCommandLineOption page(QStringLiteral("page"), QString(), QStringLiteral("N"));
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption number(QStringLiteral("number"), QString(), QStringLiteral("NUMBER"));
    const QCommandLineOption carrier(QStringLiteral("carrier"), QString(), QStringLiteral("C"));
    const QCommandLineOption wait(QStringLiteral("wait"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("S"));
    const QCommandLineOption releaseAfter(QStringLiteral("release-after"));
    const QCommandLineOption keep(QStringLiteral("keep"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("RECIPIENT"));
    const QCommandLineOption text(QStringLiteral("text"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption since(QStringLiteral("since"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    struct TOwned {
        const QCommandLineOption* option;
        QStringList commands;
    };
    const TOwned owned[] = {
        {&user, {"login"}},
        {&search, {"projects", "history"}},
        {&favourites, {"projects"}},
        {&page, {"projects"}},
        {&count, {"take"}},
        {&number, {"take"}},
        {&carrier, {"take"}},
        {&wait, {"take", "send"}},
        {&timeout, {"take", "wait", "send"}},
        {&releaseAfter, {"take", "wait"}},
        {&keep, {"take", "wait"}},
        {&all, {"release"}},
        {&to, {"send"}},
        {&text, {"send"}},
        {&since, {"history"}},
        {&csv, {"history"}},
    };
    for (const TOwned& o : owned)
        parser.addOption(*o.option);
    parser.addPositionalArgument(QStringLiteral("command"), QString());

    const bool parsed = parser.parse(arguments);
    const QStringList positional = parser.positionalArguments();
    options.command = positional.isEmpty() ? QString() : positional.first();
    const TCommand* command = findCommand(options.command);
    const QString who = command ? QStringLiteral("kelo ") + options.command : QStringLiteral("kelo");
    auto synopsis = [&] {
        return QStringLiteral("usage: kelo %1 %2").arg(options.command, QLatin1String(command->args)).trimmed();
    };
    auto usage = [&](const QString& what) {
        message = QStringLiteral("%1: %2\n").arg(who, what);
        if (command)
            message += synopsis() + u'\n';
        message += QStringLiteral("See `%1 --help`.\n").arg(who);
        return TParseResult::Usage;
    };
    if (parser.isSet(version) && parsed)
        return TParseResult::Version;
    if (parser.isSet(help) && parsed) {
        message = command ? QStringLiteral("Usage: ") + synopsis().mid(7) +
                                QStringLiteral("\n\n%1.\n\n").arg(QLatin1String(command->summary)) + exitStatusText()
                          : mainHelp();
        return TParseResult::Help;
    }
    if (options.command.isEmpty() && parsed)
        return usage(QStringLiteral("a command is needed: ") + CliCommands().join(QStringLiteral(", ")));
    if (!command)
        return usage(options.command.isEmpty() ? parser.errorText()
                                               : QStringLiteral("unknown command '%1'; the commands are %2")
                                                     .arg(options.command, CliCommands().join(QStringLiteral(", "))));
    if (!parsed)
        return usage(parser.errorText());
    for (const TOwned& o : owned) {
        if (parser.isSet(*o.option) && !o.commands.contains(options.command))
            return usage(QStringLiteral("--%1 is not an option of %2").arg(o.option->names().last(), options.command));
    }

    options.targets = positional.mid(1);
    options.json = parser.isSet(json);
    options.clientDir = parser.value(clientDir);
    options.user = parser.value(user);
    options.search = parser.value(search);
    options.favourites = parser.isSet(favourites);
    options.wait = parser.isSet(wait);
    options.releaseAfter = parser.isSet(releaseAfter);
    options.keep = parser.isSet(keep);
    options.all = parser.isSet(all);
    options.to = parser.value(to);
    options.text = parser.value(text);
    options.csv = parser.isSet(csv);
    options.number = parser.value(number);

    const QString& name = options.command;
    const qsizetype targets = options.targets.size();
    if ((name == QLatin1String("login") || name == QLatin1String("balance") || name == QLatin1String("projects") ||
         name == QLatin1String("history")) &&
        targets > 0)
        return usage(QStringLiteral("unexpected argument '%1'").arg(options.targets.first()));
    if (name == QLatin1String("login") && parser.isSet(user) && options.user.trimmed().isEmpty())
        return usage(QStringLiteral("--user needs a name"));
    if (parser.isSet(page)) {
        bool ok = false;
        options.page = parser.value(page).toInt(&ok);
        if (!ok || options.page < 1)
            return usage(QStringLiteral("--page must be a page number from 1"));
    }
    if (name == QLatin1String("take")) {
        if (targets != 1)
            return usage(targets == 0 ? QStringLiteral("PROJECT is needed: a project id or its exact name")
                                      : QStringLiteral("one PROJECT only; --count takes more numbers"));
        if (parser.isSet(count)) {
            bool ok = false;
            options.count = parser.value(count).toInt(&ok);
            if (!ok || options.count < 1 || options.count > 10)
                return usage(QStringLiteral("--count must be 1 to 10"));
            if (!options.number.isEmpty() && options.count != 1)
                return usage(QStringLiteral("--number takes one named number: leave out --count"));
        }
        if (parser.isSet(number) && !isNumber(options.number))
            return usage(QStringLiteral("--number must be a phone number of 11 digits"));
        if (parser.isSet(carrier) && !setCarrier(parser.value(carrier), options.carrier))
            return usage(QStringLiteral("--carrier must be any, telecom, mobile, unicom or virtual (or 0 to 4)"));
        if (options.releaseAfter && !options.wait)
            return usage(QStringLiteral("--release-after needs --wait"));
    }
    if (parser.isSet(timeout)) {
        bool ok = false;
        options.timeoutS = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutS < 1 || options.timeoutS > 3600)
            return usage(QStringLiteral("--timeout must be a number of seconds from 1 to 3600"));
    }
    if (name == QLatin1String("wait") || name == QLatin1String("blacklist") || name == QLatin1String("send") ||
        (name == QLatin1String("release") && !options.all)) {
        if (targets == 0)
            return usage(name == QLatin1String("release") ? QStringLiteral("NUMBER... or --all is needed")
                                                          : QStringLiteral("NUMBER is needed"));
        for (const QString& n : options.targets) {
            if (!isNumber(n))
                return usage(QStringLiteral("'%1' is not a phone number of 11 digits").arg(n));
        }
    }
    if (name == QLatin1String("release") && options.all && targets > 0)
        return usage(QStringLiteral("either NUMBER... or --all"));
    if (name == QLatin1String("send")) {
        if (targets != 1)
            return usage(QStringLiteral("one NUMBER sends"));
        if (options.to.trimmed().isEmpty())
            return usage(QStringLiteral("--to RECIPIENT is needed"));
        if (options.text.isEmpty())
            return usage(QStringLiteral("--text TEXT is needed"));
    }
    if (name == QLatin1String("history")) {
        if (options.csv && options.json)
            return usage(QStringLiteral("either --json or --csv"));
        if (parser.isSet(since) && !readSince(parser.value(since), options.sinceMs))
            return usage(QStringLiteral("--since must be a date (2026-12-01) or a date and time (2026-12-01T08:00)"));
    }
    return TParseResult::Run;
}
