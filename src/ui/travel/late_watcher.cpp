/*
 * Repeatedly estimates the drive to the earliest visit near the present and hands the result to
 * warnIfLate. start() arms a clock timer and a listener, and both lead to check(): the timer on
 * each tick, the listener only when activeNow() turns from false to true. check() is a coroutine
 * that suspends for the position and then for the drive, so it tests whether the watcher still
 * exists each time it resumes.
 */
#include "ui/travel/late_watcher.h"

#include "core/app_store.h"
#include "ui/shell/ulvo_app.h"
#include "ui/travel/travel.h"

#include <QtCore/QPointer>

#include <algorithm>

LateWatcher::LateWatcher(AppStore& store, UlvoApp* frame, QObject* parent)
    : QObject(parent), m_store(store), m_frame(frame)
{
}

LateWatcher::~LateWatcher()
{
    stop();
}

QObject* LateWatcher::startInShell(UlvoApp& app, QObject* owner)
{
    auto* watcher = new LateWatcher(app.store(), &app, owner);
    watcher->start();
    return watcher;
}

bool LateWatcher::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void LateWatcher::start()
{
    if (isRunning())
        return;
    m_timer = m_store.clock().createTimer();
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { check(); });
    m_timer->start(interval);
    QObject::disconnect(m_listener);
    if (m_frame)
        m_listener = connect(m_frame, &UlvoApp::uiRefresh, this, &LateWatcher::storeChanged);
    else
        m_listener = connect(&m_store, &AppStore::changed, this, &LateWatcher::storeChanged);
    // The connection reports later changes only; this call covers a store that is already active
    // at the first start, whose check would otherwise wait for the timer.
    storeChanged();
}

void LateWatcher::stop()
{
    if (m_timer)
        m_timer->stop();
    m_timer.reset();
    QObject::disconnect(m_listener);
}

bool LateWatcher::activeNow() const
{
    return !m_store.workMode() && m_store.account().has_value();
}

void LateWatcher::storeChanged()
{
    const bool now = activeNow();
    if (now && !m_active)
        check();
    m_active = now;
}

QCoro::Task<> LateWatcher::check()
{
    try {
        if (!activeNow())
            co_return;
        ++m_checks;
        QPointer<LateWatcher> self(this);
        const QDateTime now = m_store.clock().now();
        QList<Booking> soon;
        // A visit that began less than 10 minutes ago still passes isUpcomingVisit: at 12:00 one
        // from 11:55 is kept and sorts before one at 14:30, while one at 15:00 is out.
        for (const Booking& b : m_store.myBookings())
            if (isUpcomingVisit(b, now) && b.startAt < now.addSecs(horizonSeconds))
                soon.append(b);
        if (soon.isEmpty())
            co_return;
        std::stable_sort(soon.begin(), soon.end(),
                         [](const Booking& a, const Booking& b) { return a.startAt < b.startAt; });
        // Values, not references: the store's lists are replaced while this waits.
        const Booking booking = soon.first();
        const std::optional<Salon> place = m_store.salonById(booking.providerId);
        if (!place)
            co_return;
        const std::optional<GeoPoint> position = co_await currentPosition();
        if (!self || !position)
            co_return;
        const TravelEstimate estimate =
            co_await carTravel(position->latitude, position->longitude, place->latitude, place->longitude);
        if (!self)
            co_return;
        warnIfLate(m_store, booking, *place, estimate);
    } catch (...) {
    }
}
