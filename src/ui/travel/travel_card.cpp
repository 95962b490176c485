/*
 * Shows the drive to a salon as a card: a sweeping bar while the figures are awaited, then the
 * distance, the time and advice on when to leave. The first show event schedules load(), which
 * awaits the position and the estimate, stores the outcome in m_estimate or m_noLocation, and
 * passes a finished estimate to warnIfLate(). refresh() turns those two fields into visible
 * labels, and the text getters read the labels back. travelAdvice() holds the timing rule and
 * depends on its arguments alone.
 */
#include "ui/travel/travel_card.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/ds.h"
#include "kit/ds_text.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A thin indeterminate bar: a segment sweeping along a track; still while motion is reduced.
class SweepBar : public QWidget {
public:
    explicit SweepBar(QWidget* parent) : QWidget(parent), m_sweep(new QVariantAnimation(this))
    {
        setObjectName(u"travelProgress"_s);
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_sweep->setStartValue(0.0);
        m_sweep->setEndValue(1.0);
        m_sweep->setDuration(1400);
        m_sweep->setLoopCount(-1);
        connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_at = v.toReal();
            update();
        });
        // Follows the setting while the bar is on screen, so turning reduced motion on or off
        // takes effect without a new show event.
        connect(DS::Notifier::instance(), &DS::Notifier::reduceMotionChanged, this, [this] { follow(); });
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        follow();
    }
    void hideEvent(QHideEvent* e) override
    {
        QWidget::hideEvent(e);
        // The animation loops without end, so it is stopped here to avoid ticking and asking for
        // repaints while nothing can be seen.
        m_sweep->stop();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal r = height() / 2.0;
        p.setBrush(DS::palette().accentSoft);
        p.drawRoundedRect(QRectF(rect()), r, r);
        const qreal w = width() * 0.35;
        // The segment starts and ends fully outside the track, which hides the jump when the loop
        // restarts. At width 200 it is 70 wide and runs from -70 to 200; with reduced motion it
        // rests centred at 65.
        const qreal x = DS::reduceMotion() ? (width() - w) / 2 : -w + (width() + w) * m_at;
        p.setBrush(DS::palette().accent);
        p.setClipRect(rect());
        p.drawRoundedRect(QRectF(x, 0, w, height()), r, r);
    }

private:
    void follow()
    {
        if (isVisible() && !DS::reduceMotion())
            m_sweep->start();
        else
            m_sweep->stop();
        update();
    }

    QVariantAnimation* m_sweep;
    qreal m_at = 0;
};

} // namespace

// The late test comes first, and the remaining time is split by a reserve of 300 s. For a 12:30
// start and a 20-minute drive the leave-by time is 12:05: at 12:00 the advice is to leave by
// 12:05, from 12:05 to 12:10 to leave now, and at 12:11 the arrival would be 12:31, so late.
TravelAdvice travelAdvice(const QDateTime& now, const QDateTime& start, const TravelEstimate& estimate)
{
    if (arrivesLate(now, start, estimate))
        return {TravelAdvice::late, {}};
    const QDateTime leaveBy = start.addSecs(-(estimate.wholeSeconds() + 300));
    if (leaveBy > now)
        return {TravelAdvice::leaveBy, leaveBy};
    return {TravelAdvice::leaveNow, {}};
}

TravelToSalonCard::TravelToSalonCard(AppStore& store, const Booking& booking, const Salon& place, QWidget* parent)
    : DSCard(nullptr, parent), m_store(store), m_booking(booking), m_place(place)
{
    setObjectName(u"travelCard"_s);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new DSIconView(u"directions_car_outlined"_s, 22, [] { return DS::palette().accent; }, body));
    m_title = new DSText(QString(), T::headline, body);
    m_title->setAccessibleRole(QAccessible::Heading);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    m_caption = new DSText(QString(), T::caption, body);
    m_caption->setObjectName(u"travelCaption"_s);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
    m_progress = new SweepBar(body);
    column->addWidget(m_progress);
    m_line = new DSText(QString(), T::callout, body);
    m_line->setObjectName(u"travelLine"_s);
    m_line->setWordWrap(true);
    column->addWidget(m_line);
    m_advice = new DSText(QString(), T::caption, body);
    m_advice->setObjectName(u"travelAdvice"_s);
    m_advice->setWordWrap(true);
    column->addWidget(m_advice);
    setChild(body);
    // Needs all the labels and the bar to exist, so it comes last. With neither an estimate nor a
    // refusal yet, it leaves the title and the progress bar showing.
    refresh();
}

// Looks the booking up by id on each call, so a start time changed in the store is used; the copy
// taken at construction serves when the store no longer lists it.
Booking TravelToSalonCard::booking() const
{
    for (const Booking& b : m_store.bookings())
        if (b.id == m_booking.id)
            return b;
    return m_booking;
}

void TravelToSalonCard::showEvent(QShowEvent* e)
{
    DSCard::showEvent(e);
    // A card that is hidden and shown again keeps its first result and does not load a second
    // time.
    if (m_started)
        return;
    m_started = true;
    QPointer<TravelToSalonCard> self(this);
    // Loading begins from the event loop, once the show event has been handled.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

QCoro::Task<> TravelToSalonCard::load()
{
    try {
        QPointer<TravelToSalonCard> self(this);
        const std::optional<GeoPoint> position = co_await currentPosition();
        // The card may be closed while the position or the route is awaited; no member may be
        // touched before this test.
        if (!self)
            co_return;
        if (!position) {
            // Set whenever no position came back, whatever the cause, and it makes refresh()
            // replace the bar with the caption.
            m_noLocation = true;
            refresh();
            co_return;
        }
        const TravelEstimate estimate =
            co_await carTravel(position->latitude, position->longitude, m_place.latitude, m_place.longitude);
        if (!self)
            co_return;
        m_estimate = estimate;
        // booking() is read after both waits, so the warning is judged by the start time the store
        // holds now.
        warnIfLate(m_store, booking(), m_place, estimate);
        refresh();
    } catch (...) {
    }
}

// Hides every changeable part first and then shows what the state calls for, so nothing from an
// earlier state lingers. An estimate takes precedence over m_noLocation.
void TravelToSalonCard::refresh()
{
    m_title->setPlain(tr2(u"Дорога до салона"_s, u"Getting there"_s));
    m_caption->setVisible(false);
    m_progress->setVisible(false);
    m_line->setVisible(false);
    m_advice->setVisible(false);
    if (!m_estimate) {
        if (m_noLocation) {
            m_caption->setPlain(tr2(u"Разрешите доступ к геопозиции, чтобы посчитать время в пути."_s,
                                    u"Allow location access to see the travel time."_s));
            m_caption->setVisible(true);
        } else {
            m_progress->setVisible(true);
        }
        return;
    }
    const TravelEstimate& e = *m_estimate;
    const QString distance = e.distanceText(isRussian);
    // The estimate has no drive time in this case, so the method returns before any minutes or
    // advice are worked out.
    if (e.tooFar) {
        m_caption->setPlain(tr2(u"Вы далеко от салона ("_s + distance + u") — время в пути не считаем."_s,
                                u"You are far from the salon ("_s + distance + u"), so no travel time."_s));
        m_caption->setVisible(true);
        return;
    }
    const QString n = QString::number(e.minutes());
    // An estimate from the server reads "12.3 km · by car ~35 min"; one from the straight distance
    // has "about" before the tilde.
    m_line->setPlain(distance + u" · "_s + tr2(u"на машине"_s, u"by car"_s) + u" "_s
                     + (e.exact ? QString() : tr2(u"примерно "_s, u"about "_s)) + u"~"_s + n + u" "_s
                     + tr2(u"мин"_s, u"min"_s));
    m_line->setVisible(true);
    // The advice is fixed to the moment of this call and does not move on with the clock by
    // itself.
    const QDateTime now = m_store.clock().now();
    const QDateTime start = booking().startAt;
    const TravelAdvice advice = travelAdvice(now, start, e);
    switch (advice.kind) {
    case TravelAdvice::late:
        // One label serves all three cases, so each sets its own style as well as its text.
        m_advice->setStyle([] { return T::callout().withColor(DS::red()); });
        m_advice->setPlain(tr2(u"Сейчас "_s + timeText(now) + u". Дорога займёт ~"_s + n
                                   + u" мин — возможно, вы не успеете к "_s + timeText(start)
                                   + u". Предупредите салон или перенесите запись."_s,
                               u"It is "_s + timeText(now) + u"; the drive takes ~"_s + n
                                   + u" min — you may be late. Let the salon know or reschedule."_s));
        break;
    case TravelAdvice::leaveBy:
        m_advice->setStyle([] { return T::caption().withColor(DS::green()); });
        m_advice->setPlain(tr2(u"Чтобы успеть, выезжайте до "_s + timeText(advice.leaveTime) + u"."_s,
                               u"Leave by "_s + timeText(advice.leaveTime) + u" to be on time."_s));
        break;
    case TravelAdvice::leaveNow:
        m_advice->setStyle([] { return T::caption().withColor(DS::orange()); });
        m_advice->setPlain(tr2(u"Выезжайте сейчас, чтобы успеть."_s, u"Leave now to be on time."_s));
        break;
    }
    m_advice->setVisible(true);
}

QString TravelToSalonCard::firstLine() const
{
    // isVisibleTo() tells whether a label would show if the card did, so the getters also answer
    // for a card not yet on screen. refresh() never shows the line and the caption together.
    if (m_line->isVisibleTo(this))
        return m_line->plain();
    return m_caption->isVisibleTo(this) ? m_caption->plain() : QString();
}

QString TravelToSalonCard::adviceLine() const
{
    return m_advice->isVisibleTo(this) ? m_advice->plain() : QString();
}

bool TravelToSalonCard::showsProgress() const
{
    return m_progress->isVisibleTo(this);
}
