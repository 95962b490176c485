#pragma once

// The one tile map of the program (the place map, the explore map, the location picker): a
// Web-Mercator view of 256-px raster tiles, moved by a camera (centre, zoom, rotation) that the
// owner sets, jumps or glides and that the user drags, zooms (wheel, double click, pinch) and
// turns (two fingers). Markers are widgets placed on points; only those in view exist. Tiles fade
// in over 100 ms; a missing tile leaves the background showing; the attribution sits bottom right.

#include "kit/map/web_mercator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;
class TileSource;

// The explore map's fixed colours, the same in both themes: the grey behind its tiles and the
// device marker's blue.
namespace MapColors {
inline QColor background() { return QColor(0xE0, 0xE0, 0xE0); }
inline QColor device() { return QColor(0x2F, 0x80, 0xED); }
} // namespace MapColors

// A widget shown on the map at a point, its centre on the point's position plus `offset`.
struct MapMarker {
    // Identifies the marker across setMarkers calls: a kept id keeps its widget.
    QString id;
    GeoPoint point;
    // Makes the widget when the marker comes into view; the view owns it and deletes it when the
    // marker leaves the view or the list. The widget takes the mouse unless it sets
    // Qt::WA_TransparentForMouseEvents, in which case gestures on it move the map.
    std::function<QWidget*()> build;
    QPointF offset;
};

class TileMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultMinZoom = 0;
    // Beyond the deepest tile level the level-19 tiles are scaled up.
    static constexpr double defaultMaxZoom = 22;
    static constexpr int fadeMs = 100;
    static constexpr int glideMs = 320;
    // How long the camera stays still before frames are drawn filtered (and kept).
    static constexpr int settleMs = 120;

    // Without a source the run's shared one (TileSource::shared()).
    explicit TileMapView(QWidget* parent = nullptr, TileSource* source = nullptr);
    ~TileMapView() override;

    TileSource* source() const;

    // ---- camera ----
    MapCamera camera() const { return m_camera; }
    // Moves the camera at once (stops a glide); the zoom is kept within the range.
    void setCamera(const MapCamera& camera);
    void jumpTo(const GeoPoint& center, double zoom);
    // Moves the camera there over DS::motion(ms) with the ease-out cubic curve, latitude,
    // longitude and zoom each straight from start to target; a jump while motion is reduced.
    // A new glide or a gesture stops a running one.
    void glideTo(const GeoPoint& center, double zoom, int ms = glideMs);
    void stopGlide();
    bool isGliding() const;
    void setZoomRange(double minZoom, double maxZoom);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }

    // ---- interaction ----
    // A map that is not interactive ignores the mouse, the wheel and touches (they reach the
    // widgets below it, a scrolling page for one).
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }
    void setRotationEnabled(bool enabled) { m_rotationEnabled = enabled; }
    bool isRotationEnabled() const { return m_rotationEnabled; }

    // ---- look ----
    // Behind the tiles; none: the palette's surfaceAlt of the theme in force.
    void setBackgroundColor(std::optional<QColor> color);
    // Rounded corners of the given radius (0: square).
    void setCornerRadius(qreal radius);
    // The attribution text at the bottom right; empty hides it.
    void setAttribution(const QString& text);
    QString attribution() const;

    // ---- markers ----
    // Replaces the markers; later ones are drawn above earlier ones.
    void setMarkers(const QList<MapMarker>& markers);
    const QList<MapMarker>& markers() const { return m_markers; }
    // The widget of a marker that is in view, else nullptr.
    QWidget* markerWidget(const QString& id) const;

    // ---- geometry ----
    // The view position of a point (the copy of the world nearest the centre) and the point at a
    // view position.
    QPointF viewPosition(const GeoPoint& point) const;
    GeoPoint pointAt(const QPointF& position) const;
    // The tiles in view now, nearest to the centre first (columns not wrapped).
    const QList<TileKey>& visibleTiles() const { return m_visible; }

    // Whether the view has been shown with a size (ready() was emitted).
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // Once, after the view is first shown with a size.
    void ready();
    // The camera has changed and the markers are about to be placed for it: markers set from a
    // handler are placed once, with the new camera.
    void cameraMoving();
    // After every camera change; byUser for gestures (drag, fling, wheel, double click, pinch).
    void cameraChanged(bool byUser);
    // A glide reached its target (not sent for a glide that was stopped).
    void glideFinished();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    // The camera's projection, worked out once for many points.
    struct Projection {
        MapCamera camera;
        QSizeF viewSize;
        QPointF centre;
        double worldWidth = 0;
        QPointF viewPosition(const GeoPoint& point) const;
    };
    Projection projectionNow() const;
    void maybeReady();
    void applyCamera(MapCamera camera, bool byUser);
    MapCamera clamped(MapCamera camera) const;
    void cameraMoved();
    void layoutMarkers();
    void placeAttribution();
    void tileArrived(const TileKey& key);
    // `target`: where a glide or an animated zoom ends (only its tiles are asked for on the way).
    void animate(int ms, std::function<void(double)> step, bool isGlide, std::optional<MapCamera> target = {});
    void stopMotion();
    // The tiles to ask for now: those of the view, or of the view an animation is heading to.
    QList<TileKey> wantedTiles() const;
    void fling(const QPointF& velocity);
    void touch(QEvent* e);
    void nativeGesture(QEvent* e);
    void paintMap(QPainter& p, bool smooth);
    void contentChanged();
    bool paintFallback(QPainter& p, const TileKey& key, const QRectF& target);
    QRectF tileRect(const TileKey& key) const;

    // The shared source may go with the application before the view.
    QPointer<TileSource> m_source;
    MapCamera m_camera;
    double m_minZoom = defaultMinZoom;
    double m_maxZoom = defaultMaxZoom;
    bool m_interactive = true;
    bool m_rotationEnabled = true;
    bool m_ready = false;
    bool m_readyQueued = false;
    std::optional<QColor> m_background;
    qreal m_radius = 0;
    class MapAttribution* m_attribution;

    QList<TileKey> m_visible;
    QHash<TileKey, qint64> m_fading; // arrival time on m_clock
    QElapsedTimer m_clock;
    QTimer* m_fadeTimer;
    QTimer* m_settleTimer;
    // The still picture and what it shows.
    struct FrameKey {
        MapCamera camera;
        QSize size;
        qreal dpr = 1;
        quint64 content = 0;
        bool operator==(const FrameKey&) const = default;
    };
    QImage m_frame;
    std::optional<FrameKey> m_frameKey;
    quint64 m_content = 0;

    QList<MapMarker> m_markers;
    QHash<QString, QPointer<QWidget>> m_markerWidgets;
    // Inside cameraMoving(): setMarkers leaves the placing to cameraMoved.
    bool m_placing = false;

    QVariantAnimation* m_motion;
    std::function<void(double)> m_step;
    std::optional<MapCamera> m_motionTarget;
    bool m_motionIsGlide = false;
    bool m_moving = false; // a gesture or an animation is under way

    // Mouse drag and its speed.
    bool m_dragging = false;
    QPointF m_lastPos;
    struct Sample {
        qint64 at;
        QPointF pos;
    };
    QList<Sample> m_samples;
    // Two-finger gesture.
    bool m_pinching = false;
    QPointF m_pinchCentre;
    double m_pinchDistance = 0;
    double m_pinchAngle = 0;
};
