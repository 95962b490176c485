// An organisation's team chat: read and written straight on the server, never kept in the state.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/json_read.h"

using namespace Qt::StringLiterals;

namespace {

// id() and lit() add to the path in order, so an id of "7" gives /organizations/7/team-messages
// for both reading and posting.
ApiPath teamMessagesPath(const QString& organizationId)
{
    return std::move(ApiPath(u"/organizations").id(organizationId).lit(u"team-messages"));
}

} // namespace

// A name or text that is missing or not a string becomes empty rather than failing the message:
// {"text": 5} reads as an empty text.
TeamMessage TeamMessage::fromJson(const QJsonObject& json)
{
    TeamMessage m;
    m.mine = jr::truth(json, "mine"_L1);
    const QJsonValue name = json.value("name"_L1);
    m.name = name.isString() ? name.toString() : QString();
    const QJsonValue text = json.value("text"_L1);
    m.text = text.isString() ? text.toString() : QString();
    return m;
}

// nullopt stands for every failure alike: signed out, a throwing request, a changed epoch or a
// reply of the wrong shape. An empty array is a success and gives an empty list.
QCoro::Task<std::optional<QList<TeamMessage>>> StoreOps::loadTeamMessages(AppStore& store, QString organizationId)
{
    if (!store.signedIn())
        co_return std::nullopt;
    // Taken before the await, because the store can change while the request is under way; a reply
    // that returns to a different epoch is dropped.
    const quint64 epoch = store.m_epoch;
    QJsonValue reply;
    ApiPath path = teamMessagesPath(organizationId);
    try {
        QCoro::Task<QJsonValue> loading = store.m_api->v2(QByteArrayLiteral("GET"), std::move(path));
        reply = co_await std::move(loading);
    } catch (...) {
        co_return std::nullopt;
    }
    if (epoch != store.m_epoch || !reply.isArray())
        co_return std::nullopt;
    QList<TeamMessage> out;
    const QJsonArray list = reply.toArray();
    out.reserve(list.size());
    // One element that is not an object rejects the whole reply, so a caller never gets a partial
    // conversation.
    for (const QJsonValue& v : list) {
        if (!v.isObject())
            co_return std::nullopt;
        out.append(TeamMessage::fromJson(v.toObject()));
    }
    co_return out;
}

// Here nullopt means success, the opposite of loadTeamMessages. A signed-out store is answered
// with a refusal before any request is made.
QCoro::Task<std::optional<CallError>> StoreOps::sendTeamMessage(AppStore& store, QString organizationId, QString text)
{
    if (!store.signedIn())
        co_return CallError::refusal(ops::forbidden());
    std::exception_ptr error;
    ApiPath path = teamMessagesPath(organizationId);
    QJsonObject body{{u"text"_s, text}};
    try {
        QCoro::Task<QJsonValue> posting = store.m_api->v2(QByteArrayLiteral("POST"), std::move(path), std::move(body));
        co_await std::move(posting);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return CallError::of(error);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<TeamMessage>>> ChatOps::loadTeamMessages(QString organizationId) const
{
    return StoreOps::loadTeamMessages(m_store, std::move(organizationId));
}

QCoro::Task<std::optional<CallError>> ChatOps::sendTeamMessage(QString organizationId, QString text) const
{
    return StoreOps::sendTeamMessage(m_store, std::move(organizationId), std::move(text));
}
