#pragma once

#include <QString>

// The language of the windows. The designed texts are Chinese and stay the source texts; English comes from the
// program's catalogue.
enum class TUiLanguage { Chinese, English };

// The values of the setting "language": "auto" (the desktop's locale decides), "zh_CN" or "en".
QString UiLanguageSetting(TUiLanguage language);

// The language for the setting and the desktop's messages locale ("en_GB", "zh_CN", "C"): English for any
// "en" locale, Chinese for every other one and for the C locale. A setting that is none of the three counts as
// "auto".
TUiLanguage ChooseUiLanguage(const QString& setting, const QString& localeName);

// Installs the texts of the language in place of the other's, once per application: for English the program's catalogue
// (Qt's own texts are English already), for Chinese Qt's Chinese texts (the buttons of message boxes, the context menus
// of edits). Returns false when the catalogue of the language could not be loaded; the source texts then stay.
bool LoadUiLanguage(TUiLanguage language);
