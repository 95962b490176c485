#include "geolocation.h"

#include "lazy_plugins.h"
#include "ui/platform/platform_rules.h"

#include <qcoro/qcorosignal.h>

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

// One caller of currentPosition() waiting for its answer. It belongs to the waiting coroutine, not
// to the geolocator, so that it outlives a geolocator going away.
class PositionWait final : public QObject {
    Q_OBJECT
public:
    explicit PositionWait(std::chrono::milliseconds limit) : timeout(limit) {}

    // Ends the wait on a later turn: the caller never resumes inside a source's own signal, where
    // the source has more to do.
    void finish(const std::optional<GeoPoint>& answer)
    {
        if (over)
            return;
        over = true;
        position = answer;
        QTimer::singleShot(0, this, [this] { Q_EMIT done(); });
    }

    const std::chrono::milliseconds timeout;
    std::optional<GeoPoint> position;
    bool over = false;

Q_SIGNALS:
    void done();
};

namespace {

GeoPoint pointOf(const QGeoPositionInfo& info)
{
    return {info.coordinate().latitude(), info.coordinate().longitude()};
}

// A plug-in that never answers is given this long after the caller's limit.
constexpr std::chrono::milliseconds answerGrace{500};

} // namespace

DesktopGeolocator::DesktopGeolocator(QObject* parent) : Geolocator(parent) {}

DesktopGeolocator::~DesktopGeolocator()
{
    answerWaiters(std::nullopt);
    stopUpdates();
}

QGeoPositionInfoSource* DesktopGeolocator::makeSource()
{
    // The GeoClue2 plug-in tells the service this id, else the application's name.
    const QVariantMap parameters{{u"desktopId"_s, QString(platform_rules::desktopId)}};
    return QGeoPositionInfoSource::createDefaultSource(parameters, this);
}

// The positioning plug-ins load (and may reach the system bus) on first use, never at start-up.
void DesktopGeolocator::probe() const
{
    if (m_probed)
        return;
    m_probed = true;
    auto* self = const_cast<DesktopGeolocator*>(this);
    QPointer<QGeoPositionInfoSource> source = self->makeSource();
    m_available = source != nullptr;
    if (source && !m_latest.isValid())
        m_latest = source->lastKnownPosition();
    self->retire(source);
}

void DesktopGeolocator::retire(QPointer<QGeoPositionInfoSource>& source)
{
    if (!source)
        return;
    disconnect(source, nullptr, this, nullptr);
    source->deleteLater();
    source = nullptr;
}

bool DesktopGeolocator::serviceEnabled() const
{
    probe();
    return m_available;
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
    probe();
    if (!m_available)
        co_return std::nullopt;
    if (m_stream && m_streamed && m_latest.isValid())
        co_return pointOf(m_latest);
    const QPointer<DesktopGeolocator> self(this);
    auto* waiting = new PositionWait(timeout);
    m_waiters.append(waiting);
    QTimer::singleShot(timeout + answerGrace, waiting, [waiting] { waiting->finish(std::nullopt); });
    ask(timeout);
    co_await qCoro(waiting, &PositionWait::done);
    if (self)
        self->m_waiters.removeAll(waiting);
    const std::optional<GeoPoint> position = waiting->position;
    // Not inside its own signal.
    waiting->deleteLater();
    co_return position;
}

void DesktopGeolocator::ask(std::chrono::milliseconds timeout)
{
    if (m_stream || m_request)
        return;
    m_request = makeSource();
    if (!m_request) {
        answerWaiters(std::nullopt);
        return;
    }
    connect(m_request, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) { arrived(info, false); });
    connect(m_request, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error e) { failed(e, false); });
    // Medium accuracy: what the network knows, no satellites needed. A service that refuses says
    // so on the way, and the request is over.
    m_request->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    if (m_request)
        m_request->requestUpdate(int(timeout.count()));
}

void DesktopGeolocator::arrived(const QGeoPositionInfo& info, bool streamed)
{
    if (!info.isValid())
        return;
    m_latest = info;
    if (!streamed) {
        retire(m_request);
        answerWaiters(pointOf(info));
        return;
    }
    m_streamed = true;
    answerWaiters(pointOf(info));
    // The source has no distance filter of its own.
    if (m_lastStreamed.isValid() && m_lastStreamed.distanceTo(info.coordinate()) < streamFilterMeters)
        return;
    m_lastStreamed = info.coordinate();
    DevicePosition position{pointOf(info), {}, {}};
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        position.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        position.heading = info.attribute(QGeoPositionInfo::Direction);
    Q_EMIT positionUpdated(position);
}

void DesktopGeolocator::failed(QGeoPositionInfoSource::Error error, bool streamed)
{
    if (error == QGeoPositionInfoSource::AccessError)
        m_denied = true;
    // The stream goes on through passing errors; a refused one gives nothing more.
    if (streamed && error != QGeoPositionInfoSource::AccessError)
        return;
    if (!streamed)
        retire(m_request);
    answerWaiters(std::nullopt);
}

void DesktopGeolocator::answerWaiters(const std::optional<GeoPoint>& position)
{
    const QList<QPointer<PositionWait>> waiters = std::exchange(m_waiters, {});
    for (PositionWait* w : waiters) {
        if (w)
            w->finish(position);
    }
}

std::optional<GeoPoint> DesktopGeolocator::lastKnownPosition() const
{
    probe();
    if (!m_latest.isValid())
        return std::nullopt;
    return pointOf(m_latest);
}

void DesktopGeolocator::startUpdates()
{
    probe();
    if (m_stream || !m_available)
        return;
    m_stream = makeSource();
    if (!m_stream)
        return;
    m_streamed = false;
    m_lastStreamed = {};
    connect(m_stream, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) { arrived(info, true); });
    connect(m_stream, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error e) { failed(e, true); });
    // Satellites where the desktop has them; the source falls back to what it has.
    m_stream->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    m_stream->startUpdates();
    // A request under way is answered by the stream from now on: its stop would end the stream.
    retire(m_request);
}

void DesktopGeolocator::stopUpdates()
{
    if (!m_stream)
        return;
    m_stream->stopUpdates();
    retire(m_stream);
    m_streamed = false;
    // Whoever still waited on the stream gets a request of its own.
    for (const QPointer<PositionWait>& w : std::as_const(m_waiters)) {
        if (w && !w->over) {
            ask(w->timeout);
            break;
        }
    }
}

extern "C" ULVO_EXPORT_SYMBOL Geolocator* ulvo_geolocation_create()
{
    return new DesktopGeolocator;
}

#include "geolocation.moc"
