#pragma once

// Shared by the store operations: what became of an operation's request, and the result words.

#include "core/api.h"

#include <QtCore/QJsonValue>

#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <optional>

namespace ops {

using namespace Qt::StringLiterals;

inline QString offline()
{
    return u"offline"_s;
}

// A booking that could not be queued: the device's storage failed.
inline constexpr QLatin1StringView notSavedCode = "not_saved"_L1;

// The refusal of an operation the user has no right to; nothing was sent.
inline QString forbidden()
{
    return u"forbidden"_s;
}

struct Outcome {
    enum class Kind { accepted, refused, failed };
    Kind kind = Kind::failed;
    // The refusal's code.
    std::optional<QString> code;
    // The accepted reply.
    QJsonValue reply;
    // A refusal that sending again cannot change (ApiError::isFinal).
    bool final = false;
    // A failure after which the server may hold the request (ApiFailure::maybeApplied).
    bool maybeApplied = false;

    static Outcome accept(QJsonValue reply = {}) { return {Kind::accepted, std::nullopt, std::move(reply)}; }
    static Outcome refuse(const ApiError& e) { return {Kind::refused, e.code, {}, e.isFinal()}; }

    bool accepted() const { return kind == Kind::accepted; }
    bool refused() const { return kind == Kind::refused; }
    // What decides whether queued work is dropped: a refusal other than a server error, a
    // time-out, a rate limit or an ended session. Everything else keeps it for a later attempt.
    bool refusedForGood() const { return refused() && final; }
    // Nothing when accepted; the refusal's code, else noCode; "offline" for any other failure.
    std::optional<QString> result(const QString& noCode) const
    {
        if (accepted())
            return std::nullopt;
        if (refused())
            return code.value_or(noCode);
        return offline();
    }
};

// Awaits a request and tells what became of it; never throws.
template <typename T>
QCoro::Task<Outcome> attempt(QCoro::Task<T> request)
{
    Outcome o;
    try {
        co_await std::move(request);
        o = Outcome::accept();
    } catch (const ApiError& e) {
        o = Outcome::refuse(e);
    } catch (const ApiFailure& e) {
        o.maybeApplied = e.maybeApplied;
    } catch (...) {
    }
    co_return o;
}

} // namespace ops
