/*
 * Tracks for the whole process whether the service can be reached, and emits Changed only when
 * that verdict flips. RequestEnded counts failed requests in a row: cancels are ignored, a success
 * clears the count and the flag, and reaching kFailuresInRow failures sets the flag. RequestSilent
 * sets the flag at once, and Reset clears both the count and the flag. FailureText and
 * CertificateMessage turn a failure kind or a certificate problem into the text shown to the user.
 */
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
    // A cancel says nothing about the server, so the count is left as it is.
    if (failure == THttpFailure::Cancelled)
        return;
    if (failure == THttpFailure::None) {
        failuresInRow = 0;
        // exchange returns the old flag, so Changed(false) fires only on a real change from
        // unreachable.
        if (std::exchange(unreachable, false))
            Q_EMIT Changed(false);
        return;
    }
    // The count keeps growing once the flag is set, but Changed(true) fires only once until a
    // success or Reset.
    if (++failuresInRow >= kFailuresInRow && !unreachable) {
        unreachable = true;
        Q_EMIT Changed(true);
    }
}

void TServiceReach::RequestSilent() {
    // No count is needed: a silent request marks the service unreachable at once.
    if (!std::exchange(unreachable, true))
        Q_EMIT Changed(true);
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
        // The status fills %1, so 503 reads "HTTP 503".
        return QCoreApplication::translate("ServiceReach", "服务器出错（HTTP %1）").arg(status);
    case THttpFailure::Unrecognised:
        return QCoreApplication::translate("ServiceReach", "服务器的应答无法识别");
    case THttpFailure::Other:
        break;
    }
    // Reached by Other and by any value the cases do not list.
    return QCoreApplication::translate("ServiceReach", "网络错误");
}

// Names the cause: only an unknown authority is helped by cafile.
QString CertificateMessage(TCertificateProblem problem, const QString& url) {
    switch (problem) {
    case TCertificateProblem::WrongName:
        return QCoreApplication::translate("ServiceReach", "服务器证书无效：证书不属于这个地址 %1\n请检查 client.cfg "
                                                           "中 hosts 的服务器地址是否与证书上的名称一致")
            .arg(url);
    case TCertificateProblem::Expired:
        return QCoreApplication::translate(
                   "ServiceReach",
                   "服务器证书无效：证书已过期或尚未生效 %1\n请检查本机的日期和时间，或请服务器管理员更换证书")
            .arg(url);
    case TCertificateProblem::UnknownAuthority:
    case TCertificateProblem::None:
        break;
    }
    // Reached by UnknownAuthority, None and any unlisted value.
    return QCoreApplication::translate(
               "ServiceReach",
               "服务器证书无效：证书的颁发机构不受信任 %1\n自建的服务请在 client.cfg 中用 cafile 指定证书颁发机构")
        .arg(url);
}
