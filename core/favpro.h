#pragma once

#include <QString>
#include <QtGlobal>

// One favourite project of the get-code page, as the "getfavpro" answer gives it.
class TFavPro {
public:
    qint32 PID = 0;
    QString PName;
    double Cost = 0;
    qint32 Protype = 0; // 0 receives SMS, 1 sends SMS, 2 both
    QString Info;
    QString RecvMob; // numbers an SMS may be sent to, separated by ","

    // The registration page; always with a scheme ("http://" is put in front of a value that lacks one).
    QString PUrl() const { return _PUrl; }
    void SetPUrl(const QString& value);

    void Clear() { *this = TFavPro(); }
    void Copy(const TFavPro& src) { *this = src; }

private:
    QString _PUrl;
};
