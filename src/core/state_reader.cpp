#include "core/state_reader.h"

#include "core/json_read.h"
#include "core/read_context.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// Builds one list, taking over the records of the last read whose JSON is unchanged, and keeps
// what it makes for the next read. While every record so far is the one that stood at the same
// place last time, nothing is built: a list that did not change at all is the last one, shared.
// Idle for the tree reader, which keeps no memo.
template <typename T>
class Carry {
public:
    Carry(const ReadMemo<T>* old, ReadMemo<T>* next, qsizetype size)
        : m_old(next ? old : nullptr), m_next(next), m_inPlace(m_old != nullptr)
    {
        if (!m_inPlace)
            m_out.reserve(size);
        if (m_next)
            m_prints.reserve(size);
        m_size = size;
    }

    template <typename Json, typename Read>
    void add(const Json& o, const ReadContext& ctx, Read&& read)
    {
        if constexpr (std::is_same_v<Json, jv::Object>) {
            if (m_next) {
                const quint64 print = o.fingerprint();
                const qsizetype at = m_prints.size();
                if (m_inPlace && at < m_old->prints.size() && m_old->prints.at(at) == print) {
                    m_prints.append(print);
                    return;
                }
                leavePlace();
                if (const T* kept = find(print)) {
                    m_prints.append(print);
                    m_out.append(*kept);
                    return;
                }
                ctx.usedNow = false;
                m_out.append(read(o));
                m_prints.append(ctx.usedNow ? 0 : print);
                return;
            }
        }
        m_out.append(read(o));
    }

    // The list is whole: it and its prints become the next read's memo.
    QList<T> finish()
    {
        if (m_inPlace && m_prints.size() == m_old->records.size()) {
            m_next->records = m_old->records;
            m_next->prints = m_old->prints;
            return m_old->records;
        }
        leavePlace();
        if (m_next) {
            m_next->records = m_out;
            m_next->prints = std::move(m_prints);
        }
        return std::move(m_out);
    }

private:
    // From here on the list differs from the last one: the records taken in place are copied.
    void leavePlace()
    {
        if (!m_inPlace)
            return;
        m_inPlace = false;
        m_out.reserve(m_size);
        m_out.append(m_old->records.constBegin(), m_old->records.constBegin() + m_prints.size());
    }

    // The record read from the same JSON anywhere in the last list.
    const T* find(quint64 print)
    {
        if (!m_old)
            return nullptr;
        if (!m_indexed) {
            m_indexed = true;
            m_byPrint.reserve(m_old->prints.size());
            for (qsizetype i = 0; i < m_old->prints.size(); ++i) {
                if (m_old->prints.at(i) != 0)
                    m_byPrint.insert(m_old->prints.at(i), i);
            }
        }
        const auto found = m_byPrint.constFind(print);
        return found == m_byPrint.constEnd() ? nullptr : &m_old->records.at(*found);
    }

    const ReadMemo<T>* m_old = nullptr;
    ReadMemo<T>* m_next = nullptr;
    bool m_inPlace = false;
    qsizetype m_size = 0;
    QList<T> m_out;
    QList<quint64> m_prints;
    QHash<quint64, qsizetype> m_byPrint;
    bool m_indexed = false;
};

template <typename T, typename Json, typename Read>
QList<T> readList(const Json& state, QLatin1StringView key, const ReadContext& ctx, const ReadMemo<T>* old,
                  ReadMemo<T>* next, Read&& read)
{
    const auto list = jr::list(state, key);
    Carry<T> carry(old, next, list.size());
    for (const auto& v : list)
        carry.add(jr::asObject(v, key), ctx, read);
    return carry.finish();
}

quint64 printOf(const Industries& industries)
{
    size_t h = 0;
    for (const Industry& i : industries.all())
        h = qHashMulti(h, i.id, i.title, i.iconKey, i.place, i.myPlace, i.inPlace, i.specialist, i.specialists,
                       i.toSpecialist, i.clients, i.categories);
    return h ? h : 1;
}

// The services places are read against: the services' prints in order, with the industries.
quint64 cataloguePrint(const QList<quint64>& servicePrints, quint64 industries)
{
    size_t h = industries;
    for (const quint64 print : servicePrints) {
        if (print == 0)
            return 0;
        h = qHashMulti(h, print);
    }
    return h ? h : 1;
}

// One reader for QJsonObject and jv::Object. `previous` and `next` are given for the view only.
template <typename Json>
StateRead read(const Json& state, const Industries& known, const QDateTime& now, const StateMemo* previous)
{
    StateRead r;
    StateMemo* next = nullptr;
    if (previous) {
        r.memo = *previous;
        next = &r.memo;
    }
    // The last read's records, where they may stand for this read's.
    const auto old = [&](const auto list) { return previous ? &(previous->*list) : nullptr; };
    const auto into = [&](const auto list) { return next ? &(next->*list) : nullptr; };
    try {
        Industries industries = known;
        QList<Industry> fresh = readList<Industry>(state, "industries"_L1, ReadContext{known, now}, nullptr, nullptr,
                                                   [](const auto& o) { return Industry::fromJson(o); });
        if (!fresh.isEmpty()) {
            industries.replace(fresh);
            r.industries = std::move(fresh);
        }
        jr::TextPool texts;
        const ReadContext ctx{industries, now, false, &texts};
        const quint64 industriesPrint = previous ? printOf(industries) : 0;
        const bool sameIndustries = previous && previous->industriesPrint == industriesPrint;

        r.services = readList<Service>(state, "services"_L1, ctx, sameIndustries ? old(&StateMemo::services) : nullptr,
                                       into(&StateMemo::services),
                                       [&](const auto& o) { return Service::fromJson(o, ctx); });
        if (previous && r.services->constData() == previous->services.records.constData() &&
            r.services->size() == previous->services.records.size()) {
            r.catalogue = previous->catalogue; // the same services as last time
        } else {
            r.catalogue.reserve(r.services->size());
            for (const Service& s : std::as_const(*r.services))
                r.catalogue.insert(s.id, s); // a later duplicate id wins
        }
        quint64 catalogue = 0;
        if (next) {
            next->catalogue = r.catalogue;
            next->industriesPrint = industriesPrint;
            catalogue = cataloguePrint(next->services.prints, industriesPrint);
        }
        const bool sameCatalogue = previous && catalogue != 0 && previous->cataloguePrint == catalogue;

        r.salons = readList<Salon>(state, "providers"_L1, ctx, sameCatalogue ? old(&StateMemo::salons) : nullptr,
                                   into(&StateMemo::salons),
                                   [&](const auto& o) { return Salon::fromJson(o, r.catalogue, ctx); });
        if (next)
            next->cataloguePrint = catalogue;
        r.workers = readList<Worker>(state, "workers"_L1, ctx, old(&StateMemo::workers), into(&StateMemo::workers),
                                     [&](const auto& o) { return Worker::fromJson(o, ctx); });
        r.bookings = readList<Booking>(state, "bookings"_L1, ctx, old(&StateMemo::bookings), into(&StateMemo::bookings),
                                       [&](const auto& o) { return Booking::fromJson(o, ctx); });
        r.reviews = readList<Review>(state, "ratings"_L1, ctx, old(&StateMemo::reviews), into(&StateMemo::reviews),
                                     [&](const auto& o) { return Review::fromJson(o, ctx); });
        r.payrolls = readList<Payroll>(state, "payrolls"_L1, ctx, old(&StateMemo::payrolls), into(&StateMemo::payrolls),
                                       [&](const auto& o) { return Payroll::fromJson(o, ctx); });

        // Messages are taken over place by place.
        const auto chats = jr::object(state, "chats"_L1);
        QList<QPair<QString, QList<ChatMessage>>> byPlace;
        QList<QPair<QString, ReadMemo<ChatMessage>>> memos;
        QHash<QString, qsizetype> oldPlaces;
        const auto oldChats = [&](const QString& placeId) -> const ReadMemo<ChatMessage>* {
            if (!previous)
                return nullptr;
            const qsizetype at = byPlace.size();
            if (at < previous->chats.size() && previous->chats.at(at).first == placeId)
                return &previous->chats.at(at).second;
            if (oldPlaces.isEmpty()) {
                for (qsizetype i = 0; i < previous->chats.size(); ++i)
                    oldPlaces.insert(previous->chats.at(i).first, i);
            }
            const auto found = oldPlaces.constFind(placeId);
            return found == oldPlaces.constEnd() ? nullptr : &previous->chats.at(*found).second;
        };
        jr::forEachMember(chats, [&](const QString& placeId, const auto& value) {
            if (!value.isArray())
                throw JsonShapeError(u"chat list is not a list"_s);
            const auto list = value.toArray();
            ReadMemo<ChatMessage> memo;
            Carry<ChatMessage> carry(oldChats(placeId), next ? &memo : nullptr, list.size());
            for (const auto& v : list) {
                carry.add(jr::asObject(v, "chats"_L1), ctx,
                          [&](const auto& o) { return ChatMessage::fromJson(o, ctx); });
            }
            byPlace.append({placeId, carry.finish()});
            if (next)
                memos.append({placeId, std::move(memo)});
        });
        r.chats = std::move(byPlace);
        if (next)
            next->chats = std::move(memos);
    } catch (const JsonShapeError&) {
        r.failed = true;
    }
    if (next) {
        next->bytesPrint = 0;
        next->industries = r.industries.value_or(QList<Industry>());
    }
    return r;
}

template <typename T>
bool timeless(const ReadMemo<T>& memo)
{
    return !memo.prints.contains(0);
}

// Whether every record of the memo stands for its JSON alone.
bool timeless(const StateMemo& memo)
{
    return timeless(memo.services) && timeless(memo.salons) && timeless(memo.workers) && timeless(memo.bookings) &&
           timeless(memo.reviews) && timeless(memo.payrolls) &&
           std::all_of(memo.chats.begin(), memo.chats.end(), [](const auto& chat) { return timeless(chat.second); });
}

// What a read of the memo's own reply gives: its lists, shared.
StateRead readAgain(const StateMemo& memo)
{
    StateRead r;
    if (!memo.industries.isEmpty())
        r.industries = memo.industries;
    r.services = memo.services.records;
    r.catalogue = memo.catalogue;
    r.salons = memo.salons.records;
    r.workers = memo.workers.records;
    r.bookings = memo.bookings.records;
    r.reviews = memo.reviews.records;
    r.payrolls = memo.payrolls.records;
    QList<QPair<QString, QList<ChatMessage>>> chats;
    chats.reserve(memo.chats.size());
    for (const auto& [placeId, messages] : memo.chats)
        chats.append({placeId, messages.records});
    r.chats = std::move(chats);
    r.memo = memo;
    return r;
}

} // namespace

StateRead readState(const QJsonObject& state, const Industries& known, const QDateTime& now)
{
    return read(state, known, now, nullptr);
}

StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now,
                         const StateMemo& previous, jv::Document::Nodes* nodes)
{
    // The same bytes again need no parse.
    const quint64 bytesPrint = jv::digest(bytes);
    const quint64 knownPrint = printOf(known);
    if (previous.bytesPrint == bytesPrint && previous.knownPrint == knownPrint) {
        StateRead again = readAgain(previous);
        again.bytesPrint = bytesPrint;
        return again;
    }
    std::optional<jv::Document> doc = jv::Document::parse(bytes, nodes);
    StateRead r;
    if (doc && doc->isObject()) {
        r = read(doc->object(), known, now, &previous);
        if (!r.failed && timeless(r.memo)) {
            r.memo.bytesPrint = bytesPrint;
            r.memo.knownPrint = knownPrint;
        }
    } else {
        r.failed = true;
        r.memo = previous;
    }
    if (doc && nodes) {
        const std::size_t used = doc->after(0);
        *nodes = doc->takeNodes();
        // Storage grown for a much larger reply would keep its pages resident for nothing.
        if (nodes->capacity() > 4 * used + 65536)
            *nodes = jv::Document::Nodes();
    }
    r.bytesPrint = bytesPrint;
    return r;
}
