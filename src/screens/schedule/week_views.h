#pragma once

// The schedule's views beyond one day: the strip of day chips around today with each day's count
// (WeekStrip), the week board's header and its day cards (WeekBoard; the cards are rows of the
// schedule's list, painted here), and the card of what each staff member is doing now (StaffNowCard).

#include "kit/list/ds_list.h"
#include "screens/schedule/schedule_logic.h"

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <functional>

class AppStore;
class DSChipRow;
class DSDayChip;
class DSIconButton;
class DSText;
class QPainter;
class QVBoxLayout;

namespace schedule {

class WeekStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 74;
    static constexpr int chipGap = DS::Space::s;
    // Where the strip opens: scrolled this far to the right, today in view.
    static constexpr int openingScroll = 320;

    explicit WeekStrip(std::function<void(const QDate&)> onPick, QWidget* parent = nullptr);

    // The chips of the strip around `today`, the shown day selected, each with its count; true when
    // the chips were made anew.
    bool render(const QDate& today, const QDate& shown, const std::function<int(const QDate&)>& countOf, bool russian);
    QList<DSDayChip*> chips() const { return m_chips; }
    DSChipRow* row() const { return m_row; }

private:
    std::function<void(const QDate&)> m_onPick;
    DSChipRow* m_row;
    QList<DSDayChip*> m_chips;
    QDate m_today;
    bool m_russian = true;
};

// The week board's header: the previous week, the week's dates, the next week.
class WeekHeader final : public QWidget {
    Q_OBJECT
public:
    explicit WeekHeader(std::function<void(int days)> onShift, QWidget* parent = nullptr);
    void render(const QDate& day, bool russian);

private:
    DSIconButton* m_previous;
    DSIconButton* m_next;
    DSText* m_range;
};

// One day of the week board: its title and its visits' lines.
struct WeekDay {
    QDate date;
    QString title;
    bool today = false;
    QList<Booking> visits;
};
// The board's seven days, Monday first, of the master's visits (all without a filter).
QList<WeekDay> weekOf(const BookingDays& days, const QDate& day, const std::optional<QString>& master,
                      const QDate& today, bool russian);
// A day card's height, and what it paints (only the lines inside the painter's clip).
int weekDayHeight(const WeekDay& day);
void paintWeekDay(QPainter& painter, const QRect& row, const WeekDay& day, const AppStore& store, bool russian,
                  const DSListRowState& state);
// What a screen reader reads for a day card.
QString weekDaySpoken(const WeekDay& day, bool russian);
// One line of a visit: "HH:MM  name · services".
QString weekLine(const AppStore& store, const Booking& visit);

// "Right now": who is busy of the staff, and one row per member with the state's dot and badge.
class StaffNowRow;

class StaffNowCard final : public QWidget {
    Q_OBJECT
public:
    explicit StaffNowCard(QWidget* parent = nullptr);
    void render(const QList<StaffNow>& staff, const QString& inPlaceWord, bool russian);
    int rowCount() const { return int(m_rows.size()); }

private:
    DSText* m_title;
    DSText* m_count;
    QVBoxLayout* m_list;
    QList<StaffNowRow*> m_rows;
    QStringList m_ids;
};

} // namespace schedule
