#pragma once

// The explore results on a tile map: places close on screen drawn as one numbered group until
// the user zooms in, the places nearest to the device in a strip along the bottom, the device as
// a dot (an arrow along its heading while it moves), zoom and "my location" controls, and a notice
// card when location is out of reach. A place's tap opens its page; a group's glides closer.

#include "core/salon.h"
#include "screens/client/explore_map_logic.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;
class Geolocator;
class MapControl;
class NearbyStrip;
class MapNoticeCard;
class TileMapView;
class TileSource;
class QVBoxLayout;
struct DevicePosition;
struct MapMarker;

class MapScreen : public QWidget {
    Q_OBJECT
public:
    // Without a tile source the run's shared one.
    MapScreen(AppStore& store, QList<Salon> salons, QWidget* parent = nullptr, TileSource* tiles = nullptr);
    ~MapScreen() override;

    // Pushes the map of the places on the context's navigator.
    static MapScreen* push(AppStore& store, QWidget* context, const QList<Salon>& salons);

    TileMapView* map() const { return m_map; }
    const QList<Salon>& salons() const { return m_salons; }
    std::optional<explore::MapNotice> notice() const { return m_notice; }
    bool isLocating() const { return m_locating > 0; }
    bool isLocationBlocked() const { return m_locationBlocked; }
    std::optional<GeoPoint> me() const { return m_me; }
    std::optional<double> heading() const { return m_heading; }
    // The whole zoom the markers are grouped at.
    int groupingZoom() const { return m_zoom; }
    const QList<explore::Group>& groups() const { return m_groups; }
    const QList<explore::Near>& nearby() const { return m_nearby; }
    bool isFollowing() const { return bool(m_positions); }

    // The marker ids: a place alone by its index in the list, a group by its first place and size.
    static QString placeMarkerId(qsizetype place);
    static QString groupMarkerId(const explore::Group& group);
    static inline const QString youMarkerId = QStringLiteral("you");

public Q_SLOTS:
    // Language and theme; no I/O.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildMapArea();
    QWidget* buildNearby();
    void placeOverlays();
    void regroup();
    // Markers for the groups near the view; nothing when they are those already shown.
    void renderMarkers(bool force = false);
    void renderYou();
    void renderNearby();
    void renderNotice();
    void renderControls();
    MapMarker youMarker() const;

    void cameraMoving();
    // Fire and forget: each catches its own errors.
    QCoro::Task<> start();
    QCoro::Task<> findMe();
    QCoro::Task<> startLocating();
    QCoro::Task<> locate();
    void focus(const GeoPoint& point);
    void follow();
    void stopFollowing();
    void arrive(const DevicePosition& position);
    void showNotice(explore::MapNotice notice);
    void glideTo(const GeoPoint& point, double zoom);
    void zoomBy(int step);
    void tapGroup(const QString& markerId);
    void tapPlace(qsizetype place);
    void tapNearby(qsizetype place);
    void openNoticeAction();
    void applicationStateChanged(Qt::ApplicationState state);

    AppStore& m_store;
    QList<Salon> m_salons;
    QList<GeoPoint> m_points;
    QStringList m_placeIds;

    TileMapView* m_map = nullptr;
    QWidget* m_mapArea = nullptr;
    MapNoticeCard* m_card = nullptr;
    MapControl* m_close = nullptr;
    MapControl* m_zoomIn = nullptr;
    MapControl* m_zoomOut = nullptr;
    MapControl* m_locate = nullptr;
    QWidget* m_nearbyBlock = nullptr;
    class DSText* m_nearbyTitle = nullptr;
    NearbyStrip* m_strip = nullptr;

    std::optional<GeoPoint> m_me;
    std::optional<double> m_heading;
    std::optional<explore::MapNotice> m_notice;
    // "My location" requests under way (a second tap starts a second one).
    int m_locating = 0;
    bool m_locationBlocked = false;
    bool m_ready = false;
    int m_zoom = int(explore::startZoom);
    std::optional<double> m_targetZoom;
    explore::GroupIndex m_index;
    QList<explore::Group> m_groups;
    // The groups near the view that have markers, as indexes into m_groups.
    QList<qsizetype> m_shown;
    QList<explore::Near> m_nearby;
    // The position stream while subscribed.
    QMetaObject::Connection m_positions;
    QPointer<Geolocator> m_streaming;
    bool m_appActive = true;
};
