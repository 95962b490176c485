/*
 * Computes the schedule board without touching widgets: free time, columns, block rectangles, drop
 * times and the texts about moving a visit. layoutBoard is the main path: it takes the hour span
 * from boardSpan and the columns from boardColumns, then places visits and windows column by
 * column. Times become minutes from the day's midnight, and may be negative or exceed 1440 for
 * items reaching into a neighbouring day. Visits and windows are passed around as indexes into the
 * input lists, so those lists must stay unchanged while a layout is in use.
 */
#include "screens/schedule/board_logic.h"

#include "core/clock_minutes.h"
#include "core/format.h"
#include "screens/schedule/schedule_logic.h"
#include "screens/schedule/schedule_texts.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

// Accepts a clock value as a string or as a number, which is turned into text first, so 9 is
// parsed as "9". Missing hours, a missing key or another JSON type give no value.
std::optional<int> hourOf(const std::optional<QJsonObject>& hours, const char* key)
{
    if (!hours)
        return std::nullopt;
    const QJsonValue v = hours->value(QLatin1String(key));
    if (!v.isString() && !v.isDouble())
        return std::nullopt;
    return clockMinutes(v.isString() ? v.toString() : QString::number(v.toDouble()));
}

// Minutes from a midnight given in milliseconds since the epoch, rounded down.
int minutesAfter(qint64 midnight, const QDateTime& t)
{
    const qint64 ms = t.toMSecsSinceEpoch() - midnight;
    // Plain division would round negative values towards zero. One millisecond before midnight
    // gives -((1 + 59999) / 60000) = -1, not 0.
    const qint64 m = ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
    // Half the int range leaves room for the callers to add a visit's length or subtract the
    // span's start.
    return int(std::clamp<qint64>(m, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

// Rounds down for negative numbers too, provided b is positive: floorDiv(-1, 60) is -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Rounding up is rounding down with the sign turned: 1210 by 60 gives 21.
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

} // namespace

// ---- free windows ----

QList<FreePart> whoIsFree(const QList<FreeWindow>& windows)
{
    // Cuts time at the distinct starts and ends of the windows and asks for each piece who covers
    // it. With one worker free 9-12 and another 10-11, the edges 9, 10, 11, 12 give three parts:
    // the first alone, both, the first alone.
    std::set<qint64> edges;
    for (const FreeWindow& w : windows) {
        edges.insert(w.start.toMSecsSinceEpoch());
        edges.insert(w.end.toMSecsSinceEpoch());
    }
    QList<FreePart> parts;
    // No windows, or only empty ones at a single instant, leave no piece to look at.
    if (edges.size() < 2)
        return parts;
    const std::vector<qint64> at(edges.begin(), edges.end());
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        const qint64 a = at[i];
        const qint64 b = at[i + 1];
        bool covered = false;
        QStringList names;
        QDateTime from;
        QDateTime to;
        for (const FreeWindow& w : windows) {
            // Since window edges are cut points, a window covers a piece entirely or not at all;
            // comparing both ends is enough.
            if (w.start.toMSecsSinceEpoch() > a || w.end.toMSecsSinceEpoch() < b)
                continue;
            if (!covered) {
                // The instants as the windows hold them (their zone kept).
                from = w.start.addMSecs(a - w.start.toMSecsSinceEpoch());
                to = w.start.addMSecs(b - w.start.toMSecsSinceEpoch());
            }
            covered = true;
            // A window without a name still makes the piece free, so a part can have an empty list
            // of names.
            if (w.name)
                names.append(*w.name);
        }
        if (!covered)
            continue;
        // Joins touching pieces with the same names in the same order. Windows 9-10 and 10-11 of
        // one worker become a single part 9-11, while a gap keeps parts separate.
        if (!parts.isEmpty() && parts.last().end.toMSecsSinceEpoch() == a && parts.last().names == names)
            parts.last().end = to;
        else
            parts.append(FreePart{from, to, names});
    }
    return parts;
}

// Rounds each part down to whole minutes before adding. For the parts of whoIsFree, which do not
// overlap, time shared by several workers counts once.
int freeMinutes(const QList<FreePart>& parts)
{
    qint64 minutes = 0;
    for (const FreePart& p : parts)
        minutes += p.start.secsTo(p.end) / 60;
    return int(std::min<qint64>(minutes, std::numeric_limits<int>::max()));
}

// Up to two names are listed by their first words; from three on only the number is given. An
// empty list gives an empty text.
QString who(const QStringList& names, bool russian)
{
    if (names.size() >= 3)
        return t::mastersCount(russian, int(names.size()));
    QStringList words;
    for (const QString& n : names)
        words.append(firstWord(n));
    return words.join(u", "_s);
}

// Turns a position inside a free window's block, measured from its top, into a start time. The
// time snaps down to a grid counted from midnight, not from the window's start: with 2 pixels a
// minute and a step of 15, y = 50 in a window from 9:10 means 9:35 and gives 9:30. Both divisors
// must be positive.
QDateTime timeAt(const FreeWindow& window, double y, double pixelsPerMinute, int snapMinutes)
{
    const QDateTime midnight = startOfDay(window.start);
    const QTime s = window.start.time();
    const qint64 m = qint64(s.hour()) * 60 + s.minute() + qint64(std::floor(y / pixelsPerMinute));
    const qint64 snapped = (m >= 0 ? m / snapMinutes : -((-m + snapMinutes - 1) / snapMinutes)) * snapMinutes;
    QDateTime at = midnight.addSecs(snapped * 60);
    // The latest start leaves one step before the window ends.
    const QDateTime last = window.end.addSecs(-qint64(snapMinutes) * 60);
    if (at > last)
        at = last;
    // Comes last so that the window's start wins. In a window 9:10-9:20 with a step of 15 the
    // latest start would be 9:05, and this lifts it back to 9:10.
    if (at < window.start)
        at = window.start;
    return at;
}

// ---- the board ----

BoardSpan boardSpan(const BoardInput& input)
{
    // The span covers the working hours and also the visits and windows outside them, so that no
    // block begins above the board.
    const qint64 midnight = startOfDay(input.day).toMSecsSinceEpoch();
    std::optional<int> first;
    std::optional<int> last;
    const auto take = [&](int start, int end) {
        first = first ? std::min(*first, start) : start;
        last = last ? std::max(*last, end) : end;
    };
    for (const BoardVisit& v : input.visits) {
        const int s = minutesAfter(midnight, v.booking.startAt);
        take(s, s + v.minutes);
    }
    for (const FreeWindow& w : input.windows)
        take(minutesAfter(midnight, w.start), minutesAfter(midnight, w.end));
    // A missing opening or closing hour is taken from the earliest or latest item, and on an empty
    // day from 540 (9:00) and 1200 (20:00).
    const int opening = hourOf(input.hours, "open").value_or(first.value_or(540));
    const int closing = hourOf(input.hours, "close").value_or(last.value_or(1200));
    BoardSpan span;
    // Widens to whole hours. Opening at 9:30 with a visit at 8:50 (530) gives 480, that is 8:00; a
    // last visit ending at 18:20 (1100) after closing at 18:00 gives 1140, that is 19:00.
    span.start = floorDiv(std::min(opening, first.value_or(opening)), 60) * 60;
    span.end = ceilDiv(std::max(closing, last.value_or(closing)), 60) * 60;
    return span;
}

// Makes one column for the chosen master, or one per staff member, or a single one for the place
// when there is neither. The visits and windows lists run parallel to the columns. With staff A
// and B and visits of A, of nobody and of B, the result is A: 0, B: 2 and an extra column with 1.
BoardColumns boardColumns(const BoardInput& input, bool russian)
{
    BoardColumns out;
    // Which column takes a visit: its master by name or id (the first member either fits).
    QHash<QString, int> byName;
    QHash<QString, int> byId;
    if (input.master) {
        out.columns.append(BoardColumn{input.master, *input.master});
        byName.insert(*input.master, 0);
        for (const Worker& w : input.staff) {
            // Visits may carry an id in place of a name, so the ids of staff with the chosen name
            // lead to the same column.
            if (w.name == *input.master && !byId.contains(w.id))
                byId.insert(w.id, 0);
        }
    } else {
        for (const Worker& w : input.staff) {
            const int c = int(out.columns.size());
            out.columns.append(BoardColumn{w.name, w.name});
            // A namesake's visits go to the first column of the name.
            if (!byName.contains(w.name))
                byName.insert(w.name, c);
            if (!byId.contains(w.id))
                byId.insert(w.id, c);
        }
    }
    // Decided before the extra column is added, because that one has no master either but follows
    // other rules.
    const bool placeColumn = out.columns.isEmpty();
    if (placeColumn)
        out.columns.append(BoardColumn{std::nullopt, input.placeName});

    out.visits.resize(out.columns.size());
    QList<int> orphans;
    for (int i = 0; i < input.visits.size(); ++i) {
        if (placeColumn) {
            out.visits[0].append(i);
            continue;
        }
        const std::optional<QString>& worker = input.visits.at(i).booking.worker;
        int c = -1;
        if (worker) {
            // The name goes first, so a text that is one member's name and another's id counts as
            // the name.
            c = byName.value(*worker, -1);
            if (c < 0)
                c = byId.value(*worker, -1);
        }
        if (c < 0)
            orphans.append(i);
        else
            out.visits[c].append(i);
    }
    // The extra column comes last and exists only when some visit found no master's column,
    // including visits of other masters when one is chosen. Its visits are appended together with
    // it to keep the lists parallel.
    if (!orphans.isEmpty()) {
        BoardColumn extra{std::nullopt, t::noMaster(russian)};
        extra.orphans = true;
        out.columns.append(extra);
        out.visits.append(orphans);
    }
    // Sized after the extra column, so that one has a list too, which stays empty.
    out.windows.resize(out.columns.size());
    for (int i = 0; i < input.windows.size(); ++i) {
        const std::optional<QString>& name = input.windows.at(i).name;
        // The place's column takes only windows without a name, and masters' columns only those
        // whose name matches. The rest are not shown.
        if (placeColumn) {
            if (!name)
                out.windows[0].append(i);
        } else if (name) {
            if (const int c = byName.value(*name, -1); c >= 0)
                out.windows[c].append(i);
        }
    }
    return out;
}

// Returns a lane for each visit, in the order given. Visits 540-600, 570-630 and 600-660 get lanes
// 0, 1 and 0: the third may start in the minute the first ends.
QList<int> packLanes(const QList<std::pair<int, int>>& visits)
{
    // The first lane whose last visit has ended by this one's start, else a new lane.
    QList<int> laneEnds;
    QList<int> lanes;
    lanes.reserve(visits.size());
    for (const auto& [start, end] : visits) {
        int lane = -1;
        for (int l = 0; l < laneEnds.size(); ++l) {
            if (laneEnds.at(l) <= start) {
                lane = l;
                break;
            }
        }
        if (lane < 0) {
            lane = int(laneEnds.size());
            // A placeholder, overwritten with the visit's end just below.
            laneEnds.append(0);
        }
        laneEnds[lane] = end;
        lanes.append(lane);
    }
    return lanes;
}

namespace {

// A column's visits in their lanes side by side.
void placeVisits(const BoardInput& input, const QList<int>& visits, int c, qint64 midnight, BoardLayout& out)
{
    const double ppm = board::pixelsPerMinute;
    BoardColumn& column = out.columns[c];
    QList<std::pair<int, int>> spans;
    spans.reserve(visits.size());
    for (const int i : visits) {
        const BoardVisit& v = input.visits.at(i);
        const int s = minutesAfter(midnight, v.booking.startAt);
        spans.append({s, s + v.minutes});
    }
    const QList<int> lanes = packLanes(spans);
    // Lanes count from 0, so the number of them is the highest plus one, and 0 for a column
    // without visits.
    column.lanes = lanes.isEmpty() ? 0 : *std::max_element(lanes.begin(), lanes.end()) + 1;
    column.bookings = int(visits.size());
    // The lower bound of 1 avoids dividing by zero in an empty column. For a column of 200 with an
    // inset of 4 and two lanes, a lane is (200 - 8) / 2 = 96, so the blocks start at 4 and 100 and
    // are 92 wide.
    const double laneWidth = (out.columnWidth - 2 * board::inset) / std::max(1, column.lanes);
    for (qsizetype k = 0; k < visits.size(); ++k) {
        const BoardVisit& v = input.visits.at(visits.at(k));
        const int lane = lanes.at(k);
        BoardBlock b;
        b.kind = BoardBlock::Kind::visit;
        // The position in the input list, not in this column's list.
        b.index = visits.at(k);
        b.column = c;
        b.lane = lane;
        // x counts from the column's left edge and y from the start of the span. The 2 pixels
        // taken off keep successive visits apart, while very short ones keep the minimum height.
        b.rect = QRectF(lane * laneWidth + board::inset, (spans.at(k).first - out.span.start) * ppm,
                        laneWidth - board::inset, std::max<double>(board::minBlockHeight, v.minutes * ppm - 2));
        out.blocks.append(b);
    }
}

// A column's free windows across its width, and its free minutes.
void placeWindows(const BoardInput& input, const QList<int>& windows, int c, qint64 midnight, BoardLayout& out)
{
    const double ppm = board::pixelsPerMinute;
    qint64 free = 0;
    for (const int i : windows) {
        const FreeWindow& w = input.windows.at(i);
        const qint64 from = w.start.toMSecsSinceEpoch();
        const qint64 length = (w.end.toMSecsSinceEpoch() - from) / 60000;
        // A window that ends before it starts adds nothing to the sum.
        free += std::max<qint64>(0, length);
        BoardBlock b;
        b.kind = BoardBlock::Kind::free;
        b.index = i;
        b.column = c;
        b.rect = QRectF(board::inset, (minutesAfter(midnight, w.start) - out.span.start) * ppm,
                        out.columnWidth - 2 * board::inset, std::max<double>(board::minBlockHeight, length * ppm - 2));
        out.blocks.append(b);
    }
    out.columns[c].freeMinutes = int(std::min<qint64>(free, std::numeric_limits<int>::max()));
}

} // namespace

// The order matters: the placing functions read the span, the columns and the column width from
// out, so these must be set before the loop.
BoardLayout layoutBoard(const BoardInput& input, double width, bool russian)
{
    BoardLayout out;
    out.span = boardSpan(input);
    const qint64 midnight = startOfDay(input.day).toMSecsSinceEpoch();
    out.breakStart = hourOf(input.hours, "breakStart");
    out.breakEnd = hourOf(input.hours, "breakEnd");
    // A break with one end missing cannot be drawn, so the other end is dropped as well.
    if (!out.breakStart || !out.breakEnd) {
        out.breakStart.reset();
        out.breakEnd.reset();
    }
    BoardColumns columns = boardColumns(input, russian);
    out.columns = std::move(columns.columns);
    const int n = int(out.columns.size());
    // boardColumns gives at least one column, so n is not zero. When the columns do not fit at
    // their minimum width, the board becomes wider than the width passed in.
    out.columnWidth = std::max<double>(board::minColumnWidth, (width - board::gutterWidth - 2) / n);
    for (int c = 0; c < n; ++c) {
        placeVisits(input, columns.visits.at(c), c, midnight, out);
        placeWindows(input, columns.windows.at(c), c, midnight, out);
    }
    return out;
}

QString columnLine(const BoardColumn& column, bool russian)
{
    // The free time follows only when there is some; a column without bookings says so in words
    // rather than with a zero.
    QString line = column.bookings < 1 ? t::noBookingsValue(russian) : t::columnBookings(russian, column.bookings);
    if (column.freeMinutes > 0)
        line += u" · "_s + t::columnFree(russian, durationText(column.freeMinutes, russian));
    return line;
}

std::optional<QDateTime> dropTime(const QDateTime& day, const BoardSpan& span, double y)
{
    // Rounds to the nearest step from the top of the span, where timeAt rounds down. With 2 pixels
    // a minute and a step of 15, y = 50 is 25 minutes, hence 2 steps; in a span from 480 that is
    // 510, or 8:30.
    const long steps = std::lround(y / board::pixelsPerMinute / board::snapMinutes);
    const qint64 minutes = qint64(steps) * board::snapMinutes + span.start;
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    const QDateTime at = startOfDay(day).addSecs(minutes * 60);
    // Seconds are added as elapsed time, so on a day shortened by a clock change a late position
    // can fall on the next date; such a drop is refused.
    if (at.date() != day.date())
        return std::nullopt;
    return at;
}

// Besides the status, the id counts: a booking that still has a queued id cannot be moved.
bool canDrag(const Booking& booking)
{
    const BookingStatus s = booking.status;
    return (s == BookingStatus::pendingApproval || s == BookingStatus::booked || s == BookingStatus::moved) &&
           !isQueuedBookingId(booking.id);
}

bool isLate(const Booking& booking, const QDateTime& now)
{
    // Late begins after more than 600 seconds, so exactly ten minutes is not late yet. A visit
    // awaiting approval is not counted.
    return (booking.status == BookingStatus::booked || booking.status == BookingStatus::moved) &&
           booking.startAt.secsTo(now) > 600;
}

// ---- moving a visit ----

bool sameMaster(const std::optional<QString>& worker, const std::optional<QString>& master, const QList<Worker>& staff)
{
    // Covers equal texts and the case where both are absent.
    if (worker == master)
        return true;
    if (!worker || !master)
        return false;
    const auto find = [&staff](const QString& nameOrId) {
        return std::find_if(staff.begin(), staff.end(),
                            [&](const Worker& w) { return w.name == nameOrId || w.id == nameOrId; });
    };
    // One side may hold a name and the other an id, so both are resolved to a staff entry and the
    // entries compared. The test against end keeps two unknown texts from passing as the same
    // person.
    const auto a = find(*worker);
    return a != staff.end() && a == find(*master);
}

bool sameMove(const Booking& booking, const QDateTime& start, const std::optional<QString>& master,
              const QList<Worker>& staff)
{
    // QDateTime compares instants, so a start given in another time zone still counts as
    // unchanged.
    return booking.startAt == start && sameMaster(booking.worker, master, staff);
}

// Collects reasons to think twice about a move, joined by commas; an empty text means there are
// none. It only informs and blocks nothing itself.
QString moveWarning(const std::optional<QJsonObject>& hours, const QDateTime& start, int minutes,
                    const std::optional<QString>& master, const QList<Worker>& staff,
                    const QStringList& serviceTitles, bool russian)
{
    QStringList warnings;
    const int s = start.time().hour() * 60 + start.time().minute();
    const auto open = hourOf(hours, "open");
    const auto close = hourOf(hours, "close");
    const auto breakStart = hourOf(hours, "breakStart");
    const auto breakEnd = hourOf(hours, "breakEnd");
    // A visit may end exactly at closing: with closing at 1080, a start at 1050 passes with 30
    // minutes and warns with 45. The break is looked at only when this does not warn, and merely
    // touching it is allowed too.
    if (open && close && (s < *open || *close < s + minutes))
        warnings.append(t::outsideHours(russian));
    else if (breakStart && breakEnd && s < *breakEnd && *breakStart < s + minutes)
        warnings.append(t::onBreak(russian));
    if (master) {
        const auto member = std::find_if(staff.begin(), staff.end(), [&](const Worker& w) { return w.name == *master; });
        // The master is sought by name only, and one not found in the staff gives no warning.
        // Neither does a visit without services.
        if (member != staff.end() && !std::all_of(serviceTitles.begin(), serviceTitles.end(), [&](const QString& title) {
                return member->services.contains(title);
            }))
            warnings.append(t::lacksService(russian, *master));
    }
    return warnings.join(u", "_s);
}

QString moveQuestion(const QString& client, const QDateTime& start, const std::optional<QString>& master,
                     const QString& warning, bool russian)
{
    // A missing master is passed on as an empty text.
    return t::moveQuestion(russian, client, timeText(start), master.value_or(QString()), warning);
}

QString moveOutcome(bool ok, const std::optional<QString>& code, const QString& client, const QDateTime& start,
                    bool russian)
{
    if (ok)
        return t::moved(russian, client, timeText(start));
    // The code matters only after a failure. An absent code equals neither text, so it ends in the
    // general message, as unknown codes do.
    if (code == u"slot_busy")
        return t::slotBusy(russian);
    if (code == u"past_time")
        return t::pastTime(russian);
    return t::moveFailed(russian);
}

} // namespace schedule
