#pragma once

// The parts of my bookings: the next visit's card and the painter of a booking row (rows are
// painted by the list, without widgets of their own).

#include "core/booking.h"
#include "kit/ds_pressable.h"

#include <QtCore/QRect>
#include <QtGui/QColor>

#include <optional>

class AppStore;
class DSAvatar;
class DSText;
class QPainter;
struct DSListRowState;

// What a row of my bookings shows.
struct MyBookingRow {
    QString day;       // the day of the month
    QString month;     // the month's abbreviation, upper case
    QString title;     // the visit's services
    QString placeLine; // the place's name, " · " and the time
    bool bookedByPlace = false;
    QString status;
    QColor statusColor;
    QString statusIcon;
    // The row offers "Review" (past visits with a review left and a known place).
    bool review = false;
    QString accessible;

    static MyBookingRow of(const AppStore& store, const Booking& booking, bool pastSegment);

    // The row's height with the space below it; it depends on the booking alone.
    static int height(bool bookedByPlace);
    static constexpr int spaceBelow = 12;
    static constexpr int dateWidth = 54;
    static constexpr int dateHeight = 58;
    // The card, its content and the chevron (or nothing where the review button sits).
    void paint(QPainter& painter, const QRect& rect, const DSListRowState& state) const;
    // Where the review button goes in a row's rect.
    static QRect reviewRect(const QRect& rowRect);
};

// The card of the next visit: brand-coloured, with the status, the day and time, the services,
// the place and its master or address. The whole card is one button.
class NextVisitCard : public DSPressable {
    Q_OBJECT
public:
    explicit NextVisitCard(QWidget* parent = nullptr);

    struct Content {
        QString when;
        QString title;
        QString placeName;
        QString secondLine;
        bool bookedByPlace = false;
        QString status;
        QString statusIcon;
        QString accessible;
        bool operator==(const Content&) const = default;
    };
    // The card's content for a booking at the time given.
    static Content of(const AppStore& store, const Booking& booking, const QDateTime& now);
    void setContent(const Content& content);
    const Content& content() const { return m_content; }

    QString accessibleText() const override { return m_content.accessible; }
    bool accessibleMergesChildren() const override { return true; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Content m_content;
    DSText* m_heading;
    class StatusPill* m_pill;
    DSText* m_when;
    DSText* m_title;
    DSAvatar* m_avatar;
    DSText* m_place;
    DSText* m_second;
    DSText* m_booked;
};
