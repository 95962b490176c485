#pragma once

// Messages, photos, receipts and conversations: what these operations take and give, and a
// facade over the store that reaches them (store.chatOps()).

#include "core/booking.h"
#include "core/call_error.h"
#include "core/salon.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// The client a work-mode message goes to; phone and name fall back to the booking's client.
struct ChatPeer {
    std::optional<Booking> booking;
    std::optional<QString> name;
    std::optional<QString> phone;
};

// Exactly one change is made: the text when given, else the deletion, else the pin.
struct MessageChange {
    std::optional<QString> text;
    bool remove = false;
    bool pinned = false;
};

struct ReceiptDecision {
    bool accept = false;
    std::optional<qint64> amount;
    // Sent only when not empty.
    QString note;
};

// One message of an organisation's team chat, as the server words it for the caller.
struct TeamMessage {
    // Written by the signed-in user (only a JSON true counts).
    bool mine = false;
    // The author's name; empty when the server sends none.
    QString name;
    QString text;

    static TeamMessage fromJson(const QJsonObject& json);
    bool operator==(const TeamMessage&) const = default;
};

// Each call returns the store's own task, so the facade may be a temporary.
class ChatOps {
public:
    explicit ChatOps(AppStore& store) : m_store(store) {}

    QCoro::Task<void> sendMessage(Salon salon, QString text, ChatPeer peer = {}) const;
    QCoro::Task<bool> sendPhoto(Salon salon, QString photo, ChatPeer peer = {},
                                std::optional<QJsonObject> receipt = std::nullopt) const;
    QCoro::Task<std::optional<QString>> changeMessage(QString chatId, QString messageId, MessageChange change) const;
    QCoro::Task<bool> decideReceipt(QString chatId, QString messageId, ReceiptDecision decision) const;
    QCoro::Task<std::optional<QString>> deleteConversation(QString chatId,
                                                           std::optional<QString> clientPhone = std::nullopt) const;
    // Completes when the map holding this hide has been sent (or failed).
    QCoro::Task<void> hideChat(QString placeId, std::optional<QString> phone) const;

    // The team chat of an organisation (GET /v2/organizations/{org}/team-messages), in the server's
    // order; none on any failure, a reply that is not a list of objects, or a session that ended
    // meanwhile.
    QCoro::Task<std::optional<QList<TeamMessage>>> loadTeamMessages(QString organizationId) const;
    // Posts a message to it; nothing on success, how it failed otherwise (signed out: a
    // "forbidden" refusal, and nothing is sent).
    QCoro::Task<std::optional<CallError>> sendTeamMessage(QString organizationId, QString text) const;

private:
    AppStore& m_store;
};
