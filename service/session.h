#pragma once

#include <QString>

// The account record: filled from the settings file and by the login, sent with every service request.
struct TUserInfo {
    QString user;
    QString pwd; // in the clear in memory only
    QString token;
    bool repwd = false;
    bool autologin = false;
    int MaxMobNum = 0;
    int jifen = 0;
    double Money = 0;
};

// Process-wide state of the running client, touched on the main thread only.
extern TUserInfo* UserInfo; // created by the main window, absent before and after it
extern QString BaseUrl;     // "http://" + host + "/"; empty until the host probe has reported
