#pragma once

// The Linux plug-ins' services other than links and the key store.

#include "ui/platform/platform.h"

#include <QtCore/QPointer>

#include <functional>

#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfoSource>

class DesktopUrlLauncher final : public UrlLauncher {
public:
    // `hasHandler(scheme)`: a handler is registered; by default, the desktop's mimeapps data.
    explicit DesktopUrlLauncher(std::function<bool(const QString&)> hasHandler = {});
    bool canOpen(const QString& scheme) const override;
    bool open(const QUrl& url) override;

private:
    std::function<bool(const QString&)> m_hasHandler;
};

// The file dialog: it cannot cap the count or scale, and hands over paths only (the app reads
// and checks the files off the event loop).
class DesktopPhotoPicker final : public PhotoPicker {
public:
    QCoro::Task<QList<PickedFile>> pickImages(PhotoRequest request) override;
};

class DesktopShare final : public Share {
public:
    void share(const QString& text) override;
};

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
