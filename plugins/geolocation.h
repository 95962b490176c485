#pragma once

// The device position from Qt Positioning. Built as its own library, loaded when a position is
// first wanted (lazy_plugins.h).

#include "ui/platform/platform.h"

#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfoSource>

class DesktopGeolocator final : public Geolocator {
    Q_OBJECT
public:
    explicit DesktopGeolocator(QObject* parent = nullptr);
    bool serviceEnabled() const override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<std::optional<GeoPoint>> currentPosition(std::chrono::milliseconds timeout) override;
    std::optional<GeoPoint> lastKnownPosition() const override;
    void startUpdates() override;
    void stopUpdates() override;

    // Whether the position source has been made (tests: nothing at start-up).
    bool sourceMade() const { return m_sourceMade; }

private:
    QGeoPositionInfoSource* source() const;

    mutable QPointer<QGeoPositionInfoSource> m_source;
    mutable bool m_sourceMade = false;
    bool m_denied = false;
    // The stream is on (one-off requests also deliver through the source).
    bool m_streaming = false;
    QGeoCoordinate m_lastStreamed;
};
