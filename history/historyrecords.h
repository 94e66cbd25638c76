#pragma once

#include "taskrecord.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// How a task ended, as kept in the history file.
enum class TTaskOutcome {
    Open = 0,     // still polling (or the client ended while it polled)
    CodeReceived, // its SMS came and polling stopped
    Released,     // "释放号码"
    Blacklisted,  // "加入黑名单"
    BudgetOver,   // five minutes passed
    Removed,      // its frame went without either (sign-out, release of all)
    SmsSent,      // a send-only task whose SMS was delivered
};
QString OutcomeText(TTaskOutcome outcome);
// How an SMS sent ended, as the history keeps it: a word of its own, apart from what any window says.
inline const QString kSendDelivered = QStringLiteral("delivered");
inline const QString kSendFailed = QStringLiteral("failed");
inline const QString kSendRejected = QStringLiteral("rejected"); // the service did not take it
// The state of an SMS sent as it is shown: "发送中" while none has come; rows of earlier clients kept the shown
// text itself, which is shown as it is.
QString SendStateText(const QString& state);

// What the history window shows beside a number the command line took; empty for the windows' own.
QString SourceText(TTaskSource source);

// A task that was still polling when the client ended, with what it had received.
struct TOpenTask {
    THistoryTask task;
    QList<THistorySms> sms;
};

// One line of the history window: a task with one of its SMS received (or none yet), or one SMS sent from it.
struct THistoryRow {
    QString account;
    QString project;
    QString mobile;
    qint64 startedMs = 0;
    qint64 smsMs = 0; // 0 without SMS
    QString text;
    QString code;
    TTaskOutcome outcome = TTaskOutcome::Open;
    bool sent = false; // the SMS was sent from the number, to recipient; sendState is its latest state
    QString recipient; // (empty while no answer has come)
    QString sendState;
    TTaskSource source = TTaskSource::Windows;
};

// What the history window shows: rows whose project, number, code, SMS or recipient contain text, of tasks started in
// [fromMs, toMs), of account (all when empty); newest first, at most limit (-1: all).
struct THistoryFilter {
    QString text;
    qint64 fromMs = 0;
    qint64 toMs = 0; // 0: no upper bound
    QString account;
    int limit = 200;
};
