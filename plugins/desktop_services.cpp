#include "desktop_services.h"

#include "ui/platform/platform_rules.h"

#include <qcoro/qcorosignal.h>

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace Qt::StringLiterals;

DesktopUrlLauncher::DesktopUrlLauncher(std::function<bool(const QString&)> hasHandler)
    : m_hasHandler(std::move(hasHandler))
{
    if (!m_hasHandler) {
        m_hasHandler = [](const QString& scheme) {
            return !platform_rules::schemeHandler(scheme, platform_rules::xdgConfigDirs(), platform_rules::xdgDataDirs())
                        .isEmpty();
        };
    }
}

bool DesktopUrlLauncher::canOpen(const QString& scheme) const
{
    switch (platform_rules::schemeKind(scheme)) {
    case platform_rules::SchemeKind::web:
        return true;
    case platform_rules::SchemeKind::needsHandler:
        return m_hasHandler(scheme.toLower());
    case platform_rules::SchemeKind::refused:
        break;
    }
    return false;
}

bool DesktopUrlLauncher::open(const QUrl& url)
{
    if (!platform_rules::mayOpen(url, m_hasHandler))
        return false;
    return QDesktopServices::openUrl(url);
}

QCoro::Task<QList<PickedFile>> DesktopPhotoPicker::pickImages(PhotoRequest request)
{
    const bool multiple = request.limit > 1;
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(u"Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic)"_s);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    QList<PickedFile> out;
    if (!guard)
        co_return out;
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{};
    dialog->deleteLater();
    for (const QString& path : files)
        out.append({path, {}});
    co_return out;
}

void DesktopShare::share(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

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
