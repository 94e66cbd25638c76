#include "servicereach.h"

#include <QCoreApplication>

TServiceReach& TServiceReach::Instance() {
    static TServiceReach reach;
    return reach;
}

QString TServiceReach::UnreachableText() {
    return QCoreApplication::translate("ServiceReach", "无法连接服务器，正在重试…");
}

void TServiceReach::RequestEnded(THttpFailure failure) {
    if (failure == THttpFailure::Cancelled)
        return;
    if (failure == THttpFailure::None) {
        failuresInRow = 0;
        if (std::exchange(unreachable, false))
            Q_EMIT Changed(false);
        return;
    }
    if (++failuresInRow >= kFailuresInRow && !unreachable) {
        unreachable = true;
        Q_EMIT Changed(true);
    }
}

void TServiceReach::Reset() {
    failuresInRow = 0;
    if (std::exchange(unreachable, false))
        Q_EMIT Changed(false);
}

QString FailureText(THttpFailure failure, long status) {
    switch (failure) {
    case THttpFailure::None:
    case THttpFailure::Cancelled:
        return QString();
    case THttpFailure::CannotConnect:
        return QCoreApplication::translate("ServiceReach", "无法连接服务器");
    case THttpFailure::TimedOut:
        return QCoreApplication::translate("ServiceReach", "服务器没有应答");
    case THttpFailure::Certificate:
        return QCoreApplication::translate("ServiceReach", "服务器证书无效");
    case THttpFailure::HttpStatus:
        return QCoreApplication::translate("ServiceReach", "服务器出错（HTTP %1）").arg(status);
    case THttpFailure::Unrecognised:
        return QCoreApplication::translate("ServiceReach", "服务器的应答无法识别");
    case THttpFailure::Other:
        break;
    }
    return QCoreApplication::translate("ServiceReach", "网络错误");
}
