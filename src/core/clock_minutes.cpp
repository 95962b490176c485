/*
 * Turns an hours:minutes text into a count of minutes. The first piece must be a whole number,
 * while the second may be missing or unreadable, and the arithmetic is checked for overflow.
 */
#include "core/clock_minutes.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A decimal whole number with an optional sign, blanks around it allowed.
std::optional<qint64> wholeNumber(const QString& piece)
{
    const QString t = piece.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < u'0' || t[k] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // The digits are already checked, so this fails only for a number outside the range of qint64.
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<int> clockMinutes(const std::optional<QString>& value)
{
    // A missing value becomes an empty text, which still splits into one piece, so first() is
    // valid and wholeNumber then refuses it.
    const QStringList pieces = value.value_or(QString()).split(u':');
    const std::optional<qint64> hours = wholeNumber(pieces.first());
    if (!hours)
        return std::nullopt;
    // The signs are independent: "-1:30" gives -60 + 30 = -30.
    const qint64 minutes = pieces.size() > 1 ? wholeNumber(pieces.at(1)).value_or(0) : 0;
    qint64 total = 0;
    if (__builtin_mul_overflow(*hours, qint64(60), &total) || __builtin_add_overflow(total, minutes, &total))
        return std::nullopt;
    if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(total);
}
