#pragma once

// What a read from the service gave: the value, or how the call failed.

#include "core/call_error.h"

#include <optional>
#include <utility>

template <typename T>
struct CallResult {
    std::optional<T> value;
    // Meaningful only without a value.
    CallError error;

    static CallResult of(T v) { return {std::move(v), {}}; }
    static CallResult failed(CallError e) { return {std::nullopt, std::move(e)}; }

    bool ok() const { return value.has_value(); }
};
