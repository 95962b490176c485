#pragma once

// The platform services the app uses, each behind an interface. The runner's plug-ins provide the
// real ones; tests install fakes. The key store's interface (`SecureStore`) lives in core.

#include "base/geo_point.h"
#include "base/photo_picker.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class SecureStore;

// Opens outside links. Web links always have a handler; every other scheme of the allow-list only
// when the desktop has one registered. Other schemes are never opened.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canOpen(const QString& scheme) const = 0;
    // false: refused (scheme not allowed or no handler) or the opener failed to start.
    virtual bool open(const QUrl& url) = 0;
};

// Incoming links: the one the program was started with, and later ones forwarded by other launches.
class LinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QUrl> initialLink() const = 0;
Q_SIGNALS:
    void linkReceived(const QUrl& link);
};

enum class LocationPermission { granted, denied, deniedForever, unknown };

// A position of the stream, with the speed (m/s) and the heading (degrees clockwise from north)
// when the source gives them.
struct DevicePosition {
    GeoPoint point;
    std::optional<double> speed;
    std::optional<double> heading;
};

// The device position. Without a position source the service counts as off. The desktop has no
// permission prompt: a position request refused by the system (AccessError) counts as denied.
class Geolocator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool serviceEnabled() const = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // None on a timeout, an error or without a source.
    virtual QCoro::Task<std::optional<GeoPoint>> currentPosition(std::chrono::milliseconds timeout) = 0;
    virtual std::optional<GeoPoint> lastKnownPosition() const = 0;
    // Position stream: positionUpdated while started, at high accuracy, each position at least
    // `streamFilterMeters` from the one before.
    static constexpr double streamFilterMeters = 20;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    // No portable settings pages on the desktop: false, and the caller hides the action.
    virtual bool hasSettingsPages() const { return false; }
    virtual bool openAppSettings() { return false; }
    virtual bool openLocationSettings() { return false; }
Q_SIGNALS:
    void positionUpdated(const DevicePosition& position);
};

// Sharing on the desktop: the text goes to the clipboard; the caller shows the toast.
class Share {
public:
    virtual ~Share() = default;
    virtual void share(const QString& text) = 0;
};

// The desktop's light or dark choice and its request to reduce motion.
class Appearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool systemDark() const = 0;
    virtual bool reduceMotion() const = 0;
Q_SIGNALS:
    void systemDarkChanged();
    void reduceMotionChanged();
};

// Where the app finds its services. Every slot may be empty (no such service): callers treat an
// empty slot as "not available" (no link, no position, nothing opened, nothing stored).
class Platform {
public:
    static UrlLauncher* urlLauncher();
    static LinkSource* linkSource();
    static PhotoPicker* photoPicker();
    static Geolocator* geolocator();
    static Share* share();
    static Appearance* appearance();
    static SecureStore* secureStore();

    // Not owned; nullptr clears a slot.
    static void setUrlLauncher(UrlLauncher* s);
    static void setLinkSource(LinkSource* s);
    static void setPhotoPicker(PhotoPicker* s);
    static void setGeolocator(Geolocator* s);
    static void setShare(Share* s);
    static void setAppearance(Appearance* s);
    static void setSecureStore(SecureStore* s);
    static void clear();

    // Fills every slot from the engine's service lookup (engine/ulvo_app_entry.h); a name the engine
    // does not know leaves its slot empty.
    using Lookup = void* (*)(void* context, const char* name);
    static void installFrom(Lookup lookup, void* context);
};

// Follows the desktop's reduce-motion request in the design kit (DS::setReduceMotion).
void followAppearance(Appearance* appearance);
