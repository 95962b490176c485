#pragma once

// Marks of a score and of a booking's state: the average rating, a row of five stars, and the
// icon and colour of a booking status.

#include "base/booking_status.h"
#include "kit/ds_accessible.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

// The icon of a booking status (a Material icon name).
QString statusIcon(BookingStatus status);
// Its colour: a status colour by isDark, or the palette's secondary ink for a completed visit.
QColor statusColor(BookingStatus status);

// The average score in one line: a star, the value with one decimal (or "—"), then " (count)".
class DSRating : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSRating(double value, int count, QWidget* parent = nullptr);

    void setRating(double value, int count);
    // "4.8", "5.0"; "—" for 0 or less.
    static QString valueText(double value);
    // " (12)"; empty for no reviews.
    static QString countText(int count);
    QString text() const { return valueText(m_value) + countText(m_count); }
    // The size it takes for a value and a count, and what it paints in box.
    static QSize sizeFor(double value, int count);
    static void paint(QPainter& painter, const QRectF& box, double value, int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double m_value;
    int m_count;
};

// A whole score (0 to 5) as five stars (16 px unless told), read as one element: "4 из 5" / "4 of 5".
class DSStars : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit DSStars(int stars, QWidget* parent = nullptr);
    DSStars(int stars, int starSize, QWidget* parent = nullptr);

    void setStars(int stars);
    int stars() const { return m_stars; }
    int starSize() const { return m_size; }

    QSize sizeHint() const override { return {5 * m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_stars;
    int m_size = 16;
};
