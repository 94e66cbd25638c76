#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// The service log: one line per request, appended to a file that is rotated once it passes a size (the older
// half stays as PATH.1), so that a flood of requests cannot fill the disk.
class RequestLog {
public:
    static constexpr long kRotateBytes = 8 * 1024 * 1024;

    // An empty path logs nothing.
    explicit RequestLog(const QString& path);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Time, client address, action (or path), user, the numbers the request was about (joined by ","; "-" for
    // none) and the first word of the answer. Never a password, token or ticket: the caller passes only these
    // fields.
    void Write(qint64 nowMs, const QString& address, const QString& action, const QString& user, const QString& numbers,
               const QString& answer);

private:
    void open();

    QString path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};
