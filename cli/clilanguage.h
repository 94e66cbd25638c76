#pragma once

#include <QString>

// The language kelo speaks. Its own words have English sources; the client's words it passes on (the service's
// reasons, the history's results) have Chinese ones.
enum class TCliLanguage { English, Chinese };

// The key "language" of client.cfg when it says "en" or "zh_CN"; otherwise the messages locale: English for "en_*"
// and for the C locale (scripts run under C), Chinese for every other locale, as the client.
TCliLanguage ChooseCliLanguage(const QString& setting, const QString& localeName);

// Installs the catalogue of the language: for English the client's English catalogue, for Chinese the one of kelo's
// own words. False when it could not be loaded; the source texts then stay.
bool LoadCliLanguage(TCliLanguage language);
