/*
 * Builds a chat message from a JSON object of either of two types through one shared template, so
 * both inputs follow the same rules. The ReadContext supplies the moment used for times and is
 * passed on to the reads of the client's phone and name. The receipt is kept as it came, and
 * receiptAmount interprets it on demand, so an odd amount does not spoil the reading of the
 * message.
 */
#include "core/chat_message.h"

#include "core/json_read.h"
#include "core/values.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Any present value marks the time: a bad text stands in the moment of reading.
template <typename Json>
std::optional<QDateTime> markTime(const Json& json, QLatin1StringView key, const ReadContext& ctx)
{
    const auto v = json.value(key);
    if (jr::isNone(v))
        return std::nullopt;
    return ctx.dateOrNow(v);
}

template <typename Json>
ChatMessage readMessage(const Json& json, const ReadContext& ctx)
{
    ChatMessage m;
    m.editedAt = markTime(json, "editedAt"_L1, ctx);
    m.pinnedAt = markTime(json, "pinnedAt"_L1, ctx);
    m.id = jr::text(json, "id"_L1);
    // A role that is present decides alone: with "senderRole" other than "client", a true "mine"
    // is not looked at.
    if (const auto role = jr::textOrNull(json, "senderRole"_L1))
        m.fromClient = *role == "client"_L1;
    else
        m.fromClient = jr::truth(json, "mine"_L1);
    m.clientPhone = jr::textOrNull(json, "clientPhone"_L1, ctx.texts);
    m.clientName = jr::textOrNull(json, "clientName"_L1, ctx.texts);
    m.text = jr::text(json, "text"_L1);
    m.time = ctx.dateOrNow(json.value("time"_L1));
    m.photo = jr::textOrNull(json, "photo"_L1);
    m.receipt = jr::objectCopy(json.value("receipt"_L1));
    return m;
}

} // namespace

ChatMessage ChatMessage::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readMessage(json, ctx);
}

ChatMessage ChatMessage::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readMessage(json, ctx);
}

std::optional<qint64> ChatMessage::receiptAmount() const
{
    if (!receipt)
        return std::nullopt;
    const QJsonValue amount = receipt->value("amount"_L1);
    // An amount sent as text, such as "500", is not converted and gives nullopt.
    if (!amount.isDouble())
        return std::nullopt;
    const double d = amount.toDouble();
    // Integers stay exact beyond 2^53.
    if (std::trunc(d) == d)
        return amount.toInteger(jr::truncateNumber(d));
    return jr::truncateNumber(d);
}
