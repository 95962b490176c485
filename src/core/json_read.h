#pragma once

// Typed readers over QJsonObject. An absent or null key gives the default; a present value of the
// wrong kind throws JsonShapeError, which ends the reading of the whole reply.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <stdexcept>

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

} // namespace jr
