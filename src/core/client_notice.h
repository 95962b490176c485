#pragma once

// A notice of the server to the signed-in user. Every text field is the text form of its value.

#include "core/read_context.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

struct ClientNotice {
    // "null" when the reply carries no id.
    QString id;
    // "info" by default; the program tells "booked", "canceled" and "move" apart.
    QString kind;
    QString title;
    QString text;
    QDateTime at;

    static ClientNotice fromJson(const QJsonObject& json, const ReadContext& ctx);

    bool operator==(const ClientNotice&) const = default;
};
