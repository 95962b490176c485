#pragma once

// How a call to the service failed, as far as the user is told: the server refused it (with the
// code of its error body, or none), or no usable answer came (no connection, no answer in time, a
// reply that is not JSON).

#include <QtCore/QString>

#include <exception>
#include <optional>

struct CallError {
    bool refused = false;
    // The "error" text of the refusal's JSON body.
    std::optional<QString> code;

    static CallError refusal(std::optional<QString> code) { return {true, std::move(code)}; }
    static CallError noConnection() { return {}; }
    // What a request threw: an ApiError is a refusal, anything else no connection.
    static CallError of(std::exception_ptr error);

    bool operator==(const CallError&) const = default;
};
