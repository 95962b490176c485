#include "core/state_reader.h"

#include "core/json_read.h"
#include "core/read_context.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

template <typename T, typename Read>
QList<T> readList(const QJsonObject& state, QLatin1StringView key, Read&& read)
{
    const QJsonArray list = jr::list(state, key);
    QList<T> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list)
        out.append(read(jr::asObject(v, key)));
    return out;
}

} // namespace

StateRead readState(const QJsonObject& state, const Industries& known, const QDateTime& now)
{
    StateRead r;
    try {
        Industries industries = known;
        QList<Industry> fresh = readList<Industry>(state, "industries"_L1, [](const QJsonObject& o) {
            return Industry::fromJson(o);
        });
        if (!fresh.isEmpty()) {
            industries.replace(fresh);
            r.industries = std::move(fresh);
        }
        const ReadContext ctx{industries, now};

        r.services = readList<Service>(state, "services"_L1, [&](const QJsonObject& o) {
            return Service::fromJson(o, ctx);
        });
        r.catalogue.reserve(r.services->size());
        for (const Service& s : *r.services)
            r.catalogue.insert(s.id, s); // a later duplicate id wins

        r.salons = readList<Salon>(state, "providers"_L1, [&](const QJsonObject& o) {
            return Salon::fromJson(o, r.catalogue, ctx);
        });
        r.workers = readList<Worker>(state, "workers"_L1, [&](const QJsonObject& o) {
            return Worker::fromJson(o, ctx);
        });
        r.bookings = readList<Booking>(state, "bookings"_L1, [&](const QJsonObject& o) {
            return Booking::fromJson(o, ctx);
        });
        r.reviews = readList<Review>(state, "ratings"_L1, [&](const QJsonObject& o) {
            return Review::fromJson(o, ctx);
        });
        r.payrolls = readList<Payroll>(state, "payrolls"_L1, [&](const QJsonObject& o) {
            return Payroll::fromJson(o, ctx);
        });

        const QJsonObject chats = jr::object(state, "chats"_L1);
        QList<QPair<QString, QList<ChatMessage>>> byPlace;
        byPlace.reserve(chats.size());
        for (auto it = chats.constBegin(); it != chats.constEnd(); ++it) {
            if (!it->isArray())
                throw JsonShapeError(u"chat list is not a list"_s);
            const QJsonArray list = it->toArray();
            QList<ChatMessage> messages;
            messages.reserve(list.size());
            for (const QJsonValue& v : list)
                messages.append(ChatMessage::fromJson(jr::asObject(v, "chats"_L1), ctx));
            byPlace.append({it.key(), std::move(messages)});
        }
        r.chats = std::move(byPlace);
    } catch (const JsonShapeError&) {
        r.failed = true;
    }
    return r;
}

StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        StateRead r;
        r.failed = true;
        return r;
    }
    return readState(doc.object(), known, now);
}
