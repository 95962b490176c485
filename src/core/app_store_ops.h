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

    static Outcome accept(QJsonValue reply = {}) { return {Kind::accepted, std::nullopt, std::move(reply)}; }
    static Outcome refuse(const ApiError& e) { return {Kind::refused, e.code, {}}; }

    bool accepted() const { return kind == Kind::accepted; }
    bool refused() const { return kind == Kind::refused; }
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
    } catch (...) {
    }
    co_return o;
}

} // namespace ops
