#pragma once

// The masters day board and the free windows as pure functions of their inputs: the day's span,
// the columns, the lanes and blocks of each column, where a drop lands, the free parts of a day
// (who is free when), the time a free block picks, and the warnings and texts of moving a visit.
// Times on the board are minutes from the shown day's midnight, so a visit that runs past the
// next midnight keeps its length (00:30 the next day is 1470).

#include "core/booking.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace schedule {

namespace board {
inline constexpr double pixelsPerMinute = 1.3;
inline constexpr int snapMinutes = 15;
inline constexpr int gutterWidth = 56;
inline constexpr int minColumnWidth = 170;
inline constexpr int headHeight = 48;
inline constexpr int minBlockHeight = 24;
inline constexpr int inset = 2;
// Lines a visit's block shows from these heights on.
inline constexpr int twoLines = 42;
inline constexpr int threeLines = 62;
} // namespace board

// ---- free windows ----

// A stretch of the day and the masters free throughout it, in the order of the windows that gave them.
struct FreePart {
    QDateTime start;
    QDateTime end;
    QStringList names;

    bool operator==(const FreePart&) const = default;
};
// The windows cut at every start and end: one part per covered stretch, neighbours that touch and
// name the same masters (element by element) joined into one. Gaps give no part.
QList<FreePart> whoIsFree(const QList<FreeWindow>& windows);
// The whole minutes of the parts.
int freeMinutes(const QList<FreePart>& parts);
// Who a part names: up to two first words joined by ", ", else "<n> мастера" / "<n> masters".
QString who(const QStringList& names, bool russian);
// The time a free block picks at height y inside it: the window's start plus y at the board's
// scale, down to the quarter hour, no later than a quarter hour before the end and never before
// the start.
QDateTime timeAt(const FreeWindow& window, double y, double pixelsPerMinute = board::pixelsPerMinute,
                 int snapMinutes = board::snapMinutes);

// ---- the board ----

// What the board is drawn from.
struct BoardVisit {
    Booking booking;
    int minutes = 15; // the visit's length
};
struct BoardInput {
    QDateTime day; // a local midnight
    QList<BoardVisit> visits; // by start
    QList<FreeWindow> windows;
    std::optional<QJsonObject> hours;
    std::optional<QString> master;
    QList<Worker> staff;
    QString placeName;
};

struct BoardSpan {
    int start = 540; // minutes from midnight, a whole hour
    int end = 1200;
    double height() const { return (end - start) * board::pixelsPerMinute; }
    bool operator==(const BoardSpan&) const = default;
};
BoardSpan boardSpan(const BoardInput& input);

struct BoardBlock {
    enum class Kind { visit, free };
    Kind kind = Kind::visit;
    int index = 0;     // into the input's visits or windows
    int column = 0;
    int lane = 0;
    QRectF rect;       // in the column, the span's top at 0
};

struct BoardColumn {
    // The master of the column; none for the place's own column and for the trailing one.
    std::optional<QString> key;
    QString title;
    // The trailing column of visits whose master is none or nobody on the staff.
    bool orphans = false;
    int bookings = 0;
    int freeMinutes = 0;
    int lanes = 0;
};

struct BoardLayout {
    BoardSpan span;
    double columnWidth = board::minColumnWidth;
    QList<BoardColumn> columns;
    // Visits then free blocks of each column, column by column.
    QList<BoardBlock> blocks;
    std::optional<int> breakStart;
    std::optional<int> breakEnd;

    double contentWidth() const { return board::gutterWidth + columns.size() * columnWidth; }
};
// The board's columns: the filtered master's, else one per member of the staff, else the place's
// own; then a trailing column for visits whose master is none or nobody on the staff. With each
// column the visits (by start) and windows it takes, as indexes into the input.
struct BoardColumns {
    QList<BoardColumn> columns;
    QList<QList<int>> visits;
    QList<QList<int>> windows;
};
BoardColumns boardColumns(const BoardInput& input, bool russian);
// The lane of each visit of a column, given as (start, end) minutes in start order: the first lane
// whose last visit has ended by the visit's start, else a new one.
QList<int> packLanes(const QList<std::pair<int, int>>& visits);
// `width`: what the host gives the board; the columns fill it, never narrower than 170.
BoardLayout layoutBoard(const BoardInput& input, double width, bool russian);
// The heading's second line: "записей 3 · свободно 2 ч 30 мин" / "3 bookings · free 2h 30m".
QString columnLine(const BoardColumn& column, bool russian);
// Where a visit dropped with its image's top at y (the span's top at 0) starts: the nearest
// quarter hour from the span's start. None when that falls outside the shown day.
std::optional<QDateTime> dropTime(const QDateTime& day, const BoardSpan& span, double y);
// Only visits waiting, booked or moved, and known to the server, may be dragged.
bool canDrag(const Booking& booking);
// Booked or moved, and more than ten minutes past the start.
bool isLate(const Booking& booking, const QDateTime& now);

// ---- moving a visit ----

// The same master: the same text (two absent names count as the same), or a name and an id of one
// member of the staff, each found as the store finds a master (the first member whose name or id
// it is).
bool sameMaster(const std::optional<QString>& worker, const std::optional<QString>& master, const QList<Worker>& staff);
// The same time, and the same master.
bool sameMove(const Booking& booking, const QDateTime& start, const std::optional<QString>& master,
              const QList<Worker>& staff);
// The soft warnings of a move, joined by ", " ("" for none): outside the hours, else on the break;
// a master on the staff who lacks a service of the visit.
QString moveWarning(const std::optional<QJsonObject>& hours, const QDateTime& start, int minutes,
                    const std::optional<QString>& master, const QList<Worker>& staff,
                    const QStringList& serviceTitles, bool russian);
// The confirmation's text; `master` only when it changes.
QString moveQuestion(const QString& client, const QDateTime& start, const std::optional<QString>& master,
                     const QString& warning, bool russian);
// The toast after the answer: done, or the refusal's code.
QString moveOutcome(bool ok, const std::optional<QString>& code, const QString& client, const QDateTime& start,
                    bool russian);

} // namespace schedule
