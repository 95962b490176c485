#pragma once

// The device position from Qt Positioning. Built as its own library, loaded when a position is
// first wanted (lazy_plugins.h).
//
// Each use has a position source of its own: one for a one-off request, dropped once it has
// answered, and one for each run of the stream, dropped when the stream stops. A source is never
// started again after it stopped: Qt's GeoClue2 plug-in ends a stop by dropping its client, and a
// start sent while that stop is on its way is answered into the dropped client. While the stream
// runs, one-off requests are answered from it: the service keeps one client per process, so a
// request's own stop would end the stream too.

#include "ui/platform/platform.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>

class PositionWait;

class DesktopGeolocator final : public Geolocator {
    Q_OBJECT
public:
    explicit DesktopGeolocator(QObject* parent = nullptr);
    ~DesktopGeolocator() override;
    bool serviceEnabled() const override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<std::optional<GeoPoint>> currentPosition(std::chrono::milliseconds timeout) override;
    std::optional<GeoPoint> lastKnownPosition() const override;
    void startUpdates() override;
    void stopUpdates() override;

    // Whether a position source has been made (tests: nothing at start-up).
    bool sourceMade() const { return m_probed; }

private:
    // A new source of the default plug-in, named by the installed desktop entry; nullptr without one.
    QGeoPositionInfoSource* makeSource();
    // Looks once whether there is a source, and takes what the plug-in kept of an earlier run.
    void probe() const;
    // Nothing of the source reaches this object any more; it goes on a later turn, since it may be
    // inside one of its own calls.
    void retire(QPointer<QGeoPositionInfoSource>& source);
    // A one-off request for the waiters, unless the stream or a request already serves them.
    void ask(std::chrono::milliseconds timeout);
    void arrived(const QGeoPositionInfo& info, bool streamed);
    void failed(QGeoPositionInfoSource::Error error, bool streamed);
    // Ends every waiter with the position (or none), on a later turn.
    void answerWaiters(const std::optional<GeoPoint>& position);

    mutable bool m_probed = false;
    mutable bool m_available = false;
    // The newest position of this run, else what the plug-in kept of an earlier one.
    mutable QGeoPositionInfo m_latest;
    bool m_denied = false;
    QPointer<QGeoPositionInfoSource> m_request;
    QPointer<QGeoPositionInfoSource> m_stream;
    // The running stream has given a position.
    bool m_streamed = false;
    QGeoCoordinate m_lastStreamed;
    QList<QPointer<PositionWait>> m_waiters;
};
