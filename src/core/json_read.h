#pragma once

// Typed readers over QJsonObject. An absent or null key gives the default; a present value of the
// wrong kind throws JsonShapeError, which ends the reading of the whole reply.

#include "core/json_view.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class JsonShapeError : public std::runtime_error {
public:
    explicit JsonShapeError(const QString& what);
};

namespace jr {

// True when the key is absent or holds null.
bool isNone(const QJsonValue& v);

QString text(const QJsonObject& o, QLatin1StringView key, const QString& def = {});
std::optional<QString> textOrNull(const QJsonObject& o, QLatin1StringView key);
QString requiredText(const QJsonObject& o, QLatin1StringView key);

// Any JSON number, truncated toward zero and clamped to the qint64 range.
qint64 whole(const QJsonObject& o, QLatin1StringView key, qint64 def);
std::optional<qint64> wholeOrNull(const QJsonObject& o, QLatin1StringView key);
// The same, clamped to the int range.
int whole32(const QJsonObject& o, QLatin1StringView key, int def);
std::optional<int> whole32OrNull(const QJsonObject& o, QLatin1StringView key);
qint64 truncateNumber(double d);

double real(const QJsonObject& o, QLatin1StringView key, double def);

// True only for JSON true.
bool truth(const QJsonObject& o, QLatin1StringView key);

QJsonArray list(const QJsonObject& o, QLatin1StringView key);
std::optional<QJsonArray> listOrNull(const QJsonObject& o, QLatin1StringView key);
QJsonObject object(const QJsonObject& o, QLatin1StringView key);
std::optional<QJsonObject> objectOrNull(const QJsonObject& o, QLatin1StringView key);

// The text elements of a list, in order; other elements are skipped.
QStringList textElements(const QJsonObject& o, QLatin1StringView key);
// A list whose every element must be text.
QStringList texts(const QJsonObject& o, QLatin1StringView key);

// An element of a list that must be an object.
QJsonObject asObject(const QJsonValue& v, QLatin1StringView what);

// The text form of any value: text as it is, numbers in decimal (integers without a fraction),
// true/false, "null", and compact JSON for lists and objects.
QString textForm(const QJsonValue& v);
// An id as text: its text form ("1234567" for the number), "" when absent or null. Every id read
// from a reply goes through here, so that a path, a key and a comparison spell it alike.
QString idText(const QJsonValue& v);
QString idText(const QJsonObject& o, QLatin1StringView key);

// The same readers over a jv::Object, with the same rules.
bool isNone(const jv::Value& v);
QString text(const jv::Object& o, QLatin1StringView key, const QString& def = {});
std::optional<QString> textOrNull(const jv::Object& o, QLatin1StringView key);
QString requiredText(const jv::Object& o, QLatin1StringView key);
qint64 whole(const jv::Object& o, QLatin1StringView key, qint64 def);
std::optional<qint64> wholeOrNull(const jv::Object& o, QLatin1StringView key);
int whole32(const jv::Object& o, QLatin1StringView key, int def);
std::optional<int> whole32OrNull(const jv::Object& o, QLatin1StringView key);
double real(const jv::Object& o, QLatin1StringView key, double def);
bool truth(const jv::Object& o, QLatin1StringView key);
jv::Array list(const jv::Object& o, QLatin1StringView key);
std::optional<jv::Array> listOrNull(const jv::Object& o, QLatin1StringView key);
jv::Object object(const jv::Object& o, QLatin1StringView key);
std::optional<jv::Object> objectOrNull(const jv::Object& o, QLatin1StringView key);
QStringList textElements(const jv::Object& o, QLatin1StringView key);
QStringList texts(const jv::Object& o, QLatin1StringView key);
jv::Object asObject(const jv::Value& v, QLatin1StringView what);
QString textForm(const jv::Value& v);

// Texts that many records of one read repeat (the ids they refer to, names, cities): the texts
// read through one pool share one QString's data per distinct text, as copies of one QString do.
// Keyed by the reply's own bytes, so a pool lives no longer than the document it reads.
namespace detail {

// Values by byte strings that outlive the map: the entries in a row, found through an index of
// their positions (open addressing, linear probing).
template <typename V>
class BytesMap {
public:
    // The value for these bytes, default-made when they are new. `latin1`: the bytes are the
    // value's own text (an ASCII text for QString), which is compared instead of the bytes.
    V& operator[](QByteArrayView key) { return find(key, false); }
    V& find(QByteArrayView key, bool latin1);

private:
    // A key of up to `headSize` bytes is kept beside its value too: a probe compares it there,
    // not in the reply, which is mostly far out of cache by then. One entry fills a cache line.
    static constexpr qsizetype headSize = 64 - 8 - 8 - qsizetype(sizeof(V));
    struct alignas(64) Entry {
        V value;
        const char* data;
        qsizetype size;
        char head[headSize];
    };
    void grow();
    std::vector<Entry> m_entries;
    // The key's hash in the high half, the entry's position + 1 in the low half; 0: free. A probe
    // reads an entry only when the hashes agree.
    std::vector<std::uint64_t> m_index;
    std::uint64_t m_seed = 0;
};

} // namespace detail

class TextPool {
public:
    // The text of a string value.
    QString text(const jv::Value& v);
    // A list of texts as texts() reads it; lists spelled alike share one QStringList.
    QStringList texts(const jv::Array& a, QLatin1StringView key);

    // A part of a record made from a JSON object alone, made once per spelling of the object:
    // the records of a read that repeat it (places' opening hours, say) share one copy. `make`
    // reads it when the spelling is new.
    template <typename T, typename Make>
    T shared(const jv::Object& o, Make&& make);

private:
    template <typename T>
    QHash<QByteArray, T>& partsOf();

    detail::BytesMap<QString> m_texts;
    // By the bytes from the first element's text to the last one's.
    detail::BytesMap<QStringList> m_lists;
    // For each type of part, the parts by their objects' bytes (the reply's own, not copied).
    std::vector<std::pair<const void*, std::shared_ptr<void>>> m_parts;
};

template <typename T>
QHash<QByteArray, T>& TextPool::partsOf()
{
    static const char type = 0;
    for (const auto& [kind, parts] : m_parts) {
        if (kind == &type)
            return *static_cast<QHash<QByteArray, T>*>(parts.get());
    }
    auto parts = std::make_shared<QHash<QByteArray, T>>();
    m_parts.emplace_back(&type, parts);
    return *parts;
}

template <typename T, typename Make>
T TextPool::shared(const jv::Object& o, Make&& make)
{
    const QByteArrayView bytes = o.bytes();
    if (bytes.isEmpty())
        return make();
    QHash<QByteArray, T>& parts = partsOf<T>();
    const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
    auto found = parts.constFind(key);
    if (found == parts.constEnd())
        found = parts.insert(key, make());
    return *found;
}

// text, textOrNull, requiredText and texts through a pool; without one (and over QJsonObject) the
// same as those.
QString text(const jv::Object& o, QLatin1StringView key, TextPool* pool);
std::optional<QString> textOrNull(const jv::Object& o, QLatin1StringView key, TextPool* pool);
QString requiredText(const jv::Object& o, QLatin1StringView key, TextPool* pool);
QStringList texts(const jv::Object& o, QLatin1StringView key, TextPool* pool);
inline QString text(const QJsonObject& o, QLatin1StringView key, TextPool*)
{
    return text(o, key);
}
inline std::optional<QString> textOrNull(const QJsonObject& o, QLatin1StringView key, TextPool*)
{
    return textOrNull(o, key);
}
inline QString requiredText(const QJsonObject& o, QLatin1StringView key, TextPool*)
{
    return requiredText(o, key);
}
inline QStringList texts(const QJsonObject& o, QLatin1StringView key, TextPool*)
{
    return texts(o, key);
}

// A copy of an object value as QJsonObject (for records that keep one); nullopt for other kinds.
std::optional<QJsonObject> objectCopy(const QJsonValue& v);
std::optional<QJsonObject> objectCopy(const jv::Value& v);

// Every member of an object in key order, one per key, as f(key, value).
template <typename F>
void forEachMember(const QJsonObject& o, F&& f)
{
    for (auto it = o.constBegin(), end = o.constEnd(); it != end; ++it)
        f(it.key(), it.value());
}
template <typename F>
void forEachMember(const jv::Object& o, F&& f)
{
    for (const auto& [key, value] : o.members())
        f(key, value);
}

} // namespace jr
