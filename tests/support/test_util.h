#pragma once

// Small helpers shared by the tests.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace testutil {

// Parses JSON text written in a test (any value, a bare scalar too).
inline QJsonValue json(const char* text)
{
    QByteArray wrapped = QByteArray("[") + text + "]";
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

// Compact JSON text of any value (a bare scalar too).
inline QString text(const QJsonValue& v)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

inline QJsonObject obj(const char* text)
{
    return json(text).toObject();
}

// Runs the event loop until the task finishes and returns its value (rethrows its error).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace testutil
