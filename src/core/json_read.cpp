#include "core/json_read.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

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

QString text(const QJsonObject& o, QLatin1StringView key, const QString& def)
{
    const QJsonValue v = o.value(key);
    if (isNone(v))
        return def;
    if (!v.isString())
        wrongKind(key, "text");
    return v.toString();
}

std::optional<QString> textOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isString())
        wrongKind(key, "text");
    return v.toString();
}

QString requiredText(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        wrongKind(key, "required text");
    return v.toString();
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

namespace {

std::optional<qint64> wholeValue(const QJsonValue& v, QLatin1StringView key)
{
    if (isNone(v))
        return std::nullopt;
    if (!v.isDouble())
        wrongKind(key, "a number");
    // Exact for integers beyond 2^53; toInteger() gives the default for fractions.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong)
        return var.toLongLong();
    return truncateNumber(v.toDouble());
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

qint64 whole(const QJsonObject& o, QLatin1StringView key, qint64 def)
{
    return wholeValue(o.value(key), key).value_or(def);
}

std::optional<qint64> wholeOrNull(const QJsonObject& o, QLatin1StringView key)
{
    return wholeValue(o.value(key), key);
}

int whole32(const QJsonObject& o, QLatin1StringView key, int def)
{
    const auto n = wholeValue(o.value(key), key);
    return n ? clamp32(*n) : def;
}

std::optional<int> whole32OrNull(const QJsonObject& o, QLatin1StringView key)
{
    const auto n = wholeValue(o.value(key), key);
    if (!n)
        return std::nullopt;
    return clamp32(*n);
}

double real(const QJsonObject& o, QLatin1StringView key, double def)
{
    const QJsonValue v = o.value(key);
    if (isNone(v))
        return def;
    if (!v.isDouble())
        wrongKind(key, "a number");
    return v.toDouble();
}

bool truth(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    return v.isBool() && v.toBool();
}

QJsonArray list(const QJsonObject& o, QLatin1StringView key)
{
    return listOrNull(o, key).value_or(QJsonArray());
}

std::optional<QJsonArray> listOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isArray())
        wrongKind(key, "a list");
    return v.toArray();
}

QJsonObject object(const QJsonObject& o, QLatin1StringView key)
{
    return objectOrNull(o, key).value_or(QJsonObject());
}

std::optional<QJsonObject> objectOrNull(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isNone(v))
        return std::nullopt;
    if (!v.isObject())
        wrongKind(key, "an object");
    return v.toObject();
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

} // namespace jr
