#include "geolocation.h"

#include "lazy_plugins.h"

#include <qcoro/qcorosignal.h>

#include <QtCore/QTimer>

DesktopGeolocator::DesktopGeolocator(QObject* parent) : Geolocator(parent) {}

// The position source loads the positioning plug-ins (and may reach the system bus): it is made on
// first use, never at start-up.
QGeoPositionInfoSource* DesktopGeolocator::source() const
{
    if (m_sourceMade)
        return m_source;
    m_sourceMade = true;
    auto* self = const_cast<DesktopGeolocator*>(this);
    m_source = QGeoPositionInfoSource::createDefaultSource(self);
    if (m_source) {
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, self, [self](const QGeoPositionInfo& info) {
            if (!info.isValid() || !self->m_streaming)
                return;
            // The source has no distance filter of its own.
            if (self->m_lastStreamed.isValid()
                && self->m_lastStreamed.distanceTo(info.coordinate()) < streamFilterMeters)
                return;
            self->m_lastStreamed = info.coordinate();
            DevicePosition position{{info.coordinate().latitude(), info.coordinate().longitude()}, {}, {}};
            if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
                position.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
            if (info.hasAttribute(QGeoPositionInfo::Direction))
                position.heading = info.attribute(QGeoPositionInfo::Direction);
            Q_EMIT self->positionUpdated(position);
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, self,
                [self](QGeoPositionInfoSource::Error e) {
                    if (e == QGeoPositionInfoSource::AccessError)
                        self->m_denied = true;
                });
    }
    return m_source;
}

bool DesktopGeolocator::serviceEnabled() const
{
    return source() != nullptr;
}

QCoro::Task<LocationPermission> DesktopGeolocator::checkPermission()
{
    co_return m_denied ? LocationPermission::denied : LocationPermission::unknown;
}

QCoro::Task<LocationPermission> DesktopGeolocator::requestPermission()
{
    co_return m_denied ? LocationPermission::denied : LocationPermission::unknown;
}

QCoro::Task<std::optional<GeoPoint>> DesktopGeolocator::currentPosition(std::chrono::milliseconds timeout)
{
    if (!this->source())
        co_return std::nullopt;
    QPointer<DesktopGeolocator> self(this);
    QPointer<QGeoPositionInfoSource> source = m_source;
    std::optional<GeoPoint> out;
    bool done = false;
    QObject scope;
    QTimer guard;
    guard.setSingleShot(true);
    connect(source, &QGeoPositionInfoSource::positionUpdated, &scope, [&](const QGeoPositionInfo& info) {
        if (info.isValid())
            out = GeoPoint{info.coordinate().latitude(), info.coordinate().longitude()};
        done = true;
        guard.stop();
        Q_EMIT scope.destroyed(); // wake the wait below
    });
    connect(source, &QGeoPositionInfoSource::errorOccurred, &scope, [&](QGeoPositionInfoSource::Error e) {
        if (e == QGeoPositionInfoSource::AccessError && self)
            self->m_denied = true;
        done = true;
        guard.stop();
        Q_EMIT scope.destroyed();
    });
    connect(&guard, &QTimer::timeout, &scope, [&] {
        done = true;
        Q_EMIT scope.destroyed();
    });
    source->requestUpdate(int(timeout.count()));
    guard.start(timeout + std::chrono::milliseconds(500));
    if (!done)
        co_await qCoro(&scope, &QObject::destroyed);
    co_return out;
}

std::optional<GeoPoint> DesktopGeolocator::lastKnownPosition() const
{
    if (!source())
        return std::nullopt;
    const QGeoPositionInfo info = m_source->lastKnownPosition();
    if (!info.isValid())
        return std::nullopt;
    return GeoPoint{info.coordinate().latitude(), info.coordinate().longitude()};
}

void DesktopGeolocator::startUpdates()
{
    if (!source())
        return;
    m_streaming = true;
    m_lastStreamed = {};
    // Satellites where the desktop has them; the source falls back to what it has.
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    m_source->startUpdates();
}

void DesktopGeolocator::stopUpdates()
{
    m_streaming = false;
    if (m_source)
        m_source->stopUpdates();
}

extern "C" ULVO_EXPORT_SYMBOL Geolocator* ulvo_geolocation_create()
{
    return new DesktopGeolocator;
}
