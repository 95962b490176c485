#pragma once

// The booking detail's "Getting there" card: the drive from the device to the place, and advice on
// when to leave (in time, now, or too late). It loads once, after its first frame; the advice
// follows the clock on each refresh.

#include "core/booking.h"
#include "core/salon.h"
#include "kit/layout/ds_layout.h"
#include "ui/travel/travel.h"

#include <QtCore/QDateTime>

#include <optional>

class AppStore;
class DSText;
class DSIconView;

// What the card advises for a drive to a visit.
struct TravelAdvice {
    enum Kind { late, leaveBy, leaveNow };
    Kind kind = leaveNow;
    // For leaveBy: start − (the drive + 5 min).
    QDateTime leaveTime;
};
TravelAdvice travelAdvice(const QDateTime& now, const QDateTime& start, const TravelEstimate& estimate);

class TravelToSalonCard : public DSCard {
    Q_OBJECT
public:
    // The booking is looked up again by its id at each refresh (the copy stands in when it is gone).
    TravelToSalonCard(AppStore& store, const Booking& booking, const Salon& place, QWidget* parent = nullptr);

    const std::optional<TravelEstimate>& estimate() const { return m_estimate; }
    bool noLocation() const { return m_noLocation; }
    bool isLoaded() const { return m_estimate || m_noLocation; }
    // The texts shown now (for tests): the caption or the first line, and the advice line.
    QString firstLine() const;
    QString adviceLine() const;
    bool showsProgress() const;

public Q_SLOTS:
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> load();
    Booking booking() const;

    AppStore& m_store;
    Booking m_booking;
    Salon m_place;
    std::optional<TravelEstimate> m_estimate;
    bool m_noLocation = false;
    bool m_started = false;
    DSText* m_title;
    DSText* m_caption;
    DSText* m_line;
    DSText* m_advice;
    QWidget* m_progress;
};
