// Reporting content to the moderators and blocking other parties.

#include "core/app_store.h"

#include "core/app_store_ops.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject targetBody(const SafetyTarget& target, const std::optional<QString>& providerId)
{
    QJsonObject body{{u"targetType"_s, target.type}, {u"targetId"_s, target.id}};
    if (providerId)
        body.insert(u"providerId"_s, *providerId);
    return body;
}

// The failure of a request, or nothing when it was accepted.
QCoro::Task<std::optional<CallError>> post(Api& api, ApiPath path, QJsonObject body)
{
    std::exception_ptr error;
    try {
        co_await api.v2("POST", std::move(path), std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return CallError::of(error);
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<CallError>> AppStore::sendReport(SafetyTarget target, std::optional<QString> providerId,
                                                           QString reason)
{
    if (!signedIn())
        co_return CallError::refusal(ops::forbidden());
    QJsonObject body = targetBody(target, providerId);
    body.insert(u"reason"_s, reason.trimmed());
    co_return co_await post(*m_api, ApiPath(u"/reports"), std::move(body));
}

QCoro::Task<std::optional<CallError>> AppStore::sendBlock(SafetyTarget target, std::optional<QString> providerId)
{
    if (!signedIn())
        co_return CallError::refusal(ops::forbidden());
    const quint64 epoch = m_epoch;
    const std::optional<CallError> error = co_await post(*m_api, ApiPath(u"/blocks"), targetBody(target, providerId));
    // The blocked party leaves the state with the next pass, unless another session began meanwhile.
    if (!error && epoch == m_epoch)
        co_await sync();
    co_return error;
}
