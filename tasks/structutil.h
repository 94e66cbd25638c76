#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The code-extraction and window settings of the client (loaded from and saved to the settings file).
class TSysInfo {
public:
    QStringList SLKey; // the keyword list built from GetKey

    // The keywords as the user typed them, separated by commas.
    QString GetKey() const { return FGetKey; }
    void SetGetKey(const QString& value);

    // The poll interval in seconds; a value below 1 is stored as 1.
    int GetCodeTime() const { return FGetCodeTime; }
    void SetGetCodeTime(int value) { FGetCodeTime = value < 1 ? 1 : value; }

    bool AutoGetCode = true;
    qint8 CodeType = 0; // 0: digits only; otherwise digits or Latin letters
    bool WinTop = false;

private:
    QString FGetKey;
    int FGetCodeTime = 3;
};

// The settings of the running client; created by the main window.
extern TSysInfo* SysInfo;
