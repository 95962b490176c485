/*
 * Reads typed values out of JSON objects, once over Qt's JSON classes and once over jv's. In the
 * typical reader a missing key or a null gives the default or nullopt, and a value of another kind
 * throws JsonShapeError with the key's name. Whole numbers pass through wholeAt, truncateNumber
 * and, for the 32-bit readers, clamp32, so odd numbers are cut or clamped and do not fail. The
 * readers that take a TextPool look repeated texts up in a BytesMap by their bytes in the
 * document, so equal ones share one QString; with a null pool they fall back to the plain readers.
 */
#include "core/json_read.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

JsonShapeError::JsonShapeError(const QString& what) : std::runtime_error(what.toStdString()) {}

namespace jr {
namespace {

[[noreturn]] void wrongKind(QLatin1StringView key, const char* expected)
{
    throw JsonShapeError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)));
}

} // namespace

bool isNone(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

namespace {

// Lookups go through constFind and QJsonValueConstRef: value() builds a QJsonValue for every
// key, which costs a reference count on the whole document each time.
using Found = QJsonObject::const_iterator;

// The end test must come first, since the end iterator may not be dereferenced.
inline bool none(const QJsonObject& o, Found it)
{
    return it == o.constEnd() || it->isNull();
}

std::optional<qint64> wholeAt(const QJsonObject& o, Found it, QLatin1StringView key)
{
    if (none(o, it))
        return std::nullopt;
    if (!it->isDouble())
        wrongKind(key, "a number");
    // toInteger() is exact beyond 2^53 but gives the default for a fraction.
    const qint64 exact = it->toInteger(0);
    // Zero is ambiguous: it is either a real 0 or the default given for a fraction. Both go on to
    // truncation, so 2.7 gives 2 and 0 stays 0.
    if (exact != 0)
        return exact;
    return truncateNumber(it->toDouble());
}

// Saturates where a plain cast would wrap: 3000000000 becomes 2147483647, not a negative number.
int clamp32(qint64 n)
{
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

} // namespace

QString text(const QJsonObject& o, QLatin1StringView key, const QString& def)
{
    const Found it = o.constFind(key);
    if (none(o, it))
        return def;
    if (!it->isString())
        wrongKind(key, "text");
    return it->toString();
}

std::optional<QString> textOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    if (none(o, it))
        return std::nullopt;
    if (!it->isString())
        wrongKind(key, "text");
    return it->toString();
}

// Null fails here like a missing key, but an empty text passes.
QString requiredText(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    if (it == o.constEnd() || !it->isString())
        wrongKind(key, "required text");
    return it->toString();
}

// Cuts towards zero, so -2.7 gives -2. NaN becomes 0 and the infinities clamp to the ends of the
// range; casting any of these directly would be undefined behaviour.
qint64 truncateNumber(double d)
{
    if (std::isnan(d))
        return 0;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or above it clamps.
    if (t >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

// The default stands in only for a missing key or null; a fraction such as 0.5 gives 0, not `def`.
qint64 whole(const QJsonObject& o, QLatin1StringView key, qint64 def)
{
    return wholeAt(o, o.constFind(key), key).value_or(def);
}

std::optional<qint64> wholeOrNull(const QJsonObject& o, QLatin1StringView key)
{
    return wholeAt(o, o.constFind(key), key);
}

int whole32(const QJsonObject& o, QLatin1StringView key, int def)
{
    const auto n = wholeAt(o, o.constFind(key), key);
    return n ? clamp32(*n) : def;
}

std::optional<int> whole32OrNull(const QJsonObject& o, QLatin1StringView key)
{
    const auto n = wholeAt(o, o.constFind(key), key);
    if (!n)
        return std::nullopt;
    return clamp32(*n);
}

double real(const QJsonObject& o, QLatin1StringView key, double def)
{
    const Found it = o.constFind(key);
    if (none(o, it))
        return def;
    if (!it->isDouble())
        wrongKind(key, "a number");
    return it->toDouble();
}

// Does not throw on a wrong kind: the number 1 or the text "true" reads as false, just like a
// missing key.
bool truth(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    return it != o.constEnd() && it->isBool() && it->toBool();
}

QJsonArray list(const QJsonObject& o, QLatin1StringView key)
{
    return listOrNull(o, key).value_or(QJsonArray());
}

std::optional<QJsonArray> listOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    if (none(o, it))
        return std::nullopt;
    if (!it->isArray())
        wrongKind(key, "a list");
    return it->toArray();
}

QJsonObject object(const QJsonObject& o, QLatin1StringView key)
{
    return objectOrNull(o, key).value_or(QJsonObject());
}

std::optional<QJsonObject> objectOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    if (none(o, it))
        return std::nullopt;
    if (!it->isObject())
        wrongKind(key, "an object");
    return it->toObject();
}

// The lenient reader: [“a”, 1, “b”] gives a and b. The list itself must still be a list or be
// absent.
QStringList textElements(const QJsonObject& o, QLatin1StringView key)
{
    QStringList out;
    const QJsonArray a = list(o, key);
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        if (e.isString())
            out.append(e.toString());
    }
    return out;
}

// The strict counterpart of textElements: one element that is not a text rejects the whole list.
QStringList texts(const QJsonObject& o, QLatin1StringView key)
{
    QStringList out;
    const QJsonArray a = list(o, key);
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        if (!e.isString())
            wrongKind(key, "a list of texts");
        out.append(e.toString());
    }
    return out;
}

QJsonObject asObject(const QJsonValue& v, QLatin1StringView what)
{
    if (!v.isObject())
        wrongKind(what, "an object");
    return v.toObject();
}

// Accepts ids sent as texts or as numbers: 42 and "42" both give "42". The none test comes first
// because textForm would turn null into the text "null".
QString idText(const QJsonValue& v)
{
    return isNone(v) ? QString() : textForm(v);
}

QString idText(const QJsonObject& o, QLatin1StringView key)
{
    // For a missing key value() gives Undefined, which ends as an empty text.
    return idText(o.value(key));
}

QString textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant var = v.toVariant();
        // A number held as an integer is printed from its 64-bit form, because going through
        // double would lose digits above 2^53.
        if (var.typeId() == QMetaType::LongLong)
            return QString::number(var.toLongLong());
        const double d = v.toDouble();
        // Whole doubles below 9.0e15 lie under 2^53, so the cast is exact and 5.0 prints as "5".
        // The finite test keeps infinity, which equals its own truncation, out of this branch.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

// The readers over jv::Object. Their rules are those above, line for line; the state reader's
// tests check both against each other.
bool isNone(const jv::Value& v)
{
    return v.isUndefined() || v.isNull();
}

namespace {

// Takes the value itself where the Qt version takes an iterator; a missing key has to arrive as an
// undefined value.
std::optional<qint64> wholeAt(const jv::Value& v, QLatin1StringView key)
{
    if (isNone(v))
        return std::nullopt;
    if (!v.isDouble())
        wrongKind(key, "a number");
    const qint64 exact = v.toInteger(0);
    if (exact != 0)
        return exact;
    return truncateNumber(v.toDouble());
}

} // namespace

QString text(const jv::Object& o, QLatin1StringView key, const QString& def)
{
    const jv::Value v = o.value(key);
    if (isNone(v))
        return def;
    if (!v.isString())
        wrongKind(key, "text");
    return v.toString();
}

std::optional<QString> textOrNull(const jv::Object& o, QLatin1StringView key)
{
    const jv::Value v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isString())
        wrongKind(key, "text");
    return v.toString();
}

QString requiredText(const jv::Object& o, QLatin1StringView key)
{
    const jv::Value v = o.value(key);
    // No separate test for a missing key is needed, as an undefined value is not a string either.
    if (!v.isString())
        wrongKind(key, "required text");
    return v.toString();
}

qint64 whole(const jv::Object& o, QLatin1StringView key, qint64 def)
{
    return wholeAt(o.value(key), key).value_or(def);
}

std::optional<qint64> wholeOrNull(const jv::Object& o, QLatin1StringView key)
{
    return wholeAt(o.value(key), key);
}

int whole32(const jv::Object& o, QLatin1StringView key, int def)
{
    const auto n = wholeAt(o.value(key), key);
    return n ? clamp32(*n) : def;
}

std::optional<int> whole32OrNull(const jv::Object& o, QLatin1StringView key)
{
    const auto n = wholeAt(o.value(key), key);
    if (!n)
        return std::nullopt;
    return clamp32(*n);
}

double real(const jv::Object& o, QLatin1StringView key, double def)
{
    const jv::Value v = o.value(key);
    if (isNone(v))
        return def;
    if (!v.isDouble())
        wrongKind(key, "a number");
    return v.toDouble();
}

bool truth(const jv::Object& o, QLatin1StringView key)
{
    const jv::Value v = o.value(key);
    return v.isBool() && v.toBool();
}

jv::Array list(const jv::Object& o, QLatin1StringView key)
{
    return listOrNull(o, key).value_or(jv::Array());
}

std::optional<jv::Array> listOrNull(const jv::Object& o, QLatin1StringView key)
{
    const jv::Value v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isArray())
        wrongKind(key, "a list");
    return v.toArray();
}

jv::Object object(const jv::Object& o, QLatin1StringView key)
{
    return objectOrNull(o, key).value_or(jv::Object());
}

std::optional<jv::Object> objectOrNull(const jv::Object& o, QLatin1StringView key)
{
    const jv::Value v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isObject())
        wrongKind(key, "an object");
    return v.toObject();
}

QStringList textElements(const jv::Object& o, QLatin1StringView key)
{
    QStringList out;
    const jv::Array a = list(o, key);
    out.reserve(a.size());
    for (const jv::Value e : a) {
        if (e.isString())
            out.append(e.toString());
    }
    return out;
}

QStringList texts(const jv::Object& o, QLatin1StringView key)
{
    QStringList out;
    const jv::Array a = list(o, key);
    out.reserve(a.size());
    for (const jv::Value e : a) {
        if (!e.isString())
            wrongKind(key, "a list of texts");
        out.append(e.toString());
    }
    return out;
}

namespace detail {

namespace {

// A quick hash of short byte strings (ids, names), seeded per process.
std::uint32_t bytesHash(QByteArrayView key, std::uint64_t seed)
{
    const char* p = key.data();
    qsizetype n = key.size();
    std::uint64_t h = seed ^ (std::uint64_t(n) * 0x9e3779b97f4a7c15ull);
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, std::size_t(n));
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 29;
    h *= 0x9e3779b97f4a7c15ull;
    // The upper half is returned because a multiplication carries the influence of low bits
    // upwards.
    return std::uint32_t(h >> 32);
}

} // namespace

template <typename V>
V& BytesMap<V>::find(QByteArrayView key, bool latin1)
{
    // Must run before hashing, since the first grow() creates the index and sets the seed. Half
    // the slots stay free, so the probe below ends: 1024 slots take 512 entries, and the next call
    // doubles them.
    if (2 * (m_entries.size() + 1) > m_index.size())
        grow();
    const std::uint32_t hash = bytesHash(key, m_seed);
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_index[i];
        if (slot == 0) {
            Entry& e = m_entries.emplace_back();
            e.data = key.data();
            e.size = key.size();
            if (e.size <= headSize)
                std::memcpy(e.head, key.data(), std::size_t(e.size));
            // The entry is already appended, so the size is its number counted from 1.
            m_index[i] = std::uint64_t(hash) << 32 | std::uint64_t(m_entries.size());
            return e.value;
        }
        // A different hash rules the slot out without touching the entry.
        if (std::uint32_t(slot >> 32) != hash)
            continue;
        Entry& e = m_entries[std::uint32_t(slot) - 1];
        if (e.size != key.size())
            continue;
        // Short keys are compared with the copy inside the entry, so the original bytes are not
        // read.
        if (e.size <= headSize) {
            if (std::memcmp(e.head, key.data(), std::size_t(e.size)) == 0)
                return e.value;
            continue;
        }
        if constexpr (std::is_same_v<V, QString>) {
            // The text sits beside its reference count, which the caller touches next; the
            // reply's bytes may be far away.
            if (latin1 && !e.value.isNull()) {
                // Valid only if a latin1 key's bytes are the very characters of its stored text.
                // An entry not filled yet has a null value and is compared by bytes below.
                if (e.value == QLatin1StringView(key))
                    return e.value;
                continue;
            }
        }
        if (std::memcmp(e.data, key.data(), std::size_t(e.size)) == 0)
            return e.value;
    }
}

template <typename V>
void BytesMap<V>::grow()
{
    // Set once, while the map is empty. Slots keep their hashes, so a later change of seed would
    // make the existing entries impossible to find.
    if (m_index.empty())
        m_seed = QHashSeed::globalSeed();
    // Sizes go 1024, 2048, 4096 and so on; they must stay powers of two, because the mask replaces
    // a division.
    std::vector<std::uint64_t> old =
        std::exchange(m_index, std::vector<std::uint64_t>(std::max<std::size_t>(1024, 2 * m_index.size())));
    const std::size_t mask = m_index.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        // The stored hash is enough to place the slot again, so neither entries nor key bytes are
        // read. Keys are already distinct, so the first free slot will do.
        std::size_t i = std::size_t(slot >> 32) & mask;
        while (m_index[i] != 0)
            i = (i + 1) & mask;
        m_index[i] = slot;
    }
}

// The template bodies live in this source file, so a map with another value type needs its own
// line here.
template class BytesMap<QString>;
template class BytesMap<QStringList>;

} // namespace detail

// The value must be a text that belongs to a document; the callers check its kind first. Only the
// first meeting with given bytes decodes them, and later ones return the kept QString, which
// shares its characters.
QString TextPool::text(const jv::Value& v)
{
    const jv::Document& doc = *v.document();
    const jv::Document::Node& n = doc.node(v.index());
    QString& kept = m_texts.find(QByteArrayView(doc.data() + n.at, n.length), n.flags & jv::Document::Ascii);
    // The same bytes always give the same text; an empty one is cheap to make again.
    if (kept.isNull())
        kept = v.toString();
    return kept;
}

// Has no default parameter: with a pool, a missing key or null gives an empty text.
QString text(const jv::Object& o, QLatin1StringView key, TextPool* pool)
{
    if (!pool)
        return text(o, key);
    const jv::Value v = o.value(key);
    if (isNone(v))
        return {};
    if (!v.isString())
        wrongKind(key, "text");
    return pool->text(v);
}

std::optional<QString> textOrNull(const jv::Object& o, QLatin1StringView key, TextPool* pool)
{
    if (!pool)
        return textOrNull(o, key);
    const jv::Value v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isString())
        wrongKind(key, "text");
    return pool->text(v);
}

QString requiredText(const jv::Object& o, QLatin1StringView key, TextPool* pool)
{
    if (!pool)
        return requiredText(o, key);
    const jv::Value v = o.value(key);
    if (!v.isString())
        wrongKind(key, "required text");
    return pool->text(v);
}

QStringList TextPool::texts(const jv::Array& a, QLatin1StringView key)
{
    // Past this point there is at least one element, so `first` and `last` are both set.
    if (a.isEmpty())
        return {};
    const char* first = nullptr;
    const char* last = nullptr;
    // Each element is checked before the lookup, so a list with a wrong element throws and leaves
    // no entry behind.
    for (const jv::Value e : a) {
        if (!e.isString())
            wrongKind(key, "a list of texts");
        const jv::Document::Node& n = e.document()->node(e.index());
        if (!first)
            first = e.document()->data() + n.at;
        last = e.document()->data() + n.at + n.length;
    }
    // A text holds no bare quote, so the bytes between the outer quotes tell the elements apart.
    QStringList& kept = m_lists[QByteArrayView(first, last)];
    // An empty list here means a new entry, because `a` has elements. Filling it goes through
    // text(), which changes m_texts and not m_lists, so `kept` is not disturbed.
    if (kept.isEmpty()) {
        kept.reserve(a.size());
        for (const jv::Value e : a)
            kept.append(text(e));
    }
    return kept;
}

QStringList texts(const jv::Object& o, QLatin1StringView key, TextPool* pool)
{
    // list() runs first on the pool's path, so a missing key gives an empty list and a value of
    // another kind throws.
    return pool ? pool->texts(list(o, key), key) : texts(o, key);
}

jv::Object asObject(const jv::Value& v, QLatin1StringView what)
{
    if (!v.isObject())
        wrongKind(what, "an object");
    return v.toObject();
}

QString textForm(const jv::Value& v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Must come before the isDouble() branch, so that large integers keep all their digits.
    if (v.isInteger())
        return QString::number(v.toInteger());
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (v.isArray() || v.isObject())
        return textForm(v.toJsonValue());
    return QStringLiteral("null");
}

std::optional<QJsonObject> objectCopy(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

// Another kind gives nullopt instead of throwing. The result is a Qt object with its own data, so
// it does not depend on the jv document.
std::optional<QJsonObject> objectCopy(const jv::Value& v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject().toJsonObject();
}

} // namespace jr
