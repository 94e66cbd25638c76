#pragma once

#include "httpresult.h"

#include <QString>

#include <optional>
#include <utility>

// Why a service action brought no usable answer: the exchange failed (its reason from the HTTP layer), the service
// answered with one of its error words, or it answered something the action's reader cannot read.
class TServiceFailure {
public:
    enum class Kind { Transport, ServiceWord, Malformed };

    // why is not None; status is the HTTP status of an answer that came (HttpStatus).
    static TServiceFailure Transport(THttpFailure why, long status = 0);
    // text is what the user is told of the word.
    static TServiceFailure Word(const QString& word, const QString& text);
    // text is what the user is told of an answer that cannot be read (a generic text when empty).
    static TServiceFailure Malformed(const QString& answer, const QString& text = QString());

    Kind kind() const { return what; }
    // THttpFailure::None unless the exchange failed.
    THttpFailure Http() const { return http; }
    long Status() const { return status; }
    // The service's error word, or the unreadable answer (cut to a few hundred characters).
    QString Word() const { return word; }
    // What the user is shown: "无法连接服务器", "服务器证书无效", the text of a service word...
    QString Message() const;

    bool operator==(const TServiceFailure&) const = default;

private:
    Kind what = Kind::Malformed;
    THttpFailure http = THttpFailure::None;
    long status = 0;
    QString word;
    QString text;
};

// One action's end: the parsed answer or the failure with its reason.
template <typename T> class TServiceResult {
public:
    TServiceResult(T value) : value(std::move(value)) {}
    TServiceResult(TServiceFailure failure) : failure(std::move(failure)) {}

    bool Ok() const { return value.has_value(); }
    const T& Value() const { return *value; }
    // Only when !Ok().
    const TServiceFailure& Failure() const { return *failure; }
    // Empty when Ok().
    QString Message() const { return failure ? failure->Message() : QString(); }

private:
    std::optional<T> value;
    std::optional<TServiceFailure> failure;
};

// The payload of actions whose success says it all ("OK").
struct TDone {
    bool operator==(const TDone&) const = default;
};
