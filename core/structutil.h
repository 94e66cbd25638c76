#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The code-extraction and window settings of the client (loaded from and saved to the settings file).
class TSysInfo {
public:
    QStringList SLKey; // the keyword list built from GetKey

    // The keywords as the user typed them, separated by commas (full-width ones too); writing it rebuilds SLKey.
    QString GetKey() const { return FGetKey; }
    void SetGetKey(const QString& value);

    // The poll interval in seconds; a value below 1 is stored as 1.
    int GetCodeTime() const { return FGetCodeTime; }
    void SetGetCodeTime(int value) { FGetCodeTime = value < 1 ? 1 : value; }

    bool AutoGetCode = true;
    qint8 CodeType = 0; // 0: digits only; otherwise digits or Latin letters
    bool WinTop = false;
    bool NotifyCode = true;    // a desktop notice of each new code while the window is hidden or not active
    bool AutoCopyCode = false; // each new code goes to the clipboard at once

    // The verification code in an SMS text, found by the first keyword of SLKey that has a candidate near it;
    // empty when there is none.
    QString GetCodeBySms(const QString& str) const;
    // The code a frame shows, copies and records: GetCodeBySms's, except that under digits only a result cut
    // out of a longer run of Latin letters and digits is that whole run (widened then says so).
    QString ShownCode(const QString& sms, bool* widened = nullptr) const;

    // The run of code characters nearest after the keyword (text is what follows it); count is the number of
    // characters skipped before the run.
    void ScanAfter(const QString& text, int& count, QString& code) const;
    // The same towards the front: the run nearest before the keyword, in reading order (text is what precedes it).
    void ScanBefore(const QString& text, int& count, QString& code) const;

private:
    bool IsCodeChar(QChar c) const;
    // GetCodeBySms, with the code's position in str (-1 without a code).
    QString FindCode(const QString& str, qsizetype& pos) const;

    QString FGetKey;
    int FGetCodeTime = 3;
};

// The settings of the running client; created by the main window.
extern TSysInfo* SysInfo;
