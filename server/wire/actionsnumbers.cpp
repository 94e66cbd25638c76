// The number actions: handing out numbers, releasing and blacklisting them, and handing over their SMS.
#include "actions.h"

#include "database.h"
#include "leases.h"
#include "projects.h"

namespace {

// Caps both the size of one getinfo and the length of the list given to addIgnoreList.
constexpr int kMostNumbersPerRequest = 100;

QString word(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// The checks run in this order: parameters, project found and in state 1, named number or free
// pool, open-lease limit, balance. Only then are leases opened, and the answer is
// "n1;n2|ref1,ref2".
QString Actions::getinfo(const Call& call) {
    const std::optional<qint64> pid = call.params.integer("pid", 1, 999999999);
    const std::optional<qint64> lock = call.params.integer("lock", 0, 1);
    // Not const: a named number forces it to 1.
    std::optional<qint64> size = call.params.integer("size", 1, kMostNumbersPerRequest);
    // Empty asks for numbers from the free pool; a value asks for that one number.
    const std::optional<QString> mobile = call.params.phone("mobile", true);
    const std::optional<qint64> carrier = call.params.integer("cr", 0, 4);
    if (!pid || !lock || !size || !mobile || !carrier)
        return word(Wire::kParameterError);
    const std::optional<Project> project = Projects::ById(db_, *pid);
    if (!project)
        return word(Wire::kParameterError);
    if (project->state != 1)
        return QStringLiteral("message|该项目正在审核中，暂不能获取号码");

    QStringList numbers;
    // The named number must exist, be unleased and not be on this account's blacklist for this
    // project; size becomes 1 whatever the client asked.
    if (!mobile->isEmpty()) {
        size = 1;
        if (!Leases::NumberExists(db_, *mobile))
            return word("mobile_notexists");
        if (Leases::NumberLeased(db_, *mobile) || Leases::Blacklisted(db_, call.account.id, project->id, *mobile))
            return word("mobile_busy");
        numbers.append(*mobile);
    }
    // Example: maxNumbers 10 with 8 leases open and size 3 gives 11 > 10, so max_count_disable
    // comes back before any pool search.
    if (Leases::OpenCount(db_, call.account.id) + *size > call.account.maxNumbers)
        return word("max_count_disable");
    if (numbers.isEmpty()) {
        numbers =
            Leases::FreeNumbers(db_, call.account.id, project->id, static_cast<int>(*carrier), static_cast<int>(*size));
        // All or nothing: fewer free numbers than asked opens no lease at all.
        if (numbers.size() < *size)
            return word("no_data");
    }
    // Leases already handed out are paid when their first SMS comes, so they count against the balance too.
    if (call.account.balance < Leases::PendingCharges(db_, call.account.id) + project->price * *size)
        return QStringLiteral("message|余额不足，请先充值");

    QStringList references;
    for (const QString& number : numbers) {
        Lease lease;
        lease.accountId = call.account.id;
        lease.projectId = project->id;
        lease.number = number;
        lease.locked = *lock == 1;
        // -1 for a project that does not receive SMS.
        const qint64 firstSms = project->receives() ? delivery_.FirstSmsAt(call.now) : -1;
        // One reference per number, in the same order as the numbers joined in the answer.
        references.append(QString::number(Leases::Open(db_, lease, call.now, delivery_.ExpiresAt(call.now), firstSms)));
    }
    return numbers.join(u';') + u'|' + references.join(u',');
}

// An empty mobile is passed to Leases::Release as it is; the answer is OK whatever Release found.
QString Actions::ReleaseMobile(const Call& call) {
    const std::optional<QString> mobile = call.params.phone("mobile", true);
    if (!mobile)
        return word(Wire::kParameterError);
    Leases::Release(db_, call.account.id, *mobile, call.now);
    return QStringLiteral("OK");
}

// Unknown numbers are skipped silently. Each known number is blacklisted for this account and
// project and then released. The answer counts the numbers handled, and a number listed twice
// counts twice.
QString Actions::addIgnoreList(const Call& call) {
    const std::optional<qint64> pid = call.params.integer("pid", 1, 999999999);
    const std::optional<QStringList> mobiles = call.params.digitList("mobiles", kMostNumbersPerRequest);
    if (!pid || !mobiles || !Projects::Exists(db_, *pid))
        return word(Wire::kParameterError);
    int added = 0;
    for (const QString& number : *mobiles) {
        if (!Leases::NumberExists(db_, number))
            continue;
        Leases::AddToBlacklist(db_, call.account.id, *pid, number, call.now);
        Leases::Release(db_, call.account.id, number, call.now);
        ++added;
    }
    return QString::number(added);
}

// Each call hands over only the oldest pending SMS, so queued messages come out one per call; a
// lease that is not open gets parameter_error.
QString Actions::getVcodeAndHoldMobilenum(const Call& call) {
    const std::optional<qint64> pid = call.params.integer("pid", 1, 999999999);
    const std::optional<QString> mobile = call.params.phone("mobile", false);
    if (!pid || !mobile)
        return word(Wire::kParameterError);
    const std::optional<Lease> lease = Leases::OpenLease(db_, call.account.id, *pid, *mobile);
    if (!lease)
        return word(Wire::kParameterError);
    const std::optional<ReceivedSms> sms = Leases::OldestPendingSms(db_, lease->id);
    if (!sms)
        return QStringLiteral("not_receive");
    Leases::MarkHandedOver(db_, sms->id, call.now);
    // Charged at the first handover; the charged flag is the one read with the lease above, inside
    // the same transaction.
    chargeOnce(call, lease->id, lease->projectId, lease->charged, lease->number);
    return lease->number + u'|' + sms->text;
}
