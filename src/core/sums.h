#pragma once

// Sums of whole som that never wrap: every step stops at the edge of the 64-bit range, and a
// payout stays within 0 … 2^31 (2147483648, not 2^31 - 1).

#include <QtCore/QtGlobal>

#include <algorithm>
#include <limits>

namespace sums {

inline constexpr qint64 payoutLimit = qint64(1) << 31;

inline qint64 add(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

inline qint64 sub(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

// percent × amount ÷ 100, toward zero.
inline qint64 percentOf(qint64 percent, qint64 amount)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(percent, amount, &r))
        return (percent < 0) != (amount < 0) ? std::numeric_limits<qint64>::min() / 100
                                             : std::numeric_limits<qint64>::max() / 100;
    return r / 100;
}

inline qint64 clampPayout(qint64 amount)
{
    return std::clamp<qint64>(amount, 0, payoutLimit);
}

} // namespace sums
