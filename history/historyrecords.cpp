#include "historyrecords.h"

QString OutcomeText(TTaskOutcome outcome) {
    switch (outcome) {
    case TTaskOutcome::Open:
        return QStringLiteral("未完成");
    case TTaskOutcome::CodeReceived:
        return QStringLiteral("已收到验证码");
    case TTaskOutcome::Released:
        return QStringLiteral("已释放");
    case TTaskOutcome::Blacklisted:
        return QStringLiteral("已加黑");
    case TTaskOutcome::BudgetOver:
        return QStringLiteral("已超时");
    case TTaskOutcome::Removed:
        return QStringLiteral("已移除");
    case TTaskOutcome::SmsSent:
        return QStringLiteral("已发送");
    }
    return QString();
}

QString SendStateText(const QString& state) {
    if (state.isEmpty())
        return QStringLiteral("发送中");
    if (state == kSendDelivered)
        return QStringLiteral("发送成功");
    if (state == kSendFailed)
        return QStringLiteral("发送失败！");
    if (state == kSendRejected)
        return QStringLiteral("短信提交失败！");
    return state;
}

QString SourceText(TTaskSource source) {
    return source == TTaskSource::CommandLine ? QStringLiteral("命令行") : QString();
}
