#include "core/json_read.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

#include <cmath>
#include <limits>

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
    if (exact != 0)
        return exact;
    return truncateNumber(it->toDouble());
}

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

QString requiredText(const QJsonObject& o, QLatin1StringView key)
{
    const Found it = o.constFind(key);
    if (it == o.constEnd() || !it->isString())
        wrongKind(key, "required text");
    return it->toString();
}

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

QString textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong)
            return QString::number(var.toLongLong());
        const double d = v.toDouble();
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

std::optional<QJsonObject> objectCopy(const jv::Value& v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject().toJsonObject();
}

} // namespace jr
