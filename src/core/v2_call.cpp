/*
 * Sends one request through the store's API and turns a thrown failure into a CallError, so a
 * caller tests a result instead of catching. v2Send builds on v2Call and keeps just the error.
 */
#include "core/v2_call.h"

#include "core/app_store.h"

using namespace Qt::StringLiterals;

namespace ops {

QCoro::Task<CallResult<QJsonValue>> v2Call(AppStore& store, QByteArray method, ApiPath path,
                                           std::optional<QJsonObject> body)
{
    if (!store.signedIn())
        co_return CallResult<QJsonValue>::failed(CallError::refusal(u"forbidden"_s));
    std::exception_ptr error;
    QJsonValue reply;
    try {
        reply = co_await store.api().v2(std::move(method), std::move(path), std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return CallResult<QJsonValue>::failed(CallError::of(error));
    co_return CallResult<QJsonValue>::of(std::move(reply));
}

QCoro::Task<std::optional<CallError>> v2Send(AppStore& store, QByteArray method, ApiPath path,
                                             std::optional<QJsonObject> body)
{
    // The method, path and body are the coroutine's own copies, so they outlive each suspension,
    // but the store is a reference and must live until the task ends.
    const CallResult<QJsonValue> r = co_await v2Call(store, std::move(method), std::move(path), std::move(body));
    if (r.ok())
        co_return std::nullopt;
    co_return r.error;
}

} // namespace ops
