// The sending actions: an SMS sent from a leased number, and its delivery state.
#include "actions.h"

#include "database.h"
#include "leases.h"
#include "outbox.h"
#include "projects.h"

namespace {

constexpr int kLongestSms = 500;

} // namespace

QString Actions::sendSms(const Call& call) {
    const std::optional<qint64> pid = call.params.integer("pid", 1, 999999999);
    const std::optional<QString> mobile = call.params.phone("mobile", false);
    const QString recv = call.params.text("recv");
    const QString content = call.params.text("content");
    if (!pid || !mobile || content.isEmpty() || content.size() > kLongestSms)
        return QString::fromLatin1(Wire::kParameterError);
    const std::optional<Lease> lease = Leases::OpenLease(db_, call.account.id, *pid, *mobile);
    const std::optional<Project> project = Projects::ById(db_, *pid);
    if (!lease || !project || !project->sends() || !project->acceptsRecipient(recv))
        return QString::fromLatin1(Wire::kParameterError);
    Outbox::Add(db_, lease->id, recv, content, call.now, delivery_.SettleAt(call.now));
    // A project that only sends has no SMS to hand over, so its lease is paid when it first sends.
    if (!project->receives())
        chargeOnce(call, lease->id, lease->projectId, lease->charged, lease->number);
    return QStringLiteral("OK");
}

QString Actions::getSmsStatus(const Call& call) {
    const std::optional<qint64> pid = call.params.integer("pid", 1, 999999999);
    const std::optional<QString> mobile = call.params.phone("mobile", false);
    if (!pid || !mobile)
        return QString::fromLatin1(Wire::kParameterError);
    const std::optional<Lease> lease = Leases::OpenLease(db_, call.account.id, *pid, *mobile);
    if (!lease)
        return QString::fromLatin1(Wire::kParameterError);
    const QString state = Outbox::LastState(db_, lease->id);
    return state.isEmpty() ? QStringLiteral("no_sms") : state;
}
