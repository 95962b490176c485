/*
 * Draws a map of raster tiles and moves it by gestures, animations or calls from its owner. Camera
 * changes go through applyCamera(), which clamps and stores the camera, then calls cameraMoved()
 * to restart the settle timer, recompute visible tiles, ask the source for them, place the markers
 * and repaint. Arriving tiles come back through tileArrived(), which starts their fade. While
 * something moves, settles or fades, tiles are painted straight onto the widget; otherwise a
 * cached filtered picture is shown. One animation object serves glides, flings and zooms, so
 * starting a motion stops the previous one.
 */
#include "kit/map/tile_map_view.h"

#include "kit/ds.h"
#include "kit/map/tile_source.h"

#include <QtCore/QTimer>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Zoom levels per wheel notch (120 eighths of a degree).
constexpr double wheelLevelsPerNotch = 0.5;
constexpr int doubleClickZoomMs = 250;
// A release faster than this (view px/s) flings the map on.
constexpr double flingMinSpeed = 300;
// Turns the release speed into a distance, not a duration: 1000 px/s carries the map 250 px,
// spread over flingMs. The cap below is reached at 4800 px/s.
constexpr double flingSeconds = 0.25;
constexpr double flingMaxDistance = 1200;
constexpr int flingMs = 500;
constexpr int sampleWindowMs = 80;
// How far around the view markers exist, so they appear whole at the edge.
constexpr int markerMargin = 64;
// Levels above a missing tile searched for a stand-in picture.
constexpr int fallbackLevels = 4;

} // namespace

// The attribution label: a small rounded pill at the bottom right that ignores the mouse.
class MapAttribution : public QWidget {
public:
    explicit MapAttribution(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(u"mapAttribution"_s);
    }
    void setText(const QString& text)
    {
        m_text = text;
        setVisible(!text.isEmpty());
        resize(sizeHint());
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(T::micro().font);
        // Leaves 6 px beside the text on each side and 2 px above and below; paintEvent() centres
        // the text in that box.
        return {fm.horizontalAdvance(m_text) + 12, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::alpha(DS::palette().surface, 0.85));
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, 6, 6);
        const TextStyle style = T::micro().withColor(DS::palette().inkSecondary);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

TileMapView::TileMapView(QWidget* parent, TileSource* source)
    : QWidget(parent), m_source(source ? source : TileSource::shared()), m_attribution(new MapAttribution(this)),
      m_fadeTimer(new QTimer(this)), m_settleTimer(new QTimer(this)), m_motion(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    m_clock.start();
    m_attribution->setText(u"OpenStreetMap"_s);
    // cameraMoved() restarts this timer with each move, so it fires once the camera has rested for
    // settleMs; the repaint it asks for can then draw the filtered picture.
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(settleMs);
    connect(m_settleTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_fadeTimer->setInterval(16);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        for (auto it = m_fading.begin(); it != m_fading.end();) {
            if (now - it.value() >= fadeMs)
                it = m_fading.erase(it);
            else
                ++it;
        }
        if (m_fading.isEmpty())
            m_fadeTimer->stop();
        update();
    });
    // Runs from 0 to 1 for every motion. The easing curve is applied to this value, so the step
    // functions receive eased progress and interpolate straight.
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_step)
            m_step(v.toDouble());
    });
    // Qt emits finished when the end is reached, not when stop() cuts a motion short, so a stopped
    // glide sends no glideFinished(). The motion's state is cleared before the signal, so a
    // handler may start the next glide.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        m_moving = false;
        m_step = {};
        m_motionTarget.reset();
        update();
        if (m_motionIsGlide)
            Q_EMIT glideFinished();
    });
    connect(m_source, &TileSource::tileArrived, this, &TileMapView::tileArrived);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, &TileMapView::contentChanged);
}

TileMapView::~TileMapView()
{
    // The source has been handed this view's pointer by want(), so it is told before that pointer
    // goes stale. The QPointer is null if the source went first.
    if (m_source)
        m_source->forget(this);
}

TileSource* TileMapView::source() const
{
    return m_source;
}

// ---- camera ----

void TileMapView::setCamera(const MapCamera& camera)
{
    stopMotion();
    applyCamera(camera, false);
}

void TileMapView::jumpTo(const GeoPoint& center, double zoom)
{
    MapCamera c = m_camera;
    c.center = center;
    c.zoom = zoom;
    setCamera(c);
}

void TileMapView::glideTo(const GeoPoint& center, double zoom, int ms)
{
    stopMotion();
    MapCamera target = m_camera;
    target.center = center;
    target.zoom = zoom;
    // Clamped before the animation starts, so a target beyond the zoom range ends at the limit on
    // time instead of reaching it early and resting there.
    target = clamped(target);
    if (DS::reduceMotion()) {
        applyCamera(target, false);
        Q_EMIT glideFinished();
        return;
    }
    const MapCamera start = m_camera;
    // The short way round the world.
    double toLon = target.center.longitude;
    // From 170° to -170° the plain difference is -340°, so the target becomes 190° and the glide
    // covers 20° across the date line instead of going round the world.
    if (toLon - start.center.longitude > 180)
        toLon -= 360;
    else if (start.center.longitude - toLon > 180)
        toLon += 360;
    animate(ms, [this, start, target, toLon](double t) {
        MapCamera c = target;
        c.center.latitude = start.center.latitude + (target.center.latitude - start.center.latitude) * t;
        c.center.longitude = start.center.longitude + (toLon - start.center.longitude) * t;
        c.zoom = start.zoom + (target.zoom - start.zoom) * t;
        applyCamera(c, false);
    }, true, target);
}

void TileMapView::stopGlide()
{
    if (m_motionIsGlide)
        stopMotion();
}

bool TileMapView::isGliding() const
{
    // The flag stays set after a glide has run its course, so the animation's state has to be
    // asked too.
    return m_motionIsGlide && m_motion->state() == QAbstractAnimation::Running;
}

void TileMapView::setZoomRange(double minZoom, double maxZoom)
{
    // Keeps 0 <= min <= max, which std::clamp needs: a range of 5 to 3 becomes 5 to 5. Applying
    // the current camera again pulls its zoom into the new range.
    m_minZoom = std::max(0.0, minZoom);
    m_maxZoom = std::max(m_minZoom, maxZoom);
    applyCamera(m_camera, false);
}

MapCamera TileMapView::clamped(MapCamera camera) const
{
    camera.zoom = std::clamp(camera.zoom, m_minZoom, m_maxZoom);
    camera.center = WebMercator::normalized(camera.center);
    return camera;
}

void TileMapView::applyCamera(MapCamera camera, bool byUser)
{
    camera = clamped(camera);
    // An unchanged camera causes no work and no signal. An empty tile list lets even an equal
    // camera through, so that a view without tiles gets them worked out.
    if (camera == m_camera && !m_visible.isEmpty())
        return;
    m_camera = camera;
    cameraMoved();
    Q_EMIT cameraChanged(byUser);
}

void TileMapView::contentChanged()
{
    // The counter is part of the frame key, so raising it makes the kept still picture outdated;
    // update() alone would show the old one again.
    ++m_content;
    update();
}

// Resizes and shows also come here with an unchanged camera; they send cameraMoving() too, but not
// cameraChanged().
void TileMapView::cameraMoved()
{
    // Until the camera has been still for a moment, frames are drawn the fast way.
    m_settleTimer->start();
    m_visible = WebMercator::visibleTiles(m_camera, QSizeF(size()));
    if (isVisible() && m_source)
        m_source->want(this, wantedTiles());
    // Markers replaced from here are placed once, below.
    m_placing = true;
    Q_EMIT cameraMoving();
    m_placing = false;
    layoutMarkers();
    update();
}

// A glide from zoom 10 to 14 asks for the tiles of its target and skips those of levels 11 to 13.
// A fling sets no target, so it asks for the tiles it passes.
QList<TileKey> TileMapView::wantedTiles() const
{
    // The levels a zoom passes on its way are drawn from the tiles at hand.
    if (m_motionTarget)
        return WebMercator::visibleTiles(clamped(*m_motionTarget), QSizeF(size()));
    return m_visible;
}

void TileMapView::animate(int ms, std::function<void(double)> step, bool isGlide, std::optional<MapCamera> target)
{
    // Comes first because it clears the members filled below, which must all be in place before
    // start() can deliver a value.
    stopMotion();
    m_step = std::move(step);
    m_motionTarget = target;
    m_motionIsGlide = isGlide;
    m_moving = true;
    m_motion->setDuration(std::max(1, DS::motion(ms)));
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    m_motion->start();
}

void TileMapView::stopMotion()
{
    if (m_motion->state() == QAbstractAnimation::Running)
        m_motion->stop();
    m_step = {};
    m_motionTarget.reset();
    m_motionIsGlide = false;
    m_moving = false;
}

// ---- interaction ----

void TileMapView::setInteractive(bool interactive)
{
    m_interactive = interactive;
    if (interactive)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    if (!interactive) {
        m_dragging = false;
        m_pinching = false;
    }
}

void TileMapView::mousePressEvent(QMouseEvent* e)
{
    if (!m_interactive || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    stopMotion();
    m_dragging = true;
    m_moving = true;
    m_lastPos = e->position();
    m_samples.clear();
    m_samples.append({m_clock.elapsed(), e->position()});
    setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging) {
        e->ignore();
        return;
    }
    const QPointF delta = e->position() - m_lastPos;
    m_lastPos = e->position();
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, e->position()});
    while (m_samples.size() > 2 && now - m_samples.first().at > sampleWindowMs)
        m_samples.removeFirst();
    if (!delta.isNull())
        applyCamera(WebMercator::dragged(m_camera, delta), true);
    e->accept();
}

void TileMapView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_dragging = false;
    m_moving = false;
    setCursor(Qt::OpenHandCursor);
    const qint64 now = m_clock.elapsed();
    QPointF velocity;
    // A pointer that rested for 80 ms or more before letting go gives no speed. Otherwise 30 px
    // within 50 ms makes 600 px/s, which fling() turns into a run of 150 px. The 1 ms floor avoids
    // dividing by zero.
    if (m_samples.size() >= 2 && now - m_samples.last().at < sampleWindowMs) {
        const Sample& first = m_samples.first();
        const Sample& last = m_samples.last();
        const double dt = std::max<qint64>(1, last.at - first.at) / 1000.0;
        velocity = (last.pos - first.pos) / dt;
    }
    m_samples.clear();
    fling(velocity);
    update();
    e->accept();
}

void TileMapView::fling(const QPointF& velocity)
{
    const double speed = std::hypot(velocity.x(), velocity.y());
    if (speed < flingMinSpeed || DS::reduceMotion())
        return;
    QPointF distance = velocity * flingSeconds;
    const double length = std::hypot(distance.x(), distance.y());
    if (length > flingMaxDistance)
        distance *= flingMaxDistance / length;
    const MapCamera start = m_camera;
    // Each step drags the camera saved at the release by the whole distance covered so far, so it
    // must not be applied to the current camera, which has already moved.
    animate(flingMs, [this, start, distance](double t) { applyCamera(WebMercator::dragged(start, distance * t), true); },
            false);
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!m_interactive || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const MapCamera start = m_camera;
    // The zoom is anchored at the pointer. Each step starts again from the saved camera, so
    // rounding does not add up over the animation.
    const QPointF focus = e->position();
    const double target = std::clamp(start.zoom + 1, m_minZoom, m_maxZoom);
    const QSizeF viewSize(size());
    if (DS::reduceMotion()) {
        applyCamera(WebMercator::zoomedAround(start, viewSize, focus, target), true);
    } else {
        animate(doubleClickZoomMs, [this, start, focus, target, viewSize](double t) {
            const double z = start.zoom + (target - start.zoom) * t;
            applyCamera(WebMercator::zoomedAround(start, viewSize, focus, z), true);
        }, false, WebMercator::zoomedAround(start, viewSize, focus, target));
    }
    e->accept();
}

void TileMapView::wheelEvent(QWheelEvent* e)
{
    if (!m_interactive) {
        e->ignore();
        return;
    }
    // Falls back to the sideways delta when the vertical one is zero. A full notch of 120 gives
    // half a level, a fine step of 30 gives 0.125.
    const int notches = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (notches != 0) {
        stopMotion();
        const double target = std::clamp(m_camera.zoom + notches / 120.0 * wheelLevelsPerNotch, m_minZoom, m_maxZoom);
        applyCamera(WebMercator::zoomedAround(m_camera, QSizeF(size()), e->position(), target), true);
    }
    // Kept even at a zoom limit, so a page around the map does not scroll instead.
    e->accept();
}

bool TileMapView::event(QEvent* e)
{
    // QWidget has no separate handlers for touch and native gestures, so they are picked out here.
    // Returning false after ignore() lets them go on to the parent; accepting TouchBegin is what
    // makes Qt deliver the updates that follow.
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (!m_interactive) {
            e->ignore();
            return false;
        }
        touch(e);
        return true;
    case QEvent::NativeGesture:
        if (!m_interactive) {
            e->ignore();
            return false;
        }
        nativeGesture(e);
        return true;
    default:
        return QWidget::event(e);
    }
}

void TileMapView::touch(QEvent* e)
{
    auto* te = static_cast<QTouchEvent*>(e);
    e->accept();
    QList<QPointF> points;
    for (const QEventPoint& p : te->points()) {
        // Lifted fingers are still listed in the event; leaving them out makes a pinch turn into a
        // one-finger drag when one finger goes.
        if (p.state() != QEventPoint::Released)
            points.append(p.position());
    }
    if (e->type() == QEvent::TouchBegin)
        stopMotion();
    if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel || points.isEmpty()) {
        const bool wasDragging = m_dragging && !m_pinching;
        QPointF velocity;
        if (wasDragging && m_samples.size() >= 2) {
            const double dt = std::max<qint64>(1, m_samples.last().at - m_samples.first().at) / 1000.0;
            velocity = (m_samples.last().pos - m_samples.first().pos) / dt;
        }
        m_dragging = false;
        m_pinching = false;
        m_moving = false;
        m_samples.clear();
        if (e->type() == QEvent::TouchEnd)
            fling(velocity);
        update();
        return;
    }
    if (points.size() == 1) {
        const QPointF pos = points.first();
        // The first finger, or the one left from a pinch, sets a new starting point without moving
        // the map; measured from the old position, the map would jump.
        if (!m_dragging || m_pinching) {
            m_dragging = true;
            m_pinching = false;
            m_moving = true;
            m_lastPos = pos;
            m_samples.clear();
        } else if (pos != m_lastPos) {
            applyCamera(WebMercator::dragged(m_camera, pos - m_lastPos), true);
            m_lastPos = pos;
        }
        const qint64 now = m_clock.elapsed();
        m_samples.append({now, pos});
        while (m_samples.size() > 2 && now - m_samples.first().at > sampleWindowMs)
            m_samples.removeFirst();
        return;
    }
    // Two fingers (more are ignored): pan with their centre, zoom with their spread, turn with their angle.
    const QPointF a = points.at(0);
    const QPointF b = points.at(1);
    const QPointF centre = (a + b) / 2;
    const double distance = std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y()));
    const double angle = qRadiansToDegrees(std::atan2(b.y() - a.y(), b.x() - a.x()));
    // The first two-finger event moves nothing: it records centre, distance and angle as the base
    // for the next one.
    if (!m_pinching) {
        m_pinching = true;
        m_dragging = true;
        m_moving = true;
    } else {
        const QSizeF viewSize(size());
        MapCamera c = WebMercator::dragged(m_camera, centre - m_pinchCentre);
        // Doubling the spread, say from 100 to 200 px, gives log2(2) = 1 level more; halving it
        // takes one level away.
        const double zoom = std::clamp(c.zoom + std::log2(distance / m_pinchDistance), m_minZoom, m_maxZoom);
        c = WebMercator::zoomedAround(c, viewSize, centre, zoom);
        if (m_rotationEnabled) {
            // The angle jumps at ±180°: going from -179° to 179° reads as 358° and is brought back
            // to -2°, the small turn really made.
            double turn = angle - m_pinchAngle;
            if (turn > 180)
                turn -= 360;
            else if (turn < -180)
                turn += 360;
            c = WebMercator::rotatedAround(c, viewSize, centre, turn);
        }
        applyCamera(c, true);
    }
    m_pinchCentre = centre;
    m_pinchDistance = distance;
    m_pinchAngle = angle;
}

void TileMapView::nativeGesture(QEvent* e)
{
    auto* ge = static_cast<QNativeGestureEvent*>(e);
    e->accept();
    const QSizeF viewSize(size());
    switch (ge->gestureType()) {
    case Qt::BeginNativeGesture:
        stopMotion();
        m_moving = true;
        break;
    case Qt::EndNativeGesture:
        m_moving = false;
        update();
        break;
    case Qt::ZoomNativeGesture: {
        // The value is a relative change of scale: 0.1 means a factor of 1.1, about 0.14 levels.
        // The 0.01 floor keeps the logarithm finite for values of -1 or less.
        const double zoom = std::clamp(m_camera.zoom + std::log2(std::max(0.01, 1 + ge->value())), m_minZoom, m_maxZoom);
        applyCamera(WebMercator::zoomedAround(m_camera, viewSize, ge->position(), zoom), true);
        break;
    }
    case Qt::RotateNativeGesture:
        if (m_rotationEnabled)
            applyCamera(WebMercator::rotatedAround(m_camera, viewSize, ge->position(), ge->value()), true);
        break;
    case Qt::SmartZoomNativeGesture:
        applyCamera(WebMercator::zoomedAround(m_camera, viewSize, ge->position(),
                                              std::clamp(m_camera.zoom + 1, m_minZoom, m_maxZoom)),
                    true);
        break;
    default:
        break;
    }
}

// ---- look ----

void TileMapView::setBackgroundColor(std::optional<QColor> color)
{
    m_background = color;
    contentChanged();
}

void TileMapView::setCornerRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    // Rounded corners leave pixels unpainted, so Qt must then draw what lies behind the map first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_radius == 0);
    placeAttribution();
    contentChanged();
}

void TileMapView::setAttribution(const QString& text)
{
    m_attribution->setText(text);
    placeAttribution();
}

QString TileMapView::attribution() const
{
    return m_attribution->text();
}

void TileMapView::placeAttribution()
{
    // Moves the label inward with the radius, away from the curve: a radius of 16 gives 4 +
    // int(4.8) = 8 px.
    const int inset = 4 + int(m_radius * 0.3);
    const QSize s = m_attribution->sizeHint();
    m_attribution->setGeometry(width() - s.width() - inset, height() - s.height() - inset, s.width(), s.height());
    m_attribution->raise();
}

// ---- markers ----

void TileMapView::setMarkers(const QList<MapMarker>& markers)
{
    // An id that stays keeps its widget even if its build function changed; the new function is
    // used when the widget is next made. Ids should be unique, as markers with the same id would
    // share one widget.
    QSet<QString> kept;
    for (const MapMarker& m : markers)
        kept.insert(m.id);
    for (auto it = m_markerWidgets.begin(); it != m_markerWidgets.end();) {
        if (!kept.contains(it.key())) {
            if (QWidget* w = it.value()) {
                // It may be the widget whose tap led here: it goes once the tap is over.
                w->hide();
                w->deleteLater();
            }
            it = m_markerWidgets.erase(it);
        } else {
            ++it;
        }
    }
    m_markers = markers;
    if (!m_placing)
        layoutMarkers();
}

QWidget* TileMapView::markerWidget(const QString& id) const
{
    return m_markerWidgets.value(id);
}

void TileMapView::layoutMarkers()
{
    if (m_markers.isEmpty() && m_markerWidgets.isEmpty())
        return;
    const QRectF area = QRectF(rect()).adjusted(-markerMargin, -markerMargin, markerMargin, markerMargin);
    const Projection projection = projectionNow();
    // The widgets in view in marker order, and where the first new one is among them.
    QVarLengthArray<QWidget*, 128> shown;
    qsizetype firstNew = -1;
    for (const MapMarker& m : std::as_const(m_markers)) {
        const QPointF at = projection.viewPosition(m.point) + m.offset;
        const auto found = m_markerWidgets.find(m.id);
        if (!area.contains(at) || !m.build) {
            if (found != m_markerWidgets.end()) {
                if (QWidget* gone = found.value()) {
                    gone->hide();
                    gone->deleteLater();
                }
                m_markerWidgets.erase(found);
            }
            continue;
        }
        // Null for a marker just come into view, and also when the widget was deleted elsewhere,
        // since the hash holds QPointers; both cases build a new one.
        QWidget* w = found != m_markerWidgets.end() ? found.value().data() : nullptr;
        if (!w) {
            w = m.build();
            if (!w) {
                m_markerWidgets.remove(m.id);
                continue;
            }
            w->setParent(this);
            w->resize(w->sizeHint());
            m_markerWidgets.insert(m.id, w);
            if (firstNew < 0)
                firstNew = shown.size();
        }
        shown.append(w);
        const QPoint topLeft = (at - QPointF(w->width() / 2.0, w->height() / 2.0)).toPoint();
        if (w->pos() != topLeft)
            w->move(topLeft);
        if (!w->isVisible())
            w->show();
    }
    // New widgets start on top: those after the first new one are stacked again in marker order.
    if (firstNew >= 0) {
        // With A, B and C in view and B new, B and C are raised in turn and A stays beneath them.
        // The attribution then goes above them all.
        for (qsizetype i = firstNew; i < shown.size(); ++i)
            shown[i]->raise();
        m_attribution->raise();
    }
}

// ---- geometry ----

TileMapView::Projection TileMapView::projectionNow() const
{
    return {m_camera, QSizeF(size()), WebMercator::project(m_camera.center, m_camera.zoom),
            WebMercator::worldSize(m_camera.zoom)};
}

QPointF TileMapView::Projection::viewPosition(const GeoPoint& point) const
{
    QPointF world = WebMercator::project(point, camera.zoom);
    // Picks the copy of the world nearest the centre. In a world 1000 px wide with the centre at
    // 980, a point at 20 gives -0.96, rounded to -1, and moves to 1020, 40 px right of the centre.
    world.rx() -= std::round((world.x() - centre.x()) / worldWidth) * worldWidth;
    return WebMercator::viewPosition(camera, viewSize, world);
}

QPointF TileMapView::viewPosition(const GeoPoint& point) const
{
    return projectionNow().viewPosition(point);
}

GeoPoint TileMapView::pointAt(const QPointF& position) const
{
    return WebMercator::unproject(WebMercator::worldPosition(m_camera, QSizeF(size()), position), m_camera.zoom);
}

// ---- tiles and painting ----

void TileMapView::tileArrived(const TileKey& key)
{
    bool shown = false;
    if (!m_source)
        return;
    // Keys in view are not wrapped, so at low zoom several of them can be copies of the arrived
    // tile; the loop goes on to find each one.
    for (const TileKey& k : std::as_const(m_visible)) {
        if (k.wrapped() == key) {
            shown = true;
            if (m_source->state(key) == TileSource::State::ready)
                m_fading.insert(k, m_clock.elapsed());
        }
    }
    if (!shown)
        return;
    if (!m_fading.isEmpty() && !m_fadeTimer->isActive())
        m_fadeTimer->start();
    contentChanged();
}

QRectF TileMapView::tileRect(const TileKey& key) const
{
    // A tile doubles in size with each zoom level: at 256 px, a level-19 tile seen at zoom 20 is
    // 512 px wide. Rotation is left out because paintMap() turns the painter instead.
    const double side = WebMercator::tileSize * std::exp2(m_camera.zoom - key.z);
    const QPointF centre = WebMercator::project(m_camera.center, m_camera.zoom);
    const double left = width() / 2.0 + key.x * side - centre.x();
    const double top = height() / 2.0 + key.y * side - centre.y();
    // Whole-pixel edges shared by neighbours: no seams between tiles.
    return QRectF(QPointF(std::round(left), std::round(top)), QPointF(std::round(left + side), std::round(top + side)));
}

bool TileMapView::paintFallback(QPainter& p, const TileKey& key, const QRectF& target)
{
    for (int levels = 1; levels <= fallbackLevels && levels <= key.z; ++levels) {
        const TileKey up = key.ancestor(levels);
        const QPixmap pix = m_source->pixmap(up);
        if (pix.isNull())
            continue;
        // Two levels up, a 256 px picture covers 4 × 4 tiles of 64 px each. Column 13 under column
        // 3 gives 13 - 12 = 1, so its part starts at x = 64.
        const double part = pix.width() / double(1 << levels);
        const double sx = (key.x - up.x * (1 << levels)) * part;
        const double sy = (key.y - up.y * (1 << levels)) * part;
        p.drawPixmap(target, pix, QRectF(sx, sy, part, part));
        return true;
    }
    return false;
}

void TileMapView::paintMap(QPainter& p, bool smooth)
{
    if (m_radius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        // Clip and background come before the rotation, so the corners and the fill stay with the
        // widget while the tiles turn.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(shape);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.fillRect(rect(), m_background.value_or(DS::palette().surfaceAlt));
    const bool turned = std::fmod(m_camera.rotation, 360.0) != 0;
    if (turned) {
        const QPointF c(width() / 2.0, height() / 2.0);
        p.translate(c);
        p.rotate(m_camera.rotation);
        p.translate(-c);
    }
    const int tz = WebMercator::tileZoomFor(m_camera.zoom);
    // With no turn and the zoom equal to the tile level there is no scaling to filter; the
    // tolerance absorbs rounding in the zoom.
    const bool scaled = turned || std::abs(m_camera.zoom - tz) > 1e-9;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled && smooth);
    if (!m_source)
        return;
    const qint64 now = m_clock.elapsed();
    bool dropped = false;
    for (const TileKey& key : std::as_const(m_visible)) {
        const QRectF target = tileRect(key);
        const QPixmap pix = m_source->pixmap(key);
        double opacity = 1;
        const auto fading = m_fading.constFind(key);
        if (fading != m_fading.cend())
            opacity = std::clamp((now - *fading) / double(fadeMs), 0.0, 1.0);
        if (pix.isNull()) {
            // A tile that could not be loaded leaves its square empty; one on its way shows what
            // is known of it meanwhile.
            const TileSource::State state = m_source->state(key);
            if (state != TileSource::State::missing)
                paintFallback(p, key, target);
            dropped = dropped || state == TileSource::State::absent;
            continue;
        }
        if (opacity < 1)
            paintFallback(p, key, target);
        if (opacity < 1)
            p.setOpacity(opacity);
        if (!scaled && target.width() == pix.width() && target.height() == pix.height())
            p.drawPixmap(target.topLeft().toPoint(), pix);
        else
            p.drawPixmap(target, pix, QRectF(pix.rect()));
        if (opacity < 1)
            p.setOpacity(1);
    }
    // A tile in view that the picture cache let go (or that was never asked for) is asked for again.
    if (dropped && isVisible())
        m_source->want(this, wantedTiles());
}

void TileMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The settle timer covers input made of single events, such as the wheel, which does not set
    // m_moving.
    const bool still = !m_moving && !m_settleTimer->isActive() && m_fading.isEmpty();
    if (!still) {
        // Moving: straight onto the widget, scaled without filtering.
        paintMap(p, false);
        return;
    }
    // Still: one filtered picture, kept until something in it changes.
    const qreal dpr = devicePixelRatioF();
    const FrameKey key{m_camera, size(), dpr, m_content};
    if (!m_frameKey || !(*m_frameKey == key)) {
        // In device pixels: 300 × 180 at a ratio of 1.5 makes a 450 × 270 image. The image is
        // reused while that size holds.
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        if (m_frame.size() != pixels)
            m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
        // Clears the previous picture and leaves the corners outside the rounding see-through.
        m_frame.fill(Qt::transparent);
        QPainter fp(&m_frame);
        paintMap(fp, true);
        m_frameKey = key;
    }
    p.drawImage(0, 0, m_frame);
}

void TileMapView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeAttribution();
    cameraMoved();
    maybeReady();
}

void TileMapView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    cameraMoved();
    maybeReady();
}

void TileMapView::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Frees the picture while hidden. The key goes with it, or the next paint could take the empty
    // image for a valid frame.
    m_frame = QImage();
    m_frameKey.reset();
    // A hidden map asks for nothing.
    if (m_source)
        m_source->want(this, {});
}

void TileMapView::maybeReady()
{
    if (m_ready || m_readyQueued || !isVisible() || size().isEmpty())
        return;
    // Set before the timer fires, so a show and a resize in a row queue one signal. The zero delay
    // lets the current event finish before handlers of ready() run.
    m_readyQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_ready = true;
        Q_EMIT ready();
    });
}
