/*
 * Maps stored history values to the words the window and the CSV export show: task outcomes, send
 * states and the task source. Every word goes through QCoreApplication::translate under the
 * "History" context.
 */
#include "historyrecords.h"

#include "serviceanswers.h"

#include <QCoreApplication>

QString OutcomeText(TTaskOutcome outcome) {
    switch (outcome) {
    case TTaskOutcome::Open:
        return QCoreApplication::translate("History", "未完成");
    case TTaskOutcome::CodeReceived:
        return QCoreApplication::translate("History", "已收到验证码");
    case TTaskOutcome::Released:
        return QCoreApplication::translate("History", "已释放");
    case TTaskOutcome::Blacklisted:
        return QCoreApplication::translate("History", "已加黑");
    case TTaskOutcome::BudgetOver:
        return QCoreApplication::translate("History", "已超时");
    case TTaskOutcome::Removed:
        return QCoreApplication::translate("History", "已移除");
    case TTaskOutcome::SmsSent:
        return QCoreApplication::translate("History", "已发送");
    }
    // Reached only for a stored number outside the enum. It gives an empty text.
    return QString();
}

QString SendStateText(const QString& state) {
    if (state.isEmpty())
        return QCoreApplication::translate("History", "发送中");
    if (state == kSendDelivered)
        return QCoreApplication::translate("History", "发送成功");
    if (state == kSendFailed)
        return QCoreApplication::translate("History", "发送失败！");
    if (state == kSendRejected)
        return SmsRejectedText();
    // Any other value is shown as stored, such as a shown text that an earlier client kept.
    return state;
}

QString SourceText(TTaskSource source) {
    // Tasks from the windows give an empty text, so ResultText adds nothing to them.
    return source == TTaskSource::CommandLine ? QCoreApplication::translate("History", "命令行") : QString();
}
