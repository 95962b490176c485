#pragma once

// Small helpers shared by the tests.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <QtCore/QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <stdexcept>
#include <optional>

namespace testutil {

// Parses JSON text written in a test (any value, a bare scalar too). A malformed fixture throws
// rather than passing silently as an empty value.
inline QJsonValue json(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw std::logic_error("bad JSON fixture: " + text.toStdString());
    return doc.array().at(0);
}

inline QJsonValue json(const char* text)
{
    return json(QByteArray(text));
}

// Compact JSON text of any value (a bare scalar too).
inline QString text(const QJsonValue& v)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

inline QJsonObject obj(const QByteArray& text)
{
    const QJsonValue v = json(text);
    if (!v.isObject())
        throw std::logic_error("JSON fixture is not an object: " + text.toStdString());
    return v.toObject();
}

inline QJsonObject obj(const char* text)
{
    return obj(QByteArray(text));
}

namespace detail {

template <typename T>
QCoro::Task<void> runTo(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error, bool& done,
                        QEventLoop& loop)
{
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> runTo(QCoro::Task<void> task, std::exception_ptr& error, bool& done, QEventLoop& loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs the event loop until the task finishes and returns its value, rethrowing its error
// (QCoro::waitFor swallows errors and then never returns).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runTo(std::move(task), error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        auto runner = detail::runTo<T>(std::move(task), value, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace testutil
