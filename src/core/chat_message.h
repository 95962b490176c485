#pragma once

// One message of a conversation between a client and a place.

#include "core/read_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace jv {
class Object;
}

struct ChatMessage {
    std::optional<QDateTime> editedAt;
    std::optional<QDateTime> pinnedAt;
    QString id;
    // "senderRole" is "client"; without a sender role, "mine" holding true.
    bool fromClient = false;
    std::optional<QString> clientPhone;
    std::optional<QString> clientName;
    QString text;
    QDateTime time;
    // A picture address or a data text.
    std::optional<QString> photo;
    // A payment receipt: "amount" (number) and "status" (text).
    std::optional<QJsonObject> receipt;

    static ChatMessage fromJson(const QJsonObject& json, const ReadContext& ctx);
    static ChatMessage fromJson(const jv::Object& json, const ReadContext& ctx);

    // The receipt's "amount" truncated to a whole number; nullopt without a numeric amount.
    std::optional<qint64> receiptAmount() const;

    bool operator==(const ChatMessage&) const = default;
};

// Moves as bytes: a growing list reallocates rather than moving each record.
Q_DECLARE_TYPEINFO(ChatMessage, Q_RELOCATABLE_TYPE);
