#pragma once

// Small helpers shared by the tests.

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
