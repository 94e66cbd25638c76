// kelo: the client's engine on the command line, for scripts.
#include "clilanguage.h"
#include "clioptions.h"
#include "kelocli.h"
#include "keyring/keyringplatform.h"
#include "settingsfile.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

// Runs one kelo command by parsing the arguments twice: first only to find the client folder whose
// client.cfg gives the language, then again once that language is loaded. Help and version print
// to stdout with the ok status, and usage errors to stderr; a real run installs the keyring
// platform and returns the status that Finished carries out of the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelo"));
    QCoreApplication::setApplicationVersion(ClientVersion());
    // The language first, from the settings of the client folder the command line names, so that even its
    // usage errors are told in it.
    TCliOptions named;
    QString message;
    ParseCliOptions(QCoreApplication::arguments(), named, message);
    const QString dir = NamedClientDir(named);
    // A named path that is not a folder reads no settings, so only the system locale is passed.
    const QString setting = dir.isEmpty() || QFileInfo(dir).isDir()
                                ? TSettingsFile(KeloClientFolders(dir).config + QStringLiteral("client.cfg")).Language()
                                : QString();
    LoadCliLanguage(ChooseCliLanguage(setting, QLocale::system().name()));
    TCliOptions options;
    switch (ParseCliOptions(QCoreApplication::arguments(), options, message)) {
    case TParseResult::Help:
        std::fputs(message.toUtf8().constData(), stdout);
        return kExitOk;
    case TParseResult::Version:
        std::printf("kelo %s\n", ClientVersion().toUtf8().constData());
        return kExitOk;
    case TParseResult::Usage:
        std::fputs(message.toUtf8().constData(), stderr);
        return kExitUsage;
    case TParseResult::Run:
        break;
    }
    KeyringPlatform platform;
    Platform::install(&platform);
    int status = kExitOk;
    {
        TKeloCli cli(options);
        QObject::connect(&cli, &TKeloCli::Finished, &app, [](int code) { QCoreApplication::exit(code); });
        // Queued so that Start runs inside exec, where the exit that Finished triggers can take
        // effect.
        QMetaObject::invokeMethod(&cli, &TKeloCli::Start, Qt::QueuedConnection);
        status = QCoreApplication::exec();
    }
    Platform::install(nullptr);
    return status;
}
