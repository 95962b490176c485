#pragma once

// How a finished reply ends a call, as pure rules of what it shows (the client's own, beside
// core/api.h).

#include "core/api.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

// What a finished reply shows before its body is decoded.
struct ReplyFacts {
    bool timedOut = false;
    bool tooLarge = false;
    // The whole request went out.
    bool sentWhole = false;
    // None when no status arrived.
    std::optional<int> status;
    // Qt's error is a transport failure, not one of an HTTP status.
    bool transportError = false;
    // The announced body length, and whether the body is compressed (the length is then the
    // compressed one's).
    std::optional<qint64> announced;
    bool compressed = false;
    qint64 received = 0;
};

// The failure a finished call ends in before its body is decoded; none when the body is its answer
// (a success or a refusal).
std::optional<ApiFailure> replyFailure(const ReplyFacts& facts);
// The "error" code in a refusal's body.
std::optional<QString> refusalCode(const QJsonValue& body);
