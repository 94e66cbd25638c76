#pragma once

#include <QString>

// The session token that kelo runs of one client folder share. The service keeps only the newest few tokens of an
// account: twenty runs that each signed in would drop each other's tokens, and the client's. So the first run signs
// in and keeps its token here, and the others, which wait for it on the file's lock, use it until the service
// refuses it. Owner-only, beside history.db; a token is worth less than the password (the service drops it) but is
// a sign-in all the same.
class TSessionFile {
public:
    explicit TSessionFile(const QString& path);
    ~TSessionFile();
    TSessionFile(const TSessionFile&) = delete;
    TSessionFile& operator=(const TSessionFile&) = delete;

    // Waits for the other runs' sign-in; false when the file cannot be used (each run then signs in on its own).
    bool Lock();
    void Unlock();
    // The token kept for account on baseUrl, empty when there is none. Call while locked.
    QString Token(const QString& account, const QString& baseUrl) const;
    // Keeps token (empty: forgets it). Call while locked.
    void Keep(const QString& account, const QString& baseUrl, const QString& token);

private:
    QString path;
    int fd = -1;
};
