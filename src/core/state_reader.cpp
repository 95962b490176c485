#include "core/state_reader.h"

#include "core/huge_pages.h"
#include "core/json_read.h"
#include "core/read_context.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Thrown between two records of a read whose stop is set.
struct ReadAbandoned {};

// The positions of a list's prints (0 stands for none): one probe of a flat table per lookup,
// where a hash of nodes took several cache misses. Each slot holds the high half of a print and
// its position + 1; the print itself is checked in the list.
class PrintIndex {
public:
    void index(const QList<quint64>& prints)
    {
        std::size_t size = 16;
        while (size < 2 * std::size_t(prints.size()))
            size *= 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
        for (qsizetype i = 0; i < prints.size(); ++i) {
            const quint64 print = prints.at(i);
            if (print == 0)
                continue;
            for (std::size_t s = slotOf(print);; s = (s + 1) & m_mask) {
                const quint64 slot = m_slots[s];
                if (slot == 0 || holds(slot, print, prints)) {
                    m_slots[s] = (print & ~quint64(0xffffffff)) | quint64(i + 1); // a later one wins
                    break;
                }
            }
        }
    }

    // The position of `print` in the indexed list, or -1.
    qsizetype find(quint64 print, const QList<quint64>& prints) const
    {
        if (print == 0 || m_slots.empty())
            return -1;
        for (std::size_t s = slotOf(print);; s = (s + 1) & m_mask) {
            const quint64 slot = m_slots[s];
            if (slot == 0)
                return -1;
            if (holds(slot, print, prints))
                return qsizetype(std::uint32_t(slot)) - 1;
        }
    }

private:
    static bool holds(quint64 slot, quint64 print, const QList<quint64>& prints)
    {
        return (slot ^ print) >> 32 == 0 && prints.at(qsizetype(std::uint32_t(slot)) - 1) == print;
    }

    std::size_t slotOf(quint64 print) const { return std::size_t((print * 0x9e3779b97f4a7c15ull) >> 32) & m_mask; }

    std::vector<quint64> m_slots;
    std::size_t m_mask = 0;
};

// Builds one list, taking over the records of the last read whose JSON is unchanged, and keeps
// what it makes for the next read. While every record so far is the one that stood at the same
// place last time, nothing is built: a list that did not change at all is the last one, shared.
// Idle for the tree reader, which keeps no memo.
template <typename T>
class Carry {
public:
    Carry(const ReadMemo<T>* old, ReadMemo<T>* next, qsizetype size, const std::atomic<bool>* stop,
          QList<T>* spare = nullptr)
        : m_old(next ? old : nullptr), m_next(next), m_stop(stop), m_spare(spare), m_inPlace(m_old != nullptr)
    {
        if (!m_inPlace)
            reserveOut(size);
        if (m_next) {
            m_prints.reserve(size);
            preferHugePages(m_prints.constData(), m_prints.capacity() * qsizetype(sizeof(quint64)));
        }
        m_size = size;
    }

    template <typename Json, typename Read>
    void add(const Json& o, const ReadContext& ctx, Read&& read)
    {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            throw ReadAbandoned();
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
        reserveOut(m_size);
        m_out.append(m_old->records.constBegin(), m_old->records.constBegin() + m_prints.size());
    }

    void reserveOut(qsizetype size)
    {
        // A spare storage of about this size has its pages in place already.
        if (m_spare && size > 0 && m_spare->isEmpty() && m_spare->isDetached() && m_spare->capacity() >= size &&
            m_spare->capacity() <= 2 * size + 1024) {
            m_out = std::exchange(*m_spare, QList<T>());
            return;
        }
        if (m_spare)
            *m_spare = QList<T>();
        m_out.reserve(size);
        preferHugePages(m_out.constData(), m_out.capacity() * qsizetype(sizeof(T)));
    }

    // The record read from the same JSON anywhere in the last list (the last one of that JSON).
    const T* find(quint64 print)
    {
        if (!m_old)
            return nullptr;
        if (!m_indexed) {
            m_indexed = true;
            m_byPrint.index(m_old->prints);
        }
        const qsizetype at = m_byPrint.find(print, m_old->prints);
        return at < 0 ? nullptr : &m_old->records.at(at);
    }

    const ReadMemo<T>* m_old = nullptr;
    ReadMemo<T>* m_next = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    QList<T>* m_spare = nullptr;
    bool m_inPlace = false;
    qsizetype m_size = 0;
    QList<T> m_out;
    QList<quint64> m_prints;
    PrintIndex m_byPrint;
    bool m_indexed = false;
};

// A list as the tree holds it; a shape fault when the value is there and not a list.
template <typename T, typename List, typename Read>
QList<T> readList(const List& list, QLatin1StringView key, const ReadContext& ctx, const ReadMemo<T>* old,
                  ReadMemo<T>* next, Read&& read, const std::atomic<bool>* stop = nullptr)
{
    Carry<T> carry(old, next, list.size(), stop);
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

// The lists that depend on one another, in their order: industries, services read against them,
// then places read against the services. Each `*List` gives its list when called, so that a list
// of the wrong kind fails where it stands. `industries` (which ctx reads) starts as the known
// ones. Throws JsonShapeError at the first list that fails, with the lists before it in `r`.
template <typename Lists, typename Services, typename Places>
void readCatalogue(StateRead& r, Industries& industries, const ReadContext& ctx, const StateMemo* previous,
                   StateMemo* next, const std::atomic<bool>* stop, Lists&& industryList, Services&& serviceList,
                   Places&& placeList)
{
    QList<Industry> fresh = readList<Industry>(industryList(), "industries"_L1, ctx, nullptr, nullptr,
                                               [](const auto& o) { return Industry::fromJson(o); });
    if (!fresh.isEmpty()) {
        industries.replace(fresh);
        r.industries = std::move(fresh);
    }
    const quint64 industriesPrint = previous ? printOf(industries) : 0;
    const bool sameIndustries = previous && previous->industriesPrint == industriesPrint;

    r.services = readList<Service>(serviceList(), "services"_L1, ctx,
                                   sameIndustries ? &previous->services : nullptr,
                                   next ? &next->services : nullptr,
                                   [&](const auto& o) { return Service::fromJson(o, ctx); }, stop);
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

    r.salons = readList<Salon>(placeList(), "providers"_L1, ctx, sameCatalogue ? &previous->salons : nullptr,
                               next ? &next->salons : nullptr,
                               [&](const auto& o) { return Salon::fromJson(o, r.catalogue, ctx); }, stop);
    if (next)
        next->cataloguePrint = catalogue;
}

// The tree reader, which keeps no memo.
StateRead readTree(const QJsonObject& state, const Industries& known, const QDateTime& now)
{
    StateRead r;
    try {
        Industries industries = known;
        const ReadContext ctx{industries, now};
        const auto listOf = [&](QLatin1StringView key) { return [&state, key] { return jr::list(state, key); }; };
        readCatalogue(r, industries, ctx, nullptr, nullptr, nullptr, listOf("industries"_L1), listOf("services"_L1),
                      listOf("providers"_L1));
        r.workers = readList<Worker>(jr::list(state, "workers"_L1), "workers"_L1, ctx, nullptr, nullptr,
                                     [&](const auto& o) { return Worker::fromJson(o, ctx); });
        r.bookings = readList<Booking>(jr::list(state, "bookings"_L1), "bookings"_L1, ctx, nullptr, nullptr,
                                       [&](const auto& o) { return Booking::fromJson(o, ctx); });
        r.reviews = readList<Review>(jr::list(state, "ratings"_L1), "ratings"_L1, ctx, nullptr, nullptr,
                                     [&](const auto& o) { return Review::fromJson(o, ctx); });
        r.payrolls = readList<Payroll>(jr::list(state, "payrolls"_L1), "payrolls"_L1, ctx, nullptr, nullptr,
                                       [&](const auto& o) { return Payroll::fromJson(o, ctx); });
        QList<QPair<QString, QList<ChatMessage>>> byPlace;
        jr::forEachMember(jr::object(state, "chats"_L1), [&](const QString& placeId, const QJsonValue& value) {
            if (!value.isArray())
                throw JsonShapeError(u"chat list is not a list"_s);
            byPlace.append({placeId, readList<ChatMessage>(value.toArray(), "chats"_L1, ctx, nullptr, nullptr,
                                                           [&](const auto& o) { return ChatMessage::fromJson(o, ctx); })});
        });
        r.chats = std::move(byPlace);
    } catch (const JsonShapeError&) {
        r.failed = true;
    }
    return r;
}

// One list of a streamed read as its last member in the reply gave it.
template <typename T>
struct Streamed {
    bool faulted = false; // not a list, or an element that failed
    QList<T> list;
    ReadMemo<T> memo;
};

// Reads the list at the stream's cursor element by element, each parsed into `element` alone; null
// stands for an empty list where `nullIsEmpty`. The rest of a list that failed is only checked.
template <typename T, typename Read>
void streamList(jv::Stream& stream, jv::Document& element, std::size_t* largest, QLatin1StringView key,
                bool nullIsEmpty, const ReadContext& ctx, const std::atomic<bool>* stop, const ReadMemo<T>* old,
                Streamed<T>& out, Read&& read, QList<T>* spare = nullptr)
{
    out = Streamed<T>();
    // The last list's length stands for this one's.
    Carry<T> carry(old, &out.memo, old ? old->records.size() : 0, stop, spare);
    if (stream.atList()) {
        stream.enter();
        while (stream.next()) {
            if (!stream.read(&element))
                return;
            *largest = std::max<std::size_t>(*largest, element.after(0));
            if (out.faulted)
                continue;
            try {
                carry.add(jr::asObject(jv::Value(&element, 0), key), ctx, read);
            } catch (const JsonShapeError&) {
                out.faulted = true;
            }
        }
    } else {
        if (!stream.read(&element))
            return;
        out.faulted = !nullIsEmpty || !jv::Value(&element, 0).isNull();
    }
    if (!out.faulted)
        out.list = carry.finish();
}

// What a list of the tree reader throws for a list that failed.
template <typename T>
QList<T> take(Streamed<T>& streamed, ReadMemo<T>* memo)
{
    if (streamed.faulted)
        throw JsonShapeError(u"a list failed"_s);
    *memo = std::move(streamed.memo);
    return std::move(streamed.list);
}

// A member kept whole for the end of the read: its value at node 0, or nothing when absent.
struct Kept {
    jv::Document doc;
    bool present = false;
    std::size_t largest = 0;

    explicit Kept(jv::Document::Nodes* storage) : doc(storage ? std::move(*storage) : jv::Document::Nodes()) {}
    // As jr::list reads a member.
    jv::Array list(QLatin1StringView key) const
    {
        if (!present)
            return {};
        const jv::Value v(&doc, 0);
        if (jr::isNone(v))
            return {};
        if (!v.isArray())
            throw JsonShapeError(u"\"%1\" is not a list"_s.arg(key));
        return v.toArray();
    }
    bool read(jv::Stream& stream)
    {
        present = stream.read(&doc);
        if (present)
            largest = std::max<std::size_t>(largest, doc.after(0));
        return present;
    }
};

// Gives a storage back for the next read, unless it grew for a much larger reply, whose pages
// it would keep resident for nothing.
void giveBack(jv::Document& doc, std::size_t used, jv::Document::Nodes* storage)
{
    if (!storage)
        return;
    *storage = doc.takeNodes();
    if (storage->capacity() > 4 * used + 65536)
        *storage = jv::Document::Nodes();
}

// The reply walked member by member: industries, services and places are kept whole and read at
// the end in their order; the other lists are read as they come, an element at a time. Where a
// list fails and what is kept of the others is then decided in the reply's fixed order, as the
// tree reader does. `previous` is the last read's memo.
StateRead readStream(const QByteArray& bytes, const Industries& known, const QDateTime& now,
                     const StateMemo& previous, StateNodes* nodes, const std::atomic<bool>* stop)
{
    jv::Stream stream(bytes);
    jv::Document element(nodes ? std::move(nodes->elements) : jv::Document::Nodes());
    std::size_t largest = 0;
    Kept industryList(nullptr), serviceList(nodes ? &nodes->services : nullptr),
        placeList(nodes ? &nodes->places : nullptr);

    // Lists read before the industries see those known before the reply: no record of theirs
    // reads industries.
    Industries industries = known;
    jr::TextPool texts;
    LocalOffsets local;
    const ReadContext ctx{industries, now, false, &texts, &local};
    Streamed<Worker> workers;
    Streamed<Booking> bookings;
    Streamed<Review> reviews;
    Streamed<Payroll> payrolls;
    // By place in key order, as the tree holds them: a later duplicate replaces an earlier one.
    QMap<QString, Streamed<ChatMessage>> chats;
    bool chatsFaulted = false;
    QHash<QString, qsizetype> oldPlaces;
    const auto oldChats = [&](const QString& placeId) -> const ReadMemo<ChatMessage>* {
        if (oldPlaces.isEmpty()) {
            for (qsizetype i = 0; i < previous.chats.size(); ++i)
                oldPlaces.insert(previous.chats.at(i).first, i);
        }
        const auto found = oldPlaces.constFind(placeId);
        return found == oldPlaces.constEnd() ? nullptr : &previous.chats.at(*found).second;
    };

    const auto list = [&](auto& out, QLatin1StringView key, const auto& old, auto&& fromJson) {
        streamList(stream, element, &largest, key, true, ctx, stop, &old, out, fromJson);
    };
    while (stream.next()) {
        const jv::Document& key = stream.key();
        if (key.stringIsAscii(0, "industries"_L1)) {
            industryList.read(stream);
        } else if (key.stringIsAscii(0, "services"_L1)) {
            serviceList.read(stream);
        } else if (key.stringIsAscii(0, "providers"_L1)) {
            placeList.read(stream);
        } else if (key.stringIsAscii(0, "workers"_L1)) {
            list(workers, "workers"_L1, previous.workers, [&](const auto& o) { return Worker::fromJson(o, ctx); });
        } else if (key.stringIsAscii(0, "bookings"_L1)) {
            streamList(stream, element, &largest, "bookings"_L1, true, ctx, stop, &previous.bookings, bookings,
                       [&](const auto& o) { return Booking::fromJson(o, ctx); }, nodes ? &nodes->bookings : nullptr);
        } else if (key.stringIsAscii(0, "ratings"_L1)) {
            list(reviews, "ratings"_L1, previous.reviews, [&](const auto& o) { return Review::fromJson(o, ctx); });
        } else if (key.stringIsAscii(0, "payrolls"_L1)) {
            list(payrolls, "payrolls"_L1, previous.payrolls, [&](const auto& o) { return Payroll::fromJson(o, ctx); });
        } else if (key.stringIsAscii(0, "chats"_L1)) {
            chats.clear();
            chatsFaulted = false;
            if (stream.atObject()) {
                stream.enter();
                while (stream.next()) {
                    const QString placeId = stream.key().string(0);
                    const ReadMemo<ChatMessage>* old = oldChats(placeId);
                    streamList(stream, element, &largest, "chats"_L1, false, ctx, stop, old, chats[placeId],
                               [&](const auto& o) { return ChatMessage::fromJson(o, ctx); });
                }
            } else if (stream.read(&element)) {
                chatsFaulted = !jr::isNone(jv::Value(&element, 0));
            }
        }
    }

    StateRead r;
    if (!stream.done()) {
        r.failed = true;
        r.memo = previous;
    } else {
        r.memo = previous;
        StateMemo* next = &r.memo;
        try {
            readCatalogue(r, industries, ctx, &previous, next, stop, [&] { return industryList.list("industries"_L1); },
                          [&] { return serviceList.list("services"_L1); },
                          [&] { return placeList.list("providers"_L1); });
            r.workers = take(workers, &next->workers);
            r.bookings = take(bookings, &next->bookings);
            r.reviews = take(reviews, &next->reviews);
            r.payrolls = take(payrolls, &next->payrolls);
            if (chatsFaulted)
                throw JsonShapeError(u"\"chats\" is not an object"_s);
            QList<QPair<QString, QList<ChatMessage>>> byPlace;
            QList<QPair<QString, ReadMemo<ChatMessage>>> memos;
            byPlace.reserve(chats.size());
            memos.reserve(chats.size());
            for (auto it = chats.begin(); it != chats.end(); ++it) {
                ReadMemo<ChatMessage> memo;
                byPlace.append({it.key(), take(it.value(), &memo)});
                memos.append({it.key(), std::move(memo)});
            }
            r.chats = std::move(byPlace);
            next->chats = std::move(memos);
        } catch (const JsonShapeError&) {
            r.failed = true;
        }
        next->bytesPrint = 0;
        next->industries = r.industries.value_or(QList<Industry>());
    }
    if (nodes) {
        giveBack(element, largest, &nodes->elements);
        giveBack(serviceList.doc, serviceList.largest, &nodes->services);
        giveBack(placeList.doc, placeList.largest, &nodes->places);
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
    return readTree(state, known, now);
}

StateRead readStateBytes(const QByteArray& bytes, const Industries& known, const QDateTime& now,
                         const StateMemo& previous, StateNodes* nodes, const std::atomic<bool>* stop)
{
    // The same bytes again need no parse.
    const quint64 bytesPrint = jv::digest(bytes);
    const quint64 knownPrint = printOf(known);
    if (previous.bytesPrint == bytesPrint && previous.knownPrint == knownPrint) {
        StateRead again = readAgain(previous);
        again.bytesPrint = bytesPrint;
        return again;
    }
    StateRead r;
    try {
        r = readStream(bytes, known, now, previous, nodes, stop);
    } catch (const ReadAbandoned&) {
        StateRead abandoned;
        abandoned.failed = true;
        abandoned.memo = previous;
        return abandoned;
    }
    if (!r.failed && timeless(r.memo)) {
        r.memo.bytesPrint = bytesPrint;
        r.memo.knownPrint = knownPrint;
    }
    r.bytesPrint = bytesPrint;
    return r;
}
