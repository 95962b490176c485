/*
 * Maps booking statuses to an icon and a colour, and paints two score marks: an average with its
 * count, and a row of five stars. The average's text, size and painting are static functions that
 * the widget calls with its own values, so other code can draw the same mark without a widget.
 * Measuring and painting use the same texts, fonts and gaps and have to change together.
 */
#include "kit/controls/ds_marks.h"

#include "kit/ds.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

QString statusIcon(BookingStatus status)
{
    // Groups the statuses as statusColor does, so a new status belongs in both. With no default
    // label, compiler switch warnings can point out a missing one; at run time it would get the
    // cancel icon.
    switch (status) {
    case BookingStatus::pendingApproval:
    case BookingStatus::pendingMove:
        return u"schedule"_s;
    case BookingStatus::booked:
    case BookingStatus::moved:
        return u"check_circle_outlined"_s;
    case BookingStatus::inProgress:
    case BookingStatus::readyForPayment:
        return u"sync"_s;
    case BookingStatus::completed:
        return u"verified_outlined"_s;
    case BookingStatus::canceled:
    case BookingStatus::noShow:
        break;
    }
    return u"cancel_outlined"_s;
}

QColor statusColor(BookingStatus status)
{
    switch (status) {
    case BookingStatus::pendingApproval:
    case BookingStatus::pendingMove:
        return DS::orange();
    case BookingStatus::booked:
    case BookingStatus::moved:
        return DS::green();
    case BookingStatus::inProgress:
    case BookingStatus::readyForPayment:
        return DS::blue();
    case BookingStatus::completed:
        return DS::palette().inkSecondary;
    case BookingStatus::canceled:
    case BookingStatus::noShow:
        break;
    }
    return DS::red();
}

namespace {
constexpr int ratingStar = 15;
constexpr int ratingGap = 2;
} // namespace

DSRating::DSRating(double value, int count, QWidget* parent) : QWidget(parent), m_value(value), m_count(count)
{
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DSRating::setRating(double value, int count)
{
    m_value = value;
    m_count = count;
    // New texts can change the width, so the layout must ask for sizeHint again; the repaint
    // covers values that leave the size as it was.
    updateGeometry();
    update();
}

QString DSRating::valueText(double value)
{
    // Written as a negation so that NaN, which fails each comparison, also gives the dash.
    if (!(value > 0))
        return u"—"_s;
    return QString::number(value, 'f', 1);
}

QString DSRating::countText(int count)
{
    return count > 0 ? u" (%1)"_s.arg(count) : QString();
}

QSize DSRating::sizeHint() const { return sizeFor(m_value, m_count); }

QSize DSRating::sizeFor(double value, int count)
{
    const QFontMetricsF vm(T::captionBold().font);
    const QFontMetricsF cm(T::caption().font);
    // The space before the count is part of countText. Text widths of 18.4 and 21.3 give 15 + 2 +
    // 39.7 = 56.7, rounded up to 57 so that the end isn't cut off.
    const qreal w = ratingStar + ratingGap + vm.horizontalAdvance(valueText(value)) + cm.horizontalAdvance(countText(count));
    const qreal h = qMax<qreal>(ratingStar, qMax(vm.height(), cm.height()));
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void DSRating::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()), m_value, m_count);
}

void DSRating::paint(QPainter& p, const QRectF& box, double value, int count)
{
    p.save();
    const qreal mid = box.top() + box.height() / 2.0;
    DS::paintIcon(p, QRectF(box.left(), mid - ratingStar / 2.0, ratingStar, ratingStar), u"star"_s, DS::star());
    const TextStyle valueStyle = T::captionBold();
    const TextStyle countStyle = T::caption();
    const QFontMetricsF vm(valueStyle.font);
    const QFontMetricsF cm(countStyle.font);
    // Both texts share one baseline, centred on the line.
    const qreal ascent = qMax(vm.ascent(), cm.ascent());
    const qreal descent = qMax(vm.descent(), cm.descent());
    // With mid 10, ascent 12 and descent 4 the baseline is 14, and the text spans 2 to 18, evenly
    // around mid.
    const qreal baseline = mid + (ascent - descent) / 2;
    qreal x = box.left() + ratingStar + ratingGap;
    p.setFont(valueStyle.font);
    p.setPen(valueStyle.color);
    const QString v = valueText(value);
    p.drawText(QPointF(x, baseline), v);
    x += vm.horizontalAdvance(v);
    const QString c = countText(count);
    if (!c.isEmpty()) {
        p.setFont(countStyle.font);
        p.setPen(countStyle.color);
        p.drawText(QPointF(x, baseline), c);
    }
    p.restore();
}

DSStars::DSStars(int stars, QWidget* parent) : DSStars(stars, 16, parent) {}

DSStars::DSStars(int stars, int starSize, QWidget* parent)
    : QWidget(parent), m_stars(qBound(0, stars, 5)), m_size(qMax(1, starSize))
{
    installKitAccessibility();
    // The row has five boxes whatever the score, 80 x 16 px at the default size, so setStars needs
    // just a repaint.
    setFixedSize(sizeHint());
}

void DSStars::setStars(int stars)
{
    m_stars = qBound(0, stars, 5);
    update();
}

QString DSStars::accessibleText() const
{
    return QString::number(m_stars) + tr2(u" из 5"_s, u" of 5"_s);
}

void DSStars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i <= 5; ++i) {
        const QRectF box((i - 1) * m_size, 0, m_size, m_size);
        // A score of 3 fills boxes 1 to 3 and outlines 4 and 5.
        if (i <= m_stars)
            DS::paintIcon(p, box, u"star"_s, DS::star());
        else
            DS::paintIcon(p, box, u"star_border"_s, DS::palette().outline);
    }
}
