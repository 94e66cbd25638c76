/*
 * Chooses and installs the window language. Each catalogue is a QTranslator owned by the
 * application and named after the catalogue, so it can be found again to skip a repeat install or
 * to drop it when switching.
 */
#include "uilanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Installs the catalogue under its name, unless one of that name is installed already.
bool install(const QString& name, const QString& file, const QString& folder) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // An installed catalogue counts as success; a repeat call adds nothing.
    if (app->findChild<QTranslator*>(name))
        return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (translator->load(file, folder) && QCoreApplication::installTranslator(translator))
        return true;
    // A failed load or install leaves no named translator behind that a later call could mistake
    // for an installed one.
    delete translator;
    return false;
}

void drop(const QString& name) {
    QCoreApplication* app = QCoreApplication::instance();
    if (QTranslator* translator = app ? app->findChild<QTranslator*>(name) : nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

QString UiLanguageSetting(TUiLanguage language) {
    return language == TUiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
}

TUiLanguage ChooseUiLanguage(const QString& setting, const QString& localeName) {
    if (setting == QLatin1String("en"))
        return TUiLanguage::English;
    if (setting == QLatin1String("zh_CN"))
        return TUiLanguage::Chinese;
    // Only "en" or a name starting "en_" or "en-" gives English: "en-US" is English, while "eng"
    // and "C" are Chinese.
    const bool english = localeName == QLatin1String("en") || localeName.startsWith(QLatin1String("en_")) ||
                         localeName.startsWith(QLatin1String("en-"));
    return english ? TUiLanguage::English : TUiLanguage::Chinese;
}

bool LoadUiLanguage(TUiLanguage language) {
    const bool english = language == TUiLanguage::English;
    // The other language's catalogue is removed first, so no earlier texts cover the new ones.
    drop(english ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("kelo_en"));
    if (english)
        return install(QStringLiteral("kelo_en"), QStringLiteral("kelo_en.qm"), QStringLiteral(":/i18n"));
    return install(QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtbase_zh_CN"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
