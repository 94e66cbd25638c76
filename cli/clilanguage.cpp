#include "clilanguage.h"

#include <QCoreApplication>
#include <QTranslator>

TCliLanguage ChooseCliLanguage(const QString& setting, const QString& localeName) {
    if (setting == QLatin1String("en"))
        return TCliLanguage::English;
    if (setting == QLatin1String("zh_CN"))
        return TCliLanguage::Chinese;
    const bool english = localeName == QLatin1String("C") || localeName == QLatin1String("POSIX") ||
                         localeName == QLatin1String("en") || localeName.startsWith(QLatin1String("en_")) ||
                         localeName.startsWith(QLatin1String("en-"));
    return english ? TCliLanguage::English : TCliLanguage::Chinese;
}

bool LoadCliLanguage(TCliLanguage language) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString file =
        language == TCliLanguage::English ? QStringLiteral("kelo_en.qm") : QStringLiteral("kelo_cli_zh_CN.qm");
    if (translator->load(file, QStringLiteral(":/kelo-i18n")) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
