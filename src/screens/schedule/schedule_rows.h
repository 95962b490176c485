#pragma once

// The two kinds of rows the schedule's list shows in turn: the day's visits and free windows
// (DayRowsDelegate) and the week's days (WeekRowsDelegate). The page owns both, keeps the views
// they read, and puts the one its body needs on the list.

#include "kit/list/ds_list.h"
#include "screens/schedule/day_rows.h"
#include "screens/schedule/schedule_logic.h"
#include "screens/schedule/week_views.h"

#include <QtCore/QHash>

#include <functional>

class AppStore;

namespace schedule {

// The day list as shown: its visits and windows, their rows, and the quick steps of each visit.
struct DayView {
    QList<Booking> bookings;
    QList<DayWindow> windows;
    QList<DayRow> rows;
    // By the visit's index in `bookings`.
    QList<QList<QuickAction>> actions;
    bool showMaster = true;
    bool russian = true;
};

// The week's days as shown.
struct WeekView {
    QList<WeekDay> days;
    bool russian = true;
};

class DayRowsDelegate final : public DSListDelegate {
public:
    struct Actions {
        std::function<void(const QDateTime& start, const std::optional<QString>& master)> book;
        std::function<void(const QString& bookingId)> open;
        std::function<void(const QString& bookingId, BookingStatus target)> step;
    };

    DayRowsDelegate(const AppStore& store, const DayView& view, Actions actions);

    // The looks painted so far are worked out again: all of them, or one row's.
    void forgetLooks() { m_looks.clear(); }
    void forgetLook(int row) { m_looks.remove(row); }

    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    QString accessibleDescription(int row) const override;
    DSListFrame frame(int) const override { return DSListFrame::plain; }
    bool paintsFocusRing(int) const override { return true; }
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

private:
    const BookingRowLook& lookOf(int row) const;

    const AppStore& m_store;
    const DayView& m_view;
    Actions m_actions;
    // The looks of the visits' rows painted so far, until the page says they changed.
    mutable QHash<int, BookingRowLook> m_looks;
};

class WeekRowsDelegate final : public DSListDelegate {
public:
    WeekRowsDelegate(const AppStore& store, const WeekView& view, std::function<void(const QDate&)> openDay);

    int count() const override { return int(m_view.days.size()); }
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int) const override { return DSListFrame::plain; }
    bool paintsFocusRing(int) const override { return true; }
    bool isActivatable(int) const override { return true; }
    void activate(int row) override;
    QString rowId(int row) const override;

private:
    const AppStore& m_store;
    const WeekView& m_view;
    std::function<void(const QDate&)> m_openDay;
};

} // namespace schedule
