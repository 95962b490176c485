#pragma once

// What every reader needs besides the JSON: the industries known now and the moment of
// reading, which stands in for missing or bad times.

#include "core/industry.h"
#include "core/values.h"

#include <QtCore/QDateTime>

namespace jr {
class TextPool;
}

struct ReadContext {
    const Industries& industries;
    QDateTime now;
    // Set when a reader has put `now` in place of a time: what it read then depends on the
    // moment, not only on the JSON.
    mutable bool usedNow = false;
    // Where a read shares the texts that its records repeat (none: every text is its own).
    jr::TextPool* texts = nullptr;
    // Where a read makes the local times of its records (none: each is made on its own).
    LocalOffsets* local = nullptr;

    // The time in `value`, or `now` when it is missing or bad.
    template <typename Value>
    QDateTime dateOrNow(const Value& value) const
    {
        if (auto date = parseDateOrNull(value, local))
            return *std::move(date);
        usedNow = true;
        return now;
    }

    // The time in `value`; nullopt when it is missing or bad.
    template <typename Value>
    std::optional<QDateTime> dateOrNull(const Value& value) const
    {
        return parseDateOrNull(value, local);
    }
};
