#pragma once

// Internal to the store's sources. The account platform's calls under "/v2", as the operations of
// the profile, verification, review and block screens send them: the reply, or how the call
// failed. Signed out, nothing is sent and the result is a "forbidden" refusal.

#include "core/api.h"
#include "core/call_result.h"
#include "core/json_read.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

namespace ops {

QCoro::Task<CallResult<QJsonValue>> v2Call(AppStore& store, QByteArray method, ApiPath path,
                                           std::optional<QJsonObject> body = std::nullopt);
// The same for a call whose reply is not read: nothing on success.
QCoro::Task<std::optional<CallError>> v2Send(AppStore& store, QByteArray method, ApiPath path,
                                             std::optional<QJsonObject> body = std::nullopt);

// A reply read as an object ("empty" also takes an empty body as one), or as a list, by `read`.
// A reply of another kind, or one the reader refuses, fails as a call without an answer.
template <typename Read>
auto readObject(const CallResult<QJsonValue>& reply, Read read, bool emptyIsObject = false)
    -> CallResult<decltype(read(QJsonObject()))>
{
    using T = decltype(read(QJsonObject()));
    if (!reply.ok())
        return CallResult<T>::failed(reply.error);
    const bool empty = emptyIsObject && (reply.value->isNull() || reply.value->isUndefined());
    if (!reply.value->isObject() && !empty)
        return CallResult<T>::failed(CallError::noConnection());
    try {
        return CallResult<T>::of(read(reply.value->toObject()));
    } catch (const JsonShapeError&) {
        return CallResult<T>::failed(CallError::noConnection());
    }
}

template <typename Read>
auto readList(const CallResult<QJsonValue>& reply, Read read) -> CallResult<QList<decltype(read(QJsonObject()))>>
{
    using T = decltype(read(QJsonObject()));
    if (!reply.ok())
        return CallResult<QList<T>>::failed(reply.error);
    if (!reply.value->isArray())
        return CallResult<QList<T>>::failed(CallError::noConnection());
    QList<T> out;
    try {
        for (const QJsonValue& v : reply.value->toArray())
            out.append(read(jr::asObject(v, QLatin1StringView("element"))));
    } catch (const JsonShapeError&) {
        return CallResult<QList<T>>::failed(CallError::noConnection());
    }
    return CallResult<QList<T>>::of(std::move(out));
}

} // namespace ops
