#include "core/state_reader.h"

#include "core/json_read.h"
#include "core/read_context.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

template <typename T, typename Json, typename Read>
QList<T> readList(const Json& state, QLatin1StringView key, Read&& read)
{
    const auto list = jr::list(state, key);
    QList<T> out;
    out.reserve(list.size());
    for (const auto& v : list)
        out.append(read(jr::asObject(v, key)));
    return out;
}

// One reader for QJsonObject and jv::Object.
template <typename Json>
StateRead read(const Json& state, const Industries& known, const QDateTime& now)
{
    StateRead r;
    try {
        Industries industries = known;
        QList<Industry> fresh = readList<Industry>(state, "industries"_L1, [](const auto& o) {
            return Industry::fromJson(o);
        });
        if (!fresh.isEmpty()) {
            industries.replace(fresh);
            r.industries = std::move(fresh);
        }
        const ReadContext ctx{industries, now};

        r.services = readList<Service>(state, "services"_L1, [&](const auto& o) {
            return Service::fromJson(o, ctx);
        });
        r.catalogue.reserve(r.services->size());
        for (const Service& s : *r.services)
            r.catalogue.insert(s.id, s); // a later duplicate id wins

        r.salons = readList<Salon>(state, "providers"_L1, [&](const auto& o) {
            return Salon::fromJson(o, r.catalogue, ctx);
        });
        r.workers = readList<Worker>(state, "workers"_L1, [&](const auto& o) {
            return Worker::fromJson(o, ctx);
        });
        r.bookings = readList<Booking>(state, "bookings"_L1, [&](const auto& o) {
            return Booking::fromJson(o, ctx);
        });
        r.reviews = readList<Review>(state, "ratings"_L1, [&](const auto& o) {
            return Review::fromJson(o, ctx);
        });
        r.payrolls = readList<Payroll>(state, "payrolls"_L1, [&](const auto& o) {
            return Payroll::fromJson(o, ctx);
        });

        const auto chats = jr::object(state, "chats"_L1);
        QList<QPair<QString, QList<ChatMessage>>> byPlace;
        jr::forEachMember(chats, [&](const QString& placeId, const auto& value) {
            if (!value.isArray())
                throw JsonShapeError(u"chat list is not a list"_s);
            const auto list = value.toArray();
            QList<ChatMessage> messages;
            messages.reserve(list.size());
            for (const auto& v : list)
                messages.append(ChatMessage::fromJson(jr::asObject(v, "chats"_L1), ctx));
            byPlace.append({placeId, std::move(messages)});
        });
        r.chats = std::move(byPlace);
    } catch (const JsonShapeError&) {
        r.failed = true;
    }
    return r;
}

} // namespace

StateRead readState(const QJsonObject& state, const Industries& known, const QDateTime& now)
{
    return read(state, known, now);
}

StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now)
{
    const std::optional<jv::Document> doc = jv::Document::parse(bytes);
    if (!doc || !doc->isObject()) {
        StateRead r;
        r.failed = true;
        return r;
    }
    return read(doc->object(), known, now);
}
