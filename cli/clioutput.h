#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

// What kelo prints. Results go to standard output: plain lines ("code 13800000001 482913"), or with --json one JSON
// object per line and event. Errors go to standard error (and, with --json, also as an "error" event). Progress
// goes to standard error only when it is a terminal, on one line that each update rewrites.
class TCliOutput {
public:
    TCliOutput(bool json, std::FILE* out = stdout, std::FILE* err = stderr);

    bool Json() const { return json; }
    // One event of a number: kind is number, sms, code, released, blacklisted, sent, delivered or error; fields
    // are added to the JSON object; plain is the line's text after the kind and the number.
    void Event(const QString& kind, const QString& number, const QString& project, const QJsonObject& fields,
               const QString& plain);
    // A result that is not about one number (balance, a project, a history row).
    void Record(const QJsonObject& fields, const QString& plain);
    // A failure, with its reason, on standard error; with --json also as an "error" event on standard output.
    void Error(const QString& message, const QString& number = QString(), const QString& project = QString());
    // Raw bytes on standard output (an export).
    void Raw(const QByteArray& bytes);
    // A line about the run itself (what an interruption waits for) on standard error, terminal or not.
    void Notice(const QString& text);
    void Progress(const QString& text);
    void EndProgress();

private:
    void Line(std::FILE* to, const QString& text);

    bool json;
    std::FILE* out;
    std::FILE* err;
    bool progressShown = false;
    bool terminal;
};
